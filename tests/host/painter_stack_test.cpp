// Captions stacked over one stream: the band covers every caption's band, each paints in the
// order given, and one with nothing this frame is not asked to paint.
#include "host/painter_stack.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace textburn::host {
namespace {

// Names the band of each frame it is given, and logs every call.
class ScriptedPainter final : public FramePainter {
 public:
  ScriptedPainter(std::string name, std::map<std::int64_t, Band> bands,
                  std::vector<std::string>* log)
      : name_(std::move(name)), bands_(std::move(bands)), log_(log) {}
  bool Prepare(std::int64_t number, Band* band, std::string* error) override {
    log_->push_back(name_ + " prepare " + std::to_string(number));
    if (number < 0) {
      *error = name_ + " refuses";
      return false;
    }
    const auto found = bands_.find(number);
    *band = found == bands_.end() ? Band{} : found->second;
    return true;
  }
  bool Paint(int plane, std::string*) override {
    log_->push_back(name_ + " paint " + std::to_string(plane));
    return true;
  }

 private:
  std::string name_;
  std::map<std::int64_t, Band> bands_;
  std::vector<std::string>* log_;
};

TEST(PainterStack, BandsJoinAndCaptionsPaintInOrder) {
  std::vector<std::string> log;
  PainterStack stack;
  stack.Add(std::make_unique<ScriptedPainter>(
      "title", std::map<std::int64_t, Band>{{0, {10, 20}}, {1, {10, 20}}}, &log));
  stack.Add(std::make_unique<ScriptedPainter>(
      "ticker", std::map<std::int64_t, Band>{{0, {50, 60}}, {2, {50, 60}}}, &log));
  stack.Add(
      std::make_unique<ScriptedPainter>("cues", std::map<std::int64_t, Band>{{0, {15, 30}}}, &log));
  const struct {
    std::int64_t frame;
    Band band;
    std::vector<std::string> painted;
  } frames[] = {
      {0, {10, 60}, {"title paint 0", "ticker paint 0", "cues paint 0"}},
      {1, {10, 20}, {"title paint 0"}},
      {2, {50, 60}, {"ticker paint 0"}},
      {3, {0, 0}, {}},
  };
  for (const auto& f : frames) {
    log.clear();
    Band band;
    std::string error;
    ASSERT_TRUE(stack.Prepare(f.frame, &band, &error)) << error;
    EXPECT_EQ(band.top, f.band.top) << f.frame;
    EXPECT_EQ(band.bottom, f.band.bottom) << f.frame;
    const std::vector<std::string> prepared = {"title prepare " + std::to_string(f.frame),
                                               "ticker prepare " + std::to_string(f.frame),
                                               "cues prepare " + std::to_string(f.frame)};
    EXPECT_EQ(log, prepared);
    log.clear();
    if (!band.empty()) {
      ASSERT_TRUE(stack.Paint(0, &error));
    }
    EXPECT_EQ(log, f.painted) << f.frame;
  }
  // A painter that fails stops the frame with its message.
  Band band;
  std::string error;
  EXPECT_FALSE(stack.Prepare(-1, &band, &error));
  EXPECT_EQ(error, "title refuses");
}

}  // namespace
}  // namespace textburn::host
