// The name-entry board and the models attached to it: the board slides in
// before the view on a cosine ease and then rests there, and each cell takes
// the board's pose, adds its own offset and a damped wobble, and is drawn.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;
using g::fr;
using g::fs;

namespace {

// The Q14 element [i][j] of the nine halfwords at `m`.
s16 q14(u32 m, u32 i, u32 j) { return g::rds16(m + 6u * i + 2u * j); }

// position_j = origin_j + sum_i o_i * (M[i][j] * scale), in that order of
// operations; each column's pass is `pass_words` words.
void place(u32 out, const s32 o[3], u32 m, fs scale, u32 origin, int pass_words) {
  for (u32 j = 0; j < 3; ++j) {
    fs e[3];
    for (u32 i = 0; i < 3; ++i) e[i] = fs::cvt(q14(m, i, j)) * scale;
    fs p = fs::cvt(o[0]) * e[0];
    p = p + fs::cvt(o[1]) * e[1];
    p = p + fs::cvt(o[2]) * e[2];
    p = p + fs::cvt(g::rds32(origin + 4u * j));
    g::wr32(out + 4u * j, u32(fs::trunc(p)));
    gx::counted_pass(j, 3, pass_words);
  }
}

}  // namespace

// Places and draws a model hanging on its parent record (a0 = the child).
// The words by step, an estimate: the offsets 51 (three of 17), the
// parent's test 5, the position's pass 41, the wobble's length 27, the
// identity 17 or the rotation 135, the two calls 11, the return 5. Each
// step's estimate but the calls' holds its share, in proportion to its own
// words, of the 115 words of the range that no step names; the calls stand
// where these words lay them.
GUEST_ROUTINE(800218C4, 80021D58) {
  constexpr int kIdentity = 17, kRotation = 135, kRest = 41 + 27 + kIdentity + kRotation + 5 + 6;
  gx::frame fr(72, 64);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  s32 o[3];
  for (u32 i = 0; i < 3; ++i) {
    const u32 m = u32(g::rds32(rec + PART_OFFSET + 4u * i)) * 28672u;
    o[i] = s32(0u - m) / 773;
    gx::host_divides(1);  // by 773: the description names no multiply-high form here
    g::charge(17 + 35);
  }
  const s32 p = g::rds16(rec + PART_PARENT);
  g::charge(5);
  if (!object_pool::in_pool(p)) {  // no parent: an index outside the pool
    gx::skips(kRest);              // the position, the wobble and the draw
    g::charge(5);
    fr.pop();
    g::ret();
    return;
  }
  const u32 parent = record(p);
  place(rec + PART_POS, o, parent + PART_MATRIX, g::rdf(kChildMatrixScale), parent + PART_POS, 41);

  // The wobble: rotation by the angle +208 about the axis +140..+148.
  const u32 a = sp + 16;  // nine halfwords
  const fs a0 = fs::cvt(g::rds32(rec + NAME_AXIS)), a1 = fs::cvt(g::rds32(rec + NAME_AXIS + 4)),
           a2 = fs::cvt(g::rds32(rec + NAME_AXIS + 8));
  fs q = a0 * a0;
  q = q + a1 * a1;
  q = q + a2 * a2;
  const fs zero = fs::of_bits(0);
  fs len = zero;
  if (!g::lt(q, zero)) len = fs::sqrt(q);
  g::charge(27);
  if (g::le(len, zero)) {
    for (u32 k = 0; k < 9; ++k) g::wr16(a + 2u * k, (k % 4 == 0) ? 0x4000 : 0);
    g::charge(kIdentity);
    gx::skips(kRotation);  // the rotation about the axis
  } else {
    gx::skips(kIdentity);  // the identity
    const fs f = g::rdf(kAxisScale) / len;
    const fs x = a0 * f, y = a1 * f, z = a2 * f;
    const u32 w = u32(s32(g::rds16(rec + NAME_WOBBLE)));
    const fs cw = fs::cvt(sine(w + 0x4000u)), sw = fs::cvt(sine(w));
    const fs k = g::rdf(kQ14Unit) - cw;
    // Each element left to right: the product term first, then the sine term.
    auto term = [&](fs u, fs v, fs extra, int sign) {
      const fs t = (u * v) * k;
      if (sign == 0) return t + extra;
      const fs s = extra * sw;
      return sign > 0 ? t + s : t - s;
    };
    fs el[9];
    el[0] = term(x, x, cw, 0);
    el[1] = term(x, y, z, 1);
    el[2] = term(x, z, y, -1);
    el[3] = term(x, y, z, -1);
    el[4] = term(y, y, cw, 0);
    el[5] = term(y, z, x, 1);
    el[6] = term(x, z, y, 1);
    el[7] = term(y, z, x, -1);
    el[8] = term(z, z, cw, 0);
    for (u32 i = 0; i < 9; ++i) g::wr16(a + 2u * i, u16(fs::trunc(el[i])));
    g::charge(kRotation);
  }
  if (!gx::call_args(kMatrixProduct, 0x80021D20u, 3, parent + PART_MATRIX, a, rec + PART_MATRIX)) return;
  if (!gx::call4(kModelPacketParam, 0x80021D38u, u32(s32(g::rds16(rec + PART_MODEL))), rec + PART_POS,
                 rec + PART_MATRIX, u32(s32(g::rds16(rec + NAME_FADE)))))
    return;
  g::charge(5);
  fr.pop();
  g::ret();
}

// The board (a0 = its record): slides in while the state is 0, else rests
// straight ahead of the view; computes its world position and matrix. The
// words by step, an estimate: the set-up flag 11, the state's test 8, the
// resting pose 21 or the slide 163 (43 and six fields of 20), the offsets 78
// (three of 26), the two angle matrices' calls 6 each, the position's pass
// 62, the product's pass 47, the return 8. Each step's estimate holds its
// share, in proportion to its own words, of the 244 words of the range that
// no step names; the calls stand where these words lay them.
GUEST_ROUTINE(80021D5C, 800223C8) {
  constexpr int kResting = 21, kSliding = 43 + 6 * 20;
  gx::frame fr(88, 80);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::charge(11);  // the set-up flag
  if (g::rds16(rec + NAME_SET_UP) == 0) g::wr16(rec + NAME_SET_UP, 1);

  g::charge(8);
  if (g::rds16(kState) != 0) {
    g::wr32(rec + PART_OFFSET, 0);
    g::wr32(rec + PART_OFFSET + 4, 0);
    g::wr32(rec + PART_OFFSET + 8, u32(-773000));
    for (u32 i = 0; i < 3; ++i) g::wr16(rec + PART_ANGLES + 2u * i, 0);
    g::charge(kResting);
    gx::skips(kSliding);  // the slide
  } else {
    gx::skips(kResting);  // the resting pose
    const s32 n = g::rds16(kFrames);
    const s32 theta = s32(u32(n) << 15) / 40;
    const s32 h = sine(u32(theta) + 0x4000u) / 2;
    const s32 t = 0x2000 - h;
    g::charge(43);
    static const u32 fields[6] = {PART_OFFSET, PART_OFFSET + 4, PART_OFFSET + 8,
                                  PART_ANGLES, PART_ANGLES + 2, PART_ANGLES + 4};
    for (u32 i = 0; i < 6; ++i) {
      const fs v = ((fs::cvt(t) * g::rdf(kEaseScale)) * g::rdf(kSlide + 8u * i)) + g::rdf(kSlide + 8u * i + 4u);
      const s32 iv = fs::trunc(v);
      if (i < 3)
        g::wr32(rec + fields[i], u32(iv));
      else
        g::wr16(rec + fields[i], u16(iv));
      g::charge(20);
    }
  }

  // The offset in model units, kept in the frame.
  const u32 ov = sp + 56;
  s32 o[3];
  for (u32 i = 0; i < 3; ++i) {
    const fs v = ((fs::cvt(g::rds32(rec + PART_OFFSET + 4u * i)) / g::rdf(kOffsetUnits)) * g::rdf(kOffsetUnits + 4)) /
                 g::rdf(kOffsetUnits + 8);
    o[i] = fs::trunc(v);
    g::wr32(ov + 4u * i, u32(o[i]));
    g::charge(26);
  }

  if (!gx::call4(kAngleMatrix, 0x800221D0u, u32(s32(g::rds16(kViewAngles))), u32(s32(g::rds16(kViewAngles + 2))),
                 u32(s32(g::rds16(kViewAngles + 4))), rec + PART_MATRIX))
    return;
  const u32 b = g::r(g::V0);
  for (u32 i = 0; i < 3; ++i) o[i] = g::rds32(ov + 4u * i);
  place(rec + PART_POS, o, b, g::rdf(kBoardMatrixScale), kCameraOrigin, 62);

  const u32 local = sp + 16;
  if (!gx::call4(kAngleMatrix, 0x800222E0u, u32(s32(g::rds16(rec + PART_ANGLES))),
                 u32(s32(g::rds16(rec + PART_ANGLES + 2))), u32(s32(g::rds16(rec + PART_ANGLES + 4))), local))
    return;
  const u32 l = g::r(g::V0);
  for (u32 r = 0; r < 3; ++r) {
    const u32 row = rec + PART_MATRIX + 6u * r;
    const s32 b0 = g::rds16(row), b1 = g::rds16(row + 2), b2 = g::rds16(row + 4);
    for (u32 c = 0; c < 3; ++c) {
      const u32 sum = u32(b0) * u32(q14(l, 0, c)) + u32(b1) * u32(q14(l, 1, c)) + u32(b2) * u32(q14(l, 2, c));
      g::wr16(row + 2u * c, u16(s32(sum) >> 14));
      gx::host_multiplies(3);  // three products in the element
      g::charge(3 * 3);
      gx::counted_pass(3 * r + c, 9, 47);
    }
  }
  g::charge(8);
  fr.pop();
  g::ret();
}
