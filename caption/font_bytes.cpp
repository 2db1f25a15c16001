#include "caption/font_bytes.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace textburn::caption {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::weak_ptr<const std::vector<unsigned char>>> files;
};

// Never freed: faces may be closed by threads still running while the process exits, after
// static objects are gone. What it holds is weak, so it keeps no file's bytes alive.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

FontBytes ReadWhole(const FontFile& file) {
  auto bytes = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(file.size()));
  if (file.ReadAt(0, bytes->data(), bytes->size()) != bytes->size()) return nullptr;
  return bytes;
}

}  // namespace

FontBytes ReadFontBytes(const FontFile& file) {
  if (file.identity().empty()) return ReadWhole(file);
  Registry& registry = TheRegistry();
  {
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.files.find(file.identity());
    if (found != registry.files.end()) {
      if (FontBytes held = found->second.lock()) return held;
    }
  }
  // Read outside the lock: another thread may open another file meanwhile (or this one, and
  // read it too: the first stored is kept).
  FontBytes bytes = ReadWhole(file);
  if (!bytes) return nullptr;
  const std::lock_guard<std::mutex> lock(registry.mutex);
  // Files no face holds any more are forgotten as others come.
  for (auto it = registry.files.begin(); it != registry.files.end();)
    it = it->second.expired() ? registry.files.erase(it) : std::next(it);
  auto& slot = registry.files[file.identity()];
  if (FontBytes held = slot.lock()) return held;
  slot = bytes;
  return bytes;
}

}  // namespace textburn::caption
