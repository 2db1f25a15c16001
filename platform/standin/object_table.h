// The live drawing objects behind the handles the stand-in hands out. A handle is a number
// that is looked up here before anything is touched, so a wrong, stale or deleted handle is
// found out instead of followed; a number is not handed out again until the counter wraps.
#ifndef TEXTBURN_PLATFORM_STANDIN_OBJECT_TABLE_H
#define TEXTBURN_PLATFORM_STANDIN_OBJECT_TABLE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <variant>

#include "platform/standin/device_context.h"
#include "platform/standin/mono_bitmap.h"
#include "platform/standin/realized_font.h"
#include "platform/standin/standin.h"

namespace textburn::standin {

// How many drawing contexts an object is selected in. Shared with those contexts, so that
// one gives its selection up without a lock on the table that holds the object.
using UseCount = std::shared_ptr<std::atomic<int>>;
inline UseCount NewUseCount() { return std::make_shared<std::atomic<int>>(0); }

struct FontObject {
  std::shared_ptr<RealizedFont> font;
  bool stock = false;
  UseCount selections = NewUseCount();
};

struct BitmapObject {
  std::shared_ptr<MonoBitmap> bitmap;  // shared with a drawing in progress
  bool stock = false;                  // the shared 1x1 bitmap a memory context starts with
  UseCount selections = NewUseCount();
};

using Object = std::variant<DeviceContext, FontObject, BitmapObject>;
using Handle = std::uintptr_t;

class ObjectTable {
 public:
  // Handles from `first` on, `step` apart; both multiples of 16.
  explicit ObjectTable(Handle first = 0x7E10, Handle step = 16) : next_(first), step_(step) {}

  // A new handle; throws std::bad_alloc when the table cannot grow (the calls catch it).
  Handle Add(Object object);
  // Null unless the handle names a live object of that kind.
  template <typename Kind>
  Kind* Find(Handle handle) {
    if (handle == 0) return nullptr;
    auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : std::get_if<Kind>(&found->second);
  }
  // Removes the object and hands it over, to be destroyed where the caller chooses.
  Object Take(Handle handle);
  LiveObjects Count() const;

 private:
  // Handles advance in steps of 16 or more from an odd-looking base, so small integers and
  // stray pointers are unlikely to collide with one.
  Handle next_;
  Handle step_;
  std::unordered_map<Handle, Object> objects_;
};

}  // namespace textburn::standin

#endif
