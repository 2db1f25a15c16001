// textburn_frame_digest: one line per scene with a digest of the bytes Process leaves in the
// frame. Every format, row order, frame size, text length and text size of the benchmarks, at
// the benchmarks' position and at positions clipped by each edge, in three colours. It drives
// the object through its host slots alone, so the same file builds against any revision of the
// library: bench/compare-frames diffs its output across two revisions.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "overlay/text_overlay.h"
#include "platform/gdi.h"

namespace textburn::bench {
namespace {

// 64-bit FNV-1a over 8-byte words (then the tail bytes): any changed byte changes it.
std::uint64_t Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  std::size_t k = 0;
  for (; k + 8 <= bytes.size(); k += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + k, 8);
    hash = (hash ^ word) * 1099511628211ull;
  }
  for (; k < bytes.size(); ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
  return hash;
}

// The same pre-fill for every frame of a size: bytes that differ from byte to byte, so that a
// write of the wrong byte shows.
const std::vector<std::uint8_t>& PreFill(std::size_t size) {
  static std::vector<std::uint8_t> fill;
  if (fill.size() < size) {
    fill.resize(size);
    for (std::size_t k = 0; k < size; ++k) fill[k] = static_cast<std::uint8_t>(k * 131 + 17);
  }
  return fill;
}

struct Colour {
  std::uint8_t red, green, blue;
};

void Run() {
  const Colour colours[] = {{200, 100, 50}, {255, 255, 255}, {7, 3, 7}};
  for (int chars : kTextLengths)
    for (int pixels : kTextPixels) {
      const std::string text = SampleText(chars);
      OverlayInterface* overlay = CreateOverlay(PlatformGdi());
      overlay->SetText(text.c_str(), static_cast<std::int32_t>(text.size()));
      overlay->SetFont(BenchFont(pixels));
      for (const FormatCase& format : kFormats) {
        overlay->SetPixelFormat(format.code);
        const std::int32_t prepared = overlay->Prepare();
        for (const FrameSize& size : kFrameSizes)
          for (bool bottomUp : {true, false}) {
            const std::int32_t width = size.width;
            const std::int32_t height = bottomUp ? size.height : -size.height;
            const std::uint16_t bits = format.bits;
            overlay->SetFrameFormat(&width, &height, &bits);
            const std::int32_t stride = (width * (bits / 8) + 3) & ~3;
            // The benchmarks' place, then cut by the right, bottom, left and top edges.
            const std::int32_t places[][2] = {{TextX(), TextY(size.height)},
                                              {size.width - 37, size.height - 11},
                                              {-23, -5},
                                              {size.width / 2, -pixels / 3}};
            for (const auto& place : places)
              for (const Colour& colour : colours) {
                overlay->SetColor(colour.red, colour.green, colour.blue);
                overlay->SetPosition(place[0], place[1]);
                const std::size_t bytes = static_cast<std::size_t>(stride) * size.height;
                const std::vector<std::uint8_t>& fill = PreFill(bytes);
                std::vector<std::uint8_t> frame(fill.begin(), fill.begin() + bytes);
                const std::int32_t painted = overlay->Process(frame.data());
                std::printf(
                    "%s/%s/%dx%d/%dch/%dpx/at %d,%d/colour %d,%d,%d: prepared %d painted "
                    "%d digest %016" PRIx64 "\n",
                    format.name, bottomUp ? "bu" : "td", size.width, size.height, chars, pixels,
                    place[0], place[1], colour.red, colour.green, colour.blue, prepared, painted,
                    Digest(frame));
              }
          }
      }
      DestroyOverlay(overlay);
    }
}

}  // namespace
}  // namespace textburn::bench

int main() {
  textburn::bench::Run();
  return 0;
}
