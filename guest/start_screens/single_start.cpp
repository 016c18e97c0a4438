// The single-play start screen: the choice screen's backdrop and two of its
// panels for 60 unpaused frames, then either the gun adjustment or the end
// of the sequence for a single play.
#include "guest/start_screens/start_screens.h"

using namespace start_screens;

// 152 words: the split between the steps is an estimate (only the range is
// given), laid from the entry on by the cursor; the headline's choice takes
// 6 (its words up to the call site), the arrow area's blanking 10 beside its
// call.
GUEST_ROUTINE(8001FCCC, 8001FF28) {
  constexpr int kAdjust = 5, kFinish = 3 + 2 + 6 + 4;  // the end: its call, the side's test, the stores, the fade
  gx::frame fr(48, 40);
  sites s{0x8001FCCCu};
  s.run(2);
  if (!gx::call_args(kAimStep, s.site(1), 1, 0)) return;
  if (!backdrop_back(s) || !backdrop_front(s)) return;
  // The arrow's area blanked; no arrow.
  s.at();
  s.run(10);
  const u32 fill_col = side1(s) ? 2u : 30u;
  if (!gx::call5(kFillTile, s.site(5), fill_col, 7, kBlankTile, 8, 6)) return;
  s.at();
  if (!panel(s, c9(s), 13, 0x1000F)) return;
  s.at();
  if (!panel(s, c4(s), 13, 0x1000D)) return;
  // The headline by the link-state code.
  if (!g::call(kAgreement, s.site())) return;
  s.at();
  const s32 code = g::rs(g::V0);
  const u32 headline = ((code >= 5 && code < 9) || code == 10) ? 3u : 1u;
  s.run(6);
  const u32 pair = blink(s);
  if (!gx::call4(kModelGroup, s.site(4), headline, 0, 2, pair)) return;
  // The timer; when it has run out, the adjustment or the end.
  s.at();
  s.run(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(kTimer, g::rd32(kTimer) - 1);
    s.run(3);
  } else {
    s.left_out(3);  // the timer's step
  }
  s.at();
  s.run(3);
  if (g::rds32(kTimer) <= 0) {
    s.at();
    s.run(3);
    if (g::rd32(kAdjustFlag) != 0) {
      g::wr32(kTopMode, 16);
      g::wr32(kStepWord, 8);
      s.run(kAdjust);
      s.left_out(kFinish);  // the end of the sequence
    } else {
      s.left_out(kAdjust);  // the adjustment's stores
      if (!finish(s, 0, 1, false)) return;
    }
  } else {
    s.left_out(3 + kAdjust + kFinish);  // the adjustment's test, the adjustment and the end
  }
  s.at();
  s.run(4);
  fr.pop();
  g::ret();
}
