// What a textburn_caption handle is: the engine behind the C interface. Tests reach the engine
// through it to observe what the interface does not show (rasterisations, the glyph cache).
#ifndef TEXTBURN_CAPTION_CAPTION_HANDLE_H
#define TEXTBURN_CAPTION_CAPTION_HANDLE_H

#include <memory>

#include "caption/caption_engine.h"

struct textburn_caption {
  std::unique_ptr<textburn::caption::CaptionEngine> engine;
};

#endif
