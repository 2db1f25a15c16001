/*
 * Hands a byte stream from one descriptor to another, either through the caller's memory or
 * straight on. Bytes given back with Unread come ahead of the descriptor's own, so Read and Pass
 * drain them first, and ReadLine gets them through Read. Pass tries splice while trySplice_ holds;
 * once that is cleared it stays with PassByCopy. Partial transfers are looped over, so a short
 * count means the end of the input or a failure, told apart by the error text.
 */
#include "host/frame_pipe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace textburn::host {

namespace {

constexpr std::size_t kCopyBytes = std::size_t{1} << 20;

#if defined(_WIN32)
long ReadSome(int fd, std::uint8_t* data, std::size_t size) {
  // The count is an unsigned and the result an int, so one call asks for at most 1 GiB; the
  // callers loop for the rest.
  return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long WriteSome(int fd, const std::uint8_t* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
#else
long ReadSome(int fd, std::uint8_t* data, std::size_t size) { return read(fd, data, size); }
long WriteSome(int fd, const std::uint8_t* data, std::size_t size) { return write(fd, data, size); }
#endif

#if defined(__linux__)
bool IsPipe(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// As large as allowed, up to the frame size rounded to a power of two (and at least 1 MiB): a
// whole frame in the pipe lets the programs on either side work while we do.
void EnlargePipe(int fd, std::size_t frameBytes) {
  // A frame of 6220800 bytes asks for 8 MiB; 64 MiB is the ceiling.
  std::size_t want = std::size_t{1} << 20;
  while (want < frameBytes && want < (std::size_t{1} << 26)) want <<= 1;
  const int current = fcntl(fd, F_GETPIPE_SZ);
  for (; want >= 65536; want >>= 1) {
    // A pipe that is already large enough is left alone, so it is never shrunk. When a size is
    // refused the next smaller one is tried, down to 64 KiB. Failing at all of them is no error,
    // since only speed is at stake.
    if (current >= 0 && static_cast<std::size_t>(current) >= want) return;
    if (fcntl(fd, F_SETPIPE_SZ, static_cast<int>(want)) >= 0) return;
  }
}
#endif

}  // namespace

FramePipe::FramePipe(int input, int output) : input_(input), output_(output) {
#if defined(__linux__)
  trySplice_ = IsPipe(input) || IsPipe(output);
#endif
}

void FramePipe::Enlarge(std::size_t frameBytes) {
#if defined(__linux__)
  if (IsPipe(input_)) EnlargePipe(input_, frameBytes);
  if (IsPipe(output_)) EnlargePipe(output_, frameBytes);
#else
  (void)frameBytes;
#endif
}

void FramePipe::Unread(const std::uint8_t* data, std::size_t size) {
  // Copies the bytes, so the caller's buffer may go, and drops whatever was still pending.
  pending_.assign(data, data + size);
  pendingAt_ = 0;
}

std::size_t FramePipe::Read(std::uint8_t* data, std::size_t size, std::string* error) {
  std::size_t done = 0;
  if (pendingAt_ < pending_.size()) {
    done = std::min(size, pending_.size() - pendingAt_);
    std::memcpy(data, pending_.data() + pendingAt_, done);
    pendingAt_ += done;
  }
  while (done < size) {
    const long got = ReadSome(input_, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("standard input: read failed: ") + std::strerror(errno);
      break;
    }
    // The end of the input leaves the error text untouched, so a caller that passes it in empty
    // can tell a short stream from a failed read.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool FramePipe::ReadLine(std::string* line, std::size_t minimum, std::size_t limit,
                         std::string* error) {
  std::uint8_t start[64];
  const std::size_t first = std::min({minimum, limit, sizeof start});
  const std::size_t got = Read(start, first, error);
  line->assign(reinterpret_cast<const char*>(start), got);
  if (got < first) return false;
  // Only the last of these bytes is checked for the newline, so `minimum` must not exceed the
  // shortest line expected: an earlier newline would be taken as part of the line.
  if (got > 0 && start[got - 1] == '\n') return true;
  // Then a byte at a time: what follows the line must stay in the pipe.
  std::uint8_t byte = 0;
  while (line->size() < limit) {
    if (Read(&byte, 1, error) != 1) return false;
    line->push_back(static_cast<char>(byte));
    if (byte == '\n') return true;
  }
  *error = "standard input: a header line longer than " + std::to_string(limit) + " bytes";
  return false;
}

bool FramePipe::Write(const std::uint8_t* data, std::size_t size, std::string* error) {
  std::size_t done = 0;
  while (done < size) {
    const long wrote = WriteSome(output_, data + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      *error = std::string("standard output: write failed: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::size_t FramePipe::PassByCopy(std::size_t size, std::string* error) {
  if (copy_.empty()) copy_.resize(kCopyBytes);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t want = std::min(size - done, copy_.size());
    const std::size_t got = Read(copy_.data(), want, error);
    // Bytes got before a read failure are still written. When the write fails this chunk is not
    // counted, though part of it may have gone out.
    if (got > 0 && !Write(copy_.data(), got, error)) return done;
    done += got;
    if (got < want) break;  // the end of the input, or a failure
  }
  return done;
}

std::size_t FramePipe::Pass(std::size_t size, std::string* error) {
  std::size_t done = 0;
  if (pendingAt_ < pending_.size()) {
    const std::size_t count = std::min(size, pending_.size() - pendingAt_);
    // splice reads from the descriptor alone, so the pending bytes have to go out first to keep
    // their place in the stream.
    if (!Write(pending_.data() + pendingAt_, count, error)) return 0;
    pendingAt_ += count;
    done = count;
  }
#if defined(__linux__)
  while (trySplice_ && done < size) {
    const ssize_t moved =
        splice(input_, nullptr, output_, nullptr, size - done, SPLICE_F_MOVE | SPLICE_F_MORE);
    if (moved > 0) {
      done += static_cast<std::size_t>(moved);
      continue;
    }
    if (moved == 0) return done;  // the end of the input
    if (errno == EINTR || errno == EAGAIN) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // What splice has moved stays counted in `done`, and PassByCopy carries on from there.
      trySplice_ = false;  // not a pair splice can join: copy from here on
      break;
    }
    // A pipe whose reader went away shows as EPIPE; other failures could be on either side.
    *error = errno == EPIPE ? std::string("standard output: write failed: ") + std::strerror(errno)
                            : std::string("passing frames on failed: ") + std::strerror(errno);
    return done;
  }
#endif
  if (done < size) done += PassByCopy(size - done, error);
  return done;
}

}  // namespace textburn::host
