#include "platform/standin/code_page.h"

#include <iconv.h>

#include <cstddef>
#include <cstdio>
#include <mutex>

namespace textburn::standin {

int CodePageForCharSet(std::uint8_t charSet) {
  switch (charSet) {
    case 238:
      return 1250;  // EASTEUROPE
    case 204:
      return 1251;  // RUSSIAN
    case 161:
      return 1253;  // GREEK
    case 162:
      return 1254;  // TURKISH
    case 177:
      return 1255;  // HEBREW
    case 178:
      return 1256;  // ARABIC
    case 186:
      return 1257;  // BALTIC
    case 163:
      return 1258;  // VIETNAMESE
    case 222:
      return 874;  // THAI
    default:
      return 1252;  // ANSI, DEFAULT and every other set
  }
}

namespace {

CodePageTable Convert(int codePage) {
  CodePageTable table;
  table.fill(kUnmapped);
  char name[16];
  std::snprintf(name, sizeof name, "CP%d", codePage);
  iconv_t converter = iconv_open("UTF-32LE", name);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // Without the page at least ASCII reads as itself.
    for (char32_t c = 0; c < 0x80; ++c) table[c] = c;
    return table;
  }
  for (unsigned byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char* inCursor = &in;
    char* outCursor = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    // Vietnamese 1258 holds back a base letter in case a combining mark follows: the flush
    // call gives it out.
    if (iconv(converter, &inCursor, &inLeft, &outCursor, &outLeft) == std::size_t(-1)) continue;
    iconv(converter, nullptr, nullptr, &outCursor, &outLeft);
    if (sizeof out - outLeft != 4) continue;
    table[byte] =
        char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
  }
  iconv_close(converter);
  return table;
}

}  // namespace

const CodePageTable& CodePage(int codePage) {
  // One slot per page CodePageForCharSet names. Nothing here has a destructor, so a thread
  // still drawing while the process exits finds its table intact, and nothing is allocated.
  struct Slot {
    std::once_flag converted;
    CodePageTable table;
  };
  static Slot slots[10];
  const std::size_t index = codePage == 874                        ? 9
                            : codePage >= 1250 && codePage <= 1258 ? std::size_t(codePage - 1250)
                                                                   : 2;
  Slot& slot = slots[index];
  std::call_once(slot.converted,
                 [&] { slot.table = Convert(index == 9 ? 874 : 1250 + int(index)); });
  return slot.table;
}

}  // namespace textburn::standin
