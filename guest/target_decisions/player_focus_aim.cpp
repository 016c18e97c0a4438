// The player-focus aim decision: an object aims at the one player that the
// caller's mode (or the object's target-player bits) and its player key
// admit; with both or neither admitted it aims at nobody.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

// a0 = object record, a1 = mode: bits 0-1 select the players, unless a
// higher bit is set, when the target-player bits select them.
// Its words, an estimate (only the range is given): the entry 5, the
// selection from the target-player bits 6 or from the mode 6, the two
// players' tests with their keys 20, the dispatch 3, the empty decision's
// call 3, the player aim (kPlayerAimWords), the exit 2 and the return 2; the
// 396 words the named steps leave short of the 505 are charged with the
// player aim.
GUEST_ROUTINE(800C3F68, 800C4748) {
  constexpr int kSelection = 6, kEmpty = 3, kAim = 396 + kPlayerAimWords;
  const u32 obj = g::r(g::A0);
  const u32 mode = g::r(g::A1);
  gx::frame fr(48, 40);
  g::charge(5);
  gx::skips(kSelection);  // the other way to the selection
  u32 selection;
  if ((mode & ~3u) != 0) {
    selection = selection_of(obj);
  } else {
    selection = ((mode & 1u) ? kPlayer1Bit : 0u) | ((mode & 2u) ? kPlayer2Bit : 0u);
    g::charge(kSelection);
  }
  const u32 e = admitted(obj, selection, true);
  g::charge(3);
  if (e == 0) {
    gx::skips(kAim);
    if (!gx::call1(kEmptyDecision, 0x800C40A0u, kNoTargetText)) return;
  } else if (e != 3) {
    gx::skips(kEmpty);
    g::charge(396);
    if (!player_aim(obj, e - 1, fr.sp() + FRAME_BLOCK, 0x800C4700u)) return;
  } else {
    gx::skips(kEmpty + kAim);  // nobody aimed at
  }
  g::pc(0x800C4738u);
  fr.pop();
  g::charge(2);
  g::ret();
}
