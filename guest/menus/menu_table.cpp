// Text-layer menus drawn from tables of 28-byte rows: the full draw of a
// table, the per-frame cursor update (step, blinking label, the row left,
// action and value routines called through their code addresses), the
// rectangle clear and the blink choice.
#include "guest/menus/menus.h"

using namespace menus;

namespace {

// A row routine called through its code address with a0-a3 set.
[[nodiscard]] bool call_row(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, u32 a3) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::r(g::A3, a3);
  g::charge(4);
  g::pc(site);
  return g::call_ptr(routine);
}
// A value routine: its fifth argument goes to sp + 16 of the frame. The
// words of the call after the routine's test: the column and the fifth
// argument (5), the argument moves (4), the call's pair.
constexpr int kValueCallWords = 5 + 4 + 2;
[[nodiscard]] bool call_value(u32 e, u32 site, s32 base, s32 r, u32 step, u32 on_cursor) {
  const u32 routine = g::rd32(e + ROW_VALUE);
  g::charge(3);
  if (routine == 0) {
    gx::skips(kValueCallWords);  // the value routine's call
    return true;
  }
  const s32 col = base + g::rds16(e + ROW_VALUE_COLUMN);
  g::wr32(g::r(g::SP) + 16, g::rd32(e + ROW_VALUE_ARG));
  g::charge(5);
  return call_row(routine, site, u32(col), u32(r), step, on_cursor);
}
[[nodiscard]] bool print_label(u32 e, u32 site, s32 base, s32 r, u32 attr) {
  const s32 col = base + g::rds16(e + ROW_LABEL_COLUMN);
  const u32 text = g::rd32(e + ROW_LABEL);
  g::charge(4);
  return call4(kPrint, site, u32(col), u32(r), text, attr);
}
bool blink_phase_a() {
  const u32 d = g::rd32(kFrameCounter) - g::rd32(kBlinkOrigin);
  g::charge(5);
  return (d & kBlinkBit) != 0;
}

}  // namespace

// Full draw: a0 column base, a1 first row, a2 field width, a3 row count,
// fifth argument the table. Every row blanked, labelled and valued (step 0,
// off the cursor); the cursor goes to row 0.
GUEST_ROUTINE(8002FD70, 8002FE70) {
  const u32 table = gx::arg(4);
  gx::frame fr(48, 44);
  g::charge(1);  // the frame's move
  g::pc(0x8002FD74u);
  const s32 base = g::rs(g::A0), first = g::rs(g::A1), width = g::rs(g::A2), n = g::rs(g::A3);
  g::charge(13);
  // The split between the steps is an estimate, and so are the sites it
  // lays the calls at: the set-up 14, then a row's pass from 0x8002FDA8:
  // the blanking loop's pass (9), the label (10), the value routine's test
  // and call (3 + 11), the count (5); the end 11.
  constexpr int kBlankPass = 6 + 3;
  constexpr int kRowPass = kBlankPass + 10 + 3 + kValueCallWords + 5;
  if (n <= 0) gx::skips(kRowPass);  // no row
  for (s32 i = 0; i < n; ++i) {
    const s32 r = first + i;
    const u32 e = row(table, i);
    if (width <= 0) gx::skips(kBlankPass);  // no column to blank
    for (s32 c = 0; c < width; ++c) {
      if (!call4(kPutTile, 0x8002FDB8u, u32(base + c), u32(r), kBlankChar, kBlankAttr)) return;
      gx::pass_end(c + 1 < width, 3, kBlankPass);
    }
    if (!print_label(e, 0x8002FDECu, base, r, u32(s32(g::rds16(e + ROW_NORMAL))))) return;
    if (!call_value(e, 0x8002FE24u, base, r, 0, 0)) return;
    gx::pass_end(i + 1 < n, 5, kRowPass);
  }
  g::pc(0x8002FE40u);
  g::wr32(kCursor, 0);
  g::charge(11);
  fr.pop();
  g::ret();
}

// Rectangle clear: a0 left column, a1 top row, a2 width, a3 height; blank
// tiles row by row, left to right.
GUEST_ROUTINE(8002FE74, 8002FF08) {
  gx::frame fr(40, 36);
  g::charge(1);  // the frame's move
  g::pc(0x8002FE78u);
  const s32 left = g::rs(g::A0), top = g::rs(g::A1), width = g::rs(g::A2), height = g::rs(g::A3);
  // The split between the steps is an estimate, and so are the sites it
  // lays the calls at: the set-up takes the word the range holds beyond the
  // others. A row's pass from 0x8002FEA8: the columns' test (2), the column
  // loop's pass (9), the count (3).
  g::charge(11 + 1);
  constexpr int kColumnPass = 6 + 3, kRowPass = 2 + kColumnPass + 3;
  if (height <= 0) gx::skips(kRowPass);  // no row
  for (s32 r = top; r < top + height; ++r) {
    g::charge(2);
    if (width <= 0) gx::skips(kColumnPass);  // no column
    for (s32 c = left; c < left + width; ++c) {
      if (!call4(kPutTile, 0x8002FEC0u, u32(c), u32(r), kBlankChar, kBlankAttr)) return;
      gx::pass_end(c + 1 < left + width, 3, kColumnPass);
    }
    gx::pass_end(r + 1 < top + height, 3, kRowPass);
  }
  g::pc(0x8002FEE0u);
  g::charge(9);
  fr.pop();
  g::ret();
}

// Blink choice: v0 = a1 while the cursor's blink is in phase A, else a0.
GUEST_ROUTINE(8002FF0C, 8002FF34) {
  g::pc(0x8002FF0Cu);
  // The branch and its delay slot's move of a0; phase A moves a1 after it.
  const bool a = blink_phase_a();
  g::r(g::V0, a ? g::r(g::A1) : g::r(g::A0));
  g::charge(a ? 4 : 3);
  if (!a) gx::skips(1);  // phase B: the move of a1 after the branch
  g::ret();
}

// Cursor update: a0 column base, a1 first row, a3 row count; fifth argument
// the table, sixth the cursor step, seventh activate, eighth the value step.
GUEST_ROUTINE(8002FF38, 80030124) {
  const u32 table = gx::arg(4);
  const s32 step = s32(gx::arg(5));
  const u32 activate = gx::arg(6);
  const u32 value_step = gx::arg(7);
  gx::frame fr(56, 52);
  g::charge(1);  // the frame's move
  g::pc(0x8002FF3Cu);
  const s32 base = g::rs(g::A0), first = g::rs(g::A1), n = g::rs(g::A3);
  // The split between the steps is an estimate, and so are the sites it
  // lays the calls at: the set-up takes the range's words less the others.
  g::charge(16);
  const s32 old = g::rds32(kCursor);
  s32 cursor = old + step;
  g::wr32(kCursor, u32(cursor));
  g::charge(5);
  // Past either end: row 0 or the last row, never counted modulo the rows.
  if (cursor >= n) {
    cursor = 0;
    g::wr32(kCursor, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the move to row 0
  }
  if (cursor < 0) {
    cursor = n - 1;
    g::wr32(kCursor, u32(cursor));
    g::charge(3);
  } else {
    gx::skips(3);  // the move to the last row
  }
  g::charge(4);
  if (cursor != old) {
    g::wr32(kBlinkOrigin, g::rd32(kFrameCounter));
    g::charge(3);
  } else {
    gx::skips(3);  // the blink's restart
  }
  // A row's pass from 0x8002FFC0: the row's test (6); the cursor row's blink, label, action
  // and value (5 + 10 + 3 + 6 + 3 + 11) and the jump after them (2), or the
  // old row's test (2), label and value (10 + 3 + 11); the count (4).
  constexpr int kCursorRow = 5 + 10 + 3 + 6 + 3 + kValueCallWords + 2;
  constexpr int kOldRow = 10 + 3 + kValueCallWords;
  constexpr int kPass = 6 + kCursorRow + 2 + kOldRow + 4;
  if (n <= 0) gx::skips(kPass);  // no row
  for (s32 i = 0; i < n; ++i) {
    g::pc(0x8002FFC0u);
    const s32 r = first + i;
    const u32 e = row(table, i);
    const s32 now = g::rds32(kCursor);  // a row routine may have moved it
    g::charge(6);
    if (i == now) {
      gx::skips(2 + kOldRow);  // the old row's test and redraw
      const u32 attr = u32(s32(g::rds16(e + (blink_phase_a() ? ROW_BLINK_A : ROW_BLINK_B))));
      if (!print_label(e, 0x8003000Cu, base, r, attr)) return;
      g::pc(0x80030014u);
      const u32 action = g::rd32(e + ROW_ACTION);
      g::charge(3);
      if (action != 0 && activate != 0) {
        // a2 and a3 are left as the print left them.
        g::r(g::A0, u32(base + g::rds16(e + ROW_LABEL_COLUMN)));
        g::r(g::A1, u32(r));
        g::charge(4);
        g::pc(0x80030030u);
        if (!g::call_ptr(action)) return;
      } else {
        gx::skips(6);  // the action's call
      }
      if (!call_value(e, 0x80030068u, base, r, value_step, 1)) return;
      g::charge(2);  // the jump over the old row's redraw
    } else {
      gx::skips(kCursorRow);  // the cursor row's redraw
      g::charge(2);
      if (i == old) {
        if (!print_label(e, 0x800300A0u, base, r, u32(s32(g::rds16(e + ROW_NORMAL))))) return;
        if (!call_value(e, 0x800300D8u, base, r, 0, 0)) return;
      } else {
        gx::skips(kOldRow);  // the old row's redraw
      }
    }
    gx::pass_end(i + 1 < n, 4, kPass);
  }
  g::pc(0x800300F0u);
  g::charge(12);
  fr.pop();
  g::ret();
}
