// Guest data of the ray caster: the packed 24-bit vectors, the model face
// table with its three face lists, the face block that the face tests share,
// the guest-data singles of each test, and the steps that the stand-alone
// face tests and the model ray test have in common (the ray-plane test, the
// inside tests, the rounding of the hit offset).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace model_ray_tests {

using g::fr;
using g::fs;

// ---- routines -----------------------------------------------------------------------------
constexpr u32 kTwoTriangleTest = 0x8007D7F0u;  // (&origin offset, &direction, &face block, &rounded hit)
using prog::kUnpackVector;
using prog::kModelRayTest;
constexpr u32 kObjectRayTest = 0x8007FAB0u;  // (&origin, &direction, record, &hit point): v0 = surface code
using prog::kNoHitHandler;
using prog::kRowTimes;
using prog::kPointTransform;  // (&Q14 matrix, &three words, &translation, &out)

// ---- the model face table -------------------------------------------------------------------
using prog::kPartPointTable;
constexpr u32 kMeshBase = 128;
constexpr u32 kMeshCount = 6092;  // model numbers 128..6219
enum : u32 { MESH_LIST_A = 0, MESH_LIST_B = 4, MESH_LIST_C = 8 };
constexpr u8 kListEnd = 0xFF;
constexpr u32 kTriSize = 28;    // tag, base vertex, edge 1, edge 2
constexpr u32 kFace5Size = 46;  // tag, five packed vectors
constexpr u32 kPackedSize = 9;

// ---- face block: fifteen words ---------------------------------------------------------------
enum : u32 {
  FB_EDGE1 = 0,
  FB_LOWER1 = 12,
  FB_EDGE2 = 16,
  FB_LOWER2 = 28,
  FB_EDGE3 = 32,
  FB_EDGE4 = 44,
  FB_LIMIT = 56,
  FB_SIZE = 60,
};

// ---- guest-data singles -----------------------------------------------------------------------
// Parallel window, rounding addend(s) of each face test.
struct face_consts {
  u32 lower, upper, addend;
};
constexpr face_consts kRectangleConsts{0x802C0EC0u, 0x802C0EC4u, 0x802C0EC8u};
constexpr face_consts kRightTriangleConsts{0x802C0ECCu, 0x802C0ED0u, 0x802C0ED4u};
constexpr face_consts kTwoTriangleConsts{0x802C0ED8u, 0x802C0EDCu, 0x802C0EE0u};
constexpr u32 kSecondTriangleAddend = 0x802C0EE4u;
// The model ray test: its start limit, the three phases' float-path scales,
// windows and addends, and the finish's distance cap.
constexpr u32 kInitialLimit = 0x802C2F1Cu;
constexpr u32 kTriangleScale = 0x802C0EE8u;
constexpr face_consts kTrianglePhase{0x802C0EECu, 0x802C0EF0u, 0x802C0EF4u};
constexpr u32 kParallelogramScale = 0x802C0EF8u;
constexpr face_consts kParallelogramPhase{0x802C0EFCu, 0x802C0F00u, 0x802C0F04u};
constexpr u32 kFiveVectorScale = 0x802C0F08u;
constexpr u32 kDistanceCap = 0x802C0F0Cu;

// ---- packed vectors ---------------------------------------------------------------------------
// Unpacks the nine bytes at `src` into three sign-extended words at `dst`;
// returns the wide flag (0 when every component lies in -65536..65535).
inline u32 unpack24(u32 src, u32 dst) {
  u32 w = 0;
  for (u32 c = 0; c < 3; ++c) {
    const u32 b0 = g::rd8(src + 3 * c);
    w |= b0 + 1;
    u32 t = b0 << 24;
    t |= u32(g::rd8(src + 3 * c + 1)) << 16;
    t |= u32(g::rd8(src + 3 * c + 2)) << 8;
    g::wr32(dst + 4 * c, u32(s32(t) >> 8));
  }
  return w & 0xFEu;
}

// ---- the steps the face tests share ------------------------------------------------------------
inline fs zero() { return fs::of_bits(0); }
inline fs fb(u32 block, u32 off) { return g::rdf(block + off); }

// The dot product of a three-single vector with a face-block vector, in the
// guest's order: first product, second product, add, third product, add.
inline fr dot(const fs w[3], u32 block, u32 off) {
  fs s = w[0] * fb(block, off);
  fs q = w[1] * fb(block, off + 4);
  s = s + q;
  q = w[2] * fb(block, off + 8);
  return s + q;
}
// The squared length of a face-block vector, in the same order.
inline fr length2(u32 block, u32 off) {
  fs s = fb(block, off) * fb(block, off);
  fs q = fb(block, off + 4) * fb(block, off + 4);
  s = s + q;
  q = fb(block, off + 8) * fb(block, off + 8);
  return s + q;
}

// The ray-plane test: the plane through the corner spanned by edges 1 and
// 2 of the face block, the ray from the origin offset (three words at `o`)
// along the direction (three singles at `d`). False for a ray parallel to the
// plane (a denominator strictly inside the window), behind the origin or
// beyond the face block's parameter limit; otherwise t and the hit offset.
// Its words, an estimate: the normal and the denominator 32, the numerator
// with t's tests 16, the hit offset 18.
constexpr int kPlaneNormalWords = 32, kPlaneNumeratorWords = 16, kPlaneHitWords = 18;
constexpr int kRayPlaneWords = kPlaneNormalWords + kPlaneNumeratorWords + kPlaneHitWords;
inline bool ray_plane(u32 o, u32 d, u32 block, const face_consts& k, fs& t, fs w[3]) {
  fs p1 = fb(block, 4) * fb(block, 24);
  fs p2 = fb(block, 8) * fb(block, 20);
  const fs nx = p1 - p2;
  p1 = fb(block, 8) * fb(block, 16);
  p2 = fb(block, 0) * fb(block, 24);
  const fs ny = p1 - p2;
  p1 = fb(block, 0) * fb(block, 20);
  p2 = fb(block, 4) * fb(block, 16);
  const fs nz = p1 - p2;
  fs den = nx * g::rdf(d);
  fs q = ny * g::rdf(d + 4);
  den = den + q;
  q = nz * g::rdf(d + 8);
  den = den + q;
  g::charge(kPlaneNormalWords);
  if (g::lt(g::rdf(k.lower), den) && g::lt(den, g::rdf(k.upper))) {
    gx::skips(kPlaneNumeratorWords + kPlaneHitWords);  // parallel: t and the hit offset left out
    return false;
  }
  const fs mnx = -nx;
  fs c = fs::cvt(g::rds32(o));
  fs num = mnx * c;
  c = fs::cvt(g::rds32(o + 4));
  q = ny * c;
  num = num - q;
  c = fs::cvt(g::rds32(o + 8));
  q = nz * c;
  num = num - q;
  t = num / den;
  g::charge(kPlaneNumeratorWords);
  if (g::lt(t, zero()) || g::lt(fb(block, FB_LIMIT), t)) {
    gx::skips(kPlaneHitWords);  // behind the origin or beyond the limit: the hit offset left out
    return false;
  }
  for (u32 i = 0; i < 3; ++i) {
    const fs m = t * g::rdf(d + 4 * i);
    const fs oc = fs::cvt(g::rds32(o + 4 * i));
    w[i] = m + oc;
  }
  g::charge(kPlaneHitWords);
  return true;
}

// Inside tests on the hit offset, 36 words each, an estimate.
constexpr int kInsideTestWords = 36;
// Rectangle: lower limit <= the covered fraction of each edge <= 1; each
// edge's test 18 words.
constexpr int kRectangleEdgeWords = 18;
static_assert(2 * kRectangleEdgeWords == kInsideTestWords);
inline bool inside_rectangle(const fs w[3], u32 block) {
  for (u32 e = 0; e < 2; ++e) {
    const u32 off = e ? FB_EDGE2 : FB_EDGE1;
    const fs s = dot(w, block, off);
    const fs l = length2(block, off);
    const fs m = fb(block, off + 12) * l;
    g::charge(kRectangleEdgeWords);
    // Outside an edge: the second edge's words left out after the first's.
    if (g::lt(s, m) || g::lt(l, s)) {
      if (e == 0) gx::skips(kRectangleEdgeWords);
      return false;
    }
  }
  return true;
}
// Right triangle: both fractions at least 0 (8 words each), their sum at
// most 1 (20).
constexpr int kFractionWords = 8, kFractionSumWords = 20;
static_assert(2 * kFractionWords + kFractionSumWords == kInsideTestWords);
inline bool inside_right_triangle(const fs w[3], u32 block) {
  const fs su = dot(w, block, FB_EDGE1);
  g::charge(kFractionWords);
  if (g::lt(su, zero())) {
    gx::skips(kFractionWords + kFractionSumWords);  // the second fraction and the sum left out
    return false;
  }
  const fs sv = dot(w, block, FB_EDGE2);
  g::charge(kFractionWords);
  if (g::lt(sv, zero())) {
    gx::skips(kFractionSumWords);  // the sum left out
    return false;
  }
  const fs lu = length2(block, FB_EDGE1);
  const fs lv = length2(block, FB_EDGE2);
  const fs a = lv * su;
  const fs b = lu * sv;
  const fs s = a + b;
  const fs c = lu * lv;
  g::charge(kFractionSumWords);
  return !g::lt(c, s);
}

// The hit store: each component of the hit offset plus the addend,
// truncated toward zero, into the three words at `out`: 12 words, an
// estimate.
constexpr int kRoundHitWords = 12;
inline void round_hit(const fs w[3], u32 addend, u32 out) {
  for (u32 i = 0; i < 3; ++i) {
    const fs v = w[i] + g::rdf(addend);
    g::wr32(out + 4 * i, u32(fs::trunc(v)));
  }
  g::charge(kRoundHitWords);
}

}  // namespace model_ray_tests
