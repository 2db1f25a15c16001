/*
 * Holds what the writers share whatever their pixel layout: inversion, the colour's channels and
 * the choice of class by format code. Single pixels and whole runs are both inverted through
 * InvertSpan. SetColor stores the channels before PackColor, which reads them, so a new writer
 * needs a SetColor call before its stores carry a colour.
 */
#include "compose/pixel_writer.h"

#include <new>

#include "textburn/textburn.h"

namespace textburn {

void PixelWriter::InvertPixel(std::uint8_t* address) const { InvertSpan(address, 1); }

void PixelWriter::InvertSpan(std::uint8_t* address, std::int32_t count) const {
  if (count <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(count) * bytesPerPixel_;
  // Complementing twice gives the old byte back: 0x5A becomes 0xA5, then 0x5A again.
  for (std::size_t k = 0; k < bytes; ++k) address[k] = static_cast<std::uint8_t>(~address[k]);
}

void PixelWriter::InvertRuns(const MaskRuns& runs) const {
  ForEachMaskRun(runs, bytesPerPixel_,
                 [this](std::uint8_t* address, std::int32_t count) { InvertSpan(address, count); });
}

void PixelWriter::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  red_ = r;
  green_ = g;
  blue_ = b;
  PackColor();
}

PixelWriter* NewPixelWriter(std::int32_t code) {
  switch (code) {
    case Indexed8:
      return new (std::nothrow) Indexed8Writer;
    case Rgb555:
      return new (std::nothrow) Rgb555Writer;
    case Rgb565:
      return new (std::nothrow) Rgb565Writer;
    case Rgb24:
      return new (std::nothrow) Rgb24Writer;
    case Rgb32:
      return new (std::nothrow) Rgb32Writer;
    default:
      return nullptr;
  }
}

}  // namespace textburn
