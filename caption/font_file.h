// A font file opened for reading at any offset, by the platform's own calls: POSIX descriptors
// on Linux, handles opened by the file's UTF-16 name on Windows (so that a name in any script
// opens, whatever the system's code page).
#ifndef TEXTBURN_CAPTION_FONT_FILE_H
#define TEXTBURN_CAPTION_FONT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace textburn::caption {

class FontFile {
 public:
  FontFile() = default;
  ~FontFile() { Close(); }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  // Opens a regular file without waiting (a FIFO is refused, not waited on); on failure sets a
  // one-line `message` naming the file.
  bool Open(const std::string& path, std::string* message);
  bool open() const { return handle_ != kNone; }
  std::uint64_t size() const { return size_; }
  // What tells this file from any other and from itself once rewritten (device, file number,
  // size and time of the last change); empty where the platform cannot say.
  const std::string& identity() const { return identity_; }
  // Reads up to `count` bytes at `offset`; fewer only at the end of the file or on an error.
  std::size_t ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t count) const;
  void Close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
  std::uint64_t size_ = 0;
  std::string identity_;
};

}  // namespace textburn::caption

#endif
