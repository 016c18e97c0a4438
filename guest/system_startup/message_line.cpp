// The animated message line of the system layer's screens: a string at one
// place of the text page that the timer interrupt steps through an idle or a
// run sequence of frames; with the screens' one-frame animation printer and
// the line of pieces that a message moves along as a progress marker.
#include "guest/system_startup/system_startup.h"

using namespace system_startup;

namespace {

// Copies n words of guest data to the frame (the routines index the copies).
void copy_words(u32 to, u32 from, u32 n) {
  for (u32 k = 0; k < n; ++k) {
    g::wr32(to + 4 * k, g::rd32(from + 4 * k));
    g::loop(5);
  }
}

}  // namespace

// Show: the step prints from now on, starting the sequence anew.
GUEST_ROUTINE(80110AA4, 80110ABC) {
  g::pc(0x80110AA4u);
  g::wr32(kMsgShown, 1);
  g::wr32(kMsgTick, 0);
  g::charge(5);
  g::ret();
}

// Hide: the step stops printing; a frame on the page is erased.
// The split between the steps is an estimate: the frame's two words and the
// flag's five, the erasure's eleven (three loads, the call with its four
// moves, the store), five and the return after it.
GUEST_ROUTINE(80110AC0, 80110B20) {
  gx::frame fr(24, 16);
  g::pc(0x80110AC8u);
  g::wr32(kMsgShown, 0);
  const u32 drawn = g::rd32(kMsgDrawn);
  g::charge(7);
  if (drawn == 1) {
    g::pc(0x80110AE0u);
    const s32 col = g::rds32(kMsgColumn), row = g::rds32(kMsgRow);
    const u32 attr = g::rd32(kMsgAttribute);
    g::charge(3);
    if (!print(0x80110AF8u, col, row, attr, kMsgBlankText)) return;
    g::pc(0x80110B00u);
    g::wr32(kMsgDrawn, 0);
    g::charge(2);
  } else {
    gx::skips(11);  // the erasure: three loads, the call and its moves, the store
  }
  g::pc(0x80110B0Cu);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Query: v0 = the shown flag.
GUEST_ROUTINE(80110B24, 80110B30) {
  g::pc(0x80110B24u);
  g::r(g::V0, g::rd32(kMsgShown));
  gx::exit_stretch(0x80110B24u, 0x80110B30u);
  g::ret();
}

// Select the message number; another number restarts the count.
GUEST_ROUTINE(80110B34, 80110B58) {
  g::pc(0x80110B34u);
  const u32 number = g::r(g::A0);
  g::charge(3);
  if (number != g::rd32(kMsgNumber)) {
    g::wr32(kMsgTick, 0);
    g::charge(2);  // an estimate: the count's address and its store
  } else {
    gx::skips(2);  // the count's reset
  }
  g::pc(0x80110B4Cu);
  g::wr32(kMsgNumber, number);
  g::charge(3);
  g::ret();
}

// Place (a0 column, a1 row, a2 attribute): a new column or row erases the
// old place with the old attribute, drawn or not.
GUEST_ROUTINE(80110B5C, 80110BF0) {
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 attr = g::r(g::A2);
  gx::frame fr(32, 24);
  g::pc(0x80110B70u);
  g::charge(8);
  if (col != g::rds32(kMsgColumn) || row != g::rds32(kMsgRow)) {
    g::pc(0x80110B90u);
    const s32 old_col = g::rds32(kMsgColumn), old_row = g::rds32(kMsgRow);
    const u32 old_attr = g::rd32(kMsgAttribute);
    g::charge(3);
    if (!print(0x80110BB0u, old_col, old_row, old_attr, kMsgBlankText)) return;
    g::pc(0x80110BB8u);
    g::wr32(kMsgDrawn, 0);
    g::charge(1);
  } else {
    gx::skips(10);  // the erasure: three loads, the call and its moves, the store
  }
  g::pc(0x80110BC0u);
  g::wr32(kMsgColumn, u32(col));
  g::wr32(kMsgRow, u32(row));
  g::wr32(kMsgAttribute, attr);
  g::charge(18);
  fr.pop();
  g::ret();
}

// Move by (a0 columns, a1 rows). Refused only when both the new column and
// the new row lie off the screen; otherwise the old place is erased and the
// new one kept within 0-40 each.
GUEST_ROUTINE(80110BF4, 80110CD0) {
  const s32 dx = g::rs(g::A0), dy = g::rs(g::A1);
  gx::frame fr(32, 24);
  g::pc(0x80110C04u);
  g::charge(6);
  if (dx == 0 && dy == 0) {
    g::pc(0x80110CC0u);
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x80110C10u);
  const s32 c = s32(u32(g::rds32(kMsgColumn)) + u32(dx));
  const s32 r = s32(u32(g::rds32(kMsgRow)) + u32(dy));
  g::charge(8);
  if (u32(c) >= 40 && u32(r) >= 30) {
    g::pc(0x80110CC0u);
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x80110C40u);
  const s32 old_col = g::rds32(kMsgColumn), old_row = g::rds32(kMsgRow);
  const u32 attr = g::rd32(kMsgAttribute);
  g::charge(3);
  if (!print(0x80110C58u, old_col, old_row, attr, kMsgBlankText)) return;
  g::pc(0x80110C60u);
  g::wr32(kMsgDrawn, 0);
  g::wr32(kMsgColumn, u32(c < 0 ? 0 : c > 40 ? 40 : c));
  g::wr32(kMsgRow, u32(r < 0 ? 0 : r > 40 ? 40 : r));
  g::charge(14);
  g::pc(0x80110CC0u);
  fr.pop();
  g::ret();
}

// Step, once per timer tick: while shown, the frame of the current sequence
// is printed (the idle sequence only when its frame changed or nothing stands
// at the place); the count goes on in any case.
GUEST_ROUTINE(80110CD4, 80110E58) {
  gx::frame fr(160, 152);
  const u32 idle = fr.sp() + 16, run = fr.sp() + 80;
  g::pc(0x80110CDCu);
  copy_words(idle, kMsgIdleFrames, 16);
  copy_words(run, kMsgRunFrames, 16);

  g::pc(0x80110D40u);
  const u32 shown = g::rd32(kMsgShown);
  g::charge(3);
  if (shown == 1) {
    g::pc(0x80110D50u);
    const s32 tick = g::rds32(kMsgTick);
    const u32 number = g::rd32(kMsgNumber);
    g::charge(4);
    u32 text = 0;
    bool print_it = true;
    if (number == 0) {
      g::pc(0x80110D60u);
      const s32 i = ((tick >> 5) & 8) | ((tick >> 2) & 7);
      g::charge(8);
      if (i == g::rds32(kMsgLastFrame) && g::rd32(kMsgDrawn) != 0) {
        g::charge(4);
        print_it = false;
      } else {
        g::pc(0x80110DA0u);
        g::wr32(kMsgLastFrame, u32(i));
        text = g::rd32(idle + 4 * u32(i));
        g::charge(6);
      }
    } else {
      g::pc(0x80110DC0u);
      s32 i = tick >> 3;
      if (i >= 16) i = 15;
      // A count past 2^31 makes the index negative: it then reads below the
      // copy in the frame, as the program does.
      text = g::rd32(run + 4 * u32(i));
      g::charge(8);
    }
    if (print_it) {
      g::pc(0x80110DF0u);
      const s32 col = g::rds32(kMsgColumn), row = g::rds32(kMsgRow);
      const u32 attr = g::rd32(kMsgAttribute);
      g::charge(3);
      if (!print(0x80110E08u, col, row, attr, text)) return;
      g::pc(0x80110E10u);
      g::wr32(kMsgDrawn, 1);
      g::charge(2);
    }
  }
  g::pc(0x80110E20u);
  g::wr32(kMsgTick, g::rd32(kMsgTick) + 1);
  g::charge(4);
  fr.pop();
  g::ret();
}

// One animation frame: entry (clock AND mask of the table) of frame table a3
// printed at column a0, row a1 with attribute a2. The tables, their masks and
// the table addresses are copied into the frame first.
GUEST_ROUTINE(80110E5C, 8011102C) {
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 attr = g::r(g::A2), table = g::r(g::A3);
  const u32 clock = gx::arg(4);
  gx::frame fr(216, 212);
  const u32 ta = fr.sp() + 16, tb = fr.sp() + 48, tc = fr.sp() + 80, trun = fr.sp() + 112;
  const u32 masks = fr.sp() + 176, tables = fr.sp() + 192;
  g::pc(0x80110E6Cu);
  g::charge(8);
  copy_words(ta, kFrameTableA, 8);
  copy_words(tb, kFrameTableB, 8);
  copy_words(tc, kFrameTableC, 8);
  copy_words(trun, kMsgRunFrames, 16);
  copy_words(masks, kFrameTableMasks, 4);
  g::pc(0x80110FC0u);
  g::wr32(tables + 0, ta);
  g::wr32(tables + 4, tb);
  g::wr32(tables + 8, tc);
  g::wr32(tables + 12, trun);
  g::charge(8);

  // Guest words only: a table number outside 0-3 reads other frame words.
  g::pc(0x80110FE0u);
  const u32 i = clock & g::rd32(masks + 4 * table);
  const u32 text = g::rd32(g::rd32(tables + 4 * table) + 4 * i);
  g::charge(10);
  if (!print(0x80111010u, col, row, attr, text)) return;
  g::pc(0x80111018u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// A line of a2 pieces from (a0, a1) in direction a3 (0 right, 1 down, 2
// left, 3 up), ending early at the screen's edge; the start is printed
// without a test.
GUEST_ROUTINE(80111030, 80111128) {
  const s32 col0 = g::rs(g::A0), row0 = g::rs(g::A1), pieces = g::rs(g::A2);
  const u32 dir = g::r(g::A3);
  gx::frame fr(48, 40);
  g::pc(0x80111048u);
  g::charge(10);
  s32 dc = 0, dr = 0;  // any other direction sets no step
  switch (dir) {
    case 0:
      dc = 1;
      break;
    case 1:
      dr = 1;
      break;
    case 2:
      dc = -1;
      break;
    case 3:
      dr = -1;
      break;
    default:
      break;
  }
  g::charge(6);
  if (pieces > 0) {
    s32 c = col0, r = row0;
    for (s32 count = 0;;) {
      if (!print(0x801110ACu, c, r, 0x8000u, kLinePieceText)) return;
      g::pc(0x801110B4u);
      c = s32(u32(c) + u32(dc));
      r = s32(u32(r) + u32(dr));
      g::charge(6);
      if (u32(c) >= 40 || u32(r) >= 30) break;
      if (++count >= pieces) break;
      g::loop(3);
    }
  }
  g::pc(0x80111110u);
  g::charge(2);
  fr.pop();
  g::ret();
}
