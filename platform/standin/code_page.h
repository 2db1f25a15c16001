// Maps the 8-bit characters of a text to Unicode through the Windows code page that a
// font's character set implies.
#ifndef TEXTBURN_PLATFORM_STANDIN_CODE_PAGE_H
#define TEXTBURN_PLATFORM_STANDIN_CODE_PAGE_H

#include <array>
#include <cstdint>

namespace textburn::standin {

// Marks a byte the code page leaves undefined (0x81 in 1252, for instance).
constexpr char32_t kUnmapped = 0xFFFFFFFFu;

using CodePageTable = std::array<char32_t, 256>;

// ANSI and DEFAULT: 1252; the national character sets their own page; anything else 1252.
int CodePageForCharSet(std::uint8_t charSet);

// The whole page, converted once per process with iconv and kept. Safe from any thread.
const CodePageTable& CodePage(int codePage);

}  // namespace textburn::standin

#endif
