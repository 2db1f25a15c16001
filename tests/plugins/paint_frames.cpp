// Paints a caption into raw frames read from standard input and writes them to standard output,
// through the caption engine's C interface alone: the reference the host pipelines and the
// command line's streams are checked against.
//
//   textburn_paint_frames --format NAME --frame WxH --text TEXT|--markup MARKUP
//       [--layout ffmpeg|gstreamer] [--pixels N] [--font NAME] [--fill RRGGBBAA]
//       [--outline W RRGGBBAA] [--box PAD RRGGBBAA]
//       [--anchor top-left|top|...|bottom-right] [--align left|center|right] [--offset DX,DY]
//       [--margins PX] [--matrix auto|bt601|bt709|bt2020] [--range limited|full]
//   textburn_paint_frames --list WxH
//       prints, for each format of the library's table that ffmpeg names (palettes aside), its
//       ffmpeg name and the bytes of a WxH frame of it in ffmpeg's layout
//
// NAME is any format of the library's table, by its own name (I420), ffmpeg's (yuv420p) or
// GStreamer's; the frames' planes lie one after another as ffmpeg's rawvideo (the default) or
// GStreamer lays them out (textburn_frame_from_buffer), odd sizes included.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_caption.h"

namespace {

// The order matters: main casts the index of the matching name straight to textburn_anchor, so
// "top-left" gives 0 and "bottom-right" gives 8. A name added or moved here must stay in step with
// that enum.
const char* const kAnchors[] = {"top-left", "top",         "top-right", "left",        "center",
                                "right",    "bottom-left", "bottom",    "bottom-right"};

// Messages go to standard error because standard output carries frame bytes. Being noreturn, it
// lets callers carry on without a fallback value after a failed check.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "textburn_paint_frames: %s\n", message.c_str());
  std::exit(2);
}

// Reads the digits as one hexadecimal number, so red lands in the top byte and alpha in the
// lowest: FF000080 becomes 0xFF000080, red with alpha 0x80. Text without a leading hex digit gives
// 0.
textburn_rgba Colour(const char* s) {
  return static_cast<textburn_rgba>(std::strtoul(s, nullptr, 16));
}

const textburn_format_info* FindFormat(const std::string& name) {
  if (const textburn_format_info* info = textburn_format_find_gstreamer(name.c_str())) return info;
  if (const textburn_format_info* info = textburn_format_find_ffmpeg(name.c_str())) return info;
  for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i) {
    if (name == info->name) return info;
  }
  return nullptr;
}

}  // namespace

int ListFormats(const char* size) {
  int width = 0, height = 0;
  if (std::sscanf(size, "%dx%d", &width, &height) != 2) Fail("--list WxH");
  for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i) {
    textburn_buffer_planes planes;
    if (!info->ffmpeg_name || info->palette) continue;
    if (textburn_format_planes(info->format, width, height, TEXTBURN_BUFFER_FFMPEG, &planes) !=
        TEXTBURN_OK) {
      Fail("no layout for " + std::string(info->ffmpeg_name));
    }
    std::printf("%s %zu\n", info->ffmpeg_name, planes.size);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") return ListFormats(argv[2]);
  const textburn_format_info* format = nullptr;
  textburn_buffer_layout layout = TEXTBURN_BUFFER_FFMPEG;
  int width = 0, height = 0;
  textburn_matrix matrix = TEXTBURN_MATRIX_AUTO;
  textburn_range range = TEXTBURN_RANGE_LIMITED;
  textburn_test::CaptionSettings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--format") {
      const std::string name = next();
      format = FindFormat(name);
      if (!format) Fail("unknown format " + name);
    } else if (a == "--layout") {
      const std::string name = next();
      if (name != "ffmpeg" && name != "gstreamer") Fail("--layout ffmpeg|gstreamer");
      layout = name == "ffmpeg" ? TEXTBURN_BUFFER_FFMPEG : TEXTBURN_BUFFER_GSTREAMER;
    } else if (a == "--frame") {
      if (std::sscanf(next(), "%dx%d", &width, &height) != 2) Fail("--frame WxH");
    } else if (a == "--text") {
      s.text = next();
    } else if (a == "--markup") {
      s.text = next();
      s.markup = true;
    } else if (a == "--pixels") {
      s.size = std::atof(next());
    } else if (a == "--font") {
      s.font = next();
    } else if (a == "--fill") {
      s.fill = Colour(next());
    } else if (a == "--outline") {
      s.outline = std::atof(next());
      s.outline_colour = Colour(next());
    } else if (a == "--box") {
      s.box = std::atoi(next());
      s.box_colour = Colour(next());
    } else if (a == "--anchor") {
      const std::string name = next();
      int found = -1;
      for (int k = 0; k < 9; ++k) {
        if (name == kAnchors[k]) found = k;
      }
      if (found < 0) Fail("unknown anchor " + name);
      s.anchor = static_cast<textburn_anchor>(found);
    } else if (a == "--align") {
      const std::string name = next();
      s.align = name == "left"     ? TEXTBURN_ALIGN_LEFT
                : name == "center" ? TEXTBURN_ALIGN_CENTER
                : name == "right"  ? TEXTBURN_ALIGN_RIGHT
                                   : (Fail("unknown alignment " + name), TEXTBURN_ALIGN_LEFT);
    } else if (a == "--offset") {
      if (std::sscanf(next(), "%d,%d", &s.dx, &s.dy) != 2) Fail("--offset DX,DY");
    } else if (a == "--margins") {
      const int margin = std::atoi(next());
      s.margin_left = s.margin_top = s.margin_right = s.margin_bottom = margin;
    } else if (a == "--matrix") {
      const std::string name = next();
      matrix = name == "bt601"    ? TEXTBURN_MATRIX_BT601
               : name == "bt709"  ? TEXTBURN_MATRIX_BT709
               : name == "bt2020" ? TEXTBURN_MATRIX_BT2020
                                  : TEXTBURN_MATRIX_AUTO;
    } else if (a == "--range") {
      range = std::string(next()) == "full" ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
    } else {
      Fail("unknown option " + a);
    }
  }
  if (!format || width <= 0 || height <= 0) Fail("--format and --frame are needed");

  textburn_test::CaptionPtr caption = textburn_test::MakeCaption(s);
  textburn_buffer_planes planes;
  if (textburn_format_planes(format->format, width, height, layout, &planes) != TEXTBURN_OK) {
    Fail("a frame of that size cannot be laid out");
  }
  std::vector<uint8_t> frame(planes.size);
  for (;;) {
    const size_t got = std::fread(frame.data(), 1, frame.size(), stdin);
    if (got == 0) break;
    if (got != frame.size()) Fail("a short frame");
    textburn_frame target;
    if (textburn_frame_from_buffer(&target, format->format, width, height, layout, frame.data()) !=
        TEXTBURN_OK) {
      Fail("the frame cannot be described");
    }
    target.matrix = matrix;
    target.range = range;
    if (textburn_caption_paint(caption.get(), &target) != TEXTBURN_OK) {
      Fail(textburn_caption_last_error(caption.get()));
    }
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size()) Fail("cannot write");
  }
  return 0;
}
