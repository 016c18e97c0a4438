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

// Panel 22 at column 11, row 20, blanked first while bit 4 of the frame
// counter is set.
bool panel22(sites& s) {
  g::pc(s.at + 8);
  g::charge(5);
  const u32 kind = (g::rd32(kSequenceFrame) & 16u) != 0 ? 0x10016u : 22u;
  return panel(s, 11, 20, kind);
}

// The timer follows the count t; a count that stays the same runs the stall
// timer down, and when that has run out the step has finished.
void follow(s32 t, u32 at) {
  g::pc(at);
  g::charge(4);
  if (t != g::rds32(kTimer)) {
    g::wr16(kStallTimer, 180);
    g::wr32(kTimer, u32(t));
    g::charge(4);
    return;
  }
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr16(kStallTimer, u16(g::rd16(kStallTimer) - 1));
    g::charge(3);
  }
  g::charge(3);
  if (g::rds16(kStallTimer) > 0) {
    g::wr32(kTimer, u32(t));
  } else {
    g::wr16(kWaitPhase, 2);
    g::wr32(kTimer, 0);
  }
  g::charge(3);
}

}  // namespace

GUEST_ROUTINE(80020AEC, 800210CC) {
  gx::frame fr(40, 32);
  // 1. The page cleared, the backdrop.
  g::charge(2);
  if (!g::call(kClearPage, 0x80020AF8u)) return;
  sites s{0x80020AFCu, 16};
  if (!backdrop_back(s)) return;
  // 2. The panels of the phase and the panel set.
  g::pc(0x80020B9Cu);
  const s32 p = g::rds16(kWaitPhase);
  const s32 q = g::rds16(kPanelSet);
  g::charge(6);
  if (p == 2) {
    sites b{0x80020BA4u, 12};
    if (!text_mode(b, 5)) return;
    g::pc(b.at + 8);
    g::charge(4);
    if (g::rd16(kMusicFlag) == 0) {
      if (!g::call(kMusicRelease, b.next())) return;
      g::pc(b.at + 8);
      g::wr16(kMusicFlag, 1);
      g::charge(2);
    }
    if (!panel(b, 3, 6, 7) || !panel(b, 5, 13, 8)) return;
    g::pc(b.at + 8);
    g::wr32(kSubMode, 3);
    g::charge(2);
  } else if (q == 0) {
    sites b{0x80020C20u, 16};
    if (!text_mode(b, 4)) return;
    g::pc(b.at + 8);
    if (side1()) {
      if (!gx::call5(kTileBlock, b.next(), 2, 7, kArrowMoving, 6, 6)) return;
    } else {
      if (!gx::call5(kTileBlockMirrored, b.next(), 32, 7, kArrowMoving, 6, 6)) return;
    }
    if (!gx::call4(kModelGroup, b.next(), 4, blink(), 0, 0)) return;
    if (!panel22(b)) return;
  } else if (q == 1) {
    sites b{0x80020CD0u, 16};
    if (!text_mode(b, 5)) return;
    if (!panel(b, 4, 6, 5) || !panel(b, 11, 13, 6) || !panel22(b)) return;
  } else {
    sites b{0x80020D38u, 12};
    if (!text_mode(b, 5)) return;
    if (!panel(b, 4, 6, 5) || !panel(b, 11, 13, 6)) return;
    if (!g::call(kClosingArrow, b.next())) return;
  }
  // 3. The closing stretch, the end wait, or the stretch of the link state.
  g::pc(0x80020D9Cu);
  g::charge(3);
  if (g::rd32(kClosingFlag) != 0) {
    if (!g::call(kClosingCountdown, 0x80021050u)) return;
    g::pc(0x80021058u);
    const s32 r = g::rs(g::V0);
    g::charge(3);
    if (r == 1) {
      g::wr16(kPanelSet, 2);
      g::charge(3);
    } else if (r >= 2) {
      sites e{0x80021078u};
      if (!finish(e, 2, 1, true)) return;
    }
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x80020DACu);
  g::charge(3);
  if (g::rds16(kWaitPhase) >= 2) {
    g::pc(0x80021020u);
    g::charge(4);
    if (g::rds16(kPause) == 0) {
      g::wr32(kTimer, g::rd32(kTimer) - 1);
      g::charge(3);
    }
    g::charge(3);
    if (g::rds32(kTimer) < -119) {
      sites e{0x80021078u};
      if (!finish(e, 1, 1, true)) return;
    }
    fr.pop();
    g::ret();
    return;
  }
  if (!g::call(kAgreement, 0x80020DB8u)) return;
  g::pc(0x80020DC0u);
  const u32 code = g::r(g::V0);
  u32 stretch = kCountDown;
  g::charge(3);
  if (code - 1 < 11) {
    stretch = g::rd32(kStretchTable + 4 * (code - 1));
    g::charge(6);
  }
  switch (stretch) {
    case kFollowNear: {
      g::pc(kFollowNear);
      g::wr16(kWaitPhase, 1);
      g::wr16(kPanelSet, 1);
      g::charge(5);
      if (!g::call(kPeerCountdown, 0x80020E00u)) return;
      g::pc(0x80020E08u);
      g::charge(2);
      follow(g::rs(g::V0) - 30, 0x80020E10u);
      break;
    }
    case kFollow: {
      g::pc(kFollow);
      g::wr16(kWaitPhase, 1);
      g::charge(3);
      if (!g::call(kPeerCountdown, 0x80020E3Cu)) return;
      follow(g::rs(g::V0), 0x80020E44u);
      break;
    }
    case kPhaseEnd: {
      g::pc(kPhaseEnd);
      g::charge(4);
      if (g::rds16(kWaitPhase) == 1) {
        g::wr16(kWaitPhase, 2);
        g::wr32(kTimer, 0);
        g::charge(4);
      } else {
        sites e{0x80021078u};
        if (!finish(e, 1, 1, true)) return;
      }
      break;
    }
    case kOtherMode: {
      sites e{0x80021078u};
      if (!finish(e, 2, 3, true)) return;
      break;
    }
    case kStartClosing:
      g::pc(kStartClosing);
      g::wr32(kClosingFlag, 1);
      g::charge(4);
      break;
    case kCountDown:
      g::pc(kCountDown);
      g::charge(4);
      if (g::rds16(kPause) == 0) {
        g::wr32(kTimer, g::rd32(kTimer) - 1);
        g::charge(3);
      }
      g::charge(3);
      if (g::rds32(kTimer) <= 0) {
        g::wr16(kWaitPhase, 2);
        g::charge(2);
      }
      break;
    default:
      g::jump(stretch);  // no stretch of this screen: the core's jump
      return;
  }
  // 6. The seconds, unless the text layer is in mode 5.
  g::pc(0x80020F54u);
  g::charge(4);
  if (g::rd32(kScreenMode) != 5) {
    sites d{0x80020FD0u};
    if (!seconds(d, g::rds32(kTimer))) return;
  }
  g::pc(0x80021018u);
  g::charge(4);
  fr.pop();
  g::ret();
}
