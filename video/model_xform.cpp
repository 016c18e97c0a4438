// A model entry's camera and light: its matrix, scale, translation and the
// rotated light direction, and the shade a normal gets from the light.
#include "video/model_xform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace pbld {

void setup_xform(const render_entry& e, model_xform* x) {
  const s16* M = e.m.matrix;
  const bool transposed = e.m.transposed != 0;
  // Element (i, j) is M[3i + j]; the nine converted in two registers and
  // one scalar.
  alignas(16) s32 m[12];
  alignas(16) float fm[12];
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(M));
  const __m128i m03 = _mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16);
  const __m128i m47 = _mm_srai_epi32(_mm_unpackhi_epi16(raw, raw), 16);
  _mm_store_si128(reinterpret_cast<__m128i*>(m), m03);
  _mm_store_si128(reinterpret_cast<__m128i*>(m + 4), m47);
  _mm_store_ps(fm, _mm_cvtepi32_ps(m03));
  _mm_store_ps(fm + 4, _mm_cvtepi32_ps(m47));
#else
  for (int k = 0; k < 8; ++k) fm[k] = float(m[k] = M[k]);
#endif
  m[8] = M[8];
  fm[8] = float(M[8]);
#if defined(__SSE2__) || defined(_M_X64)
  // Each column made in a register and stored whole: the light direction
  // below reads it from the register (a column stored a float at a time and
  // read back whole would wait for the four stores).
  __m128 cols[3];
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    cols[j] = _mm_set_ps(0.0f, fm[6 + j], fm[3 + j], fm[j]);
    _mm_store_ps(x->mcol[j], cols[j]);
  }
#else
  for (int j = 0; j < 3; ++j) {
    x->mcol[j][0] = fm[j];
    x->mcol[j][1] = fm[3 + j];
    x->mcol[j][2] = fm[6 + j];
    x->mcol[j][3] = 0;
  }
#endif
  s32(*r)[3] = x->irow;
  if (transposed) {
    r[0][0] = m[0], r[0][1] = m[3], r[0][2] = m[6];
    r[1][0] = m[1], r[1][1] = m[4], r[1][2] = m[7];
    r[2][0] = m[2], r[2][1] = m[5], r[2][2] = m[8];
  } else {
    std::memcpy(r, m, sizeof x->irow);
  }
  x->scale = e.m.scale;
  for (int i = 0; i < 3; ++i) x->t[i] = float(e.m.translation[i]);
  x->power = float(e.light_power);
  x->ambient = float(e.light_ambient);
  // The light direction through the matrix, in double, l[i] = row i . v,
  // normalised.
  const double v0 = e.m.light_vector[0], v1 = e.m.light_vector[1], v2 = e.m.light_vector[2];
#if defined(__SSE2__) || defined(_M_X64)
  // Rows 0 and 1 in the low register, row 2 in the high one.
  __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
  const double v[3] = {v0, v1, v2};
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    const __m128 col = cols[j];
    const __m128d vj = _mm_set1_pd(v[j]);
    const __m128d plo = _mm_mul_pd(_mm_cvtps_pd(col), vj);
    const __m128d phi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(col, col)), vj);
    lo = j == 0 ? plo : _mm_add_pd(lo, plo);
    hi = j == 0 ? phi : _mm_add_pd(hi, phi);
  }
  const __m128d sq = _mm_mul_pd(lo, lo);
  const double l2 = _mm_cvtsd_f64(hi);
  double len = std::sqrt(_mm_cvtsd_f64(sq) + _mm_cvtsd_f64(_mm_unpackhi_pd(sq, sq)) + l2 * l2);
  if (len == 0) len = 1;
  const __m128d dlen = _mm_set1_pd(len);
  _mm_store_ps(x->light, _mm_movelh_ps(_mm_cvtpd_ps(_mm_div_pd(lo, dlen)), _mm_cvtpd_ps(_mm_div_pd(hi, dlen))));
  x->light[3] = 0;
#else
  double l[3];
  for (int i = 0; i < 3; ++i) l[i] = double(M[3 * i]) * v0 + double(M[3 * i + 1]) * v1 + double(M[3 * i + 2]) * v2;
  double len = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  if (len == 0) len = 1;
  for (int i = 0; i < 3; ++i) x->light[i] = float(l[i] / len);
  x->light[3] = 0;
#endif
}

float light_shade(const model_xform& x, const float n[3]) {
  float len2, dot;
#if defined(__SSE2__) || defined(_M_X64)
  // r in lanes; the sums of the products over the lanes in the order
  // 0, 1, 2.
  const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(x.mcol[0]), _mm_set1_ps(n[0])),
                                         _mm_mul_ps(_mm_load_ps(x.mcol[1]), _mm_set1_ps(n[1]))),
                              _mm_mul_ps(_mm_load_ps(x.mcol[2]), _mm_set1_ps(n[2])));
  auto sum3 = [](__m128 p) {
    const __m128 p1 = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)), p2 = _mm_movehl_ps(p, p);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, p1), p2));
  };
  len2 = sum3(_mm_mul_ps(r, r));
  dot = sum3(_mm_mul_ps(r, _mm_load_ps(x.light)));
  float len = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(len2)));  // std::sqrt's result, without its errno path
  if (len == 0) len = 1;
  // The clamps without branches (half the faces turn from the light):
  // _mm_max_ss(a, 0) is a > 0 ? a : 0, as std::max(0.0f, a) is (NaN and -0
  // give 0), and _mm_min_ss(a, 64) is a < 64 ? a : 64, as std::min(64.0f, a).
  const __m128 zero = _mm_setzero_ps();
  const __m128 d = _mm_max_ss(_mm_div_ss(_mm_set_ss(dot), _mm_set_ss(len)), zero);
  const __m128 lit = _mm_add_ss(_mm_mul_ss(_mm_set_ss(x.power), d), _mm_set_ss(x.ambient));
  return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(lit, zero), _mm_set_ss(64.0f)));
#else
  float r[3];
  for (int i = 0; i < 3; ++i) r[i] = x.mcol[0][i] * n[0] + x.mcol[1][i] * n[1] + x.mcol[2][i] * n[2];
  len2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  dot = r[0] * x.light[0] + r[1] * x.light[1] + r[2] * x.light[2];
  float len = std::sqrt(len2);
  if (len == 0) len = 1;
  const float d = dot / len;
  const float s = x.power * std::max(0.0f, d) + x.ambient;
  return std::min(64.0f, std::max(0.0f, s));
#endif
}

void light_shade4(const model_xform& x, const float* const n[4], float out[4]) {
#if defined(__SSE2__) || defined(_M_X64)
  // The four normals' components by lane: nx, ny, nz (the fourth places in w).
  __m128 nx = _mm_load_ps(n[0]), ny = _mm_load_ps(n[1]), nz = _mm_load_ps(n[2]), w = _mm_load_ps(n[3]);
  _MM_TRANSPOSE4_PS(nx, ny, nz, w);
  // r = M n component by component, each the sum in the order of light_shade.
  __m128 r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x.mcol[0][i]), nx), _mm_mul_ps(_mm_set1_ps(x.mcol[1][i]), ny)),
                      _mm_mul_ps(_mm_set1_ps(x.mcol[2][i]), nz));
  const __m128 len2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r[0], r[0]), _mm_mul_ps(r[1], r[1])), _mm_mul_ps(r[2], r[2]));
  const __m128 dot =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(r[0], _mm_set1_ps(x.light[0])), _mm_mul_ps(r[1], _mm_set1_ps(x.light[1]))),
                 _mm_mul_ps(r[2], _mm_set1_ps(x.light[2])));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  __m128 len = _mm_sqrt_ps(len2);
  const __m128 zero_len = _mm_cmpeq_ps(len, zero);
  len = _mm_or_ps(_mm_andnot_ps(zero_len, len), _mm_and_ps(zero_len, one));
  // _mm_max_ps(a, 0) is a > 0 ? a : 0 and _mm_min_ps(a, 64) is a < 64 ? a : 64
  // in each lane, as in light_shade.
  const __m128 d = _mm_max_ps(_mm_div_ps(dot, len), zero);
  const __m128 lit = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(x.power), d), _mm_set1_ps(x.ambient));
  _mm_storeu_ps(out, _mm_min_ps(_mm_max_ps(lit, zero), _mm_set1_ps(64.0f)));
#else
  for (int k = 0; k < 4; ++k) out[k] = light_shade(x, n[k]);
#endif
}

}  // namespace pbld
