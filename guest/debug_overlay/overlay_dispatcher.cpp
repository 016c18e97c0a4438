// The overlay in the upper left of the text layer: a slot for one installed
// page routine with its on/off bit, the dispatcher that runs that routine,
// the object viewer or the debug menu, and a tally line of the active
// objects by class printed in the text window.
#include "guest/debug_overlay/debug_overlay.h"
#include "guest/text_window/text_window.h"

using namespace debug_overlay;

namespace {

// The debug menu's block and the panel rows above it.
constexpr s32 kMenuCol = 1, kMenuRow = 12, kMenuWidth = 16, kMenuRows = 4, kPanelRow = 9;

bool blank_panel_and_menu(u32 site) {
  if (!gx::call2(kInfoBlank, site, 1, kPanelRow)) return false;
  return gx::call4(kBlankBlock, site + 8 + 4 * 4, kMenuCol, kMenuRow, kMenuWidth, kMenuRows);
}

// The installed routine, through its word (a0-a3 as the caller left them).
// A slot that was never filled holds 0: nothing is called.
bool call_installed(u32 site) {
  const u32 routine = g::rd32(kInstalled);
  g::charge(2);
  if (routine == 0) {
    gx::skips(2);  // the call's jalr pair
    return true;
  }
  g::pc(site);
  return g::call_ptr(routine);
}

}  // namespace

// Install the page routine a0: bit 0x4000 on, the overlay area blanked.
GUEST_ROUTINE(800D05E0, 800D0630) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  // Straight: the frame, s0 := a0 and the flag's set up to the first jal;
  // the block's arguments; the store of the routine and the exit.
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) | FL_INSTALLED);
  gx::stretch(0x800D05E0u, 0x800D05F8u);
  g::r(g::A0, 1);
  g::r(g::A1, kPanelRow);
  if (!g::call(kInfoBlank, 0x800D05FCu)) return;
  gx::stretch(0x800D0604u, 0x800D0608u);
  g::r(g::A0, kMenuCol);
  g::r(g::A1, kMenuRow);
  g::r(g::A2, kMenuWidth);
  g::r(g::A3, kMenuRows);
  if (!g::call(kBlankBlock, 0x800D060Cu)) return;
  g::wr32(kInstalled, g::r(g::S0));
  fr.restore(g::S0, 16);
  fr.pop();
  gx::exit_stretch(0x800D0614u, 0x800D0630u);
  g::ret();
}

// End the installed routine's mode (the word stays).
GUEST_ROUTINE(800D0634, 800D0648) {
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) & ~FL_INSTALLED);
  gx::exit_stretch(0x800D0634u, 0x800D0648u);
  g::ret();
}

// Call the installed routine (the bit is not tested).
GUEST_ROUTINE(800D064C, 800D066C) {
  gx::frame fr(24, 16);
  if (!call_installed(0x800D0654u)) return;
  g::charge(3);  // with the frame's words and the slot's read: the 9 words of the range
  fr.pop();
  g::ret();
}

// Count the active object records by class and print the six counts with
// their labels and the game-state word +0x50 in the text window.
GUEST_ROUTINE(800D0670, 800D089C) {
  using namespace object_pool;
  // The split between the steps is an estimate: the frame, the counters'
  // start, the head and the walk's entry test 23 words; a record's pass 48
  // (its address and flags 10, the two flag tests 3 each, the classing 29,
  // the next index and the branch back 3); the prints 60 (each count 4 and
  // label 4, the flags' label 4, the word 5, the newline 3); the reloads 7.
  // In the classing: the word's load 1, the tests 4, 3 and 3, the arm of
  // count 6 3, of count 1 3, of counts 2 and 3 7, of counts 4 and 5 5 (the
  // second count 1 of them).
  constexpr int kPass = 48, kClassing = 29;
  gx::frame fr(56, 48);
  for (int k = 0; k < 6; ++k) fr.keep(g::S0 + k, u32(16 + 4 * k));
  s32 n[7] = {};
  g::charge(23);
  s32 cur = object_pool::first_active();
  if (cur < 0) gx::skips(kPass);  // the walk
  while (cur >= 0) {
    const u32 rec = record(cur);
    const u32 fl = g::rd16(rec + REC_FLAGS);
    g::charge(10 + 3);
    if (!(fl & 0x0001)) {
      gx::skips(3 + kClassing);  // the second test and the classing
    } else if (g::charge(3), fl & 0x8000) {
      gx::skips(kClassing);
    } else {
      const u32 cls = g::rd32(rec + 24);
      g::charge(1 + 4);
      // The count 3 or 5 beside count 2 or 4: its word, or left out.
      auto second = [&](int k) {
        if (cls & 0x40) {
          ++n[k];
          g::charge(1);
        } else {
          gx::skips(1);
        }
      };
      if (cls & 0x00800000) {
        ++n[6];
        g::charge(3);
        gx::skips(3 + 3 + 3 + 7 + 5);  // the other tests and arms
      } else if (g::charge(3), !(cls & 0x10)) {
        ++n[1];
        g::charge(3);
        gx::skips(3 + 3 + 7 + 5);  // count 6's arm, the last test and its arms
      } else if (g::charge(3), cls & 0x20) {
        ++n[2];
        g::charge(6);
        second(3);
        gx::skips(3 + 3 + 5);  // the other arms
      } else {
        ++n[4];
        g::charge(4);
        second(5);
        gx::skips(3 + 3 + 7);  // the other arms
      }
    }
    cur = object_pool::next_index(rec);
    gx::pass_end(cur >= 0, 3, kPass);
  }
  for (int k = 1; k <= 6; ++k) g::r(g::S0 + k - 1, u32(n[k]));
  for (int k = 0; k < 6; ++k) {
    // Each call after its moves, the counts one after another.
    const u32 site = 0x800D0670u + 4 * u32(23 + kPass + 2 + 8 * k);
    if (!gx::call_args(text_window::kPrintDec, site, 2, g::r(g::S0 + k), 2)) return;
    g::charge(1);
    if (!gx::call_args(text_window::kWindowPrint, site + 8 + 4 * (1 + 1), 1, kTallyLabels[k])) return;
  }
  g::charge(1);
  if (!gx::call_args(text_window::kWindowPrint, 0x800D0854u, 1, kTallyFlagsLabel)) return;
  g::charge(1);
  if (!gx::call_args(text_window::kWindowHex, 0x800D0868u, 2, g::rd32(kGameFlagWord), 8)) return;
  if (!gx::call_args(text_window::kPutChar, 0x800D0874u, 1, text_window::kNewline)) return;
  for (int k = 0; k < 6; ++k) fr.restore(g::S0 + k, u32(16 + 4 * k));
  g::charge(7);
  fr.pop();
  g::ret();
}

// The overlay dispatcher: the installed routine while its bit is set, else
// the object viewer while it is on, else the debug menu with its switch
// button and the player-record panel.
GUEST_ROUTINE(800D08A0, 800D09FC) {
  // The split between the steps is an estimate: the frame's two words, the
  // clear and the installed bit's test 7; the installed arm 6 (its branch to
  // the exit 2); the viewer bit's test 3, its arm 14 (the pause test 4, the
  // step's call and branch 4, the close 6); the menu's switch 34 (the press
  // test 5, the bit's test 5, the closing arm 14, the opening arm 10); the
  // menu's step 17 (its test 5, the panel 4, the step 8); the exit 3. The
  // calls stand where those words lay them.
  constexpr int kInstalledArm = 6, kViewerArm = 14, kSwitch = 34, kMenuStep = 17;
  gx::frame fr(32, 24);
  g::charge(2);
  flags_clear(FL_ONE_RUN_A | FL_ONE_RUN_B);
  const u32 flags = g::rd32(kFlowFlags);
  g::charge(3);
  if (flags & FL_INSTALLED) {
    gx::skips(3 + kViewerArm + kSwitch + kMenuStep);  // the viewer's and the menu's parts
    if (!call_installed(0x800D08CCu)) return;
    g::charge(2);
  } else {
    g::charge(3);
    if (flags & FL_VIEWER) {
      gx::skips(kInstalledArm + kSwitch + kMenuStep);  // the installed arm, the menu's parts
      const bool p = paused();
      g::charge(1);
      if (p) {
        gx::skips(6);  // the close
        if (!g::call(kViewerStep, 0x800D08F8u)) return;
        g::charge(2);
      } else {
        gx::skips(4);  // the step's call and branch
        flags_clear(FL_VIEWER);
        if (!g::call(kViewerClose, 0x800D0918u)) return;
      }
    } else {
      gx::skips(kInstalledArm + kViewerArm);  // the installed and viewer arms
      g::charge(5);
      if (g::rd16(kP2New) & BTN_MENU) {
        const u32 now = g::rd32(kFlowFlags);
        g::charge(5);
        if (now & FL_DEBUG_MENU) {
          gx::skips(10);  // the opening arm
          g::wr32(kFlowFlags, now & ~FL_DEBUG_MENU);
          g::charge(2);
          if (!blank_panel_and_menu(0x800D0958u)) return;
          g::charge(2);
        } else {
          gx::skips(14);  // the closing arm
          g::wr32(kFlowFlags, now | FL_DEBUG_MENU);
          g::charge(2);
          if (!call6(kMenuAOpen, 0x800D09A0u, kMenuCol, kMenuRow, kMenuWidth, kMenuRows, kDebugCount, kDebugItems))
            return;
        }
      } else {
        gx::skips(kSwitch - 5);  // the switch
      }
      g::charge(5);
      if (g::rd32(kFlowFlags) & FL_DEBUG_MENU) {
        if (!gx::call2(kInfoPanel, 0x800D09C4u, 1, kPanelRow)) return;
        if (!call6(kMenuAStep, 0x800D09E4u, kMenuCol, kMenuRow, kMenuWidth, kMenuRows, kDebugCount, kDebugItems))
          return;
      } else {
        gx::skips(kMenuStep - 5);  // the panel and the step
      }
    }
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
