#include "host/live_text_file.h"

#include <system_error>
#include <utility>
#include <vector>

#include "host/caption_options.h"
#include "host/file_io.h"

namespace textburn::host {

LiveTextFile::LiveTextFile(std::string path, std::size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {
  // The first look reads the file again, so that a change since the run read it is not missed.
  std::string ignored;
  seen_ = Look(&ignored);
}

LiveTextFile::Version LiveTextFile::Look(std::string* failure) const {
  Version version;
  std::error_code code;
  const std::filesystem::path path(path_);
  const auto size = std::filesystem::file_size(path, code);
  if (code) {
    *failure = code.message();
    return version;
  }
  const auto time = std::filesystem::last_write_time(path, code);
  if (code) {
    *failure = code.message();
    return version;
  }
  version.exists = true;
  version.size = size;
  version.time = time;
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
  if (now != seen_) {
    // Changed since the last look: it may still be being written.
    seen_ = now;
    return false;
  }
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
