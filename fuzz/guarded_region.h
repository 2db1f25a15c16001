// A frame buffer with a no-access page on either side: its last byte lies right before the
// upper guard page, so any write past the end faults, and the bytes between the lower guard
// page and the frame's first byte hold a known pattern, so a write before the start shows.
#ifndef TEXTBURN_FUZZ_GUARDED_REGION_H
#define TEXTBURN_FUZZ_GUARDED_REGION_H

#include <cstddef>
#include <cstdint>

namespace textburn::fuzz {

class GuardedRegion {
 public:
  // Every byte of the frame starts as `fill`.
  GuardedRegion(std::size_t size, std::uint8_t fill);
  ~GuardedRegion();
  GuardedRegion(const GuardedRegion&) = delete;
  GuardedRegion& operator=(const GuardedRegion&) = delete;

  // The first byte; for an empty frame, the first byte of the upper guard page.
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Whether the bytes before the frame still hold their pattern.
  bool SlackIntact() const;

 private:
  std::uint8_t* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  std::uint8_t* slack_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace textburn::fuzz

#endif
