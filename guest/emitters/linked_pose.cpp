// The emitter's world pose in the frame of the record it follows (the parent
// itself, or a part record of the parent): the position through the
// followed matrix, the world matrix as local x followed, and the three world
// angles read back from that matrix.
#include "guest/emitters/emitters.h"
#include "guest/pose_maths/pose_maths.h"

namespace emitters {

namespace {

// What differs between following the parent and following a part record.
struct variant {
  u32 matrix, position;  // fields of the followed record
  u32 lits;              // K, then the triples (degenerate y, y, x, z)
  u32 product_ret, atan_degenerate_ret, atan_y_ret, atan_x_ret, atan_z_ret;
  u32 slot;              // stack word holding r + 258 across the last arctangent
};
constexpr variant kParent = {OBJ_WORLD_MATRIX, OBJ_WORLD_POS, kParentLits, 0x8006AC4Cu, 0x8006ACB4u,
                             0x8006AD08u,   0x8006ADD4u,   0x8006AF6Cu, 36};
constexpr variant kPartRec = {PART_MATRIX, PART_POS, kPartLits, 0x8006B1F4u, 0x8006B25Cu,
                              0x8006B2D4u, 0x8006B3A8u, 0x8006B540u, 44};

s32 w(u32 r, int i, int j) { return g::rds16(r + OBJ_WORLD_MATRIX + 2u * u32(3 * i + j)); }
fr fw(u32 r, int i, int j) { return fs::cvt(w(r, i, j)); }

FS_SEQUENCED(arctan);
// The arctangent of (x, y), called from the step before `ret`.
bool arctan(fs y, fs x, u32 ret) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(kArctan, ret - 8);
}

// The arctangent's result in f0 as a 16-bit angle, with the triple at `t`.
u16 to_angle(u32 t) { return u16(pose_maths::angle_word(g::f(0), t, 10)); }

}  // namespace

bool linked_pose(u32 r, u32 s, bool part) {
  const variant& v = part ? kPartRec : kParent;
  const u32 t_deg = v.lits + 4, t_y = v.lits + 16, t_x = v.lits + 28, t_z = v.lits + 40;

  // A: the world position, axis by axis.
  g::pc(v.product_ret - 0x18Cu);
  const fs K = g::rdf(v.lits);
  for (u32 j = 0; j < 3; ++j) {
    const u32 m = s + v.matrix;
    const fs a = fs::cvt(g::rds16(m + 2u * j)) * K;
    const fs b = fs::cvt(g::rds16(m + 2u * (3 + j))) * K;
    const fs c = fs::cvt(g::rds16(m + 2u * (6 + j))) * K;
    const fs lx = fs::cvt(g::rds32(r + OBJ_LOCAL_POS)), ly = fs::cvt(g::rds32(r + OBJ_LOCAL_POS + 4)),
             lz = fs::cvt(g::rds32(r + OBJ_LOCAL_POS + 8));
    const fs t0 = lx * a;
    const fs t1 = t0 + ly * b;
    const fs t2 = t1 + lz * c;
    const fs sum = t2 + fs::cvt(g::rds32(s + v.position + 4u * j));
    g::wr32(r + OBJ_WORLD_POS + 4u * j, u32(fs::trunc(sum)));
    g::charge(30);
  }

  // B: the world matrix.
  if (!gx::call3(kMatrixProduct, v.product_ret - 8, s + v.matrix, r + OBJ_LOCAL_MATRIX, r + OBJ_WORLD_MATRIX)) return false;

  // C: the world angles.
  g::pc(v.product_ret);
  g::wr16(r + OBJ_WORLD_ANGLES + 4, 0);
  g::charge(6);
  if (w(r, 2, 0) == 0 && w(r, 2, 2) == 0) {
    g::wr16(r + OBJ_WORLD_ANGLES, w(r, 2, 1) >= 0 ? 0x4000u : 0xC000u);
    g::charge(8);
    const fs t3 = -fw(r, 0, 2);
    if (!arctan(t3, fw(r, 0, 0), v.atan_degenerate_ret)) return false;
    g::pc(v.atan_degenerate_ret);
    g::wr16(r + OBJ_WORLD_ANGLES + 2, to_angle(t_deg));
    return true;
  }
  g::charge(6);
  const fs t4 = fw(r, 2, 0);
  if (!arctan(t4, fw(r, 2, 2), v.atan_y_ret)) return false;
  g::pc(v.atan_y_ret);
  g::wr16(r + OBJ_WORLD_ANGLES + 2, to_angle(t_y));
  g::charge(8);
  if (w(r, 1, 0) == 0 && w(r, 1, 2) == 0 && w(r, 1, 1) > 0) {
    g::wr16(r + OBJ_WORLD_ANGLES, 0);
    g::charge(2);
    return true;
  }
  {
    const fs a = fw(r, 2, 0), c = fw(r, 2, 2);
    const fs t5 = a * a;
    const fs h = t5 + c * c;
    const fs e = fs::sqrt(h);
    g::charge(12);
    if (!arctan(-fw(r, 2, 1), e, v.atan_x_ret)) return false;
  }
  g::pc(v.atan_x_ret);
  g::wr16(r + OBJ_WORLD_ANGLES, to_angle(t_x));
  g::charge(2);

  // The z angle: the first row against the level right and up rows.
  const s32 w00 = w(r, 0, 0), w01 = w(r, 0, 1), w02 = w(r, 0, 2);
  const s32 w20 = w(r, 2, 0), w21 = w(r, 2, 1), w22 = w(r, 2, 2);
  const fs zero = fs::of_bits(0);
  const fs t6 = fs::cvt(w22);
  const fs t7 = t6 * fs::cvt(w00);
  const fs t8 = t7 + fs::cvt(w01) * zero;
  const fs t9 = fs::cvt(-w20);
  fs c = t8 + t9 * fs::cvt(w02);
  const s32 p = mul(-w20, w21), q = s32(u32(mul(w20, w20)) + u32(mul(w22, w22))), t = mul(-w21, w22);
  const fs fp = fs::cvt(p), fq = fs::cvt(q), ft = fs::cvt(t);
  const fs t10 = fp * fs::cvt(w00);
  const fs t11 = t10 + fq * fs::cvt(w01);
  const fs sn = t11 + ft * fs::cvt(w02);
  const fs t12 = fs::cvt(w22);
  const fs t13 = t12 * fs::cvt(w22) + zero;
  const fs t14 = fs::cvt(-w20);
  const fs g1 = t13 + t14 * fs::cvt(-w20);
  g::charge(48);
  if (g::le(g1, zero)) return true;
  c = c / fs::sqrt(g1);
  const fs t15 = fp * fp;
  const fs t16 = t15 + fq * fq;
  const fs g2 = t16 + ft * ft;
  g::charge(14);
  if (g::le(g2, zero)) return true;
  const fs y = sn / fs::sqrt(g2);
  g::wr32(g::r(g::SP) + v.slot, r + OBJ_WORLD_ANGLES + 4);
  g::charge(6);
  if (!arctan(y, c, v.atan_z_ret)) return false;
  g::pc(v.atan_z_ret);
  const u32 at = g::rd32(g::r(g::SP) + v.slot);
  g::wr16(at, to_angle(t_z));
  g::charge(2);
  return true;
}

}  // namespace emitters
