#include "host/live_text_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "host/caption_options.h"
#include "host/file_io.h"

#if defined(_WIN32)
#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace textburn::host {

LiveTextFile::LiveTextFile(std::string path, std::size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {
  // The first look reads the file again, so that a change since the run read it is not missed.
  std::string ignored;
  seen_ = Look(&ignored);
}

LiveTextFile::Version LiveTextFile::Look(std::string* failure) const {
  Version version;
#if defined(_WIN32)
  std::error_code code;
  const std::filesystem::path path(path_);
  const auto size = std::filesystem::file_size(path, code);
  const auto time =
      code ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, code);
  if (code) {
    *failure = code.message();
    return version;
  }
  version.size = size;
  version.time = static_cast<std::int64_t>(time.time_since_epoch().count());
#else
  struct stat status {};
  if (stat(path_.c_str(), &status) != 0) {
    *failure = std::strerror(errno);
    return version;
  }
  if (!S_ISREG(status.st_mode)) {
    *failure = "not a regular file";
    return version;
  }
  version.size = static_cast<std::uintmax_t>(status.st_size);
  version.time =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  version.device = static_cast<std::uint64_t>(status.st_dev);
  version.file = static_cast<std::uint64_t>(status.st_ino);
#endif
  version.exists = true;
  return version;
}

void LiveTextFile::Warn(const std::string& line, std::string* warning) {
  if (warned_) return;
  warned_ = true;
  *warning = path_ + ": " + line + "; the caption keeps its text";
}

bool LiveTextFile::Poll(std::string* text, std::string* warning) {
  std::string failure;
  const Version now = Look(&failure);
  if (!now.exists) {
    seen_ = now;
    Warn("cannot be read (" + failure + ")", warning);
    return false;
  }
  if (now == taken_) return false;
  // Another file put under the name while the last look saw one there was renamed over it, so
  // was written whole; the same file changed since the last look, or one that appeared, may
  // still be being written.
  const bool replaced = seen_.exists && now.file != 0 && !now.SameFile(seen_);
  if (now != seen_ && !replaced) {
    seen_ = now;
    return false;
  }
  seen_ = now;
  std::vector<std::uint8_t> data;
  if (!ReadWholeFile(path_, maxBytes_, &data, &failure)) {
    Warn("cannot be read again (" + failure + ")", warning);
    taken_ = now;
    return false;
  }
  // A write that came while it was read leaves it for the next look.
  const Version after = Look(&failure);
  if (after != now) {
    seen_ = after;
    return false;
  }
  taken_ = now;
  warned_ = false;
  std::vector<std::string> dropped;
  *text = CaptionText(TextFileContent(std::string(data.begin(), data.end())), &dropped);
  return true;
}

void LiveTextFile::Refuse(const std::string& reason, std::string* warning) {
  Warn("its text cannot be shown (" + reason + ")", warning);
}

}  // namespace textburn::host
