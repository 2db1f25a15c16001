/*
 * Turns a font request into a font file and face index, and opens such a face with FreeType.
 * ResolveFontPattern lets fontconfig complete the request's pattern and pick the best match;
 * OpenFace then needs only a path and an index, wherever they come from. Both return false with a
 * message on failure, and the font source is written only once a matching file is known.
 */
#include "caption/font_loader.h"

#include "caption/font_config.h"

namespace textburn::caption {

namespace {

const char* StringOf(const FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch) return nullptr;
  return reinterpret_cast<const char*>(value);
}

// Whether any family of the matched font is the one asked for.
bool HasFamily(const FcPattern* font, const char* wanted) {
  // A font can list several family names; the loop ends at the first index that has none.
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
  // Copied before the substitution below, which can put other families into the pattern.
  const std::string wanted = asked ? asked : "";
  if (request.bold) {
    // Adding appends a value, so a weight named in the pattern has to go first or it would stay
    // ahead of bold.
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
  // A pattern that names no family cannot be substituted, so the name stays empty.
  if (!wanted.empty() && !HasFamily(match.get(), wanted.c_str())) {
    const char* family = StringOf(match.get(), FC_FAMILY);
    source->substitute = family ? family : file;
  }
  source->pattern = std::move(pattern);
  return true;
}

bool OpenFace(FT_Library library, const std::string& path, std::int32_t faceIndex, FtFace* face,
              std::string* message) {
  // FreeType takes a negative index as a query and the bits from 16 up as a named instance: 65536
  // would select face 0, not face 65536.
  if (faceIndex < 0 || faceIndex > 0xFFFF) {
    *message = "face index " + std::to_string(faceIndex) + " is out of range";
    return false;
  }
  FT_Face opened = nullptr;
  const FT_Error error = FT_New_Face(library, path.c_str(), faceIndex, &opened);
  // Owned from here on, so every return below leaves nothing to free; a face held before is
  // released even when opening failed.
  face->reset(opened);
  if (error == FT_Err_Cannot_Open_Resource) {
    *message = "cannot open font file " + path;
    return false;
  }
  // With index 0 the same error says nothing about a missing face, so it falls through to the
  // general message.
  if (error == FT_Err_Invalid_Argument && faceIndex > 0) {
    *message = "font file " + path + " has no face " + std::to_string(faceIndex);
    return false;
  }
  if (error) {
    *message = "font file " + path + " (face " + std::to_string(faceIndex) +
               ") cannot be read: FreeType error " + std::to_string(error);
    return false;
  }
  if (!FT_IS_SCALABLE(opened)) {
    face->reset();
    *message = "font file " + path + " has only bitmap strikes; a scalable font is needed";
    return false;
  }
  return true;
}

}  // namespace textburn::caption
