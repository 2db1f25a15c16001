// The shared library as a host meets it: loaded at run time, reached through createI alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "textburn/textburn.h"

namespace {

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves function symbols at load, so a missing one fails here and not in a later
    // call. RTLD_LOCAL keeps the library's symbols from being used by libraries loaded afterwards.
    handle = dlopen(TEXTBURN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    create = reinterpret_cast<CreateIFunction>(dlsym(handle, "createI"));
    ASSERT_NE(create, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
  CreateIFunction create = nullptr;
};

TEST_F(SharedLibrary, ExportsOnlyCreateI) {
  // These are mangled C++ names of TextOverlay::Prepare, PlatformGdi and CreateOverlay; a null
  // result shows that the library keeps them hidden.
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
  // Only the first object gets a pixel format; state shared between the two would let the second
  // one prepare.
  first->SetPixelFormat(textburn::Rgb24);
  std::vector<std::uint8_t> frame(16, 0x77);
  EXPECT_EQ(second->Prepare(), 0);  // no writer: its own, not the first object's
  EXPECT_EQ(second->Process(frame.data()), 0);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(16, 0x77));
  first->Release();
  // Both objects must go before TearDown closes the library that holds their code.
  textburn::DestroyOverlay(first);
  textburn::DestroyOverlay(second);
}

}  // namespace
