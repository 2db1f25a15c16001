#include "caption/utf8_text.h"

#include <cstdint>

namespace textburn::caption {

namespace {

// The number of continuation bytes after a lead byte and the least value the sequence may
// encode (so overlong forms fail); 0 continuation bytes with a zero minimum marks an invalid
// lead byte.
struct Lead {
  int continuation;
  char32_t value;
  char32_t minimum;
};

bool ReadLead(std::uint8_t byte, Lead* lead) {
  if (byte < 0x80) {
    *lead = {0, byte, 0};
  } else if ((byte & 0xE0) == 0xC0) {
    *lead = {1, static_cast<char32_t>(byte & 0x1F), 0x80};
  } else if ((byte & 0xF0) == 0xE0) {
    *lead = {2, static_cast<char32_t>(byte & 0x0F), 0x800};
  } else if ((byte & 0xF8) == 0xF0) {
    *lead = {3, static_cast<char32_t>(byte & 0x07), 0x10000};
  } else {
    return false;
  }
  return true;
}

textburn_status Fail(std::string* message, const char* what, std::size_t offset) {
  *message = std::string("invalid UTF-8: ") + what + " at byte " + std::to_string(offset);
  return TEXTBURN_ERROR_TEXT;
}

}  // namespace

textburn_status DecodeUtf8(const char* utf8, std::size_t length, std::size_t limit,
                           DecodedText* out, std::string* message,
                           std::vector<std::size_t>* offsets) {
  out->codePoints.clear();
  out->lines.clear();
  if (offsets) offsets->clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8);
  LineRange line;
  std::size_t i = 0;
  while (i < length) {
    const std::size_t start = i;
    Lead lead{};
    if (!ReadLead(bytes[i], &lead)) return Fail(message, "a byte that cannot start a sequence", i);
    ++i;
    char32_t value = lead.value;
    for (int k = 0; k < lead.continuation; ++k, ++i) {
      if (i >= length) return Fail(message, "a sequence cut short", start);
      if ((bytes[i] & 0xC0) != 0x80) return Fail(message, "a sequence cut short", start);
      value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value < lead.minimum) return Fail(message, "an overlong sequence", start);
    if (value >= 0xD800 && value <= 0xDFFF) return Fail(message, "a surrogate", start);
    if (value > 0x10FFFF) return Fail(message, "a value past U+10FFFF", start);
    if (value == 0) return Fail(message, "a NUL character", start);
    if (value == '\r' && i < length && bytes[i] == '\n') continue;  // the "\n" ends the line
    // Characters and line breaks both take room: each line is shaped and laid out.
    if ((value == '\n' || (value >= 0x20 && value != 0x7F) || value == '\t') &&
        out->codePoints.size() + out->lines.size() >= limit) {
      *message = "the text passes the engine's limit of " + std::to_string(limit) +
                 " characters and line breaks at byte " + std::to_string(start);
      return TEXTBURN_ERROR_TOO_LARGE;
    }
    if (value == '\n') {
      line.end = out->codePoints.size();
      out->lines.push_back(line);
      line.begin = line.end;
      continue;
    }
    // Other controls draw nothing; a tab is a space.
    if (value == '\t') value = ' ';
    if (value < 0x20 || value == 0x7F) continue;
    out->codePoints.push_back(value);
    if (offsets) offsets->push_back(start);
  }
  line.end = out->codePoints.size();
  out->lines.push_back(line);
  return TEXTBURN_OK;
}

}  // namespace textburn::caption
