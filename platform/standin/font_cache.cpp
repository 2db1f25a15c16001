#include "platform/standin/font_cache.h"

#include <cstring>
#include <iterator>

#include "platform/standin/face_name.h"

namespace textburn::standin {

FontCache::Key FontCache::KeyOf(const LOGFONTA& description) {
  // Bytes after the face name's terminator carry no meaning and must not split the cache.
  LOGFONTA normal = description;
  const std::size_t faceLength = FaceNameLength(description);
  std::memset(normal.lfFaceName + faceLength, 0, sizeof normal.lfFaceName - faceLength);
  Key key;
  std::memcpy(key.data(), &normal, sizeof normal);
  return key;
}

std::shared_ptr<RealizedFont> FontCache::Find(const Key& key) {
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (entry->key != key) continue;
    entries.splice(entries.begin(), entries, entry);
    return entries.front().font;
  }
  return nullptr;
}

std::shared_ptr<RealizedFont> FontCache::Realize(const LOGFONTA& description) {
  const Key key = KeyOf(description);
  {
    std::lock_guard<std::mutex> hold(lock);
    if (std::shared_ptr<RealizedFont> found = Find(key)) {
      ++cacheHits;
      return found;
    }
  }
  // Matching and opening take milliseconds: other threads keep using the cache meanwhile.
  MatchedFace matched;
  ++faceMatches;
  if (!matcher.Match(description, matched)) return nullptr;
  ++faceLoads;
  std::shared_ptr<RealizedFont> font = RealizedFont::Open(matched, description);
  if (!font) return nullptr;
  std::list<Entry> dropped;  // closed after the lock is released
  std::lock_guard<std::mutex> hold(lock);
  // Another thread may have opened the same description meanwhile: keep one of the two.
  if (std::shared_ptr<RealizedFont> found = Find(key)) return found;
  entries.push_front(Entry{key, font});
  if (entries.size() > kCapacity)
    dropped.splice(dropped.begin(), entries, std::prev(entries.end()));
  return font;
}

FontStats FontCache::Stats() const {
  return FontStats{fontsCreated.load(), cacheHits.load(), faceMatches.load(), faceLoads.load()};
}

}  // namespace textburn::standin
