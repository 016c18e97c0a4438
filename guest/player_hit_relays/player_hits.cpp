// An object's hit passed to the players it is meant for: player 0, player 1
// or both (player 0 first), with one of two hit kinds.
#include "guest/player_hit_relays/player_hit_relays.h"

using namespace player_hit_relays;

namespace {

// The shared body; `at` is the routine's start, `flag` the kind passed in a1.
// The split of the 28 words between the steps is an estimate: the frame, the
// load and the test for 3 take 6, the call for 3 its 2 moves, the test below
// 4 takes 2, the test for 2 takes 2 and its calls 1 move each (a1 in the
// jal's slot), the test for 4 takes 2 and its call 1, the ra reload 1.
void relay_hit(u32 at, u32 flag) {
  constexpr int kThreeCall = 2 + 2;        // the call for 3: its moves and pair
  constexpr int kBothCalls = 2 * (1 + 2);  // the calls for 2
  constexpr int kBelowFour = 2 + kBothCalls;
  constexpr int kFourCall = 1 + 2;
  constexpr int kFourAndUp = 2 + kFourCall;
  gx::frame fr(24, 16);
  const s32 t = g::rds32(g::r(g::A0) + PLAYER_CHOICE);
  g::charge(6);
  if (t == 3) {
    gx::skips(2 + kBelowFour + kFourAndUp);  // the test below 4 and both its sides
    if (!gx::call2(kPlayerHit, at + 0x28, 0, flag)) return;
  } else {
    g::charge(2);
    gx::skips(kThreeCall);
    if (t < 4) {
      gx::skips(kFourAndUp);
      g::r(g::V0, 2);  // the compare's value left in v0
      g::charge(2);
      if (t == 2) {
        if (!gx::call2_in_slot(kPlayerHit, at + 0x3C, 0, flag)) return;
        if (!gx::call2_in_slot(kPlayerHit, at + 0x48, 1, flag)) return;
      } else {
        gx::skips(kBothCalls);
      }
    } else {
      gx::skips(kBelowFour);
      g::r(g::V0, 4);
      g::charge(2);
      if (t == 4) {
        if (!gx::call2_in_slot(kPlayerHit, at + 0x58, 1, flag)) return;
      } else {
        gx::skips(kFourCall);
      }
    }
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F8758, 800F87C4) { relay_hit(0x800F8758u, 1); }  // hit code 101
GUEST_ROUTINE(800F87C8, 800F8834) { relay_hit(0x800F87C8u, 0); }  // hit code 100
