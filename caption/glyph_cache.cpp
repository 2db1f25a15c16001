/*
 * Keeps rasterised glyphs in a list ordered by last use, with a map from key to list position.
 * Find moves an entry to the front, and Store adds there and evicts from the back. The map, the
 * list and the byte total have to change together.
 */
#include "caption/glyph_cache.h"

namespace textburn::caption {

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
  std::uint64_t h = key.face;
  const auto mix = [&h](std::uint64_t value) {
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  };
  mix(key.glyph);
  mix(static_cast<std::uint32_t>(key.style.size));
  mix(static_cast<std::uint32_t>(key.style.outline));
  // Each flag has its own bit: mono and italic without bold give 1 + 4 = 5.
  mix(unsigned{key.style.mono} | unsigned{key.style.bold} << 1 | unsigned{key.style.italic} << 2);
  mix(static_cast<std::uint32_t>(key.style.phaseX) | static_cast<std::uint32_t>(key.style.phaseY)
                                                         << 16);
  return static_cast<std::size_t>(h);
}

std::size_t GlyphCache::Charge(const CachedGlyph& glyph) {
  // Pixels, the entry and its node in the list and the map, roughly.
  return glyph.fill.coverage.capacity() + glyph.outline.coverage.capacity() + sizeof(CachedGlyph) +
         sizeof(Entry) + 64;
}

std::shared_ptr<const CachedGlyph> GlyphCache::Find(const GlyphKey& key) {
  const auto found = map_.find(key);
  if (found == map_.end()) return nullptr;
  // Splicing moves the node without invalidating iterators, so the map needs no update.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->glyph;
}

std::shared_ptr<const CachedGlyph> GlyphCache::Store(const GlyphKey& key, CachedGlyph glyph) {
  const auto present = map_.find(key);
  // An entry under the same key goes first, charge included, or its bytes would count twice.
  if (present != map_.end()) {
    bytes_ -= present->second->charge;
    order_.erase(present->second);
    map_.erase(present);
  }
  // Trimmed before charging, because Charge counts capacity.
  glyph.fill.coverage.shrink_to_fit();
  glyph.outline.coverage.shrink_to_fit();
  Entry entry;
  entry.key = key;
  entry.charge = Charge(glyph);
  entry.glyph = std::make_shared<const CachedGlyph>(std::move(glyph));
  order_.push_front(std::move(entry));
  try {
    map_.emplace(key, order_.begin());
  } catch (...) {
    // Without its map entry the node could not be found, so it is removed again; bytes_ has not
    // been raised yet.
    order_.pop_front();
    throw;
  }
  bytes_ += order_.front().charge;
  while (bytes_ > budget_ && order_.size() > 1) {
    Entry& oldest = order_.back();
    bytes_ -= oldest.charge;
    // `oldest` refers into the list, so its key is used before the node is popped.
    map_.erase(oldest.key);
    order_.pop_back();
  }
  return order_.front().glyph;
}

void GlyphCache::Clear() {
  map_.clear();
  order_.clear();
  bytes_ = 0;
}

}  // namespace textburn::caption
