// The pixel writer family: one small class per frame pixel format. Each packs the colour into
// its pixel's bytes once, when the colour is set; the run walk and the span fill are written
// once, in PackedWriter, over the pixel's bytes.
#ifndef TEXTBURN_COMPOSE_PIXEL_WRITER_H
#define TEXTBURN_COMPOSE_PIXEL_WRITER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/mask_runs.h"
#include "compose/run_fill.h"
#include "compose/span_fill.h"

namespace textburn {

class PixelWriter {
 public:
  PixelWriter(const PixelWriter&) = delete;
  PixelWriter& operator=(const PixelWriter&) = delete;
  virtual ~PixelWriter() = default;

  // Stores the packed colour into the pixel at `address`, a pixel of a frame.
  virtual void WritePixel(std::uint8_t* address) const = 0;
  // Stores it into `count` neighbouring pixels from `address` on; nothing for a count below 1.
  virtual void WriteSpan(std::uint8_t* address, std::int32_t count) const = 0;
  // Stores it into every run of glyph pixels of the mask rows: one call per frame, so that the
  // store is inlined into the walk over the runs.
  virtual void WriteRuns(const MaskRuns& runs) const = 0;

  // Complements the bytes of one pixel, of `count` neighbouring ones, or of every run: the
  // colour plays no part.
  void InvertPixel(std::uint8_t* address) const;
  void InvertSpan(std::uint8_t* address, std::int32_t count) const;
  void InvertRuns(const MaskRuns& runs) const;

  void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  std::uint8_t Red() const { return red_; }
  std::uint8_t BytesPerPixel() const { return bytesPerPixel_; }

  // Only ever called for a column inside the clipped row, so the result stays in the frame.
  std::uint8_t* PixelAddress(std::uint8_t* row, std::int32_t column) const {
    return row + static_cast<std::ptrdiff_t>(column) * bytesPerPixel_;
  }

 protected:
  explicit PixelWriter(std::uint8_t bytesPerPixel) : bytesPerPixel_(bytesPerPixel) {}
  // Encodes the colour for the format, once per colour.
  virtual void PackColor() = 0;

  std::uint8_t red_ = 0;
  std::uint8_t green_ = 0;
  std::uint8_t blue_ = 0;

 private:
  const std::uint8_t bytesPerPixel_;
};

// A pixel's bytes as they lie in the frame, lowest address first.
template <std::size_t Bytes>
using PixelBytes = std::array<std::uint8_t, Bytes>;

// Everything a writer does but packing: its pixel type alone fixes the bytes per pixel.
template <typename PixelType>
class PackedWriter : public PixelWriter {
 public:
  using Pixel = PixelType;
  static constexpr std::size_t kBytes = sizeof(Pixel);

  void WritePixel(std::uint8_t* address) const final {
    std::memcpy(address, pattern_.bytes, kBytes);
  }
  void WriteSpan(std::uint8_t* address, std::int32_t count) const final {
    FillSpan<kBytes>(address, count, pattern_);
  }
  void WriteRuns(const MaskRuns& runs) const final { fillRuns_(runs, pattern_); }

 protected:
  PackedWriter() : PixelWriter(kBytes) {}
  // The colour's bytes in this format.
  virtual Pixel Pack() const = 0;

 private:
  void PackColor() final {
    const Pixel pixel = Pack();
    std::memcpy(pattern_.bytes, pixel.data(), kBytes);
    pattern_.Repeat(kBytes);
  }

  // The packed pixel, repeated for the wide stores of FillSpan.
  SpanPattern pattern_;
  // The run kernel for this processor, chosen once.
  const RunFill fillRuns_ = ChooseRunFill<kBytes>();
};

class Indexed8Writer final : public PackedWriter<PixelBytes<1>> {
 public:
  // Every glyph pixel gets this palette entry, whatever the colour.
  static constexpr std::uint8_t kPaletteIndex = 10;

 private:
  Pixel Pack() const override { return {kPaletteIndex}; }
};

// The two 16-bit formats store a packed word low byte first; they differ only in packing.
class Packed16Writer : public PackedWriter<PixelBytes<2>> {
 protected:
  static Pixel LowByteFirst(unsigned word) {
    return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
  }
};

// 0rrrrrgggggbbbbb: each channel truncated to its top five bits.
class Rgb555Writer final : public Packed16Writer {
 private:
  Pixel Pack() const override {
    return LowByteFirst(unsigned{red_} >> 3 << 10 | unsigned{green_} >> 3 << 5 |
                        unsigned{blue_} >> 3);
  }
};

// rrrrrggggggbbbbb: green keeps six bits.
class Rgb565Writer final : public Packed16Writer {
 private:
  Pixel Pack() const override {
    return LowByteFirst(unsigned{red_} >> 3 << 11 | unsigned{green_} >> 2 << 5 |
                        unsigned{blue_} >> 3);
  }
};

class Rgb24Writer final : public PackedWriter<PixelBytes<3>> {
 private:
  Pixel Pack() const override { return {blue_, green_, red_}; }
};

// The fourth byte is always 0.
class Rgb32Writer final : public PackedWriter<PixelBytes<4>> {
 private:
  Pixel Pack() const override { return {blue_, green_, red_, 0}; }
};

// The writer for a PixelFormatCode, its colour not yet packed; null for a code without a
// writer or when the allocation fails.
PixelWriter* NewPixelWriter(std::int32_t code);

}  // namespace textburn

#endif
