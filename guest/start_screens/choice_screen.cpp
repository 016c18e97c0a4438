// The play-mode choice screen, once a frame: the aim step with its shot
// sound, the backdrop, the panels and arrow that the link state selects, the
// blinking model group, the countdown in large seconds digits, and the
// choice of single play (lower area) or linked play (upper area).
#include "guest/start_screens/start_screens.h"

using namespace start_screens;

namespace {

constexpr u32 kBodyTable = 0x8011AE40u;  // bodies of link-state codes 1-10
constexpr u32 kBodyStill = 0x8001F50Cu, kBodyMoving = 0x8001F5DCu, kBodyChoice = 0x8001F714u, kBodySync = 0x8001F7ECu,
              kBodyDefault = 0x8001F978u;

// The panels of the first two bodies: the choice frame twice and the
// single-play panel.
bool still_panels(sites& s) {
  if (!panel(s, c9(s), 13, 0x1000F)) return false;
  if (!panel(s, c9(s), 13, 0x1000F)) return false;
  return panel(s, c4(s), 13, 13);
}

// The panels of the bodies that offer linked play, with the pointer panel
// toward the other cabinet.
bool choice_panels(sites& s) {
  if (!panel(s, c4(s), 13, 0x1000D)) return false;
  if (!panel(s, c9(s), 13, 0x1000F)) return false;
  if (side1(s)) return panel(s, 13, 13, 35);
  return panel(s, 3, 13, 36);
}

// Raises the countdown to the other cabinet's, once a visit, while the
// incoming frame's halfword is below 5.
bool synchronise(sites& s) {
  s.at();
  s.run(4);
  if (g::rd32(kSyncFlag) != 0) {
    s.left_out(5 + 2 + 5);  // the flag's store and the raise
    return true;
  }
  g::wr32(kSyncFlag, 1);
  s.run(5);
  if (g::rd16(kLinkFrameAt) >= 5) {
    s.left_out(2 + 5);  // the raise
    return true;
  }
  if (!g::call(kPeerCountdown, s.site())) return false;
  s.at();
  const s32 v = g::rs(g::V0);
  s.run(5);
  if (g::rds32(kCountdown) < v) g::wr32(kCountdown, u32(v));
  return true;
}

}  // namespace

// The words by stretch: 98 up to the bodies (0x8001F384-0x8001F508), the
// bodies 52, 78, 54 and 99, and from the default body's 0x8001F978 to the
// end 183: the default body 80, the model group, countdown, seconds,
// choice by shot and return 103. The split inside each stretch is an
// estimate, laid by the cursor from each stretch's start: each body's panels
// and arrow take what their calls charge, the rest of its words charged at
// its start.
GUEST_ROUTINE(8001F384, 8001FC50) {
  constexpr int kB1 = 52, kB2 = 78, kB3 = 54, kB4 = 99, kD = 80, kBodies = kB1 + kB2 + kB3 + kB4 + kD;
  constexpr u32 kAfterBodies = kBodyDefault + 4 * kD;  // the model group, where the bodies meet
  gx::frame fr(56, 48);
  sites s{0x8001F384u};
  // 1. Aim and trigger; the shot sound on a positive result.
  s.run(5);
  if (!gx::call_args(kAimStep, s.site(1), 1, g::rd32(kAimMode))) return;
  s.at();
  const s32 shot = g::rs(g::V0);
  s.run(2);
  if (shot > 0) {
    if (!g::call(kViewVoice, s.site())) return;
  } else {
    s.left_out(2);  // the shot sound's call
  }
  // 2. The backdrop: its two parts hold the stretch's 10 words that the
  // steps name nowhere, 7 and 3 in proportion to their 38 and 19.
  if (!backdrop_back(s, 7) || !backdrop_front(s, 3)) return;
  // 3. The pair blinks in turn, 16 frames each.
  s.at();
  const s32 q = g::rds32(kSequenceFrame) / 16;
  u32 pair_up = (q & 1) ? 1u : 2u;
  const u32 pair_low = (q & 1) ? 2u : 1u;
  u32 headline = 2;
  s.run(8);
  // 4. The body that the link-state code selects.
  if (!g::call(kAgreement, s.site())) return;
  s.at();
  const u32 code = g::r(g::V0);
  u32 body = kBodyDefault;
  s.run(3);
  if (code - 1 < 10) {
    body = g::rd32(kBodyTable + 4 * (code - 1));
    s.run(6);
  } else {
    s.left_out(6);  // the table's read and jump
  }
  switch (body) {
    case kBodyStill: {
      s.to(kBodyStill);
      s.run(15);  // the body's words beyond its calls' charges
      gx::skips(kBodies - kB1);
      if (!still_panels(s) || !arrow(s, kArrowStill, 0)) return;
      headline = 1;
      pair_up = 1;
      break;
    }
    case kBodyMoving: {
      s.to(kBodyMoving);
      s.run(29);
      gx::skips(kBodies - kB2);
      if (!still_panels(s) || !arrow(s, kArrowMoving, arrow_offset(s))) return;
      headline = 1;
      pair_up = 1;
      break;
    }
    case kBodyChoice: {
      s.to(kBodyChoice);
      gx::skips(kBodies - kB3 + 5);  // the other bodies, the other side's panel
      if (!choice_panels(s) || !arrow(s, kArrowMoving, arrow_offset(s))) return;
      headline = 4;
      break;
    }
    case kBodySync: {
      s.to(kBodySync);
      s.run(29);
      gx::skips(kBodies - kB4 + 5);  // the other bodies, the other side's panel
      if (!synchronise(s) || !choice_panels(s) || !arrow(s, kArrowMoving, arrow_offset(s))) return;
      headline = 4;
      break;
    }
    case kBodyDefault: {
      s.to(kBodyDefault);
      s.run(31);
      gx::skips(kBodies - kD);
      if (!panel(s, c4(s), 13, 0x1000D) || !panel(s, c9(s), 13, 0x1000F) || !panel(s, c9(s), 13, 15)) return;
      if (!arrow(s, kArrowMoving, arrow_offset(s))) return;
      break;
    }
    default:
      g::jump(body);  // no body of this screen: the core's jump
      return;
  }
  // 5. The model group.
  s.to(kAfterBodies);
  if (!gx::call4(kModelGroup, s.site(4), headline, pair_up, 2, pair_low)) return;
  // 6. The countdown; at its end linked play when linked, else single play.
  s.at();
  s.run(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(kCountdown, g::rd32(kCountdown) - 1);
    s.run(3);
  } else {
    s.left_out(3);  // the count down
  }
  s.at();
  s.run(3);
  if (g::rds32(kCountdown) <= 0) {
    g::wr32(kAimMode, 0);
    g::wr32(kStepWord, linked(s) ? 4u : 2u);
    s.run(4);
  } else {
    s.left_out(10 + 4);  // the link test and the stores
  }
  // 7. The seconds.
  s.at();
  s.run(3);
  if (!seconds(s, g::rds32(kCountdown), 30)) return;
  // 8. The choice by shot.
  s.at();
  s.run(3);
  if (shot & 1) {
    if (!g::call(kShotTest, s.site())) return;
    s.at();
    const u32 r = g::r(g::V0);
    s.run(6);
    if (r == 1 || r == 2) {
      g::wr32(kAimMode, 0);
      g::wr32(kStepWord, r == 1 ? 2u : 4u);
      s.run(5);
    } else {
      s.left_out(5);  // the stores
    }
  } else {
    s.left_out(2 + 6 + 5);  // the shot test
  }
  s.at();
  s.run(8);
  fr.pop();
  g::ret();
}
