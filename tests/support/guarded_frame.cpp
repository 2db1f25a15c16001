/*
 * Places a buffer so that its end touches a no-access page. The constructor maps whole pages,
 * protects the first and last, and fills the gap before the data with a pattern that SlackIntact
 * checks later. Overruns fault at once, while short underruns show only when SlackIntact is
 * called.
 */
#include "support/guarded_frame.h"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace textburn::test {

namespace {

constexpr std::uint8_t kSlackByte = 0xA5;

std::size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Makes the page at `at` inaccessible; a failure leaves no guard, so the test must not go on.
void Guard(std::uint8_t* at, std::size_t page) {
#if defined(_WIN32)
  // VirtualProtect fails without a place to store the old protection, even though it is not used
  // here.
  DWORD old = 0;
  if (!VirtualProtect(at, page, PAGE_NOACCESS, &old)) std::abort();
#else
  if (mprotect(at, page, PROT_NONE) != 0) std::abort();
#endif
}

}  // namespace

GuardedFrame::GuardedFrame(std::size_t size, std::uint8_t fill) : size_(size) {
  const std::size_t page = PageSize();
  // With 4096-byte pages, size 5000 needs 2 data pages and 4 in all; the data starts at offset
  // 7288, after 3192 slack bytes. Size 0 gives two adjacent guard pages and no slack.
  const std::size_t dataPages = (size + page - 1) / page;
  mappingSize_ = (dataPages + 2) * page;
#if defined(_WIN32)
  void* mapping = VirtualAlloc(nullptr, mappingSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!mapping) std::abort();
#else
  void* mapping =
      mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) std::abort();
#endif
  mapping_ = static_cast<std::uint8_t*>(mapping);
  Guard(mapping_, page);
  Guard(mapping_ + (dataPages + 1) * page, page);
  slack_ = mapping_ + page;
  data_ = mapping_ + (dataPages + 1) * page - size;
  std::memset(slack_, kSlackByte, static_cast<std::size_t>(data_ - slack_));
  std::memset(data_, fill, size);
}

GuardedFrame::~GuardedFrame() {
#if defined(_WIN32)
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mappingSize_);
#endif
}

bool GuardedFrame::SlackIntact() const {
  // When the size is a whole number of pages there is no slack, and this returns true; a write
  // just before the data then hits the lower guard page.
  for (const std::uint8_t* p = slack_; p < data_; ++p)
    if (*p != kSlackByte) return false;
  return true;
}

}  // namespace textburn::test
