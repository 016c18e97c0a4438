// The angles of a Ry.Rx.Rz rotation read back by its row 1: the one copy
// of the steps that the emitting parts, the linked pair, the spawning
// attachments, the track followers and the hinged attachment share.
#include "guest/pose_maths/row_one_angles.h"
#include "guest/pose_maths/pose_maths.h"

namespace pose_maths {

bool row_one_angles(const row_one_step& s) {
  const row_one_step::charges& c = s.charge;
  u16 out[3] = {0, 0, 0};  // x, y, z
  auto store = [&s, &out](int k, u16 v) {
    out[k] = v;
    if (!s.store_at_end) g::wr16(s.angles + 2u * u32(k), v);
  };
  auto finish = [&s, &out](int charge) {
    if (s.store_at_end)
      for (u32 k = 0; k < 3; ++k) g::wr16(s.angles + 2 * k, out[k]);
    g::charge(charge);
    return true;
  };
  s32 e[9];
  auto read = [&s, &e] {
    for (u32 k = 0; k < 9; ++k) e[k] = g::rds16(s.matrix + 2 * k);
  };
  // f0 := atan2(y, x) at `site`, then its angle through conversion k.
  auto angle = [&s, &c, &read](fs y, fs x, u32 site, int k, u16* v) {
    g::f(12, y);
    g::f(14, x);
    g::charge(c.arctan);
    if (!g::call(prog::kArctan, site)) return false;
    if (s.pc_after_calls) g::pc(site + 8);
    *v = u16(
        angle_word(g::f(0), s.conv + 12u * u32(k), {.charge = c.conv, .split_charge = c.conv_high, .plain_charge = 0}));
    if (s.rereads) read();
    return true;
  };
  auto root = [](fs v, fs zero, root_form form) {
    if (form == ROOT_ZERO_BELOW_ZERO && g::lt(v, zero)) return zero;
    return fs(fs::sqrt(v));
  };
  auto flat = [](fs v, fs zero, length_test test) { return test == LENGTH_EXIT_NOT_ABOVE_ZERO && g::le(v, zero); };

  const row_one_way_words w = row_one_ways(s);
  const int pole_words = w.pole, upright_words = w.upright, y_words = w.y, past_u_words = w.past_u,
            general_words = w.general;

  if (s.entry_pc != 0) g::pc(s.entry_pc);
  if (!s.store_at_end) g::wr16(s.angles + 2, 0);
  read();
  const fs zero = fs::of_bits(0);
  u16 v = 0;
  g::charge(c.entry);
  if (e[3] == 0 && e[4] == 0) {
    // Row 1 straight along z.
    store(0, e[5] < 0 ? 0xC000 : 0x4000);
    g::charge(c.pole);
    if (!s.no_z) {
      const fs y = fs::cvt(e[1]);
      if (!angle(y, fs::cvt(e[0]), s.pole_site, 0, &v)) return false;
      store(2, v);
    }
    g::charge(c.pole_tail);
    gx::skips(c.upright_test + upright_words + general_words + c.length_exit);  // the pole: the other ways left out
    return finish(c.tail);
  }
  gx::skips(pole_words);  // off the pole: its z left out
  if (e[3] == 0)
    g::charge(c.upright_test);
  else
    gx::skips(c.upright_test + upright_words);  // m3 set: the upright test and the upright's y left out
  if (e[3] == 0 && e[4] > 0 && e[5] == 0) {
    // Upright: a turn about y alone.
    store(0, 0);
    g::charge(c.upright);
    const fs y = fs::cvt(e[6]);
    if (!angle(y, fs::cvt(e[8]), s.upright_site, 1, &v)) return false;
    store(1, v);
    store(2, 0);
    g::charge(c.upright_tail);
    gx::skips(general_words + c.length_exit);  // upright: the general way left out
    return finish(c.tail);
  }
  if (e[3] == 0) gx::skips(upright_words);  // m4 or m5 off the upright: its y left out

  g::charge(c.general);
  if (!s.no_z) {
    const fs y = -fs::cvt(e[3]);
    if (!angle(y, fs::cvt(e[4]), s.z_site, 2, &v)) return false;
    store(2, v);
  }
  // x: the elevation of row 1.
  const fs f3 = fs::cvt(e[3]), f4 = fs::cvt(e[4]);
  const fs h3 = f3 * f3;
  const fs h4 = f4 * f4;
  const fs h = root(h3 + h4, zero, s.lengths.h_root);
  g::charge(c.x_args);
  if (!angle(fs::cvt(e[5]), h, s.x_site, 3, &v)) return false;
  store(0, v);

  // y: row 0 against u and w.
  const fs u0 = fs::cvt(e[4]), u1 = fs::cvt(s32(0u - u32(e[3])));
  const fs w0 = fs::cvt(s32(u32(e[5]) * u32(e[3])));
  const fs w1 = fs::cvt(s32(u32(e[4]) * (0u - u32(e[5]))));
  const fs w2 = fs::cvt(s32(u32(e[3]) * u32(e[3]) + u32(e[4]) * u32(e[4])));
  gx::host_multiplies(4);
  g::charge(3 * 4);
  const fs r0 = fs::cvt(e[0]), r1 = fs::cvt(e[1]), r2 = fs::cvt(e[2]);
  const fs du0 = u0 * r0;
  const fs du1 = u1 * r1;
  const fs du01 = du0 + du1;
  const fs du2 = r2 * zero;
  fs du = du01 + du2;
  const fs dw0 = w0 * r0;
  const fs dw1 = w1 * r1;
  const fs dw01 = dw0 + dw1;
  const fs dw2 = w2 * r2;
  fs dw = dw01 + dw2;
  if (s.keeps_projections) {
    g::f(20, du);
    g::f(22, dw);
  }
  const fs nu0 = u0 * u0;
  const fs nu1 = u1 * u1;
  const fs nu01 = nu0 + nu1;
  const fs nu = nu01 + zero;
  g::charge(c.projections);
  if (flat(nu, zero, s.lengths.u_test)) {
    gx::skips(past_u_words);  // |u|^2 not above 0: the rest of y left out
    g::charge(c.length_exit);
    return finish(c.tail);
  }
  du = du / root(nu, zero, s.lengths.u_root);
  if (s.keeps_projections) g::f(20, du);
  const fs nw0 = w0 * w0;
  const fs nw1 = w1 * w1;
  const fs nw01 = nw0 + nw1;
  const fs nw2 = w2 * w2;
  const fs nw = nw01 + nw2;
  g::charge(c.w_length);
  if (flat(nw, zero, s.lengths.w_test)) {
    gx::skips(y_words);  // |w|^2 not above 0: y's call and store left out
    g::charge(c.length_exit);
    return finish(c.tail);
  }
  dw = dw / root(nw, zero, s.lengths.w_root);
  if (s.keeps_projections) g::f(22, dw);
  g::charge(c.y_args);
  if (!angle(-dw, du, s.y_site, 4, &v)) return false;
  store(1, v);
  g::charge(c.general_tail);
  gx::skips(c.length_exit);  // no length test ended the step
  return finish(c.tail);
}

}  // namespace pose_maths
