// Finding a font: a fontconfig pattern resolved to a file and face (reporting the substitute of
// an unknown family), or a file and face index given directly; and opening that face.
#ifndef TEXTBURN_CAPTION_FONT_LOADER_H
#define TEXTBURN_CAPTION_FONT_LOADER_H

#include <cstdint>
#include <string>

#include "caption/ft_handles.h"
#include "caption/text_services.h"

namespace textburn::caption {

struct FontSource {
  std::string path;
  std::int32_t faceIndex = 0;
  std::string substitute;  // the family used instead of the one asked for, or empty
  // The pattern after fontconfig's substitutions, for sorting fallback fonts; null for a file.
  FcPatternHandle pattern;
};

// Resolves `request.pattern` with its bold and italic to the best matching font.
bool ResolveFontPattern(const FontRequest& request, FontSource* source, std::string* message);

// Opens face `faceIndex` of the file, or fails with a one-line message.
bool OpenFace(FT_Library library, const std::string& path, std::int32_t faceIndex, FtFace* face,
              std::string* message);

}  // namespace textburn::caption

#endif
