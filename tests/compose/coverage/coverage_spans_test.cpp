// The spans FindCoverageSpans lists, against a plain byte-at-a-time statement of the rule: every
// run of non-zero coverage is covered by spans in order; stretches of full coverage get spans
// of their own when they are at least four long or the whole run; the rest stays partial. And
// the runs FindCoverageRuns lists for mono images: the runs of non-zero coverage.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compose/coverage/coverage_blend.h"

namespace textburn {
namespace {

struct Span {
  std::int32_t start, end;
  bool full;
  bool operator==(const Span& other) const {
    return start == other.start && end == other.end && full == other.full;
  }
};

std::string Show(const std::vector<Span>& spans) {
  std::string shown;
  for (const Span& s : spans)
    shown += (s.full ? "F[" : "P[") + std::to_string(s.start) + "," + std::to_string(s.end) + ") ";
  return shown;
}

std::vector<Span> ExpectedSpans(const std::uint8_t* row, std::int32_t width) {
  std::vector<Span> spans;
  std::int32_t i = 0;
  while (i < width) {
    if (row[i] == 0) {
      ++i;
      continue;
    }
    const std::int32_t start = i;
    while (i < width && row[i] != 0) ++i;
    const std::int32_t end = i;
    std::int32_t partial = start;
    for (std::int32_t k = start; k < end;) {
      if (row[k] != 255) {
        ++k;
        continue;
      }
      std::int32_t m = k;
      while (m < end && row[m] == 255) ++m;
      if (m - k >= 4 || (k == start && m == end)) {
        if (partial < k) spans.push_back({partial, k, false});
        spans.push_back({k, m, true});
        partial = m;
      }
      k = m;
    }
    if (partial < end) spans.push_back({partial, end, false});
  }
  return spans;
}

// The runs of non-zero coverage of a row, as FindCoverageRuns should list them.
std::vector<Span> ExpectedRuns(const std::uint8_t* row, std::int32_t width) {
  std::vector<Span> runs;
  for (std::int32_t i = 0; i < width; ++i) {
    if (row[i] == 0) continue;
    if (runs.empty() || runs.back().end != i) runs.push_back({i, i, false});
    runs.back().end = i + 1;
  }
  return runs;
}

void ExpectRunsOf(CoverageImage image, const std::string& scene) {
  bool mono = true;
  for (std::int32_t r = 0; r < image.height; ++r)
    for (std::int32_t c = 0; c < image.width; ++c) {
      const std::uint8_t v = image.coverage[static_cast<std::ptrdiff_t>(r) * image.stride + c];
      mono = mono && (v == 0 || v == 255);
    }
  std::vector<GlyphRun> runs(5, GlyphRun{2, 4});
  std::vector<std::int32_t> rows(2, 9);
  image.runs = runs.data();
  image.runRows = rows.data();
  const bool listed = FindCoverageRuns(&image, &runs, &rows);
  ASSERT_EQ(listed, mono) << scene;
  if (!mono) {
    // Not a mono image: no runs, and none left from before.
    EXPECT_EQ(image.runs, nullptr) << scene;
    EXPECT_EQ(image.runRows, nullptr) << scene;
    EXPECT_TRUE(runs.empty() && rows.empty()) << scene;
    return;
  }
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(image.height) + 1) << scene;
  ASSERT_EQ(image.runs, runs.data()) << scene;
  ASSERT_EQ(image.runRows, rows.data()) << scene;
  ASSERT_EQ(static_cast<std::size_t>(rows.back()), runs.size()) << scene;
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* row = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::vector<Span> found;
    for (std::int32_t k = rows[r]; k < rows[r + 1]; ++k)
      found.push_back({runs[k].start, runs[k].end, false});
    ASSERT_EQ(Show(found), Show(ExpectedRuns(row, image.width))) << scene << ", row " << r;
  }
}

// Checks the spans of every row of `image` against the rule.
void ExpectSpansOf(CoverageImage image, const std::string& scene) {
  std::vector<CoverageSpan> spans;
  std::vector<std::uint32_t> rows;
  // What the vectors held before must not show through.
  spans.assign(7, CoverageSpan{3, 9, true});
  rows.assign(3, 77);
  FindCoverageSpans(&image, &spans, &rows);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(image.height) + 1) << scene;
  ASSERT_EQ(image.spans, spans.data()) << scene;
  ASSERT_EQ(image.spanRows, rows.data()) << scene;
  ASSERT_EQ(rows.back(), spans.size()) << scene;
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* row = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::vector<Span> found;
    for (std::uint32_t k = rows[r]; k < rows[r + 1]; ++k)
      found.push_back({spans[k].start, spans[k].end, spans[k].full});
    const std::vector<Span> expected = ExpectedSpans(row, image.width);
    ASSERT_EQ(Show(found), Show(expected)) << scene << ", row " << r;
  }
}

CoverageImage OneRow(const std::vector<std::uint8_t>& row) {
  CoverageImage image;
  image.coverage = row.data();
  image.width = static_cast<std::int32_t>(row.size());
  image.height = 1;
  image.stride = image.width;
  return image;
}

// A row drawn from pieces: `.` zero, `#` full, `+` partial (128), `1` a coverage of 1, `e` 254;
// a piece is a character and a count.
struct Piece {
  char kind;
  int count;
};

std::vector<std::uint8_t> Draw(const std::vector<Piece>& pieces) {
  std::vector<std::uint8_t> row;
  for (const Piece& piece : pieces) {
    const std::uint8_t value = piece.kind == '#'   ? 255
                               : piece.kind == '+' ? 128
                               : piece.kind == '1' ? 1
                               : piece.kind == 'e' ? 254
                                                   : 0;
    row.insert(row.end(), static_cast<std::size_t>(piece.count), value);
  }
  return row;
}

// Rows whose class changes fall on and beside the boundaries of the vectors (16 bytes) and of
// the 64-pixel words the rows are classified in, and rows ending there.
TEST(CoverageSpans, RowsAcrossVectorAndWordBoundaries) {
  const std::vector<std::vector<Piece>> rows = {
      {{'#', 1}},
      {{'+', 1}},
      {{'.', 15}, {'#', 1}},
      {{'.', 16}, {'#', 3}},
      {{'+', 15}, {'#', 2}, {'+', 15}},
      {{'.', 63}, {'#', 1}},
      {{'.', 63}, {'#', 2}},
      {{'.', 64}, {'#', 1}},
      {{'#', 64}},
      {{'#', 65}},
      {{'+', 64}},
      {{'+', 63}, {'#', 1}, {'+', 1}},
      // Full stretches of three and four reaching across the word boundary, inside partial.
      {{'+', 62}, {'#', 3}, {'+', 2}},
      {{'+', 61}, {'#', 4}, {'+', 2}},
      {{'+', 60}, {'#', 4}, {'+', 2}},
      {{'+', 63}, {'#', 4}},
      {{'+', 63}, {'#', 3}},
      // Whole runs of one, two and three full pixels, about the word boundary and the row's ends.
      {{'.', 62}, {'#', 2}, {'.', 2}, {'#', 3}, {'.', 1}, {'#', 1}},
      {{'.', 63}, {'#', 3}, {'.', 1}},
      {{'#', 2}, {'.', 61}, {'#', 1}},
      {{'#', 3}, {'+', 1}, {'.', 59}, {'+', 1}, {'#', 3}},
      // Partial to full to partial to zero, each step at or by a boundary.
      {{'.', 14}, {'+', 2}, {'#', 16}, {'+', 32}, {'#', 4}, {'.', 60}, {'+', 1}},
      {{'.', 31}, {'+', 1}, {'#', 32}, {'+', 1}, {'.', 63}, {'#', 1}},
      {{'1', 16}, {'e', 16}, {'#', 32}, {'1', 1}, {'#', 127}, {'e', 1}},
      {{'#', 127}, {'.', 1}, {'#', 128}, {'+', 1}},
      {{'+', 3}, {'#', 200}, {'+', 3}, {'#', 2}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::uint8_t> row = Draw(rows[i]);
    ExpectSpansOf(OneRow(row), "row " + std::to_string(i));
    ExpectRunsOf(OneRow(row), "runs of row " + std::to_string(i));
  }
}

// Seeded rows and images of every width up to some hundreds, with long and short runs of each
// class, stored top-down, bottom-up (a negative stride) and as one row for all (stride 0).
TEST(CoverageSpans, RandomImagesFollowTheRules) {
  std::mt19937 random(1222);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const std::uint8_t kinds[] = {0, 0, 255, 255, 128, 1, 254};
  for (int scene = 0; scene < 600; ++scene) {
    const int width = scene < 200 ? scene + 1 : pick(1, 700);
    const int height = pick(1, 5);
    const int padding = pick(0, 20);
    const int rowBytes = width + padding;
    std::vector<std::uint8_t> storage(static_cast<std::size_t>(rowBytes) * height, 0xEE);
    for (int r = 0; r < height; ++r) {
      int c = 0;
      while (c < width) {
        const int run = pick(0, 4) == 0 ? pick(5, 90) : pick(1, 6);
        // Every other scene a mono image, which has runs.
        const std::uint8_t kind = kinds[pick(0, scene % 2 ? 3 : 6)];
        for (int k = 0; k < run && c < width; ++k, ++c)
          storage[static_cast<std::size_t>(r * rowBytes + c)] =
              kind == 128 ? static_cast<std::uint8_t>(pick(1, 254)) : kind;
      }
    }
    CoverageImage image;
    image.width = width;
    image.height = height;
    switch (scene % 3) {
      case 0:
        image.coverage = storage.data();
        image.stride = rowBytes;
        break;
      case 1:
        image.coverage = storage.data() + static_cast<std::ptrdiff_t>(rowBytes) * (height - 1);
        image.stride = -rowBytes;
        break;
      default:
        image.coverage = storage.data();
        image.stride = 0;
        break;
    }
    ExpectSpansOf(image, "scene " + std::to_string(scene));
    ExpectRunsOf(image, "runs of scene " + std::to_string(scene));
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace textburn
