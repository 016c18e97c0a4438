// The record info panel of the menus: two text-layer rows with this
// cabinet's parameter-block name, track frame and one further value, and
// their blanking; and a model drawn once six unpaused frames have been
// counted since its counter was reset.
#include "guest/record_control/record_control.h"

using namespace record_control;

// Record info panel at column a0, row a1.
// The split between the steps is an estimate: the frame and the record's
// address take the words the range holds beyond the others. The call sites
// are placed by these words.
GUEST_ROUTINE(800A1DAC, 800A1F24) {
  gx::frame fr(32, 24);
  const u32 c = g::r(g::A0), r = g::r(g::A1);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::charge(8 + 2 + 10);
  if (!gx::call4(kPrint, 0x800A1E0Cu, c, r, kPanelLabel1, 0xF000)) return;
  if (!gx::call4(kPrint, 0x800A1E24u, c + 6, r, kPanelText1, 0xF000)) return;
  const u32 name = g::rd32(g::rd32(rec + PR_NODE) + NODE_NAME);
  g::charge(2);
  if (!gx::call4(kPrint, 0x800A1E44u, c + 6, r, name, 0xC000)) return;
  if (!gx::call4(kPrint, 0x800A1E5Cu, c, r + 1, kPanelLabel2, 0xF000)) return;
  const u32 attr = (g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0 ? 0xD000u : 0xC000u;
  g::charge(5);
  if (!gx::call5(kPrintDec, 0x800A1E8Cu, c + 6, r + 1, u32(s32(g::rds16(rec + PR_TRACK_POS))), 4, attr)) return;
  g::charge(4);
  if ((g::rd32(rec + PR_STATE) & kStatePathBit) != 0) {
    if (!gx::call5(kPrintDec, 0x800A1EB8u, c + 11, r + 1, u32(s32(g::rds16(rec + PR_WORK_HALF))), 4, 0xC000)) return;
    g::charge(2);              // the jump over the other values
    gx::skips(4 + 7 + 2 + 6);  // the counter's test and the two other values
  } else {
    gx::skips(7 + 2);  // the path value's print and the jump after it
    g::charge(4);
    if ((g::rd32(rec + PR_STATE) & kStateCounterBit) != 0) {
      if (!gx::call5(kPrintHex, 0x800A1EECu, c + 11, r + 1, g::rd32(rec + PR_WORK) >> 8, 6, 0xC000)) return;
      g::charge(2);  // the jump over the text
      gx::skips(6);  // the text's print
    } else {
      gx::skips(7 + 2);  // the counter's print and the jump after it
      if (!gx::call4(kPrint, 0x800A1F0Cu, c + 11, r + 1, kPanelText2, 0xF000)) return;
    }
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Blank columns a0 to 19 of rows a1 and a1 + 1.
GUEST_ROUTINE(800A1F28, 800A1F94) {
  gx::frame fr(32, 28);
  const u32 c = g::r(g::A0), r = g::r(g::A1);
  g::charge(8);
  for (s32 x = s32(c); x < 20; ++x) {
    if (!gx::call4(kPutTile, 0x800A1F58u, u32(x), r, 32, 0xF000)) return;
    if (!gx::call4(kPutTile, 0x800A1F70u, u32(x), r + 1, 32, 0xF000)) return;
    g::loop(3);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Reset the delay counter.
GUEST_ROUTINE(800A1F98, 800A1FA0) {
  g::pc(0x800A1F98u);
  g::wr16(kDelayCount, 0);
  g::charge(1);
  g::ret();
}

// Count an unpaused frame; from the sixth count on, draw the model. The
// split between the steps is an estimate: two words of the frame, three of
// the pause's test, three of the count, three of its test, eleven of the
// draw (its call's moves and pair among them), five after it; the call's
// site is placed by these words.
GUEST_ROUTINE(800A1FA4, 800A200C) {
  gx::frame fr(40, 32);
  g::charge(2);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr16(kDelayCount, u16(g::rd16(kDelayCount) + 1));
    g::charge(3);
  } else {
    gx::skips(3);  // the count
  }
  g::charge(3);
  if (g::rds16(kDelayCount) >= 6) {
    const u32 sp = fr.sp();
    g::wr32(sp + 16, 0);
    g::wr32(sp + 20, 0);
    g::wr32(sp + 24, 0);
    g::wr32(sp + 28, 0x4000);
    g::charge(5);
    if (!gx::call4(kModelDrawPrefixed, 0x800A1FF4u, kDelayedModel, 0, 0, 0x00FFFF00u)) return;
  } else {
    gx::skips(5 + 4 + 2);  // the draw
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
