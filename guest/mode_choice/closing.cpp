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
// The split of the 80 words is an estimate (only the range is given): the
// frame 2 and one word before the link code's call, its pair; the code's move
// and the pause's test 4, the count 3, the music's test 3 and its call's
// pair; the count's load and the first three rows' tests 10, the result 2 and
// its jump 2; the first wait's test 3 and its row (the sub-mode's store and
// the code's branches 6, code 11's words 5, the restart's 3, the jump to the
// return 2); the grace's test 3 and its row 3; the second wait's row (the
// sub-mode's store and the code's branches 7, code 11's words 5, the result
// 2 1); the result and the reloads 2 and the return 2. The 9 words the steps
// leave of the range are shared out over them by their words (the frame and
// the pairs take none), so that each row charges only the shares of the steps
// it runs. The calls stand where that layout puts them.
constexpr gx::step kCountdownSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "head", .words = 1},       {.name = "code_call", .fixed = 2},     {.name = "pause", .words = 4},
    {.name = "count", .words = 3},      {.name = "music_test", .words = 3},    {.name = "music_call", .fixed = 2},
    {.name = "bounds", .words = 10},    {.name = "over", .words = 2},          {.name = "first_test", .words = 3},
    {.name = "first", .words = 6},      {.name = "first_eleven", .words = 5},  {.name = "first_restart", .words = 3},
    {.name = "first_jump", .words = 2}, {.name = "grace_test", .words = 3},    {.name = "grace", .words = 3},
    {.name = "second", .words = 7},     {.name = "second_eleven", .words = 5}, {.name = "second_over", .words = 1},
    {.name = "result", .words = 2},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kCountdown = gx::lay_out({.first = 0x8001F1DCu, .last = 0x8001F318u}, kCountdownSteps);

GUEST_ROUTINE(8001F1DC, 8001F318) {
  constexpr gx::laid<kCountdown> lay;
  gx::frame fr(24, 20);
  lay.run("frame");
  lay.run("head");
  if (!g::call(kAgreement, lay.at("code_call"))) return;
  const s32 code = g::rs(g::V0);
  lay.run("pause");
  if (g::rds16(kPause) == 0) {
    g::wr32(kClosingCount, g::rd32(kClosingCount) - 1);
    lay.run("count");
  } else {
    lay.skip("count");
  }
  lay.run("music_test");
  if (g::rds32(kClosingCount) == kMusicStopAt) {
    if (!g::call(kMusicRelease, lay.at("music_call"))) return;
  } else {
    lay.skip("music_call");
  }
  const s32 c = g::rds32(kClosingCount);
  u32 result;
  lay.run("bounds");
  if (c < -17013 || u32(c) + 16379u < 15952u || u32(c) + 119u < 120u) {
    result = 2;
    lay.run("over");
    lay.skip("first_test", "second_over");  // the other rows
  } else if (lay.run("first_test"), c < -16383) {
    lay.skip("over");
    lay.skip("grace_test", "second_over");  // the other rows
    g::wr32(kSubMode, 4);
    lay.run("first");
    if (code >= 8 && code <= 10) {
      result = 0;
      lay.skip("first_eleven", "first_restart");
    } else if (code == 11) {
      lay.lead("first_eleven");  // its share; the count's store charges its own words
      last_frames();
      result = 0;
      lay.skip("first_restart");
    } else {
      g::wr32(kClosingCount, u32(-128));
      lay.run("first_restart");
      result = 1;
      lay.skip("first_eleven");
    }
    lay.run("first_jump");
  } else if (lay.run("grace_test"), c >= -247) {
    lay.skip("over");
    lay.skip("first", "first_jump");
    lay.skip("second", "second_over");  // the other rows
    lay.run("grace");
    result = 0;
  } else {
    lay.skip("over");
    lay.skip("first", "first_jump");
    lay.skip("grace");  // the other rows
    g::wr32(kSubMode, 6);
    lay.run("second");
    if (code >= 7 && code <= 10) {
      result = 0;
      lay.skip("second_eleven", "second_over");
    } else if (code == 11) {
      lay.lead("second_eleven");  // its share; the count's store charges its own words
      last_frames();
      result = 0;
      lay.skip("second_over");
    } else {
      result = 2;
      lay.run("second_over");
      lay.skip("second_eleven");
    }
  }
  g::r(g::V0, result);
  lay.run("result");
  fr.pop();
  g::ret();
}
