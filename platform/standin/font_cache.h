// The fonts the stand-in has opened, keyed by the whole description, so that making the same
// font again costs neither a fontconfig match nor a face load. Least recently used fonts are
// dropped beyond a fixed count; a font still in use stays alive through its own reference.
// Safe to use from many threads: the list is locked only to look up and insert, never while a
// face is matched or opened.
#ifndef TEXTBURN_PLATFORM_STANDIN_FONT_CACHE_H
#define TEXTBURN_PLATFORM_STANDIN_FONT_CACHE_H

#include <array>
#include <atomic>
#include <cstddef>
#include <list>
#include <memory>

#include "platform/standin/font_match.h"
#include "platform/standin/realized_font.h"
#include "platform/standin/short_lock.h"
#include "platform/standin/standin.h"

namespace textburn::standin {

class FontCache {
 public:
  static constexpr std::size_t kCapacity = kFontCacheCapacity;

  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Null when no face can be found or opened.
  std::shared_ptr<RealizedFont> Realize(const LOGFONTA& description);
  FontStats Stats() const;
  void CountCreation() { ++fontsCreated_; }

 private:
  using Key = std::array<unsigned char, sizeof(LOGFONTA)>;
  struct Entry {
    Key key;
    std::shared_ptr<RealizedFont> font;
  };
  static Key KeyOf(const LOGFONTA& description);
  // The cached font for the key, moved to the front; null if there is none. Under `lock`.
  std::shared_ptr<RealizedFont> Find(const Key& key);

  FaceMatcher matcher_;       // destroyed after the entries, whose faces do not depend on it
  ShortLock lock_;            // guards `entries`; held for a lookup or an insertion only
  std::list<Entry> entries_;  // most recently used first
  std::atomic<long> fontsCreated_{0};
  std::atomic<long> cacheHits_{0};
  std::atomic<long> faceMatches_{0};
  std::atomic<long> faceLoads_{0};
};

}  // namespace textburn::standin

#endif
