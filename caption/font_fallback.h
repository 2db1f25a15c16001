// Per-character font fallback: the fonts the platform's lookup sorts after the chosen one
// (fontconfig's order on Linux, the Windows font list's in windows_fonts.cpp), searched by their
// character sets for the first that covers a character the chosen face lacks.
#ifndef TEXTBURN_CAPTION_FONT_FALLBACK_H
#define TEXTBURN_CAPTION_FONT_FALLBACK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "caption/font_loader.h"
#include "caption/ft_handles.h"

namespace textburn::caption {

class FontFallback {
 public:
  // The fallback order of `pattern` (as the lookup substituted it); sorted on first use.
  void Reset(FallbackPattern pattern);

  // The position in the sorted list of the first font covering `c`, or -1.
  int Find(char32_t c);
  // File and face of a position Find returned.
  std::string Path(int position) const;
  std::int32_t FaceIndex(int position) const;

 private:
  void Sort();

  FallbackPattern pattern_;
#ifdef _WIN32
  std::vector<std::size_t> fonts_;  // faces of the Windows font list, in fallback order
#else
  FcFontSetHandle fonts_;
#endif
  bool sorted_ = false;
};

// The colour font fontconfig gives for emoji (its "emoji" family with colour glyphs), or
// false when it has none.
bool FindColourFont(std::string* path, std::int32_t* faceIndex);

}  // namespace textburn::caption

#endif
