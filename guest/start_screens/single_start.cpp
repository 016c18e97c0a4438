// The single-play start screen: the choice screen's backdrop and two of its
// panels for 60 unpaused frames, then either the gun adjustment or the end
// of the sequence for a single play.
#include "guest/start_screens/start_screens.h"

using namespace start_screens;

// 152 words: the split between the steps is an estimate (only the range is
// given); the headline's choice takes 6 (its words up to the call site),
// the arrow area's blanking 10 beside its call.
GUEST_ROUTINE(8001FCCC, 8001FF28) {
  constexpr int kAdjust = 5, kFinish = 3 + 2 + 6 + 4;  // the end: its call, the side's test, the stores, the fade
  gx::frame fr(48, 40);
  g::charge(2);
  if (!gx::call_args(kAimStep, 0x8001FCDCu, 1, 0)) return;
  sites s{0x8001FCE0u};
  if (!backdrop_back(s) || !backdrop_front(s)) return;
  // The arrow's area blanked; no arrow.
  g::pc(0x8001FDB8u);
  g::charge(10);
  if (!gx::call5(kFillTile, 0x8001FDD8u, side1() ? 2u : 30u, 7, kBlankTile, 8, 6)) return;
  g::pc(0x8001FDE0u);
  if (!mode_choice::call3(kPanelDraw, 0x8001FDF4u, side1() ? 9u : 3u, 13, 0x1000F)) return;
  g::pc(0x8001FDFCu);
  if (!mode_choice::call3(kPanelDraw, 0x8001FE10u, side1() ? 4u : 3u, 13, 0x1000D)) return;
  // The headline by the link-state code.
  if (!g::call(kAgreement, 0x8001FE18u)) return;
  g::pc(0x8001FE20u);
  const s32 code = g::rs(g::V0);
  const u32 headline = ((code >= 5 && code < 9) || code == 10) ? 3u : 1u;
  g::charge(6);
  if (!gx::call4(kModelGroup, 0x8001FE58u, headline, 0, 2, blink())) return;
  // The timer; when it has run out, the adjustment or the end.
  g::pc(0x8001FE60u);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(kTimer, g::rd32(kTimer) - 1);
    g::charge(3);
  } else {
    gx::skips(3);  // the timer's step
  }
  g::pc(0x8001FE78u);
  g::charge(3);
  if (g::rds32(kTimer) <= 0) {
    g::pc(0x8001FE84u);
    g::charge(3);
    if (g::rd32(kAdjustFlag) != 0) {
      g::wr32(kTopMode, 16);
      g::wr32(kStepWord, 8);
      g::charge(kAdjust);
      gx::skips(kFinish);  // the end of the sequence
    } else {
      gx::skips(kAdjust);  // the adjustment's stores
      sites e{0x8001FEA4u};
      if (!finish(e, 0, 1, false)) return;
    }
  } else {
    gx::skips(3 + kAdjust + kFinish);  // the adjustment's test, the adjustment and the end
  }
  g::pc(0x8001FF10u);
  g::charge(4);
  fr.pop();
  g::ret();
}
