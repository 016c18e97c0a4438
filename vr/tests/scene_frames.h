// Synthetic built frames for the scene tests and benchmark: display-list
// entries with a camera, and polygons given by their picture positions and
// chip depths (the inverse of the chip's projection).
#pragma once
#include <cstring>
#include <memory>

#include "video/built_frame.h"

namespace scene_test {

struct Frame {
  std::unique_ptr<built_frame> f{new built_frame()};

  built_frame* operator->() { return f.get(); }
  const built_frame* get() const { return f.get(); }

  // An entry of the given type with viewport offsets and focal length; its index.
  int entry(int type, int offset_x, int offset_y, float focal) {
    const int i = f->entry_count++;
    render_entry& e = f->entries[i];
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.vp_offset_x = s16(offset_x);
    e.vp_offset_y = s16(offset_y);
    e.focal = focal;
    return i;
  }

  // A polygon of entry `entry` (its viewport offsets copied), model number
  // `model`, whose vertices lie at picture columns xs and rows ys with chip
  // depth z (w = 1 / z). Half-sizes 320 x 240 unless given.
  built_poly& poly(int entry, int model, int count, const float* xs, const float* ys, float z, int half_x = 320,
                   int half_y = 240) {
    built_poly& p = f->polys[f->poly_count++];
    std::memset(&p, 0, sizeof p);
    p.count = count;
    p.entry = entry;
    p.model = model;
    p.vp_size_x = half_x;
    p.vp_size_y = half_y;
    if (entry >= 0 && entry < f->entry_count) {
      p.vp_offset_x = f->entries[entry].vp_offset_x;
      p.vp_offset_y = f->entries[entry].vp_offset_y;
    }
    for (int k = 0; k < count; ++k) {
      // sx = ox + ((320 - hx) + x'), sy = ((240 - hy) + y') - oy
      p.v[k][PV_X] = xs[k] - float(p.vp_offset_x) - float(320 - half_x);
      p.v[k][PV_Y] = ys[k] + float(p.vp_offset_y) - float(240 - half_y);
      p.v[k][PV_Q] = 1.0f / z;
    }
    return p;
  }

  // An axis-aligned rectangle of the picture as a quad.
  built_poly& rect(int entry, int model, float x0, float y0, float x1, float y1, float z) {
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    return poly(entry, model, 4, xs, ys, z);
  }
};

}  // namespace scene_test
