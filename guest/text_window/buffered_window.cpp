// The buffered text window: text goes into a 16 x 16 cell buffer in RAM with
// its own cursor, tab, newline, wrap and scroll, and is copied onto (or
// blanked from) its place on the text layer when the owner asks.
#include "guest/text_window/text_window.h"

namespace text_window {
namespace {

s32 w(u32 a) { return g::rds32(a); }
void setw(u32 a, s32 v) { g::wr32(a, u32(v)); }

// Buffer and screen cells are only touched inside the buffer and inside the
// 40 x 30 screen (a window with a negative corner or size lies outside what
// the program sets; its cells outside are skipped).
bool in_buffer(s32 row, s32 col) { return row >= 0 && row < kBufCells && col >= 0 && col < kBufCells; }
bool on_screen(s32 col, s32 row) { return col >= 0 && col <= kMaxRight && row >= 0 && row <= kMaxBottom; }

// The words of a walk over the window's rows and columns: a row's head
// `head` (the last column's read and test, the row's bases), a cell's pass
// `cell`, a row's end `end` (the step, the test and the branch back). The
// split is an estimate (no addresses inside the ranges).
struct walk_words {
  int head, cell, end;
  int row() const { return head + cell + end; }
};

// Every screen cell of the window, last row and last column first.
void screen_walk(bool copy, const walk_words& w) {
  const s32 last_row = text_window::w(kBufLastRow);
  if (last_row < 0) gx::skips(w.row());  // the rows' loop
  for (s32 r = last_row; r >= 0; --r) {
    const s32 last_col = text_window::w(kBufLastCol);
    g::charge(w.head);
    if (last_col < 0) gx::skips(w.cell);  // the cells' loop
    for (s32 c = last_col; c >= 0; --c) {
      const s32 col = text_window::w(kBufLeft) + c, row = text_window::w(kBufTop) + r;
      if (on_screen(col, row) && in_buffer(r, c)) g::wr16(cell(col, row), copy ? g::rd16(buf_cell(r, c)) : u16(kBlank));
      gx::pass_end(c > 0, w.cell, w.cell);
    }
    gx::pass_end(r > 0, w.end, w.row());
  }
}

// Buffer rows 1 .. last move one row up; the last row is blanked. The set-up
// and the first row's test 4, a row's head 6, a cell's copy 8, a row's end 6,
// the last row's head 10, a blank cell's pass 6 (an estimate, as above).
void scroll() {
  constexpr int kHead = 6, kCopy = 8, kEnd = 6, kRow = kHead + kCopy + kEnd, kBlankHead = 10, kBlank1 = 6;
  const s32 last_row = w(kBufLastRow);
  g::charge(4);
  if (last_row < 1) gx::skips(kRow);  // the rows' loop
  for (s32 t = 1; t <= last_row; ++t) {
    const s32 last = w(kBufLastCol);
    g::charge(kHead);
    if (last < 0) gx::skips(kCopy);  // the cells' loop
    for (s32 c = last; c >= 0; --c) {
      if (in_buffer(t, c)) g::wr16(buf_cell(t - 1, c), g::rd16(buf_cell(t, c)));
      gx::pass_end(c > 0, kCopy, kCopy);
    }
    gx::pass_end(t < last_row, kEnd, kRow);
  }
  const s32 last_col = w(kBufLastCol);
  g::charge(kBlankHead);
  if (last_col < 0) gx::skips(kBlank1);  // the blank cells' loop
  for (s32 c = 0; c <= last_col; ++c) {
    if (in_buffer(w(kBufLastRow), c)) g::wr16(buf_cell(w(kBufLastRow), c), u16(kBlank));
    gx::pass_end(c < last_col, kBlank1, kBlank1);
  }
}

}  // namespace
}  // namespace text_window

using namespace text_window;

// Initialise: attribute 0xF000, a 16 x 16 window at column 0, row 0, the
// buffer blanked.
GUEST_ROUTINE(800CFFD8, 800D0010) {
  gx::frame fr(24, 16);
  setw(kBufAttr, 0xF000);
  g::charge(3);
  if (!gx::call4(kBufSetWindow, 0x800CFFF4u, 0, 0, 16, 16)) return;
  if (!g::call(kBufClear, 0x800CFFFCu)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Set the window (a0 left, a1 top, a2 width, a3 height; 16 x 16 at most, the
// screen's edges limit right and bottom) and home the cursor.
GUEST_ROUTINE(800D0014, 800D009C) {
  const s32 left = g::rs(g::A0), top = g::rs(g::A1);
  s32 width = g::rs(g::A2), height = g::rs(g::A3);
  setw(kBufLeft, left);
  setw(kBufTop, top);
  if (width >= 17) width = 16;
  if (height >= 17) height = 16;
  s32 right = left + width - 1;
  if (right >= 40) right = kMaxRight;
  setw(kBufRight, right);
  s32 bottom = top + height - 1;
  if (bottom >= 30) bottom = kMaxBottom;
  setw(kBufBottom, bottom);
  setw(kBufCurCol, 0);
  setw(kBufCurRow, 0);
  setw(kBufLastCol, w(kBufRight) - w(kBufLeft));
  setw(kBufLastRow, w(kBufBottom) - w(kBufTop));
  g::charge(33);
  g::ret();
}

// Copy the window's buffer cells onto the text layer.
// 33 words: the last row's read and test 4, a row's head 7 (the buffer
// row's base besides the screen row's), a cell's copy 14, a row's end 4, the
// end 2, the return.
GUEST_ROUTINE(800D00A0, 800D0120) {
  g::charge(4);
  screen_walk(true, {.head = 7, .cell = 14, .end = 4});
  g::charge(2);
  g::ret();
}

// Blank the window's area on the text layer (the buffer stays).
// 27 words: the last row's read and test 4, a row's head 4, a cell's blank
// 11, a row's end 4, the end 2, the return.
GUEST_ROUTINE(800D0124, 800D018C) {
  g::charge(4);
  screen_walk(false, {.head = 4, .cell = 11, .end = 4});
  g::charge(2);
  g::ret();
}

// Blank the window's buffer cells and home the cursor.
// 26 words: the last row's read and test 4, a row's head 6, a cell's pass
// 6, a row's end 4, the cursor's home 4, the return. The split is an
// estimate (no addresses inside the range).
GUEST_ROUTINE(800D0190, 800D01F4) {
  constexpr int kHead = 6, kCell = 6, kEnd = 4;
  g::charge(4);
  const s32 last_row = w(kBufLastRow);
  if (last_row < 0) gx::skips(kHead + kCell + kEnd);  // the rows' loop
  for (s32 r = last_row; r >= 0; --r) {
    const s32 last_col = w(kBufLastCol);
    g::charge(kHead);
    if (last_col < 0) gx::skips(kCell);  // the cells' loop
    for (s32 c = last_col; c >= 0; --c) {
      if (in_buffer(r, c)) g::wr16(buf_cell(r, c), u16(kBlank));
      gx::pass_end(c > 0, kCell, kCell);
    }
    gx::pass_end(r > 0, kEnd, kHead + kCell + kEnd);
  }
  setw(kBufCurRow, 0);
  setw(kBufCurCol, 0);
  g::charge(4);
  g::ret();
}

// Attribute := a0; v0 = the previous one.
GUEST_ROUTINE(800D01F8, 800D0204) {
  const u32 prev = g::rd32(kBufAttr);
  g::wr32(kBufAttr, g::r(g::A0));
  g::r(g::V0, prev);
  gx::exit_stretch(0x800D01F8u, 0x800D0204u);
  g::ret();
}

// Scroll the window's buffer cells up one row. 44 words: the scroll's,
// the end 2 and the return.
GUEST_ROUTINE(800D0208, 800D02B4) {
  scroll();
  g::charge(2);
  g::ret();
}

// Put one character (a0) into the buffer at the cursor: tab, newline or a
// cell; wrap past the last column, scroll past the last row. 90 words: the
// code's tests 6, the tab's step 5, the newline's 6, the cell's store and
// the column's advance 13 (each step with its jump on), the wrap's test 4
// and step 5, the last row's test 4, the row's limit 3 and the scroll (40,
// inline), the end 2 and the return. The split is an estimate (no
// addresses inside the range).
GUEST_ROUTINE(800D02B8, 800D041C) {
  constexpr int kTabStep = 5, kNewlineStep = 6, kCellStep = 13, kWrap = 5, kLimit = 3, kScroll = 40;
  const u32 code = g::r(g::A0);
  g::charge(6);
  if (code == kTab) {
    setw(kBufCurCol, s32((u32(w(kBufCurCol)) + 8u) & ~7u));
    g::charge(kTabStep);
    gx::skips(kNewlineStep + kCellStep);  // the other codes' steps
  } else if (code == kNewline) {
    setw(kBufCurCol, 0);
    setw(kBufCurRow, w(kBufCurRow) + 1);
    g::charge(kNewlineStep);
    gx::skips(kTabStep + kCellStep);  // the other codes' steps
  } else {
    const s32 row = w(kBufCurRow), col = w(kBufCurCol);
    if (in_buffer(row, col)) g::wr16(buf_cell(row, col), u16((code & 0xFFFFu) + g::rd32(kBufAttr)));
    setw(kBufCurCol, w(kBufCurCol) + 1);
    g::charge(kCellStep);
    gx::skips(kTabStep + kNewlineStep);  // the tab's and the newline's steps
  }
  g::charge(4);
  if (w(kBufCurCol) > w(kBufLastCol)) {
    setw(kBufCurCol, 0);
    setw(kBufCurRow, w(kBufCurRow) + 1);
    g::charge(kWrap);
  } else {
    gx::skips(kWrap);  // the wrap
  }
  g::charge(4);
  if (w(kBufCurRow) > w(kBufLastRow)) {
    setw(kBufCurRow, w(kBufLastRow));
    g::charge(kLimit);
    scroll();
  } else {
    gx::skips(kLimit + kScroll);  // the row's limit and the scroll
  }
  g::charge(2);
  g::ret();
}

// Put the zero-terminated string at a0.
GUEST_ROUTINE(800D0420, 800D0458) { put_string(kBufPutChar, 0x800D0438u); }

// Put the a1 lowest hexadecimal digits of a0 (8 at most), built in the frame.
GUEST_ROUTINE(800D045C, 800D04E4) { put_hex(kBufPutChar, 0x800D04C0u, true); }
