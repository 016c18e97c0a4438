// Finds a live object by its key word: a walk of the active object list.
#include "guest/object_update/object_update.h"

using namespace object_update;

GUEST_ROUTINE(800B7398, 800B74B4) {
  const u32 key = g::r(g::A0);
  g::pc(0x800B7398u);
  s32 i = object_pool::first_active();
  g::charge(4);
  while (i >= 0) {
    const u32 rec = object_pool::record(i);
    const u16 f = g::rd16(rec + 8);
    g::charge(6);
    if ((f & 1u) && !(f & 0x8000u)) {
      g::charge(3);
      if (g::rd32(rec + 32) == key) {
        g::r(g::V0, u32(i));
        g::charge(2);
        g::ret();
        return;
      }
    }
    i = object_pool::next_index(rec);
    g::loop(3);
  }
  g::r(g::V0, 0xFFFFFFFFu);
  g::charge(2);
  g::ret();
}
