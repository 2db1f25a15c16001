/*
 * Turns one glyph of a face into coverage bitmaps: its filled shape and, when the style asks, its
 * outline. RasteriseGlyph loads the glyph into the face's slot, reshapes the outline there, then
 * takes its own copy. Render rasterises a further copy of whatever glyph it is given and
 * CopyBitmap unpacks the result, so the fill pass leaves the source outline intact for the
 * stroker. A failure ends the work with a message, by which time the fill may already be written.
 */
#include "caption/glyph_rasteriser.h"

#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <cstring>

namespace textburn::caption {

namespace {

// Copies a rendered bitmap (grey or one-bit, either pitch sign) into 8-bit coverage.
bool CopyBitmap(FT_BitmapGlyph rendered, GlyphBitmap* out) {
  const FT_Bitmap& bitmap = rendered->bitmap;
  out->left = rendered->left;
  out->top = rendered->top;
  out->width = static_cast<std::int32_t>(bitmap.width);
  out->height = static_cast<std::int32_t>(bitmap.rows);
  out->coverage.assign(static_cast<std::size_t>(out->width) * out->height, 0);
  // An empty glyph, such as a space, succeeds with no coverage and its buffer is never read.
  if (out->width == 0 || out->height == 0) return true;
  const std::ptrdiff_t pitch = bitmap.pitch;
  // Rows are read top first. With a negative pitch the top row lies last in memory: for 3 rows at
  // pitch -4 it starts at buffer + 8, and adding the pitch steps back to 4, then 0.
  const unsigned char* top =
      pitch >= 0 ? bitmap.buffer
                 : bitmap.buffer + (-pitch) * (static_cast<std::ptrdiff_t>(bitmap.rows) - 1);
  for (std::int32_t r = 0; r < out->height; ++r) {
    const unsigned char* source = top + r * pitch;
    std::uint8_t* target = out->coverage.data() + static_cast<std::size_t>(r) * out->width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      if (bitmap.num_grays == 256) {
        std::memcpy(target, source, static_cast<std::size_t>(out->width));
      } else {
        const unsigned darkest = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 1;
        for (std::int32_t c = 0; c < out->width; ++c)
          target[c] = static_cast<std::uint8_t>(source[c] * 255u / darkest);
      }
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (std::int32_t c = 0; c < out->width; ++c)
        target[c] = (source[c >> 3] & (0x80u >> (c & 7))) ? 255 : 0;
    } else {
      return false;
    }
  }
  return true;
}

bool Render(FT_Glyph glyph, bool mono, GlyphBitmap* out) {
  FT_Glyph copy = nullptr;
  if (FT_Glyph_Copy(glyph, &copy)) return false;
  FtGlyph owned(copy);
  FT_Glyph rendered = owned.get();
  if (FT_Glyph_To_Bitmap(&rendered, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL, nullptr, 1))
    return false;
  // FT_Glyph_To_Bitmap was told to destroy the copy it replaced, so the old pointer is let go
  // without freeing it before the bitmap glyph is owned.
  static_cast<void>(owned.release());
  owned.reset(rendered);
  return CopyBitmap(reinterpret_cast<FT_BitmapGlyph>(rendered), out);
}

}  // namespace

FT_Int32 LoadFlags(bool mono) {
  // Embedded bitmaps cannot be stroked, emboldened or sheared: outlines only.
  return FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING);
}

std::int32_t EmboldenStrength(std::int32_t size) { return size / 24; }

bool RasteriseGlyph(FT_Face face, FT_Stroker stroker, std::uint32_t glyph, const RasterStyle& style,
                    Synthesis synthesis, GlyphBitmap* fill, GlyphBitmap* outline,
                    std::string* message) {
  if (FT_Load_Glyph(face, glyph, LoadFlags(style.mono))) {
    *message = "glyph " + std::to_string(glyph) + " cannot be loaded";
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (synthesis.italic) {
      // The shear FreeType itself uses for oblique: about 12 degrees.
      FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    // The phase shift below comes last: made before the shear, a vertical shift would also move
    // the glyph sideways.
    if (synthesis.bold) FT_Outline_Embolden(&slot->outline, EmboldenStrength(style.size));
    // FreeType's y grows upward: down the frame is negative.
    if (style.phaseX != 0 || style.phaseY != 0)
      FT_Outline_Translate(&slot->outline, style.phaseX, -style.phaseY);
  }
  FT_Glyph loaded = nullptr;
  if (FT_Get_Glyph(slot, &loaded)) {
    *message = "glyph " + std::to_string(glyph) + " cannot be copied";
    return false;
  }
  FtGlyph source(loaded);
  if (!Render(source.get(), style.mono, fill)) {
    *message = "glyph " + std::to_string(glyph) + " cannot be rendered";
    return false;
  }
  if (style.outline <= 0) return true;
  if (source->format != FT_GLYPH_FORMAT_OUTLINE) {
    *outline = *fill;
    return true;
  }
  FT_Stroker_Set(stroker, style.outline, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  // The last argument of the stroking call is 0, so the source glyph survives with its own owner
  // and the border is a second glyph, owned separately once the call has succeeded.
  FT_Glyph stroked = source.get();
  // Outside border only: the stroke's outer edge, which fills the glyph too.
  if (FT_Glyph_StrokeBorder(&stroked, stroker, 0, 0)) {
    *message = "glyph " + std::to_string(glyph) + " cannot be stroked";
    return false;
  }
  FtGlyph border(stroked);
  if (!Render(border.get(), style.mono, outline)) {
    *message = "glyph " + std::to_string(glyph) + "'s outline cannot be rendered";
    return false;
  }
  return true;
}

}  // namespace textburn::caption
