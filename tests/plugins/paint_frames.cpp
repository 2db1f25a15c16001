// Paints a caption into raw frames read from standard input and writes them to standard output,
// through the caption engine's C interface alone: the reference the host pipelines are checked
// against.
//
//   textburn_paint_frames --format I420|NV12|BGRx|RGBA --frame WxH --text TEXT|--markup MARKUP
//       [--pixels N]
//       [--font NAME] [--fill RRGGBBAA] [--outline W RRGGBBAA] [--box PAD RRGGBBAA]
//       [--anchor top-left|top|...|bottom-right] [--align left|center|right] [--offset DX,DY]
//       [--matrix auto|bt601|bt709] [--range limited|full]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_caption.h"

namespace {

struct Layout {
  const char* name;
  textburn_format format;
};

// Planes packed one after the other with no row padding, as filesink and rawvideo write them
// for the even sizes the tests use.
const Layout kLayouts[] = {
    {"I420", TEXTBURN_FORMAT_I420},
    {"NV12", TEXTBURN_FORMAT_NV12},
    {"BGRx", TEXTBURN_FORMAT_BGRX},
    {"RGBA", TEXTBURN_FORMAT_RGBA},
};

const char* const kAnchors[] = {"top-left", "top",         "top-right", "left",        "center",
                                "right",    "bottom-left", "bottom",    "bottom-right"};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "textburn_paint_frames: %s\n", message.c_str());
  std::exit(2);
}

textburn_rgba Colour(const char* s) {
  return static_cast<textburn_rgba>(std::strtoul(s, nullptr, 16));
}

}  // namespace

int main(int argc, char** argv) {
  const Layout* layout = nullptr;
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
      for (const Layout& l : kLayouts) {
        if (name == l.name) layout = &l;
      }
      if (!layout) Fail("unknown format " + name);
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
    } else if (a == "--matrix") {
      const std::string name = next();
      matrix = name == "bt601"   ? TEXTBURN_MATRIX_BT601
               : name == "bt709" ? TEXTBURN_MATRIX_BT709
                                 : TEXTBURN_MATRIX_AUTO;
    } else if (a == "--range") {
      range = std::string(next()) == "full" ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
    } else {
      Fail("unknown option " + a);
    }
  }
  if (!layout || width <= 0 || height <= 0) Fail("--format and --frame are needed");

  textburn_test::CaptionPtr caption = textburn_test::MakeCaption(s);
  const int chroma_w = (width + 1) / 2;
  const int chroma_h = (height + 1) / 2;
  int planes = 1;
  ptrdiff_t strides[3] = {static_cast<ptrdiff_t>(width) * 4, 0, 0};
  int rows[3] = {height, 0, 0};
  if (layout->format == TEXTBURN_FORMAT_I420) {
    planes = 3;
    strides[0] = width;
    strides[1] = strides[2] = chroma_w;
    rows[1] = rows[2] = chroma_h;
  } else if (layout->format == TEXTBURN_FORMAT_NV12) {
    planes = 2;
    strides[0] = width;
    strides[1] = 2 * chroma_w;
    rows[1] = chroma_h;
  }
  size_t offsets[3] = {};
  size_t frame_size = 0;
  for (int p = 0; p < planes; ++p) {
    offsets[p] = frame_size;
    frame_size += static_cast<size_t>(strides[p]) * rows[p];
  }
  std::vector<uint8_t> frame(frame_size);
  for (;;) {
    const size_t got = std::fread(frame.data(), 1, frame.size(), stdin);
    if (got == 0) break;
    if (got != frame.size()) Fail("a short frame");
    textburn_frame target;
    textburn_frame_init(&target);
    target.format = layout->format;
    target.width = width;
    target.height = height;
    target.matrix = matrix;
    target.range = range;
    for (int p = 0; p < planes; ++p) {
      target.plane[p] = frame.data() + offsets[p];
      target.stride[p] = strides[p];
    }
    if (textburn_caption_paint(caption.get(), &target) != TEXTBURN_OK) {
      Fail(textburn_caption_last_error(caption.get()));
    }
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size()) Fail("cannot write");
  }
  return 0;
}
