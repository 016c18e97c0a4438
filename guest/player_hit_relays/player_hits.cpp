// An object's hit passed to the players it is meant for: player 0, player 1
// or both (player 0 first), with one of two hit kinds.
#include "guest/player_hit_relays/player_hit_relays.h"

using namespace player_hit_relays;

namespace {

// The shared body; `at` is the routine's start, `flag` the kind passed in a1.
void relay_hit(u32 at, u32 flag) {
  gx::frame fr(24, 16);
  const s32 t = g::rds32(g::r(g::A0) + PLAYER_CHOICE);
  g::charge(6);
  if (t == 3) {
    if (!gx::call2(kPlayerHit, at + 0x28, 0, flag)) return;
  } else if (t < 4) {
    g::r(g::V0, 2);  // the compare's value left in v0
    g::charge(3);
    if (t == 2) {
      if (!gx::call2(kPlayerHit, at + 0x3C, 0, flag)) return;
      if (!gx::call2(kPlayerHit, at + 0x48, 1, flag)) return;
    }
  } else {
    g::r(g::V0, 4);
    g::charge(3);
    if (t == 4 && !gx::call2(kPlayerHit, at + 0x58, 1, flag)) return;
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F8758, 800F87C4) { relay_hit(0x800F8758u, 1); }  // hit code 101
GUEST_ROUTINE(800F87C8, 800F8834) { relay_hit(0x800F87C8u, 0); }  // hit code 100
