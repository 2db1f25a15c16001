#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "blend_model.h"
#include "compose/coverage/coverage_blend.h"

namespace textburn {
namespace {

using test::ModelFormat;
using test::ModelFormatOf;
using test::ModelFormats;
using test::ModelFrame;
using test::ModelImage;
using Planes = std::vector<std::vector<std::uint8_t>>;

CoverageImage ToCoverage(const ModelImage& m) {
  CoverageImage image;
  image.coverage = m.Top();
  image.width = m.width;
  image.height = m.height;
  image.stride = m.stride;
  image.x = m.x;
  image.y = m.y;
  image.mono = m.mono;
  return image;
}

// What each image carries beside its coverage, found for it as the caption engine finds it:
// nothing, its spans, or (mono images) its runs; and how a scene names it.
enum class Found { kNothing, kSpans, kRuns };
const char* const kFound[] = {"", " with spans", " with runs"};

// Paints the images through the library, and checks every byte of every plane against the
// model.
void PaintAndCompare(ModelFrame& frame, textburn_matrix matrix, textburn_range range,
                     const std::vector<ModelImage>& images, const std::string& scene,
                     Found found = Found::kNothing) {
  frame.frame.matrix = matrix;
  frame.frame.range = range;
  Planes want = frame.Snapshot();
  test::ModelBlend(frame, matrix, range, frame.frame.palette_index, images, want);

  BlendTarget target;
  const char* message = nullptr;
  ASSERT_EQ(PrepareBlendTarget(frame.frame, &target, &message), TEXTBURN_OK) << message;
  std::vector<CoverageSpan> spans;
  std::vector<std::uint32_t> spanRows;
  std::vector<GlyphRun> runs;
  std::vector<std::int32_t> runRows;
  for (const ModelImage& m : images) {
    CoverageImage image = ToCoverage(m);
    if (found == Found::kSpans) FindCoverageSpans(&image, &spans, &spanRows);
    if (found == Found::kRuns && m.mono) FindCoverageRuns(&image, &runs, &runRows);
    BlendImage(target, image, PackBlendColour(target, m.colour));
  }
  const std::string difference = test::FirstDifference(frame, frame.Snapshot(), want);
  EXPECT_EQ(difference, "") << scene;
}

// A coverage image somewhere around the frame, often reaching past its edges or lying wholly
// outside, with stretches of zeros longer than eight bytes, short and long runs of full
// coverage and edges of partial coverage.
ModelImage RandomImage(std::mt19937& random, int frameWidth, int frameHeight, bool mono) {
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  ModelImage m;
  m.width = pick(1, frameWidth + 24);
  m.height = pick(1, frameHeight + 6);
  m.x = pick(-m.width - 2, frameWidth + 1);
  m.y = pick(-m.height - 1, frameHeight + 1);
  if (pick(0, 4) == 0) {  // over every edge at once
    m.x = -pick(1, 3);
    m.y = -pick(1, 3);
    m.width = frameWidth + pick(2, 6);
    m.height = frameHeight + pick(2, 6);
  }
  m.mono = mono;
  const int rowBytes = m.width + pick(0, 9);
  m.storage.assign(static_cast<std::size_t>(rowBytes) * m.height, 0);
  // Rows stored bottom-up half the time: the image's stride is negative.
  const bool up = pick(0, 1) == 1;
  m.stride = up ? -rowBytes : rowBytes;
  m.firstRow = up ? static_cast<std::ptrdiff_t>(rowBytes) * (m.height - 1) : 0;
  const std::array<int, 4> kinds = {0, 0, 255, -1};
  for (int r = 0; r < m.height; ++r) {
    std::uint8_t* row = m.storage.data() + m.firstRow + r * m.stride;
    int c = 0;
    while (c < m.width) {
      const int run = pick(0, 5) == 0 ? pick(8, 80) : pick(1, 14);
      const int kind = kinds[pick(0, 3)];
      for (int k = 0; k < run && c < m.width; ++k, ++c) {
        int v = kind >= 0 ? kind : pick(0, 255);
        if (mono) v = v >= 128 ? 255 : 0;
        row[c] = static_cast<std::uint8_t>(v);
      }
    }
  }
  // Padding bytes past each row hold junk the blend must not read as coverage.
  for (int r = 0; r < m.height; ++r)
    for (int c = m.width; c < rowBytes; ++c)
      m.storage[static_cast<std::size_t>(m.firstRow + r * m.stride + c)] = 0xEE;
  static const std::array<textburn_rgba, 3> kOpacities = {0xFF, 0x80, 0x00};
  const int o = pick(0, 5);
  const unsigned opacity = o < 3 ? kOpacities[o] : static_cast<unsigned>(pick(1, 254));
  m.colour = (static_cast<textburn_rgba>(random()) & 0xFFFFFF00u) | opacity;
  return m;
}

// The same scenes painted with the images' spans, with mono images' runs, and without either.
TEST(CoverageBlend, RandomScenesMatchTheModelInEveryFormat) {
  for (const Found found : {Found::kNothing, Found::kSpans, Found::kRuns}) {
    std::mt19937 random(20261222);
    auto pick = [&random](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const std::array<textburn_matrix, 4> matrices = {TEXTBURN_MATRIX_AUTO, TEXTBURN_MATRIX_BT601,
                                                     TEXTBURN_MATRIX_BT709, TEXTBURN_MATRIX_BT2020};
    for (const ModelFormat& format : ModelFormats()) {
      for (int scene = 0; scene < 400; ++scene) {
        // Mostly small frames; some wide enough for long runs and many chroma samples a row.
        const bool wide = scene % 8 == 0;
        const int width = wide ? pick(40, 600) : pick(1, 21);
        const int height = wide ? pick(1, 4) : pick(1, 9);
        const bool up = format.bottomUp && pick(0, 1) == 1;
        ModelFrame frame(format, width, height, pick(0, 5), up, random());
        const bool mono = format.kind == test::ModelKind::kIndexed || pick(0, 3) == 0;
        std::vector<ModelImage> images;
        for (int k = pick(1, 4); k > 0; --k)
          images.push_back(RandomImage(random, width, height, mono));
        const textburn_matrix matrix = matrices[pick(0, 3)];
        const textburn_range range = pick(0, 1) ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
        PaintAndCompare(frame, matrix, range, images,
                        "scene " + std::to_string(scene) + (mono ? " mono" : "") +
                            kFound[static_cast<int>(found)],
                        found);
        if (HasFailure()) return;
      }
    }
  }
}

// A paint of some planes writes the model's bytes into those planes and touches no other: the
// planes left out are null in the frame painted, so that reaching one faults. Every set of
// planes of every format of more than one plane, with spans, runs and neither; a host that
// paints each plane as it arrives gets one whole paint's bytes.
TEST(CoverageBlend, PaintsOfSomePlanesMatchTheModelInThosePlanesOnly) {
  for (const Found found : {Found::kNothing, Found::kSpans, Found::kRuns}) {
    std::mt19937 random(20270102);
    auto pick = [&random](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (const ModelFormat& format : ModelFormats()) {
      if (format.planes < 2) continue;
      const unsigned all = (1u << format.planes) - 1;
      for (unsigned planes = 1; planes < all; ++planes) {
        for (int scene = 0; scene < 120; ++scene) {
          const bool wide = scene % 6 == 0;
          const int width = wide ? pick(40, 600) : pick(1, 21);
          const int height = wide ? pick(1, 4) : pick(1, 9);
          ModelFrame frame(format, width, height, pick(0, 5), false, random());
          const bool mono = pick(0, 3) == 0;
          std::vector<ModelImage> images;
          for (int k = pick(1, 3); k > 0; --k)
            images.push_back(RandomImage(random, width, height, mono));
          const textburn_range range = pick(0, 1) ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
          frame.frame.matrix = TEXTBURN_MATRIX_BT709;
          frame.frame.range = range;
          const Planes before = frame.Snapshot();
          Planes want = before;
          test::ModelBlend(frame, TEXTBURN_MATRIX_BT709, range, 0, images, want);
          for (int p = 0; p < format.planes; ++p)
            if ((planes >> p & 1u) == 0) want[p] = before[p];

          textburn_frame some = frame.frame;
          for (int p = 0; p < format.planes; ++p)
            if ((planes >> p & 1u) == 0) some.plane[p] = nullptr;
          BlendTarget target;
          const char* message = nullptr;
          ASSERT_EQ(PrepareBlendTarget(some, planes, &target, &message), TEXTBURN_OK) << message;
          std::vector<CoverageSpan> spans;
          std::vector<std::uint32_t> spanRows;
          std::vector<GlyphRun> runs;
          std::vector<std::int32_t> runRows;
          for (const ModelImage& m : images) {
            CoverageImage image = ToCoverage(m);
            if (found == Found::kSpans) FindCoverageSpans(&image, &spans, &spanRows);
            if (found == Found::kRuns && m.mono) FindCoverageRuns(&image, &runs, &runRows);
            BlendImage(target, image, PackBlendColour(target, m.colour));
          }
          EXPECT_EQ(test::FirstDifference(frame, frame.Snapshot(), want), "")
              << format.name << " planes " << planes << " scene " << scene << (mono ? " mono" : "")
              << kFound[static_cast<int>(found)];
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Only the planes painted are checked: one left out may be null, one painted may not, and bits
// of planes the format lacks are ignored.
TEST(CoverageBlend, APaintOfSomePlanesChecksThoseOnly) {
  ModelFrame frame(ModelFormatOf(TEXTBURN_FORMAT_I420), 8, 4, 0, false, 1);
  textburn_frame some = frame.frame;
  some.plane[2] = nullptr;
  some.stride[2] = 1;  // short, but not painted
  BlendTarget target;
  EXPECT_EQ(PrepareBlendTarget(some, 0x3, &target, nullptr), TEXTBURN_OK);
  EXPECT_EQ(target.planes, 0x3u);
  const char* message = nullptr;
  EXPECT_EQ(PrepareBlendTarget(some, 0x4, &target, &message), TEXTBURN_ERROR_FORMAT);
  EXPECT_STREQ(message, "a plane of the frame is missing");
  EXPECT_EQ(PrepareBlendTarget(some, kAllPlanes, &target, nullptr), TEXTBURN_ERROR_FORMAT);

  ModelFrame packed(ModelFormatOf(TEXTBURN_FORMAT_BGRX), 8, 4, 0, false, 1);
  ASSERT_EQ(PrepareBlendTarget(packed.frame, 0x6, &target, nullptr), TEXTBURN_OK);
  EXPECT_EQ(target.planes, 0u);
  // A paint of no plane the format has writes nothing.
  const Planes before = packed.Snapshot();
  ModelImage m;
  m.width = m.height = 4;
  m.stride = 4;
  m.storage.assign(16, 255);
  m.colour = 0x20C040FF;
  BlendImage(target, ToCoverage(m), PackBlendColour(target, m.colour));
  EXPECT_EQ(test::FirstDifference(packed, packed.Snapshot(), before), "");
}

// Rectangles of full coverage, as the caption's box is, alone and with soft edges or a gap
// (so that not every row is one span of full coverage), placed at odd and even pixels, over
// each edge of frames of odd and even size, wide enough for many chroma vectors and a chunk
// boundary: the blocks they cover wholly take one weight, the others their own. In every
// format: where an RGB image's spans are long on the whole (the wide boxes) it is walked by its
// spans, else by blocks, and both must give the model's bytes.
TEST(CoverageBlend, FullRectanglesMatchTheModelAtEveryEdge) {
  struct Place {
    int frameWidth, frameHeight;
    int x, y, width, height;
  };
  const Place places[] = {
      {70, 9, 3, 1, 61, 5},   {70, 9, 2, 2, 60, 4},    {69, 7, 0, 0, 69, 7},
      {69, 7, -3, -1, 40, 5}, {69, 7, 30, 3, 45, 9},   {69, 7, -1, -2, 72, 11},
      {70, 9, 5, 4, 1, 1},    {70, 9, 6, 3, 2, 2},     {5, 3, -1, -1, 7, 5},
      {600, 3, 1, 0, 598, 3}, {601, 4, -2, 1, 604, 2}, {33, 6, 16, 1, 17, 4},
  };
  enum class Shape { kSolidRow, kSolid, kSoftEdges, kGap, kAlternateRows };
  const Shape shapes[] = {Shape::kSolidRow, Shape::kSolid, Shape::kSoftEdges, Shape::kGap,
                          Shape::kAlternateRows};
  const textburn_rgba colours[] = {0x20C04080, 0xC86432FF, 0x3050E001};
  std::uint32_t seed = 1;
  for (const ModelFormat& format : ModelFormats()) {
    for (const Place& place : places) {
      for (const Shape shape : shapes) {
        ModelImage m;
        m.x = place.x;
        m.y = place.y;
        m.width = place.width;
        m.height = place.height;
        // One row for every row, as the caption's box.
        const bool oneRow = shape == Shape::kSolidRow;
        m.stride = oneRow ? 0 : m.width;
        m.storage.assign(static_cast<std::size_t>(m.width) * (oneRow ? 1 : m.height), 255);
        for (int r = 0; r < (oneRow ? 1 : m.height); ++r)
          for (int c = 0; c < m.width; ++c) {
            std::uint8_t& v = m.storage[static_cast<std::size_t>(r) * m.width + c];
            const bool edge = r == 0 || c == 0 || r == m.height - 1 || c == m.width - 1;
            if (shape == Shape::kSoftEdges && edge) v = 96;
            if (shape == Shape::kGap && c == m.width / 2) v = 0;
            if (shape == Shape::kAlternateRows && r % 2 == 1 && c % 7 == 3) v = 200;
          }
        for (const bool mono : {false, true}) {
          m.mono = mono;
          for (const textburn_rgba colour : colours) {
            m.colour = colour;
            for (const Found found : {Found::kNothing, Found::kSpans, Found::kRuns}) {
              ModelFrame frame(format, place.frameWidth, place.frameHeight, 3, false, ++seed);
              PaintAndCompare(frame, TEXTBURN_MATRIX_BT709, TEXTBURN_RANGE_LIMITED, {m},
                              std::string(format.name) + " at " + std::to_string(m.x) + "," +
                                  std::to_string(m.y) + " " + std::to_string(m.width) + "x" +
                                  std::to_string(m.height) + " in " +
                                  std::to_string(place.frameWidth) + "x" +
                                  std::to_string(place.frameHeight) + " shape " +
                                  std::to_string(static_cast<int>(shape)) + (mono ? " mono" : "") +
                                  kFound[static_cast<int>(found)],
                              found);
              if (HasFailure()) return;
            }
          }
        }
      }
    }
  }
}

// A mono image of an opaque colour is filled from its runs: here placed over each edge of the
// frame in turn and over all four, at odd and even columns and rows, so that runs are cut at
// the clip and chroma blocks hold pixels of the image, of the frame outside it, and of neither.
TEST(CoverageBlend, MonoRunsClippedAtEachEdgeMatchTheModel) {
  const std::vector<std::string> picture = {
      "#.##..###.", ".#######..", "#...#...##", "##########", "..#...#..#", ".........#",
  };
  struct Placement {
    const char* name;
    int x, y, width, height;
  };
  const Placement placements[] = {
      {"inside", 7, 3, 10, 6},
      {"inside, odd", 8, 4, 10, 6},
      {"over the left", -3, 2, 10, 6},
      {"over the left, odd", -4, 3, 10, 6},
      {"over the right", 17, 2, 10, 6},
      {"over the right, odd", 18, 1, 10, 6},
      {"over the top", 6, -3, 10, 6},
      {"over the top, odd", 5, -2, 10, 6},
      {"over the bottom", 6, 8, 10, 6},
      {"over the bottom, odd", 5, 7, 10, 6},
      {"over every edge", -2, -2, 27, 15},
      {"over every edge, odd", -3, -1, 29, 14},
  };
  for (const ModelFormat& format : ModelFormats()) {
    for (const Placement& at : placements) {
      ModelImage m;
      m.x = at.x;
      m.y = at.y;
      m.width = at.width;
      m.height = at.height;
      m.stride = at.width;
      m.mono = true;
      m.colour = 0x20C040FF;
      m.storage.assign(static_cast<std::size_t>(at.width) * at.height, 0);
      for (int r = 0; r < at.height; ++r)
        for (int c = 0; c < at.width; ++c)
          if (picture[r % picture.size()][c % picture[0].size()] == '#')
            m.storage[static_cast<std::size_t>(r * at.width + c)] = 255;
      // A frame of odd size, so that the last chroma blocks are cut by it too.
      ModelFrame frame(format, 23, 11, 3, false, 5);
      PaintAndCompare(frame, TEXTBURN_MATRIX_BT709, TEXTBURN_RANGE_LIMITED, {m},
                      std::string(format.name) + ", " + at.name, Found::kRuns);
      if (HasFailure()) return;
    }
  }
}

// Runs placed about the 16-pixel blocks the RGB formats (bytes and 16-bit words) are mixed in: runs
// of a block and one pixel more or less, a tail shorter than a block, runs ending at the row's
// right edge (the last row against the guard page, so a block read past it faults), rows narrower
// than a block, and several runs inside one block. Each run has partial coverage at both ends and a
// stretch of full coverage inside, so that its spans are partial, full and partial. The image
// fills the frame's width, lies inside a wider one (its row ends before the frame's), or is cut
// by the left or the right edge, so that the blocks of the part painted start or end elsewhere.
TEST(CoverageBlend, RgbRunsAboutBlockEdgesMatchTheModel) {
  struct Run {
    int start, length;
  };
  struct Case {
    const char* what;
    int width;
    std::vector<Run> runs;
  };
  const Case cases[] = {
      {"one block", 16, {{0, 16}}},
      {"a block and one pixel", 40, {{3, 17}}},
      {"a block less one pixel", 40, {{3, 15}}},
      {"two blocks and a tail", 40, {{1, 37}}},
      {"one pixel", 40, {{9, 1}}},
      {"a run to the right edge", 40, {{29, 11}}},
      {"one pixel at the right edge", 17, {{16, 1}}},
      {"a block to the right edge", 40, {{24, 16}}},
      {"blocks and a tail to the right edge", 40, {{5, 35}}},
      {"a row narrower than a block", 15, {{2, 11}}},
      {"runs sharing a block", 40, {{2, 3}, {7, 4}, {12, 2}}},
      {"runs past the first one's block", 40, {{2, 3}, {15, 6}, {26, 14}}},
      {"runs sharing the row's last block", 30, {{16, 3}, {21, 2}, {25, 5}}},
  };
  struct Placement {
    const char* what;
    int x;
    int widthBeyond;  // frame width less the image's
  };
  const Placement placements[] = {
      {"", 0, 0},
      {", inside a wider frame", 5, 11},
      {", cut by the left edge", -3, -3},
      {", cut by the right edge", 0, -4},
  };
  std::mt19937 random(7);
  for (const ModelFormat& format : ModelFormats()) {
    if (format.kind == test::ModelKind::kIndexed || format.IsYuv()) continue;
    const std::size_t alpha = format.order.find('A');
    for (const Case& c : cases) {
      for (const Placement& place : placements) {
        const int frameWidth = c.width + place.widthBeyond;
        ModelImage m;
        m.x = place.x;
        m.width = c.width;
        m.height = 3;
        m.stride = c.width;
        m.storage.assign(static_cast<std::size_t>(c.width) * 3, 0);
        for (int r = 0; r < 3; ++r)
          for (const Run& run : c.runs)
            for (int k = 0; k < run.length; ++k) {
              const bool edge = k < 2 || k >= run.length - 2;
              m.storage[r * c.width + run.start + k] =
                  static_cast<std::uint8_t>(edge ? 1 + (random() % 254) : 255);
            }
        for (const textburn_rgba colour : {0xC86432FFu, 0x20A0E080u}) {
          m.colour = colour;
          for (const Found found : {Found::kNothing, Found::kSpans}) {
            for (const bool opaque : {false, true}) {
              ModelFrame frame(format, frameWidth, 3, 0, false, random());
              // An opaque frame but for one pixel in five, so that alpha takes both ways.
              if (alpha != std::string::npos && opaque)
                for (int r = 0; r < 3; ++r)
                  for (int x = 0; x < frameWidth; ++x)
                    if (x % 5 != 3)
                      frame.frame.plane[0][r * frame.frame.stride[0] + x * 4 +
                                           static_cast<std::ptrdiff_t>(alpha)] = 255;
              PaintAndCompare(frame, TEXTBURN_MATRIX_AUTO, TEXTBURN_RANGE_LIMITED, {m},
                              std::string(format.name) + ", " + c.what + place.what +
                                  kFound[static_cast<int>(found)] + " colour " +
                                  std::to_string(colour) + (opaque ? " opaque" : ""),
                              found);
              if (HasFailure()) return;
            }
          }
        }
      }
    }
  }
}

// Runs of every length up to past one window, at the start and the end of rows 15, 16 and 17
// pixels wide and of a wider one, the last row against the guard page: a run is mixed from a
// window of 16 pixels of the row and only its own bytes are stored, so the windows that start a
// run, end the row or do not fit at all are each met. A run is a soft edge, a middle of full
// coverage and a soft edge (three spans joined), or partial coverage alone.
TEST(CoverageBlend, RunsOfEveryLengthMatchTheModelAtRowEnds) {
  std::uint32_t seed = 7;
  for (const ModelFormat& format : ModelFormats()) {
    if (!format.IsYuv()) continue;
    for (const int width : {15, 16, 17, 40}) {
      for (int length = 1; length <= 20 && length <= width; ++length) {
        for (const int start : {0, 1, width - length - 1, width - length}) {
          if (start < 0 || start + length > width) continue;
          for (const bool stroke : {false, true}) {
            ModelImage m;
            m.width = width;
            m.height = 3;
            m.stride = width;
            m.storage.resize(static_cast<std::size_t>(width) * 3);
            for (int r = 0; r < 3; ++r)
              for (int c = start; c < start + length; ++c) {
                const bool edge = c == start || c == start + length - 1;
                m.storage[static_cast<std::size_t>(r) * width + c] =
                    static_cast<std::uint8_t>(stroke && !edge ? 255 : 40 + 9 * (c - start) + r);
              }
            m.colour = 0xC86432FF;
            ModelFrame frame(format, width, 3, 0, false, ++seed);
            PaintAndCompare(frame, TEXTBURN_MATRIX_BT601, TEXTBURN_RANGE_FULL, {m},
                            std::string(format.name) + " width " + std::to_string(width) + " run " +
                                std::to_string(start) + "+" + std::to_string(length) +
                                (stroke ? " stroke" : ""),
                            Found::kSpans);
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

// Pixels whose coverage is zero keep every byte, whatever the frame held; here the image
// covers only a checkerboard, so every covered pixel has uncovered neighbours on all sides.
TEST(CoverageBlend, ZeroCoverageLeavesEveryByte) {
  for (const ModelFormat& format : ModelFormats()) {
    ModelFrame frame(format, 13, 7, 3, false, 7);
    ModelImage m;
    m.width = 13;
    m.height = 7;
    m.stride = 13;
    m.storage.assign(13 * 7, 0);
    m.colour = 0x20C040FF;
    m.mono = true;
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 13; ++c)
        if ((r / 2 + c / 2) % 2 == 0 && r % 2 == 0 && c % 2 == 0) m.storage[r * 13 + c] = 255;
    const Planes before = frame.Snapshot();
    PaintAndCompare(frame, TEXTBURN_MATRIX_AUTO, TEXTBURN_RANGE_LIMITED, {m}, "checkerboard");
    // And nothing at all for an image of zeros.
    std::fill(m.storage.begin(), m.storage.end(), 0);
    ModelFrame untouched(format, 13, 7, 3, false, 7);
    BlendTarget target;
    ASSERT_EQ(PrepareBlendTarget(untouched.frame, &target, nullptr), TEXTBURN_OK);
    BlendImage(target, ToCoverage(m), PackBlendColour(target, m.colour));
    EXPECT_EQ(test::FirstDifference(untouched, untouched.Snapshot(), before), "") << format.name;
  }
}

// A fully covered pixel of an opaque colour holds the plug-in's packed colour, whatever it held
// (all but the unused byte, which stays the frame's).
struct OpaqueRow {
  textburn_rgba colour;
  std::vector<std::uint8_t> rgb555, rgb565, bgr24, rgb24, bgrx, rgbx, xrgb, xbgr;
};

const OpaqueRow kOpaque[] = {
    {0x008000FF,
     {0x00, 0x02},
     {0x00, 0x04},
     {0x00, 0x80, 0x00},
     {0x00, 0x80, 0x00},
     {0x00, 0x80, 0x00, 0x00},
     {0x00, 0x80, 0x00, 0x00},
     {0x00, 0x00, 0x80, 0x00},
     {0x00, 0x00, 0x80, 0x00}},
    {0xC86432FF,
     {0x86, 0x65},
     {0x26, 0xCB},
     {0x32, 0x64, 0xC8},
     {0xC8, 0x64, 0x32},
     {0x32, 0x64, 0xC8, 0x00},
     {0xC8, 0x64, 0x32, 0x00},
     {0x00, 0xC8, 0x64, 0x32},
     {0x00, 0x32, 0x64, 0xC8}},
    // Truncated, never rounded: below 8 (below 4 for 5-6-5 green) a channel vanishes.
    {0x070307FF,
     {0x00, 0x00},
     {0x00, 0x00},
     {0x07, 0x03, 0x07},
     {0x07, 0x03, 0x07},
     {0x07, 0x03, 0x07, 0x00},
     {0x07, 0x03, 0x07, 0x00},
     {0x00, 0x07, 0x03, 0x07},
     {0x00, 0x07, 0x03, 0x07}},
    {0x080408FF,
     {0x01, 0x04},
     {0x21, 0x08},
     {0x08, 0x04, 0x08},
     {0x08, 0x04, 0x08},
     {0x08, 0x04, 0x08, 0x00},
     {0x08, 0x04, 0x08, 0x00},
     {0x00, 0x08, 0x04, 0x08},
     {0x00, 0x08, 0x04, 0x08}},
    {0xFFFFFFFF,
     {0xFF, 0x7F},
     {0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF, 0x00},
     {0xFF, 0xFF, 0xFF, 0x00},
     {0x00, 0xFF, 0xFF, 0xFF},
     {0x00, 0xFF, 0xFF, 0xFF}},
    {0xFF0000FF,
     {0x00, 0x7C},
     {0x00, 0xF8},
     {0x00, 0x00, 0xFF},
     {0xFF, 0x00, 0x00},
     {0x00, 0x00, 0xFF, 0x00},
     {0xFF, 0x00, 0x00, 0x00},
     {0x00, 0xFF, 0x00, 0x00},
     {0x00, 0x00, 0x00, 0xFF}},
    {0x0000FFFF,
     {0x1F, 0x00},
     {0x1F, 0x00},
     {0xFF, 0x00, 0x00},
     {0x00, 0x00, 0xFF},
     {0xFF, 0x00, 0x00, 0x00},
     {0x00, 0x00, 0xFF, 0x00},
     {0x00, 0x00, 0x00, 0xFF},
     {0x00, 0xFF, 0x00, 0x00}},
};

std::vector<std::uint8_t> PaintOnePixel(textburn_format format, textburn_rgba colour,
                                        std::uint8_t fill) {
  std::vector<std::uint8_t> memory(12, fill);
  textburn_frame frame{};
  frame.format = format;
  frame.width = 1;
  frame.height = 1;
  frame.plane[0] = memory.data() + 4;
  frame.stride[0] = 4;
  frame.palette_index = 10;
  BlendTarget target;
  EXPECT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_OK);
  const std::uint8_t full = 255;
  CoverageImage image;
  image.coverage = &full;
  image.width = 1;
  image.height = 1;
  image.stride = 1;
  BlendImage(target, image, PackBlendColour(target, colour));
  for (int k : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(memory[k], fill) << "byte " << k;
  return {memory.begin() + 4, memory.begin() + 4 + ModelFormatOf(format).components[0].step};
}

TEST(CoverageBlend, OpaqueColourHoldsThePluginsPackedBytes) {
  for (const OpaqueRow& row : kOpaque) {
    const std::vector<std::pair<textburn_format, const std::vector<std::uint8_t>*>> cases = {
        {TEXTBURN_FORMAT_RGB555, &row.rgb555}, {TEXTBURN_FORMAT_RGB565, &row.rgb565},
        {TEXTBURN_FORMAT_BGR24, &row.bgr24},   {TEXTBURN_FORMAT_RGB24, &row.rgb24},
        {TEXTBURN_FORMAT_BGRX, &row.bgrx},     {TEXTBURN_FORMAT_RGBX, &row.rgbx},
        {TEXTBURN_FORMAT_XRGB, &row.xrgb},     {TEXTBURN_FORMAT_XBGR, &row.xbgr},
    };
    // The plug-in's bytes, but for the unused byte of 32-bit formats: the frame's, kept.
    for (const auto& [format, packed] : cases)
      for (std::uint8_t fill : {0x00, 0xA5, 0xFF}) {
        std::vector<std::uint8_t> want = *packed;
        const std::size_t unused = ModelFormatOf(format).order.find('X');
        if (unused != std::string::npos) want[unused] = fill;
        EXPECT_EQ(PaintOnePixel(format, row.colour, fill), want)
            << ModelFormatOf(format).name << " colour " << std::hex << row.colour;
      }
    // With alpha, the bytes of the 32-bit formats with the fourth byte opaque.
    const std::vector<std::pair<textburn_format, const std::vector<std::uint8_t>*>> alpha = {
        {TEXTBURN_FORMAT_BGRA, &row.bgrx},
        {TEXTBURN_FORMAT_RGBA, &row.rgbx},
        {TEXTBURN_FORMAT_ARGB, &row.xrgb},
        {TEXTBURN_FORMAT_ABGR, &row.xbgr},
    };
    for (const auto& [format, unused] : alpha) {
      std::vector<std::uint8_t> want = *unused;
      want[ModelFormatOf(format).order.find('A')] = 0xFF;
      for (std::uint8_t fill : {0x00, 0x40, 0xFF})
        EXPECT_EQ(PaintOnePixel(format, row.colour, fill), want)
            << ModelFormatOf(format).name << " colour " << std::hex << row.colour;
    }
  }
}

TEST(CoverageBlend, PaletteTakesTheIndexOnlyWhereFullyCoveredAndOpaque) {
  std::vector<std::uint8_t> memory(8, 0x33);
  textburn_frame frame{};
  frame.format = TEXTBURN_FORMAT_PAL8;
  frame.width = 8;
  frame.height = 1;
  frame.plane[0] = memory.data();
  frame.stride[0] = 8;
  frame.palette_index = 200;
  BlendTarget target;
  ASSERT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_OK);
  const std::uint8_t coverage[8] = {0, 255, 254, 1, 255, 128, 255, 0};
  CoverageImage image;
  image.coverage = coverage;
  image.width = 8;
  image.height = 1;
  image.stride = 8;
  BlendImage(target, image, PackBlendColour(target, 0x123456FF));
  EXPECT_EQ(memory, (std::vector<std::uint8_t>{0x33, 200, 0x33, 0x33, 200, 0x33, 200, 0x33}));
  std::fill(memory.begin(), memory.end(), 0x33);
  BlendImage(target, image, PackBlendColour(target, 0x123456FE));
  EXPECT_EQ(memory, std::vector<std::uint8_t>(8, 0x33));
}

// Half coverage of white over black in each byte order: 128 where the channel is, the unused
// byte kept, an opaque frame's alpha kept opaque and a clear frame's alpha taking the caption's.
TEST(CoverageBlend, PartialCoverageMixesWithExactRounding) {
  struct Case {
    textburn_format format;
    std::uint8_t fill;
    textburn_rgba colour;
    std::uint8_t coverage;
    std::vector<std::uint8_t> want;
  };
  const Case cases[] = {
      {TEXTBURN_FORMAT_BGR24, 0x00, 0xFFFFFFFF, 128, {128, 128, 128}},
      // 255 * 127 / 255 = 127 exactly; 100 + (200 - 100) * 64 / 255 = 125.098.
      {TEXTBURN_FORMAT_RGB24, 0x00, 0xFFFFFFFF, 127, {127, 127, 127}},
      {TEXTBURN_FORMAT_RGB24, 100, 0xC8C8C8FF, 64, {125, 125, 125}},
      // Opacity 0x80 times coverage 255: weight 128.
      {TEXTBURN_FORMAT_RGB24, 0x00, 0xFF000080, 255, {128, 0, 0}},
      // Coverage 1 at opacity 127 rounds to weight 0: nothing changes.
      {TEXTBURN_FORMAT_RGB24, 0x00, 0xFFFFFF7F, 1, {0, 0, 0}},
      {TEXTBURN_FORMAT_BGRX, 0x5A, 0xFFFFFFFF, 128, {173, 173, 173, 0x5A}},
      {TEXTBURN_FORMAT_BGRA, 0xFF, 0x0000FFFF, 128, {255, 127, 127, 255}},
      // Over a transparent pixel the colour is the caption's, the alpha its weight.
      {TEXTBURN_FORMAT_BGRA, 0x00, 0x0000FFFF, 128, {255, 0, 0, 128}},
      // A weight that rounds to 0 leaves even a transparent pixel as it was.
      {TEXTBURN_FORMAT_BGRA, 0x00, 0x0000FF7F, 1, {0, 0, 0, 0}},
      // 5-5-5 white at half over black: each field 31 * 128 / 255 = 15.56 -> 16; top bit kept.
      {TEXTBURN_FORMAT_RGB555, 0x00, 0xFFFFFFFF, 128, {0x10, 0x42}},
      {TEXTBURN_FORMAT_RGB555, 0x80, 0x000000FF, 255, {0x00, 0x00}},
      {TEXTBURN_FORMAT_RGB555, 0x80, 0x000000FF, 254, {0x00, 0x80}},
      {TEXTBURN_FORMAT_RGB565, 0x00, 0xFFFFFFFF, 128, {0x10, 0x84}},
  };
  for (const Case& c : cases) {
    const std::size_t bytes = c.want.size();
    std::vector<std::uint8_t> memory(bytes, c.fill);
    textburn_frame frame{};
    frame.format = c.format;
    frame.width = 1;
    frame.height = 1;
    frame.plane[0] = memory.data();
    frame.stride[0] = static_cast<std::ptrdiff_t>(bytes);
    BlendTarget target;
    ASSERT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_OK);
    CoverageImage image;
    image.coverage = &c.coverage;
    image.width = 1;
    image.height = 1;
    image.stride = 1;
    BlendImage(target, image, PackBlendColour(target, c.colour));
    EXPECT_EQ(memory, c.want) << ModelFormatOf(c.format).name << " fill " << int(c.fill)
                              << " colour " << std::hex << c.colour << " coverage " << std::dec
                              << int(c.coverage);
  }
}

TEST(CoverageBlend, PrepareRefusesFramesItCannotPaint) {
  std::vector<std::uint8_t> memory(4096);
  auto frameOf = [&memory](textburn_format format, std::ptrdiff_t stride) {
    textburn_frame frame{};
    frame.format = format;
    frame.width = 8;
    frame.height = 4;
    for (int p = 0; p < 3; ++p) {
      frame.plane[p] = memory.data() + 1024 * p;
      frame.stride[p] = stride;
    }
    frame.palette_index = 10;
    return frame;
  };
  struct Case {
    const char* what;
    textburn_frame frame;
    textburn_status status;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"unknown format", frameOf(static_cast<textburn_format>(99), 64), TEXTBURN_ERROR_FORMAT});
  textburn_frame f = frameOf(TEXTBURN_FORMAT_BGR24, 64);
  f.width = 0;
  cases.push_back({"no width", f, TEXTBURN_ERROR_FORMAT});
  f = frameOf(TEXTBURN_FORMAT_BGR24, 64);
  f.height = -1;
  cases.push_back({"negative height", f, TEXTBURN_ERROR_FORMAT});
  cases.push_back(
      {"24-bit stride of 23", frameOf(TEXTBURN_FORMAT_BGR24, 23), TEXTBURN_ERROR_FORMAT});
  cases.push_back(
      {"bottom-up 24-bit, stride -23", frameOf(TEXTBURN_FORMAT_BGR24, -23), TEXTBURN_ERROR_FORMAT});
  cases.push_back({"bottom-up I420", frameOf(TEXTBURN_FORMAT_I420, -64), TEXTBURN_ERROR_FORMAT});
  cases.push_back({"bottom-up NV12", frameOf(TEXTBURN_FORMAT_NV12, -64), TEXTBURN_ERROR_FORMAT});
  cases.push_back({"YUY2 stride of 15", frameOf(TEXTBURN_FORMAT_YUY2, 15), TEXTBURN_ERROR_FORMAT});
  cases.push_back({"P010 stride of 15", frameOf(TEXTBURN_FORMAT_P010, 15), TEXTBURN_ERROR_FORMAT});
  f = frameOf(TEXTBURN_FORMAT_I420, 64);
  f.plane[2] = nullptr;
  cases.push_back({"I420 without V", f, TEXTBURN_ERROR_FORMAT});
  f = frameOf(TEXTBURN_FORMAT_NV12, 64);
  f.plane[1] = nullptr;
  cases.push_back({"NV12 without UV", f, TEXTBURN_ERROR_FORMAT});
  f = frameOf(TEXTBURN_FORMAT_BGRA, 64);
  f.plane[0] = nullptr;
  cases.push_back({"BGRA without pixels", f, TEXTBURN_ERROR_FORMAT});
  f = frameOf(TEXTBURN_FORMAT_I420, 64);
  f.matrix = static_cast<textburn_matrix>(7);
  cases.push_back({"unknown matrix", f, TEXTBURN_ERROR_ARGUMENT});
  f = frameOf(TEXTBURN_FORMAT_I420, 64);
  f.range = static_cast<textburn_range>(2);
  cases.push_back({"unknown range", f, TEXTBURN_ERROR_ARGUMENT});
  f = frameOf(TEXTBURN_FORMAT_PAL8, 64);
  f.palette_index = 256;
  cases.push_back({"palette index 256", f, TEXTBURN_ERROR_ARGUMENT});
  // Strides whose magnitude cannot be negated, or whose last row lies past any address.
  cases.push_back({"bottom-up stride PTRDIFF_MIN", frameOf(TEXTBURN_FORMAT_BGR24, PTRDIFF_MIN),
                   TEXTBURN_ERROR_FORMAT});
  cases.push_back(
      {"stride PTRDIFF_MAX", frameOf(TEXTBURN_FORMAT_BGR24, PTRDIFF_MAX), TEXTBURN_ERROR_FORMAT});
  cases.push_back({"I420 stride past the last row", frameOf(TEXTBURN_FORMAT_I420, PTRDIFF_MAX / 3),
                   TEXTBURN_ERROR_FORMAT});
  cases.push_back({"bottom-up stride past the last row",
                   frameOf(TEXTBURN_FORMAT_GRAY8, -(PTRDIFF_MAX / 3)), TEXTBURN_ERROR_FORMAT});
  for (const Case& c : cases) {
    BlendTarget target;
    const char* message = nullptr;
    EXPECT_EQ(PrepareBlendTarget(c.frame, &target, &message), c.status) << c.what;
    ASSERT_NE(message, nullptr) << c.what;
    EXPECT_NE(std::string(message), "") << c.what;
  }

  // The tightest frames each format allows.
  struct Fits {
    textburn_format format;
    std::ptrdiff_t stride;
  };
  for (const Fits& fit : {Fits{TEXTBURN_FORMAT_BGR24, -24}, Fits{TEXTBURN_FORMAT_RGB565, 16},
                          Fits{TEXTBURN_FORMAT_GRAY8, -8}, Fits{TEXTBURN_FORMAT_YUY2, 16},
                          Fits{TEXTBURN_FORMAT_P010, 16}, Fits{TEXTBURN_FORMAT_I420_10LE, 16},
                          Fits{TEXTBURN_FORMAT_I444, 8},
                          // The longest a frame of 4 rows may have: its last row 3 strides on.
                          Fits{TEXTBURN_FORMAT_GRAY8, -(PTRDIFF_MAX / 4)},
                          Fits{TEXTBURN_FORMAT_BGR24, PTRDIFF_MAX / 4}}) {
    BlendTarget target;
    EXPECT_EQ(PrepareBlendTarget(frameOf(fit.format, fit.stride), &target, nullptr), TEXTBURN_OK)
        << ModelFormatOf(fit.format).name;
  }
}

}  // namespace
}  // namespace textburn
