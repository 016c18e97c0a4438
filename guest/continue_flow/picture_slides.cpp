// The YES and NO pictures of the continue prompt sliding on the text layer:
// both slide in from the screen edges, then after a choice the other picture
// slides out while the chosen one's highlight colour flashes. Each call is
// one step of the animation counter through the slide table.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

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
  g::pc(0x80015C38u);
  const s32 c = g::rds32(kAnimCounter);
  const s32 s = slide(c);
  g::charge(6);
  if (!draw_yes(0x80015C74u, s)) return;
  g::pc(0x80015C7Cu);
  g::charge(2);
  if (!blank_column(0x80015CA4u, u32(s) - 1u, s <= 0 ? 9 : 10)) return;
  if (!draw_no(0x80015CC4u, s)) return;
  if (!blank_column(0x80015CE4u, 40u - u32(s), kPictureRow)) return;
  g::pc(0x80015CECu);
  const u32 next = u32(c) + 1u;
  g::wr32(kAnimCounter, next);
  g::charge(4);
  if (next >= 18u) {
    g::wr32(kDisplayStep, g::rd32(kDisplayStep) + 1);
    g::charge(3);
  }
  g::pc(0x80015D10u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// NO slide-out (after YES): the YES colour flashes, the NO picture moves one
// step out to the right until the counter reaches 0.
GUEST_ROUTINE(80015F88, 80016080) {
  gx::frame fr(32, 24);
  g::pc(0x80015F90u);
  const s32 k = g::rds32(kFrameCounter) % 3;
  g::charge(8);
  if (!colour(0x80015FB8u, kYesColour, highlight_yes(k))) return;
  if (!colour(0x80015FC8u, kNoColour, 0)) return;
  g::pc(0x80015FD0u);
  const s32 c = g::rds32(kAnimCounter);
  const s32 t = slide(c);
  g::charge(6);
  if (!blank_column(0x80016008u, 27u - u32(t), kPictureRow)) return;
  g::pc(0x80016010u);
  g::charge(2);
  if (c > 0) {
    g::wr32(kAnimCounter, u32(c - 1));
    const s32 t1 = slide(c - 1);
    g::charge(6);
    if (!draw_no(0x80016068u, t1)) return;
  }
  g::pc(0x80016070u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// YES slide-out (after NO or a time-out): the NO colour flashes, the YES
// picture moves one step out to the left until the counter reaches 0.
GUEST_ROUTINE(80016084, 8001617C) {
  gx::frame fr(32, 24);
  if (!colour(0x80016098u, kYesColour, 0)) return;
  g::pc(0x800160A0u);
  const s32 k = g::rds32(kFrameCounter) % 3;
  g::charge(8);
  if (!colour(0x800160C4u, kNoColour, highlight_no(k))) return;
  g::pc(0x800160CCu);
  const s32 c = g::rds32(kAnimCounter);
  const s32 t = slide(c);
  g::charge(6);
  if (!blank_column(0x80016100u, u32(t) + 12u, kPictureRow)) return;
  g::pc(0x80016108u);
  g::charge(2);
  if (c > 0) {
    g::wr32(kAnimCounter, u32(c - 1));
    const s32 t1 = slide(c - 1);
    g::charge(6);
    if (!draw_yes(0x80016164u, t1)) return;
  }
  g::pc(0x8001616Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}
