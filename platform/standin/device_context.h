// A memory drawing context: what is selected in it and the drawing state it starts with.
#ifndef TEXTBURN_PLATFORM_STANDIN_DEVICE_CONTEXT_H
#define TEXTBURN_PLATFORM_STANDIN_DEVICE_CONTEXT_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/standin/mono_bitmap.h"
#include "platform/standin/realized_font.h"

namespace textburn::standin {

// Colours as GDI's COLORREF: 0x00bbggrr.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

enum class BackgroundMode { Transparent, Opaque };

struct DeviceContext {
  // Handles of the font and the bitmap now selected; never null once the context exists.
  std::uintptr_t font = 0;
  std::uintptr_t bitmap = 0;
  // What those handles held when selected, so that measuring and drawing need no look-up in
  // another thread's table; and their selection counts, given back when the context goes.
  std::shared_ptr<RealizedFont> face;
  std::shared_ptr<MonoBitmap> bits;
  std::shared_ptr<std::atomic<int>> fontUses;
  std::shared_ptr<std::atomic<int>> bitmapUses;
  // A fresh memory context: black text on a white, opaque background, text placed by the
  // top-left corner of its box.
  std::uint32_t textColour = kBlack;
  std::uint32_t backgroundColour = kWhite;
  BackgroundMode backgroundMode = BackgroundMode::Opaque;
};

}  // namespace textburn::standin

#endif
