// The first linked-play screen (panels and arrow by the link state, the
// model group, a 60-frame timer that ends in the gun adjustment or in the
// end the link state selects) and the linked-play decision after the second
// gun adjustment, which acts on the link state at once. Both play the
// closing stretch once their closing flag is set.
#include "guest/start_screens/start_screens.h"

using namespace start_screens;

namespace {

constexpr u32 kScreenTable = 0x8011AE68u;    // screen bodies of codes 1-10
constexpr u32 kEndTable = 0x8011AE90u;       // ends of codes 1-11
constexpr u32 kDecisionTable = 0x8011AEC0u;  // decision ends of codes 1-11

constexpr u32 kBodyStill = 0x800201F4u, kBodyMoving = 0x800202C4u, kBodyChoice = 0x8002038Cu,
              kBodyDefault = 0x800204D0u;
constexpr u32 kEndLinkMode1 = 0x8002068Cu, kEndOtherMode = 0x80020694u, kEndClosing = 0x800206C0u,
              kEndWait = 0x800206D0u, kEndDefault = 0x800206E4u;
constexpr u32 kDecideLinkMode1 = 0x80020970u, kDecideOtherMode = 0x80020978u, kDecideClosing = 0x800209A4u,
              kDecideWait = 0x800209B4u;

// The closing stretch: the page cleared, text mode 5, the closing panels
// and arrow, and the closing countdown; true with `over` when it answered 2
// or more.
bool closing(sites& s, bool* over) {
  *over = false;
  if (!g::call(kClearPage, s.site())) return false;
  if (!text_mode(s, 5)) return false;
  if (!panel(s, 4, 6, 5) || !panel(s, 11, 13, 6)) return false;
  if (!g::call(kClosingArrow, s.site())) return false;
  if (!g::call(kClosingCountdown, s.site())) return false;
  s.at();
  s.run(2);
  *over = g::rs(g::V0) >= 2;
  return true;
}

// The end of the sequence with link mode 2 and exit code 3 from its entry:
// its own link decision, marker and exit code (11 words), then the fade that
// ends the finish stretch at `finish_at`, whose first 10 words it leaves out.
bool other_mode(u32 at, u32 finish_at) {
  sites s{at};
  s.at();
  if (!finish(s, 2, 3, true, 2, finish_at + 4 * 10)) return false;
  gx::skips(10);  // the finish stretch's link decision, marker and exit code
  return true;
}

}  // namespace

// Step 5, one frame. The words by stretch: 91 up to the bodies
// (0x80020088-0x800201F0), the bodies S1 52, S2 50, S3 81 and D with the
// model group, the timer and the end's choice 111 (0x800204D0-0x80020688),
// the ends 2, 11, 4, 5 and 2, the closing stretch 28 (from 0x800206EC), the
// finish 14 (0x8002075C-0x80020790) and the return 8. The split inside each
// stretch is an estimate, laid by the cursor from the stretch's start: each
// body's panels and arrow take what their calls charge, the rest of its
// words charged at its start; of the 111, D takes 74, the model group 10,
// the timer 10, the adjustment 8 and the end's choice 9.
GUEST_ROUTINE(80020088, 800207B0) {
  constexpr int kS1 = 52, kS2 = 50, kS3 = 81, kD = 74, kBodies = kS1 + kS2 + kS3 + kD;
  constexpr int kGroup = 10, kTimerWords = 10, kAdjust = 8, kChoice = 9;
  constexpr int kModeOne = 2, kOtherMode = 11, kFlagEnd = 4, kWaitEnd = 5, kDefaultEnd = 2;
  constexpr int kEnds = kModeOne + kOtherMode + kFlagEnd + kWaitEnd + kDefaultEnd;
  constexpr int kClosing = 28, kFinish = 14, kReturn = 6;
  constexpr u32 kAfterBodies = kBodyDefault + 4 * kD;  // the model group, where the bodies meet
  constexpr u32 kClosingAt = 0x800206ECu, kFinishAt = 0x8002075Cu, kReturnAt = 0x80020794u;
  gx::frame fr(48, 40);
  sites s{0x80020088u};
  s.run(2);
  if (!gx::call_args(kAimStep, s.site(1), 1, 0)) return;
  if (!backdrop_back(s, 6)) return;  // with 6 of the stretch's words that no step names
  s.at();
  if (!panel(s, side1(s) ? 18u : 3u, 21, 0x1000E)) return;
  if (!g::call(kAgreement, s.site())) return;
  s.at();
  const u32 code = g::r(g::V0);
  s.run(4);
  if (g::rd32(kClosingFlag) != 0) {
    // The backdrop's second part and the body's choice (29), the bodies and
    // all after them up to the closing stretch.
    gx::skips(29 + kBodies + kGroup + kTimerWords + kAdjust + kChoice + kEnds);
    s.to(kClosingAt);
    bool over;
    if (!closing(s, &over)) return;
    if (over) {
      if (!finish(s, 2, 1, true)) return;
    } else {
      gx::skips(kFinish);
    }
    s.to(kReturnAt);
    s.run(kReturn);
    fr.pop();
    g::ret();
    return;
  }
  if (!backdrop_front(s, 4)) return;  // with 4 of the stretch's words that no step names
  // The screen body by the link-state code.
  s.at();
  u32 headline = 2;
  u32 body = kBodyDefault;
  s.run(2);
  if (code - 1 < 10) {
    body = g::rd32(kScreenTable + 4 * (code - 1));
    s.run(4);
  } else {
    s.left_out(4);  // the table's read and jump
  }
  switch (body) {
    case kBodyStill:
    case kBodyMoving: {
      const bool still = body == kBodyStill;
      s.to(body);
      // The words of the body beyond its calls' charges.
      s.run(still ? 15 : 1);
      gx::skips(kBodies - (still ? kS1 : kS2));
      if (!panel(s, c9(s), 13, 0x1000F) || !panel(s, c9(s), 13, 0x1000F) || !panel(s, c4(s), 13, 13)) return;
      if (!arrow(s, still ? kArrowStill : kArrowMoving, still ? 0 : arrow_offset(s))) return;
      break;
    }
    case kBodyChoice: {
      s.to(kBodyChoice);
      s.run(27);
      gx::skips(kBodies - kS3 + 5);  // the other bodies, the other side's panel
      if (!panel(s, c4(s), 13, 0x1000D) || !panel(s, c9(s), 13, 0x1000F)) return;
      if (side1(s) ? !panel(s, 13, 13, 35) : !panel(s, 3, 13, 36)) return;
      if (!arrow(s, kArrowMoving, arrow_offset(s))) return;
      headline = 4;
      break;
    }
    case kBodyDefault: {
      s.to(kBodyDefault);
      s.run(25);
      gx::skips(kBodies - kD);
      if (!panel(s, c4(s), 13, 0x1000D) || !panel(s, c9(s), 13, 0x1000F) || !panel(s, c9(s), 13, 15)) return;
      if (!arrow(s, kArrowMoving, arrow_offset(s))) return;
      break;
    }
    default:
      g::jump(body);  // no body of this screen: the core's jump
      return;
  }
  s.to(kAfterBodies);
  const u32 pair = blink(s);
  if (!gx::call4(kModelGroup, s.site(4), headline, pair, 1, 0)) return;
  // The timer.
  s.at();
  s.run(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(kTimer, g::rd32(kTimer) - 1);
    s.run(3);
  } else {
    s.left_out(3);  // the count down
  }
  s.at();
  s.run(3);
  if (g::rds32(kTimer) <= 0) {
    s.at();
    s.run(3);
    if (g::rd32(kAdjustFlag) != 0) {
      g::wr32(kTopMode, 16);
      g::wr32(kStepWord, 10);
      s.run(5);
      gx::skips(kChoice + kEnds + kClosing + kFinish);
    } else {
      s.left_out(5);  // the adjustment's stores
      u32 end = kEndDefault;
      s.at();
      s.run(3);
      if (code - 1 < 11) {
        end = g::rd32(kEndTable + 4 * (code - 1));
        s.run(6);
      } else {
        s.left_out(6);  // the table's read and jump
      }
      switch (end) {
        case kEndLinkMode1:
        case kEndDefault: {
          s.to(end);
          s.run(2);
          gx::skips(kEnds - 2 + kClosing);
          s.to(kFinishAt);
          if (!finish(s, 1, 1, true)) return;
          break;
        }
        case kEndOtherMode:
          gx::skips(kEnds - kOtherMode + kClosing);
          if (!other_mode(end, kFinishAt)) return;
          break;
        case kEndClosing:
          s.to(kEndClosing);
          g::wr32(kClosingFlag, 1);
          s.run(kFlagEnd);
          gx::skips(kEnds - kFlagEnd + kClosing + kFinish);
          break;
        case kEndWait:
          s.to(kEndWait);
          g::wr32(kStepWord, 6);
          s.run(kWaitEnd);
          gx::skips(kEnds - kWaitEnd + kClosing + kFinish);
          break;
        default:
          g::jump(end);  // no end of this screen: the core's jump
          return;
      }
    }
  } else {
    gx::skips(kAdjust + kChoice + kEnds + kClosing + kFinish);  // the timer runs on
  }
  s.to(kReturnAt);
  s.run(kReturn);
  fr.pop();
  g::ret();
}

// Step 12, one frame: the backdrop, the countdown field cleared, and the
// end that the link state selects (or the closing stretch). The words by
// stretch: 57 up to the ends (0x8002088C-0x8002096C), link mode 1 2, the
// other mode 11, the closing flag 4, step 6 5, the closing stretch 28 (from
// 0x800209C8), the finish 14 (0x80020A38-0x80020A6C) and the return 5. The
// split of the first 57 between the routine's own steps is an estimate (what
// the backdrop's calls leave), laid by the cursor from the entry.
GUEST_ROUTINE(8002088C, 80020A80) {
  constexpr u32 kModeOne = 2, kOtherMode = 11, kFlagEnd = 4, kWaitEnd = 5, kClosing = 28, kFinish = 14;
  constexpr u32 kClosingAt = 0x800209C8u, kFinishAt = 0x80020A38u, kReturnAt = 0x80020A70u;
  gx::frame fr(40, 32);
  sites s{0x8002088Cu};
  s.run(2);
  if (!g::call(kAgreement, s.site())) return;
  s.at();
  const u32 code = g::r(g::V0);
  s.run(1);
  if (!backdrop_back(s, 6)) return;  // with 6 of the stretch's words that no step names
  s.at();
  g::wr32(kCountdown, 0);
  s.run(4);
  if (g::rd32(kClosingFlag) != 0) {
    gx::skips(4 + kModeOne + kOtherMode + kFlagEnd + kWaitEnd);  // the dispatch and its ends
    s.to(kClosingAt);
    bool over;
    if (!closing(s, &over)) return;
    if (over) {
      if (!finish(s, 2, 1, true)) return;
    } else {
      gx::skips(kFinish);
    }
  } else {
    u32 end = kDecideLinkMode1;
    s.run(2);
    if (code - 1 < 11) {
      end = g::rd32(kDecisionTable + 4 * (code - 1));
      s.run(2);
    } else {
      s.left_out(2);  // the table's read and jump
    }
    switch (end) {
      case kDecideLinkMode1: {
        s.to(kDecideLinkMode1);
        s.run(kModeOne);
        gx::skips(kOtherMode + kFlagEnd + kWaitEnd + kClosing);
        s.to(kFinishAt);
        if (!finish(s, 1, 1, true)) return;
        break;
      }
      case kDecideOtherMode:
        gx::skips(kModeOne + kFlagEnd + kWaitEnd + kClosing);
        if (!other_mode(end, kFinishAt)) return;
        break;
      case kDecideClosing:
        s.to(kDecideClosing);
        g::wr32(kClosingFlag, 1);
        s.run(kFlagEnd);
        gx::skips(kModeOne + kOtherMode + kWaitEnd + kClosing + kFinish);
        break;
      case kDecideWait:
        s.to(kDecideWait);
        g::wr32(kStepWord, 6);
        s.run(kWaitEnd);
        gx::skips(kModeOne + kOtherMode + kFlagEnd + kClosing + kFinish);
        break;
      default:
        g::jump(end);  // no end of this step: the core's jump
        return;
    }
  }
  s.to(kReturnAt);
  s.run(3);
  fr.pop();
  g::ret();
}
