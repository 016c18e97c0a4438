// The linked game state between plays: while both cabinets carry the same
// date-time stamp it keeps both player records suspended, runs the link
// message queue and, each frame, one step of its small state machine with
// the statistics screens and the rest of the play frame.
#include "guest/game_states/game_states.h"

using namespace game_states;

// Start: once per entry (the latch), display reset, both records
// suspended, cabinet link words cleared, then the set-up calls.
GUEST_ROUTINE(8001DF90, 8001E03C) {
  g::pc(0x8001DF90u);
  g::charge(3);
  if (g::rd32(kLinkedLatch) != 0) {
    g::ret();
    return;
  }
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kDisplayReset, 0x8001DFA4u)) return;
  g::pc(0x8001DFACu);
  for (u32 n = 0; n < 2; ++n) {
    const u32 flags = record(n) + PR_FLAGS;
    g::wr32(flags, g::rd32(flags) | kFrozenBit);
  }
  g::wr32(kLocalIndex, 0);
  g::wr32(kLinkMode, 0);
  g::wr32(kLinkTimeout, 0);
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & ~kCoordinatorBit));
  g::wr32(kLinkedLatch, 1);
  g::charge(16);
  if (!call1(kSelectSet, 0x8001DFF0u, 1)) return;
  if (!call1(kSetSendSwitch, 0x8001DFFCu, 1)) return;
  if (!g::call(kPlayGlobals, 0x8001E004u)) return;
  if (!g::call(kInit, 0x8001E00Cu)) return;
  if (!g::call(kResetGameState, 0x8001E014u)) return;
  if (!g::call(kLinkTrackReset, 0x8001E01Cu)) return;
  if (!call1(kReqStart, 0x8001E028u, 0)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// One frame: -1 when not running or when the stamps differ; otherwise the
// state machine's step result, after the statistics screens and the play
// frame. A negative step prints the step message into the text window.
// 36 words: the split between the steps is an estimate (only the range is
// given); differing stamps leave by the frame's epilogue.
GUEST_ROUTINE(8001E040, 8001E0CC) {
  g::pc(0x8001E040u);
  g::charge(3);
  if (g::rd32(kLinkedLatch) == 0) {
    gx::skips(31);  // the rest of the routine
    g::r(g::V0, 0xFFFFFFFFu);
    g::ret();
    return;
  }
  gx::skips(2);  // the return of a state not running
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x8001E05Cu);
  g::charge(4);
  if (g::rd32(kOwnStamp) != g::rd32(kPeerStamp)) {
    gx::skips(2 + 2 + 3 + 12 + 3);  // the step, its test, the print, the six calls, the result's move
    g::r(g::V0, 0xFFFFFFFFu);
    fr.pop();
    g::ret();
    return;
  }
  if (!g::call(kReqStep, 0x8001E06Cu)) return;
  const s32 result = g::rs(g::V0);
  g::charge(2);
  if (result < 0) {
    if (!call1(kWindowPrint, 0x8001E080u, kStepMessage)) return;
  } else {
    gx::skips(3);  // the print
  }
  if (!g::call(kStatsFrame, 0x8001E088u)) return;
  if (!g::call(kRecordDriver, 0x8001E090u)) return;
  if (!g::call(kHookCaller, 0x8001E098u)) return;
  if (!g::call(kRecordsUpdate, 0x8001E0A0u)) return;
  if (!g::call(kObjectPass, 0x8001E0A8u)) return;
  if (!g::call(kFrameEnd3d, 0x8001E0B0u)) return;
  g::pc(0x8001E0B8u);
  g::r(g::V0, u32(result));
  g::charge(3);
  fr.pop();
  g::ret();
}

// End: latch off and the statistics-screen state reset. Its range holds
// three words after the return's delay slot, before 0x8001E100, that no
// path runs.
GUEST_ROUTINE(8001E0D0, 8001E0FC) {
  gx::skips(3);  // the three words past the return
  gx::frame fr(24, 16);
  g::pc(0x8001E0D0u);
  g::wr32(kLinkedLatch, 0);
  g::charge(3);
  if (!g::call(kReset, 0x8001E0DCu)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}
