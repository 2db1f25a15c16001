// Handles are independent: captions on different threads set their text and paint at the same
// time, each with the result it has alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

// One text per thread, in different scripts. The count of 4 is written out in the loops and
// vectors below and has to follow this array.
const char* const kTexts[] = {"Thread one 12:00", "Поток два", "שרשור שלוש", "线程四 ไทย"};

// Makes a new handle for one frame, while a thread keeps its handle for all twelve. Equal pixels
// therefore also show that earlier texts leave no trace.
std::vector<std::uint8_t> PaintAlone(const std::string& text, int frame) {
  auto caption = MakeCaption(text, 22);
  EXPECT_EQ(textburn_caption_set_outline(caption.get(), 1.5, 0x000000FF), TEXTBURN_OK);
  EXPECT_EQ(textburn_caption_set_box(caption.get(), 2, 0x30303080, 0), TEXTBURN_OK);
  TestFrame target(TEXTBURN_FORMAT_BGRX, 200, 40, frame % 2 == 1);
  EXPECT_EQ(SetText(caption.get(), text + std::to_string(frame)), "");
  EXPECT_EQ(textburn_caption_paint(caption.get(), &target.frame()), TEXTBURN_OK);
  return target.Copy();
}

TEST(Threads, HandlesOnDifferentThreadsPaintAsTheyDoAlone) {
  constexpr int kFrames = 12;
  // Sized before the threads start: thread t appends only to together[t], so no lock is needed.
  std::vector<std::vector<std::vector<std::uint8_t>>> alone(4), together(4);
  for (int t = 0; t < 4; ++t)
    for (int f = 0; f < kFrames; ++f) alone[t].push_back(PaintAlone(kTexts[t], f));

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it.
    threads.emplace_back([t, &together] {
      auto caption = MakeCaption(kTexts[t], 22);
      // These settings must match those in PaintAlone.
      textburn_caption_set_outline(caption.get(), 1.5, 0x000000FF);
      textburn_caption_set_box(caption.get(), 2, 0x30303080, 0);
      for (int f = 0; f < kFrames; ++f) {
        TestFrame target(TEXTBURN_FORMAT_BGRX, 200, 40, f % 2 == 1);
        SetText(caption.get(), kTexts[t] + std::to_string(f));
        textburn_caption_paint(caption.get(), &target.frame());
        together[t].push_back(target.Copy());
      }
    });
  }
  // Joining comes before the threads' results are read.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(together[t].size(), alone[t].size());
    for (int f = 0; f < kFrames; ++f) EXPECT_TRUE(together[t][f] == alone[t][f]) << t << "/" << f;
  }
}

}  // namespace
}  // namespace textburn::test
