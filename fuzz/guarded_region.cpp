/*
 * Places a buffer flush against an inaccessible page, so an overrun faults at once, while the
 * patterned gap below it records an underrun until SlackIntact checks it.
 */
#include "fuzz/guarded_region.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace textburn::fuzz {

namespace {

constexpr std::uint8_t kSlackByte = 0xA5;

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

GuardedRegion::GuardedRegion(std::size_t size, std::uint8_t fill) : size_(size) {
  const std::size_t page = PageSize();
  const std::size_t dataPages = (size + page - 1) / page;
  mappingSize_ = (dataPages + 2) * page;
  void* mapping =
      mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) std::abort();
  mapping_ = static_cast<std::uint8_t*>(mapping);
  if (mprotect(mapping_, page, PROT_NONE) != 0) std::abort();
  if (mprotect(mapping_ + (dataPages + 1) * page, page, PROT_NONE) != 0) std::abort();
  slack_ = mapping_ + page;
  // With 4096-byte pages, size 5000 takes two data pages: data_ sits at offset 12288 - 5000 =
  // 7288, leaving 3192 slack bytes. Size 0 leaves no data page and no slack.
  data_ = mapping_ + (dataPages + 1) * page - size;
  std::memset(slack_, kSlackByte, static_cast<std::size_t>(data_ - slack_));
  std::memset(data_, fill, size);
}

GuardedRegion::~GuardedRegion() { munmap(mapping_, mappingSize_); }

bool GuardedRegion::SlackIntact() const {
  for (const std::uint8_t* p = slack_; p < data_; ++p)
    if (*p != kSlackByte) return false;
  return true;
}

}  // namespace textburn::fuzz
