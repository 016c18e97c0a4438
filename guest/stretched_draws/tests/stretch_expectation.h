// The drawn matrix of the three-point draws when the farthest offset is
// longer than the threshold, worked out here step by step in single
// precision: the base rotation about y (cosine c, sine s) times the stretch
// along the offset d with the four constants T, U, V and W.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

#include "guest/testing/fixture_values.h"

namespace stretch_test {

struct stretch_consts {
  float t, u, v, w;
};

inline fixture::q14_matrix stretched(s32 c, s32 s, const std::array<s32, 3>& d, const stretch_consts& k) {
  const s32 y[9] = {c, 0, -s, 0, 0x4000, 0, s, 0, c};
  const s32 q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const float len = std::sqrt(float(q));
  s32 v = s32((len * k.u) / k.t);
  v = std::clamp(v, -0x7FFF, 0x7FFF);
  const float kk = float(v - 0x4000);
  const float fx = float(d[0]), fy = float(d[1]), fz = float(d[2]);
  const float ld = std::sqrt((fx * fx + fy * fy) + fz * fz);
  const float r = k.v / ld;
  const float nx = fx * r, ny = fy * r, nz = fz * r;
  const float px = kk * nx, py = kk * ny, pz = kk * nz;
  s32 st[9];
  st[0] = s32(px * nx + k.w);
  st[1] = s32(px * ny);
  st[2] = s32(px * nz);
  st[3] = st[1];
  st[4] = s32(py * ny + k.w);
  st[5] = s32(py * nz);
  st[6] = st[2];
  st[7] = st[5];
  st[8] = s32(pz * nz + k.w);
  for (s32& e : st) e = s16(e);
  fixture::q14_matrix out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[size_t(3 * i + j)] = s16((y[3 * i] * st[j] + y[3 * i + 1] * st[3 + j] + y[3 * i + 2] * st[6 + j]) >> 14);
  return out;
}

}  // namespace stretch_test
