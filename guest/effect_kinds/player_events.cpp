// The hit event raised on a player record by index or by an object's target
// code (with a sound and a code chosen by the linked record's frame), and
// the small queries that objects' routine words name.
#include "guest/effect_kinds/effect_kinds.h"

using namespace effect_kinds;

namespace {

// A player can take the event while it is open to shots and its hits are not held.
bool can_take_event(u32 p) {
  g::charge(8);
  return (g::rd32(p + PR_FLAGS) & player_record::kOpenToShotsBit) &&
         !(g::rd32(p + PR_FLAGS) & player_record::kHitsHeldBit);
}

}  // namespace

// a0 = player index, a1 = code selector (0: event 100, else 101); v0 = 1
// when the event was raised.
GUEST_ROUTINE(80079A4C, 80079AD4) {
  const u32 index = g::r(g::A0);
  const u32 sel = g::r(g::A1);
  gx::frame fr(24, 16);
  g::charge(4);
  u32 raised = 0;
  if (index < 2) {
    const u32 p = player_record::record(index);
    g::charge(4);
    if (can_take_event(p)) {
      if (!gx::call2(kPlayerHitEvent, 0x80079AB8u, p, sel == 0 ? kHitEventCodeA : kHitEventCodeB)) return;
      raised = 1;
    }
  }
  g::r(g::V0, raised);
  g::charge(3);
  fr.pop();
  g::ret();
}

// a0 = an object: sound 50 at its position, then the event on the player its
// target code names (3 player 0, 4 player 1), 101 while the linked record's
// frame is 287 to 290.
GUEST_ROUTINE(80079AD8, 80079C10) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(40, 36);
  fr.keep(g::S4, 32);
  fr.keep(g::S3, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  g::charge(10);
  auto done = [&] {
    fr.restore(g::S4, 32);
    fr.restore(g::S3, 28);
    fr.restore(g::S2, 24);
    fr.restore(g::S1, 20);
    fr.restore(g::S0, 16);
    g::charge(7);
    fr.pop();
    g::ret();
  };
  if (!shooter_owned(obj)) return done();
  const u32 linked = pool_record(g::rds16(obj + PART_OWNER));
  const u32 owner = u32(s32(g::rds16(linked + REC_ID)));
  g::charge(10);
  if (sound_on() && !positioned_sound(50, obj + PART_POS, owner, 0x80079B2Cu, 0x80079B44u)) return;
  const u32 f = g::rd16(linked + EVENT_FRAME) & 0x3FFu;
  const bool late = f < 291 && f >= 287;
  const s32 code = g::rds32(obj + PART_ORDER_CODE);
  g::charge(12);
  u32 p;
  if (code == 3)
    p = kRecords;
  else if (code == 4)
    p = kRecord1;
  else
    return done();
  if (!can_take_event(p)) return done();
  if (!gx::call2(kPlayerHitEvent, 0x80079BF4u, p, late ? kHitEventCodeB : kHitEventCodeA)) return;
  done();
}

// v0 = 1 when the other cabinet's player is open to shots.
GUEST_ROUTINE(80079E58, 80079E78) {
  const u32 p = g::rd32(kLocalIndex) == 0 ? kRecord1 : kRecords;
  g::r(g::V0, (g::rd32(p + PR_FLAGS) & player_record::kOpenToShotsBit) ? 1u : 0u);
  g::charge(7);
  g::ret();
}

// Constant answers.
GUEST_ROUTINE(80079E7C, 80079E80) {
  g::r(g::V0, 1);
  g::ret();
}
GUEST_ROUTINE(80079E84, 80079E88) {
  g::r(g::V0, 0);
  g::ret();
}
GUEST_ROUTINE(80079E8C, 80079E90) {
  g::r(g::V0, 44);
  g::ret();
}
