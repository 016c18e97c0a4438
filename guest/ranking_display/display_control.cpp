// How the game flow drives the ranking display: its two parameters, the
// start (screen set-up, pool reset, the director object), the poll that runs
// the object pass, the end, and the text row on which a caller may print its
// status line while the table is shown.
#include "guest/ranking_display/ranking_display.h"

using namespace ranking_display;

// Displayed table (a0) and highlight place (a1).
GUEST_ROUTINE(80025434, 80025440) {
  g::pc(0x80025434u);
  g::wr32(kShown, g::r(g::A0));
  g::wr32(kHighlight, g::r(g::A1));
  gx::exit_stretch(0x80025434u, 0x80025440u);
  g::ret();
}

// Starts the display unless it runs already. The calls stand where the
// words charged before them lay them, each after its argument moves.
GUEST_ROUTINE(80025444, 8002559C) {
  gx::frame fr(40, 32);
  g::pc(0x80025448u);
  g::charge(4);
  if (g::rd32(kRunning) != 0) {
    g::pc(0x8002558Cu);
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  g::wr32(kRunning, 1);
  g::charge(2);
  if (!g::call(rankings::kClearReceived, 0x80025460u)) return;
  if (!gx::call_args(kDisplayBits, 0x80025470u, 2, 0, 0)) return;
  if (!gx::call_args(kRasterSplit, 0x80025480u, 2, u32(-1), 0)) return;
  if (!gx::call_args(kBackdrop, 0x8002548Cu, 1, 0)) return;
  if (!gx::call_args(kXScrollWord, 0x80025498u, 1, 0)) return;
  if (!gx::call_args(kYScrollWord, 0x800254A4u, 1, 0)) return;
  for (s32 row = 63; row >= 0; --row) {
    if (!fill(0x800254C0u, 0, row, kBlank, 40, 1)) return;
    g::pc(0x800254C8u);
    g::loop(3);
  }
  if (!gx::call_args(kSetTextMode, 0x800254D8u, 1, 0x17)) return;
  if (!g::call(kDisplayReset, 0x800254E0u)) return;
  g::pc(0x800254E8u);
  if (!view_rotation(0x80025508u)) return;
  g::pc(0x80025510u);
  if (!draw_model(0x80025530u, 0x0D97, 0, 0, u32(-256))) return;
  if (!g::call(kPoolReset, 0x80025538u)) return;
  g::pc(0x80025540u);
  g::wr32(kPhase, 0);
  g::charge(1);
  if (!g::call(kPoolAlloc, 0x80025544u)) return;
  g::pc(0x8002554Cu);
  const s32 index = g::rs(g::V0);
  g::charge(2);
  if (object_pool::in_pool(index)) init_object(index, kDirector);  // else a full pool (or an answer outside it)
  g::pc(0x8002558Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Ends the display: scroll words back to 0, the sequence flag cleared.
GUEST_ROUTINE(800255A0, 800255C8) {
  gx::frame fr(24, 16);
  if (!gx::call_args(kXScrollWord, 0x800255A4u, 1, 0)) return;
  if (!gx::call_args(kYScrollWord, 0x800255B0u, 1, 0)) return;
  g::pc(0x800255B8u);
  g::wr32(kRunning, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

// One object pass; v0 = -1 idle, 1 finished (phase 3), else 0.
GUEST_ROUTINE(800255CC, 80025600) {
  gx::frame fr(24, 16);
  g::charge(4);
  if (g::rd32(kRunning) == 0) {
    g::r(g::V0, u32(-1));
  } else {
    if (!g::call(kPoolPass, 0x800255DCu)) return;
    g::pc(0x800255E4u);
    g::r(g::V0, g::rds32(kPhase) == 3 ? 1u : 0u);
    g::charge(3);
  }
  g::pc(0x800255F0u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The status row: 28 rows below the window's top, -1 before phase 2. The
// split between the steps is an estimate: five words up to the phase's test
// (its delay slot among them), three of the -1 and its return, six of the
// row and its return.
GUEST_ROUTINE(80024840, 80024874) {
  g::pc(0x80024840u);
  g::charge(5);
  if (g::rds32(kPhase) < 2) {
    g::r(g::V0, u32(-1));
    g::charge(1);
    gx::skips(6);  // the row and its return
  } else {
    g::r(g::V0, (((g::rd32(kScroll) & 0x3FFu) >> 4) + 28u) & 63u);
    g::charge(4);
    gx::skips(3);  // the -1 and its return
  }
  g::ret();
}
