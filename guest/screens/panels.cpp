// Text-layer panels: ready-drawn tile images of the program data, drawn by
// panel number onto the text layer (whole, striped in 16-column strips, or
// by a routine of their own), the panels' sizes, the 2 x 3 item symbols and
// a horizontal window of a panel's image columns.
#include "guest/flow_steps/flow_steps.h"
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

// The panel drawer's words (232), in the order they lie; the split is an
// estimate, and the drawer's step addresses and call sites are where a
// cursor from its entry, moved on by each step's words run or left out, puts
// them (`flow_steps::cursor`). The frame, the arguments and the blank bit's
// test 15; the blanking 15 (its reads 8 and the fill's call 7); the entry's
// reads 10; the routine's two tests 2 and 4; the entry's own routine 7 (the moves 3, the call's pair 2, the jump
// to the end 2). The striped image: its set-up 3, the base's test 3, the
// mode's test 4 and the replacement 1; a strip's pass (kStripPass: the
// width's test 3, the strip 7, the steps 3, panel 9's test 3 and steps 2, the
// column's 1, the branch back 2); the rest's block 7 and the jump to the end
// 2. The one-piece image (kWholeWords): the base 1, its two tests 3 each and
// the extra block 7; the mode's test 4 and the four replacements (a compare
// 3 each, the assignment with its jump 3, the last 1); the 0xA15 test 3 and
// its side 35 (the first block 7, the width's test 3, the width-30 block
// with its jump 9, the other two blocks 14, the jump on 2); the 0xA7B and
// 0xA83 tests 3 each, their block 7 and jump 2; the plain block 7; panel
// 34's test 3 and its two calls 7 each. The return 12. A block's call is 7
// (its five argument moves and the call's pair). These leave 9 of the
// range's words over; the steps that run once hold them in proportion to
// their words (the strips' pass keeps its own), each share written beside
// its step's words: the frame and the arguments 1, the blanking's reads 1,
// the entry's reads 1, the replacements of the one-piece image 1, its
// width-30 block 1 and other two blocks 1, the block of 0xA7B and 0xA83 1,
// panel 34's calls 1 and the return 1.
using flow_steps::cursor;
enum : int {
  kStripPass = 3 + 7 + 3 + 3 + 2 + 1 + 2,
  kStripedWords = 3 + 3 + 4 + 1 + kStripPass + 7 + 2,
  kRelocationShare = 1,
  kRelocations = 4 + 3 + 3 + 3 + 3 + 3 + 3 + 3 + 1 + kRelocationShare,
  kA15Side = 7 + 3 + 9 + 1 + 14 + 1 + 2,
  kWholeWords = 1 + 3 + 3 + 7 + kRelocations + 3 + kA15Side + 3 + 3 + 7 + 2 + 1 + 7 + 3 + 7 + 7 + 1,
  kOwnRoutine = 7,
  kBlock = 7,
};
// A block of the tile-entry table, its call's site after its five moves.
bool block(cursor& c, s32 col, s32 row, u32 entry, s32 width, s32 height) {
  return screens::block(c.site(5), col, row, entry, width, height);
}
void run_if(cursor& c, bool runs, int n, const g::place& at = g::place()) {
  if (runs)
    c.run(n, at);
  else
    c.left_out(n);
}

// A striped image: 16-column strips while 19 or more columns remain, then
// the rest in one piece. Panel 9 leaves a column undrawn after each strip.
bool draw_striped(cursor& c, u32 n, s32 col, s32 row, u32 base, s32 width, s32 height) {
  c.run(3 + 3);  // the set-up and the base's test
  if (base == 0xB55) {
    c.run(4);  // the mode's test
    const bool mode5 = g::rds32(kScreenMode) == 5;
    if (mode5) base = 0x391;
    run_if(c, mode5, 1);  // the replacement
  } else {
    c.left_out(4 + 1);  // the mode's test, the replacement
  }
  const u32 pass = c.a;
  s32 w = width;
  for (;;) {
    c.a = pass;
    c.run(3);  // the width's test
    if (w < 19) {
      c.left_out(kStripPass - 3);  // the strip
      gx::pass_end(false, 0, kStripPass);
      break;
    }
    if (!block(c, col, row, base, 16, height)) return false;
    w -= 16;
    base += 16u * u32(height);
    c.run(3 + 3);  // the steps and panel 9's test
    if (n == 9) {
      col += 1;
      w -= 1;
    }
    run_if(c, n == 9, 2);  // panel 9's steps
    col += 16;
    gx::pass_end(true, 1 + 2, kStripPass);  // the column's step and the branch back
  }
  if (!block(c, col, row, base, w, height)) return false;
  c.run(2);  // the jump to the end
  return true;
}

// A one-piece image with its special cases.
// The tests for 0xA7B and 0xA83: the first test, and the second when the
// first fails.
bool pair_tests(cursor& c, u32 base) {
  c.run(3);
  run_if(c, base != 0xA7B, 3);  // the 0xA83 test
  return base == 0xA7B || base == 0xA83;
}

bool draw_whole(cursor& c, u32 n, s32 col, s32 row, u32 base, s32 width, s32 height) {
  c.run(1);  // the base
  if (pair_tests(c, base)) {
    if (!block(c, col + 4, row, 0xA8B, 20, 2)) return false;
  } else {
    c.left_out(kBlock);  // the extra block
  }
  // The replacements: the mode's test, then the compares up to the one
  // that matches and its assignment.
  c.run(4);
  if (g::rds32(kScreenMode) == 8) {
    c.left_out(kRelocations - 4);
  } else {
    static constexpr u32 kFrom[4] = {0xE15, 0xE39, 0xE9C, 0xED2};
    int ran = 0, k = 0;
    while (k < 4 && base != kFrom[k]) ++k;
    ran += 3 * (k < 4 ? k + 1 : 4);
    if (k < 4) ran += k < 3 ? 3 : 1;
    c.run(ran + kRelocationShare);
    c.left_out(kRelocations - 4 - ran - kRelocationShare);
  }
  base = relocated(base);
  c.run(3);  // the 0xA15 test
  if (base == 0xA15) {
    if (!block(c, col, row, 0xA15, 13, 2)) return false;
    c.run(3);  // the width's test
    if (width == 30) {
      if (!block(c, col + 13, row, 0xA39, 14, 2)) return false;
      c.run(2 + 1);        // its jump
      c.left_out(1 + 14);  // the other width's two blocks
    } else {
      c.left_out(kBlock + 2 + 1);  // the width-30 block and its jump
      c.run(1);
      if (!block(c, col + 13, row, 0xA2F, 5, 2)) return false;
      if (!block(c, col + 18, row, 0xA39, 14, 2)) return false;
    }
    c.run(2);                                     // the jump on
    c.left_out(3 + 3 + kBlock + 2 + 1 + kBlock);  // the 0xA7B and 0xA83 side, the plain block
  } else {
    c.left_out(kA15Side);
    if (pair_tests(c, base)) {
      if (!block(c, col, row, base, 4, 2)) return false;
      c.run(2 + 1);        // its jump
      c.left_out(kBlock);  // the plain block
    } else {
      c.left_out(kBlock + 2 + 1);  // their block and jump
      if (!block(c, col, row, base, width, height)) return false;
    }
  }
  c.run(3);  // panel 34's test
  if (n == 34) {
    c.run(1);
    if (!block(c, col + 10, row, 0x1E41, 2, 3)) return false;
    if (!call5(kFillEntry, c.site(5), u32(col + 9), u32(row), 0x1E48, 1, 3)) return false;
  } else {
    c.left_out(1 + kBlock + 7);  // panel 34's calls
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
  cursor c{0x80009530u};
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  u32 n = g::r(g::A2);
  c.run(15 + 1);
  if (n & kPanelBlank) {
    n &= 0xFFFFu;
    const u32 e = panel_entry(n);
    const s32 width = g::rds16(e + PANEL_WIDTH), height = g::rds16(e + PANEL_HEIGHT);
    c.run(8 + 1);
    if (!call5(kFillTile, c.site(5), u32(col), u32(row), kBlankTile, u32(width), u32(height))) return;
  } else {
    c.left_out(15 + 1);  // the blanking
  }
  const u32 e = panel_entry(n);
  const u32 routine = g::rd32(e + PANEL_ROUTINE);
  const u32 first = g::rd32(e + PANEL_FIRST);
  const s32 width = g::rds16(e + PANEL_WIDTH), height = g::rds16(e + PANEL_HEIGHT);
  c.run(10 + 1 + 2);
  if (routine == 0) {
    c.left_out(4 + kOwnRoutine);  // the second test, the entry's own routine
    if (!draw_striped(c, n, col, row, first, width, height)) return;
    c.left_out(kWholeWords);  // the one-piece image
  } else {
    c.run(4);
    if (routine == kTileBlock) {
      c.left_out(kOwnRoutine + kStripedWords);  // the other ways
      if (!draw_whole(c, n, col, row, first, width, height)) return;
    } else {
      // The entry draws itself: an indirect call, a3 as it stands.
      g::r(g::A0, u32(col));
      g::r(g::A1, u32(row));
      g::r(g::A2, first);
      c.run(3);
      c.at();
      if (!g::call_ptr(routine)) return;
      c.over(2);
      c.run(2);                                 // the jump to the end
      c.left_out(kStripedWords + kWholeWords);  // the drawn ways
    }
  }
  c.run(10 + 1);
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
