// Steps that the two handlers of attached models share: the frame entry with
// the object update and the release, the choice of the carrier, the
// placement of the rider through the carrier, the world matrix turned back
// into three angles, and the free and detached poses.
#include "guest/projected_models/projected_models.h"
#include "guest/pose_maths/pose_maths.h"

namespace projected_models {

namespace {
const fs kZero = fs::of_bits(0);
s32 el(u32 m, u32 i) { return g::rds16(m + 2 * i); }
fr fl(s32 v) { return fs::cvt(v); }
fr sqrtg(fs s) { return fr(g::lt(s, kZero) ? kZero : fs::sqrt(s)); }

// An arctangent result turned into a 16-bit angle with the multiplier,
// divisor and threshold at k, k + 4, k + 8.
u16 angle_of(fs r, u32 k) { return u16(pose_maths::angle_word(r, k, 9, 3)); }

FS_SEQUENCED(atan_to);
// atan2(y, x) called at `site`, converted with the triple at k into the
// halfword at `dest`.
bool atan_to(u32 site, fs y, fs x, u32 k, u32 dest) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  if (!g::call(kArctan, site)) return false;
  g::pc(site + 8);
  g::wr16(dest, angle_of(g::f(0), k));
  g::charge(1);
  return true;
}
}  // namespace

entry_result attach_entry(u32 rec, const attach_sites& s) {
  g::pc(s.update - 0x24);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      g::charge(1);
      if (!g::call(kObjectUpdate, s.update)) return ENTRY_UNWOUND;  // the object update
    }
    g::pc(s.update + 8);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~SF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    g::charge(4);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & SF_REMOVED) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(3);
      return ENTRY_RELEASED;
    }
  }
  g::pc(s.local_matrix - 0x10);
  if (!gx::call4(kAngleMatrix, s.local_matrix, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                 u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                 rec + OBJ_LOCAL_MATRIX))
    return ENTRY_UNWOUND;
  return ENTRY_ON;
}

carrier_kind choose_carrier(u32 rec, u32* carrier) {
  const s32 p = g::rds16(rec + OBJ_PARENT_INDEX);
  g::charge(3);
  if (p < 0) return CARRIER_NONE;
  const s32 q = g::rds16(rec + OBJ_PARENT_PART);
  const u32 parent = record(p);
  g::charge(10);
  if (q == p || q < 0) {
    g::charge(4);
    if (g::rd32(parent + OBJ_STATE_FLAGS) & SF_REMOVED) return CARRIER_LOST;
    *carrier = parent;
    return CARRIER_PARENT;
  }
  const u32 part = record(q);
  g::charge(12);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & SF_REMOVED) return CARRIER_LOST;
  g::charge(3);
  if (g::rds16(part + REC_KIND) != KIND_PART) return CARRIER_LOST;
  *carrier = part;
  return CARRIER_PART;
}

bool place(u32 rec, u32 mat, u32 pos, u32 scale, u32 at, u32 product_site) {
  for (u32 j = 0; j < 3; ++j) {
    g::pc(at + 0x80 * j);
    const fs m0 = fl(el(mat, j)) * g::rdf(scale);
    const fs m1 = fl(el(mat, 3 + j)) * g::rdf(scale);
    const fs m2 = fl(el(mat, 6 + j)) * g::rdf(scale);
    const fs x = fl(g::rds32(rec + OBJ_LOCAL_POS));
    const fs y = fl(g::rds32(rec + OBJ_LOCAL_POS + 4));
    const fs z = fl(g::rds32(rec + OBJ_LOCAL_POS + 8));
    const fs p0 = x * m0;
    const fs p1 = y * m1;
    const fs s01 = p0 + p1;
    const fs p2 = z * m2;
    const fs s = s01 + p2;
    const fs w = s + fl(g::rds32(pos + 4 * j));
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(fs::trunc(w)));
    g::charge(30);
  }
  return gx::call_args(kMatrixProduct, product_site, 3, mat, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX);
}

bool world_angles(u32 rec, u32 k, u32 at) {
  const u32 m = rec + OBJ_WORLD_MATRIX;
  const u32 ax = rec + OBJ_WORLD_ANGLES, ay = ax + 2, az = ax + 4;
  g::pc(at);
  g::wr16(az, 0);
  g::charge(6);
  if ((el(m, 6) | el(m, 8)) == 0) {
    g::wr16(ax, el(m, 7) < 0 ? 0xC000u : 0x4000u);
    g::charge(8);
    const fs t0 = -fl(el(m, 2));
    return atan_to(at + 0x40, t0, fl(el(m, 0)), k, ay);
  }
  g::charge(6);
  const fs t1 = fl(el(m, 6));
  if (!atan_to(at + 0xA8, t1, fl(el(m, 8)), k + 12, ay)) return false;
  g::pc(at + 0xF0);
  g::charge(6);
  if ((el(m, 3) | el(m, 5)) == 0) {
    g::charge(3);
    if (el(m, 4) > 0) {
      g::wr16(ax, 0);
      g::charge(1);
      return true;
    }
  }
  {
    const fs f6 = fl(el(m, 6));
    const fs f8 = fl(el(m, 8));
    const fs sq6 = f6 * f6;
    const fs sq8 = f8 * f8;
    const fs h = sqrtg(sq6 + sq8);
    g::charge(14);
    if (!atan_to(at + 0x130, -fl(el(m, 7)), h, k + 24, ax)) return false;
  }
  // The angle about z: the first row measured against a = y x row 2 and
  // b = row 2 x a.
  g::pc(at + 0x140);
  const s32 m6 = el(m, 6), m7 = el(m, 7), m8 = el(m, 8);
  const fs a_x = fl(m8), a_z = fl(-m6);
  const fs b_x = fl(-(m6 * m7));
  const fs b_y = fl(s32(u32(m6 * m6) + u32(m8 * m8)));  // wraps like the guest's addition
  const fs b_z = fl(-(m8 * m7));
  const fs f0 = fl(el(m, 0)), f1 = fl(el(m, 1)), f2 = fl(el(m, 2));
  fs x = a_x * f0;
  x = x + a_z * f2;
  fs y = b_x * f0;
  y = y + b_y * f1;
  y = y + b_z * f2;
  const fs xx = a_x * a_x;
  const fs zz = a_z * a_z;
  const fs na = xx + zz;
  g::charge(40);
  if (g::le(na, kZero)) return true;
  x = x / sqrtg(na);
  fs nb = b_x * b_x;
  nb = nb + b_y * b_y;
  nb = nb + b_z * b_z;
  g::charge(14);
  if (g::le(nb, kZero)) return true;
  y = y / sqrtg(nb);
  g::charge(6);
  return atan_to(at + 0x2F0, y, x, k + 36, az);
}

void copy_local_to_world(u32 rec) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(30);
}

void detach(u32 rec) {
  g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
  g::wr16(rec + OBJ_PARENT_PART, 0xFFFF);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * i, g::rd16(rec + OBJ_WORLD_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_LOCAL_MATRIX + 2 * i, g::rd16(rec + OBJ_WORLD_MATRIX + 2 * i));
  g::charge(33);
}

void keep_saved(u32 sp, int n, u32 s_slot, u32 f20_slot, u32 f22_slot) {
  for (int i = 0; i < n; ++i) gx::keep_at(sp, g::S0 + i, s_slot + 4u * u32(i));
  g::wrf(sp + f20_slot, g::f(20));
  g::wrf(sp + f22_slot, g::f(22));
  g::charge(n + 2);
}

void restore_saved(u32 sp, int n, u32 s_slot, u32 f20_slot, u32 f22_slot) {
  for (int i = 0; i < n; ++i) gx::restore_at(sp, g::S0 + i, s_slot + 4u * u32(i));
  g::f(20, g::rdf(sp + f20_slot));
  g::f(22, g::rdf(sp + f22_slot));
  g::charge(n + 2);
}

}  // namespace projected_models
