/*
 * Keeps one running count of allocation calls and can make C allocations of one chosen size fail.
 * Under the linker's --wrap, calls to malloc, calloc and realloc arrive at the __wrap_ functions,
 * which count, refuse or forward to __real_. The replaced operators new count too and then draw
 * from malloc, so a single new may add more than one: compare counts for change, not for exact
 * numbers. The state is plain, unsynchronised globals, so measure while one thread allocates.
 */
#include "soak/allocation_counter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TEXTBURN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEXTBURN_ASAN 1
#endif
#endif

#if defined(TEXTBURN_ASAN)
// From the sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {
unsigned long calls = 0;
std::size_t failing = 0;
}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);

void* __wrap_malloc(std::size_t size) {
  ++calls;
  // Testing failing first keeps a request for zero bytes from matching the "off" value.
  if (failing && size == failing) return nullptr;
  return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  ++calls;
  // The total is compared, so seven blocks of 128 match a failing size of 896.
  if (failing && count * size == failing) return nullptr;
  return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size) {
  ++calls;
  if (failing && size == failing) return nullptr;
  return __real_realloc(block, size);
}
}

void* operator new(std::size_t size) {
  ++calls;
  // malloc(0) may return null, while new must give a real pointer even for size zero; asking for
  // one byte leaves null to mean failure alone.
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++calls;
  return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}

// Every form of new above takes its block from malloc, so every form of delete must hand it to
// free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace textburn::test {

unsigned long AllocationCalls() { return calls; }

void FailAllocationsOfSize(std::size_t size) { failing = size; }

std::size_t HeapInUse() {
#if defined(TEXTBURN_ASAN)
  // AddressSanitizer runs its own allocator; glibc's figures do not see it.
  return __sanitizer_get_current_allocated_bytes();
#else
  // mallinfo2 reports in size_t, where the older mallinfo's int fields wrap on large heaps.
  return mallinfo2().uordblks;
#endif
}

}  // namespace textburn::test
