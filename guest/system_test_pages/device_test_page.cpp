// The device-test page of the system layer's test menu: a step word selects
// the routine run each frame through a step table in guest data; step 1 is
// the page's own menu of six chip tests, each test a set-up run once and a
// run routine called every frame until the operator goes back to the menu.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

namespace {

// Page set-up: header, step 1.
void page_setup(u32 base) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  if (!back_to_device_menu(base + 0x08, base + 0x18)) return;
  g::charge(1);  // the reload of ra
  fr.pop();
  g::ret();
}

// A run routine that only waits for the return to the menu (`base`: its
// start), charged by the words of its layout: the frame, the leave test and
// the test of its answer; on a non-zero answer the return path (the text
// layer cleared, the two header records printed, step 1); v0 = 0 both ways.
void wait_for_return(u32 base) {
  gx::frame fr(24, 16);
  gx::stretch(base, base + 0x04);
  if (!g::call(kLeaveTest, base + 0x08)) return;
  const bool leave = g::r(g::V0) != 0;
  gx::stretch(base + 0x10, base + 0x14);
  if (leave) {
    if (!clear_text(base + 0x18)) return;
    g::r(g::A0, 2);
    g::r(g::A1, kHeaderRecords);
    gx::stretch(base + 0x20, base + 0x24);  // the records' count and address
    if (!g::call(kPrintRecords, base + 0x28)) return;
    g::wr32(kDeviceStep, STEP_MENU);
    gx::stretch(base + 0x30, base + 0x34);
  } else {
    gx::skips(base + 0x18, base + 0x34);  // the return path
  }
  g::pc(base + 0x38);
  g::r(g::V0, 0);
  gx::exit_stretch(base + 0x38, base + 0x48);
  fr.pop();
  g::ret();
}

}  // namespace

// Page set-up, called by the starter of the device-test page.
GUEST_ROUTINE(80111EB0, 80111EE8) { page_setup(0x80111EB0u); }

// Step dispatcher: the routine of the step word's entry of the step table;
// its v0 is passed on.
GUEST_ROUTINE(80111EEC, 80111F20) {
  gx::frame fr(24, 16, gx::charged);
  g::pc(0x80111EF4u);
  const s32 n = g::rds32(kDeviceStep);
  const u32 routine = g::rd32(kStepTable + 4u * u32(n));
  g::charge(6);
  g::pc(0x80111F0Cu);
  if (!g::call_ptr(routine)) return;
  g::pc(0x80111F14u);
  g::charge(1);  // the word before the reload of ra
  fr.pop();
  g::ret();
}

// The same as the page set-up; reached only through guest data.
GUEST_ROUTINE(80111F24, 80111F5C) { page_setup(0x80111F24u); }

// Menu step (step 1): moves the selection over the six tests; a choice runs
// the test's set-up, otherwise the menu lines are drawn. v0 = the leave test.
// Its words (an estimate; only the range is given), laid out in this order
// from the entry on: the frame 2, the cursor step's call with its three
// moves, the answer's test 2, the set-up's address 5 and its call, the jump
// over the lines 2, the lines' call with its four moves, the leave test's
// call, a word 1 and ra's reload before the return.
GUEST_ROUTINE(80111F60, 80111FD4) {
  gx::frame fr(24, 16, gx::charged);
  if (!call4(kCursorStep, 0x80111F74u, kSelection, kDeviceMenuItems, 0, 0, 3)) return;
  g::pc(0x80111F7Cu);
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::pc(0x80111F84u);
    const u32 setup = g::rd32(kItemTable + 8u * u32(g::rds32(kSelection)));
    g::charge(5);
    g::pc(0x80111F98u);
    if (!g::call_ptr(setup)) return;
    g::charge(2);  // the jump over the menu's lines
    gx::skips(6);  // the menu's lines
  } else {
    gx::skips(5 + 2 + 2);  // the set-up's call and the jump
    g::pc(0x80111FA8u);
    if (!call4(kPrintBlinking, 0x80111FB8u, kDeviceMenuItems, u32(g::rds32(kSelection)), ATTR_HIGHLIGHT,
               kDeviceMenuRecords))
      return;
  }
  if (!g::call(kLeaveTest, 0x80111FC0u)) return;  // its v0 is the answer
  g::pc(0x80111FC8u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// Run of test 2: waits for the return.
GUEST_ROUTINE(8011257C, 801125C4) { wait_for_return(0x8011257Cu); }

// Set-up of test 3: its screen, step 9, then the five K3P7 command blocks,
// each drawing its own result line.
GUEST_ROUTINE(80112934, 80112994) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  if (!clear_text(0x8011293Cu)) return;
  if (!print_records(0x8011294Cu, 2, kTest3Records)) return;
  g::pc(0x80112954u);
  g::wr32(kDeviceStep, STEP_TEST3);
  g::charge(3);
  if (!g::call(kK3p7Status1, 0x80112960u)) return;
  if (!g::call(kK3p7Status2, 0x80112968u)) return;
  if (!g::call(kK3p7Status3, 0x80112970u)) return;
  if (!g::call(kK3p7Status4, 0x80112978u)) return;
  if (!g::call(kK3p7Status5, 0x80112980u)) return;
  g::pc(0x80112988u);
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Run of test 3: waits for the return.
GUEST_ROUTINE(80112998, 801129E0) { wait_for_return(0x80112998u); }
