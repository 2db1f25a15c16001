// Loads the textburn library at run time, the way any video host does, and makes overlay
// objects through its one export.
#ifndef TEXTBURN_HOST_LIBRARY_LOADER_H
#define TEXTBURN_HOST_LIBRARY_LOADER_H

#include <memory>
#include <string>
#include <vector>

#include "textburn/textburn.h"

namespace textburn::host {

using OverlayPointer = std::unique_ptr<OverlayInterface, OverlayDeleter>;

// The library stays loaded until the process ends: each command uses it for the whole run,
// and the process is about to end when the command is done.
class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // Loads `path`, or when it is empty the first library found by DefaultLibraryPaths.
  bool Load(const std::string& path, std::string* error);
  // A new object from createI, or null with `error` set.
  OverlayPointer Create(std::string* error) const;
  const std::string& path() const { return path_; }

 private:
  void* handle_ = nullptr;
  CreateIFunction create_ = nullptr;
  std::string path_;
};

// Where the library is looked for: beside the program, then in the library folder of an
// installed layout.
std::vector<std::string> DefaultLibraryPaths();

}  // namespace textburn::host

#endif
