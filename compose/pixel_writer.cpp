#include "compose/pixel_writer.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace textburn {

namespace {

// A channel reduced to `bits` bits by truncation, exactly as channel x 2^(bits-8) truncated:
// the scale is a power of two, so the double product is exact.
unsigned Reduce(std::uint8_t channel, double scale, unsigned mask) {
  return static_cast<unsigned>(channel * scale) & mask;
}

}  // namespace

void PixelWriter::InvertPixel(std::uint8_t* address) {
  for (unsigned k = 0; k < bytesPerPixel; ++k) address[k] = static_cast<std::uint8_t>(~address[k]);
}

void PixelWriter::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (!address) return;
  for (std::int32_t k = 0; k < count; ++k) WritePixel(PixelAddress(address, k));
}

void PixelWriter::InvertSpan(std::uint8_t* address, std::int32_t count) {
  if (!address || count <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(count) * bytesPerPixel;
  for (std::size_t k = 0; k < bytes; ++k) address[k] = static_cast<std::uint8_t>(~address[k]);
}

void PixelWriter::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  red = r;
  green = g;
  blue = b;
  PackColor();
}

void Indexed8Writer::WritePixel(std::uint8_t* address) {
  if (!address) return;
  address[0] = static_cast<std::uint8_t>(paletteIndex & 0xFF);
}

void Packed16Writer::WritePixel(std::uint8_t* address) {
  if (!address) return;
  address[0] = packedLow;
  address[1] = packedHigh;
}

void Indexed8Writer::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (!address || count <= 0) return;
  std::memset(address, paletteIndex & 0xFF, static_cast<std::size_t>(count));
}

// The stores go through memcpy of a whole pixel, which the compiler turns into one store
// of the pixel's width (or a vector fill) without an unaligned typed access.
void Packed16Writer::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (!address) return;
  const std::uint8_t bytes[2] = {packedLow, packedHigh};
  std::uint16_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  for (std::int32_t k = 0; k < count; ++k) std::memcpy(address + 2 * k, &pixel, sizeof pixel);
}

void Packed16Writer::StorePacked(unsigned value) {
  packedLow = static_cast<std::uint8_t>(value & 0xFF);
  packedHigh = static_cast<std::uint8_t>(value >> 8);
}

void Rgb555Writer::PackColor() {
  const unsigned r = Reduce(red, 0.125, 31);
  const unsigned g = Reduce(green, 0.125, 31);
  const unsigned b = Reduce(blue, 0.125, 31);
  StorePacked((r * 32 + g) * 32 + b);
}

void Rgb565Writer::PackColor() {
  const unsigned r = Reduce(red, 0.125, 31);
  const unsigned g = Reduce(green, 0.25, 63);
  const unsigned b = Reduce(blue, 0.125, 31);
  StorePacked((r * 64 + g) * 32 + b);
}

void Rgb24Writer::WritePixel(std::uint8_t* address) {
  if (!address) return;
  address[0] = blue;
  address[1] = green;
  address[2] = red;
}

void Rgb24Writer::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (!address) return;
  const std::uint8_t b = blue, g = green, r = red;
  for (std::int32_t k = 0; k < count; ++k) {
    address[3 * k] = b;
    address[3 * k + 1] = g;
    address[3 * k + 2] = r;
  }
}

void Rgb32Writer::WritePixel(std::uint8_t* address) {
  if (!address) return;
  address[0] = blue;
  address[1] = green;
  address[2] = red;
  address[3] = 0;
}

void Rgb32Writer::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (!address) return;
  const std::uint8_t bytes[4] = {blue, green, red, 0};
  std::uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  for (std::int32_t k = 0; k < count; ++k) std::memcpy(address + 4 * k, &pixel, sizeof pixel);
}

namespace {

template <typename Writer>
PixelWriter* Make(std::uint8_t bytesPerPixel) {
  PixelWriter* made = new (std::nothrow) Writer;
  if (made) made->SetBytesPerPixel(bytesPerPixel);
  return made;
}

}  // namespace

PixelWriter* NewPixelWriter(std::int32_t code) {
  switch (code) {
    case 1: return Make<Indexed8Writer>(1);
    case 2: return Make<Rgb555Writer>(2);
    case 3: return Make<Rgb565Writer>(2);
    case 4: return Make<Rgb24Writer>(3);
    case 5: return Make<Rgb32Writer>(4);
    default: return nullptr;
  }
}

}  // namespace textburn
