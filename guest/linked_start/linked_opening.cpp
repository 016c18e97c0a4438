// The start of a game on two linked cabinets and its opening frames (mode 8):
// the screen, both player records, the link, the sound and the object pool
// are made ready, then each frame runs the opening's state machine between
// the link receive and send steps until it reports the end or a link failure.
#include "guest/linked_start/linked_start.h"

using namespace linked_start;

namespace {
[[nodiscard]] bool call0(u32 routine, u32 site) { return g::call(routine, site); }

// Sets bits in the flag word of a player record.
void set_flags(u32 rec, u32 bits) {
  g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) | bits);
  g::charge(4);
}
}  // namespace

// Linked game start: without linked play only mode 5; otherwise the set-up of
// a linked game, mode 8 and its first frame at once. The steps' places are
// laid out from their estimates, word after word from the frame and the
// test's 5 at the entry: the mode's store without linked play after the
// test, the set-up's calls each after its moves.
GUEST_ROUTINE(80017110, 8001724C) {
  gx::frame fr(24, 16);
  g::charge(5);
  if (g::rd32(kLinkMode) != kLinkedPlay) {
    g::pc(0x80017124u);
    g::wr32(kTopMode, u32(kModeNoLink));
    g::charge(3);
    // The linked set-up left out: the range's 80 words less the 10 this path
    // runs (the words of each step are an estimate, no address is given
    // inside the routine).
    gx::skips(70);
    fr.pop();
    g::ret();
    return;
  }
  if (!gx::call_args(kNewGameStart, 0x80017128u, 1, 1)) return;  // play record of kind 3
  if (!call0(kSeedRandom, 0x80017130u)) return;
  if (!gx::call_args(kDisplayBits, 0x80017140u, 2, 0, 1)) return;
  if (!gx::call_args(kRasterSplit, 0x80017150u, 2, u32(-1), 0)) return;
  if (!gx::call_args(kBackdrop, 0x8001715Cu, 1, 0)) return;
  if (!gx::call_args(kFadeDown, 0x8001716Cu, 2, 0, 0x2000)) return;  // black, held: the step is 0
  if (!call0(kClearPage, 0x80017174u)) return;
  if (!gx::call_args(kSetTextMode, 0x80017180u, 1, 2)) return;
  if (!call0(kDisplayReset, 0x80017188u)) return;
  g::pc(0x80017190u);
  set_flags(record(0), kFrozenBit);
  set_flags(record(1), kFrozenBit);
  g::wr32(kLocalIndex, 0);
  g::charge(1);
  if (!call0(kLinkEventsClear, 0x800171B4u)) return;
  if (!call0(kAutoFireClose, 0x800171BCu)) return;
  if (!call0(kCountersClear, 0x800171C4u)) return;
  if (!call0(kSoundOn, 0x800171CCu)) return;
  g::pc(0x800171D4u);
  g::wr32(kLinkMode, kLinkedPlay);
  g::charge(2);
  if (!gx::call_args(kSetSendSwitch, 0x800171E0u, 1, 1)) return;
  if (!call0(kEmptyRoutine, 0x800171E8u)) return;
  if (!call0(kStatusReset, 0x800171F0u)) return;
  if (!call0(kPlayGlobals, 0x800171F8u)) return;
  if (!call0(kInit, 0x80017200u)) return;
  if (!call0(kResetGameState, 0x80017208u)) return;
  if (!call0(kLinkTrackReset, 0x80017210u)) return;
  if (!call0(kCountersReset, 0x80017218u)) return;
  if (!call0(kCoinDisarm, 0x80017220u)) return;
  if (!gx::call_args(kReqStart, 0x8001722Cu, 1, 1)) return;
  g::pc(0x80017234u);
  g::wr32(kTopMode, u32(kModeOpening));
  g::charge(2);
  if (!call0(kOpeningFrame, 0x8001723Cu)) return;
  g::pc(0x80017244u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// One frame of the linked opening (mode 8).
GUEST_ROUTINE(80017250, 80017344) {
  gx::frame fr(24, 16);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) | kHitsHeldBit);
  g::wr16(rec + PR_HOLD, kHoldFrames);
  // With the frame's two words (the sp move and the ra store) and two more
  // of the record's address: the range's words before the first call beside
  // the arms and the calls after them (where they stand is an estimate, and
  // so are the places laid out from it, word after word).
  g::charge(12 + 4);
  if (!call0(kLinkReceive, 0x80017290u)) return;
  if (!call0(kReqStep, 0x80017298u)) return;
  g::pc(0x800172A0u);
  const s32 v = g::rs(g::V0);
  g::charge(2);
  if (v < 0) {      // the link has failed
    gx::skips(10);  // the end of the opening's arm: the mode, the fade, the display bits
    if (!gx::call_args(kWindowPrint, 0x800172ACu, 1, kFailureText)) return;
    g::pc(0x800172B4u);
    g::wr32(kLinkTimeout, 0);
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | kLinkFailedBit));
    g::wr32(kTopMode, u32(kModeNoLink));
    g::charge(7);
  }
  g::pc(0x800172D0u);
  g::charge(1);
  if (v == 0) gx::skips(10 + 10);  // both arms
  if (v > 0) {                     // the opening is over: play, and the fade in from black
    gx::skips(10);                 // the failure's arm: the print, the timeout, the flag, the mode
    g::wr32(kTopMode, u32(kModePlay));
    g::charge(2);
    if (!gx::call_args(kFadeDown, 0x800172E4u, 2, 0x02000000u, 10)) return;
    if (!gx::call_args(kDisplayBits, 0x800172F4u, 2, 1, 1)) return;
  }
  if (!call0(kLocalCounters, 0x800172FCu)) return;
  if (!call0(kRecordDriver, 0x80017304u)) return;
  if (!call0(kHookCaller, 0x8001730Cu)) return;
  if (!call0(kRecordsUpdate, 0x80017314u)) return;
  if (!call0(kObjectPass, 0x8001731Cu)) return;
  if (!call0(kFrameEnd3d, 0x80017324u)) return;
  if (!call0(kLinkSend, 0x8001732Cu)) return;
  g::pc(0x80017334u);
  g::charge(3);
  fr.pop();
  g::ret();
}
