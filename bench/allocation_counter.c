/* Counts a program's heap allocations (malloc, calloc, realloc, posix_memalign, aligned_alloc),
 * those of its main thread apart from the others': preloaded (LD_PRELOAD), it counts each call
 * and passes it on. At exit it writes "MAIN OTHERS" on one line to the file
 * TEXTBURN_ALLOCATION_COUNTS names. Two runs of different lengths give the allocations per
 * frame: `textburn burn` paints on its main thread, and reads and writes on two others beside
 * the codecs' own.
 *
 *   TEXTBURN_ALLOCATION_COUNTS=counts
 * LD_PRELOAD=build/release/bench/libtextburn_allocation_counter.so \
 *     build/release/bin/textburn-burn IN OUT ...
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The build hides symbols by default; these must stand in front of the C library's. */
#define EXPORTED __attribute__((visibility("default")))

static unsigned long long mainCalls, otherCalls;
static pid_t mainThread;

static void Count(void) {
  unsigned long long* counter = (pid_t)syscall(SYS_gettid) == mainThread ? &mainCalls : &otherCalls;
  __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

/* The function `name` of the library after this one, into the function pointer at `function`
 * (copied, since ISO C has no conversion from dlsym's object pointer). */
static void Next(const char* name, void* function, size_t size) {
  void* next = dlsym(RTLD_NEXT, name);
  if (!next || size != sizeof next) abort();
  memcpy(function, &next, size);
}

__attribute__((constructor)) static void Start(void) { mainThread = getpid(); }

__attribute__((destructor)) static void Stop(void) {
  const char* path = getenv("TEXTBURN_ALLOCATION_COUNTS");
  FILE* file = path ? fopen(path, "w") : NULL;
  if (!file) return;
  fprintf(file, "%llu %llu\n", mainCalls, otherCalls);
  fclose(file);
}

EXPORTED void* malloc(size_t size) {
  static void* (*next)(size_t);
  if (!next) Next("malloc", &next, sizeof next);
  Count();
  return next(size);
}

/* dlsym may call calloc before the next one is known: those few come from a static arena,
 * which nothing frees. */
EXPORTED void* calloc(size_t count, size_t size) {
  static void* (*next)(size_t, size_t);
  static _Alignas(16) unsigned char arena[4096];
  static size_t used;
  static int finding;
  if (!next) {
    if (finding) {
      const size_t bytes = (count * size + 15) & ~(size_t)15;
      if (used + bytes > sizeof arena) return NULL;
      void* block = arena + used;
      used += bytes;
      return block;
    }
    finding = 1;
    Next("calloc", &next, sizeof next);
  }
  Count();
  return next(count, size);
}

EXPORTED void* realloc(void* block, size_t size) {
  static void* (*next)(void*, size_t);
  if (!next) Next("realloc", &next, sizeof next);
  Count();
  return next(block, size);
}

EXPORTED int posix_memalign(void** block, size_t alignment, size_t size) {
  static int (*next)(void**, size_t, size_t);
  if (!next) Next("posix_memalign", &next, sizeof next);
  Count();
  return next(block, alignment, size);
}

EXPORTED void* aligned_alloc(size_t alignment, size_t size) {
  static void* (*next)(size_t, size_t);
  if (!next) Next("aligned_alloc", &next, sizeof next);
  Count();
  return next(alignment, size);
}
