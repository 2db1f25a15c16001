// Owning handles for the C objects of FreeType, HarfBuzz and (on Linux) fontconfig: each frees
// itself on every way out.
#ifndef TEXTBURN_CAPTION_FT_HANDLES_H
#define TEXTBURN_CAPTION_FT_HANDLES_H

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb.h>

#include <memory>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace textburn::caption {

// The freeing function is a template argument, so the deleter carries no state and each handle
// type is bound to one way of freeing.
template <typename T, void (*Free)(T*)>
struct CDeleter {
  void operator()(T* object) const {
    if (object) Free(object);
  }
};

// FT_Done_FreeType and FT_Done_Face return an error code, while CDeleter takes functions returning
// void, so these wrappers drop it. Closing a library also destroys the faces still open in it, so
// its handle has to outlive theirs; an owner declares the library first.
inline void FreeFtLibrary(FT_LibraryRec_* library) { FT_Done_FreeType(library); }
// Gives up one reference: a HarfBuzz font made with a referenced FT_Face keeps the face open until
// it goes too.
inline void FreeFtFace(FT_FaceRec_* face) { FT_Done_Face(face); }
inline void FreeFtStroker(FT_StrokerRec_* stroker) { FT_Stroker_Done(stroker); }
inline void FreeFtGlyph(FT_GlyphRec_* glyph) { FT_Done_Glyph(glyph); }

using FtLibrary = std::unique_ptr<FT_LibraryRec_, CDeleter<FT_LibraryRec_, FreeFtLibrary>>;
using FtFace = std::unique_ptr<FT_FaceRec_, CDeleter<FT_FaceRec_, FreeFtFace>>;
using FtStroker = std::unique_ptr<FT_StrokerRec_, CDeleter<FT_StrokerRec_, FreeFtStroker>>;
using FtGlyph = std::unique_ptr<FT_GlyphRec_, CDeleter<FT_GlyphRec_, FreeFtGlyph>>;

using HbFont = std::unique_ptr<hb_font_t, CDeleter<hb_font_t, hb_font_destroy>>;
using HbBuffer = std::unique_ptr<hb_buffer_t, CDeleter<hb_buffer_t, hb_buffer_destroy>>;

#ifndef _WIN32
using FcPatternHandle = std::unique_ptr<FcPattern, CDeleter<FcPattern, FcPatternDestroy>>;
using FcFontSetHandle = std::unique_ptr<FcFontSet, CDeleter<FcFontSet, FcFontSetDestroy>>;
using FcCharSetHandle = std::unique_ptr<FcCharSet, CDeleter<FcCharSet, FcCharSetDestroy>>;
#endif

}  // namespace textburn::caption

#endif
