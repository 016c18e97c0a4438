// Finds a live object by its key word: a walk of the active object list.
#include "guest/object_update/object_update.h"

using namespace object_update;

// 72 words: the split between the steps is an estimate (only the count is
// given): a pass of 12 (the flags' test 6, the key's test 3, the next index
// 3), each answer 2 before the return they share, and the 50 words the
// steps leave short of the count charged with the walk's set-up.
GUEST_ROUTINE(800B7398, 800B74B4) {
  constexpr int kPass = 12;
  const u32 key = g::r(g::A0);
  g::pc(0x800B7398u);
  s32 i = object_pool::first_active();
  g::charge(4 + 50);
  if (i < 0) gx::skips(kPass);  // the walk's pass, not entered
  while (i >= 0) {
    const u32 rec = object_pool::record(i);
    const u16 f = g::rd16(rec + 8);
    g::charge(6);
    if ((f & 1u) && !(f & 0x8000u)) {
      g::charge(3);
      if (g::rd32(rec + 32) == key) {
        gx::skips(3 + 2);  // the pass's next index and the answer -1
        g::r(g::V0, u32(i));
        g::charge(2);
        g::ret();
        return;
      }
    } else {
      gx::skips(3);  // the key's test
    }
    i = object_pool::next_index(rec);
    gx::pass_end(i >= 0, 3, kPass);
  }
  gx::skips(2);  // the found index's answer
  g::r(g::V0, 0xFFFFFFFFu);
  g::charge(2);
  g::ret();
}
