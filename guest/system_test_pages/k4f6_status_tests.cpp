// Tests 0 and 1 of the device-test page: the K4F6 status register shown
// every frame in hexadecimal and bit by bit against its expected value; and
// the K4F6 flag set and awaited before a memory test is stepped frame by
// frame.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

namespace {

// The bit lines of test 0: row and bit of the status.
struct bit_line {
  s32 row;
  u32 bit;
};
constexpr bit_line kBitLines[] = {{5, 15}, {7, 10}, {9, 9},  {11, 8}, {13, 7}, {15, 6},
                                  {17, 5}, {19, 4}, {21, 3}, {23, 2}, {25, 1}, {27, 0}};

}  // namespace

// Set-up of test 0: its screen, the flag cleared by a read, step 3.
GUEST_ROUTINE(80111FD8, 80112018) {
  gx::frame fr(24, 16, gx::charged);
  if (!clear_text(0x80111FE0u)) return;
  if (!print_records(0x80111FF0u, 15, kTest0Records)) return;
  g::pc(0x80111FF8u);
  (void)gx::io_rd16(kK4f6Flag);  // the read clears the flag
  g::charge(2);
  g::pc(0x80112000u);
  g::wr32(kDeviceStep, STEP_TEST0);
  g::r(g::V0, 0);
  g::charge(4);  // the step's store 3 and a word (v0 in the return's delay slot)
  fr.pop();
  g::ret();
}

// Run of test 0: the status in hexadecimal in the match or mismatch
// attribute, then twelve of its bits, each with the match or mismatch text.
// The split of the 175 words between the steps is an estimate, laid out in
// this order from the entry on: the frame, the leave test and its branch 6;
// the way back to the menu 15 with its own return; the status's print 12,
// each bit line 11, v0 and the frame's end 8 with the return. The steps
// after the way back run on one path only, so the words no step names (5 of
// the end's 8) are charged on none that leaves them out.
GUEST_ROUTINE(8011201C, 801122D4) {
  constexpr int kWayBack = 15, kShown = 12 + 12 * 11 + 10;
  gx::frame fr(32, 28);
  g::charge(2);
  bool leave = false;
  if (!leave_test(0x80112024u, &leave)) return;
  if (leave) {
    gx::skips(kShown);  // the status and its bits
    if (!back_to_device_menu(0x80112034u, 0x80112044u)) return;
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kWayBack);  // the way back to the menu
  g::pc(0x80112070u);
  const u32 s = gx::io_rd16(kK4f6Status);
  const u32 i = s == kK4f6Expected ? 0 : 1;
  // Six words and the arguments' four, the last in the jal's delay slot.
  g::charge(6);
  if (!call4(kPrintHex4, 0x80112098u, 32, 3, g::rd32(kMatchAttrs + 4u * i), s)) return;
  u32 at = 0x801120A0u;
  for (const bit_line& l : kBitLines) {
    g::pc(at);
    const u32 m = ((s >> l.bit) & 1u) == ((kK4f6Expected >> l.bit) & 1u) ? 0 : 1;
    // Each line's nine words before its jal, the arguments among them and
    // the last in the delay slot.
    g::charge(5);
    if (!call4(kPrintString, at + 0x24, 32, u32(l.row), g::rd32(kMatchAttrs + 4u * m), g::rd32(kMatchTexts + 4u * m)))
      return;
    at += 0x2C;
  }
  g::pc(0x801122B0u);
  g::r(g::V0, 0);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Set-up of test 1: its screen, the flag set and awaited in the status
// register (no time limit), step 5, then memory-test item 9 prepared for
// stepping.
GUEST_ROUTINE(801122D8, 80112344) {
  gx::frame fr(24, 16, gx::charged);
  if (!clear_text(0x801122E0u)) return;
  if (!print_records(0x801122F0u, 2, kTest1Records)) return;
  g::pc(0x801122F8u);
  gx::io_wr16(kK4f6Flag, 0);  // sets the flag
  g::charge(2);
  g::pc(0x80112300u);
  u32 s = gx::io_rd16(kK4f6Status);
  g::charge(2);
  g::pc(0x80112308u);
  g::wr32(kDeviceStep, STEP_TEST1);
  g::charge(4);  // the step's store and the flag's first test
  if ((s & 0x8000u) != 0) {
    gx::skips(4);  // the wait's pass, not entered
  } else {
    for (;;) {
      g::pc(0x80112318u);
      s = gx::io_rd16(kK4f6Status);
      if ((s & 0x8000u) != 0) break;
      gx::loop_pass(4, 4);
    }
    g::charge(4);  // the pass that finds the flag
  }
  g::charge(1);                                      // the branch's delay slot
  if (!g::call(kMemTestItem9, 0x8011232Cu)) return;  // memory-test item 9, step by step
  g::pc(0x80112334u);
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Run of test 1: one step of the memory test a frame until the return (which
// leaves the memory test's state as it is).
GUEST_ROUTINE(80112348, 801123A0) {
  gx::frame fr(24, 16, gx::charged);
  bool leave = false;
  if (!leave_test(0x80112350u, &leave)) return;
  if (leave) {
    if (!back_to_device_menu(0x80112360u, 0x80112370u)) return;  // its v0 is the result
    g::charge(1);
    gx::skips(3);  // the step's call and v0
  } else {
    gx::skips(11);                                    // the way back to the menu
    if (!g::call(kMemTestStep, 0x80112388u)) return;  // inputs, then one memory-test step
    g::charge(1);                                     // v0
  }
  g::pc(0x80112390u);
  g::r(g::V0, 0);
  fr.pop();
  g::ret();
}
