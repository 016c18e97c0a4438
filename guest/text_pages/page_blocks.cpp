// What a page is drawn with: the page select (the page on screen is drawn
// no more), the clear of the visible 40 x 30 cells, and the block drawer,
// which lays rows of cells from the page blocks and tile lines of the
// program's data, unclipped, wherever their coordinates lead.
#include "guest/text_pages/text_pages.h"

using namespace text_pages;

namespace {

// One tile line at the cell address `at`; the block's own address does not
// move with it. Its words (an estimate, as the block drawer's below, and so
// are the step addresses, where the estimate lays the steps out from
// 0x80026D60): the kind's read and test 5; kind 0's loop of runs, a pass of
// 12 (the count's read and test 4, the value 2, the fill's pass 4, the
// branch back 2); kind 1's test 2, its count's read and test 3 and the
// copy's pass 6.
constexpr int kRunPass = 4 + 2 + 4 + 2, kCellsWords = 2 + 3 + 6;
constexpr int kLineWords = 5 + kRunPass + kCellsWords;
void draw_line(u32 line, u32 at) {
  g::pc(0x80026D60u);
  const s32 kind = g::rds16(line);
  u32 q = line + 2;
  g::charge(5);
  if (kind == LINE_RUNS) {
    gx::skips(kCellsWords);  // kind 1's test and copy
    for (;;) {
      g::pc(0x80026D74u);
      s32 n = g::rds16(q);
      q += 2;
      g::charge(4);
      if (n < 0) {
        gx::skips(kRunPass - 4);  // the run after its count
        gx::pass_end(false, 0, kRunPass);
        break;
      }
      const u16 value = g::rd16(q);
      q += 2;
      g::charge(2);
      do {
        g::pc(0x80026D8Cu);
        g::wr16(at, value);
        at += 2;
        gx::pass_end(n > 0, 4, 4);
      } while (n-- > 0);
      gx::loop_pass(2, kRunPass);
    }
  } else if (kind == LINE_CELLS) {
    gx::skips(kRunPass);  // kind 0's runs
    g::charge(2);
    g::pc(0x80026DACu);
    s32 n = g::rds16(q);
    q += 2;
    g::charge(3);
    if (n >= 0) {
      do {
        g::pc(0x80026DB8u);
        const u16 value = g::rd16(q);
        g::wr16(at, value);
        q += 2;
        at += 2;
        gx::pass_end(n > 0, 6, 6);
      } while (n-- > 0);
    } else {
      gx::skips(6);  // the copy's pass
    }
  } else {
    gx::skips(kRunPass + kCellsWords - 2);  // both kinds' bodies
    g::charge(2);
  }
}

}  // namespace

// a0 = page number: v0 = -1 when it is the page on screen (nothing stored),
// else it becomes the page on screen and v0 = 0.
GUEST_ROUTINE(80026CC8, 80026CE8) {
  const u32 page = g::r(g::A0);
  g::pc(0x80026CC8u);
  const u32 shown = g::rd32(kShownPage);
  // The split is an estimate: 3 words to the compare, then either the
  // return with -1 (2) or the store and v0 := 0 (2) with their return (2).
  g::charge(3);
  if (page == shown) {
    g::r(g::V0, 0xFFFFFFFFu);
    gx::skips(2 + 2);  // the store, v0 := 0 and their own return
    return g::ret();
  }
  gx::skips(2);  // the return of -1
  g::pc(0x80026CD8u);
  g::wr32(kShownPage, page);
  g::r(g::V0, 0);
  g::charge(2);
  g::ret();
}

// Cells of columns 0-39, rows 0-29 := 0x0320, row by row from the top.
GUEST_ROUTINE(80026C90, 80026CC4) {
  g::charge(3);
  for (s32 row = 0; row < kVisibleRows; ++row) {
    for (s32 col = 0; col < kVisibleColumns; ++col) {
      g::pc(0x80026CA8u);
      g::wr16(cell(col, row), u16(kClearCell));
      g::loop(4);
    }
    g::loop(5);
  }
  g::ret();
}

// a0 = page block: its lines, each drawn repeat + 1 times one row step
// apart, until a negative repeat.
GUEST_ROUTINE(80026CEC, 80026DF4) {
  // The split of the range's words between the steps is an estimate, and
  // so are the step addresses, where it lays the steps out: the entry 24
  // (14 of them words no step holds), a block line's pass of 40 from
  // 0x80026D4C (the repeat's read and test 3, the line's address 2, a
  // repeat's pass of the line's words and 5, the step to the next line and
  // the branch back 2), the end 1 and the return.
  constexpr int kRepeatPass = kLineWords + 5, kBlockPass = 3 + 2 + kRepeatPass + 2;
  const u32 block = g::r(g::A0);
  g::pc(0x80026CECu);
  const s32 x = g::rds32(block + BLOCK_X);
  const s32 y = g::rds32(block + BLOCK_Y);
  const s32 step = g::rds32(block + BLOCK_STEP);
  u32 at = kTilemap + 2 * u32(x) + 128 * u32(y);
  u32 p = block + BLOCK_LINES;
  g::charge(10 + 14);
  for (;;) {
    g::pc(0x80026D4Cu);
    s32 repeat = g::rds32(p);
    g::charge(3);
    if (repeat < 0) {
      gx::skips(kBlockPass - 3);  // the pass after its test
      gx::pass_end(false, 0, kBlockPass);
      break;
    }
    g::pc(0x80026D58u);
    const u32 line = g::rd32(p + 4);
    g::charge(2);
    do {
      draw_line(line, at);
      at += 2 * u32(step);
      gx::pass_end(repeat > 0, 5, kRepeatPass);
    } while (repeat-- > 0);
    p += 8;
    gx::loop_pass(2, kBlockPass);
  }
  g::charge(1);
  g::ret();
}
