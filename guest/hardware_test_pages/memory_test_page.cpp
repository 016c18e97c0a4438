// The interactive memory-test page: one item of the memory-test table run
// live, 32 patterns written, read back and restored at every unit, a slice of
// work in the upper part of each frame, mismatches listed row by row with a
// pause when the rows are full, and a closing line when the area is done.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

// Set-up for item a0: the page record from the item, the heading, the result
// rows blanked, the item's names and data width; then an input reading.
// 132 words: the split between the steps is an estimate (only the range is
// given): the frame and the item (9), the fields (20), the mask's two arms
// (3 for width 16, 5 for the others), the state words and the heading (8),
// the rows' set-up (3) and a row's pass (9, its pair among them), the names,
// the label and the width (6, 9, 5, 8), the input reading (1), the frame's
// release (5), each call's pair and the return's besides; the 27 words of the
// range beyond these are charged with the fields. The call sites are placed
// by these words.
GUEST_ROUTINE(80116560, 8011676C) {
  const u32 i = g::r(g::A0);
  gx::frame fr(48, 40);
  fr.keep(g::S0, 28);
  fr.keep(g::S1, 32);
  fr.keep(g::S2, 36);
  const u32 it = item(i);
  g::charge(9);
  g::wr32(kPageAddress, g::rd32(it + ITEM_BASE));
  g::wr32(kPageStep, g::rd32(it + ITEM_STEP));
  g::wr32(kPageRow, u32(kFirstRow));
  const u32 access = g::rd32(it + ITEM_ACCESS);
  g::wr32(kPageBegin, g::rd32(access + ACCESS_BEGIN));
  g::wr32(kPageRead, g::rd32(access + ACCESS_READ));
  g::wr32(kPageWrite, g::rd32(access + ACCESS_WRITE));
  g::wr32(kPageEnd, g::rd32(access + ACCESS_END));
  const u32 width = g::rd32(it + ITEM_WIDTH);
  g::charge(20 + 27);
  if (width == 16) {
    gx::skips(5);  // the other widths' arm
    g::wr16(kPageMask, 0xFFFF);
    g::charge(3);
  } else {
    gx::skips(3);  // width 16's arm
    g::wr16(kPageMask, u16((1u << (width & 31)) - 1));
    g::charge(5);
  }
  g::wr32(kPageRunning, 1);
  g::wr16(kPagePattern, 0);
  g::wr32(kPageLimit, g::rd32(kPageAddress) + g::rd32(it + ITEM_SIZE));
  g::charge(8);
  if (!call(kPrintString, 0x80116680u, {1, 5, 0, kTextHeading})) return;
  g::charge(3);
  for (s32 row = kFirstRow; row < 25; ++row) {
    if (!call(kPrintString, 0x80116694u, {3, u32(row), 0, kTextBlankRow})) return;
    gx::pass_end(row + 1 < 25, 7, 7 + 2);
  }
  g::charge(6);
  if (!call(kPrintString, 0x801166D0u, {1, 5, 0, g::rd32(kItemNames + 8 * i)})) return;
  g::charge(9);
  if (!call(kPrintString, 0x801166FCu, {g::rd32(kItemNameEnds + 4 * i) + 1, 5, 0, g::rd32(kItemNames + 8 * i + 4)}))
    return;
  g::charge(5);
  if (!call(kPrintString, 0x80116718u, {1, 4, 0, g::rd32(kWidthLabel)})) return;
  g::wr32(fr.sp() + 16, 2);
  g::charge(8);
  if (!call(kPrintDecN, 0x80116740u, {14, 4, 0, g::rd32(item(i) + ITEM_WIDTH)})) return;
  g::charge(1);
  if (!g::call(kReadInputs, 0x8011674Cu)) return;
  fr.restore(g::S2, 36);
  fr.restore(g::S1, 32);
  fr.restore(g::S0, 28);
  g::charge(5);
  fr.pop();
  g::ret();
}

namespace {

constexpr u32 kStepFrame = 56;
constexpr u32 kStepRa = 48;

// A test iteration's pass, 133 words from the word after the poll's pass:
// the accesses and the comparison 36, the mismatch line 36, the pattern's
// step 8, the next unit 14 and the closing line 9, the failure's test 2,
// the hold bit's test 5, the slice's end 8, the rows' test 5 and restart 2,
// the raster's reading and the branch back 8 (estimates; the words of the
// paths through it are given). Its calls stand where these words put them.
constexpr gx::step kPassSteps[] = {{.name = "read", .words = 4},
                                   {.name = "read_call", .fixed = 2},
                                   {.name = "write", .words = 9},
                                   {.name = "write_call", .fixed = 2},
                                   {.name = "reread", .words = 3},
                                   {.name = "reread_call", .fixed = 2},
                                   {.name = "restore", .words = 5},
                                   {.name = "restore_call", .fixed = 2},
                                   {.name = "compare", .words = 7},
                                   {.name = "mismatch_text", .words = 4},
                                   {.name = "mismatch_text_call", .fixed = 2},
                                   {.name = "mismatch_address", .words = 6},
                                   {.name = "mismatch_address_call", .fixed = 2},
                                   {.name = "mismatch_pattern", .words = 6},
                                   {.name = "mismatch_pattern_call", .fixed = 2},
                                   {.name = "mismatch_read", .words = 6},
                                   {.name = "mismatch_read_call", .fixed = 2},
                                   {.name = "mismatch_row", .words = 6},
                                   {.name = "next_pattern", .words = 8},
                                   {.name = "next_unit", .words = 14},
                                   {.name = "closing", .words = 7},
                                   {.name = "closing_call", .fixed = 2},
                                   {.name = "failure_test", .words = 2},
                                   {.name = "hold_test", .words = 5},
                                   {.name = "slice_end", .words = 8},
                                   {.name = "rows_test", .words = 5},
                                   {.name = "rows_restart", .words = 2},
                                   {.name = "raster", .words = 8}};
constexpr gx::layout kPass = gx::lay_out({.first = 0x80116864u, .last = 0x80116A74u}, kPassSteps);
constexpr gx::laid<kPass> pass;

// Closing of a slice: the item's end routine, the frame restored.
void finish(gx::frame& fr) {
  g::charge(2);
  g::pc(pass.end("raster") + 8);  // after the pass's words and the end routine's two
  if (!g::call_ptr(g::rd32(kPageEnd))) return;
  for (int k = 0; k < 6; ++k) fr.restore(g::S0 + k, 24 + 4 * u32(k));
  g::charge(7);
  fr.pop();
  g::ret();
}

}  // namespace

// One frame's slice of the test. v0 = 0 when no item runs, 7 while the page
// waits for an input with its rows full, else what the item's end routine
// left.
// 207 words: the split between the steps is an estimate (only the range is
// given): the frame (10); the idle answer (9: v0 and the frame's release);
// the rows' test (3), the input's tests (5), the paused answer (2, v0 and the
// branch to the idle answer's release), the rows' restart (2); the progress
// line and the begin routine with the first raster reading and its test
// (22); the wait for the blank's end (2) and a poll's pass (6); a test
// iteration's pass (133, laid out by its steps above); the end routine and
// the frame's release (11); each call's pair and the return's besides.
GUEST_ROUTINE(80116770, 80116AA8) {
  constexpr int kIdle = 9, kRows = 3, kInputs = 5, kPaused = 2, kRestart = 2, kStart = 22, kWait = 2 + 6;
  constexpr int kPassWords = pass.steps("read", "raster"), kFinish = 11;
  gx::frame fr(kStepFrame, kStepRa);
  for (int k = 0; k < 6; ++k) fr.keep(g::S0 + k, 24 + 4 * u32(k));
  g::charge(10);
  g::pc(0x801167A0u);
  if (g::rds32(kPageRunning) == 0) {
    gx::skips(kRows + kInputs + kPaused + kRestart + kStart + kWait + kPassWords + kFinish);  // all of the slice
    g::r(g::V0, 0);
    for (int k = 0; k < 6; ++k) fr.restore(g::S0 + k, 24 + 4 * u32(k));
    g::charge(9);
    fr.pop();
    g::ret();
    return;
  }
  g::charge(3);
  if (g::rds32(kPageRow) >= kRowsFull) {
    g::charge(5);
    if (g::rd32(kP1Pressed) == 0 && (g::rd32(kP1Held) & kHoldOn) == 0) {
      // The idle answer's v0 and all of the slice.
      gx::skips(1 + kRestart + kStart + kWait + kPassWords + kFinish);
      g::r(g::V0, 7);
      for (int k = 0; k < 6; ++k) fr.restore(g::S0 + k, 24 + 4 * u32(k));
      g::charge(kPaused + kIdle - 1);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kPaused + kIdle);  // the two answers
    g::wr32(kPageRow, u32(kFirstRow));
    g::charge(2);
  } else {
    gx::skips(kInputs + kPaused + kRestart + kIdle);  // the pause and the idle answer
  }
  // Progress line.
  g::charge(4);
  if (!call(kPrintString, 0x801167F8u, {3, g::rd32(kPageRow), 0, kTextProgress})) return;
  g::pc(0x80116800u);
  g::wr32(fr.sp() + 16, 8);
  g::charge(5);
  if (!call(kPrintHexN, 0x80116818u, {11, g::rd32(kPageRow), 0, g::rd32(kPageAddress)})) return;
  g::pc(0x80116820u);
  g::charge(2);  // the begin routine's word
  g::pc(0x80116828u);
  if (!g::call_ptr(g::rd32(kPageBegin))) return;
  // Test work only above line 260: from the vertical blank on, wait for the
  // next frame's line 10.
  g::pc(0x80116830u);
  if (!g::call(kStableLine, 0x80116830u)) return;
  g::pc(0x80116838u);
  g::charge(3);
  if (g::r(g::V0) >= 520) {
    if (!g::call(kWaitBlankEnd, 0x80116844u)) return;
    for (;;) {
      if (!g::call(kStableLine, 0x8011684Cu)) return;
      g::pc(0x80116854u);
      const bool again = g::r(g::V0) < 20;
      gx::pass_end(again, 4, 6);
      if (!again) break;
    }
  } else {
    gx::skips(kWait);  // the wait for the blank's end
  }
  // Test iterations.
  for (;;) {
    pass.run("read");
    g::r(g::A0, g::rd32(kPageAddress));
    g::pc(pass.at("read_call"));
    if (!g::call_ptr(g::rd32(kPageRead))) return;
    const u32 v = g::r(g::V0);
    const u32 p = g::rd16(kPatterns + 2u * g::rd16(kPagePattern));
    pass.run("write");
    g::r(g::A0, g::rd32(kPageAddress));
    g::r(g::A1, p);
    g::pc(pass.at("write_call"));
    if (!g::call_ptr(g::rd32(kPageWrite))) return;
    pass.run("reread");
    g::r(g::A0, g::rd32(kPageAddress));
    g::pc(pass.at("reread_call"));
    if (!g::call_ptr(g::rd32(kPageRead))) return;
    const u32 r = g::r(g::V0);
    pass.run("restore");
    g::r(g::A0, g::rd32(kPageAddress));
    g::r(g::A1, v & 0xFFFFu);
    g::pc(pass.at("restore_call"));
    if (!g::call_ptr(g::rd32(kPageWrite))) return;
    const u32 mask = g::rd16(kPageMask);
    const bool failed = (p & mask) != (r & mask);
    pass.run("compare");
    if (!failed) {
      // The mismatch line, the failure's steps.
      pass.skip("mismatch_text", "mismatch_row");
      pass.skip("hold_test", "rows_restart");
    }
    if (failed) {
      const s32 row = g::rds32(kPageRow);
      pass.run("mismatch_text");
      if (!call(kPrintString, pass.at("mismatch_text_call"), {3, u32(row), 0x2000, kTextMismatch})) return;
      g::wr32(fr.sp() + 16, 8);
      pass.run("mismatch_address");
      if (!call(kPrintHexN, pass.at("mismatch_address_call"), {11, g::rd32(kPageRow), 0, g::rd32(kPageAddress)}))
        return;
      g::wr32(fr.sp() + 16, 4);
      pass.run("mismatch_pattern");
      if (!call(kPrintHexN, pass.at("mismatch_pattern_call"), {22, g::rd32(kPageRow), 0, p})) return;
      g::wr32(fr.sp() + 16, 4);
      pass.run("mismatch_read");
      if (!call(kPrintHexN, pass.at("mismatch_read_call"), {29, g::rd32(kPageRow), 0, r & 0xFFFFu})) return;
      g::wr32(kPageRow, g::rd32(kPageRow) + 1);
      pass.run("mismatch_row");
    }
    // Next pattern; after the last one, the next unit.
    const u32 k = u32(g::rd16(kPagePattern) + 1) & 0xFFFFu;
    g::wr16(kPagePattern, u16(k));
    pass.run("next_pattern");
    if (k != kPatternCount) pass.skip("next_unit", "closing_call");  // the next unit
    if (k == kPatternCount) {
      g::wr16(kPagePattern, 0);
      const u32 a = g::rd32(kPageAddress) + g::rd32(kPageStep);
      g::wr32(kPageAddress, a);
      pass.run("next_unit");
      if (a < g::rd32(kPageLimit)) pass.skip("closing", "closing_call");  // the closing line
      if (a >= g::rd32(kPageLimit)) {
        // The rest of the pass: the failure's test and steps, the raster.
        pass.skip("failure_test");
        if (failed) pass.skip("hold_test", "rows_restart");
        pass.skip("raster");
        g::wr32(kPageRunning, 0);
        pass.run("closing");
        if (!call(kPrintString, pass.at("closing_call"),
                  {3, g::rd32(kPageRow), failed ? 0x2000u : 0x4000u, kTextClosing}))
          return;
        finish(fr);
        return;
      }
    }
    pass.run("failure_test");
    if (failed) {
      pass.run("hold_test");
      if ((g::rd32(kP1Held) & kHoldOn) == 0) {
        pass.skip_all({"rows_test", "rows_restart", "raster"});
        pass.run("slice_end");  // the slice ends at the mismatch
        break;
      }
      pass.skip("slice_end");
      pass.run("rows_test");
      if (g::rds32(kPageRow) >= kRowsFull) {
        g::wr32(kPageRow, u32(kFirstRow));
        pass.run("rows_restart");
      } else {
        pass.skip("rows_restart");
      }
    }
    const u32 position = gx::io_rd16(kRasterPort);
    if (position >= 520) {
      pass.run("raster");
      break;
    }
    gx::loop_pass(pass.with("raster"), kPassWords);
  }
  finish(fr);
}
