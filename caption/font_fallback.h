// Per-character font fallback: the fonts fontconfig sorts after the chosen one, searched by
// their character sets for the first that covers a character the chosen face lacks.
#ifndef TEXTBURN_CAPTION_FONT_FALLBACK_H
#define TEXTBURN_CAPTION_FONT_FALLBACK_H

#include <cstdint>
#include <string>

#include "caption/ft_handles.h"

namespace textburn::caption {

class FontFallback {
 public:
  // The fallback order of `pattern` (as fontconfig substituted it); sorted on first use.
  void Reset(FcPatternHandle pattern);

  // The position in the sorted list of the first font covering `c`, or -1.
  int Find(char32_t c);
  // File and face of a position Find returned.
  std::string Path(int position) const;
  std::int32_t FaceIndex(int position) const;

 private:
  void Sort();

  FcPatternHandle pattern_;
  FcFontSetHandle fonts_;
  bool sorted_ = false;
};

}  // namespace textburn::caption

#endif
