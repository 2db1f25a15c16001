// Standard input and output as binary streams of whole frames.
#ifndef TEXTBURN_HOST_RAW_STREAM_H
#define TEXTBURN_HOST_RAW_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace textburn::host {

// Puts standard input and output in binary mode (Windows translates line ends otherwise) and
// makes a closed output pipe a write error instead of a signal that ends the program.
void PrepareBinaryStdio();

// Reads until `size` bytes are in or the stream ends; pipes deliver frames in pieces.
// Returns the count read; on a read error sets `error`.
std::size_t ReadFrame(std::FILE* stream, std::uint8_t* data, std::size_t size, std::string* error);

bool WriteFrame(std::FILE* stream, const std::uint8_t* data, std::size_t size, std::string* error);

bool IsTerminal(std::FILE* stream);

}  // namespace textburn::host

#endif
