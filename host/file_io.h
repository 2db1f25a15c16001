// Whole-file reading, and writing that never leaves a half-written file behind.
#ifndef TEXTBURN_HOST_FILE_IO_H
#define TEXTBURN_HOST_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

// Reads the whole file; a file longer than maxBytes is refused before it is read.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                   std::string* error);

// Writes the bytes to a new temporary file in the target's directory and renames it over the
// target, so the target is either untouched or complete. The temporary file is removed on
// every failure.
bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& data,
                        std::string* error);

// True when both paths exist and name the same file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace textburn::host

#endif
