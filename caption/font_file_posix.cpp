/*
 * Opens font files through POSIX descriptors and reads them at given offsets. Opening first closes
 * what was held, and fills the fields only after the checks pass, so a failed open leaves the
 * object closed. Reads go through pread, which leaves the descriptor's position alone.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "caption/font_file.h"

namespace textburn::caption {

bool FontFile::Open(const std::string& path, std::string* message) {
  Close();
  // Not blocking, so that a FIFO given as a font is refused rather than waited on.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    if (descriptor >= 0) ::close(descriptor);
    *message = "cannot open font file " + path;
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    *message = "font file " + path + " is not a regular file";
    return false;
  }
  handle_ = descriptor;
  size_ = static_cast<std::uint64_t>(status.st_size);
  // The change time is included besides the modification time because a program can set the latter
  // back after rewriting a file.
  identity_ = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
              std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
              std::to_string(status.st_mtim.tv_nsec) + ":" + std::to_string(status.st_ctim.tv_sec) +
              "." + std::to_string(status.st_ctim.tv_nsec);
  return true;
}

std::size_t FontFile::ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(static_cast<int>(handle_), buffer + done, count - done,
                              static_cast<off_t>(offset + done));
    // A signal that interrupts the read before any byte arrives is no error, so the same piece is
    // asked for again.
    if (got < 0 && errno == EINTR) continue;
    // Keeps what was read: asking for 100 bytes where 60 remain returns 60.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void FontFile::Close() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
  size_ = 0;
  identity_.clear();
}

}  // namespace textburn::caption
