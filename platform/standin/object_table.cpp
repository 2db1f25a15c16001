#include "platform/standin/object_table.h"

namespace textburn::standin {

Handle ObjectTable::Add(Object object) {
  Handle handle = next;
  // Skip 0 and anything still live after the counter wrapped.
  while (handle == 0 || objects.count(handle)) handle += step;
  next = handle + step;
  objects.emplace(handle, std::move(object));
  return handle;
}

Object ObjectTable::Take(Handle handle) {
  auto found = objects.find(handle);
  Object object = std::move(found->second);
  objects.erase(found);
  return object;
}

LiveObjects ObjectTable::Count() const {
  LiveObjects live{0, 0, 0};
  for (const auto& [handle, object] : objects) {
    if (std::holds_alternative<DeviceContext>(object)) ++live.dcs;
    if (const auto* font = std::get_if<FontObject>(&object); font && !font->stock) ++live.fonts;
    if (const auto* bitmap = std::get_if<BitmapObject>(&object); bitmap && !bitmap->stock)
      ++live.bitmaps;
  }
  return live;
}

}  // namespace textburn::standin
