#include "host/demo_picture.h"

#include "host/bmp.h"

namespace textburn::host {

namespace {

struct Bgr {
  std::uint8_t blue, green, red;
};

// Picture row y (0 = top) and column x, as fractions of the picture's height and width.
Bgr DemoColour(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  if (y * 6 < height) return {230, 230, 230};
  if (y * 6 >= height * 5) return {64, 24, 16};
  if (y * 3 < height * 2) {
    // White, yellow, cyan, green, magenta, red, blue, black at three quarters of full level.
    static constexpr std::uint8_t kBars[8][3] = {{1, 1, 1}, {0, 1, 1}, {1, 1, 0}, {0, 1, 0},
                                                 {1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
    const auto& bar = kBars[x * 8 / width];
    return {static_cast<std::uint8_t>(bar[0] * 191), static_cast<std::uint8_t>(bar[1] * 191),
            static_cast<std::uint8_t>(bar[2] * 191)};
  }
  const auto level = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
  return {level, level, level};
}

}  // namespace

std::vector<std::uint8_t> MakeDemoPicture(std::int32_t width, std::int32_t height) {
  const std::size_t stride = BmpStride(width, 24);
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height), 0);
  for (std::int32_t row = 0; row < height; ++row) {
    std::uint8_t* stored = pixels.data() + static_cast<std::size_t>(height - 1 - row) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      const Bgr colour = DemoColour(x, row, width, height);
      stored[3 * x] = colour.blue;
      stored[3 * x + 1] = colour.green;
      stored[3 * x + 2] = colour.red;
    }
  }
  return pixels;
}

}  // namespace textburn::host
