// A GDI table for the fuzzer that draws text as a fixed pattern of cells instead of glyphs:
// fast, fully predictable, able to refuse any step on request, and strict about how it is
// called (object kinds, selection before deletion, the bitmap description). Any misuse aborts.
#ifndef TEXTBURN_FUZZ_PATTERN_GDI_H
#define TEXTBURN_FUZZ_PATTERN_GDI_H

#include <cstdint>
#include <string>

#include "fuzz/frame_model.h"
#include "platform/gdi.h"

namespace textburn::fuzz {

// Steps the pattern GDI refuses while the bit is set.
enum PatternFault : unsigned {
  kFailDc = 1u << 0,        // CreateCompatibleDC
  kFailFont = 1u << 1,      // CreateFontIndirectA
  kFailMeasure = 1u << 2,   // GetTextExtentPoint32A
  kFailBitmap = 1u << 3,    // CreateDIBitmap
  kFailTextOut = 1u << 4,   // ExtTextOutA
  kFailReadBack = 1u << 5,  // GetDIBits
  kAllFaults = (1u << 6) - 1,
};

// A font of the pattern GDI: every character takes one cell of this size.
struct PatternFont {
  int cellWidth;
  int cellHeight;
  bool bold;
};

PatternFont DefaultPatternFont();
PatternFont PatternFontFor(const LOGFONTA& description);

// The mask the pattern GDI draws for `text` in `font`.
ModelMask PatternMask(const std::string& text, const PatternFont& font);

const GdiApi& PatternGdi();

// Forgets every object and call of the previous run and sets the refused steps.
void ResetPatternGdi(unsigned faults);
void SetPatternFaults(unsigned faults);
unsigned PatternFaults();
// Calls made since the last reset, and drawing contexts, fonts and bitmaps still alive.
unsigned long PatternCalls();
int PatternLiveObjects();

}  // namespace textburn::fuzz

#endif
