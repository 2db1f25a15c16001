/*
 * Turns a font pattern into a file and face through fontconfig. The request's style is put into
 * the parsed pattern, fontconfig's rules and defaults complete it, and the best match supplies the
 * path and index. The completed pattern is handed on as well, since fallback fonts are sorted by
 * it. A font given as a file gets a sans-serif pattern prepared the same way.
 */
#include "caption/font_loader.h"

#include <fontconfig/fontconfig.h>

#include "caption/font_config.h"

namespace textburn::caption {

namespace {

// The string belongs to the pattern, so callers copy what must outlive it. Null also marks the end
// of a property's values, which HasFamily relies on to stop.
const char* StringOf(const FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch) return nullptr;
  return reinterpret_cast<const char*>(value);
}

// Whether any family of the matched font is the one asked for.
bool HasFamily(const FcPattern* font, const char* wanted) {
  for (int n = 0;; ++n) {
    const char* family = StringOf(font, FC_FAMILY, n);
    if (!family) return false;
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family),
                           reinterpret_cast<const FcChar8*>(wanted)) == 0)
      return true;
  }
}

}  // namespace

bool ResolveFontPattern(const FontRequest& request, FontSource* source, std::string* message) {
  FcPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>(request.pattern.c_str())));
  if (!pattern) {
    *message = "font pattern \"" + request.pattern + "\" cannot be parsed";
    return false;
  }
  const char* asked = StringOf(pattern.get(), FC_FAMILY);
  // Copied before the substitution below, which may add or replace families in the pattern.
  const std::string wanted = asked ? asked : "";
  if (request.bold) {
    // Adding appends to a property's values, so a weight named in the pattern would stay ahead of
    // bold unless removed first.
    FcPatternDel(pattern.get(), FC_WEIGHT);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  }
  if (request.italic) {
    FcPatternDel(pattern.get(), FC_SLANT);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
  }
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(SharedFontConfig(), pattern.get(), FcMatchPattern)) {
    *message = "fontconfig could not complete the font pattern";
    return false;
  }
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternHandle match(FcFontMatch(SharedFontConfig(), pattern.get(), &result));
  const char* file = match ? StringOf(match.get(), FC_FILE) : nullptr;
  if (!file) {
    *message = "no font matches \"" + request.pattern + "\"";
    return false;
  }
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  source->path = file;
  // Only the face index counts: fontconfig keeps named instances of variable fonts above it.
  source->faceIndex = index & 0xFFFF;
  source->substitute.clear();
  // A match is returned even for an unknown family: asking for "Foo" and getting "DejaVu Sans"
  // records the latter as substitute. A pattern naming no family has nothing to replace, so
  // nothing is recorded.
  if (!wanted.empty() && !HasFamily(match.get(), wanted.c_str())) {
    const char* family = StringOf(match.get(), FC_FAMILY);
    source->substitute = family ? family : file;
  }
  // Moved last, once nothing here reads the pattern any more.
  source->pattern = std::move(pattern);
  return true;
}

FallbackPattern FallbackPatternForFile(const FontRequest& request) {
  FcPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  // A null pattern leaves FontFallback with an empty list, so its searches return -1.
  if (!pattern) return pattern;
  if (request.bold) FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  if (request.italic) FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
  FcConfigSubstitute(SharedFontConfig(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

}  // namespace textburn::caption
