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

std::size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedFrame::GuardedFrame(std::size_t size, std::uint8_t fill) : size_(size) {
  const std::size_t page = PageSize();
  const std::size_t dataPages = (size + page - 1) / page;
  mappingSize_ = (dataPages + 1) * page;
#if defined(_WIN32)
  mapping_ = VirtualAlloc(nullptr, mappingSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!mapping_) std::abort();
  DWORD old = 0;
  if (!VirtualProtect(static_cast<std::uint8_t*>(mapping_) + dataPages * page, page, PAGE_NOACCESS,
                      &old))
    std::abort();
#else
  mapping_ =
      mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) std::abort();
  if (mprotect(static_cast<std::uint8_t*>(mapping_) + dataPages * page, page, PROT_NONE) != 0)
    std::abort();
#endif
  data_ = static_cast<std::uint8_t*>(mapping_) + dataPages * page - size;
  std::memset(data_, fill, size);
}

GuardedFrame::~GuardedFrame() {
#if defined(_WIN32)
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mappingSize_);
#endif
}

}  // namespace textburn::test
