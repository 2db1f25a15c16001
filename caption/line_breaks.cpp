#include "caption/line_breaks.h"

#include <linebreak.h>
#include <thai/thwbrk.h>

#include <mutex>

namespace textburn::caption {

namespace {

bool IsThai(char32_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

}  // namespace

void LineBreaks::ThaiDeleter::operator()(ThBrk* brk) const { th_brk_delete(brk); }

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
  static_assert(sizeof(wchar_t) == sizeof(char32_t));
  for (std::size_t i = 0; i < count;) {
    if (!IsThai(text[i])) {
      ++i;
      continue;
    }
    if (!thaiTried_) {
      thaiTried_ = true;
      thai_.reset(th_brk_new(nullptr));
    }
    if (!thai_) return;
    std::size_t end = i;
    while (end < count && IsThai(text[end])) ++end;
    wide_.assign(text + i, text + end);
    wide_.push_back(0);
    positions_.resize(end - i + 1);
    const int found =
        th_brk_wc_find_breaks(thai_.get(), wide_.data(), positions_.data(), positions_.size());
    for (int k = 0; k < found; ++k) {
      const auto at = static_cast<std::size_t>(positions_[k]);
      if (at > 0 && at < end - i) (*breakBefore)[i + at] = 1;
    }
    i = end;
  }
}

}  // namespace textburn::caption
