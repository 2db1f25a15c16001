// Turns input bytes into the values a careless or hostile host might pass: mostly small and
// plausible, often the edges of their types, sometimes anything at all.
#ifndef TEXTBURN_FUZZ_HOSTILE_VALUES_H
#define TEXTBURN_FUZZ_HOSTILE_VALUES_H

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/input_reader.h"
#include "textburn/logfont.h"

namespace textburn::fuzz {

std::int32_t PickInt32(InputReader& in);
// A bit count: the one matching `code` half of the time, else an edge value or any.
std::uint16_t PickBitCount(InputReader& in, std::int32_t code);
std::int32_t PickCode(InputReader& in);

// What SetText receives: a source (null, or a heap block of exactly `size` bytes that may
// lack a terminating zero) and a length that never lets a reader past the block without
// meeting a zero byte or running out of length.
struct TextArgument {
  std::unique_ptr<char[]> block;
  std::size_t size = 0;
  std::int32_t length = 0;

  const char* source() const { return block.get(); }
  // The text a faithful copy keeps: up to the first zero byte, at most `length` characters.
  std::string Expected() const;
};

TextArgument PickText(InputReader& in);
LOGFONTA PickFont(InputReader& in);

}  // namespace textburn::fuzz

#endif
