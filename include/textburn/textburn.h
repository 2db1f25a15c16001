// The host-facing interface of textburn: the one exported function and the ten operations a
// host calls on the overlay object it returns. A host compiles against this header alone.
#ifndef TEXTBURN_TEXTBURN_H
#define TEXTBURN_TEXTBURN_H

#include <stdint.h>

#include "textburn/logfont.h"

// On 32-bit Windows the table follows Microsoft's C++ ABI: every operation is __thiscall
// (the callee pops its arguments) and the virtual destructor takes a single slot, the scalar
// deleting destructor. GCC and Clang building for MinGW use their own ABI, which would put two
// destructor entries there, so in that configuration slot 9 is declared in Microsoft's form.
// 64-bit Windows has a single calling convention, which MinGW shares with Microsoft's compiler
// (a LOGFONTA argument is passed as a pointer to the caller's copy under both); there, only
// slot 9 needs that care.
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define TEXTBURN_METHOD __thiscall
#else
#define TEXTBURN_METHOD
#endif

#if defined(_WIN32) && !defined(_MSC_VER)
#define TEXTBURN_MS_DELETING_DESTRUCTOR 1
#else
#define TEXTBURN_MS_DELETING_DESTRUCTOR 0
#endif

#if defined(_WIN32)
#define TEXTBURN_CALL __cdecl
#else
#define TEXTBURN_CALL
#endif

namespace textburn {

// Chooses the pixel writer. Any other value means no writer.
enum PixelFormatCode : int32_t {
  Indexed8 = 1,  // 8 bits: every glyph pixel receives palette index 10
  Rgb555 = 2,    // 16 bits, 0rrrrrgggggbbbbb, low byte first
  Rgb565 = 3,    // 16 bits, rrrrrggggggbbbbb, low byte first
  Rgb24 = 4,     // blue, green, red
  Rgb32 = 5,     // blue, green, red, 0
};

// The ten host slots, in table order. The object behind it has eight more slots of its own,
// which a host never calls.
class OverlayInterface {
 public:
  // Slot 0. Frame width and height in pixels (a positive height: bottom row stored first) and
  // bits per pixel; the values are read during the call only.
  virtual void TEXTBURN_METHOD SetFrameFormat(const int32_t* width, const int32_t* height,
                                              const uint16_t* bitCount) = 0;
  // Slot 1. A PixelFormatCode; giving the code already set does nothing.
  virtual void TEXTBURN_METHOD SetPixelFormat(int32_t code) = 0;
  // Slot 2. Keeps a copy of at most `length` characters of `source` (null: the empty text).
  virtual void TEXTBURN_METHOD SetText(const char* source, int32_t length) = 0;
  // Slot 3.
  virtual void TEXTBURN_METHOD SetColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
  // Slot 4. Where the text's top-left pixel lands, counted from the picture's top-left corner.
  virtual void TEXTBURN_METHOD SetPosition(int32_t x, int32_t y) = 0;
  // Slot 5. Escapement and orientation are ignored: text is always horizontal.
  virtual void TEXTBURN_METHOD SetFont(LOGFONTA font) = 0;
  // Slot 6. Renders the text; 1 when the object is ready to paint, else 0.
  virtual int32_t TEXTBURN_METHOD Prepare() = 0;
  // Slot 7. Paints the text into the frame in place; 1 when painted, else 0.
  virtual int32_t TEXTBURN_METHOD Process(uint8_t* frame) = 0;
  // Slot 8. Frees the writer, the text and the mask; other settings stay.
  virtual void TEXTBURN_METHOD Release() = 0;

  // Slot 9.
#if TEXTBURN_MS_DELETING_DESTRUCTOR
  // Flags bit 0 set: free the object's memory as well. Returns the object's address.
  virtual void* TEXTBURN_METHOD DeletingDestructor(unsigned flags) = 0;

 protected:
  ~OverlayInterface() = default;
#else
  virtual ~OverlayInterface() = default;
#endif
};

// Disposes of an object made by createI, in whichever form slot 9 takes on this target.
inline void DestroyOverlay(OverlayInterface* overlay) {
#if TEXTBURN_MS_DELETING_DESTRUCTOR
  if (overlay) overlay->DeletingDestructor(1);
#else
  delete overlay;
#endif
}

struct OverlayDeleter {
  void operator()(OverlayInterface* overlay) const { DestroyOverlay(overlay); }
};

}  // namespace textburn

#if defined(TEXTBURN_BUILDING_LIBRARY)
#if defined(_WIN32)
#define TEXTBURN_API __declspec(dllexport)
#else
#define TEXTBURN_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32)
#define TEXTBURN_API __declspec(dllimport)
#else
#define TEXTBURN_API
#endif

extern "C" {
// The library's only export: a new, independent overlay object, or null when it could not be
// allocated. Hosts that load the library at run time look it up by this name.
TEXTBURN_API textburn::OverlayInterface* TEXTBURN_CALL createI(void);
typedef textburn::OverlayInterface*(TEXTBURN_CALL* CreateIFunction)(void);
}

#endif
