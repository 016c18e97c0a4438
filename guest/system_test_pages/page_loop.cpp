// The system layer's test pages as a page machine: the entry from the game's
// test menu, the loop that runs one page handler a frame (keeping up the
// sound CPU's per-frame exchange meanwhile), the test menu, and the starters
// and runners of menu items 0 and 1.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

namespace {

// A counting loop that only passes guest time: 65,536 passes of nop, add,
// compare, branch and the delay slot's nop.
void busy_wait(u32 at) {
  g::pc(at);
  g::charge(1);
  gx::delay_loop(u32(kBusyPasses), kBusyPassCost);
}

// Reads the K2R8 line register until it reaches line 260. A pass: the
// call's pair, three words of the test, the jump back that the last pass
// leaves out (the split an estimate).
[[nodiscard]] bool wait_for_line(u32 site) {
  constexpr int kPass = 2 + 3 + 2;
  for (;;) {
    if (!g::call(kStableLine, site)) return false;
    g::pc(site + 8);
    g::charge(3);
    if ((g::r(g::V0) & 0xFFFFu) >= kLineWaitEnd) {
      gx::skips(2);  // the jump back
      gx::pass_end(false, 0, kPass);
      return true;
    }
    gx::loop_pass(2, kPass);
  }
}

// A runner of a menu item: the page's step routine; back to the test menu
// when it answers non-zero.
void run_page(u32 base, u32 step) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(step, base + 0x08)) return;
  g::pc(base + 0x10);
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!back_to_test_menu(base + 0x18, base + 0x28)) return;
  } else {
    gx::skips(9);  // the way back to the menu
  }
  g::pc(base + 0x3C);
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

// A starter of a menu item: the page's set-up, then the runner's state.
void start_page(u32 base, u32 setup, s32 next) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(setup, base + 0x08)) return;
  g::pc(base + 0x10);
  g::wr32(kPageState, u32(next));
  g::r(g::V0, 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// Entry: K5M1 and palette, text layer, input ports, frame counter 0, then the
// test menu.
GUEST_ROUTINE(80111130, 8011116C) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kK5m1Setup, 0x80111138u)) return;    // K5M1 registers and palette planes
  if (!g::call(kTextStartup, 0x80111140u)) return;  // text-layer start-up
  if (!g::call(kProbePorts, 0x80111148u)) return;   // serial input ports' probe
  g::pc(0x80111150u);
  g::wr32(kTestTick, 0);
  g::charge(2);
  if (!g::call(kMenuStart, 0x80111158u)) return;
  g::pc(0x80111160u);
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Loop: one page handler a frame, taken from the state word through the
// handler table, until a handler answers non-zero; v0 = 1. The split of the
// 85 words between the steps is an estimate: nine of the frame and the kept
// registers' stores, two more of each busy loop's set-up; in a frame's pass
// four of the tick, five of the sound status's test, three and one of the two
// control values (the first with its jump), eight of the stores and the
// state's read, four of the handler's address, two of its answer's test and
// two of the jump back that the last pass leaves out; eight of the reloads.
// Each busy loop is one word before its pass of five; the steps and calls
// stand where these words, laid out in this order from the entry on, put
// them.
GUEST_ROUTINE(80111170, 801112C0) {
  constexpr int kSet = 3, kClear = 1, kPass = 4 + 2 + 2 + 5 + kSet + kClear + 8 + 4 + 2 + 2 + 2;
  gx::frame fr(24, 16);
  g::charge(9 + 2);
  busy_wait(0x8011119Cu);
  if (!g::call(kFrameEnd, 0x801111B4u)) return;  // K3P7 frame end
  if (!wait_for_line(0x801111BCu)) return;
  if (!g::call(kK8w2Write, 0x801111D8u)) return;  // K8W2 control
  for (;;) {
    g::pc(0x801111E0u);
    g::wr32(kTestTick, g::rd32(kTestTick) + 1);
    g::charge(4);
    if (!g::call(kWaitBlankEnd, 0x801111F0u)) return;  // wait for the end of vertical blank
    if (!g::call(kReadInputs, 0x801111F8u)) return;    // both players' inputs
    // The per-frame exchange with the sound CPU.
    g::pc(0x80111200u);
    const u16 status = g::rd16(kSoundStatus);
    g::charge(5);
    if (status & 0x40) {
      g::charge(kSet);
      gx::skips(kClear);  // the other control value
    } else {
      g::charge(kClear);
      gx::skips(kSet);  // the other control value and its jump
    }
    g::pc(0x80111224u);
    gx::io_wr16(kControlRegister, (status & 0x40) != 0 ? 3 : 1);
    const s32 state = g::rds32(kPageState);
    g::wr16(kSoundFrameWord, u16(kSoundFrameCode));
    g::charge(8);
    const u32 handler = g::rd32(kPageTable + 4u * u32(state));
    g::charge(4);
    g::pc(0x80111254u);
    if (!g::call_ptr(handler)) return;
    g::pc(0x8011125Cu);
    g::charge(2);
    if (g::r(g::V0) != 0) {
      gx::skips(2);  // the jump back
      gx::pass_end(false, 0, kPass);
      break;
    }
    gx::loop_pass(2, kPass);
  }
  if (!g::call(kWaitBlankEnd, 0x8011126Cu)) return;
  if (!g::call(kFrameStart, 0x80111274u)) return;  // K3P7 frame start
  g::charge(2);
  busy_wait(0x80111284u);
  g::pc(0x8011129Cu);
  g::r(g::V0, 1);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Menu start: clear the text layer, the title, state 1.
GUEST_ROUTINE(80111378, 801113B0) {
  gx::frame fr(24, 16, gx::charged);
  if (!back_to_test_menu(0x80111380u, 0x80111390u)) return;
  g::charge(1);  // the word before the reload of ra
  fr.pop();
  g::ret();
}

// Test menu (state 1): moves the cursor over the four items, chooses one
// (its starter's state 2 x item + 2) or draws the menu, runs the chip frame,
// and answers the leave test. The split of the 78 words between the steps is
// an estimate: ten of the frame, the pressed keys' load and the next key's
// test, nine of its step with the jump past the previous key's; three of the
// previous key's test, six of its step and two of its wrap; eight of the
// choice's test, seven of the chosen state's store with its jump, the menu's
// call; the frame calls and the line wait; fourteen of the leave test and
// the end. The steps and calls stand where these words, laid out in this
// order from the entry on, put them.
GUEST_ROUTINE(801113B4, 801114E8) {
  constexpr int kNext = 9, kPrevious = 6 + 2, kChosen = 7, kMenu = 6;
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  g::pc(0x801113BCu);
  const u32 fresh = g::rd32(kP1Pressed);
  g::charge(8);
  if (fresh & KEY_NEXT) {
    g::pc(0x801113DCu);
    const s32 c = g::rds32(kMenuCursor) + 1;
    g::wr32(kMenuCursor, u32(c < kMenuItems ? c : 0));
    g::charge(kNext);
    gx::skips(3 + kPrevious);  // the previous key
  } else {
    gx::skips(kNext);  // the next key's step
    g::charge(3);
    if (fresh & KEY_PREVIOUS) {
      g::pc(0x8011140Cu);
      const s32 c = g::rds32(kMenuCursor) - 1;
      g::wr32(kMenuCursor, u32(c));
      g::charge(6);
      if (c < 0) {
        g::pc(0x80111424u);
        g::wr32(kMenuCursor, u32(kMenuItems - 1));
        g::charge(2);
      } else {
        gx::skips(2);  // the wrap
      }
    } else {
      gx::skips(kPrevious);  // the previous key's step
    }
  }
  g::pc(0x8011142Cu);
  const bool chosen = choose_pressed();
  g::charge(8);
  if (chosen) {
    g::pc(0x8011144Cu);
    g::wr32(kPageState, u32(2 * g::rds32(kMenuCursor) + 2));
    g::charge(kChosen);
    gx::skips(kMenu);  // the menu's call
  } else {
    gx::skips(kChosen);  // the chosen state's store
    g::pc(0x80111468u);
    if (!call4(kPrintBlinking, 0x80111478u, kMenuItems, u32(g::rds32(kMenuCursor)), ATTR_HIGHLIGHT, kMenuRecords))
      return;
  }
  if (!g::call(kFrameStart, 0x80111480u)) return;
  if (!g::call(kFrameEnd, 0x80111488u)) return;
  if (!wait_for_line(0x80111490u)) return;
  if (!g::call(kK8w2Write, 0x801114ACu)) return;
  g::pc(0x801114B4u);
  g::r(g::V0, leave_pressed() ? 1 : 0);
  g::charge(12);
  fr.pop();
  g::ret();
}

// State 2: set-up of the device-test page, then its runner.
GUEST_ROUTINE(801114EC, 80111514) { start_page(0x801114ECu, kDevicePageSetup, 3); }

// State 3: the device-test page's step dispatcher.
GUEST_ROUTINE(80111518, 80111564) { run_page(0x80111518u, kDevicePageStep); }

// State 4: start of the palette pattern pages, then their runner.
GUEST_ROUTINE(80111568, 80111590) { start_page(0x80111568u, kPatternStart, 5); }

// State 5: a step of the palette pattern pages.
GUEST_ROUTINE(80111594, 801115E0) { run_page(0x80111594u, kPatternStep); }
