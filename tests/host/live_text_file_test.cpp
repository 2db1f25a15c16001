// The reloaded text file: a version is taken once it has stood still for a look; a missing,
// unreadable or refused file keeps the text shown and warns once for each run of failures.
#include "host/live_text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/caption_options.h"

namespace textburn::host {
namespace {

namespace fs = std::filesystem;

class LiveTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("textburn_live_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "score.txt").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file with a modification time of its own, so that two writes within one tick
  // of the file system's clock still differ.
  void Write(const std::string& content) {
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << content;
    }
    tick_ += std::chrono::seconds(1);
    fs::last_write_time(path_, fs::file_time_type(tick_));
  }

  // Polls once: the text taken, or "-" for none; the warning, if any, into `warning`.
  std::string Poll(LiveTextFile& live, std::string* warning = nullptr) {
    std::string text, said;
    const bool taken = live.Poll(&text, &said);
    if (warning) *warning = said;
    return taken ? text : "-";
  }

  fs::path dir_;
  std::string path_;
  fs::file_time_type::duration tick_ = std::chrono::hours(24 * 365 * 40);
};

TEST_F(LiveTextFileTest, TakesAVersionOnceItHasStoodStillForALook) {
  Write("Home 1 - 0 Away\r\n");
  LiveTextFile live(path_, 1024);
  EXPECT_EQ(Poll(live), "Home 1 - 0 Away");  // the file as it is at the start
  EXPECT_EQ(Poll(live), "-");
  Write("Home 2 - 0 Away");
  EXPECT_EQ(Poll(live), "-");  // just changed: it may be being written
  EXPECT_EQ(Poll(live), "Home 2 - 0 Away");
  EXPECT_EQ(Poll(live), "-");
  // Written again before the next look: still not taken.
  Write("Home 2 - 1");
  EXPECT_EQ(Poll(live), "-");
  Write("Home 2 - 1 Away\\nExtra time");
  EXPECT_EQ(Poll(live), "-");
  EXPECT_EQ(Poll(live), "Home 2 - 1 Away\nExtra time");
}

#if !defined(_WIN32)
// A file written beside and renamed over the name is whole: it is taken at the first look.
TEST_F(LiveTextFileTest, AFileReplacedByARenameIsTakenAtOnce) {
  Write("before");
  LiveTextFile live(path_, 1024);
  EXPECT_EQ(Poll(live), "before");
  const std::string beside = (dir_ / "score.new").string();
  {
    std::ofstream out(beside, std::ios::binary);
    out << "after";
  }
  fs::rename(beside, path_);
  EXPECT_EQ(Poll(live), "after");
  EXPECT_EQ(Poll(live), "-");
}
#endif

TEST_F(LiveTextFileTest, AMissingOrUnreadableFileWarnsOnceAndKeepsTheText) {
  Write("first");
  LiveTextFile live(path_, 16);
  EXPECT_EQ(Poll(live), "first");
  fs::remove(path_);
  std::string warning;
  EXPECT_EQ(Poll(live, &warning), "-");
  EXPECT_NE(warning.find(path_ + ": cannot be read ("), std::string::npos) << warning;
  EXPECT_NE(warning.find("the caption keeps its text"), std::string::npos) << warning;
  EXPECT_EQ(warning.find('\n'), std::string::npos);
  EXPECT_EQ(Poll(live, &warning), "-");
  EXPECT_EQ(warning, "");
  // Back, then past the size limit: a new run of failures warns again.
  Write("second");
  EXPECT_EQ(Poll(live), "-");
  EXPECT_EQ(Poll(live), "second");
  Write(std::string(17, 'x'));
  EXPECT_EQ(Poll(live, &warning), "-");
  EXPECT_EQ(Poll(live, &warning), "-");
  EXPECT_NE(warning.find("cannot be read again"), std::string::npos) << warning;
  EXPECT_EQ(Poll(live, &warning), "-");
  EXPECT_EQ(warning, "");
  Write("third");
  EXPECT_EQ(Poll(live), "-");
  EXPECT_EQ(Poll(live), "third");
}

TEST_F(LiveTextFileTest, ARefusedTextWarnsOnceAndIsNotOfferedAgainUntilItChanges) {
  Write("good");
  LiveTextFile live(path_, 1024);
  EXPECT_EQ(Poll(live), "good");
  Write("bad \xC3");
  EXPECT_EQ(Poll(live), "-");
  EXPECT_EQ(Poll(live), "bad \xC3");
  std::string warning;
  live.Refuse("the text is not valid UTF-8", &warning);
  EXPECT_EQ(warning, path_ +
                         ": its text cannot be shown (the text is not valid UTF-8); the caption "
                         "keeps its text");
  EXPECT_EQ(Poll(live, &warning), "-");
  EXPECT_EQ(warning, "");
  Write("good again");
  EXPECT_EQ(Poll(live), "-");
  EXPECT_EQ(Poll(live), "good again");
}

}  // namespace
}  // namespace textburn::host
