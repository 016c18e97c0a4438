// The second pass of the power-on memory tests: every item that passed the
// short test is read back unit by unit with two complementary patterns,
// in 64 blocks under the raster gate, with the message line's marker
// walking along a bar; mismatches are shown and wait for a key, and each
// item ends with a verdict. Item 8 shows its start-up result instead.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

constexpr u32 kPatternA = 0xAA55u, kPatternB = 0x55AAu;
constexpr u32 kBarRow = 27;
constexpr u32 kAbortBit = 0x100;

enum : u32 { FRAME = 152, PATTERNS = 16, ERROR_WORD = 36 };

}  // namespace

// The driver: items 0-16, two rows each, a new page after item 9.
// The split between the steps is an estimate: the frame with the saves of
// s0 and s1, row and i 6 words, an item's pass 10.
GUEST_ROUTINE(8011537C, 801153D8) {
  gx::frame fr(32, 28);
  g::charge(6);
  u32 row = 3;
  for (u32 i = 0; i < kItemCount; ++i) {
    g::charge(2);
    if (!call_with(kSecondItem, 0x8011539Cu, i, row)) return;
    g::charge(2);
    if (!call_with(kNextRow, 0x801153ACu, row + 1, i)) return;
    row = g::r(g::V0);
    gx::pass_end(i + 1 < kItemCount, 2, 10);  // the count and the exit test
  }
  g::r(g::V0, 0);
  g::charge(6);
  fr.pop();
  g::ret();
}

// One item on name row a1 (a0 = item).
// The split between the steps is an estimate: the frame 10, the item's words
// 33 and the first three prints 17, the first pass's test 10 and its mark 5,
// the item-8 test 2 and its outcome 23 (4, the error line 13 or the clean
// text 6), the count and mask 19 with the division's two breaks, the bar's
// set-up 20 and the loop's 5, a block's pass 109 (a unit's 97: its test 7,
// the gate 14, the read 6, a pattern's pass 52, the write and the step 18),
// the verdict 19 and the close 17. The steps out of the loops hold their
// share of the range's words no step names; the step addresses and call
// sites lie where these words put them.
GUEST_ROUTINE(80115978, 80115E08) {
  constexpr int kFirstFailed = 3 + 2, kItem8Choice = 2, kItem8Error = 2 + 7 + 2 + 2, kCleanText = 4 + 2;
  constexpr int kItem8 = 4 + kItem8Error + kCleanText, kBreaks = 2, kCount = 2 + 5 + kBreaks + 10;
  constexpr int kBarSetUp = 2 + 2 + 4 + 2 + 1 + 2 + 5 + 2, kLoopSetUp = 5, kClose = 17;
  constexpr int kGate = 2 + 3 + 2 + 1 + 6, kMatch = 2 + 2 + 10, kShown = 1 + 2 + 5 + 2 + 1 + 2 + 4;
  constexpr int kAbort = 3 + 2 + 2, kPatternPass = kMatch + kShown + kAbort + kGate;
  constexpr int kUnitTest = 7, kUnitRest = 23 - kUnitTest;
  constexpr int kUnitPass = kUnitTest + kGate + 1 + 2 + 3 + kPatternPass + 2 + kUnitRest;
  constexpr int kNextBlock = 1, kBlockPass = 3 + kUnitPass + 4 + 2 + 2 + kNextBlock;
  constexpr int kVerdictText = 4 + 2, kVerdict = 2 + 3 + 2 * kVerdictText + 2;
  constexpr int kTested = kCount + kBarSetUp + kLoopSetUp + kBlockPass + kVerdict;
  static_assert(10 + 33 + 2 + 8 + 2 + 5 + 2 + 10 + kFirstFailed + kItem8Choice + kItem8 + kTested + kClose + 2 ==
                gx::words(0x80115978u, 0x80115E08u));
  gx::frame fr(FRAME, FRAME - 4);
  const u32 sp = fr.sp();
  const u32 i = g::r(g::A0);
  const s32 s = g::rs(g::A1);
  const s32 r = s + 1;
  g::charge(10);  // the frame
  g::pc(0x801159A0u);
  const u32 rec = item(i);
  const u32 base = g::rd32(rec + ITEM_BASE);
  const s32 size = g::rds32(rec + ITEM_SIZE);
  const s32 width = g::rds32(rec + ITEM_WIDTH);
  const s32 step = g::rds32(rec + ITEM_STEP);
  const u32 access = g::rd32(rec + ITEM_ACCESS);
  const u32 begin = g::rd32(access + ACCESS_BEGIN), read = g::rd32(access + ACCESS_READ);
  const u32 write = g::rd32(access + ACCESS_WRITE), end = g::rd32(access + ACCESS_END);
  g::wr16(sp + PATTERNS, u16(kPatternA));
  g::wr16(sp + PATTERNS + 2, u16(kPatternB));
  g::wr32(sp + ERROR_WORD, 0);
  g::charge(33);

  if (!print(0x80115A24u, 1, s, 0, g::rd32(name_word(i)))) return;
  g::charge(8);
  if (!print(0x80115A4Cu, g::rds32(kItemNameEnds + 4 * i) + 1, s, 0, g::rd32(second_word(i)))) return;
  g::charge(5);
  if (!print(0x80115A68u, 3, r, ATTR_MARK, kTestingMark)) return;

  g::pc(0x80115A70u);
  g::charge(10);
  if (result_or(i) != 0) {
    g::charge(3);
    if (!print(0x80115AA4u, 3, r, ATTR_MARK, kFirstPassFailed)) return;
    gx::skips(kItem8Choice + kItem8 + kTested);  // item 8's test and outcome, the test and the verdict
    g::charge(kClose);
    fr.pop();
    g::ret();
    return;
  }

  gx::skips(kFirstFailed);  // the first pass's mark
  g::pc(0x80115AACu);
  g::charge(kItem8Choice);
  if (i == 8) {
    g::pc(0x80115AB4u);
    g::charge(4);
    if (g::rd32(kItem8Failed) != 0) {
      gx::skips(kCleanText);  // the clean text
      if (!call_with(kMsgSelect, 0x80115AC4u, 1)) return;
      g::pc(0x80115ACCu);
      g::charge(7);
      if (!call_with(kErrorLine, 0x80115AE8u, u32(r), g::rd32(kItem8Address), g::rd16(kItem8Expected),
                     g::rd16(kItem8Found)))
        return;
      if (!call_with(kMsgSelect, 0x80115AF0u, 0)) return;
    } else {
      gx::skips(kItem8Error);  // the error line
      g::charge(4);
      if (!print(0x80115B08u, 3, r, ATTR_PASS, kItem8Clean)) return;
    }
    gx::skips(kTested);  // the test and the verdict
    g::charge(kClose);
    fr.pop();
    g::ret();
    return;
  }

  gx::skips(kItem8);  // item 8's outcome
  const s32 count = divide(size, step, 0x80115B10u);
  gx::skips(kBreaks);  // the division's breaks
  const u32 mask = width_mask(width);
  g::charge(10);
  g::pc(0x80115B5Cu);
  if (!g::call_ptr(begin)) return;
  if (!g::call(kMsgShow, 0x80115B64u)) return;
  g::charge(4);
  if (!call_with(kMsgPlace, 0x80115B7Cu, 4, kBarRow, ATTR_MARK)) return;
  g::charge(1);
  if (!call_with(kMsgSelect, 0x80115B88u, 0)) return;
  g::charge(5);
  if (!call_with(kPieceLine, 0x80115BA4u, 4, kBarRow, 32, 0)) return;

  const gate_sites gate{0x80115BE8u, 0x80115BFCu, 0x80115C08u};
  const gate_sites regate{0x80115CD0u, 0x80115CE4u, 0x80115CF0u};
  u32 address = base;
  s32 blocks = 64;
  g::charge(kLoopSetUp);
  for (;;) {
    s32 n = 0;
    g::charge(3);
    for (;;) {
      g::charge(kUnitTest);
      if (!(n < count / 64 && address < base + u32(size))) {
        gx::skips(kUnitPass - kUnitTest);  // the unit's pass
        gx::pass_end(false, 0, kUnitPass);
        break;
      }
      if (!raster_gate(gate)) return;
      g::charge(1);
      if (!call_ptr_with(read, 0x80115C24u, address)) return;
      const u32 old = g::r(g::V0) & 0xFFFFu;
      g::charge(3);
      for (u32 j = 0; j < 2; ++j) {
        g::pc(0x80115C38u);
        const u32 p = g::rd16(sp + PATTERNS + 2 * j);  // through a pointer stepping by 2
        g::charge(2);
        if (!call_ptr_with(write, 0x80115C40u, address, p)) return;
        g::charge(1);
        if (!call_ptr_with(read, 0x80115C4Cu, address)) return;
        const u32 v = g::r(g::V0);
        g::pc(0x80115C54u);
        g::charge(7);
        if ((p & mask) == ((v & mask) & 0xFFFFu)) {
          gx::skips(kShown + kAbort + kGate);  // the mismatch
          gx::pass_end(j == 0, 0, kPatternPass);
          continue;
        }

        g::charge(1);
        if (!call_with(kMsgSelect, 0x80115C74u, 1)) return;
        g::charge(5);
        if (!call_with(kErrorLine, 0x80115C90u, u32(r), address, p & mask, (v & mask) & 0xFFFFu)) return;
        g::charge(1);
        if (!call_with(kMsgSelect, 0x80115C9Cu, 0)) return;
        g::pc(0x80115CA4u);
        g::wr32(sp + ERROR_WORD, 1);
        g::charge(4);
        if (g::rd32(kP1Pressed) & kAbortBit) {
          g::charge(3);
          if (!print(0x80115CC0u, 1, r, ATTR_PASS, kAborted)) return;
          g::pc(0x80115CC8u);
          if (!g::call_ptr(end)) return;
          // The gate, the unit's and the block's rest and the verdict.
          gx::skips(kGate + 2 + kUnitRest + 4 + 2 + 2 + kNextBlock + kVerdict);
          g::charge(kClose);
          fr.pop();
          g::ret();
          return;
        }
        gx::skips(kAbort);  // the abort
        if (!raster_gate(regate)) return;
        gx::pass_end(j == 0, 0, kPatternPass);
      }
      if (!call_ptr_with(write, 0x80115D08u, address, old)) return;
      ++n;
      address += u32(step);
      gx::loop_pass(kUnitRest, kUnitPass);
    }
    // End of a block: the marker one column further every two blocks.
    g::charge(4);
    if (!call_with(kMsgPlace, 0x80115D60u, u32((64 - blocks) / 2 + 4), kBarRow, ATTR_MARK)) return;
    --blocks;
    g::charge(2);
    if (blocks <= 0) {
      gx::skips(kNextBlock);  // the next block's n := 0
      gx::pass_end(false, 0, kBlockPass);
      break;
    }
    gx::loop_pass(kNextBlock, kBlockPass);
  }

  if (!g::call(kMsgHide, 0x80115D74u)) return;
  g::pc(0x80115D7Cu);
  g::charge(3);
  if (g::rd32(sp + ERROR_WORD) == 1) {
    gx::skips(kVerdictText);  // the passed text
    g::charge(4);
    if (!print(0x80115D98u, 1, r, ATTR_FAIL, kFailedText)) return;
  } else {
    gx::skips(kVerdictText);  // the failed text
    g::charge(4);
    if (!print(0x80115DB0u, 1, r, ATTR_PASS, kPassedText)) return;
  }
  g::pc(0x80115DB8u);
  if (!g::call_ptr(end)) return;
  g::charge(kClose);
  fr.pop();
  g::ret();
}

// The error line on row a0: label, address, expected and found value; then
// a wait for a newly pressed player-1 input, reading the inputs after a
// delay of 10,000 passes each time. v0 = 9999. The words before the first
// two calls follow from their sites (12 and 5); a pass of the wait is 9 (the
// delay's count, its pass, the read's pair, the test with its branch back).
GUEST_ROUTINE(80115E50, 80115F24) {
  gx::frame fr(48, 36);
  const s32 row = g::rs(g::A0);
  const u32 address = g::r(g::A1), expected = g::r(g::A2), found = g::r(g::A3);
  g::charge(12);
  if (!print(0x80115E80u, 3, row, ATTR_FAIL, kErrorLabel)) return;
  g::charge(5);
  if (!call_with5(kPrintHexN, 0x80115E9Cu, 11, u32(row), 0, address, 8)) return;
  g::charge(5);
  if (!call_with5(kPrintHexN, 0x80115EB8u, 22, u32(row), 0, expected & 0xFFFFu, 4)) return;
  g::charge(5);
  if (!call_with5(kPrintHexN, 0x80115ED4u, 29, u32(row), 0, found & 0xFFFFu, 4)) return;
  for (;;) {
    g::charge(1);
    delay_loop(10000, 2);
    if (!g::call(kReadInputs, 0x80115EDCu)) return;
    g::pc(0x80115EE4u);
    g::charge(4);
    if (g::rd32(kP1Pressed) != 0) break;
    gx::loop_pass(0, 1 + 2 + 2 + 4);
  }
  g::r(g::V0, 9999);
  g::charge(8);
  fr.pop();
  g::ret();
}

// The name row of the next item: one row further, or row 3 of a cleared
// page after item 9 or at the bottom.
GUEST_ROUTINE(80115E0C, 80115E4C) {
  gx::frame fr(24, 16, gx::charged);
  s32 row = g::rs(g::A0) + 1;
  const u32 item_done = g::r(g::A1);
  // The split between the steps is an estimate: the row's step and bound
  // test 4 words, the item's test 2, the page break 5.
  g::charge(4);
  if (row >= 24)
    gx::skips(2);  // the item's test
  else
    g::charge(2);
  if (row >= 24 || item_done == 9) {
    if (!g::call(kPageBreak, 0x80115E2Cu)) return;  // empty
    if (!g::call(kClearText, 0x80115E34u)) return;
    row = 3;
    g::charge(1);
  } else {
    gx::skips(2 + 2 + 1);  // the page break's two calls and row 3
  }
  g::r(g::V0, u32(row));
  g::charge(1);
  fr.pop();
  g::ret();
}

// Empty: a 16-byte frame opened and closed.
GUEST_ROUTINE(80116AAC, 80116AB8) {
  g::frame fr(16);
  fr.pop();
  gx::exit_stretch(0x80116AACu, 0x80116AB8u);
  g::ret();
}
