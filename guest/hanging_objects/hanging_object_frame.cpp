// The per-frame routine of an object that hangs on a parent object or rides
// on a carrier part: common update, placement in the holder's frame (or
// detach when the holder goes), world angles from the world matrix, draw.
#include "guest/hanging_objects/hanging_objects.h"
#include "guest/pose_maths/pose_maths.h"

using g::fr;
using g::fs;

namespace hanging_objects {

namespace {

s32 w(u32 rec, int i) { return g::rds16(rec + OBJ_WORLD_MATRIX + 2u * u32(i)); }
fr fw(u32 rec, int i) { return fs::cvt(w(rec, i)); }

FS_SEQUENCED(arctan);
// f0 := the angle of the point (x, y); false while an unwind passes.
bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(prog::kArctan, site);
}

// f0 turned into a 16-bit angle with the triple at k.
u16 angle(u32 k) { return u16(pose_maths::angle_word(g::f(0), k, 10)); }

// Step 7: world angles from W, with the path's triples at k.
bool world_angles(u32 rec, u32 k, const u32 site[4]) {
  const fs zero = fs::of_bits(0);
  g::wr16(rec + OBJ_WORLD_ANGLES + 4, 0);
  g::charge(8);
  if (w(rec, 6) == 0 && w(rec, 8) == 0) {
    g::wr16(rec + OBJ_WORLD_ANGLES, w(rec, 7) < 0 ? 0xC000 : 0x4000);
    const fs y = -fw(rec, 2);
    if (!arctan(y, fw(rec, 0), site[0])) return false;
    g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle(k));
    return true;
  }
  const fs w6 = fw(rec, 6);
  if (!arctan(w6, fw(rec, 8), site[1])) return false;
  g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle(k + 12));
  g::charge(8);
  if (w(rec, 3) == 0 && w(rec, 5) == 0 && w(rec, 4) > 0) {
    g::wr16(rec + OBJ_WORLD_ANGLES, 0);
    return true;
  }
  const fs a6 = fw(rec, 6);
  const fs h0 = a6 * fw(rec, 6);
  const fs a8 = fw(rec, 8);
  const fs h = h0 + a8 * fw(rec, 8);
  const fs y = -fw(rec, 7);
  if (!arctan(y, fs::sqrt(h), site[2])) return false;
  g::wr16(rec + OBJ_WORLD_ANGLES, angle(k + 24));
  // Roll: the angle of the first row in the plane of r = (0, 1, 0) x f and
  // u = f x r, f being the third row.
  const s32 w6i = w(rec, 6), w7i = w(rec, 7), w8i = w(rec, 8);
  const u32 u0 = u32(w7i) * (0u - u32(w6i));
  const u32 u1 = u32(w8i) * u32(w8i) + u32(w6i) * u32(w6i);
  const u32 u2 = (0u - u32(w8i)) * u32(w7i);
  const fs f8 = fs::cvt(w8i), fn6 = fs::cvt(s32(0u - u32(w6i)));
  const fs x0 = f8 * fw(rec, 0);
  const fs x1 = x0 + fw(rec, 1) * zero;
  const fs x_num = x1 + fn6 * fw(rec, 2);
  const fs fu0 = fs::cvt(s32(u0)), fu1 = fs::cvt(s32(u1)), fu2 = fs::cvt(s32(u2));
  const fs y0 = fu0 * fw(rec, 0);
  const fs y1 = y0 + fu1 * fw(rec, 1);
  const fs y_num = y1 + fu2 * fw(rec, 2);
  const fs r0 = f8 * f8;
  const fs r1 = r0 + zero;
  const fs nr = r1 + fn6 * fn6;
  const fs x = x_num / fs::sqrt(nr);
  const fs n0 = fu0 * fu0;
  const fs n1 = n0 + fu1 * fu1;
  const fs nu = n1 + fu2 * fu2;
  const fs yv = y_num / fs::sqrt(nu);
  g::charge(60);
  if (!arctan(yv, x, site[3])) return false;
  g::wr16(rec + OBJ_WORLD_ANGLES + 4, angle(k + 36));
  return true;
}

void copy_placement(u32 rec, u32 pos_to, u32 pos_from, u32 ang_to, u32 ang_from, u32 mtx_to, u32 mtx_from) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + pos_to + 4 * i, g::rd32(rec + pos_from + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + ang_to + 2 * i, g::rd16(rec + ang_from + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + mtx_to + 2 * i, g::rd16(rec + mtx_from + 2 * i));
  g::charge(50);
}

bool ending(s32 index) { return (g::rd32(object_pool::record(index) + OBJ_STATE_FLAGS) & kEnding) != 0; }

}  // namespace

steps_end frame_steps(u32 rec, const routine_data& d) {
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(6);
  if (g::rds16(prog::kPause) == 0) {
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(prog::kObjectUpdate, d.update_site, rec + object_pool::REC_BLOCK)) return steps_end::unwound;
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & kNotAgain);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & kEnding) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(4);
      return steps_end::ended;
    }
  }
  if (!gx::call4(prog::kAngleMatrix, d.matrix_site, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return steps_end::unwound;
  s32 p = g::rds16(rec + OBJ_PARENT_INDEX), q = g::rds16(rec + OBJ_PARENT_PART);
  g::charge(6);
  // An index past the pool's end names no record.
  if (p >= object_pool::kRecords) p = -1;
  if (q >= object_pool::kRecords) q = -1;
  enum { NOTHING, PARENT, CARRIER, DETACH } path;
  if (p < 0) path = NOTHING;
  else if (q == p || q < 0) path = ending(p) ? DETACH : PARENT;
  else if (ending(p) || g::rds16(object_pool::record(q) + object_pool::REC_KIND) != 2) path = DETACH;
  else path = CARRIER;
  g::charge(8);

  if (path == NOTHING) {
    copy_placement(rec, OBJ_WORLD_POS, OBJ_LOCAL_POS, OBJ_WORLD_ANGLES, OBJ_LOCAL_ANGLES, OBJ_WORLD_MATRIX, OBJ_LOCAL_MATRIX);
    return steps_end::place;
  }
  if (path == DETACH) {
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFF);
    copy_placement(rec, OBJ_LOCAL_POS, OBJ_WORLD_POS, OBJ_LOCAL_ANGLES, OBJ_WORLD_ANGLES, OBJ_LOCAL_MATRIX, OBJ_WORLD_MATRIX);
    return steps_end::place;
  }
  const int c = path == CARRIER ? 1 : 0;
  const u32 holder = object_pool::record(c ? q : p);
  const u32 mtx = holder + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 pos = holder + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  for (int j = 0; j < 3; ++j) {
    const fs a = fs::cvt(g::rds16(mtx + 2u * u32(j))) * g::rdf(k);
    const fs b = fs::cvt(g::rds16(mtx + 6u + 2u * u32(j))) * g::rdf(k);
    const fs cc = fs::cvt(g::rds16(mtx + 12u + 2u * u32(j))) * g::rdf(k);
    const fs t0 = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS))) * a;
    const fs t1 = t0 + fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 4))) * b;
    const fs t2 = t1 + fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 8))) * cc;
    const fs s = t2 + fs::cvt(s32(g::rd32(pos + 4u * u32(j))));
    g::wr32(rec + OBJ_WORLD_POS + 4u * u32(j), u32(fs::trunc(s)));
    g::loop(30);
  }
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], mtx, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return steps_end::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c])) return steps_end::unwound;
  return steps_end::place;
}

}  // namespace hanging_objects

using namespace hanging_objects;

namespace {
constexpr routine_data kData{0x802C1B00u,
                             0x800E510Cu,
                             0x800E515Cu,
                             {0x800E5348u, 0x800E5918u},
                             {{0x800E53B0u, 0x800E5404u, 0x800E54D0u, 0x800E5668u},
                              {0x800E5980u, 0x800E59F8u, 0x800E5ACCu, 0x800E5C64u}}};
}  // namespace

// a0 = the object record.
GUEST_ROUTINE(800E50B0, 800E5D7C) {
  saved sv(56, 16);
  const u32 rec = g::r(g::A0);
  const steps_end e = frame_steps(rec, kData);
  if (e == steps_end::unwound) return;
  if (e == steps_end::place) {
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(3);
    if (model >= kDrawLimit &&
        !gx::call3(prog::kModelPacket, 0x800E5D44u, u32(model), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
      return;
  }
  sv.leave();
}
