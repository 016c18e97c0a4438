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

}  // namespace

// (&position, &angles, -, strength source).
GUEST_ROUTINE(80097560, 80098240) {
  const u32 pos = g::r(g::A0), ang = g::r(g::A1);
  const s32 a3 = g::rs(g::A3);
  gx::frame fr(40, 36);
  g::pc(0x80097578u);
  const u32 h = g::rd16(ang + 2);
  const s32 b = g::rds16(ang + 4);
  const s32 ew = g::rds32(kEffectHeightWord);
  s32 strength = 2048;
  if (ew != 0) strength = a3 >= 2049 ? 2048 : a3;
  g::charge(14);
  if (s32(g::rd32(pos + 4) - u32(ew)) >= 4097) {
    gx::skips(825 - 14 - 8 - 2);  // the figure
    g::pc(0x80098220u);
    g::charge(8);
    fr.pop();
    g::ret();
    return;
  }
  const s32 sb = sine_table::sine(u32(b)), cb = sine_table::cosine(u32(b));
  const s32 u = (26 * cb) / 64, v = (26 * sb) / 64, p = (9 * sb) / 64, q = (-9 * cb) / 64;
  // The reaches' (p - u) x v and (u + p) x v: two multiplies ahead of their
  // divides.
  gx::host_multiplies(2);
  // The angle's sine and cosine and the reaches' terms (30), and 481 words
  // more than the named steps' own charges give, an estimate charged here.
  g::charge(30 + 481 + 2 * 3);
  s32 rt = u - gx::div_checked(u32((p - u) * v), u32(q - v), 0x80097660u, 40, 0x80097678u);
  if (rt > 8192) rt = 8192;
  s32 lf = gx::div_checked(u32((u + p) * v), u32(v + q), 0x80097690u, 40, 0x800976A8u) - u;
  if (lf < -8192) lf = -8192;
  g::charge(8);
  u32 r1 = 0, r4 = 0, unused = 0;
  if (!random_byte(0x800976C0u, &r1)) return;
  const s32 x = g::rds32(pos), z = g::rds32(pos + 8);
  const s32 s = sine_table::sine(h), c = sine_table::cosine(h);
  const s32 s3 = mul(3, strength), half_b = -b / 2, b3 = (3 * b) / 2;
  const s32 x_rt = add(x, q14(mul(c, rt))), z_rt = add(z, -q14(mul(s, rt)));
  const s32 x_lf = add(x, q14(mul(c, lf))), z_lf = add(z, -q14(mul(s, lf)));
  // The heading's cosine and sine times each reach: four multiplies; 3 x S a
  // shift and an add.
  gx::host_multiplies(4);
  g::charge(40 + 4 * 3);
  write_particle({add(x_rt, -n24(s)), add(z_rt, -n24(c)), half_b, h - 0x7600, 0x2000 + 32 * s32(r1), s3, 3, stage(0)},
                 0x80097700u);
  write_particle({add(x_lf, -n24(s)), add(z_lf, -n24(c)), half_b, h + 0x7600, -0x2000 - 32 * s32(r1), s3, 3, stage(0)},
                 0x80097700u);
  if (!random_byte(0x80097880u, &unused)) return;
  write_particle(
      {add(x_rt, -n24(s)), add(z_rt, -n24(c)), half_b, h - 0x7800, 0x4000, scaled(6144 - b3, strength), 1, stage(0)},
      0x80097700u);
  write_particle(
      {add(x_lf, -n24(s)), add(z_lf, -n24(c)), half_b, h + 0x7800, -0x4000, scaled(b3 + 6144, strength), 1, stage(0)},
      0x80097700u);
  if (!random_byte(0x80097B40u, &unused)) return;
  write_particle(
      {add(x_rt, n61(s)), add(z_rt, n61(c)), -b, h - 0x7800, 0x4000, scaled(b + 6144, strength), 1, stage(3)},
      0x80097700u);
  write_particle(
      {add(x_lf, n61(s)), add(z_lf, n61(c)), -b, h + 0x7800, -0x4000, scaled(6144 - b, strength), 1, stage(3)},
      0x80097700u);
  if (!random_byte(0x80097E00u, &r4)) return;
  write_particle({add(x, n61(s)), add(z, n61(c)), 0, h - 0x6000, -48 * s32(r4), mul(2, strength), 1, stage(6)},
                 0x80097700u);
  write_particle({add(x, n61(s)), add(z, n61(c)), 0, h + 0x6000, 48 * s32(r4), mul(2, strength), 1, stage(6)},
                 0x80097700u);
  g::pc(0x80098220u);
  g::charge(8);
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
