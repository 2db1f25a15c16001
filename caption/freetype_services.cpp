#include "caption/freetype_services.h"

#include <hb-ft.h>

#include "caption/font_config.h"

#include <cmath>

namespace textburn::caption {

namespace {

bool IsCommon(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// The pattern fallbacks are sorted by for a font given as a file.
FcPatternHandle FallbackPatternForFile(const FontRequest& request) {
  FcPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  if (!pattern) return pattern;
  if (request.bold) FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  if (request.italic) FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
  FcConfigSubstitute(SharedFontConfig(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

}  // namespace

FreeTypeServices::FreeTypeServices() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return;
  library_.reset(library);
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(library, &stroker)) return;
  stroker_.reset(stroker);
}

std::unique_ptr<FreeTypeServices::Face> FreeTypeServices::OpenFaceFor(const std::string& path,
                                                                      std::int32_t index,
                                                                      const FontRequest& request,
                                                                      std::string* message) {
  auto face = std::make_unique<Face>();
  if (!OpenFace(library_.get(), path, index, &face->ft, message)) return nullptr;
  face->hb.reset(hb_ft_font_create_referenced(face->ft.get()));
  if (!face->hb || face->hb.get() == hb_font_get_empty()) {
    static_cast<void>(face->hb.release());
    *message = "cannot make a shaping font of " + path;
    return nullptr;
  }
  face->synthesis.bold = request.bold && !(face->ft->style_flags & FT_STYLE_FLAG_BOLD);
  face->synthesis.italic = request.italic && !(face->ft->style_flags & FT_STYLE_FLAG_ITALIC);
  face->id = nextFaceId_++;
  if (!ApplySize(*face, message)) return nullptr;
  return face;
}

bool FreeTypeServices::ApplySize(Face& face, std::string* message) const {
  if (FT_Set_Char_Size(face.ft.get(), 0, size_, 72, 72)) {
    *message = "the font cannot be set to " + std::to_string(size_ / 64.0) + " pixels";
    return false;
  }
  hb_ft_font_set_load_flags(face.hb.get(), LoadFlags(mono_));
  hb_ft_font_changed(face.hb.get());
  return true;
}

textburn_status FreeTypeServices::SetFont(const FontRequest& request, std::string* message) {
  auto set = std::make_unique<FontSet>();
  set->request = request;
  std::string path = request.path;
  std::int32_t index = request.faceIndex;
  FcPatternHandle fallbackPattern;
  if (path.empty()) {
    FontSource source;
    if (!ResolveFontPattern(request, &source, message)) return TEXTBURN_ERROR_FONT;
    path = source.path;
    index = source.faceIndex;
    set->substitute = source.substitute;
    fallbackPattern = std::move(source.pattern);
  } else {
    fallbackPattern = FallbackPatternForFile(request);
  }
  auto primary = OpenFaceFor(path, index, request, message);
  if (!primary) return TEXTBURN_ERROR_FONT;
  set->faces.push_back(std::move(primary));
  set->fallback.Reset(std::move(fallbackPattern));
  // The font replaced stays open until the change is kept, so that undoing it cannot fail.
  if (font_ && !keptFont_) keptFont_ = std::move(font_);
  font_ = std::move(set);
  return TEXTBURN_OK;
}

void FreeTypeServices::Keep() {
  keptFont_.reset();
  keptSize_ = size_;
  keptMono_ = mono_;
}

void FreeTypeServices::Undo() {
  const bool resize = size_ != keptSize_ || mono_ != keptMono_;
  if (keptFont_) font_ = std::move(keptFont_);
  size_ = keptSize_;
  mono_ = keptMono_;
  // Sizes that were set once are set again without failing.
  std::string ignored;
  if (resize)
    for (auto& face : font_->faces) ApplySize(*face, &ignored);
}

const char* FreeTypeServices::Substitute() const {
  return font_ && !font_->substitute.empty() ? font_->substitute.c_str() : nullptr;
}

textburn_status FreeTypeServices::SetSize(double pixels, std::string* message) {
  const std::int32_t previous = size_;
  size_ = static_cast<std::int32_t>(std::lround(pixels * 64));
  for (auto& face : font_->faces) {
    if (!ApplySize(*face, message)) {
      size_ = previous;
      for (auto& back : font_->faces) ApplySize(*back, message);
      return TEXTBURN_ERROR_FONT;
    }
  }
  return TEXTBURN_OK;
}

void FreeTypeServices::SetMono(bool mono) {
  mono_ = mono;
  std::string ignored;
  for (auto& face : font_->faces) ApplySize(*face, &ignored);
}

FontMetrics FreeTypeServices::Metrics() const {
  const FT_Size_Metrics& metrics = font_->faces[0]->ft->size->metrics;
  FontMetrics out;
  out.ascender = static_cast<std::int32_t>(metrics.ascender);
  out.descender = static_cast<std::int32_t>(-metrics.descender);
  out.lineHeight = static_cast<std::int32_t>(metrics.height);
  return out;
}

RasterStyle FreeTypeServices::Style() const {
  RasterStyle style;
  style.size = size_;
  style.mono = mono_;
  style.bold = font_->request.bold;
  style.italic = font_->request.italic;
  return style;
}

std::size_t FreeTypeServices::FaceFor(char32_t c, hb_script_t script, std::size_t current,
                                      bool haveCurrent) {
  auto& faces = font_->faces;
  // Spaces, digits, punctuation and marks stay with the run they are in when its face has them.
  if (haveCurrent && IsCommon(script) && FT_Get_Char_Index(faces[current]->ft.get(), c))
    return current;
  if (FT_Get_Char_Index(faces[0]->ft.get(), c)) return 0;
  const auto known = font_->charFaces.find(c);
  if (known != font_->charFaces.end()) return known->second;
  std::size_t chosen = 0;
  const int position = font_->fallback.Find(c);
  if (position >= 0) {
    const auto open = font_->fallbackFaces.find(position);
    if (open != font_->fallbackFaces.end()) {
      chosen = open->second;
    } else {
      std::string ignored;
      auto face = OpenFaceFor(font_->fallback.Path(position), font_->fallback.FaceIndex(position),
                              font_->request, &ignored);
      // A fallback that cannot be opened is not tried again: its characters get the primary's
      // missing glyph.
      if (face && FT_Get_Char_Index(face->ft.get(), c)) {
        chosen = faces.size();
        faces.push_back(std::move(face));
      }
      font_->fallbackFaces.emplace(position, chosen);
    }
  }
  font_->charFaces.emplace(c, chosen);
  return chosen;
}

textburn_status FreeTypeServices::ShapeLine(const char32_t* text, std::size_t count,
                                            std::int32_t letterSpacing, ShapedLine* line,
                                            std::string* message) {
  line->glyphs.clear();
  line->advance = 0;
  if (count == 0) return TEXTBURN_OK;
  if (!bidi_.Compute(text, count)) {
    *message = "bidirectional ordering failed";
    return TEXTBURN_ERROR_TEXT;
  }
  const std::vector<std::uint8_t>& levels = bidi_.levels();

  // Scripts, with common characters taking the script of the text around them.
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  scripts_.resize(count);
  faceOfChar_.resize(count);
  hb_script_t last = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < count; ++i) {
    const hb_script_t script = hb_unicode_script(unicode, text[i]);
    faceOfChar_[i] = FaceFor(text[i], script, i ? faceOfChar_[i - 1] : 0, i > 0);
    if (!IsCommon(script)) last = script;
    scripts_[i] = IsCommon(script) ? last : script;
  }
  hb_script_t next = HB_SCRIPT_COMMON;
  for (std::size_t i = count; i-- > 0;) {
    if (scripts_[i] == HB_SCRIPT_COMMON) {
      scripts_[i] = next;
    } else {
      next = scripts_[i];
    }
  }

  runs_.clear();
  runFaces_.clear();
  runLevels_.clear();
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    while (j < count && levels[j] == levels[i] && scripts_[j] == scripts_[i] &&
           faceOfChar_[j] == faceOfChar_[i])
      ++j;
    ShapingRun run;
    run.begin = i;
    run.end = j;
    run.script = scripts_[i];
    run.rightToLeft = (levels[i] & 1) != 0;
    runs_.push_back(run);
    runFaces_.push_back(faceOfChar_[i]);
    runLevels_.push_back(levels[i]);
    i = j;
  }
  VisualOrder(runLevels_, &order_);

  std::int32_t pen = 0;
  for (std::size_t k : order_) {
    Face& face = *font_->faces[runFaces_[k]];
    const std::int32_t extra = face.synthesis.bold ? EmboldenStrength(size_) : 0;
    shaper_.Shape(face.hb.get(), face.id, text, count, runs_[k], extra, letterSpacing, &pen,
                  &line->glyphs);
  }
  // The spacing goes between clusters: none after the line's last.
  if (!line->glyphs.empty()) pen -= letterSpacing;
  line->advance = pen;
  return TEXTBURN_OK;
}

FreeTypeServices::Face* FreeTypeServices::FaceById(std::uint32_t id) {
  for (auto& face : font_->faces)
    if (face->id == id) return face.get();
  return nullptr;
}

bool FreeTypeServices::Rasterise(std::uint32_t face, std::uint32_t glyph, const RasterStyle& style,
                                 GlyphBitmap* fill, GlyphBitmap* outline, std::string* message) {
  Face* found = FaceById(face);
  if (!found || style.size != size_) {
    *message = "glyph of a font no longer loaded";
    return false;
  }
  Synthesis synthesis;
  synthesis.bold = style.bold && found->synthesis.bold;
  synthesis.italic = style.italic && found->synthesis.italic;
  return RasteriseGlyph(found->ft.get(), stroker_.get(), glyph, style, synthesis, fill, outline,
                        message);
}

std::unique_ptr<TextServices> MakeTextServices(std::string* message) {
  auto services = std::make_unique<FreeTypeServices>();
  if (!services->ok()) {
    *message = "FreeType or HarfBuzz could not be initialised";
    return nullptr;
  }
  FontRequest request;
  request.pattern = "DejaVu Sans";
  if (services->SetFont(request, message) != TEXTBURN_OK) return nullptr;
  services->Keep();
  return services;
}

}  // namespace textburn::caption
