#include "host/raw_stream.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#include <csignal>
#endif

namespace textburn::host {

void PrepareBinaryStdio() {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

std::size_t ReadFrame(std::FILE* stream, std::uint8_t* data, std::size_t size, std::string* error) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = std::fread(data + done, 1, size - done, stream);
    done += got;
    if (got == 0) {
      if (std::ferror(stream)) *error = std::strerror(errno);
      break;
    }
  }
  return done;
}

bool WriteFrame(std::FILE* stream, const std::uint8_t* data, std::size_t size, std::string* error) {
  if (std::fwrite(data, 1, size, stream) == size && std::fflush(stream) == 0) return true;
  *error = std::strerror(errno);
  return false;
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace textburn::host
