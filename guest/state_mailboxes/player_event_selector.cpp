// The player event test applied to the player or players that a record's
// selector word names: 3 player 0, 4 player 1, 2 both (player 0 first).
#include "guest/state_mailboxes/state_mailboxes.h"

using namespace state_mailboxes;

// The split between the steps is an estimate (the count of 28 is all the
// layout gives): 5 up to the first compare's branch, 3 for each compare and
// for each call with its argument, the pair call's jump to the shared return
// (2) and the return with its reload (3). The blocks lie in the compares'
// order (below 4, player 0, then 4), their calls where those words lay them.
GUEST_ROUTINE(800F4D00, 800F4D6C) {
  gx::frame fr(24, 16);
  const s32 c = s32(g::rd32(g::r(g::A0) + PLAYER_CHOICE));
  // The compares leave the last constant tested in v0.
  g::r(g::V0, 3);
  g::charge(5);
  if (c == 3) {
    gx::skips(3 + 8 + 3 + 3);  // the other compares and their calls
    if (!gx::call1(kOfferEvent67, 0x800F4D44u, 0)) return;
  } else if (c < 4) {
    gx::skips(3 + 3 + 3);  // player 0's call, the compare with 4 and its call
    g::r(g::V0, 2);
    g::charge(3);
    if (c == 2) {
      if (!gx::call1(kOfferEvent67, 0x800F4D24u, 0)) return;
      if (!gx::call1(kOfferEvent67, 0x800F4D30u, 1)) return;
      g::charge(2);
    } else {
      gx::skips(8);  // both players' calls
    }
  } else {
    gx::skips(3 + 3 + 8);  // player 0's call, the compare with 2 and its calls
    g::r(g::V0, 4);
    g::charge(3);
    if (c == 4) {
      if (!gx::call1(kOfferEvent67, 0x800F4D5Cu, 1)) return;
    } else {
      gx::skips(3);  // player 1's call
    }
  }
  g::pc(0x800F4D64u);
  g::charge(1);
  fr.pop();
  g::ret();
}
