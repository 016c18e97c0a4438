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

// Closing of a slice: the item's end routine, the frame restored.
void finish(gx::frame& fr) {
  g::charge(2);
  g::pc(0x80116A7Cu);  // after the pass's words and the end routine's two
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
// iteration's pass (133: the accesses and the comparison 36, the mismatch
// line 36, the pattern's step 8, the next unit 14 and the closing line 9,
// the failure's test 2, the hold bit's test 5, the slice's end 8, the rows'
// test 5 and restart 2, the raster's reading and the branch back 8); the
// end routine and the frame's release (11); each call's pair and the
// return's besides. The test pass's calls stand where these words put them.
GUEST_ROUTINE(80116770, 80116AA8) {
  constexpr int kIdle = 9, kRows = 3, kInputs = 5, kPaused = 2, kRestart = 2, kStart = 22, kWait = 2 + 6;
  constexpr int kMismatch = 36, kUnit = 14, kClosing = 9, kHoldOff = 8, kRaster = 8;
  constexpr int kFailure = 5 + kHoldOff + 5 + 2;
  constexpr int kPass = 36 + kMismatch + 8 + kUnit + kClosing + 2 + kFailure + kRaster, kFinish = 11;
  gx::frame fr(kStepFrame, kStepRa);
  for (int k = 0; k < 6; ++k) fr.keep(g::S0 + k, 24 + 4 * u32(k));
  g::charge(10);
  g::pc(0x801167A0u);
  if (g::rds32(kPageRunning) == 0) {
    gx::skips(kRows + kInputs + kPaused + kRestart + kStart + kWait + kPass + kFinish);  // all of the slice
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
      gx::skips(1 + kRestart + kStart + kWait + kPass + kFinish);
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
    g::charge(4);
    g::r(g::A0, g::rd32(kPageAddress));
    g::pc(0x80116870u);
    if (!g::call_ptr(g::rd32(kPageRead))) return;
    const u32 v = g::r(g::V0);
    const u32 p = g::rd16(kPatterns + 2u * g::rd16(kPagePattern));
    g::charge(9);
    g::r(g::A0, g::rd32(kPageAddress));
    g::r(g::A1, p);
    g::pc(0x8011689Cu);
    if (!g::call_ptr(g::rd32(kPageWrite))) return;
    g::charge(3);
    g::r(g::A0, g::rd32(kPageAddress));
    g::pc(0x801168B0u);
    if (!g::call_ptr(g::rd32(kPageRead))) return;
    const u32 r = g::r(g::V0);
    g::charge(5);
    g::r(g::A0, g::rd32(kPageAddress));
    g::r(g::A1, v & 0xFFFFu);
    g::pc(0x801168CCu);
    if (!g::call_ptr(g::rd32(kPageWrite))) return;
    const u32 mask = g::rd16(kPageMask);
    const bool failed = (p & mask) != (r & mask);
    g::charge(7);
    if (!failed) gx::skips(kMismatch + kFailure);  // the mismatch line, the failure's steps
    if (failed) {
      const s32 row = g::rds32(kPageRow);
      g::charge(4);
      if (!call(kPrintString, 0x80116900u, {3, u32(row), 0x2000, kTextMismatch})) return;
      g::wr32(fr.sp() + 16, 8);
      g::charge(6);
      if (!call(kPrintHexN, 0x80116920u, {11, g::rd32(kPageRow), 0, g::rd32(kPageAddress)})) return;
      g::wr32(fr.sp() + 16, 4);
      g::charge(6);
      if (!call(kPrintHexN, 0x80116940u, {22, g::rd32(kPageRow), 0, p})) return;
      g::wr32(fr.sp() + 16, 4);
      g::charge(6);
      if (!call(kPrintHexN, 0x80116960u, {29, g::rd32(kPageRow), 0, r & 0xFFFFu})) return;
      g::wr32(kPageRow, g::rd32(kPageRow) + 1);
      g::charge(6);
    }
    // Next pattern; after the last one, the next unit.
    const u32 k = u32(g::rd16(kPagePattern) + 1) & 0xFFFFu;
    g::wr16(kPagePattern, u16(k));
    g::charge(8);
    if (k != kPatternCount) gx::skips(kUnit + kClosing);  // the next unit
    if (k == kPatternCount) {
      g::wr16(kPagePattern, 0);
      const u32 a = g::rd32(kPageAddress) + g::rd32(kPageStep);
      g::wr32(kPageAddress, a);
      g::charge(14);
      if (a < g::rd32(kPageLimit)) gx::skips(kClosing);  // the closing line
      if (a >= g::rd32(kPageLimit)) {
        // The rest of the pass: the failure's test and steps, the raster.
        gx::skips(2 + (failed ? kFailure : 0) + kRaster);
        g::wr32(kPageRunning, 0);
        g::charge(7);
        if (!call(kPrintString, 0x801169F4u, {3, g::rd32(kPageRow), failed ? 0x2000u : 0x4000u, kTextClosing})) return;
        finish(fr);
        return;
      }
    }
    g::charge(2);
    if (failed) {
      g::charge(5);
      if ((g::rd32(kP1Held) & kHoldOn) == 0) {
        gx::skips(5 + 2 + kRaster);  // the rows' test and restart, the raster
        g::charge(8);                // the slice ends at the mismatch
        break;
      }
      gx::skips(kHoldOff);  // the slice's end
      g::charge(5);
      if (g::rds32(kPageRow) >= kRowsFull) {
        g::wr32(kPageRow, u32(kFirstRow));
        g::charge(2);
      } else {
        gx::skips(2);  // the rows' restart
      }
    }
    const u32 position = gx::io_rd16(kRasterPort);
    if (position >= 520) {
      g::charge(8);
      break;
    }
    gx::loop_pass(8, kPass);
  }
  finish(fr);
}
