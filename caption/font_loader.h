// Finding a font: a pattern resolved to a file and face (reporting the substitute of an unknown
// family) by the platform's lookup (fontconfig on Linux, the registry's font list on Windows),
// or a file and face index given directly; and opening that face.
#ifndef TEXTBURN_CAPTION_FONT_LOADER_H
#define TEXTBURN_CAPTION_FONT_LOADER_H

#include <cstdint>
#include <memory>
#include <string>

#include "caption/ft_handles.h"
#include "caption/text_services.h"

namespace textburn::caption {

#ifdef _WIN32
// What fallback fonts are sorted by on Windows: the family asked for and its style.
struct WindowsFontPattern {
  std::string family;
  bool bold = false;
  bool italic = false;
};
using FallbackPattern = std::unique_ptr<WindowsFontPattern>;
#else
using FallbackPattern = FcPatternHandle;
#endif

struct FontSource {
  std::string path;
  std::int32_t faceIndex = 0;
  std::string substitute;  // the family used instead of the one asked for, or empty
  // The pattern after the lookup's substitutions, for sorting fallback fonts.
  FallbackPattern pattern;
};

// Resolves `request.pattern` with its bold and italic to the best matching font.
bool ResolveFontPattern(const FontRequest& request, FontSource* source, std::string* message);

// What fallbacks are sorted by for a font given as a file: the platform's sans-serif.
FallbackPattern FallbackPatternForFile(const FontRequest& request);

// Whether a face's file is held in memory (up to 16 MiB) or read as FreeType asks for it (for
// a face opened only to read its names and characters).
enum class FontReading { kAsSized, kInPieces };

// Opens face `faceIndex` of the file, or fails with a one-line message.
bool OpenFace(FT_Library library, const std::string& path, std::int32_t faceIndex, FtFace* face,
              std::string* message, FontReading reading = FontReading::kAsSized);

}  // namespace textburn::caption

#endif
