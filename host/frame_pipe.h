// Standard input to standard output in pieces: bytes the program reads into its memory, bytes
// it writes from there, and bytes it passes on untouched. On Linux, passing moves the pipe's
// pages from one pipe to the other with splice (no copy through our memory) when either side is
// a pipe, and both pipes are enlarged so that the programs on either side keep running while
// we work; elsewhere, or when neither side is a pipe, it copies through a buffer.
#ifndef TEXTBURN_HOST_FRAME_PIPE_H
#define TEXTBURN_HOST_FRAME_PIPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

class FramePipe {
 public:
  FramePipe(int input, int output);
  // Enlarges the pipes to hold a frame of `frameBytes` where the system allows it.
  void Enlarge(std::size_t frameBytes);

  // Reads up to `size` bytes, fewer only at the end of the input. Returns the count read; on a
  // failure sets `error` (the message names the stream) and returns what was read.
  std::size_t Read(std::uint8_t* data, std::size_t size, std::string* error);
  // Reads one line ending in '\n' (kept) of at most `limit` bytes, whose first `minimum` bytes
  // are read at once (a line that must be that long costs one call); false at the end of input
  // or on a failure (then `error` is set). A line longer than the limit is a failure.
  bool ReadLine(std::string* line, std::size_t minimum, std::size_t limit, std::string* error);
  // Returns the next bytes of the input to be read again; at most once, before any other call.
  void Unread(const std::uint8_t* data, std::size_t size);
  bool Write(const std::uint8_t* data, std::size_t size, std::string* error);
  // Passes up to `size` bytes from input to output; fewer only at the end of the input.
  std::size_t Pass(std::size_t size, std::string* error);

 private:
  std::size_t PassByCopy(std::size_t size, std::string* error);

  int input_;
  int output_;
  bool trySplice_ = false;
  std::vector<std::uint8_t> pending_;  // bytes read ahead and given back
  std::size_t pendingAt_ = 0;
  std::vector<std::uint8_t> copy_;
};

}  // namespace textburn::host

#endif
