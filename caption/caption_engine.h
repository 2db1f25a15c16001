// One caption: its text, font, style and placement, the shaped lines and rasterised glyphs of
// them, and the coverage images and packed colours that painting needs. Setters shape,
// rasterise and build images (and may allocate); painting only places the prepared images and
// blends them. A setter that fails leaves the caption as it was.
#ifndef TEXTBURN_CAPTION_CAPTION_ENGINE_H
#define TEXTBURN_CAPTION_CAPTION_ENGINE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "caption/caption_images.h"
#include "caption/caption_style.h"
#include "caption/glyph_cache.h"
#include "caption/layout.h"
#include "caption/markup.h"
#include "caption/motion.h"
#include "caption/text_services.h"
#include "caption/utf8_text.h"
#include "compose/coverage/coverage_blend.h"
#include "textburn/caption.h"

namespace textburn::caption {

// The setters' limits are caption.h's (TEXTBURN_MAX_...), which the front-ends read too.
// Room for credits of a few hundred lines; characters and line breaks counted together.
constexpr std::size_t kMaxCodePoints = TEXTBURN_CAPTION_MAX_TEXT;
constexpr std::size_t kDefaultCacheBudget = std::size_t{4} << 20;
// Glyph pixels one caption may hold (a glyph counted as a square of twice its size).
constexpr std::int64_t kMaxGlyphPixels = std::int64_t{1} << 28;

class CaptionEngine {
 public:
  // The engine with the default font, or null with `message`.
  static std::unique_ptr<CaptionEngine> Create(std::string* message);
  explicit CaptionEngine(std::unique_ptr<TextServices> services);

  textburn_status SetText(const char* utf8, std::size_t length);
  textburn_status SetMarkup(const char* markup, std::size_t length);
  textburn_status SetFont(const char* pattern);
  textburn_status SetFontFile(const char* path, std::int32_t faceIndex);
  const char* Substitute() const { return services_->Substitute(); }
  textburn_status SetSize(double pixels);
  textburn_status SetStyle(bool bold, bool italic);
  textburn_status SetLineSpacing(double factor);
  textburn_status SetLetterSpacing(double pixels);
  textburn_status SetWrap(textburn_wrap mode, std::int32_t width);
  textburn_status SetMono(bool mono);
  textburn_status SetFill(textburn_rgba colour);
  textburn_status SetOutline(double width, textburn_rgba colour);
  textburn_status SetShadow(std::int32_t dx, std::int32_t dy, textburn_rgba colour);
  textburn_status SetBox(std::int32_t padding, textburn_rgba colour, bool perLine);
  textburn_status SetAnchor(textburn_anchor anchor);
  textburn_status SetOffset(std::int32_t dx, std::int32_t dy);
  textburn_status SetMargins(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom);
  textburn_status SetAlign(textburn_align align);
  // An expression of time that places, fades or shows the caption; null or "" removes it.
  textburn_status SetMotion(MotionProperty property, const char* source);
  textburn_status SetTime(std::int64_t frame, double seconds);
  // The block's top-left corner at x, y (NaN: that axis placed by the anchor again), and the
  // opacity; each in place of its expression, without allocating once the phases are made.
  textburn_status SetPosition(double x, double y);
  textburn_status SetOpacity(double opacity);
  // The phases of a pixel each axis placed by an expression is rounded to.
  textburn_status SetPhases(std::int32_t columns, std::int32_t rows);

  textburn_status GetExtent(std::int32_t frameWidth, std::int32_t frameHeight,
                            textburn_rect* extent);
  textburn_status GetBlock(std::int32_t frameWidth, std::int32_t frameHeight, textburn_rect* block);
  // `planes`: the frame's planes written (bit p for plane p), as BlendTarget::planes.
  textburn_status Paint(const textburn_frame& frame, unsigned planes = kAllPlanes);
  textburn_status BlendImages(const textburn_frame& frame, const textburn_image* images,
                              std::size_t count, unsigned planes = kAllPlanes);
  // Keeps the images, each with its spans found once, for BlendKeptImages: for images that
  // stay the same over many frames (libass's while it reports no change). Allocates.
  textburn_status KeepImages(const textburn_image* images, std::size_t count);
  textburn_status BlendKeptImages(const textburn_frame& frame, unsigned planes = kAllPlanes);

  const char* LastError() const { return message_.c_str(); }
  // For the API's boundary: records a failure of the call in progress.
  textburn_status Fail(textburn_status status, const char* message);

  // What tests observe: how many glyphs were rasterised, the cache, the prepared images.
  std::uint64_t rasterisations() const { return rasterisations_; }
  const GlyphCache& cache() const { return cache_; }
  void SetCacheBudget(std::size_t bytes);
  const CaptionImages& images() const { return images_; }
  const BlockLayout& layout() const { return layout_; }
  const std::vector<ShapedLine>& lines() const { return lines_; }
  // The characters (code points of the text) each of lines() was shaped from.
  const std::vector<LineRange>& lineRanges() const { return ranges_; }
  const CaptionStyle& style() const { return style_; }
  // The images painted at a sub-pixel phase (phases right and down).
  const CaptionImages& ImagesAt(std::int32_t phaseX, std::int32_t phaseY) const;

 private:
  struct TargetKey {
    textburn_format format = TEXTBURN_FORMAT_BGRX;
    textburn_matrix matrix = TEXTBURN_MATRIX_AUTO;
    textburn_range range = TEXTBURN_RANGE_LIMITED;
    std::int32_t paletteIndex = 0;
    ColourEncoding encoding;
    std::uint8_t opacity = 255;
    bool operator==(const TargetKey& other) const {
      return format == other.format && matrix == other.matrix && range == other.range &&
             paletteIndex == other.paletteIndex && encoding == other.encoding &&
             opacity == other.opacity;
    }
  };
  // Colours packed for one kind of target, so a colour is converted once, not per paint.
  struct PackedColours {
    TargetKey key;
    bool valid = false;
    std::array<BlendColour, 4> layer;  // by Layer
    std::vector<BlendColour> runs;     // by CaptionImages::colours, sized with the images
  };
  // The styles of a marked text: each code point's index into `styles` (none for plain text).
  struct TextMarks {
    std::vector<MarkupStyle> styles;
    std::vector<std::uint16_t> styleOf;
  };
  // What a text's styles come to with the caption's own: per style, its font variant and letter
  // spacing; the variants to load; per code point, the same for shaping.
  struct ResolvedMarks {
    std::vector<std::uint16_t> variantOf;
    std::vector<std::int32_t> spacingOf;
    std::vector<FontVariant> variants;
    std::vector<std::uint16_t> charVariants;
    std::vector<std::int32_t> charSpacing;
  };
  // The styles of shaped lines, as their images are made: per glyph, the style of the character
  // it was shaped from; per variant, its metrics (0 the caption's font).
  struct Styling {
    const std::vector<std::uint16_t>* glyphStyles = nullptr;
    const TextMarks* marks = nullptr;
    const std::vector<FontMetrics>* variantMetrics = nullptr;
    const ResolvedMarks* resolved = nullptr;
  };
  struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
  };
  // The caption rasterised at one sub-pixel phase.
  struct PhaseSet {
    std::vector<std::shared_ptr<const CachedGlyph>> glyphs;
    CaptionImages images;
  };

  textburn_status Succeed();
  // The checks BlendImages and KeepImages make of the images given.
  textburn_status CheckImages(const textburn_image* images, std::size_t count);
  // Shapes and rasterises `text` (styled by `marks`) with the services' current font, then lays
  // it out; on success the result (and the text, when it is another) becomes the caption's.
  textburn_status Rebuild(DecodedText* text, TextMarks* marks);
  textburn_status Rebuild() { return Rebuild(&text_, &marks_); }
  textburn_status Resolve(const TextMarks& marks, ResolvedMarks* resolved);
  // Shapes the text's paragraphs into spareLines_ (and their ranges into spareRanges_), each
  // wrapped at the caption's width into as many lines as it takes.
  textburn_status ShapeLines(const DecodedText& text, const TextMarks& marks,
                             const ResolvedMarks& resolved);
  textburn_status ShapeRange(const DecodedText& text, const ResolvedMarks& resolved, bool styled,
                             const LineRange& range, std::size_t n);
  Styling Shown() const { return {&glyphStyles_, &marks_, &variantMetrics_, &resolved_}; }
  // The run colours and decorations of the shaped glyphs, for the images.
  void StyleFills(const std::vector<ShapedLine>& lines, const BlockLayout& layout,
                  const Styling& styling, FillColours* fills);
  // Takes the spare images as the caption's, with room for their run colours' packing.
  void AdoptImages();
  // Lays out and builds images again from the shaped lines and glyphs held.
  textburn_status Recompose();
  textburn_status Compose(const std::vector<ShapedLine>& lines, const FontMetrics& metrics,
                          const std::vector<std::shared_ptr<const CachedGlyph>>& glyphs,
                          const Styling& styling, BlockLayout* layout, bool findSpans,
                          CaptionImages* images, std::int32_t phaseX = 0, std::int32_t phaseY = 0,
                          std::int32_t columns = kPhases, std::int32_t rows = kPhases);
  // Rasterises (or finds in the cache) every glyph of `lines` in `style`, in order.
  textburn_status RasteriseGlyphs(const std::vector<ShapedLine>& lines, const RasterStyle& style,
                                  std::vector<std::shared_ptr<const CachedGlyph>>* glyphs);
  // Makes the caption at every phase of a grid of `columns` by `rows` but phase 0 (images_),
  // into `out`: glyphs rasterised again, or with `reuse` taken from it.
  textburn_status BuildPhases(const std::vector<ShapedLine>& lines, const FontMetrics& metrics,
                              const Styling& styling, const RasterStyle& style,
                              std::int32_t columns, std::int32_t rows,
                              const std::vector<PhaseSet>* reuse, std::vector<PhaseSet>* out);
  // The style the caption's glyphs are rasterised in at phase 0.
  RasterStyle GlyphStyle() const;
  // What a change of style makes again before it is kept.
  enum class Remake {
    kNothing,   // where the block goes: read by each paint
    kImages,    // the layout and images, from the shaped lines and glyphs held
    kGlyphs,    // the glyphs (their raster style), shaped again
    kServices,  // the services' size or mode, then the glyphs
    kFont,      // the font loaded again, then as kServices
  };
  // The one way the style changes: `change` edits a copy of it, the caption is made again as
  // `remake` says, and the copy is kept; when that fails the style (and the services) stay as
  // they were and the caption with them.
  template <typename Change>
  textburn_status ChangeStyle(Remake remake, Change change);
  // Hands the services the size and mode `style_` asks where `before` differs, and its font
  // with `loadFont` (a file given again is read again).
  textburn_status ApplyToServices(const CaptionStyle& before, bool loadFont);
  ImageStyle Style() const;
  textburn_rgba Effective(textburn_rgba colour, std::uint8_t opacity) const;
  const PackedColours& ColoursFor(const BlendTarget& target, std::uint8_t opacity);
  Point Place(std::int32_t frameWidth, std::int32_t frameHeight) const;
  Pose PoseIn(std::int32_t frameWidth, std::int32_t frameHeight) const;
  // Makes the phases the motion now reaches; on failure the motion goes back to `previous`.
  textburn_status ReachPhases(const CaptionMotion& previous);
  textburn_status PrepareTarget(const textburn_frame& frame, unsigned planes, BlendTarget* target);
  // The images of a phase, whose colour image a paint packs for its target.
  CaptionImages& ShownImages(std::int32_t phaseX, std::int32_t phaseY);
  // Blends the caption's colour glyphs at `origin`, packing them first for a new kind of
  // target.
  void PaintColours(const BlendTarget& target, CaptionImages& images, const ColourImage& colours,
                    const Point& origin, std::uint8_t opacity);
  // For an 8-bit palette frame: each layer but the fill in the palette's entry nearest its
  // colour; refused when the frame has no palette and such a layer is shown.
  textburn_status PaletteColours(const BlendTarget& target, const CaptionImages& images,
                                 std::uint8_t opacity, std::array<BlendColour, 4>* colours);

  std::unique_ptr<TextServices> services_;
  GlyphCache cache_{kDefaultCacheBudget};
  std::uint64_t rasterisations_ = 0;
  std::string message_;

  // What KeepImages keeps: each image with its spans (the coverage stays the caller's).
  struct KeptImage {
    CoverageImage image;
    textburn_rgba colour = 0;
    std::vector<CoverageSpan> spans;
    std::vector<std::uint32_t> rows;
  };
  std::vector<KeptImage> kept_;

  CaptionStyle style_;

  // What is shown, and the spares the next change is built in (kept for their capacity).
  DecodedText text_, spareText_;
  TextMarks marks_, spareMarks_;
  ResolvedMarks resolved_, spareResolved_;
  std::vector<std::size_t> offsets_;
  std::vector<LineRange> ranges_, spareRanges_;  // the characters of each shaped line
  // Room for wrapping a paragraph.
  std::vector<std::int32_t> charAdvance_;
  std::vector<std::uint8_t> clusterStart_, hangs_, breakBefore_;
  std::vector<LineRange> wrapped_;
  MarkedText marked_;
  std::vector<std::uint16_t> glyphStyles_, spareGlyphStyles_;
  std::vector<FontMetrics> variantMetrics_, spareVariantMetrics_;
  FillColours fills_;                    // kept for its room
  std::vector<std::uint16_t> colourOf_;  // per style, its run colour
  std::vector<ShapedLine> lines_, spareLines_;
  FontMetrics metrics_, spareMetrics_;
  std::vector<std::shared_ptr<const CachedGlyph>> glyphs_, spareGlyphs_;
  BlockLayout layout_, spareLayout_;
  CaptionImages images_, spareImages_;
  // Frames images_ was painted into since they were made, counted to 2 (a frame painted plane
  // by plane counts at its first plane).
  std::int32_t paintsOfImages_ = 0;
  // The other phases a moving caption is painted at, by phaseY * phaseColumns_ + phaseX (the
  // first, phase 0, unused: that is images_); made with images_, so a caption that only moves
  // or fades is never rasterised again.
  CaptionMotion motion_;
  std::vector<PhaseSet> phases_, sparePhases_;
  std::int32_t phaseColumns_ = 1;
  std::int32_t phaseRows_ = 1;

  std::array<PackedColours, 4> packed_;
  std::size_t nextPacked_ = 0;
};

}  // namespace textburn::caption

#endif
