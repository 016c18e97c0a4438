// Guest data of the per-record ray hit tests of a light-gun shot: the record
// fields that give a kind-1, kind-2 or kind-12 record its hit volume, the
// program's float constants of each test, and the shared shape of a test
// (a0 ray origin, a1 ray direction, a2 the record, a3 three hit-point words).
#pragma once
#include "guest/gx.h"
#include "guest/matrices/matrices.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace record_hit_tests {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- record fields: the object record's layout ---------------------------------------------------
// Kind 1: OBJ_HIT_TEST and OBJ_HIT_DATA; kind 2: PART_HIT_TEST, PART_HIT_DATA
// and PART_OWNER (the record that takes the hits); kind 12: the K12_*
// fields; a negative OBJ_DRAW_SELECT of the record a kind 2 is linked to
// switches its cylinder test off.

using prog::kGameFlags;
using prog::kRayLength;  // single: length of the shot's direction
using prog::kDepthKey;   // single: depth key of the record under test

// ---- routines ---------------------------------------------------------------------------------
constexpr u32 kCylinder = 0x8007FBA0u;
constexpr u32 kScaledCylinder = 0x8008036Cu;
constexpr u32 kLinkedCylinder = 0x80080C0Cu;
constexpr u32 kLinkedCylinderHeld = 0x80080C70u;
constexpr u32 kOffsetSphere = 0x80080CE8u;
using prog::kSphereHit;
constexpr u32 kBox = 0x800810F4u;
constexpr u32 kFaces1 = 0x80082384u;
constexpr u32 kFaces2 = 0x80082808u;
constexpr u32 kFaces8 = 0x80082CCCu;
// Q14 transforms of the matrices topic.
constexpr u32 kTransformPoint = matrices::kPointTransform;  // (m, v, t, out): out = v x m >> 14 + t
using prog::kRowTimes;

// ---- constants of the cylinder tests ----------------------------------------------------------
struct cylinder_consts {
  u32 lower_fraction;  // Q: lower bound of the cross-axis coordinate, as a fraction of the radius
  u32 band_lo, band_hi;
  u32 rounding;
  u32 t_limit;
};
constexpr cylinder_consts kCylinderConsts{0x802C0F10u, 0x802C0F14u, 0x802C0F18u, 0x802C0F1Cu, 0x802C2F20u};
constexpr cylinder_consts kScaledConsts{0x802C0F34u, 0x802C0F38u, 0x802C0F3Cu, 0x802C0F40u, 0x802C2F24u};
// Distance scaling of the scaled cylinder.
constexpr u32 kShortestRay = 0x802C0F20u;
constexpr u32 kScaleGain = 0x802C0F24u;
constexpr u32 kScaleBase = 0x802C0F28u;
constexpr u32 kScaleMin = 0x802C0F2Cu;
constexpr u32 kScaleMax = 0x802C0F30u;

// ---- constants of the box test ----------------------------------------------------------------
constexpr u32 kBoxLimit = 0x802C2F28u;
constexpr u32 kBoxFaceConsts = 0x802C0F44u;  // per face: band low, band high, rounding; 12 bytes apart

// ---- constants of the face-list tests ---------------------------------------------------------
struct face_consts {
  u32 band_lo, band_hi, rounding, t_limit;
};
constexpr face_consts kFaces1Consts{0x802C0F8Cu, 0x802C0F90u, 0x802C0F94u, 0x802C2F2Cu};
constexpr face_consts kFaces2Consts{0x802C0F9Cu, 0x802C0FA0u, 0x802C0F98u, 0x802C2F30u};
constexpr face_consts kFaces8Consts{0x802C0FA8u, 0x802C0FACu, 0x802C0FA4u, 0x802C2F34u};

// ---- shared pieces -----------------------------------------------------------------------------
// Where a kind-1 or kind-2 record keeps its hit data, position and matrix;
// false for any other kind.
struct record_volume {
  u32 data, position, matrix;
};
inline bool volume_of(u32 rec, s16 kind, record_volume* v) {
  if (kind == object_pool::KIND_OBJECT) {
    *v = {g::rd32(rec + OBJ_HIT_DATA), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX};
    return true;
  }
  if (kind == object_pool::KIND_PART) {
    *v = {g::rd32(rec + PART_HIT_DATA), rec + PART_POS, rec + PART_MATRIX};
    return true;
  }
  return false;
}

// The ray direction, read from guest memory at every use.
struct ray_dir {
  u32 at;
  fs x() const { return g::rdf(at); }
  fs y() const { return g::rdf(at + 4); }
  fs z() const { return g::rdf(at + 8); }
};

// One edge's test of ray_meets_face: the hit point's product with the edge
// e, then the edge's square (`charge` after them), the product between
// lower x the square and the square.
inline bool within_edge(const fs h[3], const fs e[3], fs lower, int charge) {
  const fs t0 = h[0] * e[0];
  const fs t1 = t0 + h[1] * e[1];
  const fs s = t1 + h[2] * e[2];
  const fs t2 = e[0] * e[0];
  const fs t3 = t2 + e[1] * e[1];
  const fs len = t3 + e[2] * e[2];
  g::charge(charge);
  return !(g::lt(s, lower * len) || g::lt(len, s));
}

inline fs zero() { return fs::of_bits(0); }
// 0 for a negative sum, its square root otherwise.
inline fr guarded_root(fs sum) { return fr(g::lt(sum, zero()) ? zero() : fs::sqrt(sum)); }
inline fr word_f(u32 a) { return fs::cvt(g::rds32(a)); }
inline fr half_f(u32 a) { return fs::cvt(g::rds16(a)); }
// The ray d from a point w (relative to a face's corner) against the
// parallelogram that edges u and v span from that corner, in the program's
// order: the normal u x v and its product with d, which must lie outside the
// band (band_lo, band_hi) read from the program's data (`normal_charge`
// after it); the ray parameter t = -(n . w) / (n . d), taken only for
// 0 <= t <= limit; then the hit point h = t d + w and its products with u
// and with v, each between lower x the edge's square and that square. True
// with t and h set when every test passes.
inline bool ray_meets_face(const fs u[3], const fs v[3], const ray_dir& d, const s32 w[3], u32 band_lo, u32 band_hi,
                           fs limit, fs lower, int normal_charge, fs& t_out, fs h[3]) {
  const fs t0 = u[1] * v[2];
  const fs nx = t0 - u[2] * v[1];
  const fs t1 = u[2] * v[0];
  const fs ny = t1 - u[0] * v[2];
  const fs t2 = u[0] * v[1];
  const fs nz = t2 - u[1] * v[0];
  const fs t3 = nx * d.x();
  const fs t4 = t3 + ny * d.y();
  const fs den = t4 + nz * d.z();
  g::charge(normal_charge);
  if (g::lt(g::rdf(band_lo), den) && g::lt(den, g::rdf(band_hi))) {
    gx::skips(14 + 24 + 20);  // the ray parameter and the edges
    return false;
  }
  const fs t5 = (-nx) * fs::cvt(w[0]);
  const fs t6 = t5 - ny * fs::cvt(w[1]);
  const fs t = (t6 - nz * fs::cvt(w[2])) / den;
  g::charge(14);
  if (g::lt(t, zero()) || g::lt(limit, t)) {
    gx::skips(24 + 20);  // the edges
    return false;
  }
  const fs t7 = t * d.x();
  h[0] = t7 + fs::cvt(w[0]);
  const fs t8 = t * d.y();
  h[1] = t8 + fs::cvt(w[1]);
  const fs t9 = t * d.z();
  h[2] = t9 + fs::cvt(w[2]);
  if (!within_edge(h, u, lower, 24)) {
    gx::skips(20);  // the second edge
    return false;
  }
  if (!within_edge(h, v, lower, 20)) return false;
  t_out = t;
  return true;
}

// A hit code as the tests return it: sign-extended, bit 15 set.
inline u32 hit_code(s16 code) { return u32(s32(code)) | 0x8000u; }
inline void clear3(u32 a) {
  g::wr32(a, 0);
  g::wr32(a + 4, 0);
  g::wr32(a + 8, 0);
}

}  // namespace record_hit_tests
