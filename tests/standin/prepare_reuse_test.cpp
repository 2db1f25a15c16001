// A repeated Prepare of one line reuses the font its first Prepare opened: no fontconfig match
// and no face load after the first. (What it saves in time is the Prepare benchmark's figure.)
#include <gtest/gtest.h>

#include <memory>

#include "overlay/text_overlay.h"
#include "platform/standin/standin.h"
#include "standin/standin_fixture.h"

namespace textburn::test {
namespace {

TEST(PrepareReuse, ARepeatedPrepareLooksNoFontUp) {
  std::unique_ptr<TextOverlay> overlay(CreateOverlay(PlatformGdi()));
  overlay->SetPixelFormat(Rgb32);
  const std::string line = "The quick brown fox jumps over 12 dogs.!";
  overlay->SetText(line.data(), static_cast<std::int32_t>(line.size()));
  // A description no other test uses, so the first Prepare opens it.
  LOGFONTA font = Font("Liberation Serif", -47, FW_BOLD);
  overlay->SetFont(font);
  // The drawing context's own font is opened by the first Prepare of the process; open it
  // now, so that the counts below are this description's alone in whatever order tests run.
  std::unique_ptr<TextOverlay> plain(CreateOverlay(PlatformGdi()));
  plain->SetPixelFormat(Rgb32);
  plain->SetText("x", 1);
  ASSERT_EQ(plain->Prepare(), 1);

  const standin::FontStats cold = standin::CountFontWork();
  ASSERT_EQ(overlay->Prepare(), 1);
  const standin::FontStats warm = standin::CountFontWork();
  EXPECT_EQ(warm.faceMatches, cold.faceMatches + 1);
  EXPECT_EQ(warm.faceLoads, cold.faceLoads + 1);

  constexpr int kRepeats = 200;
  for (int i = 0; i < kRepeats; ++i) ASSERT_EQ(overlay->Prepare(), 1);
  const standin::FontStats after = standin::CountFontWork();
  EXPECT_EQ(after.faceMatches, warm.faceMatches);
  EXPECT_EQ(after.faceLoads, warm.faceLoads);
  EXPECT_EQ(after.cacheHits, warm.cacheHits + kRepeats);
}

}  // namespace
}  // namespace textburn::test
