// A caption's text in a file that another program rewrites while frames flow (--reload): looked
// at once per frame. A file replaced by a rename (another file under the name) is whole and is
// read at once; one rewritten in place is read only once it has stood still for a look, so that
// it is not taken half-way. A failed look or read keeps the text shown and warns once, until a
// text is taken again.
#ifndef TEXTBURN_HOST_LIVE_TEXT_FILE_H
#define TEXTBURN_HOST_LIVE_TEXT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace textburn::host {

class LiveTextFile {
 public:
  LiveTextFile(std::string path, std::size_t maxBytes);

  // Looks at the file. True with `text` (its whole content as a caption's text, as
  // ReadCaptionOptions takes a text file) when a version not taken yet is another file, or has
  // stood still since the last look (the first look after the start takes the file as it is);
  // `warning` gets one line when the file cannot be looked at or read, once for each run of
  // failures.
  bool Poll(std::string* text, std::string* warning);
  // The caption could not take the text Poll gave: warns once (as Poll does) and keeps it from
  // being offered again until the file changes.
  void Refuse(const std::string& reason, std::string* warning);

 private:
  struct Version {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t time = 0;  // of the last change, in the file system's own units
    // Which file holds the name (device and inode); 0 where the platform does not say.
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const Version& other) const {
      return exists == other.exists && size == other.size && time == other.time &&
             device == other.device && file == other.file;
    }
    bool operator!=(const Version& other) const { return !(*this == other); }
    bool SameFile(const Version& other) const {
      return device == other.device && file == other.file;
    }
  };
  Version Look(std::string* failure) const;
  void Warn(const std::string& line, std::string* warning);

  std::string path_;
  std::size_t maxBytes_;
  Version taken_;  // the version whose text is shown (or was refused)
  Version seen_;   // the version the last look found
  bool warned_ = false;
};

}  // namespace textburn::host

#endif
