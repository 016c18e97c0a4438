// The entry routines that move the screen sequence on (each prepares the
// next screen, selects its step and runs its first frame at once) and the
// two gun-adjustment steps: the first ends the sequence for a single play,
// the second goes back to the linked-play decision.
#include "guest/start_screens/start_screens.h"

using namespace start_screens;

// The steps' places below are laid out from the estimates of their words,
// word after word (the descriptions give no addresses inside).

namespace {

// The choice screen's seconds blanked and the row-25 panel, as the way to
// either of its next screens begins.
bool leave_choice(u32 at) {
  g::pc(at);
  g::wr32(kAimMode, 0);
  g::charge(2);
  if (!gx::call5(kFillTile, at + 0x1C, 30, 25, kBlankTile, 6, 4)) return false;
  return mode_choice::call3(kPanelDraw, at + 0x30, 7, 25, 0x1000C);
}

}  // namespace

// Step 2: the single-play start screen for 60 frames, the music stopped.
GUEST_ROUTINE(8001FC54, 8001FCC8) {
  gx::frame fr(32, 24);
  g::charge(2);
  if (!leave_choice(0x8001FC5Cu)) return;
  if (!g::call(kMusicRelease, 0x8001FC94u)) return;
  g::pc(0x8001FC9Cu);  // the three stores, 0x8001FC9C-0x8001FCB0
  g::wr32(kSubMode, 2);
  g::wr32(kTimer, 60);
  g::wr32(kStepWord, 3);
  g::charge(6);
  if (!g::call(kSingleFrame, 0x8001FCB4u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Step 8: the gun-adjustment screen set up, then its first frame.
GUEST_ROUTINE(8001FF2C, 8001FF68) {
  gx::frame fr(24, 16);
  g::wr32(kSubMode, 2);
  g::charge(5);  // the frame and ra, the store
  if (!g::call(kAdjustOpen, 0x8001FF40u)) return;
  g::pc(0x8001FF48u);
  g::wr32(kStepWord, 9);
  g::charge(3);
  if (!g::call(kAdjustFrame, 0x8001FF54u)) return;
  g::charge(2);  // ra back before the return
  fr.pop();
  g::ret();
}

// Step 9: one frame of the gun adjustment; when it has ended, the sequence
// ends for a single play.
GUEST_ROUTINE(8001FF6C, 8001FFC8) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kAdjustStep, 0x8001FF74u)) return;
  g::pc(0x8001FF7Cu);
  g::charge(2);  // the result's test: the branch and its delay slot
  if (g::rs(g::V0) < 0) {
    sites s{0x8001FF84u};  // the words after the result's test
    if (!finish(s, 0, 1, false)) return;
  }
  g::pc(0x8001FFC0u);
  fr.pop();
  g::ret();
}

// Step 4: the first linked-play screen for 60 frames; the music goes on
// only for link-state codes 6-11.
GUEST_ROUTINE(8001FFCC, 80020084) {
  gx::frame fr(32, 24);
  g::charge(2);  // the frame and ra
  if (!leave_choice(0x8001FFD4u)) return;
  g::pc(0x8002000Cu);
  g::wr32(kSubMode, 3);
  g::charge(4);
  if (g::rd32(kAdjustFlag) != 0) {
    g::wr32(kSubMode, 5);
    g::charge(2);
  } else {
    gx::skips(2);  // the second sub-mode store
  }
  g::wr32(kClosingFlag, 0);
  g::wr32(kClosingCount, u32(kClosingStart));
  g::charge(4);
  if (!g::call(kAgreement, 0x80020034u)) return;
  g::pc(0x8002003Cu);
  const s32 code = g::rs(g::V0);
  g::charge(4);
  if (code < 6 || code >= 12) {
    if (!g::call(kMusicRelease, 0x8002004Cu)) return;
  } else {
    gx::skips(2);  // the music's call pair
  }
  g::pc(0x80020054u);
  g::wr32(kTimer, 60);
  g::wr32(kStepWord, 5);
  g::charge(6);
  if (!g::call(kLinkedFrame, 0x8002006Cu)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step 10: the second gun-adjustment screen set up, then its first frame.
GUEST_ROUTINE(800207B4, 800207FC) {
  gx::frame fr(24, 16);
  g::wr32(kSubMode, 5);
  g::charge(3);
  if (!g::call(kAdjustOpen, 0x800207C0u)) return;
  g::pc(0x800207C8u);
  g::wr32(kClosingFlag, 0);
  g::wr32(kClosingCount, u32(kClosingStart));
  g::wr32(kStepWord, 11);
  g::charge(7);
  if (!g::call(kAdjust2Frame, 0x800207E4u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step 11: one frame of the gun adjustment, its remaining time published in
// the countdown field; when it has ended, back to mode 15 at step 12.
GUEST_ROUTINE(80020800, 80020888) {
  // The range's words by arm: the frame's two and the call (4), the test of
  // r > 0 (3), its store and the branch to the exit (2), the test of r = 0
  // (2), the countdown's step (3), the closing arm (16), the exit (5). The
  // arms' extents are not given: the counts are an estimate.
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kAdjustStep, 0x80020808u)) return;
  g::pc(0x80020810u);
  const s32 r = g::rs(g::V0);
  g::charge(3);
  if (r > 0) {
    g::wr32(kCountdown, u32(r));
    g::charge(2);
    gx::skips(2 + 3 + 16);  // the test of r = 0, the countdown's step, the closing arm
  } else {
    g::charge(2);  // the test of r = 0
    if (r == 0) {
      g::wr32(kCountdown, g::rd32(kCountdown) - 1);
      g::charge(3);
      gx::skips(2 + 16);  // the store of r, the closing arm
    } else {
      gx::skips(2 + 3);  // the store of r, the countdown's step
      g::wr32(kAdjustFlag, 0);
      g::wr32(kClosingFlag, 0);
      g::charge(3);
      if (!g::call(kClearPage, 0x80020844u)) return;
      if (!gx::call_args(kSetTextMode, 0x80020850u, 1, 5)) return;
      if (!gx::call_args(kK5m1Reg2A, 0x8002085Cu, 1, 255)) return;
      g::pc(0x80020864u);
      g::wr32(kTopMode, 15);
      g::wr32(kStepWord, 12);
      g::charge(5);
    }
  }
  g::pc(0x80020878u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step 6: the second linked-play screen prepared (300 frames, stall timer
// 600, phase, panel set and music flag cleared), then its first frame.
GUEST_ROUTINE(80020A84, 80020AE8) {
  gx::frame fr(24, 16);
  g::wr32(kAimMode, 0);
  g::charge(2);
  if (!g::call(kClearPage, 0x80020A8Cu)) return;
  g::pc(0x80020A94u);
  g::wr32(kSubMode, 3);
  g::wr32(kClosingFlag, 0);
  g::wr32(kClosingCount, u32(kClosingStart));
  g::wr16(kWaitPhase, 0);
  g::wr16(kPanelSet, 0);
  g::wr32(kTimer, 300);
  g::wr16(kStallTimer, 600);
  g::wr16(kMusicFlag, 0);
  g::wr32(kStepWord, 7);
  g::charge(16);
  if (!g::call(kWaitFrame, 0x80020AD4u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}
