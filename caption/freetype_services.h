// The Linux text services: fontconfig finds fonts and their fallbacks, FreeType loads and
// rasterises them, HarfBuzz shapes (its font made from the same FT_Face, so both agree on
// metrics) and FriBidi orders. One instance per caption, with its own FreeType library, so
// captions on different threads share nothing.
#ifndef TEXTBURN_CAPTION_FREETYPE_SERVICES_H
#define TEXTBURN_CAPTION_FREETYPE_SERVICES_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "caption/bidi.h"
#include "caption/font_fallback.h"
#include "caption/font_loader.h"
#include "caption/ft_handles.h"
#include "caption/glyph_rasteriser.h"
#include "caption/line_breaks.h"
#include "caption/shaper.h"
#include "caption/text_services.h"

namespace textburn::caption {

class FreeTypeServices final : public TextServices {
 public:
  // Check ok() before use.
  FreeTypeServices();
  bool ok() const { return library_ && stroker_ && shaper_.ok(); }

  textburn_status SetFont(const FontRequest& request, std::string* message) override;
  void Keep() override;
  void Undo() override;
  const char* Substitute() const override;
  textburn_status SetSize(double pixels, std::string* message) override;
  void SetMono(bool mono) override;
  FontMetrics Metrics() const override;
  textburn_status SetVariants(const std::vector<FontVariant>& variants,
                              std::string* message) override;
  FontMetrics VariantMetrics(std::uint16_t variant) const override;
  RasterStyle FaceStyle(std::uint32_t id) const override;
  RasterStyle Style() const override;
  textburn_status ShapeLine(const char32_t* text, std::size_t count, std::int32_t letterSpacing,
                            const CharStyles& styles, ShapedLine* line,
                            std::string* message) override;
  void FindBreaks(const char32_t* text, std::size_t count,
                  std::vector<std::uint8_t>* breakBefore) override {
    breaks_.Find(text, count, breakBefore);
  }
  bool Rasterise(std::uint32_t face, std::uint32_t glyph, const RasterStyle& style,
                 GlyphBitmap* fill, GlyphBitmap* outline, std::string* message) override;

 private:
  struct Face {
    FtFace ft;
    HbFont hb;
    std::uint32_t id = 0;
    std::int32_t size = 0;  // 1/64 pixel
    Synthesis synthesis;
    bool colour = false;  // colour glyphs (bitmap strikes or layers)
    double scale = 1.0;   // strike pixels to the caption's, for a face of bitmap strikes
    bool bold = false;    // as the font was asked for
    bool italic = false;
  };
  // The faces of one font choice: the primary first, then fallbacks as they are needed.
  struct FontSet {
    std::vector<std::unique_ptr<Face>> faces;
    FontFallback fallback;
    std::unordered_map<int, std::size_t> fallbackFaces;   // sorted position to face
    std::unordered_map<char32_t, std::size_t> charFaces;  // characters the primary lacks
    // The face emoji sequences are drawn from: -1 not looked for yet, -2 none.
    std::ptrdiff_t emojiFace = -1;
    std::string substitute;
    FontRequest request;
    std::int32_t size = 0;
    FontVariant variant;  // for a variant's set
  };

  std::unique_ptr<Face> OpenFaceFor(const std::string& path, std::int32_t index,
                                    const FontRequest& request, std::int32_t size,
                                    std::string* message);
  std::unique_ptr<FontSet> OpenFontSet(const FontRequest& request, std::int32_t size,
                                       std::string* message);
  bool ApplySize(Face& face, std::string* message) const;
  // The face of `set` to draw `c` with, given the face of the run so far (or null).
  Face* FaceFor(FontSet& set, char32_t c, hb_script_t script, Face* current);
  // The colour face of `set` for the emoji sequence sequence[0, count), or null.
  Face* EmojiFace(FontSet& set, const char32_t* sequence, std::size_t count);
  const Face* FaceById(std::uint32_t id) const;
  FontSet& SetOf(std::uint16_t variant) { return variant ? *variants_[variant - 1] : *font_; }
  static FontMetrics MetricsOf(const Face& face);

  FtLibrary library_;
  FtStroker stroker_;
  Shaper shaper_;
  BidiLevels bidi_;
  LineBreaks breaks_;
  std::unique_ptr<FontSet> font_;
  std::vector<std::unique_ptr<FontSet>> variants_;  // variant n at n - 1
  std::int32_t size_ = 32 * 64;
  bool mono_ = false;
  // As they were at the last Keep(); the font only while another has replaced it.
  std::unique_ptr<FontSet> keptFont_;
  std::int32_t keptSize_ = 32 * 64;
  bool keptMono_ = false;
  std::uint32_t nextFaceId_ = 1;

  // Per-line working buffers, kept between calls.
  std::vector<hb_script_t> scripts_;
  std::vector<Face*> faceOfChar_;
  std::vector<std::uint8_t> emoji_;
  std::vector<ShapingRun> runs_;
  std::vector<Face*> runFaces_;
  std::vector<std::uint8_t> runLevels_;
  std::vector<std::size_t> order_;
};

}  // namespace textburn::caption

#endif
