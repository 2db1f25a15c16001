/*
 * Opens a matched font file in FreeType, sizes it by GDI's rules and turns characters into
 * monochrome bitmaps. Open must succeed before anything else: it builds the object and runs Size,
 * which fixes the pixel metrics and line bands from the face's design units. Glyphs come later and
 * on demand, through a GlyphAccess that either reads the cached slots under a shared lock or takes
 * the exclusive lock and goes through GlyphOf to Render. That lock also covers the FreeType face,
 * because loading a glyph overwrites the face's single glyph slot.
 */
#include "platform/standin/realized_font.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <new>

namespace textburn::standin {

namespace {

std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value < low ? low : value > high ? high : value;
}

// value * numerator / denominator, rounded to nearest, for non-negative operands.
std::int64_t ScaleRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  // Adding half the denominator makes the truncating division round: 16 * 2048 / 2288 is 14.3 and
  // gives 14.
  return (value * numerator + denominator / 2) / denominator;
}

// The shear of a synthetic italic: x += 0.2 y, in 16.16.
constexpr FT_Fixed kSlant = 0x3333;

// The face's own weight, as its OS/2 table states it; fontconfig's view of the match may
// already include its own synthetic emboldening, so the file is asked directly.
bool IsBoldFace(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF, so its fields count only when the
  // version differs.
  if (os2 && os2->version != 0xFFFF) return os2->usWeightClass >= kBoldWeight;
  return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

}  // namespace

std::unique_ptr<RealizedFont> RealizedFont::Open(const MatchedFace& matched,
                                                 const LOGFONTA& description) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, matched.file.c_str(), matched.index, &face) != 0) {
    FT_Done_FreeType(library);
    return nullptr;
  }
  // Size divides by units_per_EM, so a face that reports zero must be turned away here.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return nullptr;
  }
  std::unique_ptr<RealizedFont> font(new (std::nothrow) RealizedFont(library, face, description));
  // The constructor has not run when allocation fails, so both handles are still released by hand;
  // from here on the destructor owns them, including when Size fails.
  if (!font) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return nullptr;
  }
  if (!font->Size(description)) return nullptr;
  return font;
}

// Bold and italic are synthesized only if the description asks for them and the face lacks them,
// so a bold face is not thickened twice.
RealizedFont::RealizedFont(FT_Library library, FT_Face face, const LOGFONTA& description)
    : library_(library),
      face_(face),
      page_(CodePage(CodePageForCharSet(description.lfCharSet))),
      embolden_(EffectiveWeight(description) >= kBoldWeight && !IsBoldFace(face)),
      slant_(description.lfItalic != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0),
      underlined_(description.lfUnderline != 0),
      struckOut_(description.lfStrikeOut != 0) {}

RealizedFont::~RealizedFont() {
  // The face goes first, since FT_Done_FreeType also destroys the faces still open in its library.
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

RealizedFont::GlyphAccess::GlyphAccess(RealizedFont& font, const char* text, std::size_t length)
    : font_(font), reading_(font.glyphLock_) {
  for (std::size_t i = 0; i < length; ++i) {
    if (font.glyphs_[static_cast<unsigned char>(text[i])]) continue;
    // A shared_mutex cannot be upgraded, and waiting for the exclusive lock while holding the
    // shared one would deadlock. Another thread may fill or clear slots in between, which is
    // harmless because GlyphOf checks each slot again.
    reading_.unlock();
    rendering_ = std::unique_lock<std::shared_mutex>(font.glyphLock_);
    return;
  }
}

const Glyph& RealizedFont::GlyphAccess::operator()(std::uint8_t character) {
  if (rendering_.owns_lock()) return font_.GlyphOf(character);
  // Under the shared lock the slot is dereferenced unchecked, so the character must be one of the
  // text passed to the constructor.
  return *font_.glyphs_[character];
}

bool RealizedFont::Size(const LOGFONTA& description) {
  const std::int64_t unitsPerEm = face_->units_per_EM;
  // GDI's cell is the Windows ascent plus descent of the OS/2 table.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  std::int64_t ascentUnits = face_->ascender;
  std::int64_t descentUnits = -std::int64_t{face_->descender};
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  // ScaleRounded rounds correctly only for non-negative operands, and cellUnits below becomes a
  // divisor.
  if (ascentUnits < 0) ascentUnits = 0;
  if (descentUnits < 0) descentUnits = 0;
  const std::int64_t cellUnits = std::max<std::int64_t>(ascentUnits + descentUnits, 1);

  // Negative: the em height in pixels. Positive: the cell height. Zero: a default cell.
  const std::int64_t height = description.lfHeight;
  std::int64_t emPixels;
  if (height < 0) {
    emPixels = Clamp(-height, 1, kMaxPixelSize);
  } else {
    const std::int64_t cell = height == 0 ? kDefaultCellHeight : Clamp(height, 1, kMaxPixelSize);
    // With 2048 units per em and a cell of 1854 + 434 units, a height of 16 gives an em of 14
    // pixels, while -16 gives an em of 16.
    emPixels = Clamp(ScaleRounded(cell, unitsPerEm, cellUnits), 1, kMaxPixelSize);
  }
  // A width asks for that average character width: scale the em horizontally to fit.
  std::int64_t emPixelsX = emPixels;
  if (description.lfWidth != 0) {
    const std::int64_t width =
        Clamp(std::llabs(std::int64_t{description.lfWidth}), 1, kMaxPixelSize);
    std::int64_t averageUnits = os2 && os2->version != 0xFFFF ? os2->xAvgCharWidth : 0;
    // Without a usable average the width is taken as half an em: a width of 8 then gives a
    // horizontal em of 16 pixels.
    if (averageUnits <= 0) averageUnits = unitsPerEm / 2;
    emPixelsX = Clamp(ScaleRounded(width, unitsPerEm, averageUnits), 1, kMaxPixelSize);
  }
  if (FT_Set_Pixel_Sizes(face_, FT_UInt(emPixelsX), FT_UInt(emPixels)) != 0) return false;

  pixelHeight_ = std::int32_t(emPixels);
  // Ascent and descent are rounded separately, so their sum can differ slightly from the requested
  // cell height. In the example above they become 13 and 3, which is 16 again.
  ascent_ = std::int32_t(ScaleRounded(ascentUnits, emPixels, unitsPerEm));
  descent_ = std::int32_t(ScaleRounded(descentUnits, emPixels, unitsPerEm));
  if (ascent_ + descent_ <= 0) ascent_ = 1;

  auto band = [&](std::int64_t positionUnits, std::int64_t thicknessUnits) {
    LineBand line;
    const std::int64_t thickness =
        std::max<std::int64_t>(1, ScaleRounded(std::llabs(thicknessUnits), emPixels, unitsPerEm));
    // The sign is taken off before scaling and put back after. At an em of 24 pixels and 2048
    // units, position -217 and thickness 150 become -3 and 2, so the band's top is -2.
    const std::int64_t position = positionUnits >= 0
                                      ? ScaleRounded(positionUnits, emPixels, unitsPerEm)
                                      : -ScaleRounded(-positionUnits, emPixels, unitsPerEm);
    // The band is centred on the face's line position.
    line.top = std::int32_t(position + thickness / 2);
    line.thickness = std::int32_t(thickness);
    return line;
  };
  underline_ = band(face_->underline_position, face_->underline_thickness);
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
    strikeout_ = band(os2->yStrikeoutPosition, os2->yStrikeoutSize);
  else
    strikeout_ = band(ascentUnits * 3 / 10, face_->underline_thickness);
  return true;
}

const Glyph& RealizedFont::GlyphOf(std::uint8_t character) {
  std::unique_ptr<Glyph>& slot = glyphs_[character];
  if (slot) return *slot;
  // The whole cache is dropped before a new glyph is added, so the total can pass the limit by one
  // glyph. This is why a returned reference lasts only until the next call, and why no shared
  // reader can be active here.
  if (cachedBytes_ > kGlyphCacheBytes) {
    for (auto& kept : glyphs_) kept.reset();
    cachedBytes_ = 0;
  }
  slot.reset(new (std::nothrow) Glyph);
  if (!slot) return empty_;
  const char32_t code = page_[character];
  const std::uint32_t index = code == kUnmapped ? 0 : FT_Get_Char_Index(face_, code);
  Render(index, *slot);
  cachedBytes_ += sizeof(Glyph) + slot->bits.size();
  return *slot;
}

void RealizedFont::Render(std::uint32_t glyphIndex, Glyph& glyph) {
  // If glyph 0 fails to load as well, the glyph stays blank with no advance, and is cached like
  // that until the cache is next cleared.
  if (FT_Load_Glyph(face_, glyphIndex, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0 &&
      FT_Load_Glyph(face_, 0, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0)
    return;
  FT_GlyphSlot loaded = face_->glyph;
  FT_Pos extraAdvance = 0;
  if (loaded->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (slant_) {
      FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
      FT_Outline_Transform(&loaded->outline, &shear);
    }
    if (embolden_) {
      // About a twenty-fourth of the em, at least one whole pixel so monochrome shows it; the
      // advance grows by the same, as GDI's emboldening widens each character.
      extraAdvance = std::max<FT_Pos>(64, (FT_Pos(pixelHeight_) * 64 / 24 + 32) & ~FT_Pos{63});
      FT_Outline_EmboldenXY(&loaded->outline, extraAdvance, 0);
    }
  }
  // Set before rendering, so a glyph without an image, such as a space, still moves the pen.
  glyph.advance = std::int32_t((loaded->advance.x + extraAdvance + 32) >> 6);
  if (FT_Render_Glyph(loaded, FT_RENDER_MODE_MONO) != 0) return;
  const FT_Bitmap& image = loaded->bitmap;
  if (image.pixel_mode != FT_PIXEL_MODE_MONO || image.width == 0 || image.rows == 0) return;
  glyph.left = loaded->bitmap_left;
  glyph.top = loaded->bitmap_top;
  glyph.width = std::int32_t(image.width);
  glyph.rows = std::int32_t(image.rows);
  // Rows are packed to whole bytes, 9 pixels taking 2; FreeType's rows may be padded wider, so the
  // source is stepped by its own pitch.
  glyph.pitch = (image.width + 7) / 8;
  glyph.bits.assign(glyph.pitch * image.rows, 0);
  const std::size_t sourcePitch = std::size_t(std::abs(image.pitch));
  for (unsigned row = 0; row < image.rows; ++row) {
    // A negative pitch stores the bottom row first.
    const unsigned sourceRow = image.pitch >= 0 ? row : image.rows - 1 - row;
    std::copy_n(image.buffer + sourcePitch * sourceRow, glyph.pitch,
                glyph.bits.begin() + std::ptrdiff_t(glyph.pitch * row));
  }
}

}  // namespace textburn::standin
