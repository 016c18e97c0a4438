// Small quaternion and vector helpers of the headset code (x, y, z, w).
#pragma once
#include <cmath>

// Multiplies, inverts and applies rotations stored as four floats, w last. Inputs are expected to
// be unit quaternions: only then is the conjugate the inverse. Results are finished before they
// are stored, so `out` may be an input.
inline void quat_mul(float out[4], const float a[4], const float b[4]) {
  const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
  const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
  const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
  const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}
inline void quat_conj(float out[4], const float q[4]) { out[0] = -q[0], out[1] = -q[1], out[2] = -q[2], out[3] = q[3]; }
// out = q applied to v.
inline void quat_rotate(float out[3], const float q[4], const float v[3]) {
  // t is twice the cross product of q's vector part and v; the result is v + w * t + q x t, with
  // no matrix built.
  const float tx = 2 * (q[1] * v[2] - q[2] * v[1]);
  const float ty = 2 * (q[2] * v[0] - q[0] * v[2]);
  const float tz = 2 * (q[0] * v[1] - q[1] * v[0]);
  const float x = v[0] + q[3] * tx + (q[1] * tz - q[2] * ty);
  const float y = v[1] + q[3] * ty + (q[2] * tx - q[0] * tz);
  const float z = v[2] + q[3] * tz + (q[0] * ty - q[1] * tx);
  out[0] = x, out[1] = y, out[2] = z;
}
// The yaw-only rotation of an orientation.
inline void quat_yaw(float out[4], const float q[4]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  // The heading of the rotated z axis, from its x and z components; the identity gives atan2(0, 1)
  // = 0.
  const float yaw = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
  out[0] = 0, out[1] = std::sin(yaw / 2), out[2] = 0, out[3] = std::cos(yaw / 2);
}
