// What a page is drawn with: the page select (the page on screen is drawn
// no more), the clear of the visible 40 x 30 cells, and the block drawer,
// which lays rows of cells from the page blocks and tile lines of the
// program's data, unclipped, wherever their coordinates lead.
#include "guest/text_pages/text_pages.h"

using namespace text_pages;

namespace {

// The block drawer's words (an estimate, as are the step addresses, where
// it lays the steps out; only the range is given): the entry 10; a block
// line's pass (the repeat's read and test 3, the line's address 2, a
// repeat's pass of the line and 5, the step to the next line and the branch
// back 2); the end 1 and the return. A tile line: the kind's read and test
// 5; kind 0's loop of runs, a pass of the count's read and test 4, the
// value 2, the fill's pass 4 and the branch back 2; kind 1's test 2, its
// count's read and test 3 and the copy's pass 6. The 14 words the steps
// leave of the range are shared out over them by their words, so that a
// block that ends early charges only the shares of the steps it ran.
constexpr gx::step kBlockSteps[] = {
    {.name = "entry", .words = 10},      {.name = "block_test", .words = 3}, {.name = "line_address", .words = 2},
    {.name = "kind", .words = 5},        {.name = "run_count", .words = 4},  {.name = "run_value", .words = 2},
    {.name = "fill", .words = 4},        {.name = "run_back", .words = 2},   {.name = "cells_test", .words = 2},
    {.name = "cells_count", .words = 3}, {.name = "copy", .words = 6},       {.name = "repeat_back", .words = 5},
    {.name = "next_line", .words = 2},   {.name = "end", .words = 1},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kBlock = gx::lay_out({.first = 0x80026CECu, .last = 0x80026DF4u}, kBlockSteps);
constexpr gx::laid<kBlock> lay;

// One tile line at the cell address `at`; the block's own address does not
// move with it.
void draw_line(u32 line, u32 at) {
  constexpr int kRunPass = lay.steps("run_count", "run_back");
  g::pc(lay.at("kind"));
  const s32 kind = g::rds16(line);
  u32 q = line + 2;
  lay.run("kind");
  if (kind == LINE_RUNS) {
    lay.skip("cells_test", "copy");  // kind 1's test and copy
    for (;;) {
      g::pc(lay.at("run_count"));
      s32 n = g::rds16(q);
      q += 2;
      lay.run("run_count");
      if (n < 0) {
        lay.skip("run_value", "run_back");  // the run after its count
        gx::pass_end(false, 0, kRunPass);
        break;
      }
      const u16 value = g::rd16(q);
      q += 2;
      lay.run("run_value");
      do {
        g::pc(lay.at("fill"));
        g::wr16(at, value);
        at += 2;
        gx::pass_end(n > 0, lay.with("fill"), lay.with("fill"));
      } while (n-- > 0);
      gx::loop_pass(lay.with("run_back"), kRunPass);
    }
  } else if (kind == LINE_CELLS) {
    lay.skip("run_count", "run_back");  // kind 0's runs
    lay.run("cells_test");
    g::pc(lay.at("cells_count"));
    s32 n = g::rds16(q);
    q += 2;
    lay.run("cells_count");
    if (n >= 0) {
      do {
        g::pc(lay.at("copy"));
        const u16 value = g::rd16(q);
        g::wr16(at, value);
        q += 2;
        at += 2;
        gx::pass_end(n > 0, lay.with("copy"), lay.with("copy"));
      } while (n-- > 0);
    } else {
      lay.skip("copy");  // the copy's pass
    }
  } else {
    lay.skip("run_count", "run_back");  // kind 0's runs
    lay.run("cells_test");
    lay.skip("cells_count", "copy");  // kind 1's copy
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
  constexpr int kRepeatPass = lay.steps("kind", "repeat_back"), kBlockPass = lay.steps("block_test", "next_line");
  const u32 block = g::r(g::A0);
  g::pc(lay.at("entry"));
  const s32 x = g::rds32(block + BLOCK_X);
  const s32 y = g::rds32(block + BLOCK_Y);
  const s32 step = g::rds32(block + BLOCK_STEP);
  u32 at = kTilemap + 2 * u32(x) + 128 * u32(y);
  u32 p = block + BLOCK_LINES;
  lay.run("entry");
  for (;;) {
    g::pc(lay.at("block_test"));
    s32 repeat = g::rds32(p);
    lay.run("block_test");
    if (repeat < 0) {
      lay.skip("line_address", "next_line");  // the pass after its test
      gx::pass_end(false, 0, kBlockPass);
      break;
    }
    g::pc(lay.at("line_address"));
    const u32 line = g::rd32(p + 4);
    lay.run("line_address");
    do {
      draw_line(line, at);
      at += 2 * u32(step);
      gx::pass_end(repeat > 0, lay.with("repeat_back"), kRepeatPass);
    } while (repeat-- > 0);
    p += 8;
    gx::loop_pass(lay.with("next_line"), kBlockPass);
  }
  lay.run("end");
  g::ret();
}
