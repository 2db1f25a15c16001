#include "platform/standin/font_cache.h"

#include <cstring>

#include "platform/standin/face_name.h"

namespace textburn::standin {

FontCache::~FontCache() {
  entries.clear();
  if (library) FT_Done_FreeType(library);
}

FontCache::Key FontCache::KeyOf(const LOGFONTA& description) {
  // Bytes after the face name's terminator carry no meaning and must not split the cache.
  LOGFONTA normal = description;
  const std::size_t faceLength = FaceNameLength(description);
  std::memset(normal.lfFaceName + faceLength, 0, sizeof normal.lfFaceName - faceLength);
  Key key;
  std::memcpy(key.data(), &normal, sizeof normal);
  return key;
}

std::shared_ptr<RealizedFont> FontCache::Realize(const LOGFONTA& description) {
  const Key key = KeyOf(description);
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (entry->key != key) continue;
    entries.splice(entries.begin(), entries, entry);
    ++stats.cacheHits;
    return entries.front().font;
  }

  if (!libraryTried) {
    libraryTried = true;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  MatchedFace matched;
  ++stats.faceMatches;
  if (!MatchFace(description, matched)) return nullptr;
  ++stats.faceLoads;
  std::shared_ptr<RealizedFont> font = RealizedFont::Open(library, matched, description);
  if (!font) return nullptr;
  entries.push_front(Entry{key, font});
  if (entries.size() > kCapacity) entries.pop_back();
  return font;
}

}  // namespace textburn::standin
