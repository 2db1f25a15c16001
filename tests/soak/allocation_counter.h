// Counts the allocations the program makes: the C allocator calls of everything linked into
// the test (the library included, through the linker's --wrap) and every operator new.
#ifndef TEXTBURN_TESTS_SOAK_ALLOCATION_COUNTER_H
#define TEXTBURN_TESTS_SOAK_ALLOCATION_COUNTER_H

#include <cstddef>

namespace textburn::test {

// Allocation calls made so far.
unsigned long AllocationCalls();

// From now on every C allocation of exactly `size` bytes fails, as when memory runs out;
// 0 ends that. Sizes no test helper asks for single out one allocation of the library.
void FailAllocationsOfSize(std::size_t size);

// Bytes the process's heap holds in use now: the allocator's own figure, so that memory which
// libraries allocate for themselves (FreeType, fontconfig) counts too.
std::size_t HeapInUse();

}  // namespace textburn::test

#endif
