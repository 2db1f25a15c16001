// What the stand-in for the GDI text services tells about itself, for tests.
#ifndef TEXTBURN_PLATFORM_STANDIN_H
#define TEXTBURN_PLATFORM_STANDIN_H

namespace textburn::standin {

// Drawing contexts, fonts and bitmaps made and not yet deleted, over the whole process.
struct LiveObjects {
  int dcs;
  int fonts;
  int bitmaps;
};

LiveObjects CountLiveObjects();

}  // namespace textburn::standin

#endif
