// The per-frame path allocates nothing and calls no platform service: Process runs under a
// counting operator new (and, where the test binary is linked with --wrap, a counting malloc
// family) on an object whose platform table is the recording fake. The MinGW runtime does
// not route the program's own new-expressions to a replaced operator new, so there only the
// platform calls are checked; the walk is the same code on every platform.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/recording_gdi.h"

#ifndef TEXTBURN_WRAPPED_MALLOC
#define TEXTBURN_WRAPPED_MALLOC 0
#endif

#if TEXTBURN_WRAPPED_MALLOC
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* p, std::size_t size);
}
#endif

#if defined(_WIN32)
#define TEXTBURN_COUNTS_ALLOCATIONS 0
#else
#define TEXTBURN_COUNTS_ALLOCATIONS 1
#endif

namespace {

// Counted only while armed, so the rest of the suite allocates as usual.
bool armed = false;
long allocations = 0;

}  // namespace

#if TEXTBURN_COUNTS_ALLOCATIONS
namespace {

void* Counted(std::size_t size) {
  if (armed) ++allocations;
#if TEXTBURN_WRAPPED_MALLOC
  return __real_malloc(size ? size : 1);  // counted once, here
#else
  return std::malloc(size ? size : 1);
#endif
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

#if TEXTBURN_WRAPPED_MALLOC
// The linker sends every malloc, calloc and realloc of the library's objects here.
extern "C" {
void* __wrap_malloc(std::size_t size) {
  if (armed) ++allocations;
  return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (armed) ++allocations;
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
  if (armed) ++allocations;
  return __real_realloc(p, size);
}
}
#endif

namespace textburn {
namespace {

struct Format {
  std::int32_t code;
  std::uint16_t bits;
};
const Format kFormats[] = {{Indexed8, 8}, {Rgb555, 16}, {Rgb565, 16}, {Rgb24, 24}, {Rgb32, 32}};

TEST(PerFrame, ProcessAllocatesNothingAndCallsNoPlatformService) {
  // Painted whole, clipped at each edge, in invert mode, and refused past the frame.
  const struct {
    const char* name;
    std::int32_t x, y, paintMode, painted;
  } kCases[] = {
      {"inside", 4, 3, 1, 1},
      {"clipped right and bottom", 50, 20, 1, 1},
      {"clipped left and top", -30, -5, 1, 1},
      {"invert mode", 4, 3, 0, 1},
      {"past the right edge", 64, 0, 1, 0},
  };
  for (const Format& format : kFormats) {
    for (std::int32_t height : {24, -24}) {
      test::RecordingGdi fake;
      fake.SetExtent(100, 12);
      TextOverlay overlay(fake.Api());
      std::int32_t width = 64;
      std::uint16_t bits = format.bits;
      overlay.SetFrameFormat(&width, &height, &bits);
      overlay.SetPixelFormat(format.code);
      overlay.SetText("per frame", 9);
      ASSERT_EQ(overlay.Prepare(), 1);
      fake.ClearLog();
      std::vector<std::uint8_t> frame(
          static_cast<std::size_t>(OverlaySeam::Layout(overlay).stride) * 24, 0xEE);

      for (const auto& c : kCases) {
        const std::string where = std::string(c.name) + ", format " + std::to_string(format.code) +
                                  ", height " + std::to_string(height);
        overlay.SetPosition(c.x, c.y);
        OverlaySeam::PaintMode(overlay) = c.paintMode;
        const std::vector<std::uint8_t> before = frame;
        allocations = 0;
        armed = true;
        std::int32_t results = 0;
        for (int k = 0; k < 3; ++k) results += overlay.Process(frame.data());
        armed = false;
        if (TEXTBURN_COUNTS_ALLOCATIONS) {
          EXPECT_EQ(allocations, 0) << where;
        }
        EXPECT_EQ(fake.Log(), std::vector<std::string>{}) << where;
        EXPECT_EQ(results, 3 * c.painted) << where;
        // The frames really were painted, so the counts above were taken on the real path.
        if (c.painted) {
          EXPECT_NE(frame, before) << where;
        }
      }
    }
  }
}

// The hooks themselves count: without this the test above could pass with hooks that see
// nothing.
#if TEXTBURN_COUNTS_ALLOCATIONS
TEST(PerFrame, CountingHooksSeeAllocations) {
  test::RecordingGdi fake;
  TextOverlay overlay(fake.Api());
  allocations = 0;
  armed = true;
  int* volatile made = new int(1);  // kept, or an optimiser may leave out the pair
  delete made;
#if TEXTBURN_WRAPPED_MALLOC
  overlay.SetText("abc", 3);  // copies the text with malloc, in the wrapped library code
#endif
  armed = false;
  EXPECT_EQ(allocations, TEXTBURN_WRAPPED_MALLOC ? 2 : 1);
}
#endif

}  // namespace
}  // namespace textburn
