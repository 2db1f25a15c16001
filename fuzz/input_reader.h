// Reads the fuzzer's input as a stream of little-endian values; past the end every value is 0,
// so any input decodes to some sequence of calls.
#ifndef TEXTBURN_FUZZ_INPUT_READER_H
#define TEXTBURN_FUZZ_INPUT_READER_H

#include <cstddef>
#include <cstdint>

namespace textburn::fuzz {

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return offset_ >= size_; }
  std::uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  std::uint16_t U16() {
    const unsigned low = Byte();
    return static_cast<std::uint16_t>(low | unsigned{Byte()} << 8);
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | std::uint32_t{U16()} << 16;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace textburn::fuzz

#endif
