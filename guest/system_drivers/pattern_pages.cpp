// Item 1 of the system layer's test menu: the palette pattern pages. The
// start routine prepares them; the step routine draws the current pattern in
// a chip frame every frame, lets select move to the next one, and on the
// leave request rebuilds the text layer and the K5M1 set-up that the patterns
// changed.
#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

namespace {
constexpr u32 kCaption = 0x802BDD60u;  // 2 records
}  // namespace

// Start: the pattern pages prepared (pattern 0); v0 = 0.
GUEST_ROUTINE(80113090, 801130AC) {
  gx::frame fr(24, 16);
  g::charge(2);  // the sp move and the ra store
  if (!g::call(kPatternStart, 0x80113098u)) return;
  g::r(g::V0, 0);
  g::charge(2);  // v0 and the ra reload
  fr.pop();
  g::ret();
}

// Step, once a frame; v0 = 1 when the pages end.
GUEST_ROUTINE(801130B0, 8011316C) {
  // The split between the steps is an estimate: the description gives only
  // the range.
  constexpr int kLeaveArm = 5 * 2 + 2, kFrameArm = 2 + 6 + 2 + 4 + 2 + 7 + 2 + 2;
  gx::frame fr(24, 16);
  if (!g::call(kLeaveTest, 0x801130B8u)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!g::call(kTextStartup, 0x801130C8u)) return;
    if (!g::call(kK5m1Setup, 0x801130D0u)) return;
    if (!g::call(kFrameStart, 0x801130D8u)) return;
    if (!g::call(kFrameEnd, 0x801130E0u)) return;
    if (!g::call(kBankMode2, 0x801130E8u)) return;
    g::r(g::V0, 1);
    g::charge(2);
    gx::skips(kFrameArm);  // the pattern's frame
  } else {
    if (!g::call(kFrameStart, 0x801130F8u)) return;
    const u32 tick = g::rd32(kTestTick);
    const u32 step = (g::rd32(kP1New) >> 3) & 1u;
    g::charge(6);  // loaded straight into a0 and a1
    g::r(g::A0, tick);
    g::r(g::A1, step);
    if (!g::call(kPatternDraw, 0x80113118u)) return;
    if (!gx::call_args(kPrintRecords, 0x80113128u, 2, 2, kCaption)) return;
    if (!frame_close(0x80113130u)) return;
    g::r(g::V0, 0);
    g::charge(2);
    gx::skips(kLeaveArm);  // the rebuild on leaving
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
