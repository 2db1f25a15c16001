// The fonts the stand-in has opened, keyed by the whole description, so that making the same
// font again costs neither a fontconfig match nor a face load. Least recently used fonts are
// dropped beyond a fixed count; a font still in use stays alive through its own reference.
#ifndef TEXTBURN_PLATFORM_STANDIN_FONT_CACHE_H
#define TEXTBURN_PLATFORM_STANDIN_FONT_CACHE_H

#include <array>
#include <cstddef>
#include <list>
#include <memory>

#include "platform/standin/realized_font.h"
#include "platform/standin/standin.h"

namespace textburn::standin {

class FontCache {
 public:
  static constexpr std::size_t kCapacity = 32;

  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Null when no face can be found or opened.
  std::shared_ptr<RealizedFont> Realize(const LOGFONTA& description);
  FontStats Stats() const { return stats; }
  void CountCreation() { ++stats.fontsCreated; }

 private:
  using Key = std::array<unsigned char, sizeof(LOGFONTA)>;
  struct Entry {
    Key key;
    std::shared_ptr<RealizedFont> font;
  };
  static Key KeyOf(const LOGFONTA& description);

  FT_Library library = nullptr;
  bool libraryTried = false;
  std::list<Entry> entries;  // most recently used first
  FontStats stats{};
};

}  // namespace textburn::standin

#endif
