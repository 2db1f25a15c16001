#include "host/file_io.h"

#include "host/bmp.h"
#include "host/native_path.h"
#include "host/png_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <csignal>
#endif

namespace textburn::host {

namespace {

std::string SystemError() { return std::strerror(errno); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The directory part of a path with its trailing separator, so a name can follow it.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The size of an open regular file; false for pipes, devices and the like.
bool RegularFileSize(std::FILE* file, std::uint64_t* size) {
#if defined(_WIN32)
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
#endif
  *size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

// Appends to `data` until it holds `limit` bytes or the file ends.
bool ReadUpTo(std::FILE* file, const std::string& path, std::size_t limit,
              std::vector<std::uint8_t>* data, std::string* error) {
  std::uint8_t chunk[65536];
  while (data->size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - data->size());
    const std::size_t got = std::fread(chunk, 1, want, file);
    data->insert(data->end(), chunk, chunk + got);
    if (got < want) break;
  }
  if (std::ferror(file)) {
    *error = path + ": read failed: " + SystemError();
    return false;
  }
  return true;
}

std::string TooLarge(const std::string& path, std::size_t maxBytes) {
  return path + ": file larger than " + std::to_string(maxBytes) + " bytes";
}

// An input opened for reading: a file, or standard input for "-" (left open when done).
class Input {
 public:
  explicit Input(const std::string& path)
      : name_(path == "-" ? "standard input" : path),
        file_(path == "-" ? stdin : OpenFile(path, "rb")) {
#if defined(_WIN32)
    if (file_ == stdin) _setmode(_fileno(stdin), _O_BINARY);
#endif
  }
  ~Input() {
    if (file_ && file_ != stdin) std::fclose(file_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  bool Opened(std::string* error) const {
    if (file_) return true;
    *error = name_ + ": cannot open: " + SystemError();
    return false;
  }
  std::FILE* file() const { return file_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::FILE* file_;
};

// Reads the rest of the input after the bytes `data` holds already, up to maxBytes in all.
bool ReadRest(const Input& input, std::size_t maxBytes, std::vector<std::uint8_t>* data,
              std::string* error) {
  std::uint64_t size = 0;
  if (RegularFileSize(input.file(), &size)) {
    if (size > maxBytes) {
      *error = TooLarge(input.name(), maxBytes);
      return false;
    }
    data->reserve(static_cast<std::size_t>(size));
  }
  // One byte past the limit tells a file of exactly maxBytes from a longer one.
  const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  if (!ReadUpTo(input.file(), input.name(), limit, data, error)) return false;
  if (data->size() > maxBytes) {
    *error = TooLarge(input.name(), maxBytes);
    return false;
  }
  return true;
}

// Reads a BMP after the bytes `data` holds already: its headers first, then what they say.
bool ReadBmpRest(const Input& input, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                 std::string* error) {
  if (!ReadUpTo(input.file(), input.name(), kMaxBmpHeaderBytes, data, error)) return false;
  BmpImage image;
  if (!ParseBmpHeaders(data->data(), data->size(), &image, error)) {
    *error = input.name() + ": " + *error;
    return false;
  }
  const std::uint64_t described = std::uint64_t{image.pixelOffset} + image.pixelBytes;
  std::uint64_t size = 0;
  const bool regular = RegularFileSize(input.file(), &size);
  // A regular file is read whole, so that what follows the pixels is written out again; a
  // stream is read as far as its headers describe and must end there.
  const std::uint64_t wanted = regular ? size : described;
  if (wanted > maxBytes) {
    *error = TooLarge(input.name(), maxBytes);
    return false;
  }
  data->reserve(static_cast<std::size_t>(wanted) + 1);
  if (!ReadUpTo(input.file(), input.name(), static_cast<std::size_t>(wanted) + (regular ? 0 : 1),
                data, error))
    return false;
  if (!regular && data->size() > described) {
    *error = input.name() + ": more bytes follow the " + std::to_string(described) +
             " that its headers describe";
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                   std::string* error) {
  const Input input(path);
  if (!input.Opened(error)) return false;
  data->clear();
  return ReadRest(input, maxBytes, data, error);
}

bool ReadBmpFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                 std::string* error) {
  const Input input(path);
  if (!input.Opened(error)) return false;
  data->clear();
  return ReadBmpRest(input, maxBytes, data, error);
}

bool ReadPictureFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* data,
                     bool* png, std::string* error) {
  const Input input(path);
  if (!input.Opened(error)) return false;
  data->clear();
  if (!ReadUpTo(input.file(), input.name(), sizeof kPngSignature, data, error)) return false;
  *png = data->size() == sizeof kPngSignature &&
         std::memcmp(data->data(), kPngSignature, sizeof kPngSignature) == 0;
  if (*png) return ReadRest(input, maxBytes, data, error);
  if (data->size() < 2 || (*data)[0] != 'B' || (*data)[1] != 'M') {
    *error = input.name() + ": not a BMP file nor a PNG file (it starts with neither signature)";
    return false;
  }
  return ReadBmpRest(input, maxBytes, data, error);
}

#if defined(_WIN32)

bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& data,
                        std::string* error) {
  if (path.empty()) {
    *error = "the output path is empty";
    return false;
  }
  if (path == "-") {
    _setmode(_fileno(stdout), _O_BINARY);
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() ||
        std::fflush(stdout) != 0) {
      *error = "standard output: write failed: " + SystemError();
      return false;
    }
    return true;
  }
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

namespace {

// The temporary file that exists while an output is written, for the signal handler to
// remove. Changed only while the signals below are blocked, so the handler never sees half a
// path; the handler does nothing but unlink, restore the default action and re-raise.
char pendingTemp[PATH_MAX];
volatile std::sig_atomic_t pendingArmed = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingAndDie(int signal) {
  if (pendingArmed) unlink(pendingTemp);
  struct sigaction standard;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

sigset_t CleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kCleanupSignals) sigaddset(&set, signal);
  return set;
}

// Once per process: a signal the program was started with ignored (nohup) stays ignored.
void InstallCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemovePendingAndDie;
  action.sa_mask = CleanupSignalSet();
  for (int signal : kCleanupSignals) {
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

// Holds off the cleanup signals for a few system calls.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = CleanupSignalSet();
    sigprocmask(SIG_BLOCK, &set, &saved);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved;
};

bool WriteAll(int fd, const std::vector<std::uint8_t>& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// A FIFO, a device or standard output: written as it is, so its reader gets the bytes.
bool WriteThrough(int fd, const std::string& name, const std::vector<std::uint8_t>& data,
                  std::string* error) {
  // A reader that goes away makes this a write error, not a silent end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  if (!WriteAll(fd, data)) {
    *error = name + ": write failed: " + SystemError();
    return false;
  }
  return true;
}

// Where a chain of symbolic links ends: the file to replace (or to create, for a dangling
// link). Each relative link is read from the folder of the link that holds it.
bool FollowLinks(const std::string& path, std::string* target, std::string* error) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      *target = current;
      return true;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
      *error = path + ": cannot read the symbolic link " + current + ": " + SystemError();
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    current = link[0] == '/' ? link : DirectoryOf(current) + link;
  }
  *error = path + ": too many levels of symbolic links";
  return false;
}

// Replaces (or creates) the regular file `target` through a temporary file beside it.
// `existing` is the old file's status, or null when there is none. Messages name `path`.
bool Replace(const std::string& path, const std::string& target, const struct stat* existing,
             const std::vector<std::uint8_t>& data, std::string* error) {
  InstallCleanupHandlers();
  std::string temp = DirectoryOf(target) + ".textburn-XXXXXX";
  int fd;
  {
    SignalsHeld held;
    fd = mkstemp(temp.data());
    if (fd >= 0 && temp.size() < sizeof pendingTemp) {
      std::memcpy(pendingTemp, temp.c_str(), temp.size() + 1);
      pendingArmed = 1;
    }
  }
  if (fd < 0) {
    *error = path + ": cannot create a temporary file beside it: " + SystemError();
    return false;
  }
  bool ok = true;
  if (existing) {
    // The owner first: changing it clears set-user-ID bits, which the mode then restores.
    if (geteuid() == 0 && fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      *error = path + ": cannot give the new file the old one's owner: " + SystemError();
      ok = false;
    }
    if (ok && fchmod(fd, existing->st_mode & 07777) != 0) {
      *error = path + ": cannot give the new file the old one's permissions: " + SystemError();
      ok = false;
    }
  } else {
    // mkstemp makes the file private; give it the permissions a plain new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  if (ok && !WriteAll(fd, data)) {
    *error = path + ": write failed: " + SystemError();
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    *error = path + ": write failed: " + SystemError();
    ok = false;
  }
  SignalsHeld held;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    *error = path + ": cannot replace it: " + SystemError();
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  pendingArmed = 0;
  return ok;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& data,
                        std::string* error) {
  if (path.empty()) {
    *error = "the output path is empty";
    return false;
  }
  if (path == "-") return WriteThrough(STDOUT_FILENO, "standard output", data, error);

  struct stat status;
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists) {
    if (S_ISDIR(status.st_mode)) {
      *error = path + ": is a directory";
      return false;
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
      const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        *error = path + ": cannot open: " + SystemError();
        return false;
      }
      const bool ok = WriteThrough(fd, path, data, error);
      if (close(fd) != 0 && ok) {
        *error = path + ": write failed: " + SystemError();
        return false;
      }
      return ok;
    }
    if (!S_ISREG(status.st_mode)) {
      *error = path + ": not a regular file, FIFO or character device; left alone";
      return false;
    }
    // Replacing needs only the folder's permission; a file the user may not write is kept.
    if (access(path.c_str(), W_OK) != 0) {
      *error = path + ": cannot write it: " + SystemError();
      return false;
    }
  } else if (errno != ENOENT) {
    *error = path + ": cannot reach it: " + SystemError();
    return false;
  }
  std::string target;
  if (!FollowLinks(path, &target, error)) return false;
  return Replace(path, target, exists ? &status : nullptr, data, error);
}

bool PendingFile::Create(const std::string& path, std::string* error) {
  InstallCleanupHandlers();
  path_ = path;
  std::string temp = path + ".textburn-XXXXXX";
  int fd;
  {
    SignalsHeld held;
    fd = mkstemp(temp.data());
    if (fd >= 0 && temp.size() < sizeof pendingTemp) {
      std::memcpy(pendingTemp, temp.c_str(), temp.size() + 1);
      pendingArmed = 1;
    }
  }
  if (fd < 0) {
    *error = path + ": cannot create a temporary file beside it: " + SystemError();
    return false;
  }
  temp_ = temp;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return true;
}

bool PendingFile::Keep(std::string* error) {
  SignalsHeld held;
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = path_ + ": cannot replace it: " + SystemError();
    return false;
  }
  temp_.clear();
  pendingArmed = 0;
  return true;
}

PendingFile::~PendingFile() {
  if (temp_.empty()) return;
  SignalsHeld held;
  unlink(temp_.c_str());
  pendingArmed = 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

#endif

}  // namespace textburn::host
