// Standard input and output as binary streams.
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

bool IsTerminal(std::FILE* stream);

}  // namespace textburn::host

#endif
