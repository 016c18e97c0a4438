// The animated message line of the system layer's screens: a string at one
// place of the text page that the timer interrupt steps through an idle or a
// run sequence of frames; with the screens' one-frame animation printer and
// the line of pieces that a message moves along as a progress marker.
#include "guest/system_startup/system_startup.h"

using namespace system_startup;

namespace {

// Copies n words of guest data to the frame (the routines index the copies):
// the loop's set-up (the two addresses and the end) `setup` words, a pass of
// 5 (the load, the store, the step, the branch back and its delay slot).
void copy_words(u32 to, u32 from, u32 n, int setup) {
  g::charge(setup);
  for (u32 k = 0; k < n; ++k) {
    g::wr32(to + 4 * k, g::rd32(from + 4 * k));
    gx::counted_pass(k, n, 5);
  }
}

// A new column or row of the move limited to 0-40: the test below 0 2, its
// side (the store of 0, the jump past the other limit) 3, the test above 40 3
// and its store of 40 1; each path declares what it leaves out.
s32 limited(s32 v) {
  g::charge(2);
  if (v < 0) {
    g::charge(3);
    gx::skips(3 + 1);  // the test above 40 and its store
    return 0;
  }
  gx::skips(3);  // the store of 0 and its jump
  g::charge(3);
  if (v > 40) {
    g::charge(1);
    return 40;
  }
  gx::skips(1);  // the store of 40
  return v;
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
  g::wr32(kMsgShown, 0);
  const u32 drawn = g::rd32(kMsgDrawn);
  g::charge(7);
  if (drawn == 1) {
    const s32 col = g::rds32(kMsgColumn), row = g::rds32(kMsgRow);
    const u32 attr = g::rd32(kMsgAttribute);
    g::charge(3);
    if (!print(0x80110AF8u, col, row, attr, kMsgBlankText)) return;
    g::wr32(kMsgDrawn, 0);
    g::charge(2);
  } else {
    gx::skips(11);  // the erasure: three loads, the call and its moves, the store
  }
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
  g::charge(8);
  if (col != g::rds32(kMsgColumn) || row != g::rds32(kMsgRow)) {
    const s32 old_col = g::rds32(kMsgColumn), old_row = g::rds32(kMsgRow);
    const u32 old_attr = g::rd32(kMsgAttribute);
    g::charge(3);
    if (!print(0x80110B98u, old_col, old_row, old_attr, kMsgBlankText)) return;
    g::wr32(kMsgDrawn, 0);
    g::charge(1);
  } else {
    gx::skips(10);  // the erasure: three loads, the call and its moves, the store
  }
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
  // The split of the 56 words is an estimate: the frame 2, the zero test 4
  // (the row's half 2 left out when the column moves), the new place 8, the
  // bound test 6 (the row's half 3 left out when the column lies inside),
  // the erasure 11 (three loads, the call with its moves, the store), each
  // limit 9 (below 0: its store of 0 and the jump past the other limit 3;
  // above 40: its test 3 and its store of 40 1), the stores 4, the return 3.
  constexpr int kMove = 8 + 6 + 11 + 2 * 9 + 4;
  const s32 dx = g::rs(g::A0), dy = g::rs(g::A1);
  gx::frame fr(32, 24);
  // The return at 0x80110CC0, where the refused and the unmoved calls join.
  const auto leave = [&fr] {
    g::charge(1);
    fr.pop();
    g::ret();
  };
  g::charge(2 + 2);
  if (dx == 0) {
    g::charge(2);
    if (dy == 0) {
      gx::skips(kMove);  // the move
      return leave();
    }
  } else {
    gx::skips(2);  // the row's half of the zero test
  }
  const s32 c = s32(u32(g::rds32(kMsgColumn)) + u32(dx));
  const s32 r = s32(u32(g::rds32(kMsgRow)) + u32(dy));
  g::charge(8 + 3);
  if (u32(c) >= 40) {
    g::charge(3);
    if (u32(r) >= 30) {
      gx::skips(11 + 2 * 9 + 4);  // the erasure, the limits and the stores
      return leave();
    }
  } else {
    gx::skips(3);  // the row's half of the bound test
  }
  const s32 old_col = g::rds32(kMsgColumn), old_row = g::rds32(kMsgRow);
  const u32 attr = g::rd32(kMsgAttribute);
  g::charge(3);
  if (!print(0x80110C58u, old_col, old_row, attr, kMsgBlankText)) return;
  g::wr32(kMsgDrawn, 0);
  g::charge(2);
  g::wr32(kMsgColumn, u32(limited(c)));
  g::wr32(kMsgRow, u32(limited(r)));
  g::charge(4);
  leave();
}

// Step, once per timer tick: while shown, the frame of the current sequence
// is printed (the idle sequence only when its frame changed or nothing stands
// at the place); the count goes on in any case.
GUEST_ROUTINE(80110CD4, 80110E58) {
  // The split of the 98 words is an estimate: the frame 3, the two copies 9
  // each, the shown test 4, the loads and the number's test 6, the idle
  // side 30 (the index 12, the repeat test 4 whose flag half 2 is left out
  // when the index differs, the store and the load 11, the jump past the run
  // side 3), the run side 12 (the limit's store of 15 1 of them), the print
  // 15 (the loads 7, the call with its moves, the store), the count 6, the
  // return 4. Each step's estimate holds its share of the range's words no
  // step names; the call's site lies where these words put it.
  constexpr int kLoads = 6, kIdle = 12 + 4 + 11 + 3, kRun = 12, kPrint = 7 + 6 + 2,
                kShown = kLoads + kIdle + kRun + kPrint;
  static_assert(3 + 2 * (4 + 5) + 4 + kShown + 6 + 2 + 2 == gx::words(0x80110CD4u, 0x80110E58u));
  gx::frame fr(160, 152);
  const u32 idle = fr.sp() + 16, run = fr.sp() + 80;
  g::charge(3);
  copy_words(idle, kMsgIdleFrames, 16, 4);
  copy_words(run, kMsgRunFrames, 16, 4);

  const u32 shown = g::rd32(kMsgShown);
  g::charge(4);
  if (shown == 1) {
    const s32 tick = g::rds32(kMsgTick);
    const u32 number = g::rd32(kMsgNumber);
    g::charge(kLoads);
    u32 text = 0;
    bool print_it = true;
    if (number == 0) {
      gx::skips(kRun);  // the run side
      const s32 i = ((tick >> 5) & 8) | ((tick >> 2) & 7);
      g::charge(12 + 2);
      bool same = i == g::rds32(kMsgLastFrame);
      if (same) {
        g::charge(2);
        same = g::rd32(kMsgDrawn) != 0;
      } else {
        gx::skips(2);  // the flag's half of the test
      }
      if (same) {
        gx::skips(11 + 3 + kPrint);  // the store, the load, the jump and the print
        print_it = false;
      } else {
        g::wr32(kMsgLastFrame, u32(i));
        text = g::rd32(idle + 4 * u32(i));
        g::charge(11 + 3);
      }
    } else {
      gx::skips(kIdle);  // the idle side
      s32 i = tick >> 3;
      if (i >= 16) {
        i = 15;
        g::charge(1);
      } else {
        gx::skips(1);  // the store of 15
      }
      // A count past 2^31 makes the index negative: it then reads below the
      // copy in the frame, as the program does.
      text = g::rd32(run + 4 * u32(i));
      g::charge(kRun - 1);
    }
    if (print_it) {
      const s32 col = g::rds32(kMsgColumn), row = g::rds32(kMsgRow);
      const u32 attr = g::rd32(kMsgAttribute);
      g::charge(7);
      if (!print(0x80110E24u, col, row, attr, text)) return;
      g::wr32(kMsgDrawn, 1);
      g::charge(2);
    }
  } else {
    gx::skips(kShown);  // the frame's choice and its print
  }
  g::wr32(kMsgTick, g::rd32(kMsgTick) + 1);
  g::charge(6 + 2);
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
  // The split of the 117 words is an estimate: the frame and the arguments 19,
  // the five copies 11, 11, 10, 10 and 10 (their set-ups 6, 6, 5, 5, 5), the
  // tables' addresses 15, the entry 19, the call with its moves 6, the
  // reloads 4 and the return 2. Each step's estimate holds its share of the
  // range's words no step names.
  static_assert(19 + (6 + 5) * 2 + (5 + 5) * 3 + 15 + 19 + 6 + 4 + 2 == gx::words(0x80110E5Cu, 0x8011102Cu));
  g::charge(19);
  copy_words(ta, kFrameTableA, 8, 6);
  copy_words(tb, kFrameTableB, 8, 6);
  copy_words(tc, kFrameTableC, 8, 5);
  copy_words(trun, kMsgRunFrames, 16, 5);
  copy_words(masks, kFrameTableMasks, 4, 5);
  g::wr32(tables + 0, ta);
  g::wr32(tables + 4, tb);
  g::wr32(tables + 8, tc);
  g::wr32(tables + 12, trun);
  g::charge(15);

  // Guest words only: a table number outside 0-3 reads other frame words.
  const u32 i = clock & g::rd32(masks + 4 * table);
  const u32 text = g::rd32(g::rd32(tables + 4 * table) + 4 * i);
  g::charge(19);
  if (!print(0x80111010u, col, row, attr, text)) return;
  g::charge(4);
  fr.pop();
  g::ret();
}

// A line of a2 pieces from (a0, a1) in direction a3 (0 right, 1 down, 2
// left, 3 up), ending early at the screen's edge; the start is printed
// without a test.
GUEST_ROUTINE(80111030, 80111128) {
  // The split of the 64 words is an estimate: the frame with its kept
  // registers and the arguments' moves 10, the step's clear 2, the
  // direction's tests 2 each and each direction's step 3 (its store and the
  // jump past the others), the count's test 2 and the line's set-up 3, a
  // pass of 18 (the print 6, the step 2, the column's and the row's bound
  // tests 3 each, the count's step and test 4), the reloads 7 and the
  // return 2.
  constexpr int kTests = 4, kPass = 18;
  const s32 col0 = g::rs(g::A0), row0 = g::rs(g::A1), pieces = g::rs(g::A2);
  const u32 dir = g::r(g::A3);
  gx::frame fr(48, 40);
  g::charge(10 + 2);
  s32 dc = 0, dr = 0;  // any other direction sets no step
  const u32 tested = dir < kTests ? dir + 1 : kTests;
  g::charge(2 * int(tested));
  gx::skips(2 * (kTests - int(tested)));  // the tests after the one that matches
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
  if (dir < kTests) {
    g::charge(3);
    gx::skips(3 * (kTests - 1));  // the other directions' steps
  } else {
    gx::skips(3 * kTests);  // every direction's step
  }
  g::charge(2);
  if (pieces > 0) {
    g::charge(3);
    s32 c = col0, r = row0;
    for (s32 count = 0;;) {
      if (!print(0x801110B0u, c, r, 0x8000u, kLinePieceText)) return;
      c = s32(u32(c) + u32(dc));
      r = s32(u32(r) + u32(dr));
      g::charge(2 + 3);
      if (u32(c) >= 40) {
        gx::skips(3 + 4);  // the row's bound test, the count's step
        gx::pass_end(false, 0, kPass);
        break;
      }
      g::charge(3);
      if (u32(r) >= 30) {
        gx::skips(4);  // the count's step
        gx::pass_end(false, 0, kPass);
        break;
      }
      const bool again = ++count < pieces;
      gx::pass_end(again, 4, kPass);
      if (!again) break;
    }
  } else {
    gx::skips(3 + kPass);  // the line's set-up and its pass
  }
  g::charge(7);
  fr.pop();
  g::ret();
}
