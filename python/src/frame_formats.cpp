#include "frame_formats.h"

#include <cctype>
#include <cstddef>
#include <vector>

namespace textburn::python {
namespace {

struct Named {
  std::string name;  // lower case
  const FrameFormat* format;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

int Log2(int value) {
  int shift = 0;
  while ((1 << shift) < value) ++shift;
  return shift;
}

// A plane of the table as an array: the first plane (or a plane of chroma-free formats) one
// column per pixel, a block of packed 4:2:2 as two columns of (Y, C); a chroma plane one
// column per chroma block.
PlaneGeometry GeometryOf(const textburn_format_info& info, int p) {
  PlaneGeometry g;
  g.sampleBytes = info.sample_bytes;
  g.yShift = info.row_shift[p];
  const int blockSamples = info.block_bytes[p] / info.sample_bytes;
  if (p == 0 || !info.yuv) {
    g.samples = blockSamples / info.block_width[p];
  } else {
    g.xShift = Log2(info.block_width[p]);
    g.samples = blockSamples;
  }
  return g;
}

struct Table {
  std::vector<FrameFormat> formats;
  std::vector<Named> names;
};

const Table& Formats() {
  static const Table table = [] {
    Table t;
    for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i) {
      // Formats whose samples lie at no fixed step (v210) have no array shape.
      if (info->pixel.step == 0) continue;
      FrameFormat f;
      f.name = Lower(info->name);
      f.code = info->format;
      f.planeCount = info->planes;
      for (int p = 0; p < info->planes; ++p) f.planes[p] = GeometryOf(*info, p);
      f.stackedPlanes = info->planes > 1 && info->chroma_x_shift == 1 && info->chroma_y_shift == 1;
      t.formats.push_back(f);
    }
    // Names point into the vector, which is complete now.
    for (std::size_t i = 0, k = 0; const textburn_format_info *info = textburn_format_at(i); ++i) {
      if (info->pixel.step == 0) continue;
      const FrameFormat* f = &t.formats[k++];
      t.names.push_back({f->name, f});
      if (info->ffmpeg_name) t.names.push_back({Lower(info->ffmpeg_name), f});
      if (info->gstreamer_name) t.names.push_back({Lower(info->gstreamer_name), f});
    }
    // Spellings of neither: the British grey, and ffmpeg's name without the byte order.
    for (auto [alias, code] : {std::pair{"grey", TEXTBURN_FORMAT_GRAY8},
                               std::pair{"yuv420p10", TEXTBURN_FORMAT_I420_10LE}}) {
      for (const FrameFormat& f : t.formats) {
        if (f.code == code) t.names.push_back({alias, &f});
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

const FrameFormat* FindFrameFormat(std::string_view name) {
  const std::string lower = Lower(name);
  for (const Named& named : Formats().names) {
    if (named.name == lower) return named.format;
  }
  return nullptr;
}

}  // namespace textburn::python
