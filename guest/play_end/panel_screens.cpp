// The panel screens after a play: mode 20 after a continue not taken, mode
// 22 after the credits rose during play. Each shows a text-layer panel for
// four seconds while the link hand-over (or, in mode 22 with the link flag,
// the plain link steps) runs, then fades out and goes on to mode 10.
#include "guest/play_end/play_end.h"

using namespace play_end;

namespace {

u32 after_play() { return MODE_AFTER_PLAY; }

// The state routine the hand-over's state word selects.
bool handover_state(sites& at) {
  g::pc(at.next);
  const u32 routine = g::rd32(kStateTable + 4u * g::rd32(kState));
  at.run(6);
  g::pc(at());
  return g::call_ptr(routine);
}

// The set-up of both screens (`credit` for mode 22), up to the call of its
// step.
bool panel_setup(bool credit, u32 sp, sites& at) {
  if (!g::call(kSoundSetup, at())) return false;  // sound system
  if (!g::call(kCopyRefs, at())) return false;    // gun offsets
  if (!slot_call(kDisplayBits, at, 2, 0, 0)) return false;
  if (!g::call(kReset, at())) return false;                        // statistics-screen state
  if (credit && !g::call(kScrollClear, at())) return false;        // text layer and scroll
  if (!slot_call(kFadeDown, at, 2, kFadeBlack, 20)) return false;  // from black over 20 frames
  if (!g::call(kClearPage, at())) return false;                    // text tilemap
  if (!g::call(kPlayFiling, at())) return false;                   // play record to the bookkeeping
  g::pc(at.next);
  u32 end_point = 9;
  if (!credit) {
    end_point = 3u * (g::rd32(kGamePart) - 1u) - 1u + g::rd32(kStagePoint);
    at.run(6);
  }
  if (!slot_call(kGameEnd, at, 1, end_point)) return false;  // end-point and histograms
  if (!slot_call(kBackdrop, at, 1, 0)) return false;         // colour black
  if (!slot_call(kSetTextMode, at, 1, 6)) return false;
  if (!slot_call(kPanelDraw, at, 3, 4, 13, 9)) return false;  // panel 9 at column 4, row 13
  if (!slot_call(kDisplayBits, at, 2, 0, 1)) return false;

  // Sound 21 for this cabinet's own record, when the current set lets it.
  // The record's address and the side test 13 words (the split is an
  // estimate).
  g::pc(at.next);
  const u32 p = g::rd32(kLocalIndex);
  const u32 w = g::rd32(kFlags0 + kRecordSize * p);
  at.run(13);
  if (is_local(w, p)) {
    at.run(4);
    if (g::rd16(g::rd32(kSoundSet) + 2u) != 0) {
      // The position words at sp + 16 are not set.
      if (!slot_call(kSoundRequest, at, 4, 21, sp + 16, 0, 0)) return false;
    } else {
      at.leave(5);  // the sound's request
    }
  } else {
    at.leave(9);  // the sound set's test and the request
  }
  if (!slot_call(kSelectSet, at, 1, 1)) return false;  // sound set 1

  g::pc(at.next);
  g::wr32(kScreenCount, u32(kScreenFrames));
  at.run(3);
  if (!credit || g::rd16(kCoinLink) == 0) {
    g::wr32(kState, 0);
    g::wr32(kCounter, u32(kScreenFrames));
    at.run(4);
  } else {
    at.leave(4);  // the hand-over's restart
  }
  g::wr32(kTopMode, credit ? MODE_CREDIT_END : MODE_CONTINUE_END);
  at.run(2);
  return g::call(credit ? kCreditEndStep : kContinueEndStep, at());
}

}  // namespace

// Set-up of the screen after a continue not taken (mode 20): the play ends
// at the point the link/play block gives.
GUEST_ROUTINE(8001541C, 8001554C) {
  gx::frame fr(32, 28);
  sites at{0x8001541Cu};
  at.run(2);  // the frame's sp move and ra store
  if (!panel_setup(false, fr.sp(), at)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step of mode 20: the hand-over state, then the screen countdown.
GUEST_ROUTINE(80015550, 800155E8) {
  gx::frame fr(24, 16);
  sites at{0x80015550u};
  if (!handover_state(at)) return;
  if (!screen_countdown(at, after_play)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Set-up of the screen after the credits rose in play (mode 22): end-point
// 9; the hand-over starts again only without the link flag.
GUEST_ROUTINE(800155EC, 8001570C) {
  gx::frame fr(32, 28);
  sites at{0x800155ECu};
  at.run(2);  // the frame's sp move and ra store
  if (!panel_setup(true, fr.sp(), at)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step of mode 22: the plain link steps with the link flag, else the
// hand-over state; then the screen countdown.
GUEST_ROUTINE(80015710, 800157CC) {
  gx::frame fr(24, 16);
  sites at{0x80015710u};
  at.run(3);
  if (g::rd16(kCoinLink) != 0) {
    if (!g::call(kLinkReceive, at())) return;  // other cabinet's frame
    if (!g::call(kLinkSend, at())) return;     // outgoing link frame
    at.run(2);                                 // the jump past the hand-over's state
    at.leave(8);                               // the hand-over's state
  } else {
    at.leave(6);  // the link steps and the jump past the state
    if (!handover_state(at)) return;
  }
  if (!screen_countdown(at, after_play)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// A mode that runs the hand-over alone and goes on to mode 10 once it is
// over.
GUEST_ROUTINE(800157D0, 80015818) {
  gx::frame fr(24, 16);
  sites at{0x800157D0u};
  if (!handover_state(at)) return;
  g::pc(at.next);
  at.run(2);
  if (g::r(g::V0) != 0) {
    if (!gx::call_args(kDisplayBits, at(2), 2, 1, 1)) return;
    g::pc(at.next);
    g::wr32(kTopMode, MODE_AFTER_PLAY);
    at.run(2);
  } else {
    // The display bits' call and the mode's store left out (an estimate of
    // their words: no address is given inside the routine).
    gx::skips(6);
  }
  g::charge(1);
  fr.pop();
  g::ret();
}
