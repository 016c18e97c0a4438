// The direct text window: a rectangle of the 40 x 30 character screen printed
// into through a cursor (tab, newline, wrap at the right edge, scroll at the
// bottom), with strings, decimal and hexadecimal numbers, under an output
// switch that stops the drawing but not the cursor.
#include "guest/text_window/text_window.h"

namespace text_window {
namespace {

s32 h(u32 a) { return g::rds16(a); }
void seth(u32 a, s32 v) { g::wr16(a, u16(v)); }

// The words of a blanking of the window: the test of bottom >= top, a row's
// head (the test of right >= left and the row's base), a cell's pass, a
// row's end (the step and the branch back). The split is an estimate (no
// addresses inside the ranges).
struct blank_words {
  int guard, head, cell, end;
  int all() const { return guard + head + cell + end; }
};

// Blank cells of the window, row by row, left to right.
void blank_window(const blank_words& w) {
  const s32 top = h(kTop), bottom = h(kBottom);
  g::charge(w.guard);
  if (bottom < top) gx::skips(w.head + w.cell + w.end);  // the rows' loop
  for (s32 r = top; r <= bottom; ++r) {
    const s32 left = h(kLeft), right = h(kRight);
    g::charge(w.head);
    if (right < left) gx::skips(w.cell);  // the cells' loop
    for (s32 c = left; c <= right; ++c) {
      g::wr16(cell(c, r), u16(kBlank));
      gx::pass_end(c < right, w.cell, w.cell);
    }
    gx::pass_end(r < bottom, w.end, w.head + w.cell + w.end);
  }
}

// The window and a homed cursor (the edges limited to the screen).
void set_window(s32 left, s32 top, s32 width, s32 height) {
  seth(kLeft, left);
  seth(kTop, top);
  s32 right = s16(left + width - 1);
  if (right >= 40) {
    right = kMaxRight;
    g::charge(1);
  } else {
    gx::skips(1);  // the right edge's limit
  }
  seth(kRight, right);
  s32 bottom = s16(top + height - 1);
  if (bottom >= 30) {
    bottom = kMaxBottom;
    g::charge(1);
  } else {
    gx::skips(1);  // the bottom edge's limit
  }
  seth(kBottom, bottom);
  seth(kCurCol, 0);
  seth(kCurRow, 0);
  seth(kLastCol, h(kRight) - h(kLeft));
  seth(kLastRow, h(kBottom) - h(kTop));
  // 33 words: 29 run on every path, a word for each edge's limit, the
  // return. The split is an estimate (no addresses inside the range).
  g::charge(29);
}

}  // namespace
}  // namespace text_window

using namespace text_window;

// Scroll the window up one row (only while the output switch is on): rows
// top + 1 .. bottom move one row up, the bottom row is blanked. 66 words:
// the switch's test 3 and its own return 2, the rows' test 6, a row's head
// 12 (the test of right >= left, the two rows' bases), a cell's copy 10, a
// row's end 8, the bottom row's test and base 16, a blank cell's pass 7,
// the return. The split is an estimate (no addresses inside the range).
GUEST_ROUTINE(800CF970, 800CFA74) {
  constexpr int kHead = 12, kCopy = 10, kEnd = 8, kRow = kHead + kCopy + kEnd;
  constexpr int kBlankHead = 16, kBlank1 = 7;
  g::charge(3);
  if (h(kSwitch) == 0) {
    gx::skips(6 + kRow + kBlankHead + kBlank1 + 2);  // the scroll and the last return
    g::ret();
    return;
  }
  gx::skips(2);  // the early return
  const s32 top = h(kTop), bottom = h(kBottom);
  g::charge(6);
  if (bottom < top + 1) gx::skips(kRow);  // the rows' loop
  for (s32 r = top + 1; r <= bottom; ++r) {
    const s32 left = h(kLeft), right = h(kRight);
    g::charge(kHead);
    if (right < left) gx::skips(kCopy);  // the cells' loop
    for (s32 c = left; c <= right; ++c) {
      g::wr16(cell(c, r - 1), g::rd16(cell(c, r)));
      gx::pass_end(c < right, kCopy, kCopy);
    }
    gx::pass_end(r < bottom, kEnd, kRow);
  }
  const s32 left = h(kLeft), right = h(kRight), last = h(kBottom);
  g::charge(kBlankHead);
  if (right < left) gx::skips(kBlank1);  // the blank cells' loop
  for (s32 c = left; c <= right; ++c) {
    g::wr16(cell(c, last), u16(kBlank));
    gx::pass_end(c < right, kBlank1, kBlank1);
  }
  g::ret();
}

// Initialise: switch := a0, attribute 0xF000, window columns 1-39, rows 0-29.
GUEST_ROUTINE(800CFA78, 800CFAAC) {
  gx::frame fr(24, 16);
  seth(kSwitch, s32(g::r(g::A0)));
  seth(kAttr, 0xF000);
  g::charge(5);
  if (!gx::call4(kSetWindow, 0x800CFA9Cu, 1, 0, 39, 30)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Set the window (a0 left, a1 top, a2 width, a3 height) and home the cursor.
GUEST_ROUTINE(800CFAB0, 800CFB30) {
  set_window(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3));
  g::ret();
}

// Clear the window (when the switch is on) and home the cursor.
// 40 words: the switch's test 4, the blanking 31, the cursor's home 3, the
// return.
GUEST_ROUTINE(800CFB34, 800CFBD0) {
  constexpr blank_words kWords{.guard = 5, .head = 10, .cell = 8, .end = 8};
  g::charge(4);
  if (h(kSwitch) != 0)
    blank_window(kWords);
  else
    gx::skips(kWords.all());  // the blanking
  seth(kCurRow, 0);
  seth(kCurCol, 0);
  g::charge(3);
  g::ret();
}

// Output switch: a0 negative toggles; switching off blanks the window and
// homes the cursor.
// 47 words: the sign test 3, the toggle 3, the value's test 2, the switch's
// store with its own return 3, the old switch's test 3, the blanking 28,
// the cursor's home and the switch's clear 3, the return.
GUEST_ROUTINE(800CFBD4, 800CFC8C) {
  constexpr blank_words kWords{.guard = 4, .head = 8, .cell = 8, .end = 8};
  s32 v = g::rs(g::A0);
  g::charge(3);
  if (v < 0) {
    v = h(kSwitch) == 0 ? 1 : 0;
    g::charge(3);
  } else {
    gx::skips(3);  // the toggle
  }
  g::charge(2);
  if (v != 0) {
    seth(kSwitch, v);
    g::charge(1);
    gx::skips(3 + kWords.all() + 3 + 2);  // the switching off and its return
    g::ret();
    return;
  }
  gx::skips(3);  // the switch's store and its return
  g::charge(3);
  if (h(kSwitch) != 0)
    blank_window(kWords);
  else
    gx::skips(kWords.all());  // the blanking
  seth(kCurRow, 0);
  seth(kCurCol, 0);
  seth(kSwitch, 0);
  g::charge(3);
  g::ret();
}

// Set the cursor (a0 column, a1 row), limited to the last column and row.
// The split between the steps is an estimate (no addresses inside the
// range): the column's store and test 8 words, its limit's store 2, the
// row's store and test 7, its limit's store 2, the return 2.
GUEST_ROUTINE(800CFC90, 800CFCE0) {
  seth(kCurCol, g::rs(g::A0));
  g::charge(8);
  if (h(kCurCol) > h(kLastCol)) {
    seth(kCurCol, h(kLastCol));
    g::charge(2);
  } else {
    gx::skips(2);  // the column's limit
  }
  seth(kCurRow, g::rs(g::A1));
  g::charge(7);
  if (h(kCurRow) > h(kLastRow)) {
    seth(kCurRow, h(kLastRow));
    g::charge(2);
  } else {
    gx::skips(2);  // the row's limit
  }
  g::ret();
}

// v0 = the cursor row.
GUEST_ROUTINE(800CFCE4, 800CFCEC) {
  g::r(g::V0, u32(h(kCurRow)));
  g::charge(1);
  g::ret();
}

// v0 = the cursor column.
GUEST_ROUTINE(800CFCF0, 800CFCF8) {
  g::r(g::V0, u32(h(kCurCol)));
  g::charge(1);
  g::ret();
}

// Attribute := a0; v0 = the previous one, sign-extended.
GUEST_ROUTINE(800CFCFC, 800CFD08) {
  const s32 prev = h(kAttr);
  seth(kAttr, g::rs(g::A0));
  g::r(g::V0, u32(prev));
  g::charge(2);
  g::ret();
}

// Put one character (a0): tab, newline or a cell at the cursor; wrap past
// the last column, scroll past the last row. 60 words, the scroll's jal at
// +0xD4 and three words after it before the return. The split of the words
// before it is an estimate: the frame and the tab's test 5, the tab's step
// 5 (its jump on included), the newline's test 3 and step 5, the switch's
// test 3, the cell's store 14, the column's advance 3, the wrap's test 4 and
// step 5, the last row's test 4 and the row's limit 2.
GUEST_ROUTINE(800CFD0C, 800CFDF8) {
  gx::frame fr(24, 16);
  const u32 code = g::r(g::A0);
  g::charge(5);
  if (code == kTab) {
    seth(kCurCol, (h(kCurCol) + 8) & 0xFFF8);
    g::charge(5);
    gx::skips(28);  // the newline's test and step, the cell's steps
  } else if (code == kNewline) {
    seth(kCurCol, 0);
    seth(kCurRow, h(kCurRow) + 1);
    g::charge(8);
    gx::skips(25);  // the tab's step, the cell's steps
  } else {
    g::charge(6);
    if (h(kSwitch) != 0) {
      g::wr16(cell(h(kLeft) + h(kCurCol), h(kTop) + h(kCurRow)), u16(u32(h(kAttr)) + code));
      g::charge(14);
    } else {
      gx::skips(14);  // the cell's store
    }
    seth(kCurCol, h(kCurCol) + 1);
    g::charge(3);
    gx::skips(10);  // the tab's and the newline's steps
  }
  g::charge(4);
  if (h(kCurCol) > h(kLastCol)) {
    seth(kCurCol, 0);
    seth(kCurRow, h(kCurRow) + 1);
    g::charge(5);
  } else {
    gx::skips(5);  // the wrap
  }
  g::charge(4);
  if (h(kCurRow) > h(kLastRow)) {
    seth(kCurRow, h(kLastRow));
    g::charge(2);
    if (!g::call(kScroll, 0x800CFDE0u)) return;
  } else {
    gx::skips(4);  // the row's limit and the scroll's call
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Print the zero-terminated string at a0 through the put-character routine.
GUEST_ROUTINE(800CFDFC, 800CFE34) { put_string(kPutChar, 0x800CFE14u); }

// Print a0 in decimal, right-aligned in a field of a1 characters (11 at
// most): the text is built in the frame, then put out. 69 words, the
// put-character routine's jal 59 words in: the frame and the width's test
// 9, its limit 1, the terminator's store and the sign's test 6, the
// negation 1, the index and the digits' test 6, a digit's pass 14 (the two
// divides, the digit's store, the index's step and the value's test 11, the
// index's test and the branch back 3), the minus sign's test 2, its store 4
// or the index's step 1, the spaces' test 5, a space's pass 6, the
// printing (4 and a pass of 5), the restores 3 and the return. The split is
// an estimate (no addresses inside the range but the call's).
GUEST_ROUTINE(800CFE38, 800CFF48) {
  constexpr int kDigitA = 11, kDigitB = 3, kDigit = kDigitA + kDigitB, kMinus = 4, kStep = 1, kSpace = 6;
  gx::frame fr(40, 32);
  const u32 buf = fr.sp() + 16;
  s32 value = g::rs(g::A0);
  s32 width = g::rs(g::A1);
  g::charge(9);
  if (width >= 12) {
    width = 11;
    g::charge(1);
  } else {
    gx::skips(1);  // the width's limit
  }
  if (width < 0) width = 0;  // outside what the callers give: print nothing
  g::wr8(buf + u32(width), 0);
  const s32 neg = value < 0 ? 1 : 0;
  g::charge(6);
  if (neg) {
    value = s32(0u - u32(value));
    g::charge(1);
  } else {
    gx::skips(1);  // the negation
  }
  s32 i = width - 1;
  g::charge(6);
  if (i >= neg) {
    for (;;) {
      g::div(u32(value), 10);  // the digit from HI
      g::wr8(buf + u32(i), u8(0x30 + s32(g::hi())));
      g::div(u32(value), 10);  // the rest from LO
      value = s32(g::lo());
      --i;
      g::charge(kDigitA + 2 * 35);  // the two divides' cycles beyond their words
      if (value == 0) {
        gx::skips(kDigitB);  // the index's test and the branch back
        break;
      }
      const bool again = i >= neg;
      gx::pass_end(again, kDigitB, kDigit);
      if (!again) break;
    }
  } else {
    gx::skips(kDigit);  // the digits' loop
  }
  g::charge(2);
  if (neg) {
    if (i >= 0) g::wr8(buf + u32(i), 0x2D);
    g::charge(kMinus);
    gx::skips(kStep);  // the index's step
  } else {
    ++i;
    g::charge(kStep);
    gx::skips(kMinus);  // the minus sign's store
  }
  g::charge(5);
  if (i <= 0) gx::skips(kSpace);  // the spaces' loop
  for (s32 k = 0; k < i; ++k) {
    g::wr8(buf + u32(k), 0x20);
    gx::counted_pass(u32(k), u32(i), kSpace);
  }
  if (!put_buffer(kPutChar, buf, 0x800CFF24u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Print the a1 lowest hexadecimal digits of a0 (8 at most).
GUEST_ROUTINE(800CFF4C, 800CFFD4) { put_hex(kPutChar, 0x800CFFB0u, false); }
