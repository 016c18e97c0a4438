// Raise the player-record event 0x67 for one player, by index or through a
// record's player selector, while the player's flags allow it (open to
// shots, hits not held); the event routine keeps its own once-only latch.
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace {

using player_record::PR_FLAGS;
using player_record::kOpenToShotsBit;
using player_record::kHitsHeldBit;
constexpr u32 kEvent = 0x67;
constexpr u32 kSelector = 492;  // word of the caller's record: 3 player 0, 4 player 1

// The flag tests and the event; true when the event routine was called.
// False in `ok` while an unwind passes.
bool raise(u32 rec, u32 site, bool& ok) {
  ok = true;
  g::charge(4);
  if (!(g::rd32(rec + PR_FLAGS) & kOpenToShotsBit)) return false;
  g::charge(4);
  if (g::rd32(rec + PR_FLAGS) & kHitsHeldBit) return false;
  ok = gx::call2(prog::kPlayerHitEvent, site, rec, kEvent);
  return true;
}

}  // namespace

// a0 = player index; v0 = 1 when the event routine was called.
GUEST_ROUTINE(800E9EDC, 800E9F54) {
  gx::frame fr(24, 16);
  const u32 index = g::r(g::A0);
  g::charge(4);
  bool called = false, ok = true;
  if (index < 2) called = raise(player_record::record(index), 0x800E9F34u, ok);
  if (!ok) return;
  g::r(g::V0, called ? 1 : 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

// a0 = a record whose word +492 selects the player.
GUEST_ROUTINE(800E9F58, 800E9FD8) {
  gx::frame fr(24, 16);
  const u32 s = g::rd32(g::r(g::A0) + kSelector);
  g::charge(6);
  bool ok = true;
  if (s == 3 || s == 4) raise(player_record::record(s - 3), 0x800E9FC4u, ok);
  if (!ok) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
