/*
 * Numbers objects and keeps them in a hash map that owns them. The table does no locking of its
 * own, so callers hold their shard's lock.
 */
#include "platform/standin/object_table.h"

namespace textburn::standin {

Handle ObjectTable::Add(Object object) {
  Handle handle = next_;
  // Skip 0 and anything still live after the counter wrapped.
  while (handle == 0 || objects_.count(handle)) handle += step_;
  next_ = handle + step_;
  objects_.emplace(handle, std::move(object));
  return handle;
}

Object ObjectTable::Take(Handle handle) {
  auto found = objects_.find(handle);
  // The handle must be live, since the look-up result is not checked; callers run Find first under
  // the same lock.
  Object object = std::move(found->second);
  objects_.erase(found);
  return object;
}

LiveObjects ObjectTable::Count() const {
  LiveObjects live{0, 0, 0};
  for (const auto& [handle, object] : objects_) {
    if (std::holds_alternative<DeviceContext>(object)) ++live.dcs;
    if (const auto* font = std::get_if<FontObject>(&object); font && !font->stock) ++live.fonts;
    if (const auto* bitmap = std::get_if<BitmapObject>(&object); bitmap && !bitmap->stock)
      ++live.bitmaps;
  }
  return live;
}

}  // namespace textburn::standin
