// The pose of an object re-expressed in the frame of a reference object:
// its position through the frame transform, its orientation as the matrix
// of its angles times the reference's transposed matrix, solved for three
// angles again with two-argument arctangents. The matrix-to-angles steps
// are shared with the default object handler.
#include "guest/object_math/object_math.h"
#include "guest/pose_maths/pose_maths.h"

namespace object_math {

namespace {

s32 el(u32 p, u32 r, u32 c) { return g::rds16(p + 2 * (3 * r + c)); }
g::fr fl(u32 p, u32 r, u32 c) { return g::fs::cvt(el(p, r, c)); }

// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;

}  // namespace

u16 convert_angle(g::fs angle, const angle_conv& c, bool difference_always, int charge) {
  const g::fs f = (angle * g::rdf(c.ka)) / g::rdf(c.kb);
  const g::fs kc = g::rdf(c.kc);
  g::charge(charge);
  if (difference_always) {
    const g::fs d = f - kc;
    return u16(u32(g::fs::trunc(g::le(kc, f) ? d : f)));
  }
  if (g::le(kc, f)) return u16(u32(g::fs::trunc(f - kc)));
  return u16(u32(g::fs::trunc(f)));
}

bool matrix_angles(u32 p, const angle_solver& s, u32 x_at, u32 y_at, u32 z_at) {
  const angle_solver::charges& k = s.charge;
  // The three cases exclude each other: each path leaves out the others'
  // words.
  const angle_solver_words w = solver_words(k);
  const int pole_words = w.pole, upright_words = w.upright, general_words = w.general;
  if (s.entry_pc != 0) g::pc(s.entry_pc);
  if (s.y_zero_first) g::wr16(y_at, 0);
  const s32 p10 = el(p, 1, 0), p11 = el(p, 1, 1), p12 = el(p, 1, 2);
  g::charge(k.entry);
  if (p10 == 0 && p11 == 0) {
    g::wr16(x_at, p12 < 0 ? 0xC000 : 0x4000);
    if (!s.y_zero_first) g::wr16(y_at, 0);
    g::charge(k.pole);
    gx::skips(upright_words + general_words);
    const g::fs t0 = fl(p, 0, 1);
    if (!arctan(t0, fl(p, 0, 0), s.site_case1)) return false;
    g::pc(s.site_case1 + 8);
    g::wr16(z_at, convert_angle(g::f(0), s.case1_z, s.difference_always, k.conv));
    return true;
  }
  if (p10 == 0 && p12 == 0 && p11 > 0) {
    g::wr16(x_at, 0);
    g::charge(k.upright);
    gx::skips(pole_words + general_words);
    const g::fs t1 = fl(p, 2, 0);
    if (!arctan(t1, fl(p, 2, 2), s.site_case2)) return false;
    g::pc(s.site_case2 + 8);
    g::wr16(y_at, convert_angle(g::f(0), s.case2_y, s.difference_always, k.conv));
    g::wr16(z_at, 0);
    return true;
  }

  // z from row 1.
  g::charge(k.general);
  gx::skips(pole_words + upright_words);
  const g::fs t2 = -fl(p, 1, 0);
  if (!arctan(t2, fl(p, 1, 1), s.site_z)) return false;
  g::pc(s.site_z + 8);
  g::wr16(z_at, convert_angle(g::f(0), s.z, s.difference_always, k.conv));

  // x from row 1: sin x against the length of (P10, P11).
  const g::fs t3 = fl(p, 1, 0);
  g::fs q = t3 * fl(p, 1, 0);
  const g::fs t4 = fl(p, 1, 1);
  q = q + t4 * fl(p, 1, 1);
  g::charge(k.x_args);
  const g::fs t5 = fl(p, 1, 2);
  if (!arctan(t5, g::fs::sqrt(q), s.site_x)) return false;
  g::pc(s.site_x + 8);
  g::wr16(x_at, convert_angle(g::f(0), s.x, s.difference_always, k.conv));

  // y from rows 0 and 1: c along (P11, -P10, 0), s along w.
  const g::fs zero = g::fs::of_bits(0);
  const g::fs n10 = g::fs::cvt(-el(p, 1, 0));
  const g::fs t6 = fl(p, 1, 1);
  g::fs c = t6 * fl(p, 0, 0);
  c = c + n10 * fl(p, 0, 1);
  c = c + fl(p, 0, 2) * zero;
  const g::fs t7 = fl(p, 1, 1);
  g::fs d = t7 * fl(p, 1, 1);
  d = d + n10 * n10;
  d = d + zero;
  c = c / g::fs::sqrt(d);
  const u32 a = u32(el(p, 1, 0)), b = u32(el(p, 1, 1)), e = u32(el(p, 1, 2));
  const g::fs w0 = g::fs::cvt(s32(a * e));
  const g::fs w1 = g::fs::cvt(s32((0u - e) * b));
  const g::fs w2 = g::fs::cvt(s32(b * b + a * a));
  gx::host_multiplies(4);
  g::charge(3 * 4);
  g::fs sv = w0 * fl(p, 0, 0);
  sv = sv + w1 * fl(p, 0, 1);
  sv = sv + w2 * fl(p, 0, 2);
  g::fs len = w0 * w0;
  len = len + w1 * w1;
  len = len + w2 * w2;
  sv = sv / g::fs::sqrt(len);
  g::charge(k.y_args);
  if (!arctan(-sv, c, s.site_y)) return false;
  g::pc(s.site_y + 8);
  g::wr16(y_at, convert_angle(g::f(0), s.y, s.difference_always, k.conv));
  return true;
}

}  // namespace object_math

using namespace object_math;

namespace {

// The solver's frame: R, P and the reference's transposed matrix, the
// difference of the position transform, then the kept registers.
constexpr u32 kFrame = 136;
constexpr int kElement = 22;  // the words of one element of P
// The estimates of the steps leave 5 words of the range unnamed; they are
// held by the product P, the step with half the range's words (the other
// steps' shares are less than a word each).
constexpr int kProductShare = 5;
enum : u32 { F_R = 16, F_P = 36, F_OT = 56, F_DIFF = 76, F_S0 = 88, F_RA = 120, F_F20 = 124, F_F22 = 128 };

// State-block fields (pool record + 24).
enum : u32 { BLOCK_POSITION = 180, BLOCK_ANGLES = 230 };

const angle_solver kSolver{conv_at(kSolverAngles),
                           conv_at(kSolverAngles + 12),
                           conv_at(kSolverAngles + 24),
                           conv_at(kSolverAngles + 36),
                           conv_at(kSolverAngles + 48),
                           0x80033D04u,
                           0x80033D54u,
                           0x80033DACu,
                           0x80033E14u,
                           0x80033F64u,
                           true,
                           false};

}  // namespace

// The pose of state block a0 in the frame of pool object a1 (negative:
// none): position to the three words at a2, angles x, y, z to the three
// halfwords at a3. Without a frame they are the block's own.
GUEST_ROUTINE(80033878, 80034138) {
  gx::frame fr(kFrame, F_RA);
  const u32 sp = fr.sp();
  const u32 block = g::r(g::A0), pos_out = g::r(g::A2), ang_out = g::r(g::A3);
  const s32 ref = s16(g::r(g::A1));
  for (u32 i = 0; i < 8; ++i) fr.keep(g::S0 + int(i), F_S0 + 4 * i);
  g::wr32(sp + F_F20, g::f(20).bits);
  g::wr32(sp + F_F22, g::f(22).bits);
  for (u32 k = 0; k < 3; ++k) g::wr32(pos_out + 4 * k, g::rd32(block + BLOCK_POSITION + 4 * k));
  for (u32 k = 0; k < 3; ++k) g::wr16(ang_out + 2 * k, g::rd16(block + BLOCK_ANGLES + 2 * k));
  // The steps' places (and the solver's call sites) are laid out from their
  // estimates, word after word from the entry.
  g::charge(30);
  // A reference outside the pool names no record: no frame, as no reference.
  const bool named = object_pool::in_pool(ref);
  const record_frame f = named ? frame_of(record(ref)) : record_frame{false, 0, 0};
  g::charge(named ? 9 : 2);
  // The frame's steps: the rotation's call, the transpose, the nine
  // elements of P, the angles (the general case and both others) and the
  // position transform.
  const angle_solver::charges& k = kSolver.charge;
  const int angles =
      k.entry + (k.pole + 4 + k.conv) + (k.upright + 4 + k.conv) + (k.general + 3 * (4 + k.conv) + k.x_args + k.y_args);
  const int frame_steps = (4 + 2) + 27 + 9 * kElement + kProductShare + angles + frame_transform_words();
  if (!f.has) gx::skips(frame_steps + (named ? 0 : 7));  // no frame (and, unnamed, the kind's test)
  if (f.has) {
    if (!call4(kRotYXZ, 0x80033924u, u32(s32(g::rds16(block + BLOCK_ANGLES))),
               u32(s32(g::rds16(block + BLOCK_ANGLES + 2))), u32(s32(g::rds16(block + BLOCK_ANGLES + 4))), sp + F_R))
      return;
    g::pc(0x8003392Cu);
    transpose(f.matrix, sp + F_OT);
    // P := R x O transposed, row by row, in Q14.
    for (u32 r = 0; r < 3; ++r)
      for (u32 c = 0; c < 3; ++c) {
        u32 sum = 0;
        for (u32 k = 0; k < 3; ++k)
          sum += u32(s32(g::rds16(sp + F_R + 2 * (3 * r + k)))) * u32(s32(g::rds16(sp + F_OT + 2 * (3 * k + c))));
        g::wr16(sp + F_P + 2 * (3 * r + c), u16(u32(s32(sum) >> 14)));
        gx::host_multiplies(3);  // the element's three products
        g::charge(3 * 3);
        // The nine elements are written out one after the other, with no
        // loop.
        g::charge(kElement);
      }
    g::charge(kProductShare);
    if (!matrix_angles(sp + F_P, kSolver, ang_out, ang_out + 2, ang_out + 4)) return;
    g::pc(0x80033F94u);
    frame_transform(block + BLOCK_POSITION, f.position, sp + F_OT, kSolverScale, sp + F_DIFF, pos_out);
  }
  g::pc(0x80034104u);
  g::f(22, g::rdf(sp + F_F22));
  g::f(20, g::rdf(sp + F_F20));
  for (u32 i = 0; i < 8; ++i) fr.restore(g::S0 + int(i), F_S0 + 4 * i);
  g::charge(12);
  fr.pop();
  g::ret();
}
