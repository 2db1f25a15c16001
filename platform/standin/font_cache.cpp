#include "platform/standin/font_cache.h"

#include <cstring>
#include <iterator>
#include <mutex>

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
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->key != key) continue;
    entries_.splice(entries_.begin(), entries_, entry);
    return entries_.front().font;
  }
  return nullptr;
}

std::shared_ptr<RealizedFont> FontCache::Realize(const LOGFONTA& description) {
  const Key key = KeyOf(description);
  {
    std::lock_guard<ShortLock> hold(lock_);
    if (std::shared_ptr<RealizedFont> found = Find(key)) {
      ++cacheHits_;
      return found;
    }
  }
  // Matching and opening take milliseconds: other threads keep using the cache meanwhile.
  MatchedFace matched;
  ++faceMatches_;
  if (!matcher_.Match(description, matched)) return nullptr;
  ++faceLoads_;
  std::shared_ptr<RealizedFont> font = RealizedFont::Open(matched, description);
  if (!font) return nullptr;
  std::list<Entry> dropped;  // closed after the lock is released
  std::lock_guard<ShortLock> hold(lock_);
  // Another thread may have opened the same description meanwhile: keep one of the two.
  if (std::shared_ptr<RealizedFont> found = Find(key)) return found;
  entries_.push_front(Entry{key, font});
  if (entries_.size() > kCapacity)
    dropped.splice(dropped.begin(), entries_, std::prev(entries_.end()));
  return font;
}

FontStats FontCache::Stats() const {
  return FontStats{fontsCreated_.load(), cacheHits_.load(), faceMatches_.load(), faceLoads_.load()};
}

}  // namespace textburn::standin
