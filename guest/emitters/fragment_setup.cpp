// Kind blocks that make the new record a ballistic fragment: offset and speed
// from the emitter's parameter list (level in world axes, or turned by the
// emitter's matrix), a random heading within the list's range, random tumble
// speeds, life and blink times, the trail and the gravity.
#include "guest/emitters/emitters.h"

namespace emitters {

namespace {

s32 P(u32 s, u32 n) { return g::rds32(g::rd32(s + EMITTED_PARAMS) + 4u * n); }

// The words of each step, an estimate held to the call sites: the floor's
// test (4) with its two sources (3 with the jump over the other, or 1) and
// the handler and trail stores (6); the level block's offset (26) and
// velocity and tumble (7), the oriented block's offset vector (11) and its
// turned offset added (21); a random byte's mask (1), the heading (34), the
// turned speed vector (4); the spin's stores (2, the last in the next
// call's delay slot); the oriented block's 13 words more before the common
// tail (the scratch vector's reloads); the tail: the spins (5), the life,
// blink and model (5), the trail interval's test (3), the life at least 1
// (4 + 2), the trail kind (4 + 1), the gravity (3, then 2 or 3) and the
// jump to the exit (2).
constexpr int kFloorTest = 4, kFloorSet = 3, kFloorClear = 1, kFragmentStores = 6, kScatterOffset = 26,
              kScatterVelocity = 7, kOrientedOffset = 11, kOrientedMove = 22, kByteMask = 1, kHeadingWords = 34,
              kTurnedSpeed = 4, kSpinStores = 2, kOrientedReloads = 13;
constexpr int kTailSpins = 5, kTailStores = 5, kIntervalTest = 3, kLifeTest = 4, kLifeMin = 2, kTrailTest = 4,
              kTrail = 1, kGravityTest = 3, kGravityDefault = 2, kGravityDivide = 3, kEndJump = 2;
constexpr int kFloorWords = kFloorTest + kFloorSet + kFloorClear + kFragmentStores;
constexpr int kTailAfterInterval =
    kLifeTest + kLifeMin + kTrailTest + kTrail + kGravityTest + kGravityDefault + kGravityDivide + kEndJump;
constexpr int kTailWords = kTailSpins + kTailStores + kIntervalTest + kTailAfterInterval;
static_assert(words_between(kLevelScatter, 0x8006B6BCu) == kFloorWords + kScatterOffset);
static_assert(words_between(0x8006B6C4u, 0x8006B76Cu) == kByteMask + kHeadingWords + kScatterVelocity);
static_assert(words_between(0x8006B774u, 0x8006B77Cu) == kSpinStores);
static_assert(words_between(0x8006B784u, kOrientedPad) == kTailWords);
static_assert(words_between(kOriented, 0x8006B880u) == kFloorWords + kOrientedOffset + 3);
static_assert(words_between(0x8006B888u, 0x8006B8E0u) == kOrientedMove);
static_assert(words_between(0x8006B8E8u, 0x8006B990u) == kByteMask + kHeadingWords + kTurnedSpeed + 3);
static_assert(words_between(0x8006B998u, 0x8006B9A0u) == kSpinStores);
static_assert(words_between(0x8006B9A8u, 0x8006B9B0u) == kSpinStores);
static_assert(words_between(0x8006B9B8u, kBillboard) == kOrientedReloads + kTailWords);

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
  g::charge(kHeadingWords + 3 * 5 + 35);
}

}  // namespace

void fragment_setup(bool oriented) {
  const u32 r = g::r(g::S1), s = g::r(g::S7);
  const u32 base = oriented ? kOriented : kLevelScatter;
  enter(oriented ? ST_ORIENTED : ST_SCATTER);
  g::pc(base);
  g::charge(kFloorTest);
  u32 floor;
  if (g::rd16(r + OBJ_DRAW_FLAGS) & 0x20u) {
    floor = g::rd32(r + EMITTER_FLOOR);
    g::charge(kFloorSet);
    gx::skips(kFloorClear);  // the emitter's own height left out
  } else {
    floor = g::rd32(r + OBJ_WORLD_POS + 4);
    g::charge(kFloorClear);
    gx::skips(kFloorSet);  // the floor word left out
  }
  g::wr32(s + EMITTED_FLOOR, floor);
  g::wr32(s + REC_HANDLER, kBouncingObject);
  g::wr32(s + EMITTED_TRAIL, 0xFFFFFFFFu);
  g::charge(kFragmentStores);

  u32 r1 = 0, r2 = 0, r3 = 0;
  s32 hx = 0, hz = 0;
  if (!oriented) {
    for (u32 i = 0; i < 3; ++i) g::wr32(s + SEQ_POS + 4 * i, g::rd32(s + SEQ_POS + 4 * i) + u32(P(s, i)));
    g::wr32(s + EMITTED_VEL + 4, u32(P(s, 4)));
    g::charge(kScatterOffset);
    if (!draw(0x8006B6C4u, r1)) return;
    g::charge(kByteMask);
    heading(s, r1, hx, hz);
    g::wr32(s + EMITTED_VEL, u32(hx));
    g::wr32(s + EMITTED_VEL + 8, u32(hz));
    for (u32 i = 0; i < 3; ++i) g::wr16(s + EMITTED_TUMBLE + 2 * i, 0);
    g::charge(kScatterVelocity);
    if (!draw(0x8006B774u, r2)) return;
    g::wr16(s + EMITTED_SPIN, u16(1024 + r2));
    g::charge(kSpinStores);
    if (!draw(0x8006B784u, r3)) return;
  } else {
    const u32 sp = g::r(g::SP);
    for (u32 i = 0; i < 3; ++i) g::wr32(s + EMITTED_VEL + 4 * i, u32(P(s, i)));
    g::charge(kOrientedOffset);
    if (!gx::call3(kRowTimes, 0x8006B880u, s + SEQ_MATRIX, s + EMITTED_VEL, sp + kScratch)) return;
    g::pc(0x8006B888u);
    for (u32 i = 0; i < 3; ++i)
      g::wr32(s + SEQ_POS + 4 * i, g::rd32(s + SEQ_POS + 4 * i) + g::rd32(sp + kScratch + 4 * i));
    g::charge(kOrientedMove);
    if (!draw(0x8006B8E8u, r1)) return;
    g::charge(kByteMask);
    heading(s, r1, hx, hz);
    g::wr32(sp + kScratch, u32(hx));
    g::wr32(sp + kScratch + 4, u32(P(s, 4)));
    g::wr32(sp + kScratch + 8, u32(hz));
    g::charge(kTurnedSpeed);
    if (!gx::call3(kRowTimes, 0x8006B990u, s + SEQ_MATRIX, sp + kScratch, s + EMITTED_VEL)) return;
    g::pc(0x8006B998u);
    for (u32 i = 0; i < 3; ++i) g::wr16(s + EMITTED_TUMBLE + 2 * i, 0);
    g::charge(kSpinStores);
    if (!draw(0x8006B9A8u, r2)) return;
    g::wr16(s + EMITTED_SPIN, u16(1024 + r2));
    g::charge(kSpinStores);
    if (!draw(0x8006B9B8u, r3)) return;
    g::charge(kOrientedReloads);
  }
  g::wr16(s + EMITTED_SPIN + 2, u16(512 - (r3 >> 2)));
  g::wr16(s + EMITTED_SPIN + 4, 0);
  g::wr16(s + SEQ_FRAME, u16(P(s, 8)));
  g::wr16(s + EMITTED_BLINK, u16(P(s, 9)));
  g::wr16(s + EMITTED_MODEL, u16(P(s, 10)));
  g::charge(kTailSpins + kTailStores + kIntervalTest);
  if (P(s, 11) == 0) {
    gx::skips(kTailAfterInterval);  // no trail interval: the rest of the tail
    emitter_exit();
    return;
  }
  g::wr16(s + EMITTED_LIFE, u16(P(s, 11)));
  g::charge(kLifeTest);
  if (g::rds16(s + EMITTED_LIFE) <= 0) {
    g::wr16(s + EMITTED_LIFE, 1);
    g::charge(kLifeMin);
  } else {
    gx::skips(kLifeMin);  // above 0: kept
  }
  const s32 trail = P(s, 12);
  g::charge(kTrailTest);
  if (valid_kind(trail)) {
    g::wr32(s + EMITTED_TRAIL, u32(trail));
    g::charge(kTrail);
  } else {
    gx::skips(kTrail);  // no such kind: no trail
  }
  const s32 gravity = P(s, 13);
  g::charge(kGravityTest);
  if (gravity < 0) {
    g::wr32(s + EMITTED_GRAVITY, 46u);
    g::charge(kGravityDefault);
    gx::skips(kGravityDivide);  // the default: the division left out
  } else {
    g::wr32(s + EMITTED_GRAVITY, u32(gravity / 3600));
    gx::host_divides(1);  // by 3600
    g::charge(kGravityDivide + 35);
    gx::skips(kGravityDefault);  // the list's gravity: the default left out
  }
  g::charge(kEndJump);
  emitter_exit();
}

}  // namespace emitters
