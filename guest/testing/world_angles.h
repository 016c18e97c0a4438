// The world angles that the placement routines turn back out of a Q14 world
// matrix (the inverse of the Rz.Rx.Ry rotation builder), worked out here
// step by step for the tests: which arctangents are asked for with which
// arguments, and which angles the arctangent's answers give through the
// four constant blocks (y on the flat path, y, x, z).
#pragma once
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>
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
// An aiming part's turn angle: the arctangent's answer through its
// conversion, taken as a signed halfword, scaled by the aim weight and
// truncated to a halfword, as the turn builder receives it (sign-extended).
inline u32 weighted_angle(float answer, const conv_consts& c, float w) {
  const s16 a = s16(conv_angle(answer, c));
  return u32(s32(s16(s32(float(a) * w))));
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
inline std::ostream& operator<<(std::ostream& os, const atan_args& a) { return os << "(" << a.y << ", " << a.x << ")"; }

// A stand-in for the arctangent call: each call's arguments (f12 = y,
// f14 = x) go into `asked`, as floats or as their bits, and f0 answers with
// the next of `answers`. A record of two words takes the bits.
template <class Rec>
std::function<void(u32)> answering_arctan(std::vector<Rec>& asked, std::vector<float> answers) {
  auto left = std::make_shared<std::vector<float>>(std::move(answers));
  return [&asked, left](u32) {
    if constexpr (std::is_same_v<Rec, std::pair<u32, u32>>)
      asked.push_back({g::f(12).bits, g::f(14).bits});
    else
      asked.push_back({g::f(12).host(), g::f(14).host()});
    g::f(0, g::fs::of_bits(f32_bits(left->front())));
    left->erase(left->begin());
  };
}

// The arctangent arguments a fixture recorded, as (y, x) pairs of floats,
// of float bits, or records with members y and x.
inline std::vector<atan_args> asked(const std::vector<std::pair<float, float>>& v) {
  std::vector<atan_args> out;
  for (const auto& [y, x] : v) out.push_back({y, x});
  return out;
}
inline std::vector<atan_args> asked(const std::vector<std::pair<u32, u32>>& v) {
  std::vector<atan_args> out;
  for (const auto& [y, x] : v) out.push_back({bits_f32(y), bits_f32(x)});
  return out;
}
template <class T>
std::vector<atan_args> asked(const std::vector<T>& v) {
  std::vector<atan_args> out;
  for (const auto& a : v) out.push_back({a.y, a.x});
  return out;
}

// Two sets of the four blocks, different in every value and from 0 and 1,
// for the two paths of a routine; world matrices that take the level path
// (m20 = m22 = 0) and the upright path (row 1 on +y); arctangent answers
// that differ call by call.
inline constexpr world_angle_consts kAngleSetA = {
    {2.5f, 0.625f, 150.0f}, {3.25f, 1.25f, 120.0f}, {1.75f, 0.875f, 500.0f}, {5.5f, 1.5f, 250.0f}};
inline constexpr world_angle_consts kAngleSetB = {
    {1.25f, 0.3125f, 400.0f}, {2.25f, 0.75f, 900.0f}, {3.75f, 1.5f, 140.0f}, {6.5f, 2.5f, 1000.0f}};
inline constexpr q14_matrix kLevelFrame = {9001, -3001, 5003, 2003, 11003, -7001, 0, -6007, 0};
inline constexpr q14_matrix kUprightFrame = {9001, -3001, 5003, 0, 11003, 0, -4001, 6007, 13001};
inline const std::vector<float> kAtanAnswers = {50.5f, 60.25f, 70.75f, 80.125f};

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

// The angles (x, y, z) that the part routines turn back out of a matrix by
// its row 1 (the inverse of the Ry.Rx.Rz builder), through five
// conversions: c[0] the z of a vertical row 1 (m10 = m11 = 0), c[1] the y of
// an upright one (m10 = 0, m11 > 0, m12 = 0), otherwise c[2] z, c[3] x and
// c[4] y, the last from row 0 against the axes u = (m11, -m10, 0) and
// w = (m12 m10, -(m11 m12), m10^2 + m11^2). With `no_z` the z angle stays 0
// and is not asked for.
inline world_angle_steps row_one_angles(const q14_matrix& m, const std::vector<float>& answers,
                                        const std::array<conv_consts, 5>& c, bool no_z) {
  world_angle_steps out{{}, {0, 0, 0}};
  size_t next = 0;
  auto ask = [&](float y, float x) {
    out.asked.push_back({y, x});
    return next < answers.size() ? answers[next++] : 0.0f;
  };
  const s32 m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6], m22 = m[8];
  if (m10 == 0 && m11 == 0) {
    out.angles[0] = m12 >= 0 ? 0x4000 : 0xC000;
    if (!no_z) out.angles[2] = conv_angle(ask(float(m01), float(m00)), c[0]);
    return out;
  }
  if (m10 == 0 && m11 > 0 && m12 == 0) {
    out.angles[1] = conv_angle(ask(float(m20), float(m22)), c[1]);
    return out;
  }
  if (!no_z) out.angles[2] = conv_angle(ask(-float(m10), float(m11)), c[2]);
  const float h = float(m10) * float(m10) + float(m11) * float(m11);
  out.angles[0] = conv_angle(ask(float(m12), h < 0.0f ? 0.0f : std::sqrt(h)), c[3]);
  const float u0 = float(m11), u1 = float(-m10);
  const float w0 = float(s32(u32(m12) * u32(m10))), w1 = float(s32(u32(m11) * (0u - u32(m12))));
  const float w2 = float(s32(u32(m10) * u32(m10) + u32(m11) * u32(m11)));
  float a = (u0 * float(m00) + u1 * float(m01)) + 0.0f * float(m02);
  float b = (w0 * float(m00) + w1 * float(m01)) + w2 * float(m02);
  const float big_u = (u0 * u0 + u1 * u1) + 0.0f;
  if (big_u <= 0.0f) return out;
  a = a / std::sqrt(big_u);
  const float big_w = (w0 * w0 + w1 * w1) + w2 * w2;
  if (big_w <= 0.0f) return out;
  b = b / std::sqrt(big_w);
  out.angles[1] = conv_angle(ask(-b, a), c[4]);
  return out;
}
// Five conversions, different from each other and from 0 and 1; set `n`
// (0, 1, 2, ...) gives another five.
inline std::array<conv_consts, 5> row_one_consts(int n) {
  std::array<conv_consts, 5> c{};
  for (int k = 1; k <= 5; ++k)
    c[size_t(k - 1)] = {1.0f + 0.75f * float(5 * n + k), 0.5f + 0.125f * float(k) + 0.03125f * float(n),
                        100.0f + 37.0f * float(k) + 11.0f * float(n)};
  return c;
}
// Writes five conversions at `first`, 12 bytes apart.
inline void put_row_one_consts(u32 first, const std::array<conv_consts, 5>& c) {
  for (u32 k = 0; k < 5; ++k) {
    g::wr32(first + 12 * k, f32_bits(c[k].k1));
    g::wr32(first + 12 * k + 4, f32_bits(c[k].k2));
    g::wr32(first + 12 * k + 8, f32_bits(c[k].split));
  }
}

}  // namespace fixture
