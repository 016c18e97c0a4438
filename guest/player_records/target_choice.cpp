// The automatic target choice: a walk along the active objects that gives
// each target-marked object a chance of 20 in 256, projects one of its
// points as seen from the given eye and takes the first that falls inside
// the picture, shaken by up to 16 pixels.
#include "guest/player_records/player_records.h"

using namespace player_records;

namespace {

// The next active, walkable record from index i on (i itself included); a
// negative index when the list ends.
s32 next_candidate(s32 i) {
  while (i >= 0) {
    g::pc(0x800278C0u);
    const u16 flags = g::rd16(pool_record(i) + REC_FLAGS);
    g::charge(7);
    if ((flags & 1u) && !(flags & 0x8000u)) return i;
    g::pc(0x800278E0u);
    i = object_pool::next_index(pool_record(i));
    g::loop(6);
  }
  return i;
}

}  // namespace

// a0 = output point (two words), a1 = eye position, a2 = eye angles: v0 = 1
// with the aim point stored, 0 when the list ran out.
GUEST_ROUTINE(80027884, 80027A70) {
  gx::frame fr(40, 36);
  const u32 out = g::r(g::A0), eye = g::r(g::A1), angles = g::r(g::A2);
  auto answer = [&](u32 v) {
    g::r(g::V0, v);
    g::charge(8);
    fr.pop();
    g::ret();
  };
  g::charge(9);
  s32 c = -1;
  for (;;) {
    g::pc(0x800278A8u);
    g::charge(4);
    const s32 first = c >= 0 ? object_pool::next_index(pool_record(c)) : object_pool::first_active();
    const s32 i = next_candidate(first);
    if (i < 0) return answer(0);
    c = i;
    g::pc(0x80027900u);
    g::charge(7);
    if ((g::rd32(pool_record(c) + OBJ_STATE_FLAGS) & kTargetMask) != kTargetBits) {
      g::loop(2);
      continue;
    }
    if (!g::call(kRandomByte, 0x8002791Cu)) return;
    g::pc(0x80027924u);
    g::charge(2);
    if (s32(g::r(g::V0)) >= 20) {
      g::loop(2);
      continue;
    }
    if (!g::call(kRandomByte, 0x8002792Cu)) return;
    g::pc(0x80027934u);
    const u32 selector = g::r(g::V0) & 7u;
    g::charge(2);
    if (!call5(kObjectEyeProject, 0x80027950u, u32(c), selector, eye, angles, out)) return;
    g::pc(0x80027958u);
    g::charge(3);
    if (g::r(g::V0) & 0xFFFFu) {
      g::loop(2);
      continue;
    }
    if (!g::call(kRandomByte, 0x80027968u)) return;
    g::pc(0x80027970u);
    g::wr32(out, g::rd32(out) - 16u + (g::r(g::V0) & 31u));
    g::charge(5);
    if (!g::call(kRandomByte, 0x80027980u)) return;
    g::pc(0x80027988u);
    g::wr32(out + 4, g::rd32(out + 4) - 16u + (g::r(g::V0) & 31u));
    g::charge(5);
    return answer(1);
  }
}
