// The twelve-particle figure: six mirrored pairs on the horizontal plane
// around a moving object, turned by its heading, sized by a strength and a
// second angle, their animation steps from half the effect counter.
#include "guest/particles/particles.h"

using namespace particles;

namespace {
s32 stage(s32 k) { return s32(((u32(g::rds32(kEffectCounter) / 2) + u32(k)) & 7) + 1); }
// Two thirds, the division by 3 a multiply-high by 0x55555556, its cycles
// charged here.
s32 t23(s32 v) {
  gx::host_multiplies(1);
  g::charge(3);
  return (2 * v) / 3;
}
s32 n(s32 k, s32 v) { return (k * v) / 64; }
}  // namespace

// The words of the steps are an estimate (the description gives the range
// and its count, not the steps' addresses), and so are the random routine's
// six sites, each just past the words of the steps before it.
constexpr int kHeadWords = 9;      // the frame (sp, ra, s0-s2), the height word's read and its branch
constexpr int kHeadingWords = 30;  // the heading's reads, its sine and cosine
// Each pair's offsets, scales and field values: the first pair of each
// position forms its offsets' terms, the second reuses them.
constexpr int kPairWords[6] = {150, 100, 130, 100, 130, 113};
constexpr int kTailWords = 6;  // s0-s2 and ra reloaded, the last moves before the return
static_assert(kHeadWords + kStrengthWords + kHeadingWords + 6 * 2 + 12 * kParticleWords + kTailWords + 2 +
                      kPairWords[0] + kPairWords[1] + kPairWords[2] + kPairWords[3] + kPairWords[4] + kPairWords[5] ==
                  1122,
              "the range's 1,122 words");
// The words between one random call and the next: after the first, the
// heading's and the first pair's; then each pair's.
constexpr int kBetweenCalls[5] = {kHeadingWords + kPairWords[0] + 2 * kParticleWords,
                                  kPairWords[1] + 2 * kParticleWords, kPairWords[2] + 2 * kParticleWords,
                                  kPairWords[3] + 2 * kParticleWords, kPairWords[4] + 2 * kParticleWords};
constexpr u32 site(size_t k) { return emitter_site(0x800963D8u, kHeadWords + kStrengthWords, kBetweenCalls, k); }

// (&position, &angles, -, strength).
GUEST_ROUTINE(800963D8, 8009755C) {
  const u32 pos = g::r(g::A0), ang = g::r(g::A1);
  const s32 a3 = g::rs(g::A3);
  gx::frame fr(224, 220);
  for (int i = 0; i < 3; ++i) fr.keep(g::S0 + i, 208 + 4 * u32(i));  // s0-s2
  g::charge(kHeadWords);
  const s32 strength = emitter_strength(g::rds32(kEffectHeightWord), a3);
  // The size of M = 9216: 9216 x S is (9 x S) << 10, no multiply.
  const s32 full = s32(9216u * u32(strength)) / 2048;
  u32 r1 = 0, r3 = 0, r6 = 0, unused = 0;
  if (!random_byte(site(0), &r1)) return;
  const s32 x = g::rds32(pos), z = g::rds32(pos + 8);
  const s32 a = g::rds16(ang);
  const u32 h = g::rd16(ang + 2);
  const s32 s = sine_table::sine(h), c = sine_table::cosine(h);
  g::charge(kHeadingWords);
  const s32 x1 = add(add(x, t23(c)), -n(101, s)), z1 = add(add(z, -t23(s)), -n(101, c));
  const s32 x2 = add(add(x, -t23(c)), -n(101, s)), z2 = add(add(z, t23(s)), -n(101, c));
  const s32 x5 = add(add(x, c), s / 2), z5 = add(add(z, -s), c / 2);
  const s32 x6 = add(add(x, -c), s / 2), z6 = add(add(z, s), c / 2);
  const s32 x9 = add(add(x, c), n(171, s)), z9 = add(add(z, -s), n(171, c));
  const s32 x10 = add(add(x, -c), n(171, s)), z10 = add(add(z, s), n(171, c));
  const s32 x11 = add(x, n(174, s)), z11 = add(z, n(174, c));
  const s32 a4 = s32(4u * u32(a));
  g::charge(kPairWords[0]);
  write_particle({x1, z1, 0, h - 0x7000, 5120 + 32 * s32(r1), full, 3, stage(0)});
  write_particle({x2, z2, 0, h + 0x7000, -5120 - 32 * s32(r1), full, 3, stage(0)});
  if (!random_byte(site(1), &unused)) return;
  g::charge(kPairWords[1]);
  write_particle({x1, z1, 0, h - 0x7800, 0x4000, scaled(9216 - a4, strength), 0, stage(0)});
  write_particle({x2, z2, 0, h + 0x7800, -0x4000, scaled(9216 - a4, strength), 0, stage(0)});
  if (!random_byte(site(2), &r3)) return;
  g::charge(kPairWords[2]);
  write_particle({x5, z5, 0x400, h - 0x6800, 5120 + 32 * s32(r3), full, 3, stage(3)});
  write_particle({x6, z6, -0x400, h + 0x6800, -5120 - 32 * s32(r3), full, 3, stage(3)});
  if (!random_byte(site(3), &unused)) return;
  g::charge(kPairWords[3]);
  write_particle({x5, z5, 0x400, h - 0x7800, 0x4000, full, 0, stage(3)});
  write_particle({x6, z6, -0x400, h + 0x7800, -0x4000, full, 0, stage(3)});
  if (!random_byte(site(4), &unused)) return;
  g::charge(kPairWords[4]);
  write_particle({x9, z9, 0x400, h - 0x7800, 0x4000, scaled(9216 + a4, strength), 0, stage(6)});
  write_particle({x10, z10, -0x400, h + 0x7800, -0x4000, scaled(9216 + a4, strength), 0, stage(6)});
  if (!random_byte(site(5), &r6)) return;
  g::charge(kPairWords[5]);
  write_particle({x11, z11, 0, h - 0x6000, -48 * s32(r6), scaled(s32(4096u + 3u * u32(a)), strength), 1, stage(2)});
  write_particle({x11, z11, 0, h + 0x6000, 48 * s32(r6), scaled(s32(4096u + 3u * u32(a)), strength), 1, stage(2)});
  for (int i = 0; i < 3; ++i) fr.restore(g::S0 + i, 208 + 4 * u32(i));
  g::charge(kTailWords);
  fr.pop();
  g::ret();
}
