// The shared library as a host meets it: loaded at run time, reached through createI alone.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "textburn/textburn.h"

namespace {

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = dlopen(TEXTBURN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    create = reinterpret_cast<CreateIFunction>(dlsym(handle, "createI"));
    ASSERT_NE(create, nullptr);
  }
  void TearDown() override {
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
  CreateIFunction create = nullptr;
};

TEST_F(SharedLibrary, ExportsOnlyCreateI) {
  for (const char* internal : {"_ZN8textburn11TextOverlay7PrepareEv", "_ZN8textburn11PlatformGdiEv",
                               "_ZN8textburn13CreateOverlayERKNS_6GdiApiE"})
    EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
}

TEST_F(SharedLibrary, EveryCallMakesAnIndependentObject) {
  textburn::OverlayInterface* first = create();
  textburn::OverlayInterface* second = create();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  const std::int32_t width = 4, height = 2;
  const std::uint16_t bits = 24;
  for (auto* overlay : {first, second}) {
    overlay->SetFrameFormat(&width, &height, &bits);
    overlay->SetColor(1, 2, 3);
    overlay->SetPosition(0, 0);
    overlay->SetText("x", 1);
  }
  first->SetPixelFormat(textburn::Rgb24);
  std::vector<std::uint8_t> frame(16, 0x77);
  EXPECT_EQ(second->Prepare(), 0);  // no writer: its own, not the first object's
  EXPECT_EQ(second->Process(frame.data()), 0);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(16, 0x77));
  first->Release();
  textburn::DestroyOverlay(first);
  textburn::DestroyOverlay(second);
}

#if defined(__SANITIZE_ADDRESS__)
#define TEXTBURN_REAL_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEXTBURN_REAL_HEAP 0
#endif
#endif
#ifndef TEXTBURN_REAL_HEAP
#define TEXTBURN_REAL_HEAP 1
#endif

// One load of the library as a host that loads it per clip would: a font prepared, then the
// library unloaded. Returns the heap in use afterwards.
std::size_t LoadPrepareUnload() {
  void* handle = dlopen(TEXTBURN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (!handle) return 0;
  auto create = reinterpret_cast<CreateIFunction>(dlsym(handle, "createI"));
  textburn::OverlayInterface* overlay = create();
  overlay->SetPixelFormat(textburn::Rgb24);
  overlay->SetText("Hello", 5);
  LOGFONTA font{};
  font.lfHeight = -20;
  std::strcpy(font.lfFaceName, "Arial");
  overlay->SetFont(font);
  EXPECT_EQ(overlay->Prepare(), 1);
  textburn::DestroyOverlay(overlay);
  dlclose(handle);
  return mallinfo2().uordblks;
}

// A host may load the library for each clip it plays. The library's text services (fonts
// open, the object table: tens of kilobytes) must go with it each time. fontconfig itself keeps
// a few hundred bytes per load, which is not ours to free; the bound sits well below what one
// lost font cache would cost.
TEST(SharedLibraryUnload, GivesTheHeapBackEachTime) {
  if (!TEXTBURN_REAL_HEAP) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
  LoadPrepareUnload();  // what the C library keeps after the first load
  const std::size_t settled = LoadPrepareUnload();
  constexpr int kRounds = 10;
  std::size_t last = settled;
  for (int round = 0; round < kRounds; ++round) last = LoadPrepareUnload();
  const double perLoad = (static_cast<double>(last) - static_cast<double>(settled)) / kRounds;
  EXPECT_LT(perLoad, 4096.0) << "bytes kept per load and unload";
}

}  // namespace
