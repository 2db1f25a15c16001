#include "host/charset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#include <cerrno>
#endif

namespace textburn::host {

namespace {

#if defined(_WIN32)
constexpr std::uint8_t kSymbolCharset = 2;
#endif

struct CharsetEntry {
  const char* name;  // as in the platform's *_CHARSET constants, lower case, no suffix
  std::uint8_t value;
  // The code page the library's text services draw this character set in: iconv's name for
  // it where the library runs on its own Linux text services, Windows' number on Windows.
  const char* codePage;
  unsigned windowsCodePage;
};

// On Windows, DEFAULT and OEM follow the system and SYMBOL fonts take bytes as they are. The
// Linux text services draw the single-byte Windows code pages and every other character set,
// double-byte ones included, through the Western one; so the text is converted to what will
// be drawn, and a character that would come out wrong is refused.
constexpr CharsetEntry kCharsets[] = {
    {"ansi", 0, "CP1252", 1252},
    {"default", 1, "CP1252", 0 /* CP_ACP */},
    {"symbol", 2, "CP1252", 0},
    {"mac", 77, "CP1252", 10000},
    {"shiftjis", 128, "CP1252", 932},
    {"hangul", 129, "CP1252", 949},
    {"hangeul", 129, "CP1252", 949},
    {"johab", 130, "CP1252", 1361},
    {"gb2312", 134, "CP1252", 936},
    {"chinesebig5", 136, "CP1252", 950},
    {"big5", 136, "CP1252", 950},
    {"greek", 161, "CP1253", 1253},
    {"turkish", 162, "CP1254", 1254},
    {"vietnamese", 163, "CP1258", 1258},
    {"hebrew", 177, "CP1255", 1255},
    {"arabic", 178, "CP1256", 1256},
    {"baltic", 186, "CP1257", 1257},
    {"russian", 204, "CP1251", 1251},
    {"thai", 222, "CP874", 874},
    {"easteurope", 238, "CP1250", 1250},
    {"oem", 255, "CP1252", 1 /* CP_OEMCP */},
};

#if !defined(_WIN32)
// A character set with no entry is drawn in the Western code page too.
constexpr CharsetEntry kWesternByDefault = {"", 0, "CP1252", 1252};
#endif

const CharsetEntry* FindCharset(std::uint8_t value) {
  for (const CharsetEntry& entry : kCharsets) {
    if (entry.value == value) return &entry;
  }
  return nullptr;
}

// Decodes one UTF-8 sequence at text[*at], advancing *at; false on a malformed sequence.
bool NextCodePoint(const std::string& text, std::size_t* at, std::uint32_t* codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  std::size_t length;
  std::uint32_t value;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    value = lead & 0x07;
  } else
    return false;
  if (text.size() - *at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(*at + i);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  *at += length;
  *codePoint = value;
  return true;
}

std::string Describe(std::uint32_t codePoint, const std::string& utf8) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return std::string(text) + " '" + utf8 + "'";
}

// Converts one character; false when the code page has no byte sequence for it.
bool ConvertOne(const std::string& utf8, const CharsetEntry& entry, std::string* out);

#if defined(_WIN32)

bool ConvertOne(const std::string& utf8, const CharsetEntry& entry, std::string* out) {
  wchar_t wide[2];
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), wide, 2);
  if (wideLength <= 0) return false;
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(entry.windowsCodePage, WC_NO_BEST_FIT_CHARS, wide,
                                         wideLength, bytes, sizeof bytes, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  out->append(bytes, static_cast<std::size_t>(length));
  return true;
}

#else

bool ConvertOne(const std::string& utf8, const CharsetEntry& entry, std::string* out) {
  iconv_t converter = iconv_open(entry.codePage, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char bytes[8];
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outAt = bytes;
  std::size_t outLeft = sizeof bytes;
  const std::size_t result = iconv(converter, &in, &inLeft, &outAt, &outLeft);
  // Flush a stateful encoding back to its initial shift state.
  const std::size_t flushed = iconv(converter, nullptr, nullptr, &outAt, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || flushed == static_cast<std::size_t>(-1) ||
      inLeft != 0) {
    return false;
  }
  out->append(bytes, static_cast<std::size_t>(outAt - bytes));
  return true;
}

#endif

}  // namespace

bool ParseCharset(const std::string& text, std::uint8_t* charset, std::string* error) {
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    if (text.size() <= 3 && std::stoi(text) <= 255) {
      *charset = static_cast<std::uint8_t>(std::stoi(text));
      return true;
    }
  } else {
    std::string name(text);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string suffix = "_charset";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      name.resize(name.size() - suffix.size());
    }
    for (const CharsetEntry& entry : kCharsets) {
      if (name == entry.name) {
        *charset = entry.value;
        return true;
      }
    }
  }
  *error = "unknown character set '" + text +
           "' (use a number 0 to 255 or a name such as ansi, russian, greek, shiftjis)";
  return false;
}

bool ConvertToCharset(const std::string& utf8, std::uint8_t charset, std::string* converted,
                      std::string* error) {
  const CharsetEntry* entry = FindCharset(charset);
#if !defined(_WIN32)
  if (!entry) entry = &kWesternByDefault;
#endif
  converted->clear();
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t start = at;
    std::uint32_t codePoint;
    if (!NextCodePoint(utf8, &at, &codePoint)) {
      *error = "not valid UTF-8 (at byte " + std::to_string(start + 1) + ")";
      return false;
    }
    const std::string character = utf8.substr(start, at - start);
    if (codePoint < 0x80) {
      converted->push_back(static_cast<char>(codePoint));  // every code page here keeps ASCII
      continue;
    }
    if (!entry) {
      *error = "character set " + std::to_string(charset) +
               " has no known code page, so the text may hold only ASCII, not " +
               Describe(codePoint, character);
      return false;
    }
#if defined(_WIN32)
    bool ok;
    if (entry->value == kSymbolCharset) {
      ok = codePoint < 256;
      if (ok) converted->push_back(static_cast<char>(codePoint));
    } else {
      ok = ConvertOne(character, *entry, converted);
    }
    const std::string codePage = entry->windowsCodePage > 1
                                     ? "code page " + std::to_string(entry->windowsCodePage)
                                     : std::string("the system's code page");
#else
    const bool ok = ConvertOne(character, *entry, converted);
    const std::string codePage = entry->codePage;
#endif
    if (!ok) {
      *error = "character " + Describe(codePoint, character) + " has no encoding in " + codePage +
               " (character set " + std::to_string(charset) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace textburn::host
