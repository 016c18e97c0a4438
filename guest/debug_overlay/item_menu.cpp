// The scrolling item menu of the debug overlay, in two variants with their
// own state (A: the debug menu, B: the installed pages): a window of rows
// over a ring of item records with live values, moved by the second input's
// up and down buttons and acting through the items' routines; plus the
// block blank and the two openers of the object viewer.
#include "guest/debug_overlay/debug_overlay.h"

using namespace debug_overlay;

namespace {

struct variant {
  u32 sel, first;
  bool b;
};
constexpr variant kA{kMenuASel, kMenuAFirst, false};
constexpr variant kB{kMenuBSel, kMenuBFirst, true};

// The split between the steps of every routine here is an estimate (no
// address inside them is given): the block blank's height test 2 words, its
// moves and the row's start 5, a row's pass 17 (the width's test 2, the
// column's start 1, the cells' loop 10, the row's step and branch back 4), a
// cell's pass 10 (the four arguments, the call's pair, the step and branch
// back); the row drawing's test and start 3, a row's pass 45 in variant A
// and 37 in B (the index 5 with its wrap 1, the item 5, A's hidden label 9,
// the attribute 6 with its two arms of 1, the print 7, the value's test 3
// and its call 5 in A, 6 in B, the step and branch back 4); the step's up
// move 22, its down move 25, the actions 14 in A and 32 in B.
constexpr int kRowWordsA = 45, kRowWordsB = 37;
int row_words(const variant& v) { return v.b ? kRowWordsB : kRowWordsA; }

// The calls of these steps stand where those words lay them; each step is
// handed the address of its first word.
constexpr int kBlankWords = 2 + 5 + 17;

// The blank cell over a width x height block, row by row, left to right.
bool blank_block(s32 col, s32 row, s32 width, s32 height, u32 at) {
  const u32 site = at + 4 * (2 + 5 + 2 + 1 + 4);  // a cell's call after its four moves
  g::charge(2);
  if (height <= 0) {
    gx::skips(5 + 17);  // the moves and the rows
    return true;
  }
  g::charge(5);
  for (s32 r = 0; r < height; ++r) {
    g::charge(2);
    if (width <= 0) {
      gx::skips(1 + 10);  // the cells
    } else {
      g::charge(1);
      for (s32 c = 0; c < width; ++c) {
        if (!gx::call4(kPutTile, site, u32(col + c), u32(row + r), kBlankChar, ATTR_TEXT)) return false;
        gx::pass_end(c + 1 < width, 4, 10);
      }
    }
    gx::pass_end(r + 1 < height, 4, 17);
  }
  return true;
}

// Every row of the window: the label (the hidden text for a variant-A item
// hidden outside the pause), highlighted on the selection, then the value.
bool draw_rows(const variant& v, s32 left, s32 top, s32 rows, s32 count, u32 table, u32 at) {
  // The print after the index, the item, A's hidden label, the attribute,
  // the print's first word and its four moves; the value's call after the
  // value's test and its moves.
  const u32 site = at + 4 * u32(3 + 5 + 1 + 5 + (v.b ? 0 : 9) + 6 + 1 + 4);
  const u32 value_site = site + 8 + 4 * u32(3 + (v.b ? 4 : 3));
  g::charge(3);
  if (rows <= 0) gx::skips(row_words(v));  // the rows
  for (s32 r = 0; r < rows; ++r) {
    s32 index = g::rds32(v.first) + r;
    g::charge(5);
    if (index > count - 1) {
      index -= count;
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap
    }
    const u32 item = table + kItemSize * u32(index);
    u32 label = g::rd32(item + ITEM_LABEL);
    g::charge(5);
    if (!v.b) {
      g::charge(3);
      if (g::rd32(item + ITEM_WORD) == 0) {
        gx::skips(4 + 2);  // the pause's test and the hidden text
      } else {
        g::charge(4);
        if (g::rds16(kPause) == 0) {
          label = kHiddenLabel;
          g::charge(2);
        } else {
          gx::skips(2);  // the hidden text
        }
      }
    }
    const u32 attr = index == g::rds32(v.sel) ? ATTR_SELECTED : ATTR_LABEL;
    g::charge(5);
    gx::skips(1);  // the other attribute
    g::charge(1);
    if (!gx::call4(kPrint, site, u32(left + g::rds16(item + ITEM_LABEL_COL)), u32(top + r), label, attr)) return false;
    const u32 value = g::rd32(item + ITEM_VALUE);
    g::charge(3);
    if (value != 0) {
      g::r(g::A0, u32(left + g::rds16(item + ITEM_VALUE_COL)));
      g::r(g::A1, u32(top + r));
      if (v.b) g::r(g::A2, g::rd32(item + ITEM_WORD));
      g::charge(v.b ? 4 : 3);
      g::pc(value_site);
      if (!g::call_ptr(value)) return false;
    } else {
      gx::skips(v.b ? 6 : 5);  // the value's call
    }
    if (r + 1 < rows)
      gx::loop_pass(4, row_words(v));
    else
      g::charge(4);
  }
  return true;
}

// The redraw routine's body: a0 left, a1 top, a2 rows, a3 count, stack +16 table.
void redraw(const variant& v, u32 at) {
  const u32 table = gx::arg(4);
  gx::frame fr(40, 32);
  g::charge(10);  // the frame, its kept registers and the arguments' moves
  if (!draw_rows(v, g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), table, at + 4 * 10)) return;
  g::charge(8);  // the reloads
  fr.pop();
  g::ret();
}

// Open: blank, state reset, rows drawn.
void open(const variant& v, u32 at) {
  const s32 left = g::rs(g::A0), top = g::rs(g::A1), width = g::rs(g::A2), rows = g::rs(g::A3);
  const s32 count = gx::arg(4);
  const u32 table = gx::arg(5);
  gx::frame fr(56, 48);
  g::charge(8);  // the frame, its kept registers and the stack arguments
  if (!blank_block(left, top, width, rows, at + 4 * 8)) return;
  g::wr32(v.sel, 0);
  g::wr32(v.first, 0);
  g::charge(3);
  if (!draw_rows(v, left, top, rows, count, table, at + 4 * (8 + kBlankWords + 3))) return;
  g::charge(7);  // the reloads
  fr.pop();
  g::ret();
}

// One step: blank, rows drawn with the state before this step's buttons,
// up and down moves, the actions; variant B answers the leave button.
void step(const variant& v, u32 at) {
  const u32 actions = at + 4 * u32(11 + kBlankWords + 3 + row_words(v) + 22 + 25);
  const s32 left = g::rs(g::A0), top = g::rs(g::A1), width = g::rs(g::A2), rows = g::rs(g::A3);
  const s32 count = gx::arg(4);
  const u32 table = gx::arg(5);
  gx::frame fr(56, 48);
  g::charge(11);  // the frame, its kept registers and the stack arguments
  if (!blank_block(left, top, width, rows, at + 4 * 11)) return;
  if (!draw_rows(v, left, top, rows, count, table, at + 4 * (11 + kBlankWords))) return;
  // A wrap's value: 1 word where the test finds it, left out where not.
  auto wrap = [](bool taken) { gx::step_if(taken, 1); };
  g::charge(5);
  if (g::rd16(kP2Repeat) & BTN_UP) {
    const s32 sel = g::rds32(v.sel);
    g::charge(6);
    if (sel == g::rds32(v.first)) {
      s32 f = sel - 1;
      g::charge(3);
      wrap(f < 0);
      if (f < 0) f = count - 1;
      g::wr32(v.first, u32(f));
      g::charge(1);
    } else {
      gx::skips(5);  // the scroll
    }
    s32 s = g::rds32(v.sel) - 1;
    g::charge(4);
    wrap(s < 0);
    if (s < 0) s = count - 1;
    g::wr32(v.sel, u32(s));
    g::charge(1);
  } else {
    gx::skips(17);  // the up move
  }
  g::charge(5);
  if (g::rd16(kP2Repeat) & BTN_DOWN) {
    s32 last = g::rds32(v.first) + rows - 1;
    g::charge(6);
    wrap(last >= count);
    if (last >= count) last -= count;
    g::charge(3);
    if (g::rds32(v.sel) == last) {
      s32 f = g::rds32(v.first) + 1;
      g::charge(3);
      wrap(f == count);
      if (f == count) f = 0;
      g::wr32(v.first, u32(f));
      g::charge(1);
    } else {
      gx::skips(5);  // the scroll
    }
    s32 s = g::rds32(v.sel) + 1;
    g::charge(3);
    wrap(s == count);
    if (s == count) s = 0;
    g::wr32(v.sel, u32(s));
    g::charge(1);
  } else {
    gx::skips(20);  // the down move
  }
  auto item = [&] { return table + kItemSize * g::rd32(v.sel); };
  if (!v.b) {
    g::charge(5);
    if (g::rd16(kP2New) & BTN_ACTION) {
      g::charge(7);
      g::pc(actions + 4 * (5 + 7));  // the action's jalr
      if (!g::call_ptr(g::rd32(item() + ITEM_ACTION))) return;
    } else {
      gx::skips(9);  // the action's call
    }
  } else {
    g::charge(5);
    if (g::rd16(kP2Repeat) & BTN_B) {
      g::r(g::A0, g::rd32(item() + ITEM_WORD));
      g::r(g::A1, 1);
      g::charge(8);
      g::pc(actions + 4 * (5 + 8));  // the action's jalr
      if (!g::call_ptr(g::rd32(item() + ITEM_ACTION))) return;
    } else {
      gx::skips(10);  // the action's call
    }
    g::charge(5);
    if (g::rd16(kP2Repeat) & BTN_A) {
      g::r(g::A0, g::rd32(item() + ITEM_WORD));
      g::r(g::A1, 0);
      g::charge(8);
      g::pc(actions + 4 * (5 + 10 + 5 + 8));  // the action's jalr
      if (!g::call_ptr(g::rd32(item() + ITEM_ACTION))) return;
    } else {
      gx::skips(10);  // the action's call
    }
    g::r(g::V0, (g::rd16(kP2Repeat) & BTN_ACTION) ? 1 : 0);
    g::charge(2);
  }
  g::charge(10);  // the reloads
  fr.pop();
  g::ret();
}

// A viewer opener: viewer bit on, the debug area blanked, the list built.
// Straight from `first` to `last`: the frame and the flag's set, the first
// call's arguments (the last in its delay slot) up to its jal at `site`, the
// block's arguments, the two calls back to back, then the exit.
struct viewer_opener {
  u32 first, site, last, builder;
};
void viewer_open(const viewer_opener& o) {
  gx::frame fr(24, 16);
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) | FL_VIEWER);
  gx::stretch(o.first, o.site - 4);
  g::r(g::A0, 1);
  g::r(g::A1, 9);
  if (!g::call(kInfoBlank, o.site)) return;
  gx::stretch(o.site + 8, o.site + 12);
  g::r(g::A0, 1);
  g::r(g::A1, 12);
  g::r(g::A2, 16);
  g::r(g::A3, 4);
  if (!g::call(kBlankBlock, o.site + 16)) return;
  if (!g::call(o.builder, o.site + 24)) return;
  fr.pop();
  gx::exit_stretch(o.site + 32, o.last);
  g::ret();
}

}  // namespace

// Clear the debug area and start the object viewer on its first list.
GUEST_ROUTINE(800D0A00, 800D0A48) {
  viewer_open({.first = 0x800D0A00u, .site = 0x800D0A18u, .last = 0x800D0A48u, .builder = kListKindA});
}

// The same with the second list.
GUEST_ROUTINE(800D0A4C, 800D0A94) {
  viewer_open({.first = 0x800D0A4Cu, .site = 0x800D0A64u, .last = 0x800D0A94u, .builder = kListKindB});
}

// Blank a block: a0 column, a1 row, a2 width, a3 height.
GUEST_ROUTINE(800D0A98, 800D0B2C) {
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), width = g::rs(g::A2), height = g::rs(g::A3);
  gx::frame fr(40, 36);
  g::charge(6);  // the frame and its kept registers
  if (!blank_block(col, row, width, height, 0x800D0A98u + 4 * 6)) return;
  g::charge(6);  // the reloads
  fr.pop();
  g::ret();
}

// Variant A: the rows with the current state.
GUEST_ROUTINE(800D0B30, 800D0C3C) { redraw(kA, 0x800D0B30u); }
// Variant A: open.
GUEST_ROUTINE(800D0C40, 800D0DAC) { open(kA, 0x800D0C40u); }
// Variant A: one step.
GUEST_ROUTINE(800D0DB0, 800D101C) { step(kA, 0x800D0DB0u); }
// Variant B: the rows with the current state.
GUEST_ROUTINE(800D1020, 800D110C) { redraw(kB, 0x800D1020u); }
// Variant B: open.
GUEST_ROUTINE(800D1110, 800D125C) { open(kB, 0x800D1110u); }
// Variant B: one step; v0 = 1 when the leave button is seen.
GUEST_ROUTINE(800D1260, 800D14F4) { step(kB, 0x800D1260u); }
