// The editor of a light record (two intensity shares, two direction angles,
// a colour): one step of every change the buttons ask for, bits 0x01, 0x02,
// 0x04, 0x400 and 0x800 selecting the field and 0x80 / 0x40 stepping it up
// or down, with the shares kept within their common limit and the colour
// bytes within 0-255.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr s32 kFull = 0x4000;  // 100 per cent

// The steps' words (each with its stores, each store left out where its
// value stands): a share up 18 (the step 7, the limit's store 2, the sum's
// test 6, the other's cut 3), a share down 7 (the step 6, the store of 0 1),
// an angle 3, a colour step 7 (the load and the test 5, the store 2).
constexpr int kShareUp = 18, kShareDown = 7, kAngle = 3, kColour = 7;

// Share `own` up by 128, clamped, then `other` cut so that the two stay
// within 0x4000.
void share_up(u32 own, u32 other) {
  g::wr16(own, u16(g::rd16(own) + 128));
  g::charge(7);
  const bool over = g::rds16(own) > kFull;
  if (over) g::wr16(own, u16(kFull));
  gx::step_if(over, 2);
  g::charge(6);
  const bool cut = g::rds16(own) + g::rds16(other) > kFull;
  if (cut) g::wr16(other, u16(kFull - g::rds16(own)));
  gx::step_if(cut, 3);
}
void share_down(u32 own) {
  g::wr16(own, u16(g::rd16(own) - 128));
  g::charge(6);
  const bool below = g::rds16(own) < 0;
  if (below) g::wr16(own, 0);
  gx::step_if(below, 1);
}
void angle_step(u32 at, u32 v) {
  g::wr16(at, u16(g::rd16(at) + v));
  g::charge(3);
}
void colour_up(u32 at) {
  const u8 v = g::rd8(at);
  g::charge(5);
  if (v < 252) g::wr8(at, u8(v + 4));
  gx::step_if(v < 252, 2);
}
void colour_down(u32 at) {
  const u8 v = g::rd8(at);
  g::charge(5);
  if (v >= 4) g::wr8(at, u8(v - 4));
  gx::step_if(v >= 4, 2);
}

}  // namespace

// a0 = light record, a1 = buttons. The split of the 149 words is an
// estimate, the steps holding the 9 words that none of them names (the
// share steps' and the colour steps' loads one each, the entry's set-up
// one): the set-up 1, each button's test 3 and its step (above), the
// return 2.
GUEST_ROUTINE(8002A028, 8002A278) {
  constexpr int kSetUp = 1;
  static_assert(kSetUp + 14 * 3 + 2 * kShareUp + 2 * kShareDown + 4 * kAngle + 6 * kColour + 2 ==
                gx::words(0x8002A028u, 0x8002A278u));
  const u32 rec = g::r(g::A0), b = g::r(g::A1);
  const u32 a = rec + 0, bb = rec + 2, d1 = rec + 4, d2 = rec + 6;
  g::charge(kSetUp);
  auto is = [b](u32 mask, u32 want, int words) {
    g::charge(3);
    const bool on = (b & mask) == want;
    if (!on) gx::skips(words);  // the step
    return on;
  };
  if (is(0xC87, 0x081, kShareUp)) share_up(a, bb);
  if (is(0xC47, 0x041, kShareDown)) share_down(a);
  if (is(0xC87, 0x082, kShareUp)) share_up(bb, a);
  if (is(0xC47, 0x042, kShareDown)) share_down(bb);
  if (is(0xC87, 0x080, kAngle)) angle_step(d1, 512);
  if (is(0xC47, 0x040, kAngle)) angle_step(d1, 0u - 512u);
  if (is(0xC27, 0x020, kAngle)) angle_step(d2, 512);
  if (is(0xC17, 0x010, kAngle)) angle_step(d2, 0u - 512u);
  if (is(0xC87, 0x880, kColour)) colour_up(rec + 8);
  if (is(0xC47, 0x840, kColour)) colour_down(rec + 8);
  if (is(0xC87, 0x480, kColour)) colour_up(rec + 9);
  if (is(0xC47, 0x440, kColour)) colour_down(rec + 9);
  if (is(0xC87, 0x084, kColour)) colour_up(rec + 10);
  if (is(0xC47, 0x044, kColour)) colour_down(rec + 10);
  g::ret();
}
