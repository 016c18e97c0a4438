// The second linked-play screen: its panels by phase and panel set, a timer
// that follows the other cabinet's countdown (with a stall timer for a count
// that stops moving), the seconds display, a wait of 120 frames once the
// step has finished, and the closing stretch.
#include "guest/start_screens/start_screens.h"

using namespace start_screens;

namespace {

constexpr u32 kStretchTable = 0x8011AEF0u;  // stretches of codes 1-11
constexpr u32 kFollowNear = 0x80020DE4u, kFollow = 0x80020E34u, kPhaseEnd = 0x80020E90u, kOtherMode = 0x80020EDCu,
              kStartClosing = 0x80020F1Cu, kCountDown = 0x80020F2Cu;

constexpr u32 kSecondsAt = 0x80020F54u, kEndWaitAt = 0x80021020u, kClosingAt = 0x80021050u, kFinishAt = 0x8002107Cu,
              kReturnAt = 0x800210BCu;

// A panel (column, row, kind), its kind's move in the jal's delay slot.
[[nodiscard]] bool panel4(sites& s, u32 col, u32 row, u32 kind) {
  return gx::call3_in_slot(kPanelDraw, s.site(2), col, row, kind);
}

// Panel 22 at column 11, row 20, blanked first while bit 4 of the frame
// counter is set: 7 words.
bool panel22(sites& s) {
  s.at();
  s.run(3);
  const u32 kind = (g::rd32(kSequenceFrame) & 16u) != 0 ? 0x10016u : 22u;
  return panel4(s, 11, 20, kind);
}

// The return: the three reloads (and the jr with its delay slot, charged by
// the call).
constexpr int kReturn = 5;
void leave(sites& s, gx::frame& fr) {
  s.at();
  s.run(kReturn - 2);
  fr.pop();
  g::ret();
}

// The end of the closing wait: when `done`, the finish with decision `m`
// (the way to the return and the finish's way back left out); else the way
// on (2 words), the finish and its way back left out. Either then stands at
// the shared return. False while an unwind passes. The shared finish's own
// words 14 (an estimate), its way back to the return 2; with the return
// they are its given 21 words.
constexpr int kFinish = 14, kWayBack = 2;
static_assert(kFinish + kWayBack + kReturn == gx::words(kFinishAt, 0x800210CCu));
[[nodiscard]] bool finish_when(sites& s, bool done, u32 m) {
  if (done) {
    gx::skips(2 + kWayBack);  // the way to the return, the finish's way back
    s.to(kFinishAt);
    if (!finish(s, m, 1, true)) return false;
  } else {
    s.run(2);
    gx::skips(kFinish + kWayBack);
  }
  s.to(kReturnAt);
  return true;
}

// The timer follows the count t; a count that stays the same runs the stall
// timer down, and when that has run out the step has finished. 18 words:
// the test 3, a new count 3, the same count 10, the jump to the seconds 2.
void follow(sites& s, s32 t) {
  s.at();
  s.run(3);
  if (t != g::rds32(kTimer)) {
    g::wr16(kStallTimer, 180);
    g::wr32(kTimer, u32(t));
    s.run(3);
    s.left_out(10);  // the same count's steps
    s.run(2);
    return;
  }
  s.left_out(3);  // a new count's stores
  s.run(2);
  if (g::rds16(kPause) == 0) {
    g::wr16(kStallTimer, u16(g::rd16(kStallTimer) - 1));
    s.run(3);
  } else {
    s.left_out(3);  // the stall timer's step
  }
  s.run(2);
  if (g::rds16(kStallTimer) > 0) {
    g::wr32(kTimer, u32(t));
    s.run(1);
    s.left_out(2);  // the phase's end
  } else {
    g::wr16(kWaitPhase, 2);
    g::wr32(kTimer, 0);
    s.run(2);
    s.left_out(1);  // the timer's store
  }
  s.run(2);
}

// The words by stretch, from their addresses, which an early return of the
// routine leaves out: the link-state stretches from their entries to the
// seconds, the seconds display with its return, the end wait (laid from its
// entry 0x80021020), the closing stretch (laid from its entry 0x80021050)
// and the shared finish with its return. The cursor lays each stretch from
// its start.
constexpr int kNear = gx::words(kFollowNear, kFollow - 4), kFollowWords = gx::words(kFollow, kPhaseEnd - 4),
              kPhaseEndWords = gx::words(kPhaseEnd, kOtherMode - 4),
              kOtherWords = gx::words(kOtherMode, kStartClosing - 4),
              kClosingSet = gx::words(kStartClosing, kCountDown - 4), kCount = gx::words(kCountDown, kSecondsAt - 4);
constexpr int kStretches = gx::words(kFollowNear, kSecondsAt - 4);
constexpr int kSeconds = gx::words(kSecondsAt, 0x80021018u), kEndWait = gx::words(0x8002101Cu, 0x80021048u),
              kClosingStretch = gx::words(0x8002104Cu, 0x80021078u), kShared = gx::words(kFinishAt, 0x800210CCu);

}  // namespace

GUEST_ROUTINE(80020AEC, 800210CC) {
  gx::frame fr(40, 32);
  sites s{0x80020AECu};
  // 1. The page cleared, the backdrop: the sp move and three stores, the
  // clear's call, the backdrop's 38.
  s.run(4);
  if (!g::call(kClearPage, s.site())) return;
  if (!backdrop_back(s)) return;
  // 2. The panels of the phase and the panel set: the phase's test, the
  // phase-2 set, the first set test, set 0, the second set test, set 1 and
  // the last set, in that order. The split of the panels' words is an
  // estimate: the tests 6, the four panel sets 28, 47, 27 and 20.
  constexpr int kPhaseTests = 2, kSetTests = 4, kPanelsA = 28, kPanelsB = 47, kPanelsC = 27, kPanelsD = 20;
  static_assert(kPhaseTests + kSetTests + kPanelsA + kPanelsB + kPanelsC + kPanelsD ==
                gx::words(0x80020B9Cu, 0x80020D98u));
  s.to(0x80020B9Cu);
  const s32 p = g::rds16(kWaitPhase);
  const s32 q = g::rds16(kPanelSet);
  s.run(kPhaseTests);
  if (p == 2) {
    gx::skips(kSetTests + kPanelsB + kPanelsC + kPanelsD);  // the set's tests, the other sets
    if (!text_mode(s, 5)) return;
    s.at();
    s.run(2);
    if (g::rd16(kMusicFlag) == 0) {
      if (!g::call(kMusicRelease, s.site())) return;
      s.at();
      g::wr16(kMusicFlag, 1);
      s.run(2);
    } else {
      s.left_out(2 + 2);  // the music's call and the flag's store
    }
    if (!panel4(s, 3, 6, 7) || !panel4(s, 5, 13, 8)) return;
    s.at();
    g::wr32(kSubMode, 3);
    s.run(2 + 2);  // the store, the jump past the other sets
  } else if (q == 0) {
    s.left_out(kPanelsA);
    s.run(2);
    gx::skips(2 + kPanelsC + kPanelsD);  // the second set test, the other sets
    if (!text_mode(s, 4)) return;
    s.at();
    if (side1(s)) {
      if (!gx::call5(kTileBlock, s.site(5), 2, 7, kArrowMoving, 6, 6)) return;
      s.run(2);       // the jump past the mirrored block
      s.left_out(7);  // the mirrored block's call
    } else {
      s.left_out(9);  // the normal block's call and jump
      if (!gx::call5(kTileBlockMirrored, s.site(5), 32, 7, kArrowMoving, 6, 6)) return;
    }
    const u32 pair = blink(s);
    if (!gx::call4(kModelGroup, s.site(4), 4, pair, 0, 0)) return;
    if (!panel22(s)) return;
    s.run(2);  // the jump past the other sets
  } else if (q == 1) {
    s.left_out(kPanelsA);
    s.run(2);
    s.left_out(kPanelsB);
    s.run(2);
    gx::skips(kPanelsD);  // the last set
    if (!text_mode(s, 5)) return;
    if (!panel4(s, 4, 6, 5) || !panel4(s, 11, 13, 6) || !panel22(s)) return;
    s.run(2);  // the jump past the last set
  } else {
    s.left_out(kPanelsA);
    s.run(2);
    s.left_out(kPanelsB);
    s.run(2);
    s.left_out(kPanelsC);
    if (!text_mode(s, 5)) return;
    if (!panel4(s, 4, 6, 5) || !panel4(s, 11, 13, 6)) return;
    if (!g::call(kClosingArrow, s.site())) return;
  }
  // 3. The closing stretch, the end wait, or the stretch of the link state.
  // The choice's words (an estimate) up to the computed jump's delay slot:
  // the closing flag's test 3, the phase's 3, the agreement's call pair, the
  // code's test 3, the table's read and the jump 7.
  constexpr int kClosingTest = 3, kPhaseTest = 3, kCodeTest = 3, kTable = 7;
  constexpr int kChoice = kClosingTest + kPhaseTest + 2 + kCodeTest + kTable;
  static_assert(kChoice == gx::words(0x80020D9Cu, 0x80020DE0u));
  s.to(0x80020D9Cu);
  s.run(kClosingTest);
  if (g::rd32(kClosingFlag) != 0) {
    gx::skips(kChoice - kClosingTest + kStretches + kSeconds + kEndWait);  // up to the closing stretch
    s.to(kClosingAt);
    if (!g::call(kClosingCountdown, s.site())) return;
    s.at();
    const s32 r = g::rs(g::V0);
    s.run(3);
    if (r == 1) {
      g::wr16(kPanelSet, 2);
      s.run(3);
      gx::skips(2 + 2 + kFinish + kWayBack);  // the second test, its way to the return, the finish
      s.to(kReturnAt);
    } else {
      s.left_out(3);  // panel set 2
      s.run(2);
      if (!finish_when(s, r >= 2, 2)) return;
    }
    leave(s, fr);
    return;
  }
  s.at();
  s.run(kPhaseTest);
  if (g::rds16(kWaitPhase) >= 2) {
    gx::skips(kChoice - kClosingTest - kPhaseTest + kStretches + kSeconds);  // up to the end wait
    s.to(kEndWaitAt);
    s.run(4);
    if (g::rds16(kPause) == 0) {
      g::wr32(kTimer, g::rd32(kTimer) - 1);
      s.run(3);
    } else {
      s.left_out(3);  // the timer's step
    }
    s.run(3);
    gx::skips(kClosingStretch);
    if (!finish_when(s, g::rds32(kTimer) < -119, 1)) return;
    leave(s, fr);
    return;
  }
  if (!g::call(kAgreement, s.site())) return;
  s.at();
  const u32 code = g::r(g::V0);
  u32 stretch = kCountDown;
  s.run(kCodeTest);
  if (code - 1 < 11) {
    stretch = g::rd32(kStretchTable + 4 * (code - 1));
    s.run(kTable);
  } else {
    s.left_out(kTable);  // the table's read and the computed jump
  }
  // The words of the shared finish that a stretch other than 0x80020E90's
  // other side leaves out, with the end wait and the closing stretch. The
  // count that two stretches follow lies in the second (18 of its 23 words,
  // an estimate).
  constexpr int kFollowed = 18, kFollowOwn = kFollowWords - kFollowed;
  int shared_left = kShared;
  switch (stretch) {
    case kFollowNear: {
      s.to(kFollowNear);
      g::wr16(kWaitPhase, 1);
      g::wr16(kPanelSet, 1);
      s.run(kNear - 2);
      gx::skips(kFollowOwn + kStretches - kNear - kFollowWords);  // the next stretch's own words, the others
      if (!g::call(kPeerCountdown, s.site())) return;
      s.to(kFollow + 4 * kFollowOwn);
      follow(s, g::rs(g::V0) - 30);
      break;
    }
    case kFollow: {
      s.to(kFollow);
      g::wr16(kWaitPhase, 1);
      s.run(kFollowOwn - 2);
      gx::skips(kStretches - kFollowWords);
      if (!g::call(kPeerCountdown, s.site())) return;
      follow(s, g::rs(g::V0));
      break;
    }
    case kPhaseEnd: {
      s.to(kPhaseEnd);
      gx::skips(kStretches - kPhaseEndWords);
      constexpr int kIntoFinish = 9;  // the stretch's way into the shared finish (an estimate)
      s.run(4);
      if (g::rds16(kWaitPhase) == 1) {
        g::wr16(kWaitPhase, 2);
        g::wr32(kTimer, 0);
        s.run(6);
        gx::skips(kIntoFinish);
      } else {
        s.left_out(6);  // the phase's end and its jump
        s.run(kIntoFinish);
        s.to(kFinishAt);
        if (!finish(s, 1, 1, true)) return;
        s.run(kWayBack);
        shared_left = kReturn;
      }
      break;
    }
    case kOtherMode: {
      s.to(kOtherMode);
      gx::skips(kStretches - kOtherWords);
      if (!finish(s, 2, 3, true)) return;
      s.run(2);  // the jump to the seconds
      break;
    }
    case kStartClosing:
      s.to(kStartClosing);
      gx::skips(kStretches - kClosingSet);
      g::wr32(kClosingFlag, 1);
      s.run(kClosingSet);
      break;
    case kCountDown:
      s.to(kCountDown);
      gx::skips(kStretches - kCount);
      s.run(3);
      if (g::rds16(kPause) == 0) {
        g::wr32(kTimer, g::rd32(kTimer) - 1);
        s.run(3);
      } else {
        s.left_out(3);  // the timer's step
      }
      s.run(2);
      if (g::rds32(kTimer) <= 0) {
        g::wr16(kWaitPhase, 2);
        s.run(2);
      } else {
        s.left_out(2);  // the phase's store
      }
      break;
    default:
      g::jump(stretch);  // no stretch of this screen: the core's jump
      return;
  }
  gx::skips(kEndWait + kClosingStretch + shared_left);
  // 6. The seconds, unless the text layer is in mode 5: the test 4 and the
  // seconds' own words 27 (estimates), the two calls' moves and pairs.
  constexpr int kSecondsTest = 4, kSecondsOwn = 27, kSecondsCalls = 2 * (5 + 2);
  static_assert(kSecondsTest + kSecondsOwn + kSecondsCalls + kReturn == kSeconds);
  s.to(kSecondsAt);
  s.run(kSecondsTest);
  if (g::rd32(kScreenMode) != 5) {
    if (!seconds(s, g::rds32(kTimer), kSecondsOwn)) return;
  } else {
    s.left_out(kSecondsOwn + kSecondsCalls);  // the display
  }
  leave(s, fr);
}
