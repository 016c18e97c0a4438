// How the system layer's test pages read the operator: the leave test
// (select pressed with the modifier held) and the cursor step, which moves a
// page's cursor word with next and previous and tells whether the item under
// it was chosen.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

// Leave test: v0 = 1 when select is newly pressed and the modifier is held.
GUEST_ROUTINE(801112C4, 801112EC) {
  g::pc(0x801112C4u);
  u32 v = 0;
  g::charge(5);
  if (g::rd32(kP1Pressed) & KEY_SELECT) {
    g::pc(0x801112D8u);
    v = (g::rd32(kP1Held) & KEY_MODIFIER) != 0 ? 1 : 0;
    g::charge(4);
  } else {
    gx::skips(4);  // the modifier's test
  }
  g::pc(0x801112E8u);
  g::r(g::V0, v);
  g::ret();
}

// Cursor step: a0 = address of the cursor word, a1 = item count. Next moves
// up and wraps at the count to 0; previous (only without next) moves down and
// wraps below 0 to count - 1. v0 = 1 when select is newly pressed and the
// modifier is not held. Its words (an estimate; only the range is given),
// laid out in this order from the entry on: the next key's test 5, its step
// 7, the previous key's test 2, its step 6 and the wrap 2, the choice 10 and
// the return.
GUEST_ROUTINE(801112F0, 80111374) {
  const u32 cursor = g::r(g::A0);
  const s32 count = g::rs(g::A1);
  g::pc(0x801112F0u);
  const u32 fresh = g::rd32(kP1Pressed);
  g::charge(5);
  if (fresh & KEY_NEXT) {
    g::pc(0x80111304u);
    const s32 c = g::rds32(cursor) + 1;
    g::wr32(cursor, u32(c < count ? c : 0));
    g::charge(7);
    gx::skips(2 + 6 + 2);  // the previous key's test and step
  } else {
    g::pc(0x80111320u);
    g::charge(2);  // the previous key's test
    if (fresh & KEY_PREVIOUS) {
      g::pc(0x80111328u);
      const s32 c = g::rds32(cursor) - 1;
      g::wr32(cursor, u32(c));
      g::charge(6);
      if (c < 0) {
        g::pc(0x80111340u);
        g::wr32(cursor, u32(count - 1));
        g::charge(2);
      } else {
        gx::skips(2);  // the wrap
      }
    } else {
      gx::skips(6 + 2);  // the previous key's step
    }
    gx::skips(7);  // the next key's step
  }
  g::pc(0x80111348u);
  const bool chosen = (g::rd32(kP1Pressed) & KEY_SELECT) != 0 && (g::rd32(kP1Held) & KEY_MODIFIER) == 0;
  g::r(g::V0, chosen ? 1 : 0);
  g::charge(10);
  g::ret();
}
