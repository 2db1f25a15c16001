// The per-frame path: a changing text re-shapes but rasterises nothing it has cached; painting
// allocates nothing and calls no text service; the glyph cache keeps to its budget.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "caption/text_services.h"
#include "caption_fixture.h"

namespace {

// Atomic because the replaced operator new serves the whole program, whatever thread calls it.
// Memory taken straight from malloc by a C library does not pass through here and is not counted.
std::atomic<long> allocations{0};

}  // namespace

// Kept out of line, so that a tool replacing operator new and delete (valgrind) replaces both.
__attribute__((noinline)) void* operator new(std::size_t size) {
  // The default array and nothrow forms of new call this one, so they are counted as well.
  ++allocations;
  // malloc(0) may return null, while operator new must return a usable pointer for size 0, so one
  // byte is asked for instead.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator above came from malloc, so both forms of delete must hand it to free.
// Replace them together or not at all.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace textburn::test {
namespace {

// Reads the frame number at 25 frames a second: 1500 frames make a minute and 90000 an hour, with
// hours wrapping at 24. Frame 1013 is 40 seconds and 13 frames, so it gives "TC 00:00:40:13".
std::string Timecode(int frame) {
  char text[32];
  std::snprintf(text, sizeof text, "TC %02d:%02d:%02d:%02d", frame / 90000 % 24, frame / 1500 % 60,
                frame / 25 % 60, frame % 25);
  return text;
}

TEST(PerFrame, ChangingTimecodeRasterisesNothingOnceItsDigitsAreCached) {
  // The first text holds every character a timecode can show, so all of its glyphs are rasterised
  // before the count is taken.
  auto caption = MakeCaption("TC 0123456789:", 48);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, 0x000000FF), TEXTBURN_OK);
  const std::uint64_t primed = Engine(caption.get()).rasterisations();
  EXPECT_GT(primed, 0u);
  TestFrame frame(TEXTBURN_FORMAT_BGRX, 640, 120, false);
  for (int f = 0; f < 300; ++f) {
    // Steps of 37 frames change several digits at once; the last, frame 11063, reads 00:07:22:13.
    // SetText returns the error message, so an empty string means success.
    ASSERT_EQ(SetText(caption.get(), Timecode(f * 37)), "");
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
  }
  EXPECT_EQ(Engine(caption.get()).rasterisations(), primed);
  // A glyph not seen before is rasterised once, then cached too.
  ASSERT_EQ(SetText(caption.get(), "TC ;"), "");
  EXPECT_EQ(Engine(caption.get()).rasterisations(), primed + 1);
  ASSERT_EQ(SetText(caption.get(), "TC ;;"), "");
  EXPECT_EQ(Engine(caption.get()).rasterisations(), primed + 1);
}

// A text that changes after every frame is laid out without the paint's precomputed spans; the
// frames must come out exactly as those of a caption given each text once and painted often.
TEST(PerFrame, TextChangedEveryFramePaintsAsAFreshCaption) {
  // Starts with another text, so that even the first timecode is a change of text and not the
  // caption's first one.
  auto changing = MakeCaption("TC", 40);
  ASSERT_EQ(textburn_caption_set_outline(changing.get(), 2, 0x000000FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(changing.get(), 4, 0x20408080, 0), TEXTBURN_OK);
  for (int f = 0; f < 4; ++f) {
    const std::string text = Timecode(f * 1013);
    TestFrame painted(TEXTBURN_FORMAT_BGR24, 480, 80, false);
    ASSERT_EQ(SetText(changing.get(), text), "");
    ASSERT_EQ(textburn_caption_paint(changing.get(), &painted.frame()), TEXTBURN_OK);

    // Built with the same size, outline and box as `changing`. A style set on one caption must be
    // set on the other too, or the frames differ for that reason.
    auto fresh = MakeCaption(text, 40);
    ASSERT_EQ(textburn_caption_set_outline(fresh.get(), 2, 0x000000FF), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_box(fresh.get(), 4, 0x20408080, 0), TEXTBURN_OK);
    TestFrame expected(TEXTBURN_FORMAT_BGR24, 480, 80, false);
    const std::vector<std::uint8_t> unpainted = expected.Copy();
    ASSERT_EQ(textburn_caption_paint(fresh.get(), &expected.frame()), TEXTBURN_OK);
    // Shows that the reference was painted at all, since two blank frames would also be equal.
    ASSERT_NE(expected.Copy(), unpainted);
    EXPECT_EQ(painted.Copy(), expected.Copy()) << "frame " << f << ": " << text;
  }
}

// Whether the next text's images get spans follows the frames the last ones were painted
// into: a frame painted plane by plane is one frame, as a frame painted whole is.
TEST(PerFrame, AFramePaintedPlaneByPlaneCountsOnce) {
  textburn_buffer_planes layout;
  ASSERT_EQ(textburn_format_planes(TEXTBURN_FORMAT_I420, 320, 64, TEXTBURN_BUFFER_FFMPEG, &layout),
            TEXTBURN_OK);
  std::vector<std::uint8_t> buffer(layout.size, 0x80);
  textburn_frame frame;
  ASSERT_EQ(textburn_frame_from_buffer(&frame, TEXTBURN_FORMAT_I420, 320, 64,
                                       TEXTBURN_BUFFER_FFMPEG, buffer.data()),
            TEXTBURN_OK);
  struct Case {
    const char* what;
    std::vector<std::uint32_t> paints;  // of the first text's images
    bool spans;                         // the second text's images have them
  };
  // Bits 1, 2 and 4 stand for planes 0, 1 and 2. In the cases that expect no spans no plane is
  // painted twice: {6, 1} paints planes 1 and 2, then 0. In the others every plane comes round
  // again, which marks a second frame.
  const Case cases[] = {
      {"one whole paint", {TEXTBURN_PLANES_ALL}, false},
      {"one frame plane by plane", {1, 2, 4}, false},
      {"one frame, chroma first", {6, 1}, false},
      {"two frames plane by plane", {1, 2, 4, 1, 2, 4}, true},
      {"two whole paints", {TEXTBURN_PLANES_ALL, TEXTBURN_PLANES_ALL}, true},
  };
  for (const Case& c : cases) {
    auto caption = MakeCaption("TC 00:00", 30);
    // The paints below fall on the images of this text. It replaces the caption's first text
    // unpainted, so each case starts from the same state.
    ASSERT_EQ(SetText(caption.get(), "TC 00:01"), "");
    for (const std::uint32_t planes : c.paints)
      ASSERT_EQ(textburn_caption_paint_planes(caption.get(), &frame, planes), TEXTBURN_OK);
    // Setting the next text is the moment the choice is made, so the paints counted must all come
    // before it.
    ASSERT_EQ(SetText(caption.get(), "TC 00:02"), "");
    const caption::CaptionImages& images = Engine(caption.get()).images();
    // Fatal, because the next line reads the first image.
    ASSERT_FALSE(images.images.empty());
    EXPECT_EQ(images.images[0].image.spans != nullptr, c.spans) << c.what;
  }
}

// Follows the rasterisation count while size and outline change. Each of the three letters is a
// separate entry for each size and style, so a new combination costs three and a return to an old
// one costs nothing.
TEST(PerFrame, TheCacheKeysOnSizeAndStyle) {
  auto caption = MakeCaption("abc", 20);
  const std::uint64_t first = Engine(caption.get()).rasterisations();
  ASSERT_EQ(textburn_caption_set_size(caption.get(), 21), TEXTBURN_OK);
  const std::uint64_t resized = Engine(caption.get()).rasterisations();
  EXPECT_EQ(resized, first + 3);
  // Going back to 20 must find the first three glyphs, which the change to 21 did not drop.
  ASSERT_EQ(textburn_caption_set_size(caption.get(), 20), TEXTBURN_OK);
  EXPECT_EQ(Engine(caption.get()).rasterisations(), resized) << "20 px still cached";
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 1, 0x000000FF), TEXTBURN_OK);
  EXPECT_EQ(Engine(caption.get()).rasterisations(), resized + 3) << "outlined glyphs are others";
}

TEST(PerFrame, PaintingAllocatesNothing) {
  auto caption = MakeCaption("Alloc Привет 中文 שלום \U0001F44D\U0001F3FD", 30);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, 0x000000FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), 2, 2, 0x00000080), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 4, 0x20202080, 1), TEXTBURN_OK);
  TestFrame bgrx(TEXTBURN_FORMAT_BGRX, 400, 80, false);
  TestFrame bgr(TEXTBURN_FORMAT_BGR24, 400, 80, true);
  // One paint into each frame before counting, so that work done on a first paint is left out of
  // the measure.
  ASSERT_EQ(textburn_caption_paint(caption.get(), &bgrx.frame()), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_paint(caption.get(), &bgr.frame()), TEXTBURN_OK);
  const long before = allocations.load();
  // The assertions inside the loop go through the same counter, so they must not allocate when
  // they pass. Anything added here that does allocate, such as building a string, fails the test.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(textburn_caption_paint(caption.get(), &bgrx.frame()), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_paint(caption.get(), &bgr.frame()), TEXTBURN_OK);
  }
  // A refused paint is held to the same rule: reporting its error must not allocate either.
  textburn_frame bad = bgrx.frame();
  bad.plane[0] = nullptr;
  EXPECT_NE(textburn_caption_paint(caption.get(), &bad), TEXTBURN_OK);
  EXPECT_EQ(allocations.load(), before);
}

// Moving and fading by expressions, or by a position and opacity a host changes every frame, is
// still painting: the phases were made when the motion was set.
TEST(PerFrame, MovingFadingAndTimingAllocateNothing) {
  auto caption = MakeCaption("Ticker 中文 \U0001F1EF\U0001F1F5", 30);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, 0x000000FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 4, 0x20202080, 0), TEXTBURN_OK);
  // Moves the caption left from the right edge at 100 pixels a second: at t = 1 in a frame 400
  // wide, x is 400 - 100 = 300. The loop ends at t = 3.96, before the mod wraps.
  ASSERT_EQ(textburn_caption_set_x_expr(caption.get(), "w-mod(t*100,w+tw)"), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), "10+5*sin(n/7)"), TEXTBURN_OK);
  // Fades in over the first second: the opacity is t up to 1, then stays at 1. Frame 0 is
  // therefore painted at zero opacity.
  ASSERT_EQ(textburn_caption_set_alpha_expr(caption.get(), "if(lt(t,1),t,1)"), TEXTBURN_OK);
  // Off for frames 45 to 49 of every 50, so the hundred frames below include ten on which the
  // caption is disabled.
  ASSERT_EQ(textburn_caption_set_enable_expr(caption.get(), "lt(mod(n,50),45)"), TEXTBURN_OK);
  auto placed = MakeCaption("Placed \U0001F600", 30);
  ASSERT_EQ(textburn_caption_set_position(placed.get(), 0.25, 0.5), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_opacity(placed.get(), 0.5), TEXTBURN_OK);
  TestFrame frame(TEXTBURN_FORMAT_BGRX, 400, 80, false);
  ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_paint(placed.get(), &frame.frame()), TEXTBURN_OK);
  const long before = allocations.load();
  textburn_rect extent{};
  for (int n = 0; n < 100; ++n) {
    // Frame number and seconds are given together, here at 25 frames a second, and the expressions
    // read them as n and t.
    ASSERT_EQ(textburn_caption_set_time(caption.get(), n, n / 25.0), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_get_extent(caption.get(), 400, 80, &extent), TEXTBURN_OK);
    // Steps of 0.3 and 0.1 pixel keep changing the fractional part of the position, so the paints
    // run through different phases instead of repeating one.
    ASSERT_EQ(textburn_caption_set_position(placed.get(), n * 0.3, 40 - n * 0.1), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_opacity(placed.get(), n / 100.0), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_paint(placed.get(), &frame.frame()), TEXTBURN_OK);
  }
  EXPECT_EQ(allocations.load(), before);
}

// Counts every call into the services it wraps.
class CountingServices final : public caption::TextServices {
 public:
  // Takes ownership of the real services; every call is passed on unchanged, so the engine behaves
  // as it would without the wrapper.
  explicit CountingServices(std::unique_ptr<caption::TextServices> inner)
      : inner_(std::move(inner)) {}
  textburn_status SetFont(const caption::FontRequest& r, std::string* m) override {
    // The comma operator adds one to the count first, then returns what the wrapped call gives.
    // The other overrides do the same.
    return ++calls, inner_->SetFont(r, m);
  }
  void Keep() override { ++calls, inner_->Keep(); }
  void Undo() override { ++calls, inner_->Undo(); }
  const char* Substitute() const override { return ++calls, inner_->Substitute(); }
  textburn_status SetSize(double p, std::string* m) override {
    return ++calls, inner_->SetSize(p, m);
  }
  void SetMono(bool mono) override { ++calls, inner_->SetMono(mono); }
  caption::FontMetrics Metrics() const override { return ++calls, inner_->Metrics(); }
  caption::RasterStyle Style() const override { return ++calls, inner_->Style(); }
  textburn_status SetVariants(const std::vector<caption::FontVariant>& v, std::string* m) override {
    return ++calls, inner_->SetVariants(v, m);
  }
  caption::FontMetrics VariantMetrics(std::uint16_t v) const override {
    return ++calls, inner_->VariantMetrics(v);
  }
  caption::RasterStyle FaceStyle(std::uint32_t f) const override {
    return ++calls, inner_->FaceStyle(f);
  }
  textburn_status ShapeLine(const char32_t* t, std::size_t n, std::int32_t s,
                            const caption::CharStyles& c, caption::ShapedLine* l,
                            std::string* m) override {
    return ++calls, inner_->ShapeLine(t, n, s, c, l, m);
  }
  void FindBreaks(const char32_t* t, std::size_t n, std::vector<std::uint8_t>* b) override {
    ++calls, inner_->FindBreaks(t, n, b);
  }
  bool Rasterise(std::uint32_t f, std::uint32_t g, const caption::RasterStyle& s,
                 caption::GlyphBitmap* fill, caption::GlyphBitmap* outline,
                 std::string* m) override {
    return ++calls, inner_->Rasterise(f, g, s, fill, outline, m);
  }
  // Static, so the test can read it after the engine has taken the object, and const methods can
  // raise it. It is shared by all instances and not reset, so compare it with an earlier reading.
  static inline long calls = 0;

 private:
  std::unique_ptr<caption::TextServices> inner_;
};

// A template's fields are filled in place: no frame allocates, whatever the fields.
TEST(PerFrame, ExpandingATemplateAllocatesNothing) {
  textburn_template* text = textburn_template_new();
  ASSERT_NE(text, nullptr);
  const std::string source =
      "%{frame} %{timecode} %{time} %{pts} %{pts:hms} %{localtime:%H:%M:%S} %{gmtime} 100%%";
  ASSERT_EQ(textburn_template_parse(text, source.data(), source.size()), TEXTBURN_OK);
  // A rate of 30000/1001 with a semicolon before the frames is drop-frame timecode, where some
  // frame numbers are skipped to keep pace with the clock.
  ASSERT_EQ(textburn_template_set_clock(text, 30000, 1001, "01:00:00;00", 0), TEXTBURN_OK);
  // The template states the room its output needs, so one buffer made before the count serves all
  // thousand frames.
  std::string out(textburn_template_capacity(text), '\0');
  const long before = allocations.load();
  for (std::int64_t frame = 0; frame < 1000; ++frame) {
    const textburn_template_values values = {
        frame, frame, textburn_template_frame_time(text, frame), TEXTBURN_TIME_NONE};
    ASSERT_GT(textburn_template_expand(text, &values, out.data(), out.size()), 0u);
  }
  EXPECT_EQ(allocations.load(), before);
  textburn_template_free(text);
}

// Builds the engine directly rather than through the C interface, as that lets the counting
// wrapper be put in place of the plain services.
TEST(PerFrame, PaintingCallsNoTextService) {
  std::string message;
  auto services = caption::MakeTextServices(&message);
  ASSERT_NE(services, nullptr) << message;
  caption::CaptionEngine engine(std::make_unique<CountingServices>(std::move(services)));
  const std::string text = "Services 中 ไทย \U0001F600";
  ASSERT_EQ(engine.SetText(text.data(), text.size()), TEXTBURN_OK);
  ASSERT_EQ(engine.SetOutline(1.5, 0x000000FF), TEXTBURN_OK);
  // Setting the text and outline must have used the services. A count of zero here would mean the
  // wrapper is not in use and the final check proves nothing.
  EXPECT_GT(CountingServices::calls, 0);
  const long before = CountingServices::calls;
  TestFrame frame(TEXTBURN_FORMAT_BGR24, 300, 60, false);
  textburn_rect extent{};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(engine.Paint(frame.frame()), TEXTBURN_OK);
    // Asking for the extent is held to the same rule as painting: it is answered from what the
    // earlier setters prepared.
    ASSERT_EQ(engine.GetExtent(300, 60, &extent), TEXTBURN_OK);
  }
  EXPECT_EQ(CountingServices::calls, before);
}

TEST(PerFrame, TheGlyphCacheKeepsToItsBudget) {
  auto caption = MakeCaption("", 40);
  // Small enough that 160 glyphs at size 40 can't all stay, which the checks after the loop
  // confirm.
  const std::size_t budget = 64 * 1024;
  Engine(caption.get()).SetCacheBudget(budget);
  // Many distinct glyphs, a few at a time, as a scrolling caption would bring them.
  char32_t next = 0x4E00;
  std::size_t largest = 0;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int k = 0; k < 4; ++k) {
      const char32_t c = next++;
      // Writes the character as three UTF-8 bytes, which is right for code points from 0x0800 to
      // 0xFFFF outside the surrogates. 0x4E00 becomes E4 B8 80.
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    ASSERT_EQ(SetText(caption.get(), text), "");
    const auto& cache = Engine(caption.get()).cache();
    // Checked after each text and not just at the end, so a cache that overshoots and shrinks
    // later is caught.
    EXPECT_LE(cache.bytes(), budget);
    largest = std::max(largest, cache.entries());
  }
  // 40 rounds of 4 new characters, each rasterised once. A higher count would mean that a glyph
  // was evicted and made again while its own text was being set.
  EXPECT_EQ(Engine(caption.get()).rasterisations(), 160u);
  EXPECT_LT(largest, 160u) << "old glyphs were evicted";
  // More than the 4 glyphs of the last text remain, so the cache evicts down to its budget and
  // does not simply empty itself.
  EXPECT_GT(Engine(caption.get()).cache().entries(), 4u);
  // What is shown survives eviction: painting still works from the caption's own references.
  TestFrame frame(TEXTBURN_FORMAT_BGRX, 200, 60, false);
  const auto before = frame.Copy();
  ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
  EXPECT_GT(Count(Changed(frame, before)), 100);
}

}  // namespace
}  // namespace textburn::test
