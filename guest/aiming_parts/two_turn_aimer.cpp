// A multi-part model part that aims with two turns: after its pose it picks
// a target, moves its aim point toward it and, while its aim vector holds
// the target inside a cone around the object's facing, ramps an aim weight
// that turns its matrix about the parent's up row toward the aim, then builds
// a second turn about its own first row, and draws its model.
#include "guest/aiming_parts/aiming_parts.h"
#include "guest/pose_maths/pose_maths.h"

using namespace aiming_parts;

namespace {

constexpr pose_layout kPose = {{176,
                                164,
                                {{g::S4, 160, false},
                                 {g::S3, 156, false},
                                 {g::S2, 152, false},
                                 {g::S1, 148, false},
                                 {g::S0, 144, false},
                                 {22, 172, true},
                                 {20, 168, true}},
                                7},
                               g::S2,
                               g::S3,
                               g::S4,
                               -1,
                               16,
                               0x802C03A0u,
                               true,
                               0x80051B34u,
                               0x80051B5Cu,
                               0,
                               0x80051BACu,
                               0x80051BDCu,
                               0x80051BF8u,
                               0x80051C5Cu,
                               0x80051C7Cu,
                               0x80051C84u,
                               0x80051C94u,
                               0x80051CA0u,
                               0x80051CA8u,
                               0x80051CDCu,
                               0x80051CF4u,
                               0x80051E6Cu,
                               0x80051EFCu,
                               0x800520ECu,
                               0x800531C4u,
                               0x800531ECu,
                               14,
                               27};

constexpr aim_layout kAim = {0x80052164u, 0x80052180u, 0x80052288u, 0x8005229Cu, 0x800522F4u, 0x80052370u,
                             0x80052414u, 0x802C03A8u, 0x802C03ACu, 0x802C03B0u, 0x802C03B4u};

constexpr draw_sites kDrawSites = {0x8005319Cu, 0x800531ACu, 0, 0x800531BCu};

// The constants of an angle to the part's second row: upper and lower cosine
// thresholds with their angles, the one of the squared cosine and the offset
// of the arctangent.
struct row_angle_consts {
  u32 khi, kdeg, klo, rlo, kone, koff;
  u32 pc, atan_call;
  int after;  // words after the arctangent's call
};
constexpr row_angle_consts kRowAngle1 = {
    0x802C03FCu, 0x802C0400u, 0x802C0404u, 0x802C0408u, 0x802C040Cu, 0x802C0410u, 0x80052B3Cu, 0x80052CF8u, 3};
constexpr row_angle_consts kRowAngle2 = {
    0x802C0414u, 0x802C0418u, 0x802C041Cu, 0x802C0420u, 0x802C0424u, 0x802C0428u, 0x80052D0Cu, 0x80052EC8u, 2};

// Frame slots.
constexpr u32 kVec = 40;    // three singles
constexpr u32 kAxis1 = 56;  // three words: the first turn's axis
constexpr u32 kAxis2 = 72;  // three words: the second turn's axis

// First call: the aim fields start over, the aim vector along the part's
// third row.
void aim_setup(u32 part) {
  g::pc(0x800520ECu);
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    g::charge(3);
    gx::skips(gx::words(0x800520ECu, 0x80052160u) - 3);  // the set-up
    return;
  }
  g::wr16(part + PART_AIM_SETUP, 1);
  g::wr16(part + PART_TARGET_KEY, 0xFFFF);
  g::wrf(part + PART_AIM_BLEND, g::rdf(0x802C03A4u));
  static constexpr u32 kZero[7] = {PART_AIM_TARGET,     PART_AIM_FROM,     PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                                   PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT};
  for (u32 w : kZero) g::wr32(part + w, 0);
  for (u32 k = 0; k < 3; ++k) g::wrf(part + PART_AIM_DIR + 4 * k, fs::cvt(g::rds16(part + PART_MATRIX + 12 + 2 * k)));
  g::charge(gx::words(0x800520ECu, 0x80052160u));
}

// The direction from a pivot on the part's second row to the aim point;
// it becomes the aim vector when it lies inside the cone around the
// object's third row. True when the aim vector was updated.
bool aim_vector(const records& rec, u32 sp) {
  const u32 part = rec.part, obj = rec.object;
  g::pc(0x80052414u);
  s32 pivot[3];
  for (u32 k = 0; k < 3; ++k) {
    const fs t0 = fs::cvt(g::rds32(part + PART_POS + 4 * k));
    pivot[k] = fs::trunc(t0 + (fs::cvt(g::rds16(part + PART_MATRIX + 6 + 2 * k)) * g::rdf(0x802C03B8u)));
  }
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + kVec + 4 * k, fs::cvt(g::rds32(part + PART_AIM_POINT + 4 * k) - pivot[k]));
  const fs dx = g::rdf(sp + kVec), dy = g::rdf(sp + kVec + 4), dz = g::rdf(sp + kVec + 8);
  const fs t1 = dx * dx;
  const fs t2 = t1 + (dy * dy);
  const fs len = length(t2 + (dz * dz));
  g::charge(gx::words(0x80052414u, 0x800524E4u));  // with the length's test
  if (g::le(len, zero())) {
    gx::skips(gx::words(0x800524E8u, 0x800525F8u));  // the cone test and the aim vector's update
    return false;
  }
  g::pc(0x800524E8u);
  const fs inv = g::rdf(0x802C03BCu) / len;
  const fs t3 = fs::cvt(elem(obj + OBJ_WORLD_MATRIX, 2, 0)) * dx;
  const fs t4 = t3 + (fs::cvt(elem(obj + OBJ_WORLD_MATRIX, 2, 1)) * dy);
  const fs e = ((t4 + (fs::cvt(elem(obj + OBJ_WORLD_MATRIX, 2, 2)) * dz)) * inv) * g::rdf(0x802C03C0u);
  const fs s = inv * g::rdf(0x802C03C4u);
  g::wrf(sp + kVec, dx * s);
  g::wrf(sp + kVec + 4, dy * s);
  g::wrf(sp + kVec + 8, dz * s);
  g::charge(gx::words(0x800524E8u, 0x800525C0u));
  g::pc(0x800525C4u);
  if (!g::lt(g::rdf(0x802C03C8u), e)) {
    g::charge(4);
    gx::skips(gx::words(0x800525C4u, 0x800525F8u) - 4);  // the aim vector's update
    return false;
  }
  for (u32 k = 0; k < 3; ++k) g::wrf(part + PART_AIM_DIR + 4 * k, g::rdf(sp + kVec + 4 * k));
  g::charge(gx::words(0x800525C4u, 0x800525F8u));
  return true;
}

// The aim weight rises while the aim vector follows a target and falls
// otherwise.
// Of its 25 words (0x800525FC up to the gate) the test takes 5 (the key's
// read and branch only when the vector was updated) and each way 10 with its
// clamp: an estimate of the split.
void aim_weight(u32 part, bool updated) {
  g::pc(0x800525FCu);
  g::charge(2);
  bool rises = false;
  if (updated) {
    g::charge(3);
    rises = g::rds16(part + PART_TARGET_KEY) >= 0;
  } else {
    gx::skips(3);  // the key's test
  }
  g::charge(10);
  gx::skips(10);  // the other way
  if (rises) {
    const fs a = g::rdf(part + PART_AIM_WEIGHT) + g::rdf(0x802C03CCu);
    g::wrf(part + PART_AIM_WEIGHT, a);
    const fs max = g::rdf(0x802C03D0u);
    if (g::lt(max, a)) g::wrf(part + PART_AIM_WEIGHT, max);
  } else {
    const fs a = g::rdf(part + PART_AIM_WEIGHT) - g::rdf(0x802C03D4u);
    g::wrf(part + PART_AIM_WEIGHT, a);
    if (g::lt(a, zero())) g::wrf(part + PART_AIM_WEIGHT, zero());
  }
}

// A weighted angle difference as a 16-bit angle (its low bits count):
// (((p - q) * weight) * M) / D, with U subtracted and bit 31 set at or
// above U.
u32 turn_angle(u32 part, fs p, fs q, u32 m, u32 d, u32 u) {
  fs x = p - q;
  x = x * g::rdf(part + PART_AIM_WEIGHT);
  x = x * g::rdf(m);
  x = x / g::rdf(d);
  // The split's side runs the subtraction in the likely branch's slot, the
  // plain side its jump over the split's words (an estimate).
  return pose_maths::unsigned_word(x, g::rdf(u), {.split_charge = 1, .plain_charge = 1});
}

// The rotation by angle n about the axis (three words at `axis`), in Q14 at
// `out`: the identity for an axis without length. Of its `words` the length
// and its test take 21, the identity's stores and the jump to the end 12 (an
// estimate of the split).
void axis_turn(u32 axis, u32 n, u32 out, u32 sc, u32 kc, int words) {
  const fs X = fs::cvt(g::rds32(axis)), Y = fs::cvt(g::rds32(axis + 4)), Z = fs::cvt(g::rds32(axis + 8));
  const fs t0 = X * X;
  const fs t1 = t0 + (Y * Y);
  const fs len = length(t1 + (Z * Z));
  g::charge(21);
  if (g::le(len, zero())) {
    store_identity(out);
    g::charge(12);
    gx::skips(words - 33);  // the turn's elements
    return;
  }
  g::charge(words - 33);
  gx::skips(12);  // the identity
  const fs s = g::rdf(sc) / len;
  const fs x = X * s, y = Y * s, z = Z * s;
  const u32 m = u32(s32(s16(n)));
  const fs c = fs::cvt(sine(m + 0x4000u)), sn = fs::cvt(sine(m));
  const fs t = g::rdf(kc) - c;
  auto put = [out](u32 k, fs v) { g::wr16(out + 2 * k, u16(fs::trunc(v))); };
  put(0, ((x * x) * t) + c);
  const fs xy = (x * y) * t, zs = z * sn;
  put(1, xy + zs);
  const fs xz = (x * z) * t, ys = y * sn;
  put(2, xz - ys);
  put(3, xy - zs);
  put(4, ((y * y) * t) + c);
  const fs yz = (y * z) * t, xs = x * sn;
  put(5, yz + xs);
  put(6, xz + ys);
  put(7, yz - xs);
  put(8, ((z * z) * t) + c);
}

// The angle between vector u (three singles) and the part's second row, as
// an arccosine through the arctangent; the thresholds give fixed angles.
// Each test is a compare and a branch with the fixed result in its delay
// slot, its way leaving the rest of the step out; the low threshold's is a
// likely branch toward the arctangent (its slot the square), its fixed
// result and jump to the end on the way through. The words between the
// tests are an estimate; the step's words are its range's.
bool row_angle(const row_angle_consts& C, u32 u, u32 part, fs& out) {
  const int words = gx::words(C.pc, C.atan_call - 4) + 2 + C.after;
  g::pc(C.pc);
  const fs u0 = g::rdf(u), u1 = g::rdf(u + 4), u2 = g::rdf(u + 8);
  const fs t0 = u0 * u0;
  const fs t1 = t0 + (u1 * u1);
  const fs lu = length(t1 + (u2 * u2));
  g::charge(16 + 3);
  if (g::le(lu, zero())) {
    out = g::rdf(C.kdeg);
    gx::skips(words - 19);  // the rest of the step
    return true;
  }
  const u32 row = part + PART_MATRIX + 6;
  const fs r0 = fs::cvt(g::rds16(row)), r1 = fs::cvt(g::rds16(row + 2)), r2 = fs::cvt(g::rds16(row + 4));
  const fs t2 = r0 * r0;
  const fs t3 = t2 + (r1 * r1);
  const fs lr = length(t3 + (r2 * r2));
  g::charge(21 + 3);
  if (g::le(lr, zero())) {
    out = g::rdf(C.kdeg);
    gx::skips(words - 43);  // the rest of the step
    return true;
  }
  const fs t4 = u0 * r0;
  const fs t5 = t4 + (u1 * r1);
  const fs t6 = t5 + (u2 * r2);
  const fs cs = t6 / (lu * lr);
  g::charge(13 + 3);
  if (g::le(g::rdf(C.khi), cs)) {
    out = zero();
    gx::skips(words - 59);  // the rest of the step
    return true;
  }
  g::charge(3);
  if (g::eq(cs, zero())) {
    out = g::rdf(C.kdeg);
    gx::skips(words - 62);  // the rest of the step
    return true;
  }
  g::charge(2);
  if (g::le(cs, g::rdf(C.klo))) {
    out = g::rdf(C.rlo);
    g::charge(3);
    gx::skips(words - 67);  // the slot's square and the arctangent's way
    return true;
  }
  g::charge(1);
  gx::skips(3);  // the low threshold's result and jump
  const fs root = length(g::rdf(C.kone) - (cs * cs));
  g::f(12, cs / root);
  g::charge(gx::words(C.pc, C.atan_call - 4) - 68);
  if (!g::call(kAtan, C.atan_call)) return false;  // arctangent
  g::pc(C.atan_call + 8);
  out = g::rdf(C.koff) - g::f(0);
  g::charge(C.after);
  return true;
}

// The first turn: about the parent's second row, by the weighted difference
// of the plane angles of the object's third row and of the aim vector.
bool first_turn(const records& rec, u32 sp) {
  const u32 part = rec.part, obj = rec.object, par = rec.parent;
  g::pc(0x80052670u);
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + kVec + 4 * k, fs::cvt(elem(obj + OBJ_WORLD_MATRIX, 2, k)));
  g::r(g::S1, par + PART_MATRIX);
  g::charge(gx::words(0x80052670u, 0x800526B4u) - 3);
  if (!gx::call3(kPlaneAngle, 0x800526B8u, sp + kVec, g::r(g::S0), g::r(g::S1))) return false;  // plane angle
  g::f(20, g::f(0));
  g::charge(1);
  // a0 and a1 before the jal, a2 in its delay slot.
  if (!gx::call_args(kPlaneAngle, 0x800526CCu, 2, part + PART_AIM_DIR, g::r(g::S0), g::r(g::S1)))
    return false;  // plane angle
  g::pc(0x800526D4u);
  fs a2 = g::f(0);
  const fs h = (g::rdf(part + PART_AIM_DIR + 4) * g::rdf(0x802C03D8u)).abs();
  const fs gap = g::rdf(0x802C03DCu) - h;
  const bool mirrored = (g::rd16(obj + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  const fs e = gap * g::rdf(mirrored ? 0x802C03E4u : 0x802C03E0u);
  a2 = a2 + e;
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + kAxis1 + 4 * k, u32(elem(par + PART_MATRIX, 1, k)));
  g::charge(gx::words(0x800526D4u, 0x80052724u));

  g::pc(0x80052728u);
  const u32 n = turn_angle(part, a2, g::f(20), 0x802C03E8u, 0x802C03ECu, 0x802C03F0u);
  g::r(g::V1, n);
  g::charge(gx::words(0x80052728u, 0x8005277Cu) - 2);
  g::pc(0x80052780u);
  axis_turn(sp + kAxis1, n, part + PART_TURN_MATRIX, 0x802C03F4u, 0x802C03F8u, gx::words(0x80052780u, 0x80052970u));

  // The part matrix times the turn, row by row in place. Each element's
  // first product is a three-operand multiply, the other two are added by
  // MADD into HI:LO and the sum taken from LO, so HI and LO are left as the
  // last element's sum leaves them.
  g::pc(0x80052974u);
  const u32 a = part + PART_MATRIX, b = part + PART_TURN_MATRIX;
  for (u32 r = 0; r < 3; ++r) {
    const s32 x0 = elem(a, r, 0), x1 = elem(a, r, 1), x2 = elem(a, r, 2);
    s32 v[3];
    for (u32 j = 0; j < 3; ++j) v[j] = q14(gx::mad_lo(mul(x0, elem(b, 0, j)), x1, elem(b, 1, j), x2, elem(b, 2, j)));
    g::wr16(a + 2 * (3 * r + 2), u16(v[2]));
    g::wr16(a + 2 * (3 * r), u16(v[0]));
    g::wr16(a + 2 * (3 * r + 1), u16(v[1]));
  }
  gx::host_multiplies(9);  // each element's first product; mad_lo counts the 18 multiply-adds
  g::charge(gx::words(0x80052974u, 0x80052B38u) + 3 * 27);
  return true;
}

// The second turn: about the part's first row, by the weighted difference
// of the angles of the object's third row and of the aim vector to the
// part's second row; the result goes to the part's turn matrix.
bool second_turn(const records& rec, u32 sp) {
  const u32 part = rec.part;
  fs a1, a2;
  if (!row_angle(kRowAngle1, sp + kVec, part, a1)) return false;
  g::f(20, a1);
  if (!row_angle(kRowAngle2, part + PART_AIM_DIR, part, a2)) return false;
  g::f(4, a2);
  g::pc(0x80052ED8u);
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + kAxis2 + 4 * k, u32(elem(part + PART_MATRIX, 0, k)));
  g::charge(gx::words(0x80052ED8u, 0x80052EECu));
  g::pc(0x80052EF0u);
  const u32 n = turn_angle(part, g::f(4), g::f(20), 0x802C042Cu, 0x802C0430u, 0x802C0434u);
  g::r(g::V1, n);
  g::charge(gx::words(0x80052EF0u, 0x80052F44u) - 2);
  g::pc(0x80052F48u);
  axis_turn(sp + kAxis2, n, part + PART_AIM_MATRIX, 0x802C0438u, 0x802C043Cu, gx::words(0x80052F48u, 0x8005313Cu));
  return true;
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(80051B34, 800531EC) {
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(kPose.frame, kPose.part_reg, kPose.start, kPose.records);
  const flow f = pose(kPose, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    world_transform(kPose, rec);
    aim_setup(part);
    if (choose_target(kAim, rec) == UNWIND) return;
    blend_aim_point(kAim, part);
    aim_weight(part, aim_vector(rec, fr.sp()));
    g::pc(0x80052660u);
    g::r(g::S0, rec.parent + PART_MATRIX + 12);  // the parent's matrix row 2
    g::charge(4);
    if (g::lt(zero(), g::rdf(part + PART_AIM_WEIGHT))) {
      gx::skips(gx::words(0x80053140u, 0x80053164u));  // the identity's way
      if (!first_turn(rec, fr.sp())) return;
      if (!second_turn(rec, fr.sp())) return;
    } else {
      // No aim: the second turn matrix is the identity.
      gx::skips(gx::words(0x80052670u, 0x8005313Cu));  // both turns
      g::pc(0x80053140u);
      store_identity(part + PART_AIM_MATRIX);
      g::charge(gx::words(0x80053140u, 0x80053164u));
    }
    const s32 m = choose_model(rec, 0x80053168u, kDrawSites.draw_call + 8);
    if (m >= 0 && !draw_part(kDrawSites, rec, m, fr.sp())) return;
  }
  leave(kPose.frame, fr, kPose.ret, kPose.last);
}
