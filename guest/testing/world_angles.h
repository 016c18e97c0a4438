// The world angles that the placement routines turn back out of a Q14 world
// matrix (the inverse of the Rz.Rx.Ry rotation builder), worked out here
// step by step for the tests: which arctangents are asked for with which
// arguments, and which angles the arctangent's answers give through the
// four constant blocks (y on the flat path, y, x, z).
#pragma once
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "guest/testing/fixture_values.h"

namespace fixture {

// Multiplier, divisor and split point of the conversion of an arctangent
// to a 16-bit angle: f = (v K1) / K2; at or above the split the truncated
// f - split with bit 31 set, else the truncated f; its low 16 bits.
struct conv_consts {
  float k1, k2, split;
};
inline u16 conv_angle(float v, const conv_consts& c) {
  const float f = (v * c.k1) / c.k2;
  if (c.split <= f) return u16(u32(s32(f - c.split)) | 0x80000000u);
  return u16(s32(f));
}
struct world_angle_consts {
  conv_consts y_flat, y, x, z;
};
// Writes the four blocks at their guest addresses.
inline void put_consts(u32 y_flat, u32 y, u32 x, u32 z, const world_angle_consts& k) {
  const std::pair<u32, conv_consts> blocks[] = {{y_flat, k.y_flat}, {y, k.y}, {x, k.x}, {z, k.z}};
  for (const auto& [at, c] : blocks) {
    g::wr32(at, f32_bits(c.k1));
    g::wr32(at + 4, f32_bits(c.k2));
    g::wr32(at + 8, f32_bits(c.split));
  }
}

struct atan_args {
  float y, x;
  bool operator==(const atan_args& o) const { return y == o.y && x == o.x; }
};

// The steps of the extraction from matrix m: the arctangents asked for, in
// order, and the angles x, y, z stored when they answer `answers` in turn.
struct world_angle_steps {
  std::vector<atan_args> asked;
  std::array<u16, 3> angles;
};
inline world_angle_steps world_angles(const q14_matrix& m, const std::vector<float>& answers,
                                      const world_angle_consts& k) {
  world_angle_steps out{{}, {0, 0, 0}};
  size_t next = 0;
  auto ask = [&](float y, float x) {
    out.asked.push_back({y, x});
    return next < answers.size() ? answers[next++] : 0.0f;
  };
  const s32 m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6], m21 = m[7], m22 = m[8];
  if (m20 == 0 && m22 == 0) {
    out.angles[0] = m21 >= 0 ? 0x4000 : 0xC000;
    out.angles[1] = conv_angle(ask(-float(m02), float(m00)), k.y_flat);
    return out;
  }
  out.angles[1] = conv_angle(ask(float(m20), float(m22)), k.y);
  if (m10 == 0 && m12 == 0 && m11 > 0) return out;
  const float s = float(m20) * float(m20) + float(m22) * float(m22);
  const float h = s < 0.0f ? 0.0f : std::sqrt(s);
  out.angles[0] = conv_angle(ask(-float(m21), h), k.x);
  // The first row's components along a = (m22, 0, -m20) and b = row 2 x a.
  const float b0 = float(s32(u32(m21) * u32(-m20)));
  const float b1 = float(s32(u32(m20) * u32(m20) + u32(m22) * u32(m22)));
  const float b2 = float(s32(u32(-m22) * u32(m21)));
  float ca = float(m22) * float(m00);
  ca = ca + float(m01) * 0.0f;
  ca = ca + float(-m20) * float(m02);
  float cb = b0 * float(m00);
  cb = cb + b1 * float(m01);
  cb = cb + b2 * float(m02);
  float na = float(m22) * float(m22);
  na = na + 0.0f;
  na = na + float(-m20) * float(-m20);
  if (na <= 0.0f) return out;
  ca = ca / std::sqrt(na);
  float nb = b0 * b0;
  nb = nb + b1 * b1;
  nb = nb + b2 * b2;
  if (nb <= 0.0f) return out;
  cb = cb / std::sqrt(nb);
  out.angles[2] = conv_angle(ask(cb, ca), k.z);
  return out;
}

}  // namespace fixture
