// ".vdgun" files for the gun tests: a small valid model of either version,
// with every field reachable for damage.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "core/types.h"

namespace gun_test {

struct GunFile {
  bool textured = false;  // version 1
  u32 vertices = 4, indices = 6, width = 2, height = 2;
  float muzzle[3] = {0.0f, 0.02f, -0.2f};
  // Per vertex: position, normal, then u, v (version 1) or r, g, b, part.
  std::vector<std::vector<float>> vertex_data;
  std::vector<u32> index_data;
  std::vector<u8> texels;
  bool fill = true;  // build the data from the counts

  std::string bytes() const {
    std::string out = textured ? "VDGUN001" : "VDGUN002";
    u32_le(out, vertices);
    u32_le(out, indices);
    if (textured) {
      u32_le(out, width);
      u32_le(out, height);
    }
    for (float f : muzzle) f32_le(out, f);
    const int floats = textured ? 8 : 10;
    for (u32 i = 0; i < vertices; ++i) {
      std::vector<float> v(size_t(floats), 0.0f);
      if (i < vertex_data.size()) {
        v = vertex_data[i];
      } else if (fill) {
        // A square in the x-y plane facing +z, coloured mid grey.
        v[0] = (i & 1) ? 0.05f : -0.05f;
        v[1] = (i & 2) ? 0.05f : -0.05f;
        v[2] = -0.1f;
        v[5] = 1.0f;
        if (textured) {
          v[6] = float(i & 1);
          v[7] = float((i >> 1) & 1);
        } else {
          v[6] = v[7] = v[8] = 0.5f;
          v[9] = 0.0f;
        }
      }
      for (float f : v) f32_le(out, f);
    }
    for (u32 i = 0; i < indices; ++i) {
      const u32 square[6] = {0, 1, 3, 0, 3, 2};
      u32_le(out, i < index_data.size() ? index_data[i] : vertices ? square[i % 6] % vertices : 0);
    }
    if (textured) {
      for (size_t i = 0; i < size_t(width) * height * 4; ++i)
        out.push_back(char(i < texels.size() ? texels[i] : (i % 4 == 3 ? 255 : 200)));
    }
    return out;
  }

  static void u32_le(std::string& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  }
  static void f32_le(std::string& out, float f) {
    u32 u;
    std::memcpy(&u, &f, 4);
    u32_le(out, u);
  }
};

}  // namespace gun_test
