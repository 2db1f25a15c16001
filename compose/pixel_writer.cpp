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

void PixelWriter::WriteRuns(const MaskRuns& runs) {
  ForEachMaskRun(runs, bytesPerPixel,
                 [this](std::uint8_t* address, std::int32_t count) { WriteSpan(address, count); });
}

template <std::size_t Bytes>
SpanPattern PixelWriter::Pattern() {
  SpanPattern pattern;
  WritePixel(pattern.bytes);
  pattern.Repeat(Bytes);
  return pattern;
}

template <std::size_t Bytes>
void PixelWriter::FillRuns(const MaskRuns& runs) {
  const SpanPattern pattern = Pattern<Bytes>();
  ForEachMaskRun(runs, bytesPerPixel, [&pattern](std::uint8_t* address, std::int32_t count) {
    FillSpan<Bytes>(address, count, pattern);
  });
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
  if (address) FillSpan<1>(address, count, Pattern<1>());
}

void Indexed8Writer::WriteRuns(const MaskRuns& runs) { FillRuns<1>(runs); }

void Packed16Writer::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (address) FillSpan<2>(address, count, Pattern<2>());
}

void Packed16Writer::WriteRuns(const MaskRuns& runs) { FillRuns<2>(runs); }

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
  if (address) FillSpan<3>(address, count, Pattern<3>());
}

void Rgb24Writer::WriteRuns(const MaskRuns& runs) { FillRuns<3>(runs); }

void Rgb32Writer::WritePixel(std::uint8_t* address) {
  if (!address) return;
  address[0] = blue;
  address[1] = green;
  address[2] = red;
  address[3] = 0;
}

void Rgb32Writer::WriteSpan(std::uint8_t* address, std::int32_t count) {
  if (address) FillSpan<4>(address, count, Pattern<4>());
}

void Rgb32Writer::WriteRuns(const MaskRuns& runs) { FillRuns<4>(runs); }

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
    case 1:
      return Make<Indexed8Writer>(1);
    case 2:
      return Make<Rgb555Writer>(2);
    case 3:
      return Make<Rgb565Writer>(2);
    case 4:
      return Make<Rgb24Writer>(3);
    case 5:
      return Make<Rgb32Writer>(4);
    default:
      return nullptr;
  }
}

}  // namespace textburn
