#include <thai/thwbrk.h>

#include "caption/line_breaks.h"

namespace textburn::caption {

namespace {

bool IsThai(char32_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

}  // namespace

void LineBreaks::ThaiDeleter::operator()(ThBrk* brk) const { th_brk_delete(brk); }

void LineBreaks::FindThaiWords(const char32_t* text, std::size_t count,
                               std::vector<std::uint8_t>* breakBefore) {
  // libthai's wide characters are wchar_t: UTF-32 on Linux, UTF-16 on Windows, where every Thai
  // character is one unit as well (the run holds Thai alone), so positions are characters.
  for (std::size_t i = 0; i < count;) {
    if (!IsThai(text[i])) {
      ++i;
      continue;
    }
    if (!thaiTried_) {
      thaiTried_ = true;
      thai_.reset(OpenThaiDictionary());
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
