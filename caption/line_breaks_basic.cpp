#include "caption/line_breaks.h"

namespace textburn::caption {

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Ideographs, kana and their punctuation-free neighbours, which break between any two.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3040 && c <= 0x30FF && c != 0x30FC) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool IsLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x52F);
}

}  // namespace

LineBreaks::LineBreaks() = default;

LineBreaks::~LineBreaks() = default;

void LineBreaks::Find(const char32_t* text, std::size_t count,
                      std::vector<std::uint8_t>* breakBefore) {
  breakBefore->assign(count, 0);
  for (std::size_t i = 1; i < count; ++i) {
    const char32_t before = text[i - 1];
    const char32_t at = text[i];
    // A line starts after the last of a run of spaces, never at a space.
    const bool afterSpace = (IsSpace(before) || before == 0x200B) && !IsSpace(at);
    // After a hyphen between letters ("two-|three"), not in a number or before a space.
    const bool afterHyphen =
        (before == U'-' || before == 0x2010) && i >= 2 && IsLetter(text[i - 2]) && IsLetter(at);
    (*breakBefore)[i] = afterSpace || afterHyphen || (IsCjk(before) && IsCjk(at));
  }
  FindThaiWords(text, count, breakBefore);
}

}  // namespace textburn::caption
