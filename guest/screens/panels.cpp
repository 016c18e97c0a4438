// Text-layer panels: ready-drawn tile images of the program data, drawn by
// panel number onto the text layer (whole, striped in 16-column strips, or
// by a routine of their own), the panels' sizes, the 2 x 3 item symbols and
// a horizontal window of a panel's image columns.
#include "guest/screens/screens.h"

using namespace screens;

namespace {

// The same images 1728 entries further on, used in every text mode but 8.
u32 relocated(u32 base) {
  if (g::rds32(kScreenMode) == 8) return base;
  switch (base) {
    case 0xE15:
      return 0x14D5;
    case 0xE39:
      return 0x14F9;
    case 0xE9C:
      return 0x155C;
    case 0xED2:
      return 0x1592;
    default:
      return base;
  }
}

// The panel drawer's steps, in the order they lie, from its entry to its
// return; the split is an estimate. A block's step is 7 words (its call's
// five argument moves and its pair). The strips' pass (its width's test 3,
// the strip 7, the steps 3, panel 9's test 3 and steps 2, the column's 1,
// the branch back 2) keeps its own words; the jumps after the width-30
// block and after the block of 0xA7B and 0xA83 each hold a word of the
// range's rest, standing after the block where the drawer's sites put it;
// the return's pair is the caller's call's. The other words of the range go
// to the steps in proportion to their words.
constexpr gx::step kDrawerSteps[] = {
    {.name = "frame", .words = 15},           // the frame, the arguments, the blank bit's test
    {.name = "blanking", .words = 15},        // the entry's reads 8, the fill's call
    {.name = "entry", .words = 10},           // the entry's reads
    {.name = "routine test", .words = 2},     //
    {.name = "tile block test", .words = 4},  //
    {.name = "own routine", .words = 7},      // the moves 3, the call's pair, the jump to the end 2
    // the striped image
    {.name = "striped set-up", .words = 6},  // the set-up 3, the base's test 3
    {.name = "mode 5 test", .words = 4},     //
    {.name = "mode 5 base", .words = 1},     // the replacement
    {.name = "strip", .fixed = 21},          // a strip's pass
    {.name = "rest block", .words = 7},      //
    {.name = "striped jump", .words = 2},    // to the end
    // the one-piece image
    {.name = "base", .words = 1},              //
    {.name = "pair test", .words = 3},         // 0xA7B
    {.name = "second pair test", .words = 3},  // 0xA83
    {.name = "extra block", .words = 7},       //
    {.name = "mode test", .words = 4},         //
    {.name = "replacements", .words = 22},     // a compare 3 each, the assignment and its jump 3, the last 1
    {.name = "A15 test", .words = 3},          //
    {.name = "A15 block", .words = 7},         //
    {.name = "width test", .words = 3},        //
    {.name = "width-30 block", .words = 7},    //
    {.name = "width-30 jump", .fixed = 2 + 1},
    {.name = "other blocks", .words = 14},  // the other width's two blocks
    {.name = "jump on", .words = 2},        //
    {.name = "A7B test", .words = 3},       //
    {.name = "A83 test", .words = 3},       //
    {.name = "pair block", .words = 7},     //
    {.name = "pair jump", .fixed = 2 + 1},
    {.name = "plain block", .words = 7},      //
    {.name = "panel 34 test", .words = 3},    //
    {.name = "panel 34 calls", .words = 14},  // a block and the fill's call
    {.name = "return", .words = 10},          //
    {.name = "return pair", .fixed = 2},      // the caller's call's
};
constexpr gx::layout kDrawer = gx::lay_out({.first = 0x80009530u, .last = 0x800098CCu}, kDrawerSteps);
constexpr gx::laid<kDrawer> lay;
using step = gx::laid<kDrawer>::id;

// A striped image: 16-column strips while 19 or more columns remain, then
// the rest in one piece. Panel 9 leaves a column undrawn after each strip.
bool draw_striped(u32 n, s32 col, s32 row, u32 base, s32 width, s32 height) {
  lay.run("striped set-up");
  if (base == 0xB55) {
    lay.run("mode 5 test");
    const bool mode5 = g::rds32(kScreenMode) == 5;
    if (mode5) base = 0x391;
    lay.run_if(mode5, "mode 5 base");
  } else {
    lay.skip("mode 5 test", "mode 5 base");
  }
  s32 w = width;
  for (;;) {
    g::charge(3);  // the width's test
    if (w < 19) {
      gx::skips(lay.with("strip") - 3);  // the strip
      gx::pass_end(false, 0, lay.with("strip"));
      break;
    }
    if (!block(lay.site("strip", 3 + 5), col, row, base, 16, height)) return false;
    w -= 16;
    base += 16u * u32(height);
    g::charge(3 + 3);  // the steps and panel 9's test
    if (n == 9) {
      col += 1;
      w -= 1;
    }
    gx::step_if(n == 9, 2);  // panel 9's steps
    col += 16;
    gx::pass_end(true, 1 + 2, lay.with("strip"));  // the column's step and the branch back
  }
  if (!block(lay.site("rest block", 5), col, row, base, w, height)) return false;
  lay.run("striped jump");
  return true;
}

// A one-piece image with its special cases.
// The tests for 0xA7B and 0xA83: the first test, and the second when the
// first fails.
bool pair_tests(step first, step second, u32 base) {
  lay.run(first);
  lay.run_if(base != 0xA7B, second);
  return base == 0xA7B || base == 0xA83;
}

bool draw_whole(u32 n, s32 col, s32 row, u32 base, s32 width, s32 height) {
  lay.run("base");
  if (pair_tests("pair test", "second pair test", base)) {
    if (!block(lay.site("extra block", 5), col + 4, row, 0xA8B, 20, 2)) return false;
  } else {
    lay.skip("extra block");
  }
  // The replacements: the mode's test, then the compares up to the one
  // that matches and its assignment.
  lay.run("mode test");
  if (g::rds32(kScreenMode) == 8) {
    lay.skip("replacements");
  } else {
    static constexpr u32 kFrom[4] = {0xE15, 0xE39, 0xE9C, 0xED2};
    int ran = 0, k = 0;
    while (k < 4 && base != kFrom[k]) ++k;
    ran += 3 * (k < 4 ? k + 1 : 4);
    if (k < 4) ran += k < 3 ? 3 : 1;
    lay.lead("replacements", ran);
    gx::skips(lay.with("replacements") - lay.share("replacements") - ran);
  }
  base = relocated(base);
  lay.run("A15 test");
  if (base == 0xA15) {
    if (!block(lay.site("A15 block", 5), col, row, 0xA15, 13, 2)) return false;
    lay.run("width test");
    if (width == 30) {
      if (!block(lay.site("width-30 block", 5), col + 13, row, 0xA39, 14, 2)) return false;
      lay.run("width-30 jump");
      lay.skip("other blocks");
    } else {
      lay.skip("width-30 block", "width-30 jump");
      lay.lead("other blocks");
      if (!block(lay.site("other blocks", 5), col + 13, row, 0xA2F, 5, 2)) return false;
      if (!block(lay.site("other blocks", 7 + 5), col + 18, row, 0xA39, 14, 2)) return false;
    }
    lay.run("jump on");
    lay.skip("A7B test", "plain block");
  } else {
    lay.skip("A15 block", "jump on");
    if (pair_tests("A7B test", "A83 test", base)) {
      if (!block(lay.site("pair block", 5), col, row, base, 4, 2)) return false;
      lay.run("pair jump");
      lay.skip("plain block");
    } else {
      lay.skip("pair block", "pair jump");
      if (!block(lay.site("plain block", 5), col, row, base, width, height)) return false;
    }
  }
  lay.run("panel 34 test");
  if (n == 34) {
    lay.lead("panel 34 calls");
    if (!block(lay.site("panel 34 calls", 5), col + 10, row, 0x1E41, 2, 3)) return false;
    if (!call5(kFillEntry, lay.site("panel 34 calls", 7 + 5), u32(col + 9), u32(row), 0x1E48, 1, 3)) return false;
  } else {
    lay.skip("panel 34 calls");
  }
  return true;
}

// An empty panel routine at `at`: its return and the empty delay slot, the
// whole of its two words.
void empty_panel(u32 at) {
  gx::exit_stretch(at, at + 4u);
  g::ret();
}

}  // namespace

// The four empty panel routines: entries that draw nothing.
GUEST_ROUTINE(80009510, 80009514) { empty_panel(0x80009510u); }
GUEST_ROUTINE(80009518, 8000951C) { empty_panel(0x80009518u); }
GUEST_ROUTINE(80009520, 80009524) { empty_panel(0x80009520u); }
GUEST_ROUTINE(80009528, 8000952C) { empty_panel(0x80009528u); }

// Panel drawer: a0 column, a1 row, a2 panel number; bit 16 of a2 blanks the
// panel's rectangle first. An entry's own routine gets (column, row, first).
GUEST_ROUTINE(80009530, 800098CC) {
  gx::frame fr(64, 56);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  u32 n = g::r(g::A2);
  lay.run("frame");
  if (n & kPanelBlank) {
    n &= 0xFFFFu;
    const u32 e = panel_entry(n);
    const s32 width = g::rds16(e + PANEL_WIDTH), height = g::rds16(e + PANEL_HEIGHT);
    lay.lead("blanking", 8);
    if (!call5(kFillTile, lay.site("blanking", 8 + 5), u32(col), u32(row), kBlankTile, u32(width), u32(height))) return;
  } else {
    lay.skip("blanking");
  }
  const u32 e = panel_entry(n);
  const u32 routine = g::rd32(e + PANEL_ROUTINE);
  const u32 first = g::rd32(e + PANEL_FIRST);
  const s32 width = g::rds16(e + PANEL_WIDTH), height = g::rds16(e + PANEL_HEIGHT);
  lay.run("entry");
  lay.run("routine test");
  if (routine == 0) {
    lay.skip("tile block test", "own routine");
    if (!draw_striped(n, col, row, first, width, height)) return;
    lay.skip("base", "panel 34 calls");  // the one-piece image
  } else {
    lay.run("tile block test");
    if (routine == kTileBlock) {
      lay.skip("own routine", "striped jump");  // the other ways
      if (!draw_whole(n, col, row, first, width, height)) return;
    } else {
      // The entry draws itself: an indirect call, a3 as it stands.
      g::r(g::A0, u32(col));
      g::r(g::A1, u32(row));
      g::r(g::A2, first);
      g::charge(3);  // the moves
      g::pc(lay.site("own routine", 3));
      if (!g::call_ptr(routine)) return;
      g::charge(2);                                  // the jump to the end
      lay.skip("striped set-up", "panel 34 calls");  // the drawn ways
    }
  }
  lay.run("return");
  fr.pop();
  g::ret();
}

// Width of panel a0.
GUEST_ROUTINE(800098D0, 800098EC) {
  g::pc(0x800098D0u);
  g::r(g::V0, u32(s32(g::rds16(panel_entry(g::r(g::A0)) + PANEL_WIDTH))));
  gx::exit_stretch(0x800098D0u, 0x800098ECu);  // the whole leaf
  g::ret();
}

// Height of panel a0.
GUEST_ROUTINE(800098F0, 8000990C) {
  g::pc(0x800098F0u);
  g::r(g::V0, u32(s32(g::rds16(panel_entry(g::r(g::A0)) + PANEL_HEIGHT))));
  gx::exit_stretch(0x800098F0u, 0x8000990Cu);  // the whole leaf
  g::ret();
}

// Item symbol a2 at (a0, a1): six entries, 2 x 3, from one of two sets.
GUEST_ROUTINE(80009910, 80009970) {
  gx::frame fr(32, 24);
  g::pc(0x80009910u);
  const u32 item = g::r(g::A2);
  const u32 first = 6u * item + (g::rds32(kScreenMode) == 7 ? 5272u : 3966u);
  g::charge(12);
  if (!block(0x80009954u, g::rs(g::A0), g::rs(g::A1), first, 2, 3)) return;
  g::pc(0x8000995Cu);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Image columns a3 .. a3 + count - 1 of panel a2 at (a0, a1); fifth argument
// the column count. Only one-piece panels are drawn. The split between the
// steps is an estimate: 10 words to the routine word, its three tests 3
// each, the text mode's test 5, the four replacements' tests 3, 2, 2 and 2
// and their values 2 each, the window's set-up with its call 21, the close 4.
GUEST_ROUTINE(80009974, 80009A80) {
  constexpr int kTest = 3, kMode = 5, kTests = 9, kValues = 4 * 2, kDraw = 21;
  const u32 count = gx::arg(4);
  gx::frame fr(32, 24);
  g::pc(0x80009974u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 first_col = g::r(g::A3);
  const u32 e = panel_entry(g::r(g::A2));
  const u32 routine = g::rd32(e + PANEL_ROUTINE);
  g::charge(10);
  const int tests = routine == kPanelNone1 ? 1 : routine == kPanelNone0 ? 2 : 3;
  g::charge(kTest * tests);
  if (tests < 3 || routine != kTileBlock) {
    gx::skips(kTest * (3 - tests) + kMode + kTests + kValues + kDraw);
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x800099C0u);
  u32 base = g::rd32(e + PANEL_FIRST);
  g::charge(kMode);
  if (g::rds32(kScreenMode) == 8) {
    gx::skips(kTests + kValues);
  } else {
    // Each test runs up to the match, whose value alone of the four runs.
    static constexpr u32 kFrom[] = {0xE15, 0xE39, 0xE9C, 0xED2};
    int run = 0, values = 0;
    for (u32 from : kFrom) {
      run += run == 0 ? 3 : 2;
      if (base == from) {
        base = relocated(base);
        values = 2;
        break;
      }
    }
    g::charge(run + values);
    gx::skips(kTests - run + kValues - values);
  }
  const s32 width = g::rds16(e + PANEL_WIDTH), height = g::rds16(e + PANEL_HEIGHT);
  g::charge(kDraw - 7);
  g::wr32(fr.sp() + 20, u32(width));
  if (!call5(kWindow, 0x80009A44u, u32(col), u32(row), base + first_col, count, u32(height))) return;
  g::pc(0x80009A4Cu);
  g::charge(4);
  fr.pop();
  g::ret();
}
