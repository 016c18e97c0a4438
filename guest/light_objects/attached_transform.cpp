// The placement of a light object that rides on a carrier: its local
// position carried through the carrier's matrix onto the carrier's position,
// its world matrix the product of its local matrix and the carrier's, and
// the three world angles taken back from that matrix with arctangents.
// Two variants: on an ordinary pool object, and on a part record.
#include "guest/light_objects/light_objects.h"

namespace light_objects {

namespace {

struct conv_literals {
  u32 k1, k2, bound;
};

// What differs between the two variants: carrier fields, float literals and
// the places of the calls.
struct variant {
  u32 pos, matrix, scale;
  conv_literals vertical, yaw, pitch, roll;
  u32 pc_test, pc_position, site_multiply, site_vertical, site_yaw, site_pitch, site_roll;
  int test_cost;
};

constexpr variant kParent = {kCarrierPos,
                             kCarrierMatrix,
                             0x802C1410u,
                             {0x802C1414u, 0x802C1418u, 0x802C141Cu},
                             {0x802C1420u, 0x802C1424u, 0x802C1428u},
                             {0x802C142Cu, 0x802C1430u, 0x802C1434u},
                             {0x802C1438u, 0x802C143Cu, 0x802C1440u},
                             0x800A897Cu,
                             0x800A89BCu,
                             0x800A8B40u,
                             0x800A8BA8u,
                             0x800A8BFCu,
                             0x800A8CC8u,
                             0x800A8E60u,
                             12};
constexpr variant kPart = {kPartPos,
                           kPartMatrix,
                           0x802C1444u,
                           {0x802C1448u, 0x802C144Cu, 0x802C1450u},
                           {0x802C1454u, 0x802C1458u, 0x802C145Cu},
                           {0x802C1460u, 0x802C1464u, 0x802C1468u},
                           {0x802C146Cu, 0x802C1470u, 0x802C1474u},
                           0x800A8E94u,
                           0x800A8F8Cu,
                           0x800A9110u,
                           0x800A9178u,
                           0x800A91F0u,
                           0x800A92C4u,
                           0x800A945Cu,
                           18};

// Instructions of the angle steps, as executed (the calls' own two each
// are charged by the calls).
constexpr int kConvCost = 12, kConvBoundExtra = 3;

g::fr cvt(s32 v) { return g::fs::cvt(v); }

FS_SEQUENCED(arctan);
// atan2(y, x) through the arctangent routine; false while an unwind passes.
bool arctan(g::fs y, g::fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  if (!g::call(kArctan, site)) return false;
  g::pc(site + 8);
  return true;
}

// The arctangent's result in f0 to a 16-bit angle with a row of literals.
u16 angle(const conv_literals& k) {
  const g::fs x = (g::f(0) * g::rdf(k.k1)) / g::rdf(k.k2);
  bool bound = false;
  const u32 v = to_unsigned(x, g::rdf(k.bound), &bound);
  g::charge(kConvCost + (bound ? kConvBoundExtra : 0));
  return u16(v);
}

}  // namespace

placement attached_transform(u32 rec, bool part) {
  const variant& v = part ? kPart : kParent;
  const u32 parent = pool_record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::pc(v.pc_test);
  g::charge(v.test_cost);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & kObjectEnded) return CARRIER_GONE;
  u32 carrier = parent;
  if (part) {
    carrier = pool_record(g::rds16(rec + OBJ_PARENT_PART));
    if (g::rds16(carrier + REC_KIND) != 2) return CARRIER_GONE;
  }

  // World position: the local position as a row vector times the carrier's
  // matrix, scaled, plus the carrier's position.
  g::pc(v.pc_position);
  const u32 m = carrier + v.matrix;
  const g::fs s = g::rdf(v.scale);
  for (u32 r = 0; r < 3; ++r) {
    const g::fs a = cvt(g::rds16(m + 2 * r)) * s;
    const g::fs b = cvt(g::rds16(m + 2 * (3 + r))) * s;
    const g::fs c = cvt(g::rds16(m + 2 * (6 + r))) * s;
    const g::fs t0 = cvt(g::rds32(rec + OBJ_LOCAL_POS)) * a;
    const g::fs t1 = t0 + cvt(g::rds32(rec + OBJ_LOCAL_POS + 4)) * b;
    const g::fs t2 = t1 + cvt(g::rds32(rec + OBJ_LOCAL_POS + 8)) * c;
    const g::fs t = t2 + cvt(g::rds32(carrier + v.pos + 4 * r));
    g::wr32(rec + OBJ_WORLD_POS + 4 * r, u32(g::fs::trunc(t)));
    g::charge(38);
  }

  // World matrix W = L x M.
  g::r(g::A0, m);
  g::r(g::A1, rec + OBJ_LOCAL_MATRIX);
  g::r(g::A2, rec + OBJ_WORLD_MATRIX);
  g::charge(4);
  if (!g::call(kMatrixProduct, v.site_multiply)) return PLACEMENT_UNWOUND;
  g::pc(v.site_multiply + 8);
  s32 w[9];
  for (u32 i = 0; i < 9; ++i) w[i] = g::rds16(rec + OBJ_WORLD_MATRIX + 2 * i);

  // World angles.
  const u32 ax = rec + OBJ_WORLD_ANGLES, ay = ax + 2, az = ax + 4;
  const g::fs zero = g::fs::of_bits(0);
  g::wr16(az, 0);
  g::charge(8);
  if (w[6] == 0 && w[8] == 0) {
    // The forward axis stands vertical: pitch a quarter turn up or down.
    g::wr16(ax, w[7] < 0 ? 0xC000 : 0x4000);
    g::charge(11);
    const g::fs t3 = -cvt(w[2]);
    if (!arctan(t3, cvt(w[0]), v.site_vertical)) return PLACEMENT_UNWOUND;
    g::wr16(ay, angle(v.vertical));
    return PLACED;
  }
  g::charge(5);
  const g::fs t4 = cvt(w[6]);
  if (!arctan(t4, cvt(w[8]), v.site_yaw)) return PLACEMENT_UNWOUND;
  g::wr16(ay, angle(v.yaw));
  g::charge(6);
  if (w[3] == 0 && w[5] == 0 && w[4] > 0) {
    g::wr16(ax, 0);  // level: no pitch, no roll
    g::charge(5);
    return PLACED;
  }

  // Pitch: the forward axis against its horizontal length.
  const g::fs t5 = cvt(w[6]);
  const g::fs t6 = t5 * cvt(w[6]);
  const g::fs t7 = cvt(w[8]);
  const g::fs q = t6 + t7 * cvt(w[8]);
  const g::fs h = g::lt(q, zero) ? zero : g::fs::sqrt(q);
  g::charge(16);
  if (!arctan(-cvt(w[7]), h, v.site_pitch)) return PLACEMENT_UNWOUND;
  g::wr16(ax, angle(v.pitch));

  // Roll: the x axis between the x axis turned by yaw alone and the y axis
  // turned by yaw and pitch alone.
  const u32 ya = (0u - u32(w[6])) * u32(w[7]);
  const u32 yb = u32(w[6]) * u32(w[6]) + u32(w[8]) * u32(w[8]);
  const u32 yc = u32(w[7]) * (0u - u32(w[8]));
  const g::fs fya = cvt(s32(ya)), fyb = cvt(s32(yb)), fyc = cvt(s32(yc)), nw6 = cvt(-w[6]);
  const g::fs t8 = cvt(w[8]);
  const g::fs t9 = t8 * cvt(w[0]);
  const g::fs t10 = t9 + cvt(w[1]) * zero;
  const g::fs cosn = t10 + nw6 * cvt(w[2]);
  const g::fs t11 = fya * cvt(w[0]);
  const g::fs t12 = t11 + fyb * cvt(w[1]);
  const g::fs sinn = t12 + fyc * cvt(w[2]);
  const g::fs t13 = cvt(w[8]);
  const g::fs t14 = t13 * cvt(w[8]) + zero;
  const g::fs qa = t14 + nw6 * nw6;
  g::charge(40 + 4 * 3);  // four integer multiplies among them
  if (g::le(qa, zero)) return PLACED;
  const g::fs cosv = cosn / (g::lt(qa, zero) ? zero : g::fs::sqrt(qa));
  const g::fs t15 = fya * fya;
  const g::fs t16 = t15 + fyb * fyb;
  const g::fs qb = t16 + fyc * fyc;
  g::charge(16);
  if (g::le(qb, zero)) return PLACED;
  const g::fs sinv = sinn / (g::lt(qb, zero) ? zero : g::fs::sqrt(qb));
  g::charge(6);
  if (!arctan(sinv, cosv, v.site_roll)) return PLACEMENT_UNWOUND;
  g::wr16(az, angle(v.roll));
  return PLACED;
}

}  // namespace light_objects
