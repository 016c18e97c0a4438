// The editor of a light record (two intensity shares, two direction angles,
// a colour): one step of every change the buttons ask for, bits 0x01, 0x02,
// 0x04, 0x400 and 0x800 selecting the field and 0x80 / 0x40 stepping it up
// or down, with the shares kept within their common limit and the colour
// bytes within 0-255.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr s32 kFull = 0x4000;  // 100 per cent

// Share `own` up by 128, clamped, then `other` cut so that the two stay
// within 0x4000.
void share_up(u32 own, u32 other) {
  g::wr16(own, u16(g::rd16(own) + 128));
  g::charge(6);
  if (g::rds16(own) > kFull) g::wr16(own, u16(kFull));
  g::charge(6);
  if (g::rds16(own) + g::rds16(other) > kFull) g::wr16(other, u16(kFull - g::rds16(own)));
}
void share_down(u32 own) {
  g::wr16(own, u16(g::rd16(own) - 128));
  g::charge(6);
  if (g::rds16(own) < 0) g::wr16(own, 0);
}
void angle_step(u32 at, u32 v) {
  g::wr16(at, u16(g::rd16(at) + v));
  g::charge(3);
}
void colour_up(u32 at) {
  const u8 v = g::rd8(at);
  g::charge(4);
  if (v < 252) g::wr8(at, u8(v + 4));
}
void colour_down(u32 at) {
  const u8 v = g::rd8(at);
  g::charge(4);
  if (v >= 4) g::wr8(at, u8(v - 4));
}

}  // namespace

// a0 = light record, a1 = buttons.
GUEST_ROUTINE(8002A028, 8002A278) {
  const u32 rec = g::r(g::A0), b = g::r(g::A1);
  const u32 a = rec + 0, bb = rec + 2, d1 = rec + 4, d2 = rec + 6;
  g::pc(0x8002A030u);
  auto is = [b](u32 mask, u32 want) {
    g::charge(3);
    return (b & mask) == want;
  };
  if (is(0xC87, 0x081)) share_up(a, bb);
  if (is(0xC47, 0x041)) share_down(a);
  if (is(0xC87, 0x082)) share_up(bb, a);
  if (is(0xC47, 0x042)) share_down(bb);
  if (is(0xC87, 0x080)) angle_step(d1, 512);
  if (is(0xC47, 0x040)) angle_step(d1, 0u - 512u);
  if (is(0xC27, 0x020)) angle_step(d2, 512);
  if (is(0xC17, 0x010)) angle_step(d2, 0u - 512u);
  if (is(0xC87, 0x880)) colour_up(rec + 8);
  if (is(0xC47, 0x840)) colour_down(rec + 8);
  if (is(0xC87, 0x480)) colour_up(rec + 9);
  if (is(0xC47, 0x440)) colour_down(rec + 9);
  if (is(0xC87, 0x084)) colour_up(rec + 10);
  if (is(0xC47, 0x044)) colour_down(rec + 10);
  g::ret();
}
