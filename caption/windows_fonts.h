// The Windows font lookup, where fontconfig stands on Linux: the fonts the registry lists as
// installed (HKLM and, for fonts installed per user, HKCU ...\Windows NT\CurrentVersion\Fonts,
// names relative to the Windows Fonts folder), each face read once per process for its family
// and style, matched by family, weight and slant; fallback fonts sorted after the chosen one and
// searched by the characters they cover. The choosing is kept apart from the registry, so that
// tests give it a list of their own.
#ifndef TEXTBURN_CAPTION_WINDOWS_FONTS_H
#define TEXTBURN_CAPTION_WINDOWS_FONTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "caption/font_loader.h"

namespace textburn::caption {

// UTF-8 to UTF-16 and back for the system's wide calls; empty for malformed input.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

struct InstalledFace {
  std::string path;  // UTF-8
  std::int32_t index = 0;
  std::string family;
  int weight = 400;  // OS/2 classes: 400 regular, 700 bold; width 5 normal, lower condensed
  int width = 5;
  bool italic = false;
};

// Reads a fontconfig-style name ("Family", "Family:bold:italic", "Family-12:style=Bold
// Italic", "Family:weight=bold:slant=italic") into a family and a style; false when it
// names no family and is not empty.
bool ParseWindowsFontPattern(const std::string& pattern, WindowsFontPattern* out);

// The face of `faces` that `pattern` gets: its family (sans-serif, serif and monospace name the
// usual families of each), the nearest slant, then weight, then width
// (as fontconfig ranks them); else the first sans-serif family installed, else
// the first face. -1 for an empty list. `substituted` tells whether a family other than the
// one asked for was taken.
int ChooseWindowsFace(const std::vector<InstalledFace>& faces, const WindowsFontPattern& pattern,
                      bool* substituted);

// The faces in the order fallbacks are tried for `pattern`: its family's, then families known
// for their coverage of many scripts, then the rest as listed; the nearest style first within
// each.
std::vector<std::size_t> WindowsFallbackOrder(const std::vector<InstalledFace>& faces,
                                              const WindowsFontPattern& pattern);

// The installed faces, read on first use; for use inside a LibraryCall.
const std::vector<InstalledFace>& InstalledFaces();
// Whether installed face `face` has a glyph for `c` (its characters read on first use).
bool InstalledFaceCovers(std::size_t face, char32_t c);

}  // namespace textburn::caption

#endif
