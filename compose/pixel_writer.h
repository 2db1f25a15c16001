// The pixel writer family: one small class per frame pixel format. Each packs the colour once,
// when it is set, so that painting a pixel only stores ready-made bytes.
#ifndef TEXTBURN_COMPOSE_PIXEL_WRITER_H
#define TEXTBURN_COMPOSE_PIXEL_WRITER_H

#include <cstddef>
#include <cstdint>

#include "compose/mask_runs.h"
#include "compose/span_fill.h"

namespace textburn {

class PixelWriter {
 public:
  PixelWriter() = default;
  PixelWriter(const PixelWriter&) = delete;
  PixelWriter& operator=(const PixelWriter&) = delete;

  virtual void WritePixel(std::uint8_t* address) { (void)address; }
  virtual void InvertPixel(std::uint8_t* address);
  virtual void PackColor() {}
  // Writes `count` neighbouring pixels from `address` on, each exactly as WritePixel would:
  // one call per run of glyph pixels instead of one per pixel. Null or no pixels: nothing.
  virtual void WriteSpan(std::uint8_t* address, std::int32_t count);
  virtual ~PixelWriter() = default;
  // Writes every run of glyph pixels of the mask rows, each pixel as WritePixel would: one
  // call per frame, so that each writer's store is inlined into the walk over the runs.
  virtual void WriteRuns(const MaskRuns& runs);

  // Complements the bytes of `count` neighbouring pixels, as InvertPixel on each.
  void InvertSpan(std::uint8_t* address, std::int32_t count);

  void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void SetBytesPerPixel(std::uint8_t count) { bytesPerPixel = count; }
  // Only ever called for a column inside the clipped row, so the result stays in the frame.
  std::uint8_t* PixelAddress(std::uint8_t* row, std::int32_t column) const {
    return row + static_cast<std::ptrdiff_t>(column) * bytesPerPixel;
  }

  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t bytesPerPixel = 1;

 protected:
  // WritePixel's bytes, repeated for the wide stores of FillSpan.
  template <std::size_t Bytes>
  SpanPattern Pattern();
  template <std::size_t Bytes>
  void FillRuns(const MaskRuns& runs);
};

class Indexed8Writer final : public PixelWriter {
 public:
  void WritePixel(std::uint8_t* address) override;
  void WriteSpan(std::uint8_t* address, std::int32_t count) override;
  void WriteRuns(const MaskRuns& runs) override;

  std::int32_t paletteIndex = 10;
};

// The two 16-bit writers share the packed word and the store; they differ only in packing.
class Packed16Writer : public PixelWriter {
 public:
  void WritePixel(std::uint8_t* address) override;
  void WriteSpan(std::uint8_t* address, std::int32_t count) override;
  void WriteRuns(const MaskRuns& runs) override;

  std::uint8_t packedLow = 0;
  std::uint8_t packedHigh = 0;

 protected:
  void StorePacked(unsigned value);
};

class Rgb555Writer final : public Packed16Writer {
 public:
  void PackColor() override;
};

class Rgb565Writer final : public Packed16Writer {
 public:
  void PackColor() override;
};

class Rgb24Writer final : public PixelWriter {
 public:
  void WritePixel(std::uint8_t* address) override;
  void WriteSpan(std::uint8_t* address, std::int32_t count) override;
  void WriteRuns(const MaskRuns& runs) override;
};

class Rgb32Writer final : public PixelWriter {
 public:
  void WritePixel(std::uint8_t* address) override;
  void WriteSpan(std::uint8_t* address, std::int32_t count) override;
  void WriteRuns(const MaskRuns& runs) override;
};

// The writer for a PixelFormatCode, with its bytes per pixel set and its colour not yet
// packed; null for a code without a writer or when the allocation fails.
PixelWriter* NewPixelWriter(std::int32_t code);

}  // namespace textburn

#endif
