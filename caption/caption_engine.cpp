/*
 * Turns a caption's text and style into coverage images once, then blends those images into video
 * frames at the place and opacity the motion gives. New text goes through decoding, Resolve,
 * shaping and wrapping, layout, rasterising, Compose and BuildPhases. Results are made in the
 * spare members and swapped with the shown ones only after the last step that can return a
 * failure, which leaves the shown caption as it was. Style setters go through ChangeStyle, which
 * picks how much of that path to repeat and puts the old style back on failure. Painting and the
 * measuring calls only read what was built, and both place it through PoseIn. A second, separate
 * path blends images the caller supplies, either directly or kept between frames.
 */
#include "caption/caption_engine.h"

#include "caption/wrap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace textburn::caption {

namespace {

// At 2^30 = 1073741824, a clamped coordinate sits halfway to the 32-bit limit, so a width or
// height can still be added to it without overflowing.
constexpr std::int64_t kFarAway = std::int64_t{1} << 30;

// The setters' refusals, naming the limits caption.h gives the front-ends.
#define TEXTBURN_RANGE(low, high) TEXTBURN_STRINGIFY(low) " to " TEXTBURN_STRINGIFY(high)
// Kept without a unit because Resolve appends it to a sentence that has already said "pixels".
constexpr char kSizeRange[] = TEXTBURN_RANGE(TEXTBURN_MIN_SIZE, TEXTBURN_MAX_SIZE);
constexpr char kBadSize[] =
    "size must be " TEXTBURN_RANGE(TEXTBURN_MIN_SIZE, TEXTBURN_MAX_SIZE) " pixels";
constexpr char kBadLineSpacing[] =
    "line spacing must be " TEXTBURN_RANGE(TEXTBURN_MIN_LINE_SPACING, TEXTBURN_MAX_LINE_SPACING);
// The limit is a positive number and the range is symmetrical, so the minus sign belongs to the
// literal in front of the first number.
constexpr char kBadLetterSpacing[] = "letter spacing must be -" TEXTBURN_RANGE(
    TEXTBURN_MAX_LETTER_SPACING, TEXTBURN_MAX_LETTER_SPACING) " pixels";
constexpr char kBadWrapWidth[] =
    "the wrap width must be " TEXTBURN_RANGE(1, TEXTBURN_MAX_WRAP_WIDTH) " pixels";
constexpr char kBadOutline[] =
    "outline width must be " TEXTBURN_RANGE(0, TEXTBURN_MAX_OUTLINE) " pixels";
constexpr char kBadShadow[] = "shadow offset must be -" TEXTBURN_RANGE(
    TEXTBURN_MAX_SHADOW_OFFSET, TEXTBURN_MAX_SHADOW_OFFSET) " pixels";
constexpr char kBadBox[] =
    "box padding must be at most " TEXTBURN_STRINGIFY(TEXTBURN_MAX_BOX_PADDING) " pixels";
#undef TEXTBURN_RANGE

// Halves towards minus infinity, where plain division would round towards zero: 5 gives 2 and -5
// gives -((5 + 1) / 2) = -3. Place needs this so that a centred caption does not shift by a pixel
// when its span turns negative.
std::int64_t FloorHalf(std::int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Brings a 64-bit position into 32 bits. A caption thrown far outside the frame stays far outside
// on the same side, instead of wrapping round into view.
std::int32_t Clamp(std::int64_t value) {
  return static_cast<std::int32_t>(value < -kFarAway  ? -kFarAway
                                   : value > kFarAway ? kFarAway
                                                      : value);
}

// Colours are packed as 0xRRGGBBAA, so the alpha is the lowest byte.
std::uint8_t Alpha(textburn_rgba colour) { return static_cast<std::uint8_t>(colour & 0xFF); }

// Gives the slot of a layer in PackedColours::layer. Colour images have no single packed colour,
// and Paint handles them before it would ask for one.
std::size_t LayerIndex(Layer layer) { return static_cast<std::size_t>(layer); }

}  // namespace

// Returns null, with the reason in the message, when the text services cannot be made. The default
// pattern is written straight into style_ without going through ChangeStyle, so this step itself
// loads no font.
std::unique_ptr<CaptionEngine> CaptionEngine::Create(std::string* message) {
  auto services = MakeTextServices(message);
  if (!services) return nullptr;
  auto engine = std::make_unique<CaptionEngine>(std::move(services));
  engine->style_.font.pattern = TEXTBURN_DEFAULT_FONT;
  return engine;
}

CaptionEngine::CaptionEngine(std::unique_ptr<TextServices> services)
    : services_(std::move(services)) {
  // Messages of the painting calls fit, so a failed paint allocates nothing either.
  message_.reserve(256);
  // Recompose and ReachPhases read metrics_ and may run before the first text is set, so it needs
  // a value from the start.
  metrics_ = services_->Metrics();
}

// Clears the last refusal so that a stale message does not outlive a call that worked. Clearing
// keeps the string's capacity, so the room reserved in the constructor remains.
textburn_status CaptionEngine::Succeed() {
  message_.clear();
  return TEXTBURN_OK;
}

// Hands the status back so that a check can record its message and return in one statement.
textburn_status CaptionEngine::Fail(textburn_status status, const char* message) {
  message_ = message;
  return status;
}

// Replaces the cache outright, so glyphs cached so far are dropped and later rebuilds rasterise
// them again. The shown caption is unaffected, as its glyph lists hold shared pointers of their
// own.
void CaptionEngine::SetCacheBudget(std::size_t bytes) { cache_ = GlyphCache(bytes); }

// Works out which layers would show at all, so that nothing is built for one with zero alpha, an
// outline without width or a shadow without offset.
ImageStyle CaptionEngine::Style() const {
  const CaptionColours& colours = style_.colours;
  ImageStyle style;
  style.fill = Alpha(colours.fill) != 0;
  style.outline = style_.outlineWidth > 0 && Alpha(colours.outline) != 0;
  style.shadow = (style_.shadowDx != 0 || style_.shadowDy != 0) && Alpha(colours.shadow) != 0;
  style.shadowDx = style_.shadowDx;
  style.shadowDy = style_.shadowDy;
  style.box = style_.boxPadding >= 0 && Alpha(colours.box) != 0;
  style.boxPerLine = style_.boxPerLine;
  // A box that is not drawn must not widen the block: padding 10 with a fully transparent colour
  // lays the lines out as padding 0 would.
  style.boxPadding = style.box ? style_.boxPadding : 0;
  style.mono = style_.mono;
  return style;
}

// Scales the colour's alpha by the caption's opacity, with the 127 rounding to nearest: alpha 128
// at opacity 128 gives (16384 + 127) / 255 = 64. In mono the test comes after the scaling, so
// alpha 1 at opacity 127 rounds to 0 and the layer is off, while at 128 it rounds to 1 and is
// painted at full strength.
textburn_rgba CaptionEngine::Effective(textburn_rgba colour, std::uint8_t opacity) const {
  if (opacity != 255)
    colour = (colour & ~textburn_rgba{0xFF}) | (Alpha(colour) * textburn_rgba{opacity} + 127) / 255;
  // Mono paints exactly the packed colour: a layer is on or off, never translucent.
  return style_.mono && Alpha(colour) != 0 ? colour | 0xFF : colour;
}

// The outline is in 26.6 fixed point, so 1.5 pixels becomes 96. With a fully transparent outline
// colour the width is left out, and the glyphs share cache entries with those of a caption that
// has no outline.
RasterStyle CaptionEngine::GlyphStyle() const {
  RasterStyle style = services_->Style();
  if (style_.outlineWidth > 0 && Alpha(style_.colours.outline) != 0)
    style.outline = static_cast<std::int32_t>(std::lround(style_.outlineWidth * 64));
  return style;
}

// Fills one flat list, a bitmap for each shaped glyph in line order. StyleFills' colours follow
// the same order, so no glyph may be skipped here. On failure the list is left partly filled,
// which is why callers pass a spare one.
textburn_status CaptionEngine::RasteriseGlyphs(
    const std::vector<ShapedLine>& lines, const RasterStyle& style,
    std::vector<std::shared_ptr<const CachedGlyph>>* glyphs) {
  glyphs->clear();
  // Each face has its own size and synthesis (a styled stretch's font); the outline and phase
  // are the caption's.
  RasterStyle faceStyle = style;
  // Face 0 is the one the given style already describes, so a caption in a single face does not
  // ask for another. The style is fetched again only where the face changes: faces 0, 0, 2, 2, 0
  // fetch it at the third and the fifth glyph.
  std::uint32_t styledFace = 0;
  for (const ShapedLine& line : lines) {
    for (const ShapedGlyph& shaped : line.glyphs) {
      if (shaped.face != styledFace) {
        styledFace = shaped.face;
        faceStyle = services_->FaceStyle(shaped.face);
        faceStyle.outline = style.outline;
        faceStyle.phaseX = style.phaseX;
        faceStyle.phaseY = style.phaseY;
      }
      // The style is part of the key, with its outline and phase, so the same glyph shifted by a
      // fraction of a pixel is an entry of its own.
      GlyphKey key;
      key.face = shaped.face;
      key.glyph = shaped.glyph;
      key.style = faceStyle;
      std::shared_ptr<const CachedGlyph> glyph = cache_.Find(key);
      if (!glyph) {
        CachedGlyph made;
        if (!services_->Rasterise(shaped.face, shaped.glyph, faceStyle, &made.fill, &made.outline,
                                  &message_))
          return TEXTBURN_ERROR_FONT;
        // Counts glyphs really rasterised, not those found in the cache.
        ++rasterisations_;
        // Tightened before Store, since the cached glyph is const to its users from then on.
        TightenBitmap(&made.fill);
        TightenBitmap(&made.outline);
        glyph = cache_.Store(key, std::move(made));
      }
      glyphs->push_back(std::move(glyph));
    }
  }
  return TEXTBURN_OK;
}

// Builds the glyphs and images for each sub-pixel shift of the caption but the first. Set i stands
// for column i % columns and row i / columns; set 0 is skipped because images_ serves it. A grid
// of 1 by 1 therefore builds nothing.
textburn_status CaptionEngine::BuildPhases(const std::vector<ShapedLine>& lines,
                                           const FontMetrics& metrics, const Styling& styling,
                                           const RasterStyle& style, std::int32_t columns,
                                           std::int32_t rows, const std::vector<PhaseSet>* reuse,
                                           std::vector<PhaseSet>* out) {
  out->resize(static_cast<std::size_t>(columns) * rows);
  // Only gives Compose somewhere to write. The phase does not enter the layout, so the caller's
  // own copy holds for all of them.
  BlockLayout layout;
  for (std::size_t i = 1; i < out->size(); ++i) {
    PhaseSet& phase = (*out)[i];
    const auto phaseX = static_cast<std::int32_t>(i % columns);
    const auto phaseY = static_cast<std::int32_t>(i / columns);
    // Reused sets are matched by index, so the grid must be the one they were made for, and the
    // style argument is then not read. The pointers are copied rather than moved, because the
    // shown sets must survive a failure further on.
    if (reuse) {
      phase.glyphs = (*reuse)[i].glyphs;
    } else {
      RasterStyle shifted = style;
      // In 26.6 fixed point, to the nearest 1/64 where the phases do not divide 64.
      shifted.phaseX = (phaseX * 64 + columns / 2) / columns;
      // With 3 rows, phase 1 gives (64 + 1) / 3 = 21 and phase 2 gives (128 + 1) / 3 = 43; with 4
      // rows, phase 1 gives (64 + 2) / 4 = 16 exactly.
      shifted.phaseY = (phaseY * 64 + rows / 2) / rows;
      const textburn_status status = RasteriseGlyphs(lines, shifted, &phase.glyphs);
      if (status != TEXTBURN_OK) return status;
    }
    // A moving caption paints another phase's images every frame or so, from memory the still
    // caption's would have in the cache: their spans would cost more to load than the paint
    // takes to find its runs in the coverage itself (phase 0 keeps its, for a caption that
    // stands on a whole pixel; the box keeps its at every phase).
    const textburn_status status =
        Compose(lines, metrics, phase.glyphs, styling, &layout,
                /*findSpans=*/false, &phase.images, phaseX, phaseY, columns, rows);
    if (status != TEXTBURN_OK) return status;
  }
  return TEXTBURN_OK;
}

// A phase outside the built grid falls back to the unshifted images rather than reading past the
// sets, as does phase 0 by 0, which has no set of its own.
const CaptionImages& CaptionEngine::ImagesAt(std::int32_t phaseX, std::int32_t phaseY) const {
  if (phaseX < 0 || phaseX >= phaseColumns_ || phaseY < 0 || phaseY >= phaseRows_ ||
      (phaseX == 0 && phaseY == 0))
    return images_;
  return phases_[static_cast<std::size_t>(phaseY) * phaseColumns_ + phaseX].images;
}

// Lays the lines out, checks the block's size, assigns colours and builds the images for one
// phase. It writes the caller's layout and images and the scratch fills_, so the shown caption
// changes only when the caller swaps the results in.
textburn_status CaptionEngine::Compose(
    const std::vector<ShapedLine>& lines, const FontMetrics& metrics,
    const std::vector<std::shared_ptr<const CachedGlyph>>& glyphs, const Styling& styling,
    BlockLayout* layout, bool findSpans, CaptionImages* images, std::int32_t phaseX,
    std::int32_t phaseY, std::int32_t columns, std::int32_t rows) {
  ImageStyle style = Style();
  style.phaseX = phaseX;
  style.phaseY = phaseY;
  style.phaseColumns = columns;
  style.phaseRows = rows;
  LayOutLines(lines, metrics, style_.spacing, style_.align, style.boxPadding, layout);
  // Rebuild makes a similar check before rasterising, but a new line spacing or box padding comes
  // through Recompose, where this is the one that stops an oversized block.
  if (layout->width > kMaxImageSide || layout->height > kMaxImageSide) {
    message_ = "the caption's block would be " + std::to_string(layout->width) + "x" +
               std::to_string(layout->height) + " pixels, more than the engine's limit of " +
               std::to_string(kMaxImageSide) + " a side";
    return TEXTBURN_ERROR_TOO_LARGE;
  }
  StyleFills(lines, *layout, styling, &fills_);
  // Here the outline counts in whole pixels, halves rounding up: a width of 1.5 is passed as 2.
  return BuildImages(*layout, lines, glyphs, fills_,
                     static_cast<std::int32_t>(std::lround(style_.outlineWidth)), style, findSpans,
                     images, &message_);
}

// Turns the markup's styles into a list of distinct colours, a colour index for each glyph and the
// rectangles of underlines and strikethroughs. Index 0 means the caption's own fill and k + 1
// means colours[k], the same numbering Paint undoes when it picks a run's packed colour.
void CaptionEngine::StyleFills(const std::vector<ShapedLine>& lines, const BlockLayout& layout,
                               const Styling& styling, FillColours* fills) {
  fills->colours.clear();
  fills->decorations.clear();
  fills->glyphColours.clear();
  // The lists are emptied first because fills_ is shared between calls. Plain text then leaves
  // here, before the other pointers in styling are followed.
  if (!styling.marks || styling.marks->styles.empty()) return;
  const TextMarks& marks = *styling.marks;
  const std::vector<std::uint16_t>& glyphStyles = *styling.glyphStyles;
  const std::vector<FontMetrics>& variantMetrics = *styling.variantMetrics;
  const ResolvedMarks& resolved = *styling.resolved;
  const textburn_rgba fill = style_.colours.fill;
  // Each style's fill: the caption's, its colour or alpha replaced.
  colourOf_.assign(marks.styles.size(), 0);
  for (std::size_t i = 0; i < marks.styles.size(); ++i) {
    const MarkupStyle& m = marks.styles[i];
    textburn_rgba colour = fill;
    // An rgb of 0xFF8000 over the fill 0xFFFFFFC0 gives 0xFF8000C0, keeping the caption's alpha.
    // If the style also sets alpha 0x80, the next line makes it 0xFF800080.
    if (m.set & MarkupStyle::kColour) colour = m.rgb << 8 | (colour & 0xFF);
    if (m.set & MarkupStyle::kAlpha) colour = (colour & ~0xFFu) | m.alpha;
    // A style that ends up with the caption's own fill keeps index 0 and adds no colour.
    if (colour == fill) continue;
    // Two spans of the same colour share one entry, so they also share one packed colour when
    // painted.
    std::size_t k = 0;
    while (k < fills->colours.size() && fills->colours[k] != colour) ++k;
    if (k == fills->colours.size()) fills->colours.push_back(colour);
    // Fits in 16 bits because there are at most as many colours as styles, and SetMarkup refuses
    // more than 65535 of those.
    colourOf_[i] = static_cast<std::uint16_t>(k + 1);
  }
  fills->glyphColours.resize(glyphStyles.size());
  for (std::size_t g = 0; g < glyphStyles.size(); ++g)
    fills->glyphColours[g] = colourOf_[glyphStyles[g]];

  // Underlines and strikethroughs: one rectangle per stretch of neighbouring glyphs of the same
  // style, at the place and thickness its font gives.
  std::size_t next = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const LineBox& box = layout.lines[l];
    const std::vector<ShapedGlyph>& glyphs = lines[l].glyphs;
    for (std::size_t g = 0; g < glyphs.size();) {
      // The styles run on across lines while the glyphs are counted per line; next is where this
      // line starts in them.
      const std::uint16_t styleIndex = glyphStyles[next + g];
      const MarkupStyle& m = marks.styles[styleIndex];
      // Styles 1, 1, 2 give a stretch of two glyphs and one of a single glyph. A stretch ends with
      // its line at the latest, so an underline that wraps gets a rectangle on each line.
      std::size_t end = g + 1;
      while (end < glyphs.size() && glyphStyles[next + end] == styleIndex) ++end;
      if (m.underline || m.strikethrough) {
        // Runs from where the first glyph starts to where the last one's advance ends. The right
        // value can be the smaller of the two, so the minimum and maximum below choose the edges.
        const std::int64_t left = glyphs[g].x;
        const std::int64_t right = glyphs[end - 1].x + glyphs[end - 1].advance;
        // Entry 0 is the caption's own font and entry v is variant v, as Rebuild fills the list.
        const FontMetrics& font = variantMetrics[resolved.variantOf[styleIndex]];
        Decoration decoration;
        decoration.x = box.x + std::int64_t{RoundPixels(std::min(left, right))};
        // Each edge is rounded before subtracting, so a stretch that begins exactly where another
        // ends shares its rounded edge and leaves neither gap nor overlap.
        decoration.width = RoundPixels(std::max(left, right)) - RoundPixels(std::min(left, right));
        decoration.colour = colourOf_[styleIndex];
        // The top is measured upwards from the baseline while y grows downwards, hence the
        // subtraction. At least one pixel of height keeps a thin line visible at small sizes.
        const auto add = [&](std::int32_t top, std::int32_t thickness) {
          decoration.y = box.baseline - std::int64_t{RoundPixels(top)};
          decoration.height = std::max(1, RoundPixels(thickness));
          fills->decorations.push_back(decoration);
        };
        if (m.underline) add(font.underlineTop, font.underlineThickness);
        // Relies on add having just left the first line's place in decoration: at y 50 with height
        // 2 the second line goes to y 54, two rows clear of the first.
        if (m.underline && m.doubleUnderline) {
          // As Pango draws it: a second line of the same thickness one thickness below.
          decoration.y += 2 * std::int64_t{decoration.height};
          fills->decorations.push_back(decoration);
        }
        // Safe to follow the double underline, because add sets y and height afresh.
        if (m.strikethrough) add(font.strikeoutTop, font.strikeoutThickness);
      }
      g = end;
    }
    next += glyphs.size();
  }
}

// Settles what each markup style means for shaping: its font variant, with 0 for the caption's own
// font, and its letter spacing. It runs again on each Rebuild, since scaled sizes and inherited
// bold, italic and spacing depend on the caption's current style.
textburn_status CaptionEngine::Resolve(const TextMarks& marks, ResolvedMarks* resolved) {
  resolved->variantOf.assign(marks.styles.size(), 0);
  resolved->spacingOf.assign(marks.styles.size(), style_.letterSpacing);
  resolved->variants.clear();
  resolved->charVariants.clear();
  resolved->charSpacing.clear();
  if (marks.styles.empty()) return TEXTBURN_OK;
  const double base = style_.size;
  const std::int32_t size = static_cast<std::int32_t>(std::lround(base * 64));
  const FontRequest& font = style_.font;
  for (std::size_t i = 0; i < marks.styles.size(); ++i) {
    const MarkupStyle& m = marks.styles[i];
    if (m.set & MarkupStyle::kLetterSpacing)
      resolved->spacingOf[i] = static_cast<std::int32_t>(std::lround(m.letterSpacing * 64));
    FontVariant variant;
    // An empty family means the caption's own, which the comparison with the caption's font below
    // depends on.
    if (m.set & MarkupStyle::kFamily) variant.family = m.family;
    variant.bold = m.set & MarkupStyle::kBold ? m.bold : font.bold;
    variant.italic = m.set & MarkupStyle::kItalic ? m.italic : font.italic;
    // An absolute size wins over a scale. At a caption size of 40, a scale of 1.5 gives 60 pixels,
    // stored as 3840 in 26.6.
    const double pixels = m.set & MarkupStyle::kSize    ? m.size
                          : m.set & MarkupStyle::kScale ? base * m.scale
                                                        : base;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. A
    // scaled span can leave the range although the caption's own size is within it.
    if (!(pixels >= TEXTBURN_MIN_SIZE && pixels <= TEXTBURN_MAX_SIZE)) {
      message_ =
          "a span's size comes to " + std::to_string(pixels) + " pixels, outside " + kSizeRange;
      return TEXTBURN_ERROR_ARGUMENT;
    }
    variant.size = static_cast<std::int32_t>(std::lround(pixels * 64));
    // A style that changes only colour, underline or spacing ends here with variant 0, so no extra
    // font is asked for.
    if (variant.family.empty() && variant.bold == font.bold && variant.italic == font.italic &&
        variant.size == size)
      continue;
    // Styles that need the same font share one variant, numbered from 1 in the order first met.
    std::size_t k = 0;
    while (k < resolved->variants.size() && !(resolved->variants[k] == variant)) ++k;
    if (k == resolved->variants.size()) resolved->variants.push_back(variant);
    resolved->variantOf[i] = static_cast<std::uint16_t>(k + 1);
  }
  // Spread out to one entry for each character, because ShapeRange hands the shaper pointers into
  // these arrays at a line's first character.
  resolved->charVariants.resize(marks.styleOf.size());
  resolved->charSpacing.resize(marks.styleOf.size());
  for (std::size_t c = 0; c < marks.styleOf.size(); ++c) {
    resolved->charVariants[c] = resolved->variantOf[marks.styleOf[c]];
    resolved->charSpacing[c] = resolved->spacingOf[marks.styleOf[c]];
  }
  return TEXTBURN_OK;
}

// Makes the newly built images the shown ones. The old set becomes the spare that the next build
// writes into.
void CaptionEngine::AdoptImages() {
  std::swap(images_, spareImages_);
  // Counting starts again for the new images, as Rebuild judges from it how long the last set was
  // in use.
  paintsOfImages_ = 0;
  // Run colours are packed with the layers' when a paint first meets a target; a new set of
  // them needs room, made here rather than in a paint.
  if (images_.colours != spareImages_.colours) {
    // If the list of run colours is unchanged, packed colours stay valid across a change of text.
    // ColoursFor writes into runs without resizing it, so the room must match images_.colours
    // here.
    for (PackedColours& packed : packed_) {
      packed.runs.resize(images_.colours.size());
      packed.valid = false;
    }
  }
}

namespace {

// Spaces that hang at the end of a wrapped line.
bool Hangs(char32_t c) {
  // No-break spaces, U+00A0 and U+202F, are not among these.
  return c == ' ' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x205F || c == 0x3000;
}

// Whatever is neither word nor character wrapping comes out as words, then clusters. That includes
// no wrapping at all, so ShapeLines asks only when it has a width to wrap to.
WrapMode ModeOf(textburn_wrap wrap) {
  return wrap == TEXTBURN_WRAP_WORD   ? WrapMode::kWords
         : wrap == TEXTBURN_WRAP_CHAR ? WrapMode::kClusters
                                      : WrapMode::kWordsClusters;
}

}  // namespace

// Shapes one range of characters into slot n of the spare lines and notes the range beside it.
// Slots are only added here, and ShapeLines cuts off the surplus. Glyph clusters count from
// range.begin, so the style pointers are moved on by the same amount.
textburn_status CaptionEngine::ShapeRange(const DecodedText& text, const ResolvedMarks& resolved,
                                          bool styled, const LineRange& range, std::size_t n) {
  if (spareLines_.size() <= n) spareLines_.resize(n + 1);
  if (spareRanges_.size() <= n) spareRanges_.resize(n + 1);
  spareRanges_[n] = range;
  CharStyles chars;
  if (styled) {
    chars.fonts = resolved.charVariants.data() + range.begin;
    chars.spacing = resolved.charSpacing.data() + range.begin;
  }
  return services_->ShapeLine(text.codePoints.data() + range.begin, range.end - range.begin,
                              style_.letterSpacing, chars, &spareLines_[n], &message_);
}

// Shapes each paragraph whole and keeps that result if it fits. Otherwise it measures the
// characters from it, finds the breaks and shapes each wrapped line again.
textburn_status CaptionEngine::ShapeLines(const DecodedText& text, const TextMarks& marks,
                                          const ResolvedMarks& resolved) {
  const bool styled = !marks.styleOf.empty();
  const bool wrap = style_.wrap != TEXTBURN_WRAP_NONE;
  // In 26.6 like the advances it is compared with: 300 pixels are 19200.
  const std::int64_t width = std::int64_t{style_.wrapWidth} * 64;
  std::size_t n = 0;
  // A text without a character is an empty caption, whatever its line breaks.
  const std::size_t paragraphs = text.codePoints.empty() ? 0 : text.lines.size();
  for (std::size_t p = 0; p < paragraphs; ++p) {
    const LineRange& range = text.lines[p];
    textburn_status status = ShapeRange(text, resolved, styled, range, n);
    if (status != TEXTBURN_OK) return status;
    // A reference into slot n, which the first wrapped line overwrites, and adding slots can move
    // the vector. Nothing may be read through it once the wrapped lines are being shaped.
    const ShapedLine& whole = spareLines_[n];
    if (!wrap || whole.advance <= width) {
      ++n;
      continue;
    }
    // Measured as shaped whole: each cluster's advance on its first character.
    const std::size_t count = range.end - range.begin;
    // Glyphs of one cluster add up on its first character. A ligature of three characters with an
    // advance of 900 gives 900, 0, 0 and cluster starts 1, 0, 0.
    charAdvance_.assign(count, 0);
    clusterStart_.assign(count, 0);
    hangs_.resize(count);
    for (const ShapedGlyph& glyph : whole.glyphs) {
      charAdvance_[glyph.cluster] += glyph.advance;
      clusterStart_[glyph.cluster] = 1;
    }
    for (std::size_t c = 0; c < count; ++c) hangs_[c] = Hangs(text.codePoints[range.begin + c]);
    services_->FindBreaks(text.codePoints.data() + range.begin, count, &breakBefore_);
    // Borrows the scratch vectors through pointers, so they must not be resized until
    // WrapParagraph has returned.
    Paragraph paragraph;
    paragraph.begin = range.begin;
    paragraph.count = count;
    paragraph.advance = charAdvance_.data();
    paragraph.clusterStart = clusterStart_.data();
    paragraph.breakBefore = breakBefore_.data();
    paragraph.space = hangs_.data();
    wrapped_.clear();
    WrapParagraph(paragraph, width, ModeOf(style_.wrap), &wrapped_);
    // Each line shaped on its own, as it is drawn.
    for (const LineRange& line : wrapped_) {
      // Bounds the lines over the whole text, not only this paragraph.
      if (n >= kMaxCodePoints)
        return Fail(TEXTBURN_ERROR_TOO_LARGE, "the text wraps into too many lines");
      status = ShapeRange(text, resolved, styled, line, n++);
      if (status != TEXTBURN_OK) return status;
    }
  }
  // The spare vectors may still hold slots from an earlier, longer caption or from a whole
  // paragraph's shaping; only the first n belong to this text.
  spareLines_.resize(n);
  spareRanges_.resize(n);
  return TEXTBURN_OK;
}

// Remakes everything from text to images. Its arguments are either freshly parsed spares or the
// engine's own text and marks, when only the style has changed.
textburn_status CaptionEngine::Rebuild(DecodedText* text, TextMarks* marks) {
  textburn_status status = Resolve(*marks, &spareResolved_);
  if (status != TEXTBURN_OK) return status;
  // Must come before shaping, which refers to the variants by the numbers Resolve has just given
  // out.
  status = services_->SetVariants(spareResolved_.variants, &message_);
  if (status != TEXTBURN_OK) return status;
  status = ShapeLines(*text, *marks, spareResolved_);
  if (status != TEXTBURN_OK) return status;
  spareGlyphStyles_.clear();
  // Gives each glyph the style of its character, in the flat order of RasteriseGlyphs. Clusters
  // count from the line's start, so cluster 3 of a line that begins at character 10 takes the
  // style of character 13. Plain text leaves the list empty.
  if (!marks->styleOf.empty())
    for (std::size_t i = 0; i < spareLines_.size(); ++i)
      for (const ShapedGlyph& glyph : spareLines_[i].glyphs)
        spareGlyphStyles_.push_back(marks->styleOf[spareRanges_[i].begin + glyph.cluster]);
  spareMetrics_ = services_->Metrics();
  // Slot 0 repeats the caption's metrics so that variant numbers index the list directly.
  spareVariantMetrics_.assign(1, spareMetrics_);
  for (std::size_t v = 1; v <= spareResolved_.variants.size(); ++v)
    spareVariantMetrics_.push_back(services_->VariantMetrics(static_cast<std::uint16_t>(v)));
  // Holds pointers into the spare members, so it serves only until they are swapped below.
  const Styling styling{&spareGlyphStyles_, marks, &spareVariantMetrics_, &spareResolved_};

  const RasterStyle style = GlyphStyle();
  std::int32_t largest = style.size;
  for (const FontVariant& variant : spareResolved_.variants)
    largest = std::max(largest, variant.size);
  // What could never be shown is refused before it is rasterised: a block past the size limit,
  // or more glyph pixels than the limit allows (glyphs stacked with no advance).
  const ImageStyle images = Style();
  LayOutLines(spareLines_, spareMetrics_, style_.spacing, style_.align, images.boxPadding,
              &spareLayout_);
  // What an outline may add across both sides, with a pixel to spare on each: 1.5 pixels is 96, so
  // 2 * (1 + 1) = 4.
  const std::int64_t reach = 2 * (std::int64_t{style.outline} / 64 + 1);
  std::int64_t glyphCount = 0;
  for (const ShapedLine& line : spareLines_)
    glyphCount += static_cast<std::int64_t>(line.glyphs.size());
  // Takes a glyph as a square twice the largest size plus the reach: at 48 pixels with a reach of
  // 4 that is 100 a side, so 200 glyphs are counted as 2000000 pixels.
  const std::int64_t side = std::int64_t{largest} / 64 * 2 + reach;
  if (spareLayout_.width + reach > kMaxImageSide || spareLayout_.height + reach > kMaxImageSide) {
    message_ = "the caption would be " + std::to_string(spareLayout_.width) + "x" +
               std::to_string(spareLayout_.height) + " pixels in " + std::to_string(glyphCount) +
               " glyphs, more than the engine's limit of " + std::to_string(kMaxImageSide) +
               " a side";
    return TEXTBURN_ERROR_TOO_LARGE;
  }
  if (glyphCount * side * side > kMaxGlyphPixels) {
    message_ = "the caption's " + std::to_string(glyphCount) + " glyphs of up to " +
               std::to_string(side) + "x" + std::to_string(side) +
               " pixels would take more than the engine's limit of " +
               std::to_string(kMaxGlyphPixels) + " glyph pixels";
    return TEXTBURN_ERROR_TOO_LARGE;
  }

  status = RasteriseGlyphs(spareLines_, style, &spareGlyphs_);
  if (status != TEXTBURN_OK) return status;

  // Spans cost more to find than one paint saves: a caption whose last images served a single
  // frame (a timecode, a frame counter) is likely to change again before the next one.
  const bool findSpans = paintsOfImages_ != 1;
  status = Compose(spareLines_, spareMetrics_, spareGlyphs_, styling, &spareLayout_, findSpans,
                   &spareImages_);
  if (status != TEXTBURN_OK) return status;
  const std::int32_t columns = motion_.PhaseColumns(style_.mono);
  const std::int32_t rows = motion_.PhaseRows(style_.mono);
  // No sets to reuse, as the glyphs themselves may have changed.
  status = BuildPhases(spareLines_, spareMetrics_, styling, style, columns, rows, nullptr,
                       &sparePhases_);
  if (status != TEXTBURN_OK) return status;
  // The last failure status has been checked, so the swaps from here on leave text, lines, glyphs
  // and images matching one another. The old values stay behind as spares whose storage the next
  // rebuild can use.
  if (text != &text_) std::swap(text_, *text);
  if (marks != &marks_) std::swap(marks_, *marks);
  std::swap(ranges_, spareRanges_);
  std::swap(resolved_, spareResolved_);
  std::swap(lines_, spareLines_);
  std::swap(metrics_, spareMetrics_);
  std::swap(variantMetrics_, spareVariantMetrics_);
  std::swap(glyphs_, spareGlyphs_);
  std::swap(glyphStyles_, spareGlyphStyles_);
  // Lets go of the previous glyphs now, so that this list does not keep bitmaps alive until the
  // next rebuild.
  spareGlyphs_.clear();
  std::swap(layout_, spareLayout_);
  AdoptImages();
  std::swap(phases_, sparePhases_);
  phaseColumns_ = columns;
  phaseRows_ = rows;
  return Succeed();
}

// Lays out and composes again from the lines and glyphs already shown, for changes that alter
// neither. Passing phases_ for reuse means that no phase is rasterised either.
textburn_status CaptionEngine::Recompose() {
  textburn_status status = Compose(lines_, metrics_, glyphs_, Shown(), &spareLayout_,
                                   /*findSpans=*/true, &spareImages_);
  if (status != TEXTBURN_OK) return status;
  status = BuildPhases(lines_, metrics_, Shown(), GlyphStyle(), phaseColumns_, phaseRows_, &phases_,
                       &sparePhases_);
  if (status != TEXTBURN_OK) return status;
  std::swap(layout_, spareLayout_);
  AdoptImages();
  std::swap(phases_, sparePhases_);
  return Succeed();
}

// Passes on only what differs from the style before. A failure may come after the font was already
// replaced; ChangeStyle then calls Undo.
textburn_status CaptionEngine::ApplyToServices(const CaptionStyle& before, bool loadFont) {
  if (loadFont) {
    const textburn_status status = services_->SetFont(style_.font, &message_);
    if (status != TEXTBURN_OK) return status;
  }
  if (style_.size != before.size) {
    const textburn_status status = services_->SetSize(style_.size, &message_);
    if (status != TEXTBURN_OK) return status;
  }
  if (style_.mono != before.mono) services_->SetMono(style_.mono);
  return TEXTBURN_OK;
}

// The one way a style setter changes style_. It applies the change, updates the services if asked,
// remakes what the Remake value calls for, and on failure restores the old style. A setter must
// therefore name a Remake that covers everything its field feeds into, or the shown images no
// longer match the style.
template <typename Change>
textburn_status CaptionEngine::ChangeStyle(Remake remake, Change change) {
  const CaptionStyle before = style_;
  change(&style_);
  textburn_status status = TEXTBURN_OK;
  const bool services = remake == Remake::kServices || remake == Remake::kFont;
  if (services) status = ApplyToServices(before, remake == Remake::kFont);
  if (status == TEXTBURN_OK) {
    switch (remake) {
      case Remake::kNothing:
        break;
      case Remake::kImages:
        status = Recompose();
        break;
      case Remake::kGlyphs:
      case Remake::kServices:
      case Remake::kFont:
        status = Rebuild();
        break;
    }
  }
  if (status != TEXTBURN_OK) {
    style_ = before;
    // Undone together with style_, because the next Rebuild reads size, font and mono from both
    // places.
    if (services) services_->Undo();
    return status;
  }
  if (services) services_->Keep();
  // Packed colours are made from style_, but their key does not contain the style's colours, so a
  // remake has to discard them. Anchor, offset and margins do not enter them.
  if (remake != Remake::kNothing)
    for (PackedColours& packed : packed_) packed.valid = false;
  return Succeed();
}

// A null pointer is accepted with length 0 and gives an empty caption. The text is decoded into
// the spare, so invalid input leaves the shown text alone.
textburn_status CaptionEngine::SetText(const char* utf8, std::size_t length) {
  if (!utf8 && length > 0) return Fail(TEXTBURN_ERROR_ARGUMENT, "text is null");
  const textburn_status status =
      DecodeUtf8(utf8 ? utf8 : "", length, kMaxCodePoints, &spareText_, &message_);
  if (status != TEXTBURN_OK) return status;
  spareMarks_.styles.clear();
  spareMarks_.styleOf.clear();
  return Rebuild(&spareText_, &spareMarks_);
}

textburn_status CaptionEngine::SetMarkup(const char* markup, std::size_t length) {
  if (!markup && length > 0) return Fail(TEXTBURN_ERROR_ARGUMENT, "markup is null");
  // Tags take room too, but not without end.
  if (length > TEXTBURN_MAX_MARKUP_BYTES)
    return Fail(TEXTBURN_ERROR_TOO_LARGE, "the markup is longer than the engine's limit of 1 MiB");
  // ParseMarkup separates the text from its styles by byte position; decoding then records in
  // offsets_ where each character starts, which joins the two again below.
  textburn_status status = ParseMarkup(markup ? markup : "", length, &marked_, &message_);
  if (status != TEXTBURN_OK) return status;
  status = DecodeUtf8(marked_.text.data(), marked_.text.size(), kMaxCodePoints, &spareText_,
                      &message_, &offsets_);
  if (status != TEXTBURN_OK) return status;
  spareMarks_.styleOf.clear();
  spareMarks_.styles.clear();
  // With a single style the marks stay empty and the caption takes the plain path.
  if (marked_.styles.size() > 1) {
    if (marked_.styles.size() > 0xFFFF)
      return Fail(TEXTBURN_ERROR_TOO_LARGE, "the markup has more than 65535 styles");
    // Each character takes the style of the run its first byte is in.
    spareMarks_.styleOf.resize(offsets_.size());
    // Both lists ascend, so one pass is enough: with runs beginning at bytes 0, 5 and 9, the
    // character at byte 7 belongs to run 1. The inner loop also steps over runs in which no
    // character begins.
    std::size_t run = 0;
    for (std::size_t c = 0; c < offsets_.size(); ++c) {
      while (run + 1 < marked_.runs.size() && marked_.runs[run + 1].begin <= offsets_[c]) ++run;
      spareMarks_.styleOf[c] = static_cast<std::uint16_t>(marked_.runs[run].style);
    }
    spareMarks_.styles = marked_.styles;
  }
  return Rebuild(&spareText_, &spareMarks_);
}

// Clears the path and face index an earlier SetFontFile left behind. SetFontFile, in turn, leaves
// the pattern in place.
textburn_status CaptionEngine::SetFont(const char* pattern) {
  if (!pattern) return Fail(TEXTBURN_ERROR_ARGUMENT, "font pattern is null");
  return ChangeStyle(Remake::kFont, [&](CaptionStyle* style) {
    style->font.pattern = pattern;
    style->font.path.clear();
    style->font.faceIndex = 0;
  });
}

textburn_status CaptionEngine::SetFontFile(const char* path, std::int32_t faceIndex) {
  if (!path || !*path) return Fail(TEXTBURN_ERROR_ARGUMENT, "font file path is empty");
  if (faceIndex < 0) return Fail(TEXTBURN_ERROR_ARGUMENT, "face index is negative");
  return ChangeStyle(Remake::kFont, [&](CaptionStyle* style) {
    style->font.path = path;
    style->font.faceIndex = faceIndex;
  });
}

textburn_status CaptionEngine::SetSize(double pixels) {
  // The negated form also refuses NaN, as in the other setters that take a double.
  if (!(pixels >= TEXTBURN_MIN_SIZE && pixels <= TEXTBURN_MAX_SIZE))
    return Fail(TEXTBURN_ERROR_ARGUMENT, kBadSize);
  return ChangeStyle(Remake::kServices, [&](CaptionStyle* style) { style->size = pixels; });
}

// Bold and italic are part of the font request, so changing them loads the font again.
textburn_status CaptionEngine::SetStyle(bool bold, bool italic) {
  return ChangeStyle(Remake::kFont, [&](CaptionStyle* style) {
    style->font.bold = bold;
    style->font.italic = italic;
  });
}

textburn_status CaptionEngine::SetLineSpacing(double factor) {
  if (!(factor >= TEXTBURN_MIN_LINE_SPACING && factor <= TEXTBURN_MAX_LINE_SPACING))
    return Fail(TEXTBURN_ERROR_ARGUMENT, kBadLineSpacing);
  // The spacing is read only when lines are laid out, so the shaped glyphs can stay.
  return ChangeStyle(Remake::kImages, [&](CaptionStyle* style) { style->spacing = factor; });
}

textburn_status CaptionEngine::SetLetterSpacing(double pixels) {
  if (!(pixels >= -TEXTBURN_MAX_LETTER_SPACING && pixels <= TEXTBURN_MAX_LETTER_SPACING))
    return Fail(TEXTBURN_ERROR_ARGUMENT, kBadLetterSpacing);
  return ChangeStyle(Remake::kGlyphs, [&](CaptionStyle* style) {
    // Kept in 26.6 pixels: 1.5 becomes 96 and -0.25 becomes -16. It changes the advances, and with
    // them where lines wrap.
    style->letterSpacing = static_cast<std::int32_t>(std::lround(pixels * 64));
  });
}

textburn_status CaptionEngine::SetWrap(textburn_wrap mode, std::int32_t width) {
  if (mode < TEXTBURN_WRAP_NONE || mode > TEXTBURN_WRAP_WORD_CHAR)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "wrap must be one of the four TEXTBURN_WRAP_ values");
  if (mode != TEXTBURN_WRAP_NONE && (width < 1 || width > TEXTBURN_MAX_WRAP_WIDTH))
    return Fail(TEXTBURN_ERROR_ARGUMENT, kBadWrapWidth);
  return ChangeStyle(Remake::kGlyphs, [&](CaptionStyle* style) {
    style->wrap = mode;
    // The width given with no wrapping is neither checked nor kept.
    style->wrapWidth = mode == TEXTBURN_WRAP_NONE ? 0 : width;
  });
}

// Mono reaches the services' rasterising, the rounding of alpha in Effective and the number of
// phases, so everything is rebuilt.
textburn_status CaptionEngine::SetMono(bool mono) {
  return ChangeStyle(Remake::kServices, [&](CaptionStyle* style) { style->mono = mono; });
}

textburn_status CaptionEngine::SetFill(textburn_rgba colour) {
  // Needs new images although only a colour changes: zero alpha removes the layer, and StyleFills
  // compares markup colours with this one.
  return ChangeStyle(Remake::kImages, [&](CaptionStyle* style) { style->colours.fill = colour; });
}

textburn_status CaptionEngine::SetOutline(double width, textburn_rgba colour) {
  if (!(width >= 0 && width <= TEXTBURN_MAX_OUTLINE))
    return Fail(TEXTBURN_ERROR_ARGUMENT, kBadOutline);
  // The colour alone can call for new glyphs, since GlyphStyle leaves the outline out when its
  // alpha is 0.
  return ChangeStyle(Remake::kGlyphs, [&](CaptionStyle* style) {
    style->outlineWidth = width;
    style->colours.outline = colour;
  });
}

textburn_status CaptionEngine::SetShadow(std::int32_t dx, std::int32_t dy, textburn_rgba colour) {
  constexpr std::int32_t kMax = TEXTBURN_MAX_SHADOW_OFFSET;
  if (dx < -kMax || dx > kMax || dy < -kMax || dy > kMax)
    return Fail(TEXTBURN_ERROR_ARGUMENT, kBadShadow);
  return ChangeStyle(Remake::kImages, [&](CaptionStyle* style) {
    style->colours.shadow = colour;
    style->shadowDx = dx;
    style->shadowDy = dy;
  });
}

// Any negative padding means no box and is stored as -1. Padding 0 is still a box, drawn right up
// to the block.
textburn_status CaptionEngine::SetBox(std::int32_t padding, textburn_rgba colour, bool perLine) {
  if (padding > TEXTBURN_MAX_BOX_PADDING) return Fail(TEXTBURN_ERROR_ARGUMENT, kBadBox);
  return ChangeStyle(Remake::kImages, [&](CaptionStyle* style) {
    style->colours.box = colour;
    style->boxPadding = padding < 0 ? -1 : padding;
    style->boxPerLine = perLine;
  });
}

// Place splits the value into a column and a row of three, so the check here keeps both within 0
// to 2. Nothing is remade, as the position is worked out at each paint.
textburn_status CaptionEngine::SetAnchor(textburn_anchor anchor) {
  if (anchor < TEXTBURN_ANCHOR_TOP_LEFT || anchor > TEXTBURN_ANCHOR_BOTTOM_RIGHT)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "anchor must be one of the nine TEXTBURN_ANCHOR_ values");
  return ChangeStyle(Remake::kNothing, [&](CaptionStyle* style) { style->anchor = anchor; });
}

textburn_status CaptionEngine::SetOffset(std::int32_t dx, std::int32_t dy) {
  return ChangeStyle(Remake::kNothing, [&](CaptionStyle* style) {
    style->offsetX = dx;
    style->offsetY = dy;
  });
}

// Taken without a range check, negative values included; Place adds them up in 64 bits.
textburn_status CaptionEngine::SetMargins(std::int32_t left, std::int32_t top, std::int32_t right,
                                          std::int32_t bottom) {
  return ChangeStyle(Remake::kNothing, [&](CaptionStyle* style) {
    style->marginLeft = left;
    style->marginTop = top;
    style->marginRight = right;
    style->marginBottom = bottom;
  });
}

textburn_status CaptionEngine::SetAlign(textburn_align align) {
  if (align < TEXTBURN_ALIGN_LEFT || align > TEXTBURN_ALIGN_RIGHT)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "alignment must be left, centre or right");
  return ChangeStyle(Remake::kImages, [&](CaptionStyle* style) { style->align = align; });
}

// Finds the block's top left corner. With a frame 1920 wide, margins of 40 and a block of 301, the
// middle column gives 40 + 920 - 150 = 810, and the right column gives 40 + 1840 - 301 = 1579,
// which ends at 1880.
CaptionEngine::Point CaptionEngine::Place(std::int32_t frameWidth, std::int32_t frameHeight) const {
  const int column = static_cast<int>(style_.anchor) % 3;
  const int row = static_cast<int>(style_.anchor) / 3;
  const std::int64_t left = style_.marginLeft;
  const std::int64_t right = std::int64_t{frameWidth} - style_.marginRight;
  const std::int64_t top = style_.marginTop;
  const std::int64_t bottom = std::int64_t{frameHeight} - style_.marginBottom;
  Point point;
  point.x = left + FloorHalf(column * (right - left)) -
            FloorHalf(column * std::int64_t{layout_.width}) + style_.offsetX;
  point.y = top + FloorHalf(row * (bottom - top)) - FloorHalf(row * std::int64_t{layout_.height}) +
            style_.offsetY;
  return point;
}

textburn_status CaptionEngine::SetMotion(MotionProperty property, const char* source) {
  // Kept because ReachPhases restores it when the phases the new motion needs cannot be built.
  const CaptionMotion previous = motion_;
  if (!motion_.Set(property, source, &message_)) return TEXTBURN_ERROR_EXPRESSION;
  return ReachPhases(previous);
}

textburn_status CaptionEngine::SetPosition(double x, double y) {
  if (std::isinf(x) || std::isinf(y))
    return Fail(TEXTBURN_ERROR_ARGUMENT, "the position must be finite (or NaN for none)");
  // A copy only when the grid of phases changes, so a position changing every frame does not
  // allocate.
  const bool grid = motion_.Get(MotionProperty::kX).empty() != std::isnan(x) ||
                    motion_.Get(MotionProperty::kY).empty() != std::isnan(y);
  // An axis changes the grid only when it gains or loses its source. Going from 12.5 to 13 leaves
  // the phases as they are, while going from none (NaN) to 12.5 may need new ones.
  if (!grid) {
    motion_.SetConstant(MotionProperty::kX, x);
    motion_.SetConstant(MotionProperty::kY, y);
    return Succeed();
  }
  const CaptionMotion previous = motion_;
  motion_.SetConstant(MotionProperty::kX, x);
  motion_.SetConstant(MotionProperty::kY, y);
  return ReachPhases(previous);
}

textburn_status CaptionEngine::SetOpacity(double opacity) {
  if (!(opacity >= 0 && opacity <= 1))
    return Fail(TEXTBURN_ERROR_ARGUMENT, "opacity must be 0 to 1");
  // The opacity is applied while painting, so no images are remade.
  motion_.SetConstant(MotionProperty::kAlpha, opacity);
  return Succeed();
}

textburn_status CaptionEngine::SetPhases(std::int32_t columns, std::int32_t rows) {
  if (columns < 1 || columns > kMaxPhases || rows < 1 || rows > kMaxPhases)
    return Fail(TEXTBURN_ERROR_ARGUMENT,
                "phases must be 1 to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_PHASES) " across and down");
  // Each axis may be within its limit while the product is not, and it is the product that counts:
  // 4 by 4 can take 15 sets of glyphs and images besides the unshifted one.
  if (columns * rows > kMaxPhaseSets)
    return Fail(TEXTBURN_ERROR_ARGUMENT,
                "phases across times phases down must be at most " TEXTBURN_STRINGIFY(
                    TEXTBURN_MAX_PHASE_SETS));
  const CaptionMotion previous = motion_;
  motion_.SetPhases(columns, rows);
  return ReachPhases(previous);
}

// Called after motion_ has changed, to bring the built phases in line with it. An unchanged grid
// costs nothing. A new one is rasterised afresh, since each set's glyphs are made for their own
// shift.
textburn_status CaptionEngine::ReachPhases(const CaptionMotion& previous) {
  const std::int32_t columns = motion_.PhaseColumns(style_.mono);
  const std::int32_t rows = motion_.PhaseRows(style_.mono);
  if (columns == phaseColumns_ && rows == phaseRows_) return Succeed();
  const textburn_status status =
      BuildPhases(lines_, metrics_, Shown(), GlyphStyle(), columns, rows, nullptr, &sparePhases_);
  if (status != TEXTBURN_OK) {
    motion_ = previous;
    return status;
  }
  std::swap(phases_, sparePhases_);
  phaseColumns_ = columns;
  phaseRows_ = rows;
  return Succeed();
}

// Only records the time; the motion is evaluated when the caption is next painted or measured.
textburn_status CaptionEngine::SetTime(std::int64_t frame, double seconds) {
  if (!std::isfinite(seconds)) return Fail(TEXTBURN_ERROR_ARGUMENT, "the time must be finite");
  motion_.SetTime(frame, seconds);
  return Succeed();
}

// Paint, GetExtent and GetBlock all come here, so what is measured is where the caption is painted
// at the same time and frame size.
Pose CaptionEngine::PoseIn(std::int32_t frameWidth, std::int32_t frameHeight) const {
  const Point anchored = Place(frameWidth, frameHeight);
  return motion_.Evaluate(frameWidth, frameHeight, layout_.width, layout_.height, anchored.x,
                          anchored.y, style_.mono);
}

// Gives the rectangle the images cover, taken from the phase a paint would use. It stays all zero
// when the caption is hidden or has nothing to draw.
textburn_status CaptionEngine::GetExtent(std::int32_t frameWidth, std::int32_t frameHeight,
                                         textburn_rect* extent) {
  if (!extent) return Fail(TEXTBURN_ERROR_ARGUMENT, "extent is null");
  if (frameWidth <= 0 || frameHeight <= 0)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "frame size must be positive");
  *extent = textburn_rect{};
  const Pose pose = PoseIn(frameWidth, frameHeight);
  if (!pose.visible) return Succeed();
  const textburn_rect& own = ImagesAt(pose.phaseX, pose.phaseY).extent;
  if (own.width > 0 && own.height > 0) {
    const Point origin{pose.x, pose.y};
    extent->x = Clamp(origin.x + own.x);
    extent->y = Clamp(origin.y + own.y);
    extent->width = own.width;
    extent->height = own.height;
  }
  return Succeed();
}

// Gives the laid-out block rather than the drawn pixels, so an outline or a shadow reaching past
// it is not counted.
textburn_status CaptionEngine::GetBlock(std::int32_t frameWidth, std::int32_t frameHeight,
                                        textburn_rect* block) {
  if (!block) return Fail(TEXTBURN_ERROR_ARGUMENT, "block is null");
  if (frameWidth <= 0 || frameHeight <= 0)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "frame size must be positive");
  *block = textburn_rect{};
  const Pose pose = PoseIn(frameWidth, frameHeight);
  // An empty text still has a layout, but is reported as an empty rectangle.
  if (!pose.visible || text_.codePoints.empty()) return Succeed();
  block->x = Clamp(pose.x);
  block->y = Clamp(pose.y);
  block->width = layout_.width;
  block->height = layout_.height;
  return Succeed();
}

// Finds or makes the colours converted for this kind of target. The opacity is in the key, so a
// fade packs again at each new value, and slots are replaced in turn. The reference holds until
// its slot is reused or invalidated.
const CaptionEngine::PackedColours& CaptionEngine::ColoursFor(const BlendTarget& target,
                                                              std::uint8_t opacity) {
  TargetKey key;
  key.opacity = opacity;
  key.format = target.frame.format;
  key.matrix = target.matrix;
  key.range = target.frame.range;
  key.paletteIndex = target.frame.palette_index;
  key.encoding = target.encoding;
  for (const PackedColours& packed : packed_)
    if (packed.valid && packed.key == key) return packed;
  PackedColours& slot = packed_[nextPacked_];
  nextPacked_ = (nextPacked_ + 1) % packed_.size();
  slot.key = key;
  slot.layer[LayerIndex(Layer::kBox)] =
      PackBlendColour(target, Effective(style_.colours.box, opacity));
  slot.layer[LayerIndex(Layer::kShadow)] =
      PackBlendColour(target, Effective(style_.colours.shadow, opacity));
  slot.layer[LayerIndex(Layer::kOutline)] =
      PackBlendColour(target, Effective(style_.colours.outline, opacity));
  slot.layer[LayerIndex(Layer::kFill)] =
      PackBlendColour(target, Effective(style_.colours.fill, opacity));
  // Serves shifted images too, since their colour lists are made from the same styles as images_.
  // The room was made in AdoptImages.
  for (std::size_t i = 0; i < images_.colours.size(); ++i)
    slot.runs[i] = PackBlendColour(target, Effective(images_.colours[i], opacity));
  slot.valid = true;
  return slot;
}

// Checks the frame's fields before anything is packed or written. A missing palette passes here,
// because a caption with only a fill can do without it; PaletteColours decides.
textburn_status CaptionEngine::PrepareTarget(const textburn_frame& frame, unsigned planes,
                                             BlendTarget* target) {
  if (frame.matrix < TEXTBURN_MATRIX_AUTO || frame.matrix > TEXTBURN_MATRIX_BT2020)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "the frame's matrix is none of TEXTBURN_MATRIX_");
  if (frame.range != TEXTBURN_RANGE_LIMITED && frame.range != TEXTBURN_RANGE_FULL)
    return Fail(TEXTBURN_ERROR_ARGUMENT, "the frame's range is none of TEXTBURN_RANGE_");
  if (frame.format == TEXTBURN_FORMAT_PAL8 &&
      (frame.palette_index < 0 || frame.palette_index > 255))
    return Fail(TEXTBURN_ERROR_ARGUMENT, "the palette index must be 0 to 255");
  if (frame.format == TEXTBURN_FORMAT_PAL8 && frame.palette &&
      (frame.palette_entries < 1 || frame.palette_entries > 256))
    return Fail(TEXTBURN_ERROR_ARGUMENT, "the palette must have 1 to 256 entries");
  // Stands unless PrepareBlendTarget gives a more exact reason.
  const char* reason = "the frame cannot be painted";
  const textburn_status status = PrepareBlendTarget(frame, planes, target, &reason);
  if (status != TEXTBURN_OK) return Fail(status, reason);
  return TEXTBURN_OK;
}

// The frame is checked before the early returns, so an unsuitable one is refused even while the
// caption is empty or hidden.
textburn_status CaptionEngine::Paint(const textburn_frame& frame, unsigned planes) {
  BlendTarget target;
  const textburn_status status = PrepareTarget(frame, planes, &target);
  if (status != TEXTBURN_OK) return status;
  if (frame.format == TEXTBURN_FORMAT_PAL8 && !style_.mono)
    return Fail(TEXTBURN_ERROR_FORMAT,
                "8-bit palette frames take mono captions only (textburn_caption_set_mono)");
  if (images_.images.empty()) return Succeed();
  const Pose pose = PoseIn(frame.width, frame.height);
  if (!pose.visible) return Succeed();
  CaptionImages& shown = ShownImages(pose.phaseX, pose.phaseY);
  const PackedColours& packed = ColoursFor(target, pose.opacity);
  // A copy, because the palette entries chosen below hold for this frame's palette and must not
  // reach the cached colours.
  std::array<BlendColour, 4> colours = packed.layer;
  if (frame.format == TEXTBURN_FORMAT_PAL8) {
    const textburn_status palette = PaletteColours(target, shown, pose.opacity, &colours);
    if (palette != TEXTBURN_OK) return palette;
  }
  const Point origin{pose.x, pose.y};
  // Counts only calls that include the first plane, so a frame painted plane by plane counts once.
  // It stops at 2, as Rebuild only asks whether the images served exactly one frame.
  if (paintsOfImages_ < 2 && (target.planes & 1u) != 0) ++paintsOfImages_;
  for (const LayerImage& layer : shown.images) {
    if (layer.layer == Layer::kColour) {
      PaintColours(target, shown, layer.colourImage, origin, pose.opacity);
      continue;
    }
    // Moved on a copy: the stored position is relative to the block and is needed again for the
    // next frame.
    CoverageImage image = layer.image;
    image.x = Clamp(origin.x + image.x);
    image.y = Clamp(origin.y + image.y);
    image.mono = style_.mono;
    // A colour of 0 takes its layer's colour; 3 takes runs[2].
    BlendImage(target, image,
               layer.colour ? packed.runs[layer.colour - 1] : colours[LayerIndex(layer.layer)]);
  }
  return Succeed();
}

// Goes through the const version so that the choice of phase is made in one place. The cast is
// sound because this engine is not const here, and PaintColours needs to store packed pixels in
// the images.
CaptionImages& CaptionEngine::ShownImages(std::int32_t phaseX, std::int32_t phaseY) {
  return const_cast<CaptionImages&>(std::as_const(*this).ImagesAt(phaseX, phaseY));
}

// Unlike ColoursFor, the key leaves the opacity out and hands it to Blend, so a fade does not
// convert the pixels again.
void CaptionEngine::PaintColours(const BlendTarget& target, CaptionImages& images,
                                 const ColourImage& colours, const Point& origin,
                                 std::uint8_t opacity) {
  ColourPackKey key;
  key.format = target.frame.format;
  key.matrix = target.matrix;
  key.range = target.frame.range;
  key.paletteIndex = target.frame.palette_index;
  key.encoding = target.encoding;
  // Packed into the room the images were made with, when a paint first meets this kind of
  // target: a colour glyph's pixels are converted once, not per frame.
  if (!images.packedValid || !(images.packedFor == key)) {
    images.colourPack.Pack(target, colours);
    images.packedFor = key;
    images.packedValid = true;
  }
  ColourImage placed = colours;
  placed.x = Clamp(origin.x + colours.x);
  placed.y = Clamp(origin.y + colours.y);
  images.colourPack.Blend(target, placed, opacity);
}

// On a palette frame the fill uses the frame's own entry, and each other layer the entry nearest
// to its colour. It runs before anything is blended, so a refusal leaves the frame untouched.
textburn_status CaptionEngine::PaletteColours(const BlendTarget& target,
                                              const CaptionImages& images, std::uint8_t opacity,
                                              std::array<BlendColour, 4>* colours) {
  const textburn_frame& frame = target.frame;
  for (const LayerImage& layer : images.images) {
    if (layer.layer == Layer::kFill || layer.layer == Layer::kColour) continue;
    if (!frame.palette)
      return Fail(TEXTBURN_ERROR_FORMAT,
                  "an 8-bit palette frame without its palette takes the fill alone: an outline, "
                  "shadow or box would be the fill's entry too (textburn_frame.palette)");
    const textburn_rgba colour = Effective(layer.layer == Layer::kBox      ? style_.colours.box
                                           : layer.layer == Layer::kShadow ? style_.colours.shadow
                                                                           : style_.colours.outline,
                                           opacity);
    const int r = static_cast<int>(colour >> 24), g = static_cast<int>(colour >> 16 & 0xFF),
              b = static_cast<int>(colour >> 8 & 0xFF);
    std::int32_t nearest = 0;
    std::int32_t best = INT32_MAX;
    for (std::int32_t i = 0; i < frame.palette_entries; ++i) {
      // Palette entries hold red from bit 16, whereas the caption's colours hold it from bit 24.
      const int dr = static_cast<int>(frame.palette[i] >> 16 & 0xFF) - r;
      const int dg = static_cast<int>(frame.palette[i] >> 8 & 0xFF) - g;
      const int db = static_cast<int>(frame.palette[i] & 0xFF) - b;
      const std::int32_t distance = dr * dr + dg * dg + db * db;
      // Squared distances reach at most 3 * 255 * 255 = 195075. For pure red, black is 65025 away
      // and 0xF00000 only 225. On a tie the lower index stays.
      if (distance < best) {
        best = distance;
        nearest = i;
      }
    }
    // PackBlendColour takes the entry from the frame, so a copy of the target carries the chosen
    // one.
    BlendTarget entry = target;
    entry.frame.palette_index = nearest;
    (*colours)[LayerIndex(layer.layer)] = PackBlendColour(entry, colour);
  }
  return TEXTBURN_OK;
}

// Checks the whole list before the callers blend or keep any of it, so one bad image does not
// leave a frame half painted.
textburn_status CaptionEngine::CheckImages(const textburn_image* images, std::size_t count) {
  if (!images && count > 0) return Fail(TEXTBURN_ERROR_ARGUMENT, "images is null");
  for (std::size_t i = 0; i < count; ++i) {
    const textburn_image& given = images[i];
    if (given.width < 0 || given.height < 0)
      return Fail(TEXTBURN_ERROR_ARGUMENT, "an image has a negative size");
    // Skipped before the coverage check, so an empty image may have a null pointer. It also keeps
    // the height above 0 for the division below.
    if (given.width == 0 || given.height == 0) continue;
    if (!given.coverage) return Fail(TEXTBURN_ERROR_ARGUMENT, "an image has no coverage");
    // Not negated (the most negative stride has no positive), and only strides that reach the
    // last row with an address of the image's.
    const std::uint64_t magnitude = given.stride < 0 ? 0 - static_cast<std::uint64_t>(given.stride)
                                                     : static_cast<std::uint64_t>(given.stride);
    // Width 100 with stride -128 passes, bottom-up rows included, while stride 64 is refused.
    // Stride 0 is let through for any width.
    if (given.stride != 0 && magnitude < static_cast<std::uint64_t>(given.width))
      return Fail(TEXTBURN_ERROR_ARGUMENT, "an image's stride is less than its width");
    if (magnitude > static_cast<std::uint64_t>(PTRDIFF_MAX) / static_cast<unsigned>(given.height))
      return Fail(TEXTBURN_ERROR_ARGUMENT, "an image's stride is too long to reach its rows");
  }
  return TEXTBURN_OK;
}

namespace {

// Carries over the address and stride as given; no coverage bytes are copied here.
CoverageImage ImageOf(const textburn_image& given) {
  CoverageImage image;
  image.coverage = given.coverage;
  image.width = given.width;
  image.height = given.height;
  image.stride = given.stride;
  image.x = given.x;
  image.y = given.y;
  return image;
}

}  // namespace

// Blends the caller's images directly, without the caption. Their colours are packed as given, so
// the caption's opacity, mono setting and position play no part.
textburn_status CaptionEngine::BlendImages(const textburn_frame& frame,
                                           const textburn_image* images, std::size_t count,
                                           unsigned planes) {
  if (!images && count > 0) return Fail(TEXTBURN_ERROR_ARGUMENT, "images is null");
  BlendTarget target;
  textburn_status status = PrepareTarget(frame, planes, &target);
  if (status != TEXTBURN_OK) return status;
  if (frame.format == TEXTBURN_FORMAT_PAL8)
    return Fail(TEXTBURN_ERROR_FORMAT, "8-bit palette frames take mono captions only");
  status = CheckImages(images, count);
  if (status != TEXTBURN_OK) return status;
  for (std::size_t i = 0; i < count; ++i) {
    const textburn_image& given = images[i];
    if (given.width == 0 || given.height == 0) continue;
    BlendImage(target, ImageOf(given), PackBlendColour(target, given.colour));
  }
  return Succeed();
}

// Keeps images for BlendKeptImages and finds their spans once instead of at each frame. A count of
// 0 empties the list.
textburn_status CaptionEngine::KeepImages(const textburn_image* images, std::size_t count) {
  const textburn_status status = CheckImages(images, count);
  if (status != TEXTBURN_OK) return status;
  // Built aside, so that a failure to allocate keeps the images kept before.
  std::vector<KeptImage> kept;
  // Room for the full count means that adding an image does not move those already made.
  kept.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const textburn_image& given = images[i];
    if (given.width == 0 || given.height == 0) continue;
    KeptImage& image = kept.emplace_back();
    image.image = ImageOf(given);
    image.colour = given.colour;
    FindCoverageSpans(&image.image, &image.spans, &image.rows);
  }
  // The previous images end up in the local vector and are released on return.
  kept_.swap(kept);
  return Succeed();
}

// The images were checked when they were kept, so only the frame is checked here. Colours are
// packed on each call, as the target may differ from the last one.
textburn_status CaptionEngine::BlendKeptImages(const textburn_frame& frame, unsigned planes) {
  BlendTarget target;
  const textburn_status status = PrepareTarget(frame, planes, &target);
  if (status != TEXTBURN_OK) return status;
  if (frame.format == TEXTBURN_FORMAT_PAL8)
    return Fail(TEXTBURN_ERROR_FORMAT, "8-bit palette frames take mono captions only");
  for (const KeptImage& image : kept_) {
    BlendImage(target, image.image, PackBlendColour(target, image.colour));
  }
  return Succeed();
}

}  // namespace textburn::caption
