// What the stand-in for the GDI text services tells about itself, for tests.
#ifndef TEXTBURN_PLATFORM_STANDIN_H
#define TEXTBURN_PLATFORM_STANDIN_H

#include <cstddef>

namespace textburn::standin {

// Font descriptions the stand-in keeps open after their last font is deleted.
constexpr std::size_t kFontCacheCapacity = 32;

// Drawing contexts, fonts and bitmaps made and not yet deleted, over the whole process. The
// objects every drawing context starts with (its default font and 1x1 bitmap) are shared
// stock objects and not counted, nor are the faces the font cache keeps.
struct LiveObjects {
  int dcs;
  int fonts;
  int bitmaps;
};

LiveObjects CountLiveObjects();

// Work done by the font machinery since the process started.
struct FontStats {
  long fontsCreated;  // CreateFontIndirectA calls that returned a font
  long cacheHits;     // descriptions found among the fonts already opened
  long faceMatches;   // fontconfig matches
  long faceLoads;     // faces opened with FreeType
};

FontStats CountFontWork();

}  // namespace textburn::standin

#endif
