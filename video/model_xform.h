// A model entry's camera and light: the vertex transform and the lit shade
// of a normal.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

namespace pbld {

// The per-entry camera of a model: rows of the vertex matrix, scale,
// translation and the rotated light direction.
struct model_xform {
  s32 irow[3][3];  // vertex matrix rows (transposed when the entry says so)
  float scale;
  float t[3];
  alignas(16) float light[4];    // unit light vector in view space (fourth place 0)
  alignas(16) float mcol[3][4];  // columns of the untransposed matrix, for normals (fourth place 0)
  float power, ambient;          // the entry's light power and ambient level
};

// Takes the entry's matrix, scale, translation and light into `x`.
void setup_xform(const render_entry& e, model_xform* x);

// One component of a transformed vertex.
inline float transform_row(const model_xform& x, int i, s64 px, s64 py, s64 pz) {
  constexpr float unit = 1.0f / 16384.0f;
  const s32 d = s32((x.irow[i][0] * px + x.irow[i][1] * py + x.irow[i][2] * pz) >> 14);
  return (float(d) * x.scale + x.t[i]) * unit;
}

// The shade a normal (its components as floats) gets from the entry's
// light: r = M n, then power x max(0, r . light / |r|) + ambient, kept to
// 0..64.
float light_shade(const model_xform& x, const float n[3]);
// light_shade of four normals (16-byte aligned, each with a fourth place
// that is not read) into out[0..3], the same single-precision steps in the
// lanes of SSE registers; one at a time where there is no SSE.
void light_shade4(const model_xform& x, const float* const n[4], float out[4]);

}  // namespace pbld
