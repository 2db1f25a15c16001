#include "caption/line_breaks.h"

#include <linebreak.h>

#include <mutex>

namespace textburn::caption {

ThBrk* OpenThaiDictionary() { return th_brk_new(nullptr); }

LineBreaks::LineBreaks() {
  static std::once_flag tables;
  std::call_once(tables, init_linebreak);
}

LineBreaks::~LineBreaks() = default;

void LineBreaks::Find(const char32_t* text, std::size_t count,
                      std::vector<std::uint8_t>* breakBefore) {
  breakBefore->assign(count, 0);
  if (count == 0) return;
  static_assert(sizeof(utf32_t) == sizeof(char32_t));
  status_.resize(count);
  // The status of each character is of the place after it.
  set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text), count, nullptr, status_.data());
  for (std::size_t i = 0; i + 1 < count; ++i)
    (*breakBefore)[i + 1] = status_[i] == LINEBREAK_ALLOWBREAK;
  // UAX #14 leaves a run of Thai unbroken; the dictionary finds its words.
  FindThaiWords(text, count, breakBefore);
}

}  // namespace textburn::caption
