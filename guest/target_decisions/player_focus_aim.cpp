// The player-focus aim decision: an object aims at the one player that the
// caller's mode (or the object's target-player bits) and its player key
// admit; with both or neither admitted it aims at nobody.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

// a0 = object record, a1 = mode: bits 0-1 select the players, unless a
// higher bit is set, when the target-player bits select them.
// Its words, an estimate (only the range is given): the entry 24, the
// selection from the target-player bits 28 or from the mode 28, the two
// players' tests with their keys 94, the dispatch 14, the empty decision's
// call 14, the player aim 292, the exit 9 and the return 2: each step holds
// its share of the range's words no step names, and the call sites are
// placed by these words from the entry on.
GUEST_ROUTINE(800C3F68, 800C4748) {
  constexpr auto at = [](int words) { return 0x800C3F68u + 4u * u32(words); };
  constexpr player_aim_copy kAimCopy{.at = at(202),
                                     .flag = 11,
                                     .codes = 19,
                                     .branch = 15,
                                     .point = 11,
                                     .search = 67,
                                     .arming = 52,
                                     .block = 33,
                                     .message = 22};
  constexpr int kSelection = 28, kPlayers = 94, kDispatch = 14, kEmpty = 14, kAim = aim_words(kAimCopy);
  static_assert(24 + 2 * kSelection + kPlayers + kDispatch + kEmpty + kAim + 9 + 2 ==
                gx::words(0x800C3F68u, 0x800C4748u));
  static_assert(at(24 + 2 * kSelection + kPlayers + kDispatch + kEmpty) == kAimCopy.at);
  const u32 obj = g::r(g::A0);
  const u32 mode = g::r(g::A1);
  gx::frame fr(48, 40);
  g::charge(24);
  gx::skips(kSelection);  // the other way to the selection
  u32 selection;
  if ((mode & ~3u) != 0) {
    selection = selection_of(obj);
    g::charge(kSelection - 6);
  } else {
    selection = ((mode & 1u) ? kPlayer1Bit : 0u) | ((mode & 2u) ? kPlayer2Bit : 0u);
    g::charge(kSelection);
  }
  const u32 e = admitted(obj, selection, true);
  g::charge(kPlayers - 20 + kDispatch);  // the players' share and the dispatch
  if (e == 0) {
    gx::skips(kAim);
    g::charge(kEmpty - 3);  // the empty call's share before its move
    if (!gx::call1(kEmptyDecision, at(24 + 2 * kSelection + kPlayers + kDispatch + 12), kNoTargetText)) return;
  } else if (e != 3) {
    gx::skips(kEmpty);
    if (!player_aim(obj, e - 1, fr.sp() + FRAME_BLOCK, kAimCopy)) return;
  } else {
    gx::skips(kEmpty + kAim);  // nobody aimed at
  }
  fr.pop();
  g::charge(9);
  g::ret();
}
