/*
 * Answers which installed font can draw a character another font lacks, and which font gives
 * colour emoji. A reset stores a pattern and drops the old list; the first search sorts the list
 * and later ones reuse it. Positions are indexes into that list, so a reset makes earlier ones
 * meaningless.
 */
#include "caption/font_fallback.h"

#include "caption/font_config.h"

namespace textburn::caption {

void FontFallback::Reset(FallbackPattern pattern) {
  pattern_ = std::move(pattern);
  fonts_.reset();
  sorted_ = false;
}

void FontFallback::Sort() {
  // Set before the work, so a missing pattern or a failed sort is not tried again for each
  // character.
  sorted_ = true;
  if (!pattern_) return;
  FcResult result = FcResultNoMatch;
  // Trimmed: fonts that add no character to those before them are left out.
  fonts_.reset(FcFontSort(SharedFontConfig(), pattern_.get(), FcTrue, nullptr, &result));
}

int FontFallback::Find(char32_t c) {
  if (!sorted_) Sort();
  if (!fonts_) return -1;
  for (int i = 0; i < fonts_->nfont; ++i) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(fonts_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
    if (!FcCharSetHasChar(charset, c)) continue;
    FcChar8* file = nullptr;
    // A font without a file name is passed over, which is why Path can use its own query unchecked
    // for positions returned here.
    if (FcPatternGetString(fonts_->fonts[i], FC_FILE, 0, &file) == FcResultMatch) return i;
  }
  return -1;
}

std::string FontFallback::Path(int position) const {
  FcChar8* file = nullptr;
  FcPatternGetString(fonts_->fonts[position], FC_FILE, 0, &file);
  return reinterpret_cast<const char*>(file);
}

std::int32_t FontFallback::FaceIndex(int position) const {
  int index = 0;
  FcPatternGetInteger(fonts_->fonts[position], FC_INDEX, 0, &index);
  // The low 16 bits are the face: 0x20001 gives face 1.
  return index & 0xFFFF;
}

bool FindColourFont(std::string* path, std::int32_t* faceIndex) {
  FcPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>("emoji")));
  if (!pattern) return false;
  FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
  FcConfigSubstitute(SharedFontConfig(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternHandle match(FcFontMatch(SharedFontConfig(), pattern.get(), &result));
  FcBool colour = FcFalse;
  FcChar8* file = nullptr;
  // The match is the nearest font, not necessarily a colour one, so its own colour flag decides.
  // The outputs are written only on success.
  if (!match || FcPatternGetBool(match.get(), FC_COLOR, 0, &colour) != FcResultMatch || !colour ||
      FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    return false;
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  *path = reinterpret_cast<const char*>(file);
  *faceIndex = index & 0xFFFF;
  return true;
}

}  // namespace textburn::caption
