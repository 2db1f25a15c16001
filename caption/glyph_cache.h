// A bounded cache of rasterised glyphs keyed by face, size, style and glyph. Each entry is
// charged its size in bytes when stored; the least recently used go when the budget is passed.
// Entries are shared, so a caption keeps the glyphs it shows even after they are evicted.
#ifndef TEXTBURN_CAPTION_GLYPH_CACHE_H
#define TEXTBURN_CAPTION_GLYPH_CACHE_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "caption/text_services.h"

namespace textburn::caption {

struct GlyphKey {
  std::uint32_t face = 0;
  std::uint32_t glyph = 0;
  RasterStyle style;

  bool operator==(const GlyphKey& other) const {
    return face == other.face && glyph == other.glyph && style == other.style;
  }
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const;
};

struct CachedGlyph {
  GlyphBitmap fill;
  GlyphBitmap outline;  // empty without an outline
};

class GlyphCache {
 public:
  explicit GlyphCache(std::size_t budget) : budget_(budget) {}

  // The entry, now the most recently used, or null.
  std::shared_ptr<const CachedGlyph> Find(const GlyphKey& key);
  // Stores an entry, then evicts the least recently used others until the total is within the
  // budget (the newest entry stays even when it alone is over).
  std::shared_ptr<const CachedGlyph> Store(const GlyphKey& key, CachedGlyph glyph);
  void Clear();

  std::size_t bytes() const { return bytes_; }
  std::size_t entries() const { return map_.size(); }
  std::size_t budget() const { return budget_; }

  // What an entry is charged: its pixels and its bookkeeping.
  static std::size_t Charge(const CachedGlyph& glyph);

 private:
  struct Entry {
    GlyphKey key;
    std::shared_ptr<const CachedGlyph> glyph;
    std::size_t charge = 0;
  };
  using Order = std::list<Entry>;

  std::size_t budget_;
  std::size_t bytes_ = 0;
  Order order_;  // most recently used first
  std::unordered_map<GlyphKey, Order::iterator, GlyphKeyHash> map_;
};

}  // namespace textburn::caption

#endif
