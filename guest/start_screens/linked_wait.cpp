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

// The words by stretch: the backdrop 44 (0x80020AEC-0x80020B98), the
// panels 128 (0x80020B9C-0x80020D98), the choice of stretch 18 (up to the
// computed jump's delay slot 0x80020DE0), the link-state stretches 20, 23,
// 19, 16, 4 and 10, the seconds display with its return 50 (0x80020F54-
// 0x80021018), the end wait 12 (from 0x8002101C), the closing stretch 12
// (from 0x8002104C) and the shared finish with its return 21 (0x8002107C-
// 0x800210CC). The split inside each stretch is an estimate: the panels'
// tests 6, the four panel sets 28, 47, 27 and 20; the count that two
// stretches follow lies in the second (18 of its 23); the stretch
// 0x80020E90 leaves 9 words on its way into the shared finish; the
// seconds' own words 27.
constexpr int kBackdrop = 44, kPanels = 128;
constexpr int kPhaseTests = 2, kSetTests = 4, kPanelsA = 28, kPanelsB = 47, kPanelsC = 27, kPanelsD = 20;
static_assert(kPhaseTests + kSetTests + kPanelsA + kPanelsB + kPanelsC + kPanelsD == kPanels);
constexpr int kClosingTest = 3, kPhaseTest = 3, kCodeTest = 3, kTable = 7;
constexpr int kChoice = kClosingTest + kPhaseTest + 2 + kCodeTest + kTable;
constexpr int kNear = 20, kFollowWords = 23, kPhaseEndWords = 19, kOtherWords = 16, kClosingSet = 4, kCount = 10;
constexpr int kStretches = kNear + kFollowWords + kPhaseEndWords + kOtherWords + kClosingSet + kCount;
constexpr int kFollowed = 18, kFollowOwn = kFollowWords - kFollowed;
constexpr int kReturn = 5, kSecondsTest = 4, kSecondsOwn = 27, kSeconds = kSecondsTest + kSecondsOwn + 14 + kReturn;
constexpr int kEndWait = 12, kClosingStretch = 12, kFinish = 14, kWayBack = 2, kShared = kFinish + kWayBack + kReturn;
static_assert(kBackdrop + kPanels + kChoice + kStretches + kSeconds + kEndWait + kClosingStretch + kShared == 377);

// A panel (column, row, kind), its kind's move in the jal's delay slot.
[[nodiscard]] bool panel4(sites& s, u32 col, u32 row, u32 kind) {
  return gx::call3_in_slot(kPanelDraw, s.next(), col, row, kind);
}

// Panel 22 at column 11, row 20, blanked first while bit 4 of the frame
// counter is set: 7 words.
bool panel22(sites& s) {
  g::pc(s.at + 8);
  g::charge(3);
  const u32 kind = (g::rd32(kSequenceFrame) & 16u) != 0 ? 0x10016u : 22u;
  return panel4(s, 11, 20, kind);
}

// The return shared by the seconds display and the finish: the three
// reloads (and the jr with its delay slot, charged by the call).
void leave(gx::frame& fr) {
  g::charge(kReturn - 2);
  fr.pop();
  g::ret();
}

// The end of the closing wait: when `done`, the finish with decision `m`
// (the way to the return and the finish's way back left out); else the way
// on (2 words), the finish and its way back left out. False while an unwind
// passes.
[[nodiscard]] bool finish_when(bool done, u32 m) {
  if (done) {
    gx::skips(2 + kWayBack);  // the way to the return, the finish's way back
    sites e{0x8002107Cu};
    return finish(e, m, 1, true);
  }
  g::charge(2);
  gx::skips(kFinish + kWayBack);
  return true;
}

// The timer follows the count t; a count that stays the same runs the stall
// timer down, and when that has run out the step has finished. 18 words:
// the test 3, a new count 3, the same count 10, the jump to the seconds 2.
void follow(s32 t, u32 at) {
  g::pc(at);
  g::charge(3);
  if (t != g::rds32(kTimer)) {
    g::wr16(kStallTimer, 180);
    g::wr32(kTimer, u32(t));
    g::charge(3 + 2);
    gx::skips(10);  // the same count's steps
    return;
  }
  gx::skips(3);  // a new count's stores
  g::charge(2);
  if (g::rds16(kPause) == 0) {
    g::wr16(kStallTimer, u16(g::rd16(kStallTimer) - 1));
    g::charge(3);
  } else {
    gx::skips(3);  // the stall timer's step
  }
  g::charge(2);
  if (g::rds16(kStallTimer) > 0) {
    g::wr32(kTimer, u32(t));
    g::charge(1);
    gx::skips(2);  // the phase's end
  } else {
    g::wr16(kWaitPhase, 2);
    g::wr32(kTimer, 0);
    g::charge(2);
    gx::skips(1);  // the timer's store
  }
  g::charge(2);
}

}  // namespace

GUEST_ROUTINE(80020AEC, 800210CC) {
  gx::frame fr(40, 32);
  // 1. The page cleared, the backdrop: the sp move and three stores, the
  // clear's call, the backdrop's 38.
  g::charge(4);
  if (!g::call(kClearPage, 0x80020AF8u)) return;
  sites s{0x80020AFCu, 16};
  if (!backdrop_back(s)) return;
  // 2. The panels of the phase and the panel set.
  g::pc(0x80020B9Cu);
  const s32 p = g::rds16(kWaitPhase);
  const s32 q = g::rds16(kPanelSet);
  g::charge(kPhaseTests);
  if (p == 2) {
    gx::skips(kSetTests + kPanels - kPhaseTests - kSetTests - kPanelsA);  // the set's tests, the other sets
    sites b{0x80020BA4u, 12};
    if (!text_mode(b, 5)) return;
    g::pc(b.at + 8);
    g::charge(2);
    if (g::rd16(kMusicFlag) == 0) {
      if (!g::call(kMusicRelease, b.next())) return;
      g::pc(b.at + 8);
      g::wr16(kMusicFlag, 1);
      g::charge(2);
    } else {
      gx::skips(2 + 2);  // the music's call and the flag's store
    }
    if (!panel4(b, 3, 6, 7) || !panel4(b, 5, 13, 8)) return;
    g::pc(b.at + 8);
    g::wr32(kSubMode, 3);
    g::charge(2 + 2);  // the store, the jump past the other sets
  } else if (q == 0) {
    g::charge(2);
    gx::skips(2 + kPanelsA + kPanelsC + kPanelsD);  // the second set test, the other sets
    sites b{0x80020C20u, 16};
    if (!text_mode(b, 4)) return;
    g::pc(b.at + 8);
    if (side1()) {
      if (!gx::call5(kTileBlock, b.next(), 2, 7, kArrowMoving, 6, 6)) return;
      g::charge(2);  // the jump past the mirrored block
      gx::skips(7);  // the mirrored block's call
    } else {
      gx::skips(9);  // the normal block's call and jump
      if (!gx::call5(kTileBlockMirrored, b.next(), 32, 7, kArrowMoving, 6, 6)) return;
    }
    if (!gx::call4(kModelGroup, b.next(), 4, blink(), 0, 0)) return;
    if (!panel22(b)) return;
    g::charge(2);  // the jump past the other sets
  } else if (q == 1) {
    g::charge(4);
    gx::skips(kPanelsA + kPanelsB + kPanelsD);  // the other sets
    sites b{0x80020CD0u, 16};
    if (!text_mode(b, 5)) return;
    if (!panel4(b, 4, 6, 5) || !panel4(b, 11, 13, 6) || !panel22(b)) return;
    g::charge(2);  // the jump past the last set
  } else {
    g::charge(4);
    gx::skips(kPanelsA + kPanelsB + kPanelsC);  // the other sets
    sites b{0x80020D38u, 12};
    if (!text_mode(b, 5)) return;
    if (!panel4(b, 4, 6, 5) || !panel4(b, 11, 13, 6)) return;
    if (!g::call(kClosingArrow, b.next())) return;
  }
  // 3. The closing stretch, the end wait, or the stretch of the link state.
  g::pc(0x80020D9Cu);
  g::charge(kClosingTest);
  if (g::rd32(kClosingFlag) != 0) {
    gx::skips(kChoice - kClosingTest + kStretches + kSeconds + kEndWait);  // up to the closing stretch
    g::pc(0x8002104Cu);
    if (!g::call(kClosingCountdown, 0x80021050u)) return;
    g::pc(0x80021058u);
    const s32 r = g::rs(g::V0);
    g::charge(3);
    if (r == 1) {
      g::wr16(kPanelSet, 2);
      g::charge(3);
      gx::skips(2 + 2 + kFinish + kWayBack);  // the second test, its way to the return, the finish
    } else {
      gx::skips(3);  // panel set 2
      g::charge(2);
      if (!finish_when(r >= 2, 2)) return;
    }
    leave(fr);
    return;
  }
  g::pc(0x80020DACu);
  g::charge(kPhaseTest);
  if (g::rds16(kWaitPhase) >= 2) {
    gx::skips(kChoice - kClosingTest - kPhaseTest + kStretches + kSeconds);  // up to the end wait
    g::pc(0x80021020u);
    g::charge(4);
    if (g::rds16(kPause) == 0) {
      g::wr32(kTimer, g::rd32(kTimer) - 1);
      g::charge(3);
    } else {
      gx::skips(3);  // the timer's step
    }
    g::charge(3);
    gx::skips(kClosingStretch);
    if (!finish_when(g::rds32(kTimer) < -119, 1)) return;
    leave(fr);
    return;
  }
  if (!g::call(kAgreement, 0x80020DB8u)) return;
  g::pc(0x80020DC0u);
  const u32 code = g::r(g::V0);
  u32 stretch = kCountDown;
  g::charge(kCodeTest);
  if (code - 1 < 11) {
    stretch = g::rd32(kStretchTable + 4 * (code - 1));
    g::charge(kTable);
  } else {
    gx::skips(kTable);  // the table's read and the computed jump
  }
  // The words of the shared finish that a stretch other than 0x80020E90's
  // other side leaves out, with the end wait and the closing stretch.
  int shared_left = kShared;
  switch (stretch) {
    case kFollowNear: {
      g::pc(kFollowNear);
      g::wr16(kWaitPhase, 1);
      g::wr16(kPanelSet, 1);
      g::charge(kNear - 2);
      gx::skips(kFollowOwn + kStretches - kNear - kFollowWords);  // the next stretch's own words, the others
      if (!g::call(kPeerCountdown, 0x80020E00u)) return;
      follow(g::rs(g::V0) - 30, 0x80020E10u);
      break;
    }
    case kFollow: {
      g::pc(kFollow);
      g::wr16(kWaitPhase, 1);
      g::charge(kFollowOwn - 2);
      gx::skips(kStretches - kFollowWords);
      if (!g::call(kPeerCountdown, 0x80020E3Cu)) return;
      follow(g::rs(g::V0), 0x80020E44u);
      break;
    }
    case kPhaseEnd: {
      g::pc(kPhaseEnd);
      gx::skips(kStretches - kPhaseEndWords);
      g::charge(4);
      if (g::rds16(kWaitPhase) == 1) {
        g::wr16(kWaitPhase, 2);
        g::wr32(kTimer, 0);
        g::charge(6);
        gx::skips(9);  // the way into the finish
      } else {
        gx::skips(6);  // the phase's end and its jump
        g::charge(9);
        sites e{0x8002107Cu};
        if (!finish(e, 1, 1, true)) return;
        g::charge(kWayBack);
        shared_left = kReturn;
      }
      break;
    }
    case kOtherMode: {
      gx::skips(kStretches - kOtherWords);
      sites e{0x80020EDCu};
      if (!finish(e, 2, 3, true)) return;
      g::charge(2);  // the jump to the seconds
      break;
    }
    case kStartClosing:
      g::pc(kStartClosing);
      gx::skips(kStretches - kClosingSet);
      g::wr32(kClosingFlag, 1);
      g::charge(kClosingSet);
      break;
    case kCountDown:
      g::pc(kCountDown);
      gx::skips(kStretches - kCount);
      g::charge(3);
      if (g::rds16(kPause) == 0) {
        g::wr32(kTimer, g::rd32(kTimer) - 1);
        g::charge(3);
      } else {
        gx::skips(3);  // the timer's step
      }
      g::charge(2);
      if (g::rds32(kTimer) <= 0) {
        g::wr16(kWaitPhase, 2);
        g::charge(2);
      } else {
        gx::skips(2);  // the phase's store
      }
      break;
    default:
      g::jump(stretch);  // no stretch of this screen: the core's jump
      return;
  }
  gx::skips(kEndWait + kClosingStretch + shared_left);
  // 6. The seconds, unless the text layer is in mode 5.
  g::pc(0x80020F54u);
  g::charge(kSecondsTest);
  if (g::rd32(kScreenMode) != 5) {
    sites d{0x80020FD0u};
    if (!seconds(d, g::rds32(kTimer), kSecondsOwn)) return;
  } else {
    gx::skips(kSecondsOwn + 14);  // the display
  }
  g::pc(0x80021008u);
  leave(fr);
}
