// The player-focus aim decision: an object aims at the one player that the
// caller's mode (or the object's target-player bits) and its player key
// admit; with both or neither admitted it aims at nobody.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

// a0 = object record, a1 = mode: bits 0-1 select the players, unless a
// higher bit is set, when the target-player bits select them.
GUEST_ROUTINE(800C3F68, 800C4748) {
  const u32 obj = g::r(g::A0);
  const u32 mode = g::r(g::A1);
  gx::frame fr(48, 40);
  g::charge(5);
  u32 selection;
  if ((mode & ~3u) != 0) {
    selection = selection_of(obj);
  } else {
    selection = ((mode & 1u) ? kPlayer1Bit : 0u) | ((mode & 2u) ? kPlayer2Bit : 0u);
    g::charge(6);
  }
  const u32 e = admitted(obj, selection, true);
  g::charge(3);
  if (e == 0) {
    if (!gx::call1(kEmptyDecision, 0x800C40A0u, kNoTargetText)) return;
  } else if (e != 3) {
    if (!player_aim(obj, e - 1, fr.sp() + FRAME_BLOCK, 0x800C4700u)) return;
  }
  g::pc(0x800C4738u);
  fr.pop();
  g::charge(2);
  g::ret();
}
