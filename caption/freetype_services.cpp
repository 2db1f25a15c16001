/*
 * Turns font requests and lines of UTF-32 text into shaped glyphs and their bitmaps. A font choice
 * is a set of faces, the primary first, and shaping adds fallback and emoji faces to the set as
 * characters need them. ShapeLine shapes each run under its face's id, and Rasterise later looks
 * that id up among the current font and the variants. SetFont has to succeed before sizes, metrics
 * or shaping are asked for, since these read the current font. Font, size and mono changes stay
 * provisional until Keep; Undo returns to the state of the last Keep.
 */
#include "caption/freetype_services.h"

#include <hb-ft.h>

#include FT_TRUETYPE_TABLES_H

#include "caption/colour_glyphs.h"
#include "caption/emoji_sequences.h"

#include <algorithm>
#include <cmath>

namespace textburn::caption {

namespace {

// Scripts that do not tie a character to one writing system, as with spaces, digits and combining
// marks. ShapeLine gives such characters a neighbour's script, and FaceFor lets them stay with the
// face of their run.
bool IsCommon(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Whether the face has every character of an emoji sequence that shows: HarfBuzz hides the
// joiners and variation selectors a font lacks, but a missing skin tone or flag letter would
// be a missing glyph.
bool HasSequence(FT_Face face, const char32_t* sequence, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = sequence[i];
    // The joiner is U+200D and the variation selectors are U+FE00 to U+FE0F. For 1F468 200D 1F469
    // only the two people have to be in the face.
    const bool hidden = c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
    if (!hidden && !FT_Get_Char_Index(face, c)) return false;
  }
  return true;
}

// How many code points the sequence that starts at marks[start] has.
std::size_t SequenceLength(const std::vector<std::uint8_t>& marks, std::size_t start) {
  // The start is counted without a look at its own mark, so the result is at least 1: start,
  // inside, inside, not emoji gives 3.
  std::size_t end = start + 1;
  while (end < marks.size() && marks[end] == kEmojiInside) ++end;
  return end - start;
}

}  // namespace

// A step that fails returns early and leaves its handle null, which is what ok() tests. The
// library is handed to its owner before the stroker is tried, so a failure there still frees it.
FreeTypeServices::FreeTypeServices() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return;
  library_.reset(library);
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(library, &stroker)) return;
  stroker_.reset(stroker);
}

// Opens one face with its shaping font, already set to `size` in 1/64 pixel. On failure it returns
// null with the reason in `message`, and the handles free whatever was opened so far.
std::unique_ptr<FreeTypeServices::Face> FreeTypeServices::OpenFaceFor(const std::string& path,
                                                                      std::int32_t index,
                                                                      const FontRequest& request,
                                                                      std::int32_t size,
                                                                      std::string* message) {
  auto face = std::make_unique<Face>();
  if (!OpenFace(library_.get(), path, index, &face->ft, message)) return nullptr;
  FT_Face ft = face->ft.get();
  face->colour = FT_HAS_COLOR(ft);
  if (!CanDecodeStrikes(ft)) {
    *message = "font file " + path + " has colour bitmaps this build of FreeType cannot decode";
    return nullptr;
  }
  if (IsBitmapFace(ft)) {
    // FreeType's advances would be the strike's: HarfBuzz's own, from the font's tables,
    // scale to any size.
    hb_face_t* shaping = hb_ft_face_create_referenced(ft);
    face->hb.reset(hb_font_create(shaping));
    // The font holds its own reference to the HarfBuzz face, so the one from creation is given
    // back here.
    hb_face_destroy(shaping);
  } else {
    // This font reads the same FT_Face, so a later change of size or load flags has to be passed
    // on to it; ApplySize does that.
    face->hb.reset(hb_ft_font_create_referenced(ft));
  }
  // HarfBuzz reports a failed creation with its shared empty font rather than null. That object is
  // not ours, so it is released from the handle instead of destroyed.
  if (!face->hb || face->hb.get() == hb_font_get_empty()) {
    static_cast<void>(face->hb.release());
    *message = "cannot make a shaping font of " + path;
    return nullptr;
  }
  // Colour glyphs are drawn as the font has them.
  face->synthesis.bold =
      request.bold && !face->colour && !(face->ft->style_flags & FT_STYLE_FLAG_BOLD);
  // A face that is already italic is not slanted a second time; only a plain outline face gets the
  // synthetic style.
  face->synthesis.italic =
      request.italic && !face->colour && !(face->ft->style_flags & FT_STYLE_FLAG_ITALIC);
  // What was asked for is kept apart from what is synthesised: FaceStyle reports the first, and
  // Rasterise needs both to agree before it alters a glyph.
  face->bold = request.bold;
  face->italic = request.italic;
  face->size = size;
  // Ids count up instead of being reused, so the id of a closed face finds nothing in FaceById
  // rather than a different face. A face that fails below still uses one up.
  face->id = nextFaceId_++;
  if (!ApplySize(*face, message)) return nullptr;
  return face;
}

// Brings the FreeType face and its HarfBuzz font to face.size and the current mono setting.
// Callers set face.size first, and call this again for each open face after either value changes.
bool FreeTypeServices::ApplySize(Face& face, std::string* message) const {
  FT_Face ft = face.ft.get();
  if (IsBitmapFace(ft)) {
    const int strike = ChooseStrike(ft, face.size);
    // A y_ppem of zero or less is refused because the scale below divides by it.
    if (strike < 0 || FT_Select_Size(ft, strike) || ft->available_sizes[strike].y_ppem <= 0) {
      *message = "the font has no bitmap strike to draw " + std::to_string(face.size / 64.0) +
                 " pixels from";
      return false;
    }
    // Both values are in 1/64 pixel: a caption size of 32 pixels (2048) from a 64 pixel strike
    // (4096) gives 0.5.
    face.scale = face.size / static_cast<double>(ft->available_sizes[strike].y_ppem);
    // Shaping comes out at the caption's size already, so face.scale is left for FreeType's
    // metrics and the strike's bitmaps.
    hb_font_set_scale(face.hb.get(), face.size, face.size);
    return true;
  }
  // At 72 dpi a point is a pixel, so the size passes through as 1/64 pixels; the zero width means
  // the same as the height.
  if (FT_Set_Char_Size(ft, 0, face.size, 72, 72)) {
    *message = "the font cannot be set to " + std::to_string(face.size / 64.0) + " pixels";
    return false;
  }
  // Mono changes the load flags, and hinted advances can depend on them, so shaping has to load
  // glyphs with the current ones.
  hb_ft_font_set_load_flags(face.hb.get(), LoadFlags(mono_));
  // HarfBuzz keeps values it took from the FT_Face, so it has to be told after the size is set,
  // not before.
  hb_ft_font_changed(face.hb.get());
  return true;
}

// Opens only the primary face; FaceFor and EmojiFace add others later, using the request and size
// stored in the set.
std::unique_ptr<FreeTypeServices::FontSet> FreeTypeServices::OpenFontSet(const FontRequest& request,
                                                                         std::int32_t size,
                                                                         std::string* message) {
  auto set = std::make_unique<FontSet>();
  set->request = request;
  set->size = size;
  std::string path = request.path;
  std::int32_t index = request.faceIndex;
  FallbackPattern fallbackPattern;
  // An explicit path wins over the pattern. Only a pattern lookup can report a substitute font.
  if (path.empty()) {
    FontSource source;
    if (!ResolveFontPattern(request, &source, message)) return nullptr;
    path = source.path;
    index = source.faceIndex;
    set->substitute = source.substitute;
    fallbackPattern = std::move(source.pattern);
  } else {
    fallbackPattern = FallbackPatternForFile(request);
  }
  auto primary = OpenFaceFor(path, index, request, size, message);
  if (!primary) return nullptr;
  set->faces.push_back(std::move(primary));
  // The fallback list is tied to this set's own pattern, so a variant of another family gets
  // fallbacks of its own.
  set->fallback.Reset(std::move(fallbackPattern));
  return set;
}

textburn_status FreeTypeServices::SetFont(const FontRequest& request, std::string* message) {
  auto set = OpenFontSet(request, size_, message);
  // Nothing has been changed yet at this point, so a font that cannot be opened leaves the current
  // one in use.
  if (!set) return TEXTBURN_ERROR_FONT;
  // The font replaced stays open until the change is kept, so that undoing it cannot fail.
  if (font_ && !keptFont_) keptFont_ = std::move(font_);
  font_ = std::move(set);
  // Variants without a family of their own are of the font replaced; the next text loads its
  // own again.
  variants_.clear();
  return TEXTBURN_OK;
}

// Makes the current font, size and mono setting the state Undo returns to. Dropping the kept font
// closes its faces.
void FreeTypeServices::Keep() {
  keptFont_.reset();
  keptSize_ = size_;
  keptMono_ = mono_;
}

void FreeTypeServices::Undo() {
  // Compared before the values are restored below; afterwards the difference would be gone and the
  // faces would stay at the wrong size.
  const bool resize = size_ != keptSize_ || mono_ != keptMono_;
  // A kept font exists only if SetFont replaced one since the last Keep. After several
  // replacements it is still the first, as SetFont does not overwrite it.
  if (keptFont_) {
    font_ = std::move(keptFont_);
    variants_.clear();
  }
  size_ = keptSize_;
  mono_ = keptMono_;
  // Sizes that were set once are set again without failing.
  std::string ignored;
  // The restored font may have been resized before it was replaced, so its faces are set again as
  // well.
  if (resize) {
    font_->size = size_;
    for (auto& face : font_->faces) {
      face->size = size_;
      ApplySize(*face, &ignored);
    }
    // Variants have sizes of their own and keep them; only the load flags can differ here.
    for (auto& set : variants_)
      for (auto& face : set->faces) ApplySize(*face, &ignored);
  }
}

// Makes the loaded variants match the list, in its order, so that a character's variant n is entry
// n - 1. Sets already open for an equal variant are moved over, with the fallback faces they have
// gathered.
textburn_status FreeTypeServices::SetVariants(const std::vector<FontVariant>& variants,
                                              std::string* message) {
  std::vector<std::unique_ptr<FontSet>> sets;
  for (const FontVariant& variant : variants) {
    std::unique_ptr<FontSet> set;
    for (auto& open : variants_) {
      // A set moved out leaves a null slot behind, hence the null test. If the list names the same
      // variant twice, the second one opens its own set.
      if (open && open->variant == variant) {
        set = std::move(open);
        break;
      }
    }
    if (!set) {
      // A variant without a family starts from the main font's request, path included, and changes
      // only bold, italic and size.
      FontRequest request = font_->request;
      if (!variant.family.empty()) {
        request.pattern = variant.family;
        // OpenFontSet prefers a path to a pattern, so the main font's path has to go or the family
        // would be ignored.
        request.path.clear();
        request.faceIndex = 0;
      }
      request.bold = variant.bold;
      request.italic = variant.italic;
      set = OpenFontSet(request, variant.size, message);
      if (!set) {
        // Sets reused so far have left null slots that SetOf and FaceById would dereference, so
        // the list is emptied and no variant stays loaded.
        variants_.clear();
        return TEXTBURN_ERROR_FONT;
      }
      set->variant = variant;
    }
    sets.push_back(std::move(set));
  }
  variants_ = std::move(sets);
  return TEXTBURN_OK;
}

// The text belongs to the current font's set, so the pointer is good only until that font is
// replaced.
const char* FreeTypeServices::Substitute() const {
  return font_ && !font_->substitute.empty() ? font_->substitute.c_str() : nullptr;
}

textburn_status FreeTypeServices::SetSize(double pixels, std::string* message) {
  const std::int32_t previous = size_;
  // Pixels become 1/64 pixels, rounded to the nearest: 12.5 gives 800.
  size_ = static_cast<std::int32_t>(std::lround(pixels * 64));
  font_->size = size_;
  // Fallback and emoji faces are resized along with the primary. Variants are left alone because
  // each has its own size.
  for (auto& face : font_->faces) {
    face->size = size_;
    if (!ApplySize(*face, message)) {
      size_ = font_->size = previous;
      // Goes over all the faces again, since those before the failing one already have the new
      // size.
      for (auto& back : font_->faces) {
        back->size = previous;
        ApplySize(*back, message);
      }
      return TEXTBURN_ERROR_FONT;
    }
  }
  return TEXTBURN_OK;
}

// Each open face, variants included, needs its load flags set again, because ApplySize is what
// passes mono on to HarfBuzz.
void FreeTypeServices::SetMono(bool mono) {
  mono_ = mono;
  std::string ignored;
  for (auto& face : font_->faces) ApplySize(*face, &ignored);
  for (auto& set : variants_)
    for (auto& face : set->faces) ApplySize(*face, &ignored);
}

// Works out line, underline and strikeout measures in 1/64 pixel, with positions above the
// baseline positive. It reads the size set on the FT_Face, so ApplySize has to have run.
FontMetrics FreeTypeServices::MetricsOf(const Face& face) {
  FT_Face ft = face.ft.get();
  const FT_Size_Metrics& metrics = ft->size->metrics;
  FontMetrics out;
  out.ascender = static_cast<std::int32_t>(metrics.ascender);
  // FreeType's descender is normally negative; the sign is turned so that callers can take the
  // larger of two as the deeper.
  out.descender = static_cast<std::int32_t>(-metrics.descender);
  out.lineHeight = static_cast<std::int32_t>(metrics.height);
  // FreeType gives the underline's centre; a face without the tables gets a twentieth of the
  // size, under the baseline and at a third of the ascender.
  const FT_Fixed scale = metrics.y_scale;
  // Font units times the 16.16 scale give 1/64 pixels. With 1000 units per em at 32 pixels, a
  // thickness of 50 becomes 102, and a position of -100 becomes -205, so the top is -205 + 51 =
  // -154.
  std::int32_t thickness = static_cast<std::int32_t>(FT_MulFix(ft->underline_thickness, scale));
  if (thickness <= 0) thickness = std::max<std::int32_t>(64, face.size / 20);
  out.underlineThickness = thickness;
  out.underlineTop =
      ft->underline_thickness > 0
          ? static_cast<std::int32_t>(FT_MulFix(ft->underline_position, scale)) + thickness / 2
          : -face.size / 10;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  if (os2 && os2->yStrikeoutSize > 0) {
    out.strikeoutThickness = static_cast<std::int32_t>(FT_MulFix(os2->yStrikeoutSize, scale));
    out.strikeoutTop = static_cast<std::int32_t>(FT_MulFix(os2->yStrikeoutPosition, scale));
  } else {
    out.strikeoutThickness = thickness;
    out.strikeoutTop = out.ascender / 3 + thickness / 2;
  }
  // A tiny strikeout size can round to nothing, which would make the line vanish.
  if (out.strikeoutThickness <= 0) out.strikeoutThickness = thickness;
  if (face.scale != 1.0) {
    // A strike's metrics, scaled as its glyphs are.
    for (std::int32_t* value :
         {&out.ascender, &out.descender, &out.lineHeight, &out.underlineTop,
          &out.underlineThickness, &out.strikeoutTop, &out.strikeoutThickness})
      *value = static_cast<std::int32_t>(std::lround(*value * face.scale));
  }
  return out;
}

FontMetrics FreeTypeServices::Metrics() const { return MetricsOf(*font_->faces[0]); }

FontMetrics FreeTypeServices::VariantMetrics(std::uint16_t variant) const {
  // Variant 0 is the main font, and a number past the loaded ones is answered with the main font's
  // metrics too.
  if (variant == 0 || variant > variants_.size()) return Metrics();
  return MetricsOf(*variants_[variant - 1]->faces[0]);
}

RasterStyle FreeTypeServices::FaceStyle(std::uint32_t id) const {
  const Face* face = FaceById(id);
  // An id that is no longer loaded gets the main font's style.
  if (!face) return Style();
  RasterStyle style;
  style.size = face->size;
  style.mono = mono_;
  style.bold = face->bold;
  style.italic = face->italic;
  return style;
}

RasterStyle FreeTypeServices::Style() const {
  RasterStyle style;
  style.size = size_;
  style.mono = mono_;
  style.bold = font_->request.bold;
  style.italic = font_->request.italic;
  return style;
}

// Picks the face in order: the run's face for common characters, the primary, a choice remembered
// for this character, then the fallback list. The result is not null; if nothing has the character
// it is the primary, which draws its missing glyph.
FreeTypeServices::Face* FreeTypeServices::FaceFor(FontSet& set, char32_t c, hb_script_t script,
                                                  Face* current) {
  auto& faces = set.faces;
  // Spaces, digits, punctuation and marks stay with the run they are in when its face has them.
  if (current && IsCommon(script) && FT_Get_Char_Index(current->ft.get(), c)) return current;
  if (FT_Get_Char_Index(faces[0]->ft.get(), c)) return faces[0].get();
  const auto known = set.charFaces.find(c);
  if (known != set.charFaces.end()) return faces[known->second].get();
  // Index 0 is the primary, so it also stands for "no fallback found" in both maps below.
  std::size_t chosen = 0;
  const int position = set.fallback.Find(c);
  if (position >= 0) {
    const auto open = set.fallbackFaces.find(position);
    if (open != set.fallbackFaces.end()) {
      chosen = open->second;
    } else {
      std::string ignored;
      auto face = OpenFaceFor(set.fallback.Path(position), set.fallback.FaceIndex(position),
                              set.request, set.size, &ignored);
      // A fallback that cannot be opened is not tried again: its characters get the primary's
      // missing glyph.
      if (face && FT_Get_Char_Index(face->ft.get(), c)) {
        chosen = faces.size();
        // The vector may reallocate, but the faces are held by pointer, so the Face pointers
        // ShapeLine has gathered for earlier characters stay good.
        faces.push_back(std::move(face));
      }
      set.fallbackFaces.emplace(position, chosen);
    }
  }
  // Failures are remembered as well, so a character that no font has is searched for once per set.
  set.charFaces.emplace(c, chosen);
  return faces[chosen].get();
}

// Prefers the primary if it is a colour face with the whole sequence, then the colour font found
// on the system. Null sends the caller on to FaceFor.
FreeTypeServices::Face* FreeTypeServices::EmojiFace(FontSet& set, const char32_t* sequence,
                                                    std::size_t count) {
  auto& faces = set.faces;
  Face* own = faces[0]->colour ? faces[0].get() : nullptr;
  if (own && HasSequence(own->ft.get(), sequence, count)) return own;
  if (set.emojiFace == -1) {
    // Marked as not found before the search, so that a failure on the way is not repeated for each
    // emoji.
    set.emojiFace = -2;
    std::string path;
    std::int32_t index = 0;
    std::string ignored;
    // Not found or not opened: emoji take the fallback of any other character.
    if (FindColourFont(&path, &index)) {
      auto face = OpenFaceFor(path, index, set.request, set.size, &ignored);
      if (face && face->colour) {
        set.emojiFace = static_cast<std::ptrdiff_t>(faces.size());
        faces.push_back(std::move(face));
      }
    }
  }
  Face* fallback =
      set.emojiFace < 0 ? nullptr : faces[static_cast<std::size_t>(set.emojiFace)].get();
  if (fallback && HasSequence(fallback->ft.get(), sequence, count)) return fallback;
  // Neither has all of it: the face that has its base draws what it can.
  for (Face* face : {own, fallback})
    if (face && FT_Get_Char_Index(face->ft.get(), sequence[0])) return face;
  return nullptr;
}

// Shapes one line in stages: bidi levels, a script and face for each character, runs of equal
// properties, then glyphs in visual order. Distances are in 1/64 pixel. An empty line succeeds
// with no glyphs and the main font's height.
textburn_status FreeTypeServices::ShapeLine(const char32_t* text, std::size_t count,
                                            std::int32_t letterSpacing, const CharStyles& styles,
                                            ShapedLine* line, std::string* message) {
  line->glyphs.clear();
  line->advance = 0;
  const FontMetrics base = Metrics();
  line->ascender = base.ascender;
  line->descender = base.descender;
  if (count == 0) return TEXTBURN_OK;
  if (styles.fonts) {
    for (std::size_t i = 0; i < count; ++i) {
      // With two variants loaded, 0 to 2 are valid. Checked up front because SetOf indexes without
      // a check.
      if (styles.fonts[i] > variants_.size()) {
        *message = "a character asks for a font variant that is not loaded";
        return TEXTBURN_ERROR_ARGUMENT;
      }
    }
  }
  if (!bidi_.Compute(text, count)) {
    *message = "bidirectional ordering failed";
    return TEXTBURN_ERROR_TEXT;
  }
  const std::vector<std::uint8_t>& levels = bidi_.levels();

  // Scripts, with common characters taking the script of the text around them.
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  scripts_.resize(count);
  faceOfChar_.resize(count);
  // An emoji sequence is drawn from one colour face, so that it shapes into one glyph.
  FindEmojiSequences(text, count, &emoji_);
  hb_script_t last = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < count; ++i) {
    const hb_script_t script = hb_unicode_script(unicode, text[i]);
    const std::uint16_t variant = styles.fonts ? styles.fonts[i] : 0;
    // The test of i comes first so that the first character does not look at the one before it;
    // sameRun below relies on that as well.
    const bool sameFont = i > 0 && (!styles.fonts || styles.fonts[i - 1] == variant);
    Face* face = nullptr;
    // The rest of a sequence takes the face of its start, even where that came from FaceFor,
    // because a change of face would split the run.
    if (emoji_[i] == kEmojiInside)
      face = faceOfChar_[i - 1];
    else if (emoji_[i] == kEmojiStart)
      face = EmojiFace(SetOf(variant), text + i, SequenceLength(emoji_, i));
    // What follows a sequence is not drawn from the emoji face because it has the character
    // (its spaces are emoji wide).
    const bool sameRun = sameFont && emoji_[i - 1] == kNotEmoji;
    faceOfChar_[i] =
        face ? face
             : FaceFor(SetOf(variant), text[i], script, sameRun ? faceOfChar_[i - 1] : nullptr);
    if (!IsCommon(script)) last = script;
    // `last` is still common before the first real script, so after this pass only leading
    // characters can be left common.
    scripts_[i] = IsCommon(script) ? last : script;
  }
  // Gives those leading characters the script that follows: in "(abc" the bracket becomes Latin. A
  // line with no real script at all stays common.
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
    // Each set has Face objects of its own, so comparing pointers also ends a run where the
    // variant changes.
    while (j < count && levels[j] == levels[i] && scripts_[j] == scripts_[i] &&
           faceOfChar_[j] == faceOfChar_[i])
      ++j;
    ShapingRun run;
    run.begin = i;
    run.end = j;
    run.script = scripts_[i];
    // Odd bidi levels run right to left, even ones left to right.
    run.rightToLeft = (levels[i] & 1) != 0;
    runs_.push_back(run);
    runFaces_.push_back(faceOfChar_[i]);
    runLevels_.push_back(levels[i]);
    i = j;
  }
  VisualOrder(runLevels_, &order_);

  std::int32_t pen = 0;
  // One pen moves across the whole line, so the runs have to be shaped in the order they are seen,
  // not the order they are stored.
  for (std::size_t k : order_) {
    Face& face = *runFaces_[k];
    // Emboldened outlines grow wider, so the shaper is told by how much.
    const std::int32_t extra = face.synthesis.bold ? EmboldenStrength(face.size) : 0;
    shaper_.Shape(face.hb.get(), face.id, text, count, runs_[k], extra, letterSpacing,
                  styles.spacing, &pen, &line->glyphs);
  }
  // The spacing goes between clusters: none after the line's last.
  if (!line->glyphs.empty()) {
    ShapedGlyph& final = line->glyphs.back();
    const std::int32_t space = styles.spacing ? styles.spacing[final.cluster] : letterSpacing;
    // Takes off the half that follows the cluster, the larger one when the spacing is odd: 5 loses
    // 5 - 2 = 3. Pen and advance change together so that the line's width still matches its
    // glyphs.
    const std::int32_t trailing = space - space / 2;
    pen -= trailing;
    final.advance -= trailing;
  }
  line->advance = pen;
  if (styles.fonts) {
    // The line is as tall as the tallest font its characters use.
    line->ascender = line->descender = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Neighbours of the same variant have the same metrics, so only the first of each stretch is
      // measured.
      if (i > 0 && styles.fonts[i - 1] == styles.fonts[i]) continue;
      const FontMetrics metrics = VariantMetrics(styles.fonts[i]);
      line->ascender = std::max(line->ascender, metrics.ascender);
      line->descender = std::max(line->descender, metrics.descender);
    }
  }
  // A colour face's glyphs stand on its own metrics, as Pango takes them: a line holding them
  // is as tall as that face is too.
  for (const Face* face : runFaces_) {
    if (!face->colour) continue;
    const FontMetrics metrics = MetricsOf(*face);
    line->ascender = std::max(line->ascender, metrics.ascender);
    line->descender = std::max(line->descender, metrics.descender);
  }
  return TEXTBURN_OK;
}

// Searches the current font and the variants but not the font kept for Undo, whose ids resolve
// again only once it is restored.
const FreeTypeServices::Face* FreeTypeServices::FaceById(std::uint32_t id) const {
  for (auto& face : font_->faces)
    if (face->id == id) return face.get();
  for (auto& set : variants_)
    for (auto& face : set->faces)
      if (face->id == id) return face.get();
  return nullptr;
}

bool FreeTypeServices::Rasterise(std::uint32_t face, std::uint32_t glyph, const RasterStyle& style,
                                 GlyphBitmap* fill, GlyphBitmap* outline, std::string* message) {
  const Face* found = FaceById(face);
  // The FT_Face is set to found->size, so a style made before a resize would get a bitmap of the
  // wrong size; it is refused instead.
  if (!found || style.size != found->size) {
    *message = "glyph of a font no longer loaded";
    return false;
  }
  if (found->colour)
    return RasteriseColourGlyph(found->ft.get(), glyph, style, found->scale, fill, outline,
                                message);
  Synthesis synthesis;
  // Synthetic bold needs both the style to ask for it and the face to lack it, so a real bold face
  // is not thickened again.
  synthesis.bold = style.bold && found->synthesis.bold;
  synthesis.italic = style.italic && found->synthesis.italic;
  return RasteriseGlyph(found->ft.get(), stroker_.get(), glyph, style, synthesis, fill, outline,
                        message);
}

// Returns services with the default font loaded, or null with a message, so a caller that gets an
// object can use it at once.
std::unique_ptr<TextServices> MakeTextServices(std::string* message) {
  auto services = std::make_unique<FreeTypeServices>();
  if (!services->ok()) {
    *message = "FreeType or HarfBuzz could not be initialised";
    return nullptr;
  }
  FontRequest request;
  request.pattern = TEXTBURN_DEFAULT_FONT;
  if (services->SetFont(request, message) != TEXTBURN_OK) return nullptr;
  // Makes the default font the first state that Undo can return to.
  services->Keep();
  return services;
}

}  // namespace textburn::caption
