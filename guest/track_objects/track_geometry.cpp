// The geometry steps of the track objects: arctangents to 16-bit angles, a
// rotation matrix of the Ry.Rx.Rz kind back into three angles, one link of a
// walk along the track, and the carrier transform with the copies of free
// and detached objects.
#include "guest/track_objects/track_objects.h"
#include "guest/pose_maths/pose_maths.h"

namespace track_objects {

// The multiply comes before the divide; each step rounds on its own, so regrouping as r * (s / d)
// could change the last bits of an angle.
u16 angle_of(fs r, fs s, fs d, fs t) {
  const fs v = (r * s) / d;
  g::charge(9);
  // Keeping the low 16 bits drops whole turns: a word of 0x1C000 becomes 0xC000.
  return u16(pose_maths::unsigned_word(v, t, {.split_charge = 3, .plain_charge = 0}));
}

conv_copy conv_copy_at(u32 base, u32 start, const conv_words& words) {
  conv_copy c;
  // This order is the layout of the constants in guest memory and must match `calls`; site 3, gx,
  // reads S, D and T at base + 36, + 40 and + 44.
  conv_site* sites[5] = {&c.pole, &c.yaw, &c.gz, &c.gx, &c.gy};
  const conv_calls at = conv_sites(start, words);
  const u32 calls[5] = {at.pole, at.yaw, at.gz, at.gx, at.gy};
  for (u32 i = 0; i < 5; ++i) {
    const u32 a = base + 12 * i;
    *sites[i] = conv_site{g::rdf(a), g::rdf(a + 4), g::rdf(a + 8), calls[i]};
  }
  c.words = words;
  return c;
}

namespace {
// Takes its input from f0, where the arctangent leaves its result, so it has to run right after a
// successful arctan and before anything else writes f0.
u16 site_angle(const conv_site& s) { return angle_of(g::f(0), s.s, s.d, s.t); }
}  // namespace

// Picks one of three paths from row 1 of the matrix. When an arctangent returns false, the angles
// stored so far stay in guest memory, so the caller must not use them as a full set.
bool angles_yxz(u32 m, u32 x, u32 y, u32 z, const conv_copy& c, conv_end& end) {
  const conv_words& w = c.words;
  end = conv_end{.shared = 0, .w_stop = false};
  // What a path leaves out of a site: its words in this copy's range (an
  // ending in another copy's code is left out with that copy).
  const int pole_words = w.pole_pre + kConvSiteWords + w.pole_post - w.pole_shared;
  const int yaw_words = w.yaw_pre + kConvSiteWords + w.yaw_post - w.yaw_shared;
  const int gy_words = w.gy_pre + kConvSiteWords + w.gy_post - w.gy_shared;
  // Each path charges the words it runs and skips those of the others, so a step added to one path
  // has to enter these sums too.
  const int general_words = w.gz_pre + kConvSiteWords + w.gz_post + w.gx_pre + kConvSiteWords + w.gx_post + w.ints +
                            w.pq + w.n_test + w.p_div + w.w_test + w.q_div + gy_words;
  s32 e[9];
  read_matrix(m, e);
  // The pole path and both early stops below never store y again, so this zero is their result.
  g::wr16(y, 0);
  g::charge(w.head);
  const s32 m10 = e[3], m11 = e[4], m12 = e[5];
  if (m10 == 0) {
    g::charge(w.pole_test);
    if (m11 == 0) {
      // Pole: row 1 lies along z.
      gx::skips(w.yaw_test + yaw_words + general_words);
      // With m10 and m11 both zero, x is a quarter turn whose sign follows m12; the whole
      // remaining turn is put into z and y stays 0.
      g::wr16(x, m12 < 0 ? 0xC000 : 0x4000);
      g::charge(w.pole_pre);
      const fs t0 = cvt(e[1]);
      if (!arctan(t0, cvt(e[0]), c.pole.call)) return false;
      g::wr16(z, site_angle(c.pole));
      g::charge(w.pole_post);
      end.shared = w.pole_shared;
      return true;
    }
    g::charge(w.yaw_test);
    // Only a positive m11 counts as pure yaw. With m11 negative, row 1 points the opposite way and
    // the general case has to find the half turn.
    if (m12 == 0 && m11 > 0) {
      // Pure yaw.
      gx::skips(pole_words + general_words);
      g::wr16(x, 0);
      g::charge(w.yaw_pre);
      const fs t1 = cvt(e[6]);
      if (!arctan(t1, cvt(e[8]), c.yaw.call)) return false;
      g::wr16(y, site_angle(c.yaw));
      g::wr16(z, 0);
      g::charge(w.yaw_post);
      end.shared = w.yaw_shared;
      return true;
    }
    gx::skips(pole_words + yaw_words);
  } else {
    gx::skips(w.pole_test + pole_words + w.yaw_test + yaw_words);
  }
  // General case: z and x from row 1, y from row 0 about row 1.
  g::charge(w.gz_pre);
  const fs t2 = -cvt(m10);
  if (!arctan(t2, cvt(m11), c.gz.call)) return false;
  g::wr16(z, site_angle(c.gz));
  const fs t3 = cvt(m10);
  fs h = t3 * cvt(m10);
  const fs t4 = cvt(m11);
  h = h + t4 * cvt(m11);
  // The root is the length of (m10, m11) and is not negative, which keeps x within a quarter turn
  // either side of zero.
  const fs s = sqrt0(h);
  g::charge(w.gz_post + w.gx_pre);
  if (!arctan(cvt(m12), s, c.gx.call)) return false;
  g::wr16(x, site_angle(c.gx));
  // Re-read: the arctangent may have been interrupted.
  read_matrix(m, e);
  const s32 a = e[4], b = -e[3];
  // The products are formed unsigned so that an overflow wraps instead of being undefined; Q14
  // entries of up to 16384 give at most 2^28 each.
  const s32 cc = s32(u32(e[5]) * u32(e[3]));
  const s32 d = s32(u32(e[4]) * u32(-e[5]));
  const s32 ee = s32(u32(e[3]) * u32(e[3]) + u32(e[4]) * u32(e[4]));
  gx::host_multiplies(4);
  g::charge(3 * 4);  // the four products' extra cycles
  const fs fa = cvt(a), fb = cvt(b), fc = cvt(cc), fd = cvt(d), fe = cvt(ee);
  const fs g0 = cvt(e[0]), g1 = cvt(e[1]), g2 = cvt(e[2]);
  fs p = fa * g0;
  p = p + fb * g1;
  p = p + g2 * zero();
  fs q = fc * g0;
  q = q + fd * g1;
  q = q + fe * g2;
  fs n = fa * fa;
  n = n + fb * fb;
  n = n + zero();
  g::charge(w.gx_post + w.ints + w.pq + w.n_test);
  // Guards the division by the root of n. The earlier tests saw the first read of the matrix,
  // while n comes from the second. A stop here still succeeds, with z and x set and y at 0.
  if (g::le(n, zero())) {
    gx::skips(w.p_div + w.w_test + w.q_div + gy_words);
    return true;
  }
  // p's vector holds single matrix elements and q's holds products of two, so each is divided by
  // its own vector's length to bring both to one scale for the arctangent.
  p = p / fs::sqrt(n);
  fs ww = fc * fc;
  ww = ww + fd * fd;
  ww = ww + fe * fe;
  g::charge(w.p_div + w.w_test);
  if (g::le(ww, zero())) {
    gx::skips(w.q_div + gy_words);
    end.w_stop = true;
    return true;
  }
  q = q / fs::sqrt(ww);
  g::charge(w.q_div + w.gy_pre);
  if (!arctan(-q, p, c.gy.call)) return false;
  g::wr16(y, site_angle(c.gy));
  g::charge(w.gy_post);
  end.shared = w.gy_shared;
  return true;
}

// Carries the walk's state in `m`, so links must be stepped in order. `out` may be the same array
// as `p`, since each axis reads p[j] before writing out[j]. If the rotation call fails, `out` is
// already written but `m` is unchanged.
bool link_step(u32 rec, u32 sp, s32 k, bool mirror, fs q, const s32 p[3], u32 m, s32 out[3], const link_at& at) {
  const link_words& lw = at.words;
  const u32 tp = sp + FR_TRACK_POS, ta = sp + FR_TRACK_ANG;
  if (!gx::call_args(kTrackEval, at.site, lw.eval_moves, u32(k), rec + OBJ_TRACK_STATE, tp, ta))
    return false;  // track frame k
  s32 d[3] = {g::rds32(tp), g::rds32(tp + 4), g::rds32(tp + 8)};
  u16 ang[3] = {g::rd16(ta), g::rd16(ta + 2), g::rd16(ta + 4)};
  g::charge(lw.reads);
  if (mirror) {
    d[0] = s32(0u - u32(d[0]));
    ang[1] = u16(-ang[1]);
    ang[2] = u16(-ang[2]);
    g::charge(lw.mirror);
  } else {
    gx::skips(lw.mirror);
  }
  // Added after the mirror, so the turn keeps its sign on mirrored objects; the sum wraps at a
  // full turn, 0xF000 + 0x2000 giving 0x1000.
  ang[1] = u16(ang[1] + g::rd16(rec + OBJ_TURN_STEP));
  for (u32 i = 0; i < 3; ++i) d[i] = fs::trunc(cvt(d[i]) * g::rdf(rec + OBJ_TRACK_SCALE + 4 * i));
  g::charge(lw.scale);
  s32 mm[9];
  read_matrix(m, mm);
  for (u32 j = 0; j < 3; ++j) {
    // Column j weights the three displacement parts, which treats the displacement as a row
    // vector. This uses `m` as the previous links left it, before this link's own rotation goes
    // in.
    const fs a = cvt(mm[j]) * q, b = cvt(mm[3 + j]) * q, c = cvt(mm[6 + j]) * q;
    const fs t0 = cvt(d[0]) * a;
    const fs t1 = t0 + (cvt(d[1]) * b);
    const fs t2 = t1 + (cvt(d[2]) * c);
    out[j] = fs::trunc(t2 + cvt(p[j]));
    g::charge(lw.axis);
  }
  const u32 fm = sp + FR_STEP_MATRIX;
  if (!gx::call_args(kRotYXZ, link_rotation_site(at.site, lw), lw.rot_moves, half(ang[0]), half(ang[1]), half(ang[2]),
                     fm))
    return false;
  // m := link rotation x m, column by column in place.
  s32 f[9];
  read_matrix(fm, f);
  read_matrix(m, mm);
  // Two Q14 factors give Q28, and the shift by 14 returns to Q14: 16384 * 16384 >> 14 is 16384.
  // The shift is applied to the signed sum, so negative elements keep their sign.
  for (u32 j = 0; j < 3; ++j) {
    s32 col[3];
    for (u32 i = 0; i < 3; ++i)
      col[i] =
          s32(u32(f[3 * i]) * u32(mm[j]) + u32(f[3 * i + 1]) * u32(mm[3 + j]) + u32(f[3 * i + 2]) * u32(mm[6 + j])) >>
          14;
    for (u32 i = 0; i < 3; ++i) g::wr16(m + 2 * (3 * i + j), u16(col[i]));
    gx::host_multiplies(9);  // three products in each element of the column
    g::charge(3 * 9);        // their extra cycles
    g::charge(lw.column);
  }
  return true;
}

// The position is placed before the matrix call, so a false return leaves a new world position
// beside a world matrix that may not be finished.
bool carrier_transform(u32 rec, u32 cm, u32 origin, u32 k, u32 site) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = cm,
                            .base_pos = origin,
                            .scale = k,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  return gx::call_args(kMatrixProduct, site, 3, cm, rec + OBJ_LOCAL_MATRIX,
                       rec + OBJ_WORLD_MATRIX);  // world := local x carrier
}

void free_copy(u32 rec) {
  pose_maths::copy_pose(rec, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITH_MATRIX);
  g::charge(30);
}

// Copies the opposite way to free_copy, so the object keeps the pose it had on its carrier, and a
// later free_copy reproduces it.
void detach_copy(u32 rec) {
  pose_maths::detach_pose(rec, pose_maths::POSE_WITH_MATRIX);
  g::charge(32);
}

}  // namespace track_objects
