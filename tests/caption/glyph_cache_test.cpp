/*
 * Checks how the glyph cache keeps within a byte budget and tells its keys apart. Budgets are
 * built from GlyphCache::Charge of a sample glyph, so the tests do not depend on what an entry
 * costs beyond its pixels. Glyphs are stored under small made-up keys, then looked up to see which
 * remain. Find itself counts as a use, so the order of lookups matters wherever a later Store may
 * evict.
 */
#include "caption/glyph_cache.h"

#include <gtest/gtest.h>

namespace textburn::caption {
namespace {

GlyphKey Key(std::uint32_t glyph, std::int32_t size = 64 * 20) {
  GlyphKey key;
  key.face = 1;
  key.glyph = glyph;
  key.style.size = size;
  return key;
}

// A single row, so the number of coverage bytes equals the pixel count.
CachedGlyph Glyph(int pixels) {
  CachedGlyph glyph;
  glyph.fill.width = pixels;
  glyph.fill.height = 1;
  glyph.fill.coverage.assign(static_cast<std::size_t>(pixels), 1);
  return glyph;
}

TEST(GlyphCache, EvictsTheLeastRecentlyUsedPastItsBudget) {
  const std::size_t one = GlyphCache::Charge(Glyph(1000));
  // Room for two entries and a half: the third Store must evict one, and one is enough.
  GlyphCache cache(2 * one + one / 2);
  cache.Store(Key(1), Glyph(1000));
  cache.Store(Key(2), Glyph(1000));
  EXPECT_NE(cache.Find(Key(1)), nullptr);  // 1 is now more recent than 2
  cache.Store(Key(3), Glyph(1000));
  EXPECT_EQ(cache.entries(), 2u);
  EXPECT_EQ(cache.bytes(), 2 * one);
  EXPECT_NE(cache.Find(Key(1)), nullptr);
  EXPECT_EQ(cache.Find(Key(2)), nullptr);
  EXPECT_NE(cache.Find(Key(3)), nullptr);
}

// A budget met exactly keeps every entry; one byte more than it evicts the oldest, and only it.
TEST(GlyphCache, ABudgetMetExactlyEvictsNothing) {
  const std::size_t one = GlyphCache::Charge(Glyph(1000));
  for (const std::size_t budget : {3 * one, 3 * one - 1}) {
    SCOPED_TRACE(budget);
    GlyphCache cache(budget);
    for (std::uint32_t g = 1; g <= 3; ++g) cache.Store(Key(g), Glyph(1000));
    const bool full = budget == 3 * one;
    EXPECT_EQ(cache.entries(), full ? 3u : 2u);
    EXPECT_EQ(cache.bytes(), full ? 3 * one : 2 * one);
    EXPECT_EQ(cache.Find(Key(1)) != nullptr, full);
    EXPECT_NE(cache.Find(Key(2)), nullptr);
    EXPECT_NE(cache.Find(Key(3)), nullptr);
  }
}

TEST(GlyphCache, ChargesEachEntryItsPixels) {
  GlyphCache cache(1 << 20);
  cache.Store(Key(1), Glyph(10));
  const std::size_t small = cache.bytes();
  cache.Store(Key(2), Glyph(5000));
  // A lower bound, because the charge may hold more than the pixels.
  EXPECT_GE(cache.bytes() - small, 5000u);
  // Storing a key again replaces it rather than charging twice.
  cache.Store(Key(2), Glyph(10));
  // Both entries now hold 10 pixels, so the total is twice the first charge only if the 5000 were
  // given back.
  EXPECT_EQ(cache.bytes(), 2 * small);
}

TEST(GlyphCache, KeysDifferBySizeAndStyle) {
  GlyphCache cache(1 << 20);
  cache.Store(Key(7), Glyph(1));
  EXPECT_EQ(cache.Find(Key(7, 64 * 21)), nullptr);
  GlyphKey outlined = Key(7);
  outlined.style.outline = 64;
  EXPECT_EQ(cache.Find(outlined), nullptr);
  GlyphKey mono = Key(7);
  mono.style.mono = true;
  EXPECT_EQ(cache.Find(mono), nullptr);
  EXPECT_NE(cache.Find(Key(7)), nullptr);
}

TEST(GlyphCache, AnEntryOverTheBudgetStaysAloneAndHeldEntriesOutliveEviction) {
  GlyphCache cache(100);
  auto held = cache.Store(Key(1), Glyph(500));
  EXPECT_EQ(cache.entries(), 1u);
  cache.Store(Key(2), Glyph(500));
  EXPECT_EQ(cache.entries(), 1u);
  EXPECT_EQ(cache.Find(Key(1)), nullptr);
  // The pointer Store returned keeps the glyph alive after the cache has dropped it.
  EXPECT_EQ(held->fill.coverage.size(), 500u);
}

}  // namespace
}  // namespace textburn::caption
