/*
 * Calls a function with known values in the registers it must preserve, then reports which of them
 * changed. CallPreserving saves its own caller's registers, loads the sentinels, then the target
 * and arguments, makes the call, and stores RAX and the preserved registers in the same
 * PreservingCall before restoring what it saved. ChangedRegisters compares that record with the
 * sentinel tables, and RegisterName turns a bit index into text. The struct offsets, the table
 * order, the assembly and the name list must therefore change together.
 */
#include "register_check.h"

#include "runtime.h"

// The assembly addresses the struct by plain numbers, so a moved field has to stop the build here.
// The pointer takes 8 bytes, four arguments reach 40, the result reaches 48, eight registers reach
// 112, and ten 16-byte vectors end at 272.
static_assert(__builtin_offsetof(PreservingCall, target) == 0, "the assembly reads offset 0");
static_assert(__builtin_offsetof(PreservingCall, arguments) == 8, "the assembly reads offset 8");
static_assert(__builtin_offsetof(PreservingCall, result) == 40, "the assembly writes offset 40");
static_assert(__builtin_offsetof(PreservingCall, general) == 48, "the assembly writes offset 48");
static_assert(__builtin_offsetof(PreservingCall, vector) == 112, "the assembly writes offset 112");

// The order is the one CallPreserving loads and stores: RBX, RBP, RDI, RSI, R12 to R15. The values
// all differ, so a callee that swaps two registers is noticed too. extern "C" gives the const
// table external linkage and a plain name that the assembly can refer to.
extern "C" const u64 kGeneralSentinels[8] = {
    0x0b0b0b0b0b0b0b01ull, 0x0b0b0b0b0b0b0b02ull, 0x0b0b0b0b0b0b0b03ull, 0x0b0b0b0b0b0b0b04ull,
    0x0b0b0b0b0b0b0b05ull, 0x0b0b0b0b0b0b0b06ull, 0x0b0b0b0b0b0b0b07ull, 0x0b0b0b0b0b0b0b08ull,
};
// Row i belongs to XMM(6 + i), and the first byte tells the rows apart. The assembly uses movdqu
// because neither this byte table nor its stack slots, which start at offset 40, are sure to be
// 16-byte aligned. Below, RCX is the base for reading the arguments and so is overwritten last;
// after the call it is reloaded from the stack, since a callee may change it.
extern "C" const u8 kVectorSentinels[10][16] = {
    {0x61, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0x71, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0x81, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0x91, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0xa1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0xb1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0xc1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0xd1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0xe1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0xf1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
};

// The frame, below the eight saved registers: 32 bytes of home space for the callee, the
// PreservingCall pointer at 32, the caller's XMM6 to XMM15 from 40 on. 8 pushes and 200
// bytes leave the stack 16-byte aligned at the call.
__asm__(
    ".text\n"
    ".globl CallPreserving\n"
    ".def CallPreserving; .scl 2; .type 32; .endef\n"
    "CallPreserving:\n"
    "  pushq %rbp\n"
    "  pushq %rbx\n"
    "  pushq %rdi\n"
    "  pushq %rsi\n"
    "  pushq %r12\n"
    "  pushq %r13\n"
    "  pushq %r14\n"
    "  pushq %r15\n"
    "  subq $200, %rsp\n"
    "  movq %rcx, 32(%rsp)\n"
    "  movdqu %xmm6, 40(%rsp)\n"
    "  movdqu %xmm7, 56(%rsp)\n"
    "  movdqu %xmm8, 72(%rsp)\n"
    "  movdqu %xmm9, 88(%rsp)\n"
    "  movdqu %xmm10, 104(%rsp)\n"
    "  movdqu %xmm11, 120(%rsp)\n"
    "  movdqu %xmm12, 136(%rsp)\n"
    "  movdqu %xmm13, 152(%rsp)\n"
    "  movdqu %xmm14, 168(%rsp)\n"
    "  movdqu %xmm15, 184(%rsp)\n"
    "  leaq kVectorSentinels(%rip), %rax\n"
    "  movdqu 0(%rax), %xmm6\n"
    "  movdqu 16(%rax), %xmm7\n"
    "  movdqu 32(%rax), %xmm8\n"
    "  movdqu 48(%rax), %xmm9\n"
    "  movdqu 64(%rax), %xmm10\n"
    "  movdqu 80(%rax), %xmm11\n"
    "  movdqu 96(%rax), %xmm12\n"
    "  movdqu 112(%rax), %xmm13\n"
    "  movdqu 128(%rax), %xmm14\n"
    "  movdqu 144(%rax), %xmm15\n"
    "  leaq kGeneralSentinels(%rip), %rax\n"
    "  movq 0(%rax), %rbx\n"
    "  movq 8(%rax), %rbp\n"
    "  movq 16(%rax), %rdi\n"
    "  movq 24(%rax), %rsi\n"
    "  movq 32(%rax), %r12\n"
    "  movq 40(%rax), %r13\n"
    "  movq 48(%rax), %r14\n"
    "  movq 56(%rax), %r15\n"
    "  movq 0(%rcx), %rax\n"
    "  movq 32(%rcx), %r9\n"
    "  movq 24(%rcx), %r8\n"
    "  movq 16(%rcx), %rdx\n"
    "  movq 8(%rcx), %rcx\n"
    "  callq *%rax\n"
    "  movq 32(%rsp), %rcx\n"
    "  movq %rax, 40(%rcx)\n"
    "  movq %rbx, 48(%rcx)\n"
    "  movq %rbp, 56(%rcx)\n"
    "  movq %rdi, 64(%rcx)\n"
    "  movq %rsi, 72(%rcx)\n"
    "  movq %r12, 80(%rcx)\n"
    "  movq %r13, 88(%rcx)\n"
    "  movq %r14, 96(%rcx)\n"
    "  movq %r15, 104(%rcx)\n"
    "  movdqu %xmm6, 112(%rcx)\n"
    "  movdqu %xmm7, 128(%rcx)\n"
    "  movdqu %xmm8, 144(%rcx)\n"
    "  movdqu %xmm9, 160(%rcx)\n"
    "  movdqu %xmm10, 176(%rcx)\n"
    "  movdqu %xmm11, 192(%rcx)\n"
    "  movdqu %xmm12, 208(%rcx)\n"
    "  movdqu %xmm13, 224(%rcx)\n"
    "  movdqu %xmm14, 240(%rcx)\n"
    "  movdqu %xmm15, 256(%rcx)\n"
    "  movdqu 40(%rsp), %xmm6\n"
    "  movdqu 56(%rsp), %xmm7\n"
    "  movdqu 72(%rsp), %xmm8\n"
    "  movdqu 88(%rsp), %xmm9\n"
    "  movdqu 104(%rsp), %xmm10\n"
    "  movdqu 120(%rsp), %xmm11\n"
    "  movdqu 136(%rsp), %xmm12\n"
    "  movdqu 152(%rsp), %xmm13\n"
    "  movdqu 168(%rsp), %xmm14\n"
    "  movdqu 184(%rsp), %xmm15\n"
    "  addq $200, %rsp\n"
    "  popq %r15\n"
    "  popq %r14\n"
    "  popq %r13\n"
    "  popq %r12\n"
    "  popq %rsi\n"
    "  popq %rdi\n"
    "  popq %rbx\n"
    "  popq %rbp\n"
    "  retq\n");

// Builds a bare function from a label, the body and a return. With no prologue, nothing saves or
// restores a register behind the body's back. Each instruction in a body needs its own newline, or
// it would run into the next one.
#define TEXTBURN_CALLEE(name, body) \
  __asm__(                          \
      ".text\n"                     \
      ".globl " #name               \
      "\n"                          \
      ".def " #name "; .scl 2; .type 32; .endef\n" #name ":\n" body "  retq\n")

TEXTBURN_CALLEE(PreservesAll, "");
// Writing a 32-bit register clears the upper half as well, so RBX becomes 0 and differs from its
// sentinel; ChangedRegisters then gives 1.
TEXTBURN_CALLEE(ChangesRbx, "  xorl %ebx, %ebx\n");
TEXTBURN_CALLEE(ChangesRbp, "  xorl %ebp, %ebp\n");
TEXTBURN_CALLEE(ChangesRdi, "  xorl %edi, %edi\n");
TEXTBURN_CALLEE(ChangesRsi, "  xorl %esi, %esi\n");
TEXTBURN_CALLEE(ChangesR12, "  xorl %r12d, %r12d\n");
TEXTBURN_CALLEE(ChangesR15, "  xorl %r15d, %r15d\n");
TEXTBURN_CALLEE(ChangesXmm6, "  pxor %xmm6, %xmm6\n");
// XMM15 is row 9 of the vector table, so this one sets bit 8 + 9 = 17, the highest in use.
TEXTBURN_CALLEE(ChangesXmm15, "  pxor %xmm15, %xmm15\n");
// Copies all 64 bits, so anything placed above a narrow value in arguments[1] shows up in result.
TEXTBURN_CALLEE(ReturnsRdx, "  movq %rdx, %rax\n");

// Meaningful only after CallPreserving has filled the record. Zero means every checked register
// kept its value.
u32 ChangedRegisters(const PreservingCall& call) {
  u32 changed = 0;
  for (u32 i = 0; i < 8; ++i)
    if (call.general[i] != kGeneralSentinels[i]) changed |= 1u << i;
  // Vector bits follow the eight general ones; a change in any of the 16 bytes counts.
  for (u32 i = 0; i < 10; ++i)
    if (memcmp(call.vector[i], kVectorSentinels[i], 16) != 0) changed |= 1u << (8 + i);
  return changed;
}

// The index is a bit number from ChangedRegisters, not the mask itself: bit 8 gives "XMM6". From
// 18 on the answer is "?".
const char* RegisterName(u32 index) {
  static const char* const names[kPreservedRegisters] = {
      "RBX",  "RBP",  "RDI",  "RSI",   "R12",   "R13",   "R14",   "R15",   "XMM6",
      "XMM7", "XMM8", "XMM9", "XMM10", "XMM11", "XMM12", "XMM13", "XMM14", "XMM15"};
  return index < kPreservedRegisters ? names[index] : "?";
}
