// The span path of the painter: writer spans, the run finder, and a seeded comparison of
// PaintMask with a walk that paints one pixel at a time, in every format, row order and clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "compose/frame_layout.h"
#include "compose/glyph_runs.h"
#include "compose/mask_painter.h"
#include "compose/pixel_writer.h"
#include "support/guarded_frame.h"
#include "text/text_mask.h"
#include "textburn/textburn.h"

namespace textburn {
namespace {

using test::GuardedFrame;
using Bytes = std::vector<std::uint8_t>;
using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;  // start, count

constexpr std::int32_t kCodes[] = {Indexed8, Rgb555, Rgb565, Rgb24, Rgb32};

std::unique_ptr<PixelWriter> Writer(std::int32_t code) {
  std::unique_ptr<PixelWriter> writer(NewPixelWriter(code));
  writer->SetColor(200, 100, 50);
  return writer;
}

// Spans end against the guard page, so a span that writes one byte too many faults. Every
// count up to 40 pixels: the span's wide stores change width and overlap at 2, 4, 8, 16 and
// 32 bytes, at a different pixel count in each format.
TEST(WriterSpan, WritesWhatWritePixelWritesOnEachPixelAndNothingElse) {
  std::vector<std::int32_t> counts = {63, 64, 65, 100};
  for (std::int32_t count = 0; count <= 40; ++count) counts.push_back(count);
  for (std::int32_t code : kCodes) {
    for (std::int32_t count : counts) {
      auto writer = Writer(code);
      const std::size_t bpp = writer->BytesPerPixel();
      const std::size_t size = (count + 2) * bpp;
      GuardedFrame spanned(size, 0xEE);
      Bytes expected(size, 0xEE);
      for (std::int32_t k = 0; k < count; ++k) writer->WritePixel(&expected[(2 + k) * bpp]);
      writer->WriteSpan(spanned.data() + 2 * bpp, count);
      EXPECT_EQ(spanned.Copy(), expected) << "format " << code << ", " << count << " pixels";
    }
  }
}

TEST(WriterSpan, InvertSpanComplementsExactlyTheSpansBytes) {
  for (std::int32_t code : kCodes) {
    for (std::int32_t count : {0, 1, 3, 17}) {
      auto writer = Writer(code);
      const std::size_t bpp = writer->BytesPerPixel();
      const std::size_t size = (count + 1) * bpp;
      GuardedFrame spanned(size, 0);
      for (std::size_t k = 0; k < size; ++k) spanned.data()[k] = static_cast<std::uint8_t>(k * 37);
      Bytes expected = spanned.Copy();
      for (std::int32_t k = 0; k < count; ++k) writer->InvertPixel(&expected[(1 + k) * bpp]);
      writer->InvertSpan(spanned.data() + bpp, count);
      EXPECT_EQ(spanned.Copy(), expected) << "format " << code << ", " << count << " pixels";
    }
  }
}

// A mask row from a picture ('#' glyph, '.' background), placed at the end of a guarded
// buffer of `bytes` bytes (columns past them are dropped); unused bits are set, or cleared
// when `clearPad`.
struct MaskRow {
  MaskRow(const std::string& picture, std::size_t bytes, bool clearPad = false)
      : buffer(bytes, clearPad ? 0x00 : 0xFF) {
    for (std::size_t j = 0; j < picture.size() && j / 8 < bytes; ++j) {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (j % 8));
      if (picture[j] == '#')
        buffer.data()[j / 8] &= static_cast<std::uint8_t>(~bit);
      else
        buffer.data()[j / 8] |= bit;
    }
  }
  GuardedFrame buffer;
};

Runs FindRuns(const std::uint8_t* row, std::int32_t first, std::int32_t end) {
  Runs runs;
  ForEachGlyphRun(row, first, end,
                  [&](std::int32_t start, std::int32_t count) { runs.emplace_back(start, count); });
  return runs;
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(GlyphRuns, FindsEachRunOnceAcrossByteAndWordEdges) {
  const struct {
    const char* name;
    std::string picture;
    std::int32_t first, end;
    Runs runs;
  } kCases[] = {
      {"no glyph", "........", 0, 8, {}},
      {"every column", "########", 0, 8, {{0, 8}}},
      {"single pixels", "#.#.#..#", 0, 8, {{0, 1}, {2, 1}, {4, 1}, {7, 1}}},
      {"run across a byte edge", "......####......", 0, 16, {{6, 4}}},
      {"run ending on the last column", ".....###", 0, 8, {{5, 3}}},
      {"window cuts a run on both sides", "..######..", 3, 6, {{3, 3}}},
      {"window starts inside a byte", "####.##.", 1, 8, {{1, 3}, {5, 2}}},
      {"end inside a byte", "#.######", 0, 5, {{0, 1}, {2, 3}}},
      {"run across a word edge", Repeat('.', 60) + Repeat('#', 10) + "..", 0, 72, {{60, 10}}},
      {"run ends on a word edge",
       Repeat('.', 60) + Repeat('#', 4) + "...#",
       0,
       68,
       {{60, 4}, {67, 1}}},
      {"run starts on a word edge", Repeat('.', 64) + "##..", 0, 68, {{64, 2}}},
      {"run over three words", "." + Repeat('#', 140) + ".", 0, 142, {{1, 140}}},
      {"whole words to the end", Repeat('#', 128), 0, 128, {{0, 128}}},
      {"window in the second word", Repeat('#', 70) + "..#", 66, 73, {{66, 4}, {72, 1}}},
      {"glyph just past the end, last bit of a word", Repeat('.', 62) + "##", 0, 63, {{62, 1}}},
      {"lone glyph just past the end", Repeat('.', 63) + "#", 0, 63, {}},
      {"empty words between runs", "#" + Repeat('.', 200) + "#", 0, 202, {{0, 1}, {201, 1}}},
  };
  for (const auto& c : kCases) {
    // The row holds just the bytes of its columns; the rest of its words are never read.
    const std::size_t bytes = static_cast<std::size_t>(c.end + 7) / 8;
    for (bool clearPad : {false, true}) {
      MaskRow row(c.picture, bytes, clearPad);
      EXPECT_EQ(FindRuns(row.buffer.data(), c.first, c.end), c.runs)
          << c.name << (clearPad ? ", pad bits clear" : ", pad bits set");
    }
  }
}

Runs RunsBitByBit(const std::uint8_t* row, std::int32_t first, std::int32_t end) {
  Runs runs;
  for (std::int32_t j = first; j < end; ++j) {
    if (row[j >> 3] & (0x80u >> (j & 7))) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == j)
      ++runs.back().second;
    else
      runs.emplace_back(j, 1);
  }
  return runs;
}

TEST(GlyphRuns, AgreesWithABitByBitScanOnRandomRows) {
  std::mt19937 random(20240517);
  for (int round = 0; round < 2000; ++round) {
    const std::int32_t width = 1 + static_cast<std::int32_t>(random() % 300);
    const std::size_t bytes = static_cast<std::size_t>(width + 7) / 8;
    GuardedFrame row(bytes, 0);
    // Runs of random length, so that long stretches of one kind meet the word edges.
    bool glyph = random() % 2;
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(bytes * 8);) {
      const std::int32_t length = 1 + static_cast<std::int32_t>(random() % (random() % 2 ? 4 : 90));
      for (std::int32_t k = j; k < j + length && k < static_cast<std::int32_t>(bytes * 8); ++k)
        if (!glyph) row.data()[k >> 3] |= static_cast<std::uint8_t>(0x80u >> (k & 7));
      j += length;
      glyph = !glyph;
    }
    // Half the windows start or end next to a 64-column word edge, where the scan changes word.
    auto nearEdge = [&] {
      return 64 * static_cast<std::int32_t>(random() % 5) +
             static_cast<std::int32_t>(random() % 3) - 1;
    };
    std::int32_t first = static_cast<std::int32_t>(random() % width);
    if (random() % 2) first = std::min(std::max(nearEdge(), 0), width - 1);
    std::int32_t end = first + 1 + static_cast<std::int32_t>(random() % (width - first));
    if (random() % 2) end = std::min(std::max(nearEdge(), first + 1), width);
    ASSERT_EQ(FindRuns(row.data(), first, end), RunsBitByBit(row.data(), first, end))
        << "round " << round << ": width " << width << ", columns " << first << " to " << end;
  }
}

// Where and how a mask is painted: the arguments of PaintMask.
struct Placement {
  const TextMask& mask;
  std::int32_t x, y;
  const FrameLayout& layout;
  const PixelWriter& writer;
  PaintMode mode;
};

// Paints the mask one pixel at a time through PixelAddress and WritePixel (InvertPixel when
// inverting), clipped at all four edges: the walk the span path must reproduce.
// Returns whether PaintMask should paint.
bool PaintPixelByPixel(const Placement& p, std::uint8_t* frame) {
  const TextMask& m = p.mask;
  const FrameLayout& l = p.layout;
  if (l.width <= p.x || l.height <= p.y || m.width <= 0 || m.height <= 0) return false;
  if (std::int64_t{p.x} + m.width <= 0 || std::int64_t{p.y} + m.height <= 0) return false;
  for (std::int32_t i = 0; i < m.height; ++i) {
    const std::int32_t r = p.y + i;
    if (r < 0 || r >= l.height) continue;
    const std::int32_t stored = l.bottomUp ? l.height - 1 - r : r;
    std::uint8_t* row = frame + static_cast<std::ptrdiff_t>(stored) * l.stride;
    const std::uint8_t* bits = m.bits.get() + (m.height - 1 - i) * m.stride;
    for (std::int32_t j = 0; j < m.width; ++j) {
      const std::int32_t c = p.x + j;
      if (c < 0 || c >= l.width || (bits[j / 8] & (0x80u >> (j % 8)))) continue;
      std::uint8_t* pixel = p.writer.PixelAddress(row, c);
      if (p.mode == PaintMode::Colour)
        p.writer.WritePixel(pixel);
      else
        p.writer.InvertPixel(pixel);
    }
  }
  return true;
}

TEST(SpanPath, PaintMaskWritesTheBytesOfThePixelByPixelWalk) {
  const std::uint16_t kBits[] = {0, 8, 16, 16, 24, 32};
  std::mt19937 random(7071);
  auto below = [&](std::int32_t n) { return static_cast<std::int32_t>(random() % n); };
  int painted = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::int32_t code = kCodes[below(5)];
    const std::int32_t width = 1 + below(90);
    const std::int32_t rows = 1 + below(30);
    const std::int32_t height = below(2) ? rows : -rows;
    const FrameLayout layout = DescribeFrame(width, height, kBits[code]);
    auto writer = Writer(code);
    writer->SetColor(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                     static_cast<std::uint8_t>(random()));
    const PaintMode mode = below(4) == 0 ? PaintMode::Invert : PaintMode::Colour;

    // A mask with rows wider than the text (and garbage in their unused bits), made of runs.
    TextMask mask;
    mask.width = 1 + below(150);
    mask.height = 1 + below(20);
    mask.stride = static_cast<std::int32_t>(MaskStride(mask.width)) + 4 * below(2);
    const std::size_t maskSize = static_cast<std::size_t>(mask.stride) * mask.height;
    GuardedFrame bits(maskSize, 0);
    for (std::size_t k = 0; k < maskSize;) {
      const std::uint8_t kind =
          below(3) == 0 ? static_cast<std::uint8_t>(random()) : (below(2) ? 0x00 : 0xFF);
      for (std::size_t end = k + 1 + below(6); k < end && k < maskSize; ++k) bits.data()[k] = kind;
    }
    mask.bits.reset(bits.data());
    // The guarded buffer owns the bits: take them back before the mask would free them.
    const std::unique_ptr<TextMask, void (*)(TextMask*)> lent(
        &mask, [](TextMask* m) { static_cast<void>(m->bits.release()); });
    const std::int32_t x = below(mask.width + width + 4) - mask.width - 2;
    const std::int32_t y = below(mask.height + rows + 4) - mask.height - 2;
    const Placement placement{mask, x, y, layout, *writer, mode};

    const std::size_t frameSize = static_cast<std::size_t>(layout.stride) * rows;
    GuardedFrame frame(frameSize, 0);
    for (std::size_t k = 0; k < frameSize; ++k)
      frame.data()[k] = static_cast<std::uint8_t>(random());
    Bytes expected = frame.Copy();
    const bool paints = PaintPixelByPixel(placement, expected.data());
    const std::string where = "round " + std::to_string(round) + ": format " +
                              std::to_string(code) + ", " + std::to_string(width) + "x" +
                              std::to_string(height) + ", text " + std::to_string(mask.width) +
                              "x" + std::to_string(mask.height) + " at " + std::to_string(x) + "," +
                              std::to_string(y) +
                              (mode == PaintMode::Colour ? ", painting" : ", inverting");
    GlyphRunList runs;
    ASSERT_TRUE(runs.Find(mask)) << where;
    ASSERT_EQ(PaintMask(mask, runs, x, y, layout, frame.data(), *writer, mode), paints) << where;
    ASSERT_EQ(frame.Copy(), expected) << where;
    painted += paints;
  }
  // The positions are drawn so that most cases paint and the rest are refused.
  EXPECT_GT(painted, 2000);
  EXPECT_LT(painted, 3000);
}

}  // namespace
}  // namespace textburn
