#include "host/file_io.h"

#include "host/native_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textburn::host {

namespace {

std::string SystemError() { return std::strerror(errno); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The directory part of a path with its trailing separator, so a name can follow it.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                   std::string* error) {
  std::FILE* file = OpenFile(path, "rb");
  if (!file) {
    *error = path + ": cannot open: " + SystemError();
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> closer(file);
  data->clear();
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got > maxBytes - data->size()) {
      *error = path + ": file larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    data->insert(data->end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file)) {
    *error = path + ": read failed: " + SystemError();
    return false;
  }
  return true;
}

#if defined(_WIN32)

bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& data,
                        std::string* error) {
  const std::string temp =
      DirectoryOf(path) + ".textburn-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  std::FILE* file = OpenFile(temp, "wb");
  if (!file) {
    *error = path + ": cannot create a temporary file beside it: " + SystemError();
    return false;
  }
  const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    *error = path + ": write failed: " + SystemError();
    RemoveFile(temp);
    return false;
  }
  if (!MoveFileExW(WidePath(temp).c_str(), WidePath(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    *error = path + ": cannot replace it (Windows error " + std::to_string(GetLastError()) + ")";
    RemoveFile(temp);
    return false;
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE handle = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = GetFileInformationByHandle(handle, info);
    CloseHandle(handle);
    return ok != 0;
  };
  BY_HANDLE_FILE_INFORMATION first, second;
  return identify(a, &first) && identify(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

#else

bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& data,
                        std::string* error) {
  std::string temp = DirectoryOf(path) + ".textburn-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = path + ": cannot create a temporary file beside it: " + SystemError();
    return false;
  }
  // mkstemp makes the file private; give it the permissions a plain new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  std::size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(wrote);
  }
  if (!ok) *error = path + ": write failed: " + SystemError();
  if (close(fd) != 0 && ok) {
    *error = path + ": write failed: " + SystemError();
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": cannot replace it: " + SystemError();
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

#endif

}  // namespace textburn::host
