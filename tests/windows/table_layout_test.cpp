// The object's table as GCC lays it out for 32-bit and 64-bit Windows: the ten host slots in
// Microsoft's order with one slot for the deleting destructor, then the object's own eight. A
// host built with Microsoft's compiler reaches slots 0 to 9 by position (the MS-ABI host test
// drives them); this pins slots 10 to 17 behind them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "overlay/text_overlay.h"

namespace textburn {
namespace {

// Under the Itanium C++ ABI a pointer to a virtual member holds 1 + the entry's byte offset
// in the table.
template <typename Member>
int SlotOf(Member member) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation), "unexpected member pointer size");
  Representation r;
  std::memcpy(&r, &member, sizeof r);
  if ((r.pointer & 1) == 0) return -1;  // not virtual
  return static_cast<int>((r.pointer - 1) / sizeof(void*));
}

TEST(TableLayout, SlotsFollowTheHostOrderThenTheObjectsOwn) {
  const int slots[] = {
      SlotOf(&TextOverlay::SetFrameFormat),
      SlotOf(&TextOverlay::SetPixelFormat),
      SlotOf(&TextOverlay::SetText),
      SlotOf(&TextOverlay::SetColor),
      SlotOf(&TextOverlay::SetPosition),
      SlotOf(&TextOverlay::SetFont),
      SlotOf(&TextOverlay::Prepare),
      SlotOf(&TextOverlay::Process),
      SlotOf(&TextOverlay::Release),
      SlotOf(&TextOverlay::DeletingDestructor),
      SlotOf(&TextOverlay::ResetState),
      SlotOf(&TextOverlay::OnTextMeasured),
      SlotOf(&TextOverlay::ComputeFrameWindow),
      SlotOf(&TextOverlay::CreatePixelWriter),
      SlotOf(&TextOverlay::NormalizeFont),
      SlotOf(&TextOverlay::CheckFrameWindow),
      SlotOf(&TextOverlay::AdvanceFrame),
      SlotOf(&TextOverlay::DrawMask),
  };
  for (int i = 0; i < 18; ++i) EXPECT_EQ(slots[i], i) << "entry " << i;
}

}  // namespace
}  // namespace textburn
