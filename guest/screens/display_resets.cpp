// Small screens and display resets: the countdown shown until the sound CPU
// is up, the fixed text screen of one settings value, the reset to a blank,
// black, unfaded and neutral display, and the two setters of the flag that
// lets the 3D frame end send its extra parameter block.
#include "guest/controls/controls.h"
#include "guest/flow_steps/flow_steps.h"
#include "guest/screens/screens.h"

using namespace screens;

// Frame-end flag := 0 (a0 is ignored).
GUEST_ROUTINE(800094E8, 800094F0) {
  g::pc(0x800094E8u);
  g::wr16(kEndBlockSwitch, 0);
  gx::exit_stretch(0x800094E8u, 0x800094F0u);  // the whole leaf
  g::ret();
}

// Frame-end flag := 1, through v0.
GUEST_ROUTINE(800094F4, 80009500) {
  g::pc(0x800094F4u);
  g::r(g::V0, 1);
  g::wr16(kEndBlockSwitch, 1);
  gx::exit_stretch(0x800094F4u, 0x80009500u);  // the whole leaf
  g::ret();
}

// Countdown set-up: a clear page in text mode 2, black backdrop, 300 frames
// to go, top-level mode 1.
GUEST_ROUTINE(80009A90, 80009AD4) {
  gx::frame fr(24, 16);
  if (!call0(kClearPage, 0x80009A90u)) return;
  if (!call1(kSetTextMode, 0x80009A9Cu, 1)) return;
  if (!call1(kSetTextMode, 0x80009AA8u, 2)) return;
  if (!call1(kBackdrop, 0x80009AB4u, 0)) return;
  g::pc(0x80009ABCu);
  g::wr16(kWaitCountdown, 300);
  g::wr32(controls::kTopMode, 1);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Countdown frame: the falling number in the middle of the screen; once it
// has run out and the sound CPU runs, a clear page, every unspent coin spent
// and top-level mode 2. 32 words; the split between the steps is an
// estimate (only the range is given), and the call sites are where the
// steps' words put them: the frame 2, the count's step and its test 6, the
// sound flag's test 3, the print 7, the end of the screen 9 (the clear page,
// the coins, their spending, the mode's store 2), the frame's end 3 (the ra
// reload the frame charges) and the return.
constexpr gx::step kCountdownFrameSteps[] = {{.name = "frame", .words = 2},      {.name = "count", .words = 6},
                                             {.name = "sound_test", .words = 3}, {.name = "print", .words = 7},
                                             {.name = "clear", .words = 2},      {.name = "coins", .words = 2},
                                             {.name = "spend", .words = 3},      {.name = "mode", .words = 2},
                                             {.name = "end", .words = 3},        {.name = "return_pair", .words = 2}};
constexpr gx::layout kCountdownFrame = gx::lay_out({.first = 0x80009AD8u, .last = 0x80009B54u}, kCountdownFrameSteps);
GUEST_ROUTINE(80009AD8, 80009B54) {
  constexpr gx::laid<kCountdownFrame> lay;
  gx::frame fr(32, 24, gx::charged);  // the frame
  const u16 v = u16(g::rd16(kWaitCountdown) - 1u);
  g::wr16(kWaitCountdown, v);
  const s32 shown = s16(v);
  lay.run("count");
  bool print = true;
  if (shown > 0) {
    lay.skip("sound_test");
  } else {
    lay.run("sound_test");
    print = g::rds16(kSoundRunning) == 0;
  }
  if (print) {
    if (!print_dec(lay.site("print", 5), 18, 15, shown, 4, 0xE000)) return;
    lay.skip("clear", "mode");  // the end of the screen
  } else {
    lay.skip("print");
    if (!call0(kClearPage, lay.site("clear"))) return;
    if (!call0(controls::kCoins, lay.site("coins"))) return;
    if (!call1(controls::kSpendCoins, lay.site("spend", 1), g::r(g::V0))) return;
    g::wr32(controls::kTopMode, 2);
    lay.run("mode");
  }
  lay.lead("end", 2);  // the ra's reload is the frame's
  fr.pop();
  g::ret();
}

// The fixed text screen of text mode 24, drawn while the settings byte at
// 0x802CEE10 is 1; v0 = 1 when drawn.
GUEST_ROUTINE(80009B58, 80009BF8) {
  gx::frame fr(32, 28);
  g::pc(0x80009B5Cu);
  g::charge(5);
  if (g::rd8(kScreenSetting) != 1) {
    g::r(g::V0, 0);
    // The text mode, the four blocks and v0 = 1 left out: the range's 41
    // words less the 7 this path runs (an estimate: no address is given
    // inside the routine).
    gx::skips(34);
    fr.pop();
    g::ret();
    return;
  }
  if (!call1(kSetTextMode, 0x80009B78u, 24)) return;
  if (!block(0x80009B98u, 7, 5, 0x44A4, 27, 3)) return;
  if (!block(0x80009BB4u, 9, 11, 0x44F5, 23, 3)) return;
  if (!block(0x80009BD0u, 5, 16, 0x453A, 31, 2)) return;
  if (!block(0x80009BE0u, 13, 25, 0x4578, 15, 2)) return;
  g::pc(0x80009BE8u);
  g::r(g::V0, 1);
  g::charge(1);
  fr.pop();
  g::ret();
}

// Display reset: blank page, black backdrop, no fade, neutral view, scene
// frame 0.
GUEST_ROUTINE(80009F20, 80009F74) {
  // 22 words (only the range is given, so the sites are where the words
  // put them): the frame 2, the five calls with their argument moves (the
  // backdrop's colour, the rotation's last angle and the origin's z in the
  // delay slots of their jals), the frame count's store 2, the ra reload 1
  // and the return 2.
  gx::frame fr(24, 16, gx::charged);
  if (!call0(kClearPage, 0x80009F28u)) return;
  if (!gx::call1_in_slot(kBackdrop, 0x80009F30u, 0)) return;
  if (!call0(kFadeStop, 0x80009F38u)) return;
  if (!gx::call_args(kViewRotation, 0x80009F4Cu, 3, 0, 0, 0, 4)) return;
  if (!gx::call3_in_slot(kSetViewOrigin, 0x80009F5Cu, 0, 0, 0)) return;
  g::wr32(kSceneFrame, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}
