// The K4F6 RAM view of the device-test page: sixteen lines of two 32-bit
// values read through the K4F6 register block from an 8-digit start address,
// which the operator edits digit by digit under a blinking cursor.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

namespace {

// The four reads of a line: register, column offset, the print call's site.
struct half_read {
  u32 reg;
  s32 col;
  u32 site;
};
constexpr half_read kHalves[] = {{kK4f6High, 9, 0x80112878u},
                                 {kK4f6Low, 13, 0x80112894u},
                                 {kK4f6High, 19, 0x801128B0u},
                                 {kK4f6Low, 23, 0x801128CCu}};

}  // namespace

// Set-up: clears the text layer, step 15, address and cursor 0.
GUEST_ROUTINE(801125C8, 80112600) {
  gx::frame fr(24, 16, gx::charged);
  if (!clear_text(0x801125D0u)) return;
  g::pc(0x801125D8u);
  g::wr32(kDeviceStep, STEP_RAM_VIEW);
  g::wr32(kViewAddress, 0);
  g::wr32(kViewCursor, 0);
  g::r(g::V0, 0);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Run (step 15): the return path, or the cursor moved within 0-7, the
// address raised or lowered by the cursor digit's step, and the view drawn
// at column 10, row 10.
GUEST_ROUTINE(80112604, 80112750) {
  // The split of the 84 words is an estimate: the frame 2, the leave
  // test's answer 2, the return path 9 (it ends in the shared return), the
  // input tests 3, 3, 3 and 2, the cursor's steps 7 each, the address's
  // steps 11 and 12, the view's loads 12, the return 7.
  gx::frame fr(24, 16);
  g::charge(2);
  bool leave = false;
  if (!leave_test(0x8011260Cu, &leave)) return;
  if (leave) {
    if (!back_to_device_menu(0x8011261Cu, 0x8011262Cu)) return;
    gx::skips(62);  // the inputs' steps and the view
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(9);  // the return path
  g::pc(0x80112640u);
  u32 b = g::rd32(kP1Pressed);
  g::charge(3);
  if (b & 0x2u) {
    g::pc(0x8011264Cu);
    const s32 c = g::rds32(kViewCursor) - 1;
    g::wr32(kViewCursor, u32(c > 0 ? c : 0));
    g::charge(7);
  } else {
    gx::skips(7);  // the cursor's step down
  }
  g::pc(0x80112668u);
  g::charge(3);
  if (b & 0x1u) {
    g::pc(0x80112674u);
    const s32 c = g::rds32(kViewCursor) + 1;
    g::wr32(kViewCursor, u32(c < 8 ? c : 7));
    g::charge(7);
  } else {
    gx::skips(7);  // the cursor's step up
  }
  g::pc(0x80112690u);
  b = g::rd32(kP1Pressed);
  g::charge(3);
  if (b & 0x80u) {
    g::pc(0x8011269Cu);
    const u32 step = g::rd32(kAddressSteps + 4u * u32(g::rds32(kViewCursor)));
    g::wr32(kViewAddress, g::rd32(kViewAddress) + step);
    g::charge(11);
  } else {
    gx::skips(11);  // the address's step up
  }
  g::pc(0x801126C8u);
  g::charge(2);
  if (b & 0x40u) {
    g::pc(0x801126D0u);
    const u32 step = g::rd32(kAddressSteps + 4u * u32(g::rds32(kViewCursor)));
    g::wr32(kViewAddress, g::rd32(kViewAddress) - step);
    g::charge(12);
  } else {
    gx::skips(12);  // the address's step down
  }
  g::pc(0x80112700u);
  if (!call4(kRamView, 0x80112730u, 10, 10, g::rd32(kViewAddress), g::rd32(kViewCursor), 12)) return;
  g::pc(0x80112738u);
  g::r(g::V0, 0);
  g::charge(5);
  fr.pop();
  g::ret();
}

// View: a0 = column c, a1 = row r, a2 = start address A, a3 = cursor p.
// K3P7 registers 0 and 1 set through the PIO port, the flag set, A's low
// halfword into the shift register (as the register read forms it), then 16
// lines: the address A + 2k and the pair of halves read twice. The cursor
// mark blinks over digit p, 4 frames on and 4 off; a flag read ends it. The
// split of the 90 words between the steps is an estimate: thirteen of the
// frame, its kept registers and the arguments' moves, fourteen of the port
// writes, three of the lines' set-up; in a line's pass two of its row and
// address, the prints with one word of each half's read, three of its end;
// four of the cursor's test, its print; nine of the flag's read and the end.
// They are the whole range: the steps and calls stand where these words,
// laid out in this order from the entry on, put them.
constexpr int kViewPrint = 4 + 2, kViewLine = 2 + kViewPrint + 4 * (1 + kViewPrint) + 3;
constexpr gx::step kViewSteps[] = {
    {.name = "frame", .fixed = 13},  // sp, ra, the kept registers and the arguments' moves
    {.name = "ports", .words = 14},       {.name = "lines", .words = 3},
    {.name = "line", .fixed = kViewLine},  // a line's pass
    {.name = "cursor_test", .words = 4},  {.name = "cursor", .words = kViewPrint},
    {.name = "close", .words = 9},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kView = gx::lay_out({.first = 0x801127CCu, .last = 0x80112930u}, kViewSteps);

GUEST_ROUTINE(801127CC, 80112930) {
  constexpr gx::laid<kView> lay;
  const s32 c = g::rs(g::A0), r = g::rs(g::A1);
  const u32 a = g::r(g::A2);
  const s32 p = g::rs(g::A3);
  gx::frame fr(40, 36);
  lay.run("frame");
  g::pc(lay.at("ports"));
  gx::io_wr16(kK4f6Status, 0x4001);
  gx::io_wr16(kK4f6Status, 0x2000);
  gx::io_wr16(kK4f6Status, 0x4101);
  gx::io_wr16(kK4f6Status, 0x0006);
  gx::io_wr16(kK4f6Flag, 0);
  gx::io_wr16(kK4f6Shift, (a << 8) & 0xFFFFu);
  gx::io_wr16(kK4f6Shift, a & 0xFFFFu);
  lay.run("ports");
  lay.run("lines");
  for (s32 k = 0; k < 16; ++k) {
    const u32 row = u32(r + k);
    g::charge(2);
    if (!call4(kPrintHex8, lay.site("line", 2 + 4), u32(c), row, 0, a + 2u * u32(k))) return;
    for (const auto& h : kHalves) {
      g::pc(h.site - 0x14);
      const u32 v = gx::io_rd16(h.reg);
      g::charge(1);
      if (!call4(kPrintHex4, h.site, u32(c + h.col), row, 0, v)) return;
    }
    g::pc(lay.end("line") - 4 * 3);
    gx::pass_end(k + 1 < 16, 3, kViewLine);
  }
  g::pc(lay.at("cursor_test"));
  lay.run("cursor_test");
  if (g::rd32(kTestTick) & 4u) {
    lay.lead("cursor");
    if (!call4(kPrintString, lay.end("cursor") - 8, u32(c + p), u32(r), 0, kCursorMark)) return;
  } else {
    lay.skip("cursor");  // the cursor's print
  }
  g::pc(lay.at("close"));
  (void)gx::io_rd16(kK4f6Flag);  // clears the flag
  lay.run("close");
  fr.pop();
  g::ret();
}
