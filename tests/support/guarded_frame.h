// Frame buffers that end against a no-access page and start pre-filled, so that a write past
// the end faults and an untouched byte shows.
#ifndef TEXTBURN_TESTS_SUPPORT_GUARDED_FRAME_H
#define TEXTBURN_TESTS_SUPPORT_GUARDED_FRAME_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textburn::test {

class GuardedFrame {
 public:
  GuardedFrame(std::size_t size, std::uint8_t fill);
  ~GuardedFrame();
  GuardedFrame(const GuardedFrame&) = delete;
  GuardedFrame& operator=(const GuardedFrame&) = delete;

  // The first byte; for an empty frame, the address of the guard page itself.
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::vector<std::uint8_t> Copy() const { return {data_, data_ + size_}; }

 private:
  void* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace textburn::test

#endif
