// Values for the guest tests' fixtures that let every term of a routine
// show (the rules are in guest/README.md): matrices with no zero, no one and
// no symmetric pair, angles that turn all three axes, constant blocks that
// differ from each other, and the Q14 sine table with the rotation that the
// part poses build from it, worked out here independently of the routines.
#pragma once
#include <array>
#include <cmath>

#include "core/guest.h"
#include "core/types.h"

namespace fixture {

using q14_matrix = std::array<s16, 9>;  // row-major, 0x4000 = 1.0
using f_matrix = std::array<float, 9>;  // row-major

// Nine distinct primes with mixed signs: no element is 0 or 0x4000 (1.0),
// and no element equals its mirror across the diagonal, so a routine that
// reads a row for a column, drops a term or flips a sign gets another
// result. kFrameB differs from kFrameA in every element.
inline constexpr q14_matrix kFrameA = {9001, -3001, 5003, 2003, 11003, -7001, -4001, 6007, 13001};
inline constexpr q14_matrix kFrameB = {-5009, 12007, 3011, 8009, -2011, 10007, 14009, 4003, -6011};

// The same idea for single-precision matrices: distinct values, none 0 or
// 1, no symmetric pair, none a power of two (so a scale shows in every bit).
inline constexpr f_matrix kFloatFrameA = {0.75f,    -0.3125f, 0.4375f,  0.1875f, 0.6875f,
                                          -0.5625f, -0.8125f, 0.15625f, 0.9375f};
inline constexpr f_matrix kFloatFrameB = {-0.6875f, 0.8125f, 0.3125f,  0.5625f, -0.1875f,
                                          0.9375f,  0.4375f, 0.28125f, -0.75f};

// Three angles (0x10000 = a full turn) that turn all three axes, none a
// quarter turn, so no sine or cosine is 0 or 1; kAngles2 differs in each.
inline constexpr std::array<s16, 3> kAngles = {0x1234, -0x0E38, 0x2A5C};
inline constexpr std::array<s16, 3> kAngles2 = {-0x2B70, 0x1F08, -0x0C4C};

// Scales for constant blocks that two paths of a routine read: distinct,
// none 0 or 1, none a power of two.
inline constexpr std::array<float, 6> kScales = {1.5f, 2.75f, 0.375f, 3.25f, 0.625f, 5.5f};

// The Q14 sine of a 16-bit angle as the game's table holds it: round(16384
// sin(2 pi a / 65536)); the cosine is the entry a quarter turn on.
inline s32 sine(s32 a) {
  return s32(std::lround(16384.0 * std::sin(2.0 * 3.14159265358979323846 * double(a & 0xFFFF) / 65536.0)));
}
inline s32 cosine(s32 a) { return sine(a + 0x4000); }

// Writes the table's 65,537 entries at `table` (the base of entry 0).
inline void fill_sine_table(u32 table) {
  for (s32 a = 0; a <= 0x10000; ++a) g::wr16(table + 2u * u32(a), u16(sine(a)));
}

// The local rotation of a part with angles a, b, c: Ry(b) x Rx(a) x Rz(c)
// in Q14, with the pose's truncations (every product shifted right by 14,
// arithmetic; the 32-bit wrap of the guest's integer products).
inline s32 q14(s64 v) { return s32(u32(v)) >> 14; }
inline q14_matrix part_rotation(s32 a, s32 b, s32 c) {
  const s64 sa = sine(a), ca = cosine(a), sb = sine(b), cb = cosine(b), sc = sine(c), cc = cosine(c);
  const s64 u = q14(sa * sb), w = q14(sa * cb);
  return {s16(q14(cb * cc - u * sc)), s16(q14(u * cc + cb * sc)), s16(q14(-(ca * sb))),
          s16(q14(-(ca * sc))),       s16(q14(ca * cc)),          s16(sa),
          s16(q14(w * sc + sb * cc)), s16(q14(sb * sc - w * cc)), s16(q14(ca * cb))};
}

// The Q14 product L x P, each element's sum of three products shifted
// right by 14.
inline q14_matrix q14_product(const q14_matrix& l, const q14_matrix& p) {
  q14_matrix o{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      o[size_t(3 * i + j)] =
          s16(q14(s64(l[size_t(3 * i)]) * p[size_t(j)] + s64(l[size_t(3 * i + 1)]) * p[size_t(3 + j)] +
                  s64(l[size_t(3 * i + 2)]) * p[size_t(6 + j)]));
  return o;
}

// HI and LO through a sum that the code forms by MTLO and MADD: MTLO puts
// the first product's low word in LO and leaves HI; each MADD adds its
// signed 64-bit product to HI:LO, a carry out of LO reaching HI. The sum is
// the low word LO.
struct hi_lo {
  u32 hi, lo;
  void mtlo(s64 first) { lo = u32(first); }
  void madd(s32 a, s32 b) {
    const u64 acc = ((u64(hi) << 32) | lo) + u64(s64(a) * s64(b));
    hi = u32(acc >> 32);
    lo = u32(acc);
  }
};

// A part's world position: its local offset l as a row vector times the
// frame's Q14 matrix m, each element scaled by k, plus the frame's origin;
// single precision in the order of the pose step (the column's three
// factors first, then l0, l1, l2 in turn, then the origin), truncated.
inline std::array<s32, 3> part_position(const std::array<s32, 3>& l, const q14_matrix& m,
                                        const std::array<s32, 3>& origin, float k) {
  std::array<s32, 3> out{};
  for (size_t j = 0; j < 3; ++j) {
    const float c0 = float(m[j]) * k, c1 = float(m[3 + j]) * k, c2 = float(m[6 + j]) * k;
    float x = float(l[0]) * c0;
    const float y = float(l[1]) * c1;
    x = x + y;
    const float z = float(l[2]) * c2;
    x = x + z;
    x = x + float(origin[j]);
    out[j] = s32(x);
  }
  return out;
}

// A vector's coordinates along a frame's rows (the frame's transpose
// applied): element j = ((d0 m[j][0] k + d1 m[j][1] k) + d2 m[j][2] k) in
// single precision, each factor formed first, truncated.
inline std::array<s32, 3> along_rows(const std::array<s32, 3>& d, const q14_matrix& m, float k) {
  std::array<s32, 3> out{};
  for (size_t j = 0; j < 3; ++j) {
    const float f0 = float(m[3 * j]) * k, f1 = float(m[3 * j + 1]) * k, f2 = float(m[3 * j + 2]) * k;
    float p = float(d[0]) * f0;
    p = p + float(d[1]) * f1;
    p = p + float(d[2]) * f2;
    out[j] = s32(p);
  }
  return out;
}

// The track pose the part tests evaluate: an offset with three distinct
// components and the angles kAngles.
inline constexpr std::array<s32, 3> kTrackOffset = {1237, -2081, 733};
// Writes it where a stubbed track evaluation writes: the three offset words
// at a2, the three angle halfwords at a3.
inline void write_track_pose() {
  for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A2) + 4 * i, u32(kTrackOffset[i]));
  for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kAngles[i]));
}
// The pose a part stores for that track pose on a frame (matrix and origin)
// with position scale k; mirrored, the x offset and the second and third
// angles are negated first.
struct part_pose {
  std::array<s32, 3> pos;
  q14_matrix matrix;
};
inline part_pose expected_part_pose(bool mirrored, const q14_matrix& frame, const std::array<s32, 3>& origin, float k) {
  const std::array<s32, 3> local = {mirrored ? -kTrackOffset[0] : kTrackOffset[0], kTrackOffset[1], kTrackOffset[2]};
  const s32 b = mirrored ? s16(-kAngles[1]) : kAngles[1];
  const s32 c = mirrored ? s16(-kAngles[2]) : kAngles[2];
  return {part_position(local, frame, origin, k), q14_product(part_rotation(kAngles[0], b, c), frame)};
}
// Three words at `at`.
inline std::array<s32, 3> words3(u32 at) { return {s32(g::rd32(at)), s32(g::rd32(at + 4)), s32(g::rd32(at + 8))}; }

// Writes and reads a Q14 matrix of nine halfwords at `at`.
inline void put(u32 at, const q14_matrix& m) {
  for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
}
inline q14_matrix get_q14(u32 at) {
  q14_matrix m{};
  for (u32 i = 0; i < 9; ++i) m[i] = s16(g::rd16(at + 2 * i));
  return m;
}

// The frame a record is placed in and a decoy for the one it is not: the
// position in use and one that differs in every component. put_holders
// writes kFrameA and kFramePos at the holder in use, kFrameB and kDecoyPos
// at the other.
inline constexpr std::array<s32, 3> kFramePos = {5003, -7001, 9007}, kDecoyPos = {-3011, 8009, -1013};
inline void put_holders(u32 used_matrix, u32 used_pos, u32 other_matrix, u32 other_pos) {
  put(used_matrix, kFrameA);
  put(other_matrix, kFrameB);
  for (u32 j = 0; j < 3; ++j) {
    g::wr32(used_pos + 4 * j, u32(kFramePos[j]));
    g::wr32(other_pos + 4 * j, u32(kDecoyPos[j]));
  }
}

}  // namespace fixture
