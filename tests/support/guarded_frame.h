// Buffers that lie between two no-access pages and start pre-filled, for the tests and the
// fuzzers alike: the last byte lies right before the upper guard page, so a write past the end
// faults; the bytes between the lower guard page and the first byte hold a known pattern, so a
// write before the start shows (SlackIntact), and an untouched byte shows against the fill.
#ifndef TEXTBURN_TESTS_SUPPORT_GUARDED_FRAME_H
#define TEXTBURN_TESTS_SUPPORT_GUARDED_FRAME_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textburn::test {

class GuardedFrame {
 public:
  // Every byte of the buffer starts as `fill`.
  GuardedFrame(std::size_t size, std::uint8_t fill);
  ~GuardedFrame();
  GuardedFrame(const GuardedFrame&) = delete;
  GuardedFrame& operator=(const GuardedFrame&) = delete;

  // The first byte; for an empty buffer, the first byte of the upper guard page.
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::vector<std::uint8_t> Copy() const { return {data_, data_ + size_}; }
  // Whether the bytes before the buffer still hold their pattern.
  bool SlackIntact() const;

 private:
  std::uint8_t* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  std::uint8_t* slack_ = nullptr;  // first byte after the lower guard page
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace textburn::test

#endif
