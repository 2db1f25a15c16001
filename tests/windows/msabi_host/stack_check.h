// Runs one call and tells whether the stack pointer afterwards is where it was before: a
// callee that pops more or fewer argument bytes than the caller pushed leaves it moved. The
// host is built with a frame pointer, so its own locals stay reachable through EBP after such
// a call; the stack pointer is then put back so that the host can carry on and report.
#ifndef TEXTBURN_MSABI_HOST_STACK_CHECK_H
#define TEXTBURN_MSABI_HOST_STACK_CHECK_H

#include "win32.h"

#define STACK_BALANCED(balanced, call)                          \
  do {                                                          \
    u32 stackBefore_;                                           \
    u32 stackAfter_;                                            \
    __asm__ volatile("movl %%esp, %0" : "=r"(stackBefore_));    \
    call;                                                       \
    __asm__ volatile("movl %%esp, %0" : "=r"(stackAfter_));     \
    if (stackAfter_ != stackBefore_) {                          \
      __asm__ volatile("movl %0, %%esp" : : "r"(stackBefore_)); \
      (balanced) = false;                                       \
    }                                                           \
  } while (0)

#endif
