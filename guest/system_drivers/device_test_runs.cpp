// Device-test page, tests 4 and 5: the run routine of the test-colour test,
// which sends its command block every frame and restores the saved palette
// entries when the operator leaves, and the set-up and run routine of the
// turning 3D title. Every frame is a chip frame sequence of its own.
#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

namespace {

constexpr u32 kTest4Block = 0x802BD750u;  // 98 bytes of K3P7 commands
constexpr u32 kTest4Bytes = 98;
constexpr u32 kTest5Screen = 0x802BDA74u;  // 2 records
constexpr u32 kPaletteSaveG = kPaletteSave + 0x200, kPaletteSaveB = kPaletteSave + 0x400;
constexpr u32 kHighEntries = 0x7F00;

// The busy loop between the chip steps: 65,536 passes of five instructions
// (the counter's start in the delay slot of the call before it).
void pause_loop() { gx::delay_loop(0x10000, 5); }
// Its words, and the words of the frame close and of the return to the menu.
constexpr int kPauseWords = 5, kCloseWords = 2 + 7 + 2, kMenuWords = 2 + 2 + 2 + 3;

// Back to the device-test menu: cleared page, the page header, step 1.
bool back_to_menu(u32 site) {
  if (!g::call(kClearText, site)) return false;
  if (!gx::call_args(kPrintRecords, site + 0x10, 2, 2, kHeaderRecords)) return false;
  g::pc(site + 0x18);
  g::wr32(kDeviceStep, 1);
  g::charge(3);
  return true;
}

}  // namespace

// Test 4, every frame: the command block in a chip frame; on the leave
// request the saved entries 0x7F00-0x7FFF go back into the three planes
// instead, and the page returns to its menu.
GUEST_ROUTINE(80112AC0, 80112C38) {
  // The split between the steps is an estimate: the description gives only
  // the range.
  constexpr int kSendArm = 2 + kPauseWords + 4 + kPauseWords + kCloseWords + 2;
  constexpr int kRestoreArm = 2 + kPauseWords + 16 + 11 + kCloseWords + kMenuWords;
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  if (!g::call(kLeaveTest, 0x80112AC8u)) return;
  g::charge(2);
  const bool leave = g::r(g::V0) != 0;
  if (!g::call(kFrameStart, leave ? 0x80112B40u : 0x80112AD8u)) return;
  if (!leave) {
    pause_loop();
    if (!gx::call_args(kSendBlock, 0x80112B04u, 2, kTest4Block, kTest4Bytes)) return;
    pause_loop();
    if (!frame_close(0x80112B24u)) return;
    g::charge(2);            // the branch to the return
    gx::skips(kRestoreArm);  // the leave request's frame
  } else {
    pause_loop();
    g::charge(16);  // the six pointers and the count
    for (u32 i = 0; i < 256; ++i) {
      g::wr16(kPlaneR + 2 * (kHighEntries + i), g::rd16(kPaletteSave + 2 * i));
      g::wr16(kPlaneG + 2 * (kHighEntries + i), g::rd16(kPaletteSaveG + 2 * i));
      g::wr16(kPlaneB + 2 * (kHighEntries + i), g::rd16(kPaletteSaveB + 2 * i));
      gx::counted_pass(i, 256, 11);
    }
    if (!frame_close(0x80112BC8u)) return;
    if (!back_to_menu(0x80112BF0u)) return;
    gx::skips(kSendArm);  // the frame that sends the block
  }
  g::r(g::V0, 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Test 5 set-up: cleared page, the title display prepared, the test's screen,
// step 13.
GUEST_ROUTINE(80112C3C, 80112C7C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the sp move and the ra store
  if (!g::call(kClearText, 0x80112C44u)) return;
  if (!g::call(kTitleSetup, 0x80112C4Cu)) return;
  if (!gx::call_args(kPrintRecords, 0x80112C5Cu, 2, 2, kTest5Screen)) return;
  g::wr32(kDeviceStep, 13);
  g::r(g::V0, 0);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Test 5, every frame: one frame of the 3D title in a chip frame; on the
// leave request one more chip frame without drawing, then the menu.
// The split between the steps is an estimate (only the range is given): the
// frame 2 (sp, ra), the two chip frames' calls, busy loops and closes as
// they stand, the leave request's test 2 (its branch and delay slot), the
// return to the menu, the result 1 and the ra reload 1, the return 2. The 4
// words the steps leave of the range are shared out over the estimated ones,
// so that every call stands where that layout puts it.
constexpr gx::step kTest5Steps[] = {{.name = "frame", .fixed = 2},
                                    {.name = "start_call", .fixed = 2},
                                    {.name = "pause", .fixed = kPauseWords},
                                    {.name = "title_call", .fixed = 2},
                                    {.name = "title_pause", .fixed = kPauseWords},
                                    {.name = "close", .fixed = kCloseWords},
                                    {.name = "leave_call", .fixed = 2},
                                    {.name = "leave_test", .words = 2},
                                    {.name = "leave_start_call", .fixed = 2},
                                    {.name = "leave_pause", .fixed = kPauseWords},
                                    {.name = "leave_close", .fixed = kCloseWords},
                                    {.name = "menu", .fixed = kMenuWords},
                                    {.name = "result", .words = 1},
                                    {.name = "reload", .words = 1},
                                    {.name = "return", .fixed = 2}};
constexpr gx::layout kTest5 = gx::lay_out({.first = 0x80112C80u, .last = 0x80112D84u}, kTest5Steps);

GUEST_ROUTINE(80112C80, 80112D84) {
  constexpr gx::laid<kTest5> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  if (!g::call(kFrameStart, lay.at("start_call"))) return;
  pause_loop();
  if (!g::call(kTitleFrame, lay.at("title_call"))) return;
  pause_loop();
  if (!frame_close(lay.at("close"))) return;
  if (!g::call(kLeaveTest, lay.at("leave_call"))) return;
  lay.run("leave_test");
  if (g::r(g::V0) != 0) {
    if (!g::call(kFrameStart, lay.at("leave_start_call"))) return;
    pause_loop();
    if (!frame_close(lay.at("leave_close"))) return;
    if (!back_to_menu(lay.at("menu"))) return;
  } else {
    lay.skip("leave_start_call", "menu");  // the leave request's frame
  }
  g::r(g::V0, 0);
  lay.run("result");
  lay.run("reload");
  fr.pop();
  g::ret();
}
