/*
 * Turns a description's fixed-size face name into UTF-8 by bounding the read, mapping each byte
 * through the character set's code page and encoding the code points that pass a filter.
 */
#include "platform/standin/face_name.h"

#include "platform/standin/code_page.h"

namespace textburn::standin {

std::size_t FaceNameLength(const LOGFONTA& description) {
  std::size_t length = 0;
  while (length < kFaceNameBytes && description.lfFaceName[length] != '\0') ++length;
  return length;
}

namespace {

// The thresholds pick the shortest encoding, as UTF-8 requires: 0xE9 takes two bytes, 0xC3 0xA9.
// The caller must have filtered out surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string FaceNameUtf8(const LOGFONTA& description) {
  const CodePageTable& page = CodePage(CodePageForCharSet(description.lfCharSet));
  std::string name;
  const std::size_t length = FaceNameLength(description);
  for (std::size_t i = 0; i < length; ++i) {
    // Where char is signed, a byte from 0x80 up would index negatively without the cast.
    const char32_t c = page[static_cast<unsigned char>(description.lfFaceName[i])];
    if (c == kUnmapped || c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF ||
        (c >= 0xD800 && c < 0xE000))
      continue;
    AppendUtf8(name, c);
  }
  return name;
}

}  // namespace textburn::standin
