// The world angles turned back out of a Q14 rotation: the one copy of the
// steps that the routines of attached, carried and hanging objects share,
// with each routine's matrix, literal triples, call sites and charges.
#include "guest/gx.h"
#include "guest/pose_maths/pose_maths.h"

namespace pose_maths {

bool world_angles(const world_angle_step& s) { return world_angles_each(s, uniform_conversions(s.charge)); }

namespace {

// The steps, with the pole's and z's tails at their places where `t` gives
// them.
bool angles_of(const world_angle_step& s, const world_angle_conversions& k, const world_angle_tails* t) {
  const world_angle_charges& c = s.charge;
  // The matrix is read again after every call: an interrupt may rewrite it.
  auto m = [&s](int i) { return s32(g::rds16(s.matrix + 2u * u32(i))); };
  auto fm = [&m](int i) { return fs::cvt(m(i)); };
  auto angle = [](u32 triple, const conversion_cost& cost) { return u16(angle_word(g::f(0), triple, cost)); };
  auto tailed = [&angle](u32 triple, const conversion_cost& cost, const conversion_tail* tail) {
    return tail ? u16(angle_word_tailed(g::f(0), triple, cost.charge, *tail)) : angle(triple, cost);
  };
  const fs zero = fs::of_bits(0);
  auto at = [](u32 pc) {
    if (pc != 0) g::pc(pc);
  };
  auto root = [&zero](fs v, root_form form) {
    if (form == ROOT_ZERO_BELOW_ZERO && g::lt(v, zero)) return zero;
    return fs(fs::sqrt(v));
  };
  // A tested length not above 0 ends the step (z stays 0).
  auto flat = [&zero](fs v, length_test test) { return test == LENGTH_EXIT_NOT_ABOVE_ZERO && g::le(v, zero); };

  const world_angle_word_counts w = world_angle_words_each(c, t ? with_tails(k, *t) : k);
  // Where the code names a root's address, the words from the root to its
  // arctangent call's jal are charged past that place (the x call's two
  // moves among them, the z call's in them), the rest of the arguments'
  // words before it; without the address, the two moves alone follow it.
  const int x_after_root = s.pcs.x_root != 0 ? gx::words(s.pcs.x_root, s.x_site - 4) - 2 : 0;
  const int z_after_root = s.pcs.w_root != 0 ? gx::words(s.pcs.w_root, s.z_site - 4) : 2;

  at(s.pcs.entry);
  g::wr16(s.angles + 4, 0);
  g::charge(c.entry);
  if ((g::rd16(s.matrix + 12) | g::rd16(s.matrix + 16)) == 0) {
    // The third row on the y axis: x a quarter turn by m7's sign, y from
    // the first row.
    g::wr16(s.angles, m(7) < 0 ? 0xC000u : 0x4000u);
    at(s.pcs.pole_args);
    const fs m2 = fm(2);
    g::charge(c.pole);
    if (!arctan(-m2, fm(0), s.pole_site)) return false;
    g::pc(s.pole_site + 8);
    g::wr16(s.angles + 2, tailed(s.pole_triple, k.pole, t ? &t->pole : nullptr));
    g::charge(c.pole_tail);
    gx::skips(w.general);  // the pole: y, the upright test, x and z left out
    return true;
  }
  gx::skips(w.pole);  // not the pole: its y left out

  {
    at(s.pcs.y_args);
    const fs m6 = fm(6);
    g::charge(c.y_args);
    if (!arctan(m6, fm(8), s.y_site)) return false;
    g::pc(s.y_site + 8);
    g::wr16(s.angles + 2, angle(s.y_triple, k.y));
  }
  g::charge(c.upright_test);
  if ((g::rd16(s.matrix + 6) | g::rd16(s.matrix + 10)) == 0) {
    g::charge(c.upright_second);
    if (m(4) > 0) {
      // Upright: no pitch, no roll.
      g::wr16(s.angles, 0);
      g::charge(c.upright);
      gx::skips(w.x + w.z);  // upright: x and z left out
      return true;
    }
    gx::skips(c.upright);  // m4 not above 0: the upright store left out
  } else {
    gx::skips(w.upright);  // m3 or m5 set: m4's test and the upright store left out
  }

  {
    at(s.pcs.x_squares);
    const fs a6 = fm(6);
    const fs h6 = a6 * a6;
    const fs a8 = fm(8);
    const fs h8 = a8 * a8;
    const fs h = h6 + h8;
    g::charge(c.x_args - x_after_root);
    at(s.pcs.x_root);
    const fs len = root(h, s.lengths.h_root);
    const fs m7 = fm(7);
    g::charge(x_after_root);
    if (!arctan(-m7, len, s.x_site)) return false;
    g::pc(s.x_site + 8);
    g::wr16(s.angles, angle(s.x_triple, k.x));
  }

  // z: the first row along u = (m8, 0, -m6) and along w = the third row x u.
  at(s.pcs.z_vectors);
  const u32 w6 = u32(m(6)), w7 = u32(m(7)), w8 = u32(m(8));
  const fs ux = fs::cvt(s32(w8)), uz = fs::cvt(s32(0u - w6));
  const fs wx = fs::cvt(s32((0u - w6) * w7));
  const fs wy = fs::cvt(s32(w6 * w6 + w8 * w8));
  const fs wz = fs::cvt(s32((0u - w8) * w7));
  gx::host_multiplies(4);
  g::charge(3 * 4);
  const fs r0 = fm(0), r1 = fm(1), r2 = fm(2);
  const bool zero_term = s.order != PROJECT_WITHOUT_ZERO_TERM;
  fs du = ux * r0;
  if (zero_term) du = du + zero * r1;
  const fs du2 = uz * r2;
  du = du + du2;
  auto u_square = [&] {
    fs n = ux * ux;
    if (zero_term) n = n + zero;
    const fs n2 = uz * uz;
    return fs(n + n2);
  };
  fs nu = zero;
  if (s.order == PROJECT_U_THEN_W) nu = u_square();
  const fs dw0 = wx * r0;
  const fs dw1 = wy * r1;
  const fs dw01 = dw0 + dw1;
  const fs dw2 = wz * r2;
  fs dw = dw01;
  if (s.order != PROJECT_INTERLEAVED) dw = dw01 + dw2;
  if (s.order != PROJECT_U_THEN_W) nu = u_square();
  at(s.pcs.u_test);
  const bool flat_u = flat(nu, s.lengths.u_test);
  if (s.order == PROJECT_INTERLEAVED) dw = dw01 + dw2;
  g::charge(c.z_vectors);
  if (flat_u) {
    gx::skips(c.z_second + w.z_tail);  // |u| not above 0: the rest of z left out
    return true;
  }
  at(s.pcs.u_root);
  const fs x = du / root(nu, s.lengths.u_root);
  const fs nw0 = wx * wx;
  const fs nw1 = wy * wy;
  const fs nw01 = nw0 + nw1;
  const fs nw2 = wz * wz;
  const fs nw = nw01 + nw2;
  g::charge(c.z_second);
  if (flat(nw, s.lengths.w_test)) {
    gx::skips(w.z_tail);  // |w| not above 0: z's call and store left out
    return true;
  }
  g::charge(c.z_args + 2 - z_after_root);
  at(s.pcs.w_root);
  const fs y = dw / root(nw, s.lengths.w_root);
  if (s.z_slot != 0) g::wr32(s.z_slot, s.angles + 4);
  g::f(12, y);
  g::f(14, x);
  g::charge(z_after_root);
  if (!g::call(prog::kArctan, s.z_site)) return false;
  g::pc(s.z_site + 8);
  const u32 z_at = s.z_slot != 0 ? g::rd32(s.z_slot) : s.angles + 4;
  g::wr16(z_at, tailed(s.z_triple, k.z, t ? &t->z : nullptr));
  g::charge(c.z_tail);
  return true;
}

}  // namespace

bool world_angles_each(const world_angle_step& s, const world_angle_conversions& k) { return angles_of(s, k, nullptr); }

bool world_angles_tailed(const world_angle_step& s, const world_angle_conversions& k, const world_angle_tails& t) {
  return angles_of(s, k, &t);
}

}  // namespace pose_maths
