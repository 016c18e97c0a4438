// The YES and NO pictures of the continue prompt, the display steps of the
// display-step table: both pictures slide in from the screen edges; after a
// choice the chosen one is drawn whole and the other slides out while the
// chosen one's highlight colour flashes; plus the empty steps. Each slide
// call is one step of the animation counter through the slide table.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

// The descriptions give the steps' ranges, not the addresses inside them:
// the calls' sites are estimates, each just past the words charged before it.
namespace {
u32 yes_picture() { return g::rd32(kYesAvailable) != 0 ? kYesPicture : kYesPictureOff; }

// The YES picture at left column s: a negative column is reached through the
// row above (the tile routines address cells linearly).
[[nodiscard]] bool draw_yes(u32 site, s32 s) {
  const u32 entry = yes_picture();
  g::charge(5);
  return block(site, s32(u32(s) & 63u), s < 0 ? 9 : 10, entry, kPictureW, kPictureH);
}
[[nodiscard]] bool draw_no(u32 site, s32 s) {
  return block(site, s32((27u - u32(s)) & 63u), kPictureRow, kNoPicture, kPictureW, kPictureH);
}
[[nodiscard]] bool blank_column(u32 site, u32 col, s32 row) {
  return fill_tile(site, s32(col & 63u), row, kBlank, 1, kPictureH);
}
}  // namespace

// Slide-in: both pictures one table step further in, the columns they left
// blanked; after the 18th step the display step advances.
GUEST_ROUTINE(80015C30, 80015D20) {
  gx::frame fr(32, 24);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(8);
  const s32 c = g::rds32(kAnimCounter);
  const s32 s = slide(c);
  g::charge(6);
  if (!draw_yes(0x80015C90u, s)) return;
  g::charge(2);
  if (!blank_column(0x80015CB4u, u32(s) - 1u, s <= 0 ? 9 : 10)) return;
  if (!draw_no(0x80015CD0u, s)) return;
  if (!blank_column(0x80015CECu, 40u - u32(s), kPictureRow)) return;
  const u32 next = u32(c) + 1u;
  g::wr32(kAnimCounter, next);
  g::charge(4);
  if (next >= 18u) {
    g::wr32(kDisplayStep, g::rd32(kDisplayStep) + 1);
    g::charge(3);
  } else {
    gx::skips(3);  // the display step's advance
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// NO slide-out (after YES): the YES colour flashes, the NO picture moves one
// step out to the right until the counter reaches 0.
// The split of the 63 words is an estimate (only the range is given): the
// frame 2 (sp, ra), the remainder by 3 8, each colour's moves 3 and pair,
// the slide's step 6, the column's moves 5 and pair, the counter's test 2,
// its step 6, the picture's moves 5 and pair, the close 3 and the return's
// pair. The 10 words the steps leave of the range are shared out over them
// by their words, so that a path charges only the shares of the steps it
// runs; the call sites stand where that layout puts them.
constexpr gx::step kNoOutSteps[] = {
    {.name = "frame", .fixed = 2},           {.name = "remainder", .words = 8}, {.name = "yes_colour", .words = 3},
    {.name = "yes_colour_call", .fixed = 2}, {.name = "no_colour", .words = 3}, {.name = "no_colour_call", .fixed = 2},
    {.name = "slide", .words = 6},           {.name = "column", .words = 5},    {.name = "column_call", .fixed = 2},
    {.name = "counter_test", .words = 2},    {.name = "counter", .words = 6},   {.name = "picture", .words = 5},
    {.name = "picture_call", .fixed = 2},    {.name = "close", .words = 3},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kNoOut = gx::lay_out({.first = 0x80015F88u, .last = 0x80016080u}, kNoOutSteps);

GUEST_ROUTINE(80015F88, 80016080) {
  constexpr gx::laid<kNoOut> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  const s32 k = g::rds32(kFlowFrames) % 3;
  gx::host_divides(1);  // the remainder by 3
  g::charge(35 * 1);    // the divide's cycles beyond its word
  lay.run("remainder");
  lay.lead("yes_colour");  // its share; the call charges its moves
  if (!colour(lay.at("yes_colour_call"), kYesColour, highlight_yes(k))) return;
  lay.lead("no_colour");
  if (!colour(lay.at("no_colour_call"), kNoColour, 0)) return;
  const s32 c = g::rds32(kAnimCounter);
  const s32 t = slide(c);
  lay.run("slide");
  lay.lead("column");
  if (!blank_column(lay.at("column_call"), 27u - u32(t), kPictureRow)) return;
  lay.run("counter_test");
  if (c > 0) {
    g::wr32(kAnimCounter, u32(c - 1));
    const s32 t1 = slide(c - 1);
    lay.run("counter");
    lay.lead("picture");
    if (!draw_no(lay.at("picture_call"), t1)) return;
  } else {
    lay.skip("counter", "picture_call");  // the counter's step and the picture
  }
  lay.run("close");
  fr.pop();
  g::ret();
}

// YES slide-out (after NO or a time-out): the NO colour flashes, the YES
// picture moves one step out to the left until the counter reaches 0.
GUEST_ROUTINE(80016084, 8001617C) {
  gx::frame fr(32, 24);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(7);
  if (!colour(0x800160ACu, kYesColour, 0)) return;
  const s32 k = g::rds32(kFlowFrames) % 3;
  gx::host_divides(1);  // the remainder by 3
  g::charge(35 * 1);
  g::charge(8);
  if (!colour(0x800160E0u, kNoColour, highlight_no(k))) return;
  const s32 c = g::rds32(kAnimCounter);
  const s32 t = slide(c);
  g::charge(6);
  if (!blank_column(0x80016114u, u32(t) + 12u, kPictureRow)) return;
  g::charge(2);
  if (c > 0) {
    g::wr32(kAnimCounter, u32(c - 1));
    const s32 t1 = slide(c - 1);
    g::charge(6);
    if (!draw_yes(0x80016164u, t1)) return;
  } else {
    gx::skips(6 + 5 + 7);  // the counter's step and the picture
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

namespace {
// The lower area blanked, one picture drawn, the two highlight colours set,
// the slide-out's counter at 17 and the next display step.
void chosen_picture(u32 base, s32 col, u32 entry, bool yes) {
  gx::frame fr(32, 24);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(4);
  if (!fill_tile(base + 0x24u, 1, 19, kBlank, 38, 3)) return;
  if (!block(base + 0x40u, col, kPictureRow, entry, kPictureW, kPictureH)) return;
  const s32 k = g::rds32(kFlowFrames) % 3;
  gx::host_divides(1);  // the remainder by 3
  g::charge(35 * 1);
  g::charge(8);
  if (yes) {
    if (!colour(base + 0x74u, kYesColour, highlight_yes(k))) return;
    if (!colour(base + 0x88u, kNoColour, 0)) return;
  } else {
    if (!colour(base + 0x74u, kYesColour, 0)) return;
    if (!colour(base + 0x88u, kNoColour, highlight_no(k))) return;
  }
  g::wr32(kAnimCounter, 17);
  g::wr32(kDisplayStep, g::rd32(kDisplayStep) + 1);
  g::charge(8);
  fr.pop();
  g::ret();
}
}  // namespace

// Empty display step.
GUEST_ROUTINE(80016E8C, 80016E90) {
  g::pc(0x80016E8Cu);
  gx::exit_stretch(0x80016E8Cu, 0x80016E90u);  // the return and its delay slot
  g::ret();
}

// Start of the slide-in: animation counter 0, next display step.
GUEST_ROUTINE(80016E94, 80016EA8) {
  g::pc(0x80016E94u);
  g::wr32(kAnimCounter, 0);
  g::wr32(kDisplayStep, g::rd32(kDisplayStep) + 1);
  gx::exit_stretch(0x80016E94u, 0x80016EA8u);  // the two stores, straight
  g::ret();
}

// After YES: the YES picture in its second form, YES colour on, NO black.
GUEST_ROUTINE(80016EAC, 80016F60) { chosen_picture(0x80016EACu, 2, kYesPictureOff, true); }

// After NO or a time-out: the NO picture in its second form, NO colour on,
// YES black.
GUEST_ROUTINE(80016F64, 80017018) { chosen_picture(0x80016F64u, 25, kNoPictureTaken, false); }

// Empty display step.
GUEST_ROUTINE(8001701C, 80017020) {
  g::pc(0x8001701Cu);
  gx::exit_stretch(0x8001701Cu, 0x80017020u);  // the return and its delay slot
  g::ret();
}
