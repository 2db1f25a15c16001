// What a repeated Prepare of one line costs once its font is open, against the first one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "overlay/text_overlay.h"
#include "platform/standin/standin.h"
#include "standin/standin_fixture.h"

namespace textburn::test {
namespace {

// The expectation lies inside the timed span, so its small cost is in each figure alike; a failed
// Prepare fails the test but still yields a time.
double PrepareMicroseconds(TextOverlay& overlay) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(overlay.Prepare(), 1);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

TEST(PrepareTiming, ARepeatedPrepareReusesTheOpenFont) {
  std::unique_ptr<TextOverlay> overlay(CreateOverlay(PlatformGdi()));
  overlay->SetPixelFormat(Rgb32);
  const std::string line = "The quick brown fox jumps over 12 dogs.!";
  // The length handed to SetText is a literal, so an edited line has to stop here rather than go
  // in with a wrong length.
  ASSERT_EQ(line.size(), 40u);
  overlay->SetText(line.data(), 40);
  // A description no other test uses, so the first Prepare opens it.
  LOGFONTA font = Font("Liberation Serif", -47, FW_BOLD);
  overlay->SetFont(font);

  const standin::FontStats cold = standin::CountFontWork();
  const double first = PrepareMicroseconds(*overlay);
  const standin::FontStats warm = standin::CountFontWork();
  EXPECT_EQ(warm.faceMatches, cold.faceMatches + 1);

  std::vector<double> repeated;
  // Each repeat must add one cache hit and no match or load, or the times would include runs that
  // opened the font again.
  for (int i = 0; i < 200; ++i) repeated.push_back(PrepareMicroseconds(*overlay));
  const standin::FontStats after = standin::CountFontWork();
  EXPECT_EQ(after.faceMatches, warm.faceMatches);
  EXPECT_EQ(after.faceLoads, warm.faceLoads);
  EXPECT_EQ(after.cacheHits, warm.cacheHits + 200);

  std::sort(repeated.begin(), repeated.end());
  // Of 200 sorted values this takes index 100, the upper of the two middle ones; a few interrupted
  // runs barely move it.
  const double median = repeated[repeated.size() / 2];
  std::printf(
      "Prepare of a 40-character line, 47-pixel bold serif: first %.1f us, repeated median %.1f us"
      " (min %.1f, max %.1f)\n",
      first, median, repeated.front(), repeated.back());
  RecordProperty("first_us", std::to_string(first));
  RecordProperty("repeated_median_us", std::to_string(median));
  // Judged against the first run on the same machine, so no time limit has to be tuned.
  EXPECT_LT(median, first);
}

}  // namespace
}  // namespace textburn::test
