// Everything a caption's look and place is made of, in one value: the setters change a copy's
// fields and the engine keeps the copy only once the caption has been made again with it.
#ifndef TEXTBURN_CAPTION_CAPTION_STYLE_H
#define TEXTBURN_CAPTION_CAPTION_STYLE_H

#include <cstdint>

#include "caption/text_services.h"
#include "textburn/caption.h"

namespace textburn::caption {

struct CaptionColours {
  textburn_rgba box = 0;
  textburn_rgba shadow = 0;
  textburn_rgba outline = 0;
  textburn_rgba fill = 0xFFFFFFFF;

  bool operator==(const CaptionColours& other) const {
    return box == other.box && shadow == other.shadow && outline == other.outline &&
           fill == other.fill;
  }
};

struct CaptionStyle {
  // What the text services load and shape with.
  FontRequest font;
  double size = TEXTBURN_DEFAULT_SIZE;
  bool mono = false;
  // What the lines are shaped and the glyphs rasterised with, besides the services' own style.
  std::int32_t letterSpacing = 0;  // 1/64 pixel, between clusters
  textburn_wrap wrap = TEXTBURN_WRAP_NONE;
  std::int32_t wrapWidth = 0;  // pixels
  double outlineWidth = 0;
  // What the images are made of.
  double spacing = 1.0;
  textburn_align align = TEXTBURN_ALIGN_LEFT;
  std::int32_t shadowDx = 0;
  std::int32_t shadowDy = 0;
  std::int32_t boxPadding = -1;  // negative: no box
  bool boxPerLine = false;
  CaptionColours colours;
  // Where the block goes in a frame.
  textburn_anchor anchor = TEXTBURN_ANCHOR_TOP_LEFT;
  std::int32_t offsetX = 0;
  std::int32_t offsetY = 0;
  std::int32_t marginLeft = 0;
  std::int32_t marginTop = 0;
  std::int32_t marginRight = 0;
  std::int32_t marginBottom = 0;
};

}  // namespace textburn::caption

#endif
