// The overlay's ten host slots as a host built with Microsoft's compiler declares them: plain
// virtual member functions (on 32-bit Windows thiscall, callee pops; on 64-bit Windows the one
// convention, LOGFONTA passed as a pointer to the caller's copy) and a virtual destructor at
// slot 9, which this ABI turns into the scalar deleting destructor that `delete` calls.
#ifndef TEXTBURN_MSABI_HOST_OVERLAY_INTERFACE_H
#define TEXTBURN_MSABI_HOST_OVERLAY_INTERFACE_H

#include "win32.h"

class Overlay {
 public:
  virtual void SetFrameFormat(const i32* width, const i32* height, const u16* bitCount) = 0;
  virtual void SetPixelFormat(i32 code) = 0;
  virtual void SetText(const char* source, i32 length) = 0;
  virtual void SetColor(u8 red, u8 green, u8 blue) = 0;
  virtual void SetPosition(i32 x, i32 y) = 0;
  virtual void SetFont(LOGFONTA font) = 0;
  virtual i32 Prepare() = 0;
  virtual i32 Process(u8* frame) = 0;
  virtual void Release() = 0;
  virtual ~Overlay() {}
};

typedef Overlay*(__cdecl* CreateIFunction)();

#endif
