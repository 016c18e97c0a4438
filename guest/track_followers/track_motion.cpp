// The two steps that the track-following handlers carry inline: one frame of
// a key-framed track applied to a record's position and Q14 matrix (with the
// per-step drift and the descent to a stop level), and three 16-bit angles
// read back from a Q14 matrix in the axis order of the rotation builder.
#include "guest/track_followers/track_followers.h"
#include "guest/pose_maths/pose_maths.h"

namespace track_followers {

namespace {

fr cvt16(u32 a) { return fs::cvt(g::rds16(a)); }

}  // namespace

bool track_step(u32 rec, s32 frame, fs k, bool mirror, const step_locals& l, const step_sites& s) {
  g::charge(6);
  if (!gx::call4(kTrackEval, s.eval, u32(frame), rec + OBJ_TRACK_STATE, l.words, l.halves)) return false;
  g::pc(s.eval + 8);
  s32 w[3];
  for (u32 i = 0; i < 3; ++i) w[i] = g::rds32(l.words + 4 * i);
  s16 h[3];
  for (u32 i = 0; i < 3; ++i) h[i] = g::rds16(l.halves + 2 * i);
  if (mirror) {
    w[0] = s32(0u - u32(w[0]));
    h[1] = s16(-h[1]);
    h[2] = s16(-h[2]);
    g::wr32(l.words, u32(w[0]));
    g::wr16(l.halves + 2, u16(h[1]));
    g::wr16(l.halves + 4, u16(h[2]));
    g::charge(12);
  }
  h[1] = s16(h[1] + g::rds16(rec + OBJ_TURN_STEP));
  g::wr16(l.halves + 2, u16(h[1]));
  g::charge(5);

  // The displacement scaled, in the record's own axes.
  for (u32 i = 0; i < 3; ++i) {
    w[i] = fs::trunc(fs::cvt(w[i]) * g::rdf(rec + OBJ_TRACK_SCALE + 4 * i));
    g::wr32(l.words + 4 * i, u32(w[i]));
  }
  g::charge(24);

  // Turned into world axes through the matrix and added to the position.
  s32 X[3];
  for (u32 j = 0; j < 3; ++j) {
    const fs c0 = cvt16(rec + OBJ_LOCAL_MATRIX + 2 * j) * k;
    const fs c1 = cvt16(rec + OBJ_LOCAL_MATRIX + 6 + 2 * j) * k;
    const fs c2 = cvt16(rec + OBJ_LOCAL_MATRIX + 12 + 2 * j) * k;
    const fs p0 = fs::cvt(w[0]) * c0;
    const fs p1 = fs::cvt(w[1]) * c1;
    fs t = p0 + p1;
    const fs p2 = fs::cvt(w[2]) * c2;
    t = t + p2;
    t = t + fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 4 * j));
    X[j] = fs::trunc(t);
    g::charge(30);
  }

  // The turn, multiplied into the matrix: M := D x M.
  if (!gx::call4(kRotYXZ, s.rotation, u32(s32(h[0])), u32(s32(h[1])), u32(s32(h[2])), l.turn)) return false;
  g::pc(s.rotation + 8);
  s32 d[9];
  for (u32 i = 0; i < 9; ++i) d[i] = g::rds16(l.turn + 2 * i);
  for (u32 j = 0; j < 3; ++j) {
    const s32 m0 = g::rds16(rec + OBJ_LOCAL_MATRIX + 2 * j);
    const s32 m1 = g::rds16(rec + OBJ_LOCAL_MATRIX + 6 + 2 * j);
    const s32 m2 = g::rds16(rec + OBJ_LOCAL_MATRIX + 12 + 2 * j);
    auto row = [&](int r) { return s32(u32(d[3 * r] * m0) + u32(d[3 * r + 1] * m1) + u32(d[3 * r + 2] * m2)) >> 14; };
    const s32 e0 = row(0), e1 = row(1), e2 = row(2);
    g::wr16(rec + OBJ_LOCAL_MATRIX + 12 + 2 * j, u16(e2));
    g::wr16(rec + OBJ_LOCAL_MATRIX + 2 * j, u16(e0));
    g::wr16(rec + OBJ_LOCAL_MATRIX + 6 + 2 * j, u16(e1));
    g::charge(34);
  }

  // Drift, and the descent while a stop level is set.
  g::wr32(rec + OBJ_LOCAL_POS, u32(X[0]) + u32(s32(g::rds16(rec + OBJ_POS_STEP))));
  g::charge(8);
  if (g::rd32(rec + OBJ_HEIGHT_OFFSET) == 0) {
    g::wr32(rec + OBJ_LOCAL_POS + 4, u32(X[1]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2))));
    g::wr32(rec + OBJ_LOCAL_POS + 8, u32(X[2]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 4))));
    g::charge(8);
    return true;
  }
  g::wr32(rec + OBJ_LOCAL_POS + 8, u32(X[2]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 4))));
  const s16 vy = s16(g::rds16(rec + OBJ_POS_STEP + 2) - 34);
  g::wr16(rec + OBJ_POS_STEP + 2, u16(vy));
  const s32 y = s32(u32(X[1]) + u32(s32(vy)));
  g::wr32(rec + OBJ_LOCAL_POS + 4, u32(y));
  g::charge(12);
  const s32 level = g::rds32(rec + OBJ_HEIGHT_OFFSET);
  if (level < y) return true;
  g::wr32(rec + OBJ_LOCAL_POS + 4, u32(level));
  g::wr16(rec + OBJ_POS_STEP + 2, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(5);
  return true;
}

namespace {

// One angle from an arctangent result and its conversion triple.
void store_angle(u32 at, fs r, u32 triple) {
  g::wr16(at, u16(pose_maths::angle_word(r, triple, 12)));
}

FS_SEQUENCED(dot3);
// (a0 x0 + a1 x1) + a2 x2, each product formed in that order.
fr dot3(fs a0, fs a1, fs a2, fs x0, fs x1, fs x2) {
  const fs p0 = a0 * x0;
  const fs p1 = a1 * x1;
  const fs s = p0 + p1;
  const fs p2 = a2 * x2;
  return s + p2;
}

FS_SEQUENCED(atan2);
// The arctangent of (x, y) with f12 = y, f14 = x.
bool atan2(fs y, fs x, u32 site, fs* out) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  if (!g::call(kArctan, site)) return false;
  g::pc(site + 8);
  *out = g::f(0);
  return true;
}

}  // namespace

bool read_angles(u32 mat, u32 ang, u32 consts, u32 site) {
  auto m = [mat](u32 r, u32 c) { return g::rds16(mat + 6 * r + 2 * c); };
  auto fm = [&](u32 r, u32 c) { return fs::cvt(m(r, c)); };
  const fs zero = fs::of_bits(0);
  g::wr16(ang + 2, 0);
  g::charge(8);
  fs r;

  bool general = true;
  if (m(1, 0) == 0) {
    if (m(1, 1) == 0) {
      // cos x = 0: x from the sign of m12, z from row 0.
      g::wr16(ang, m(1, 2) < 0 ? u16(0xC000) : u16(0x4000));
      g::charge(6);
      const fs t0 = fm(0, 1);
      if (!atan2(t0, fm(0, 0), site, &r)) return false;
      store_angle(ang + 4, r, consts);
      return true;
    }
    general = m(1, 2) != 0 || m(1, 1) <= 0;
    g::charge(4);
  }
  if (!general) {
    // A pure yaw: y from m20 and m22.
    g::wr16(ang, 0);
    g::charge(6);
    const fs t1 = fm(2, 0);
    if (!atan2(t1, fm(2, 2), site + 0x60, &r)) return false;
    store_angle(ang + 2, r, consts + 12);
    g::wr16(ang + 4, 0);
    return true;
  }

  g::charge(4);
  const fs t2 = -fm(1, 0);
  if (!atan2(t2, fm(1, 1), site + 0xC0, &r)) return false;
  store_angle(ang + 4, r, consts + 24);
  const fs t3 = fm(1, 0);
  const fs sx = t3 * fm(1, 0);
  const fs t4 = fm(1, 1);
  const fs sy = t4 * fm(1, 1);
  const fs s = sx + sy;
  const fs len = g::lt(s, zero) ? zero : fs::sqrt(s);
  g::charge(12);
  if (!atan2(fm(1, 2), len, site + 0x120, &r)) return false;
  store_angle(ang, r, consts + 36);

  const s32 m10 = m(1, 0), m11 = m(1, 1), m12 = m(1, 2);
  const fs a0 = fs::cvt(m11), a1 = fs::cvt(s32(0u - u32(m10)));
  const fs b0 = fs::cvt(s32(u32(m10) * u32(m12)));
  const fs b1 = fs::cvt(s32(u32(-m12) * u32(m11)));
  const fs b2 = fs::cvt(s32(u32(m10) * u32(m10) + u32(m11) * u32(m11)));
  const fs t5 = fm(0, 2);
  const fs t6 = fm(0, 0);
  fs da = dot3(a0, a1, t5, t6, fm(0, 1), zero);
  const fs t7 = fm(0, 0);
  const fs t8 = fm(0, 1);
  fs db = dot3(b0, b1, b2, t7, t8, fm(0, 2));
  const fs q0 = a0 * a0;
  const fs q1 = a1 * a1;
  fs na = (q0 + q1) + zero;
  g::charge(48);
  if (g::le(na, zero)) return true;
  na = g::lt(na, zero) ? zero : fs::sqrt(na);
  da = da / na;
  fs nb = dot3(b0, b1, b2, b0, b1, b2);
  g::charge(16);
  if (g::le(nb, zero)) return true;
  nb = g::lt(nb, zero) ? zero : fs::sqrt(nb);
  db = db / nb;
  g::charge(6);
  if (!atan2(-db, da, site + 0x180, &r)) return false;
  store_angle(ang + 2, r, consts + 48);
  return true;
}

}  // namespace track_followers
