// The projection and sort key of a polygon whose view-space vertices are
// known, inline in the builder's loops: per vertex (finish_poly) or four
// vertices in the lanes of SSE registers (project_lanes).
#pragma once
#include <algorithm>
#include <cmath>

#include "video/build_steps.h"
#include "video/builder.h"
#include "video/builder_settings.h"
#include "video/fixed_math.h"

namespace pbld {

// One vertex's projection with the entry's focal length and viewport centre
// (cx, cy): screen position, q = 1/z, and u, v, shade times q; `in` and
// `out` may be the same vertex. Gives the depth x 16384 it is keyed by.
inline float project_vertex(const float* in, float* out, float focal, float cx, float cy) {
  const float z = in[CV_Z];
  // A vertex exactly at z = 0 (possible only with a near plane at or behind
  // the eye) is projected as if at z = 1 so that no infinity reaches the
  // rasterisers.
  const float d = (z != 0) ? z : 1.0f;
  const float q = 1.0f / d;
  const float x = in[CV_X], y = in[CV_Y], u = in[CV_U], t = in[CV_V], s = in[CV_S];
  out[PV_X] = focal * (x / d) + cx;
  out[PV_Y] = -focal * (y / d) + cy;
  out[PV_Q] = q;
  out[PV_UQ] = u * q;
  out[PV_VQ] = t * q;
  out[PV_SQ] = s * q;
  return d * 16384.0f;
}

// The least and greatest of the vertices' depths, taken in vertex order.
inline void depth_span(const float* dd, int n, float* near, float* far) {
  float lo = dd[0], hi = dd[0];
  for (int k = 1; k < n; ++k) lo = std::min(lo, dd[k]), hi = std::max(hi, dd[k]);
  *near = lo;
  *far = hi;
}

#if defined(__SSE2__) || defined(_M_X64)
// The 3 or 4 vertices of a polygon in the lanes of six registers, one per
// component. A triangle's fourth lane holds its first vertex's position
// (for the tests on all four lanes' depths); its other components there are
// not used.
struct vertex_lanes {
  __m128 x, y, z, u, v, s;
};

// Projects the vertices in `l`, all in front of the near plane, into `poly`,
// as finish_poly does each vertex (the same single-precision operations in
// each lane), and gives their depth span.
// The entry's camera in every lane: focal length, its negation and the
// viewport centre.
struct camera_lanes {
  __m128 focal, neg_focal, cx, cy;
};

inline camera_lanes entry_camera(const render_entry* e) {
  const float focal = e->focal;
  return {_mm_set1_ps(focal), _mm_set1_ps(-focal), _mm_set1_ps(float(e->vp_size_x)), _mm_set1_ps(float(e->vp_size_y))};
}

inline void project_lanes(const vertex_lanes& l, u32 n, built_poly* poly, const camera_lanes& cam, float* near,
                          float* far) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 nonzero = _mm_cmpneq_ps(l.z, _mm_setzero_ps());
  const __m128 d = _mm_or_ps(_mm_and_ps(nonzero, l.z), _mm_andnot_ps(nonzero, one));  // 1 where z is 0
  const __m128 q = _mm_div_ps(one, d);
  __m128 sx = _mm_add_ps(_mm_mul_ps(cam.focal, _mm_div_ps(l.x, d)), cam.cx);
  __m128 sy = _mm_add_ps(_mm_mul_ps(cam.neg_focal, _mm_div_ps(l.y, d)), cam.cy);
  __m128 sq = q, uq = _mm_mul_ps(l.u, q);
  const __m128 vq = _mm_mul_ps(l.v, q), shq = _mm_mul_ps(l.s, q);
  const __m128 dd = _mm_mul_ps(d, _mm_set1_ps(16384.0f));
  _MM_TRANSPOSE4_PS(sx, sy, sq, uq);
  // Vertex k's first four components are row k, its last two the k-th
  // pair of vs; a triangle's fourth slot is left as it is.
  const __m128 vs01 = _mm_unpacklo_ps(vq, shq), vs23 = _mm_unpackhi_ps(vq, shq);
  float(*v)[PV_COMPONENTS] = poly->v;
  _mm_storeu_ps(v[0], sx);
  _mm_storel_pi(reinterpret_cast<__m64*>(v[0] + PV_VQ), vs01);
  _mm_storeu_ps(v[1], sy);
  _mm_storeh_pi(reinterpret_cast<__m64*>(v[1] + PV_VQ), vs01);
  _mm_storeu_ps(v[2], sq);
  _mm_storel_pi(reinterpret_cast<__m64*>(v[2] + PV_VQ), vs23);
  if (n == 4) {
    _mm_storeu_ps(v[3], uq);
    _mm_storeh_pi(reinterpret_cast<__m64*>(v[3] + PV_VQ), vs23);
  }
  // depth_span in lane 0: _mm_min_ss(a, b) is a < b ? a : b, as
  // std::min(b, a) is, and _mm_max_ss(a, b) is a > b ? a : b, as
  // std::max(b, a) is.
  const __m128 d1 = _mm_shuffle_ps(dd, dd, _MM_SHUFFLE(1, 1, 1, 1)), d2 = _mm_movehl_ps(dd, dd);
  __m128 lo = _mm_min_ss(d2, _mm_min_ss(d1, dd)), hi = _mm_max_ss(d2, _mm_max_ss(d1, dd));
  if (n == 4) {
    const __m128 d3 = _mm_shuffle_ps(dd, dd, _MM_SHUFFLE(3, 3, 3, 3));
    lo = _mm_min_ss(d3, lo);
    hi = _mm_max_ss(d3, hi);
  }
  *near = _mm_cvtss_f32(lo);
  *far = _mm_cvtss_f32(hi);
}
#endif

// Projects the 3 or 4 vertices `in` of a polygon wholly in front of the near
// plane into `poly`, as zclip's copy and finish_poly's projection do, and
// gives their depth span.
inline void project_unclipped(const float (*in)[PV_COMPONENTS], u32 n, built_poly* poly, const render_entry* e,
                              float* near, float* far) {
#if defined(__SSE2__) || defined(_M_X64)
  // Read component by component: a vertex was just written one float at a time.
  const float* last = in[n == 4 ? 3 : 0];
  auto lane = [&](int i) { return _mm_set_ps(last[i], in[2][i], in[1][i], in[0][i]); };
  project_lanes({lane(CV_X), lane(CV_Y), lane(CV_Z), lane(CV_U), lane(CV_V), lane(CV_S)}, n, poly, entry_camera(e),
                near, far);
#else
  const float focal = e->focal;
  const float cx = float(e->vp_size_x), cy = float(e->vp_size_y);
  float dd[4];
  for (u32 k = 0; k < n; ++k) dd[k] = project_vertex(in[k], poly->v[k], focal, cx, cy);
  depth_span(dd, int(n), near, far);
#endif
}

// The sort key of a polygon whose projected vertices are in place, with
// their depth span `near` to `far`, into `zkey`. Returns 1 when the polygon
// stays.
[[gnu::always_inline]] inline int poly_key(const built_poly* poly, const render_entry* e, int depth_mode,
                                           u32 depth_word, int sign_bit, u32 magnitude_mask, u32 sign_fill, float near,
                                           float far, s32* zkey) {
  const int n = std::clamp(poly->count, 0, 8);
  if (far < 0) return 0;
  if (settings.xycull > 0 && (poly->blend || settings.xycull_all))
    for (int k = 0; k < n; ++k)
      if (!(std::fabs(poly->v[k][PV_X]) <= settings.xycull && std::fabs(poly->v[k][PV_Y]) <= settings.xycull)) return 0;
  double value;
  switch (depth_mode) {
    case 0:
      value = double(near + 0.5f);
      break;
    case 1:
      value = double(far + 0.5f);
      break;
    default:
      value = double((near + far) / 2.0f + 0.5f);
      break;
  }
  const s64 depth = std::min<s64>(f2i_trunc(value), MAX_DEPTH);
  const s32 prio = e->absolute_priority & 7;
  s32 key_depth, key_prio;
  if (depth_word & (1u << 21)) {
    key_depth = s32(depth_word & MAX_DEPTH);
    key_prio = prio;
  } else {
    // Two's-complement bias of sign_bit + 1 bits: the magnitude bits, the
    // sign bit itself, and the fill above it when the sign is set.
    const u32 sign = depth_word & (1u << sign_bit);
    u32 bias = (depth_word & magnitude_mask) | sign;
    if (sign) bias |= sign_fill;
    key_depth = s32(clamp_s64(depth + s64(s32(bias)), 0, MAX_DEPTH));
    key_prio = prio + s32((depth_word >> 18) & 7);
  }
  *zkey = key_depth | (key_prio << 21);
  return 1;
}

// The sort key, sequence, viewport and identity of a polygon whose projected
// vertices are in place, with their depth span `near` to `far`. Returns 1
// when the polygon stays.
[[gnu::always_inline]] inline int key_poly(built_poly* poly, const render_entry* e, int entry_index, int seq,
                                           int depth_mode, u32 depth_word, int sign_bit, u32 magnitude_mask,
                                           u32 sign_fill, float near, float far) {
  s32 zkey;
  if (!poly_key(poly, e, depth_mode, depth_word, sign_bit, magnitude_mask, sign_fill, near, far, &zkey)) return 0;
  poly->zkey = zkey;
  poly->seq = seq;
  poly->vp_size_x = e->vp_size_x;
  poly->vp_size_y = e->vp_size_y;
  poly->vp_offset_x = e->vp_offset_x;
  poly->vp_offset_y = e->vp_offset_y;
  poly->entry = entry_index;
  poly->model = (e->type == 1) ? s32(e->m.model) : -1;
  return 1;
}

// finish, inline in the builder's own loops.
[[gnu::always_inline]] inline int finish_poly(built_poly* poly, const render_entry* e, int entry_index, int seq,
                                              int depth_mode, u32 depth_word, int sign_bit, u32 magnitude_mask,
                                              u32 sign_fill) {
  const float focal = e->focal;
  const float cx = float(e->vp_size_x), cy = float(e->vp_size_y);
  const int n = std::clamp(poly->count, 0, 8);
  float dd[8];
  for (int k = 0; k < n; ++k) dd[k] = project_vertex(poly->v[k], poly->v[k], focal, cx, cy);
  float near = 0, far = 0;
  if (n > 0) depth_span(dd, n, &near, &far);
  return key_poly(poly, e, entry_index, seq, depth_mode, depth_word, sign_bit, magnitude_mask, sign_fill, near, far);
}

}  // namespace pbld
