// The axis-angle rotation matrix that the aiming parts build for their
// turns, worked out here from its described steps for the tests'
// expectations: the axis scaled to a numerator S over its length, the
// cosine c and sine sn of the angle, t = K - c, and the nine elements
// truncated to their low 16 bits in row-major order, each shared product
// formed once, all in single precision.
#pragma once
#include <array>
#include <cmath>

#include "guest/testing/fixture_values.h"

namespace fixture {

// The matrix for an axis (x, y, z) already scaled.
inline q14_matrix axis_angle(float x, float y, float z, float c, float sn, float t) {
  auto h = [](float v) { return s16(s32(v)); };
  const float xx = (x * x) * t, xy = (x * y) * t, zs = z * sn, xz = (x * z) * t, ys = y * sn;
  const float yy = (y * y) * t, yz = (y * z) * t, xs = x * sn, zz = (z * z) * t;
  return {h(xx + c), h(xy + zs), h(xz - ys), h(xy - zs), h(yy + c), h(yz + xs), h(xz + ys), h(yz - xs), h(zz + c)};
}

// The turn by the 16-bit angle n (its low bits, sign-extended) about the
// integer axis, through the Q14 sine table: the axis scaled by s / |axis|,
// t = k - cosine.
inline q14_matrix axis_turn(const std::array<s32, 3>& axis, u32 n, float s, float k) {
  const float X = float(axis[0]), Y = float(axis[1]), Z = float(axis[2]);
  const float f = s / std::sqrt(((X * X) + (Y * Y)) + (Z * Z));
  const s32 m = s16(u16(n));
  const float co = float(cosine(m)), sn = float(sine(m));
  return axis_angle(X * f, Y * f, Z * f, co, sn, k - co);
}

}  // namespace fixture
