// The eight-particle figure: four mirrored pairs on the horizontal plane
// around a point at the effect height, turned by a heading, their sideways
// reach following a second angle; and the setter of the effect height word.
#include "guest/particles/particles.h"

using namespace particles;

namespace {

// The stage of a particle k counts ahead of the effect counter.
s32 stage(s32 k) { return s32(((g::rd32(kEffectCounter) + u32(k)) & 7) + 1); }

s32 q14(s32 v) { return v / 16384; }
s32 n24(s32 v) { return s32(u32(24) * u32(v)) / 64; }
s32 n61(s32 v) { return s32(u32(61) * u32(v)) / 64; }

// The quotient of a reach, the divide at `at`: the divide, its zero test
// and its trap, the overflow test and its trap, 5 words.
constexpr int kDivideWords = 5;
s32 reach_quotient(u32 at, s32 n, s32 d) {
  // The divide and the zero test's branch, then the trap (break 7) two words
  // on, the overflow's (break 6) four.
  const s32 q = gx::div_checked(u32(n), u32(d), at, 35 + 2, at + 16);
  g::charge(kDivideWords - 2);
  return q;
}

// The figure's steps, in their order: their words are an estimate (the
// description gives the range and its count, not the steps' addresses), and
// so are the places the program needs, the two reaches' divides and the
// random routine's four sites, each just past the words of the steps before
// it. An early return leaves out the figure's steps, the random routine's
// four call pairs among them.
constexpr int kHeadWords = 10;     // the frame (sp, ra, s0-s4), the angles' and the height word's reads
constexpr int kReachWords = 30;    // the angle's sine and cosine, the reaches' terms
constexpr int kClampWords = 8;     // the reaches' limits and their sums
constexpr int kHeadingWords = 40;  // the point's reads, the heading's sine and cosine, the reaches turned
constexpr int kPairWords[4] = {130, 110, 120, 121};  // each pair's offsets, scales and field values
constexpr int kTailWords = 8;                        // s0-s4 and ra reloaded, the last moves before the return
constexpr int kFigureWords = kReachWords + 2 * kDivideWords + kClampWords + 4 * 2 + kHeadingWords + kPairWords[0] +
                             kPairWords[1] + kPairWords[2] + kPairWords[3] + 8 * kParticleWords;
static_assert(kHeadWords + kStrengthWords + kFigureWords + kTailWords + 2 == gx::words(0x80097560u, 0x80098240u));

constexpr int kBeforeDivide = kHeadWords + kStrengthWords + kReachWords;
constexpr u32 kDivideAt[2] = {0x80097560u + 4u * u32(kBeforeDivide),
                              0x80097560u + 4u * u32(kBeforeDivide + kDivideWords)};
constexpr int kBetweenCalls[3] = {kHeadingWords + kPairWords[0] + 2 * kParticleWords,
                                  kPairWords[1] + 2 * kParticleWords, kPairWords[2] + 2 * kParticleWords};
constexpr u32 site(size_t k) {
  return emitter_site(0x80097560u, kBeforeDivide + 2 * kDivideWords + kClampWords, kBetweenCalls, k);
}

}  // namespace

// (&position, &angles, -, strength source).
GUEST_ROUTINE(80097560, 80098240) {
  const u32 pos = g::r(g::A0), ang = g::r(g::A1);
  const s32 a3 = g::rs(g::A3);
  gx::frame fr(40, 36);
  const u32 h = g::rd16(ang + 2);
  const s32 b = g::rds16(ang + 4);
  const s32 ew = g::rds32(kEffectHeightWord);
  g::charge(kHeadWords);
  const s32 strength = emitter_strength(ew, a3);
  if (s32(g::rd32(pos + 4) - u32(ew)) >= 4097) {
    gx::skips(kFigureWords);  // out of reach: the figure
    g::charge(kTailWords);
    fr.pop();
    g::ret();
    return;
  }
  const s32 sb = sine_table::sine(u32(b)), cb = sine_table::cosine(u32(b));
  const s32 u = (26 * cb) / 64, v = (26 * sb) / 64, p = (9 * sb) / 64, q = (-9 * cb) / 64;
  // The reaches' (p - u) x v and (u + p) x v: two multiplies ahead of their
  // divides.
  gx::host_multiplies(2);
  g::charge(2 * 3);
  g::charge(kReachWords);
  s32 rt = u - reach_quotient(kDivideAt[0], (p - u) * v, q - v);
  if (rt > 8192) rt = 8192;
  s32 lf = reach_quotient(kDivideAt[1], (u + p) * v, v + q) - u;
  if (lf < -8192) lf = -8192;
  g::charge(kClampWords);
  u32 r1 = 0, r4 = 0, unused = 0;
  if (!random_byte(site(0), &r1)) return;
  const s32 x = g::rds32(pos), z = g::rds32(pos + 8);
  const s32 s = sine_table::sine(h), c = sine_table::cosine(h);
  const s32 s3 = mul(3, strength), half_b = -b / 2, b3 = (3 * b) / 2;
  const s32 x_rt = add(x, q14(mul(c, rt))), z_rt = add(z, -q14(mul(s, rt)));
  const s32 x_lf = add(x, q14(mul(c, lf))), z_lf = add(z, -q14(mul(s, lf)));
  // The heading's cosine and sine times each reach: four multiplies; 3 x S a
  // shift and an add.
  gx::host_multiplies(4);
  g::charge(4 * 3);
  g::charge(kHeadingWords);
  g::charge(kPairWords[0]);
  write_particle({add(x_rt, -n24(s)), add(z_rt, -n24(c)), half_b, h - 0x7600, 0x2000 + 32 * s32(r1), s3, 3, stage(0)});
  write_particle({add(x_lf, -n24(s)), add(z_lf, -n24(c)), half_b, h + 0x7600, -0x2000 - 32 * s32(r1), s3, 3, stage(0)});
  if (!random_byte(site(1), &unused)) return;
  g::charge(kPairWords[1]);
  write_particle(
      {add(x_rt, -n24(s)), add(z_rt, -n24(c)), half_b, h - 0x7800, 0x4000, scaled(6144 - b3, strength), 1, stage(0)});
  write_particle(
      {add(x_lf, -n24(s)), add(z_lf, -n24(c)), half_b, h + 0x7800, -0x4000, scaled(b3 + 6144, strength), 1, stage(0)});
  if (!random_byte(site(2), &unused)) return;
  g::charge(kPairWords[2]);
  write_particle(
      {add(x_rt, n61(s)), add(z_rt, n61(c)), -b, h - 0x7800, 0x4000, scaled(b + 6144, strength), 1, stage(3)});
  write_particle(
      {add(x_lf, n61(s)), add(z_lf, n61(c)), -b, h + 0x7800, -0x4000, scaled(6144 - b, strength), 1, stage(3)});
  if (!random_byte(site(3), &r4)) return;
  g::charge(kPairWords[3]);
  write_particle({add(x, n61(s)), add(z, n61(c)), 0, h - 0x6000, -48 * s32(r4), mul(2, strength), 1, stage(6)});
  write_particle({add(x, n61(s)), add(z, n61(c)), 0, h + 0x6000, 48 * s32(r4), mul(2, strength), 1, stage(6)});
  g::charge(kTailWords);
  fr.pop();
  g::ret();
}

// (value): the effect height word.
GUEST_ROUTINE(80098244, 8009824C) {
  g::pc(0x80098248u);
  g::wr32(kEffectHeightWord, g::r(g::A0));
  gx::exit_stretch(0x80098244u, 0x8009824Cu);
  g::ret();
}
