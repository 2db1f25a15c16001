// Reading input files within bounds, and writing outputs so that no half-written file is left
// behind and nothing that is not a regular file is ever replaced by one.
#ifndef TEXTBURN_HOST_FILE_IO_H
#define TEXTBURN_HOST_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

// Reads the whole file; a file longer than maxBytes is refused, a regular one before it is read.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                   std::string* error);

// Reads a BMP file: its headers first, so that anything else is refused after a few bytes,
// then no more than the headers describe (the pixels' end or the stated file size, whichever
// is further, and at most maxBytes). Leaves the checking of the whole to ParseBmp.
bool ReadBmpFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                 std::string* error);

// Reads a picture: a PNG (known by its signature) whole, anything else as a BMP as above; `png`
// says which. For every reader here "-" is standard input, named so in messages.
bool ReadPictureFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                     bool* png, std::string* error);

// Writes an output:
// - "-" is standard output; a FIFO or a character device (or a symbolic link to one) is
//   opened and written directly, never replaced;
// - a regular file, or the file a symbolic link leads to, is replaced whole: the bytes go to a
//   temporary file beside it, which is renamed over it, so it is either untouched or complete.
//   The new file keeps the old one's permission bits, and its owner and group when run as
//   root; a file the user may not write is refused. SIGINT, SIGTERM and SIGHUP arriving while
//   the temporary file exists remove it, then end the program with that signal.
// - a directory or any other kind of file is refused.
// The temporary file is removed on every failure.
bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& data,
                        std::string* error);

#if !defined(_WIN32)
// A temporary file beside `path` for an output that another writer fills (burn's muxer): made
// as WriteFileReplacing makes its own (a name no other run takes, a new file's permissions)
// and removed by the same cleanup signals, and by the destructor unless Keep renamed it over
// `path`. One at a time in a process.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  bool Create(const std::string& path, std::string* error);
  const std::string& name() const { return temp_; }
  bool Keep(std::string* error);

 private:
  std::string path_, temp_;
};
#endif

// True when both paths exist and name the same file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace textburn::host

#endif
