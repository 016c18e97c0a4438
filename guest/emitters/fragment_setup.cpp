// Kind blocks that make the new record a ballistic fragment: offset and speed
// from the emitter's parameter list (level in world axes, or turned by the
// emitter's matrix), a random heading within the list's range, random tumble
// speeds, life and blink times, the trail and the gravity.
#include "guest/emitters/emitters.h"

namespace emitters {

namespace {

s32 P(u32 s, u32 n) { return g::rds32(g::rd32(s + EMITTED_PARAMS) + 4u * n); }

// A random byte, drawn by the call before `ret`; false while an unwind passes.
bool draw(u32 ret, u32& v) {
  if (!g::call(kRandomByte, ret - 8)) return false;
  g::pc(ret);
  v = g::r(g::V0) & 0xFFu;
  return true;
}

// The list's horizontal speed turned by a heading between P6 and P7.
void heading(u32 s, u32 r1, s32& hx, s32& hz) {
  const s32 lo = s16(P(s, 6)), hi = s16(P(s, 7));
  const s32 q = mul(hi - lo, s32(r1)) / 255;
  const u32 a = (u32(P(s, 6)) + u32(q)) & 0xFFFFu;
  const s32 c = cosine(a), sn = sine(a);
  const s32 p3 = P(s, 3), p5 = P(s, 5);
  hx = s32(u32(mul(p3, c)) + u32(mul(p5, sn))) >> 14;
  hz = s32(u32(mul(p5, c)) - u32(mul(p3, sn))) >> 14;
  gx::host_multiplies(5);  // the range by the byte, the speeds by the cosine and sine
  gx::host_divides(1);     // by 255
  g::charge(60 + 3 * 5 + 35);
}

}  // namespace

void fragment_setup(bool oriented) {
  const u32 r = g::r(g::S1), s = g::r(g::S7);
  const u32 base = oriented ? kOriented : kLevelScatter;
  g::pc(base);
  const u32 floor = (g::rd16(r + OBJ_DRAW_FLAGS) & 0x20u) ? g::rd32(r + EMITTER_FLOOR) : g::rd32(r + OBJ_WORLD_POS + 4);
  g::wr32(s + EMITTED_FLOOR, floor);
  g::wr32(s + REC_HANDLER, kBouncingObject);
  g::wr32(s + EMITTED_TRAIL, 0xFFFFFFFFu);
  g::charge(14);

  u32 r1 = 0, r2 = 0, r3 = 0;
  s32 hx = 0, hz = 0;
  if (!oriented) {
    for (u32 i = 0; i < 3; ++i) g::wr32(s + SEQ_POS + 4 * i, g::rd32(s + SEQ_POS + 4 * i) + u32(P(s, i)));
    g::wr32(s + EMITTED_VEL + 4, u32(P(s, 4)));
    g::charge(20);
    if (!draw(0x8006B6C4u, r1)) return;
    heading(s, r1, hx, hz);
    g::wr32(s + EMITTED_VEL, u32(hx));
    g::wr32(s + EMITTED_VEL + 8, u32(hz));
    for (u32 i = 0; i < 3; ++i) g::wr16(s + EMITTED_TUMBLE + 2 * i, 0);
    g::charge(8);
    if (!draw(0x8006B774u, r2)) return;
    g::wr16(s + EMITTED_SPIN, u16(1024 + r2));
    g::charge(3);
    if (!draw(0x8006B784u, r3)) return;
  } else {
    const u32 sp = g::r(g::SP);
    for (u32 i = 0; i < 3; ++i) g::wr32(s + EMITTED_VEL + 4 * i, u32(P(s, i)));
    g::charge(12);
    if (!gx::call3(kRowTimes, 0x8006B880u, s + SEQ_MATRIX, s + EMITTED_VEL, sp + kScratch)) return;
    g::pc(0x8006B888u);
    for (u32 i = 0; i < 3; ++i)
      g::wr32(s + SEQ_POS + 4 * i, g::rd32(s + SEQ_POS + 4 * i) + g::rd32(sp + kScratch + 4 * i));
    g::charge(12);
    if (!draw(0x8006B8E8u, r1)) return;
    heading(s, r1, hx, hz);
    g::wr32(sp + kScratch, u32(hx));
    g::wr32(sp + kScratch + 4, u32(P(s, 4)));
    g::wr32(sp + kScratch + 8, u32(hz));
    g::charge(6);
    if (!gx::call3(kRowTimes, 0x8006B990u, s + SEQ_MATRIX, sp + kScratch, s + EMITTED_VEL)) return;
    g::pc(0x8006B998u);
    for (u32 i = 0; i < 3; ++i) g::wr16(s + EMITTED_TUMBLE + 2 * i, 0);
    g::charge(4);
    if (!draw(0x8006B9A8u, r2)) return;
    g::wr16(s + EMITTED_SPIN, u16(1024 + r2));
    g::charge(3);
    if (!draw(0x8006B9B8u, r3)) return;
  }
  g::wr16(s + EMITTED_SPIN + 2, u16(512 - (r3 >> 2)));
  g::wr16(s + EMITTED_SPIN + 4, 0);
  g::wr16(s + SEQ_FRAME, u16(P(s, 8)));
  g::wr16(s + EMITTED_BLINK, u16(P(s, 9)));
  g::wr16(s + EMITTED_MODEL, u16(P(s, 10)));
  g::charge(16);
  if (P(s, 11) == 0) {
    emitter_exit();
    return;
  }
  g::wr16(s + EMITTED_LIFE, u16(P(s, 11)));
  if (g::rds16(s + EMITTED_LIFE) <= 0) g::wr16(s + EMITTED_LIFE, 1);
  const s32 trail = P(s, 12);
  if (valid_kind(trail)) g::wr32(s + EMITTED_TRAIL, u32(trail));
  const s32 gravity = P(s, 13);
  g::wr32(s + EMITTED_GRAVITY, gravity < 0 ? 46u : u32(gravity / 3600));
  if (gravity >= 0) gx::host_divides(1);  // by 3600: its 35 cycles beyond the instruction are in the 52
  g::charge(gravity < 0 ? 16 : 52);
  emitter_exit();
}

}  // namespace emitters
