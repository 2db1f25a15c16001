// Where a line of text may be broken: the opportunities Unicode line breaking gives (UAX #14,
// by libunibreak), and for Thai, written without spaces between words, those of libthai's
// dictionary. On Windows, where libunibreak is not built, a smaller rule stands in
// (line_breaks_basic.cpp): after spaces, after a zero-width space, after a hyphen between
// letters, and between two CJK characters; Thai words are found there too.
#ifndef TEXTBURN_CAPTION_LINE_BREAKS_H
#define TEXTBURN_CAPTION_LINE_BREAKS_H

#include <thai/thbrk.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace textburn::caption {

class LineBreaks {
 public:
  LineBreaks();
  ~LineBreaks();
  LineBreaks(const LineBreaks&) = delete;
  LineBreaks& operator=(const LineBreaks&) = delete;

  // For each of the `count` characters, whether a line may start at it (never at the first).
  void Find(const char32_t* text, std::size_t count, std::vector<std::uint8_t>* breakBefore);

 private:
  // Adds the breaks between the words of each run of Thai (thai_breaks.cpp).
  void FindThaiWords(const char32_t* text, std::size_t count,
                     std::vector<std::uint8_t>* breakBefore);

  struct ThaiDeleter {
    void operator()(ThBrk* brk) const;
  };
  // Loaded when Thai is first broken, since reading the dictionary costs more than making the
  // rest of a caption; null before, and where it cannot be loaded.
  std::unique_ptr<ThBrk, ThaiDeleter> thai_;
  bool thaiTried_ = false;
  std::vector<char> status_;
  std::vector<wchar_t> wide_;
  std::vector<int> positions_;
};

// libthai's dictionary, or null where it cannot be read: on Linux where libthai looks for it,
// on Windows thbrk.tri beside the DLL (or program) that holds the engine
// (thai_dictionary_win32.cpp).
ThBrk* OpenThaiDictionary();

}  // namespace textburn::caption

#endif
