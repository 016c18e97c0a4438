// The closing stretch of the set-up screens: the arrow that runs toward the
// screen's edge on the own side, and the countdown through two waiting
// windows that publishes its phase to the other cabinet and tells the
// screen when the closing is over.
#include "guest/mode_choice/mode_choice.h"

using namespace mode_choice;

namespace {

// The countdown's value on a link-state code 11: the last few frames.
void last_frames() {
  g::wr32(kClosingCount, g::rd32(kSide) != 0 ? 2u : 4u);
  g::charge(5);
}

}  // namespace

// A 6 x 6 block on rows 20-25 moving one column every 5 frames over eight
// positions: leftwards on side 1, mirrored and rightwards on side 0.
// The split of the 73 words is an estimate (only the range is given): the
// frame 2, the frame counter's load 2, the position 8 (the divide by 5, its
// quotient, the remainder by 8 a mask with the raise; the divide's cycles
// beyond its word charged apart), the side's load and test 4; each side the
// blanking's five moves and its pair, the entries' choice 5 and the block's
// five moves and its pair, side 1 with the jump over side 0 2; the reloads 2
// and the return 2. The 13 words the steps leave of the range are shared out
// over them by their words (the frame and the pairs take none), so that each
// side charges only the shares of the steps it runs. The calls stand where
// that layout puts them.
constexpr gx::step kArrowSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "counter", .words = 2},    {.name = "position", .words = 8},    {.name = "side_test", .words = 4},
    {.name = "blank", .words = 5},  // its five argument moves
    {.name = "blank_call", .fixed = 2}, {.name = "choice", .words = 5},      {.name = "block", .words = 5},
    {.name = "block_call", .fixed = 2}, {.name = "over", .words = 2},  // the jump over side 0
    {.name = "blank0", .words = 5},     {.name = "blank0_call", .fixed = 2}, {.name = "choice0", .words = 5},
    {.name = "block0", .words = 5},     {.name = "block0_call", .fixed = 2}, {.name = "reloads", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kArrow = gx::lay_out({.first = 0x8001F0B8u, .last = 0x8001F1D8u}, kArrowSteps);

GUEST_ROUTINE(8001F0B8, 8001F1D8) {
  constexpr gx::laid<kArrow> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  const s32 t = g::rds32(kSequenceFrame);
  lay.run("counter");
  const s32 p = (t / 5) % 8;  // a divide by 5; the remainder by 8 a mask with the raise
  gx::host_divides(1);
  lay.run("position");
  g::charge(35);  // the divide's cycles beyond its word
  const bool side1 = g::rd32(kSide) != 0;
  lay.run("side_test");
  if (side1) {
    lay.lead("blank");
    if (!gx::call5(kFillTile, lay.at("blank_call"), 8, 20, kBlankTile, 14, 6)) return;
    const u32 e = g::rds32(kScreenMode) == 5 ? kArrowEntries : kArrowEntriesAlt;
    lay.run("choice");
    lay.lead("block");
    if (!gx::call5(kTileBlock, lay.at("block_call"), u32(16 - p), 20, e, 6, 6)) return;
    lay.run("over");
    lay.skip("blank0", "block0_call");  // side 0
  } else {
    lay.skip("blank", "over");  // side 1 and the jump after it
    lay.lead("blank0");
    if (!gx::call5(kFillTile, lay.at("blank0_call"), 18, 20, kBlankTile, 14, 6)) return;
    const u32 e = g::rds32(kScreenMode) == 5 ? kArrowEntries : kArrowEntriesAlt;
    lay.run("choice0");
    lay.lead("block0");
    if (!gx::call5(kTileBlockMirrored, lay.at("block0_call"), u32(18 + p), 20, e, 6, 6)) return;
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// One frame of the closing countdown: v0 = 0 go on waiting, 1 the other
// cabinet's state does not fit (restart in the second window), 2 over.
// The split between the steps is an estimate: the frame and the link code
// take the words the range holds beyond the others; each row's body ends
// with a jump to the return (two words). The calls stand where those words
// lay them.
GUEST_ROUTINE(8001F1DC, 8001F318) {
  gx::frame fr(24, 20);
  g::charge(1 + 2 + 9);
  if (!g::call(kAgreement, 0x8001F20Cu)) return;
  const s32 code = g::rs(g::V0);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(kClosingCount, g::rd32(kClosingCount) - 1);
    g::charge(3);
  } else {
    gx::skips(3);  // the count
  }
  g::charge(3);
  if (g::rds32(kClosingCount) == kMusicStopAt) {
    if (!g::call(kMusicRelease, 0x8001F23Cu)) return;
  } else {
    gx::skips(2);  // the music's call pair
  }
  // The rows after their tests: the result 2 (2), the late window (6, its
  // code's branches 5 and 3, the jump 2), the quiet rows (3), the early
  // window (7, its code's branches 5 and 1).
  constexpr int kTwo = 2, kLate = 6 + 5 + 3 + 2, kQuiet = 1 + 2, kEarly = 7 + 5 + 1;
  const s32 c = g::rds32(kClosingCount);
  u32 result;
  g::charge(10);
  if (c < -17013 || u32(c) + 16379u < 15952u || u32(c) + 119u < 120u) {
    result = 2;
    g::charge(kTwo);
    gx::skips(3 + kLate + 3 + kQuiet + kEarly);  // the other rows
  } else if (g::charge(3), c < -16383) {
    gx::skips(kTwo + 3 + kQuiet + kEarly);  // the other rows
    g::wr32(kSubMode, 4);
    g::charge(6);
    if (code >= 8 && code <= 10) {
      result = 0;
      gx::skips(5 + 3);  // code 11's and the restart's words
    } else if (code == 11) {
      last_frames();
      result = 0;
      gx::skips(3);  // the restart's words
    } else {
      g::wr32(kClosingCount, u32(-128));
      g::charge(2 + 1);
      result = 1;
      gx::skips(5);  // code 11's words
    }
    g::charge(2);  // the jump to the return
  } else if (g::charge(3), c >= -247) {
    gx::skips(kTwo + kLate + kEarly);  // the other rows
    g::charge(kQuiet);
    result = 0;
  } else {
    gx::skips(kTwo + kLate + kQuiet);  // the other rows
    g::wr32(kSubMode, 6);
    g::charge(7);
    if (code >= 7 && code <= 10) {
      result = 0;
      gx::skips(5 + 1);  // code 11's words and the result 2
    } else if (code == 11) {
      last_frames();
      result = 0;
      gx::skips(1);  // the result 2
    } else {
      result = 2;
      g::charge(1);
      gx::skips(5);  // code 11's words
    }
  }
  g::r(g::V0, result);
  g::charge(2);
  fr.pop();
  g::ret();
}
