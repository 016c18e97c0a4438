// The model entries of the display list: the walk over a model's polygons in
// the point ROM, the vertex transform (the blend of two models included),
// texture coordinates, shade and lighting, back-face culling and mirroring,
// then each polygon's clip, projection, key and kept fields. Numbered models
// (model_numbering.h) take the corners transformed once per entry, and whole
// ones a loop of their own.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/descriptor.h"
#include "core/log.h"
#include "video/build_steps.h"
#include "video/builder.h"
#include "video/builder_settings.h"
#include "video/fixed_math.h"
#include "video/model_format.h"
#include "video/model_numbering.h"
#include "video/model_xform.h"
#include "video/poly_projection.h"
#include "video/render_roms.h"

namespace pbld {

namespace {

inline double det3(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy, double cz) {
  return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}
inline double det3(const float* a, const float* b, const float* c) {
  return det3(a[CV_X], a[CV_Y], a[CV_Z], b[CV_X], b[CV_Y], b[CV_Z], c[CV_X], c[CV_Y], c[CV_Z]);
}

inline void transform(const model_xform& x, const u32* w, float out[3]) {
  const s64 px = sext24(w[0]), py = sext24(w[1]), pz = sext24(w[2]);
  for (int i = 0; i < 3; ++i) out[i] = transform_row(x, i, px, py, pz);
}

// Transformed positions of the current entry's vertices: polygons of a
// closed model share their corners, and a corner's position depends only on
// the low 24 bits of its three words. Slots of an older entry are stale.
struct vertex_slot {
  u32 k[3];
  u32 entry;
  float out[3];
};
vertex_slot vertex_cache[64];
u32 vertex_entry;  // the current entry's tag (0 is never current)

void vertex_cache_next() {
  if (++vertex_entry == 0) {
    std::memset(vertex_cache, 0, sizeof vertex_cache);
    vertex_entry = 1;
  }
}

inline void transform_cached(const model_xform& x, const u32* w, float out[3]) {
  const u32 k0 = w[0] & 0xFFFFFF, k1 = w[1] & 0xFFFFFF, k2 = w[2] & 0xFFFFFF;
  const u32 h = (k0 * 0x9E3779B1u) ^ (k1 * 0x85EBCA77u) ^ (k2 * 0xC2B2AE3Du);
  vertex_slot& slot = vertex_cache[h >> 26];
  if (slot.entry == vertex_entry && slot.k[0] == k0 && slot.k[1] == k1 && slot.k[2] == k2) {
    out[0] = slot.out[0];
    out[1] = slot.out[1];
    out[2] = slot.out[2];
    return;
  }
  const s64 px = sext24(w[0]), py = sext24(w[1]), pz = sext24(w[2]);
  const float t0 = transform_row(x, 0, px, py, pz), t1 = transform_row(x, 1, px, py, pz),
              t2 = transform_row(x, 2, px, py, pz);
  slot.k[0] = k0;
  slot.k[1] = k1;
  slot.k[2] = k2;
  slot.entry = vertex_entry;
  slot.out[0] = out[0] = t0;
  slot.out[1] = out[1] = t1;
  slot.out[2] = out[2] = t2;
}

// The current entry's corners in view space, by axis and corner number, and
// the same values in double for the back-face test.
alignas(16) float corner_view[3][MODEL_MAX_CORNERS];
alignas(16) double corner_dview[3][MODEL_MAX_CORNERS];

// Transforms the numbered corners of `mn` into corner_view, as transform
// does each vertex. Four corners at a time: a row's sum of three products
// (below 2^40 in magnitude) is exact in double, and so is it with the row
// scaled by 2^-14 (below 2^26, a multiple of 2^-14). Rounded down, as the
// shift does: less 1/2 - 2^-15 (still exact, and never a half-integer), to
// the nearest integer by adding 1.5 x 2^52, whose low 32 bits then hold it.
// The float steps are those of transform_row.
void transform_corners(const model_xform& x, const model_numbering& mn) {
  const s32* px = corner_pos[0] + mn.first_corner;
  const s32* py = corner_pos[1] + mn.first_corner;
  const s32* pz = corner_pos[2] + mn.first_corner;
  u32 c = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128 scale = _mm_set1_ps(x.scale), unit = _mm_set1_ps(1.0f / 16384.0f);
  const __m128d less_half = _mm_set1_pd(-0.5 + 1.0 / 32768.0), to_int = _mm_set1_pd(6755399441055744.0);
  __m128d row[3][3];
  __m128 t[3];
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) row[i][j] = _mm_set1_pd(double(x.irow[i][j]) / 16384.0);
    t[i] = _mm_set1_ps(x.t[i]);
  }
  // The shifted sum of two corners' products, rounded down, in the low 32
  // bits of each lane.
  auto shifted = [&](int i, __m128d vx, __m128d vy, __m128d vz) {
    const __m128d q =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(row[i][0], vx), _mm_mul_pd(row[i][1], vy)), _mm_mul_pd(row[i][2], vz));
    return _mm_castpd_ps(_mm_add_pd(_mm_add_pd(q, less_half), to_int));
  };
  for (; c < mn.n_corners; c += 4) {
    const __m128i ix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + c));
    const __m128i iy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(py + c));
    const __m128i iz = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pz + c));
    const __m128d x0 = _mm_cvtepi32_pd(ix), x1 = _mm_cvtepi32_pd(_mm_shuffle_epi32(ix, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d y0 = _mm_cvtepi32_pd(iy), y1 = _mm_cvtepi32_pd(_mm_shuffle_epi32(iy, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d z0 = _mm_cvtepi32_pd(iz), z1 = _mm_cvtepi32_pd(_mm_shuffle_epi32(iz, _MM_SHUFFLE(1, 0, 3, 2)));
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
      const __m128i d =
          _mm_castps_si128(_mm_shuffle_ps(shifted(i, x0, y0, z0), shifted(i, x1, y1, z1), _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128 v = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(d), scale), t[i]), unit);
      _mm_store_ps(corner_view[i] + c, v);
      _mm_store_pd(corner_dview[i] + c, _mm_cvtps_pd(v));
      _mm_store_pd(corner_dview[i] + c + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
    }
  }
#endif
  for (; c < mn.n_corners; ++c)
    for (int i = 0; i < 3; ++i) {
      corner_view[i][c] = transform_row(x, i, px[c], py[c], pz[c]);
      corner_dview[i][c] = corner_view[i][c];
    }
}

// The shade of vertex k of a model polygon whose shade words start at `sw`,
// for an entry that blends no second model: the shade word's bytes (modes 0
// and 1), full (mode 2), or lit by the vertex's normal word (mode 3); flat
// faces repeat one normal word, whose shade `prev` (vertex k - 1's) is reused.
inline float vertex_shade(u32 shade_mode, const u32* sw, u32 k, float prev, const model_xform& x) {
  switch (shade_mode) {
    case 0:
    case 1:
      return float((sw[0] >> (8 * (3 - (k & 3)))) & 0xFF);
    case 2:
      return 64.0f;
    default: {
      if (k > 0 && sw[k] == sw[k - 1]) return prev;
      float nv[3];
      unpack_normal(sw[k], nv);
      return light_shade(x, nv);
    }
  }
}

// Counts one polygon header against the entry's allowance; false (with the
// entry counted as cut) when none is left.
bool take_header(build_ctx& c) {
  if (c.headers_left == 0) {
    ++c.entries_cut;
    return false;
  }
  --c.headers_left;
  return true;
}

// Counts the polygons of a model from word offset `m` on without making them
// (the store is full). Shares the walk budget.
void count_rest(build_ctx& c, u32 s, u32 s2, u32 m) {
  while (s + m < c.limit && s2 + m < c.limit && c.walk_left > 0) {
    if (!take_header(c)) return;
    const u32* p = ptrom + s + m;
    const u32 h = p[0];
    const u32 n = (h >> 8) & 15;
    const u32 size = 2 + ((h >> 12) & 1) + (((h >> 19) & 3) == 3 ? n : 1) + 3 * n;
    c.walk_left -= std::min<u64>(size, c.walk_left);
    if (n >= 3) ++c.dropped;
    m += size;
    if (h & 0x10000) break;
  }
}

// Counts a made model polygon with the fields its header and attribute give.
void keep_model_poly(build_ctx& c, built_poly* poly, u32 h, u32 a) {
  const s32 bank = s32((a >> 24) & 0x7F);
  const s32 tbase = s32(((h >> 24) & 15) << 12 | ((h >> 31) & 1) << 16);
  keep(c, poly, s32((a >> 11) & 1), s32((h >> 28) & 7), tbase, bank, (a >> 31) ? 0 : 1,
       (bank != c.alpha_color || (h & 0x200000)) ? 1 : 0);
}

// The rest of a model polygon once its view-space vertices `in` (mirrored,
// with texture coordinates and shade) are known: the blend polygons' depth
// rejection, the near-plane clip, projection, key and the kept fields.
void model_poly_finish(build_ctx& c, const render_entry& e, int index, const model_poly& mp,
                       float (*in)[PV_COMPONENTS]) {
  const u32 n = mp.n, h = mp.h, a = mp.a;
  const s32 blend = (a >> 10) & 1;
  if (blend && settings.zreject >= 0) {
    bool rejected = false;
    for (u32 k = 0; k < n; ++k) rejected |= in[k][CV_Z] < settings.zreject;
    if (rejected) return;
  }
  built_poly* poly = &c.f->polys[c.count];
  bool all_in = n <= 4;
  for (u32 k = 0; k < n && all_in; ++k) all_in = in[k][CV_Z] >= settings.znear;
  int kept;
  if (all_in) {
    // What zclip and finish_poly make of it, without the copy.
    poly->count = int(n);
    poly->blend = blend;
    float near, far;
    project_unclipped(in, n, poly, &e, &near, &far);
    kept = key_poly(poly, &e, index, c.count, (a >> 8) & 3, mp.depth_word, 17, 0x1FFFF, 0xFFFC0000u, near, far);
  } else {
    poly->count = zclip(int(n), in, poly->v, settings.znear);
    poly->blend = blend;
    kept = poly->count >= 3 &&
           finish_poly(poly, &e, index, c.count, (a >> 8) & 3, mp.depth_word, 17, 0x1FFFF, 0xFFFC0000u);
  }
  if (kept) keep_model_poly(c, poly, h, a);
}

#if defined(__SSE2__) || defined(_M_X64)
// An entry's values in lanes, for the polygons of its numbered corners.
struct entry_fields {
  __m128i sizes;  // 0, 0, vp_size_x, vp_size_y
  __m128i tail;   // vp_offset_x, vp_offset_y, entry, model
  camera_lanes cam;
  __m128i tx, ty;         // texture offsets
  __m128 znear, zreject;  // the near plane and the blend polygons' rejection depth
};

entry_fields entry_lanes(const render_entry& e, int index) {
  return {_mm_set_epi32(e.vp_size_y, e.vp_size_x, 0, 0),
          _mm_set_epi32(s32(e.m.model), index, e.vp_offset_y, e.vp_offset_x),
          entry_camera(&e),
          _mm_set1_epi32(e.tx),
          _mm_set1_epi32(e.ty),
          _mm_set1_ps(settings.znear),
          _mm_set1_ps(settings.zreject)};
}

// True when back-face culling (attribute bit 5) drops the polygon of
// corners c0..c3 (a triangle's c3 is its c0): on the view-space vertices,
// before mirroring, det3 of corners 0, 1, 2 in the low lane and of 0, 2, 3
// (a quad's second half) in the high one, the same double steps in each.
[[gnu::always_inline]] inline bool back_facing(u32 a, u32 n, u32 c0, u32 c1, u32 c2, u32 c3) {
  if (!(a & 0x20)) return false;
  const double* X = corner_dview[0];
  const double* Y = corner_dview[1];
  const double* Z = corner_dview[2];
  const __m128d ax = _mm_set1_pd(X[c0]), ay = _mm_set1_pd(Y[c0]), az = _mm_set1_pd(Z[c0]);
  const __m128d bx = _mm_set_pd(X[c2], X[c1]), by = _mm_set_pd(Y[c2], Y[c1]), bz = _mm_set_pd(Z[c2], Z[c1]);
  const __m128d cx = _mm_set_pd(X[c3], X[c2]), cy = _mm_set_pd(Y[c3], Y[c2]), cz = _mm_set_pd(Z[c3], Z[c2]);
  const __m128d det = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(ax, _mm_sub_pd(_mm_mul_pd(by, cz), _mm_mul_pd(bz, cy))),
                                            _mm_mul_pd(ay, _mm_sub_pd(_mm_mul_pd(bx, cz), _mm_mul_pd(bz, cx)))),
                                 _mm_mul_pd(az, _mm_sub_pd(_mm_mul_pd(bx, cy), _mm_mul_pd(by, cx))));
  return !(_mm_movemask_pd(_mm_cmpgt_pd(det, _mm_setzero_pd())) & (n >= 4 ? 3 : 1));
}

// The shades of vertices 0 to n - 1 of a model polygon in order (a
// triangle's fourth lane repeats the first) for an entry that blends no
// second model; `normal` holds its vertices' normals (shade mode 3).
template <bool Numbered>
[[gnu::always_inline]] inline void corner_shades(const model_xform& x, const model_poly& mp, const float (*normal)[4],
                                                 const numbered_poly* np, float sh[4]) {
  const u32 n = mp.n;
  if (Numbered && mp.shade_mode == 3 && np->flat) {
    sh[0] = sh[1] = sh[2] = sh[3] = light_shade(x, normal[0]);
  } else if (mp.shade_mode == 3) {
    sh[0] = light_shade(x, normal[0]);
    for (u32 k = 1; k < 3; ++k) sh[k] = normal[k][3] != 0 ? sh[k - 1] : light_shade(x, normal[k]);
    sh[3] = n == 3 ? sh[0] : normal[3][3] != 0 ? sh[2] : light_shade(x, normal[3]);
  } else {
    for (u32 k = 0; k < 3; ++k) sh[k] = vertex_shade(mp.shade_mode, mp.sw, k, k > 0 ? sh[k - 1] : 0.0f, x);
    sh[3] = n == 3 ? sh[0] : vertex_shade(mp.shade_mode, mp.sw, 3, sh[2], x);
  }
}

// A polygon of 3 or 4 numbered vertices (`corner`) of an entry that blends
// no second model, past back-face culling and with its shades `sh`, as the
// general walk in model_entry makes it, with the vertices in lanes from the
// entry's transformed corners. A polygon that reaches past the near plane is
// left in `in` for model_poly_finish: the return is then true. `ef` holds
// the entry's values in lanes; with `np` (a whole model's polygon) a kept
// polygon's fields come from it and from `ef`.
template <bool Numbered>
[[gnu::always_inline]] inline bool shaded_corner_poly(build_ctx& c, const render_entry& e, int index,
                                                      const model_poly& mp, const u16* corner, const u32* tex,
                                                      float half, float (*in)[PV_COMPONENTS], const numbered_poly* np,
                                                      const entry_fields* ef, const float sh[4]) {
  const u32 n = mp.n, a = mp.a;
  const u32 c0 = corner[0], c1 = corner[1], c2 = corner[2], c3 = corner[Numbered || n == 4 ? 3 : 0];
  const float* X = corner_view[0];
  const float* Y = corner_view[1];
  const float* Z = corner_view[2];
  // Texture coordinates: the vertex's own plus the entry's offsets, then
  // the half texel.
  const __m128i uv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex));
  const __m128 halves = _mm_set1_ps(half);
  const __m128 u =
      _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_and_si128(uv, _mm_set1_epi32(0xFFFF)), ef->tx)), halves);
  const __m128 t = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_srli_epi32(uv, 16), ef->ty)), halves);
  vertex_lanes l{_mm_set_ps(X[c3], X[c2], X[c1], X[c0]),
                 _mm_set_ps(Y[c3], Y[c2], Y[c1], Y[c0]),
                 _mm_set_ps(Z[c3], Z[c2], Z[c1], Z[c0]),
                 u,
                 t,
                 _mm_set_ps(sh[3], sh[2], sh[1], sh[0])};
  if (e.m.mirror) l.x = _mm_xor_ps(l.x, _mm_set1_ps(-0.0f));  // every vertex of these
  const s32 blend = (a >> 10) & 1;
  if (blend && settings.zreject >= 0 && _mm_movemask_ps(_mm_cmplt_ps(l.z, ef->zreject)) != 0) return false;
  if (_mm_movemask_ps(_mm_cmpge_ps(l.z, ef->znear)) != 15) {
    float lanes[6][4];
    const __m128 regs[6] = {l.x, l.y, l.z, l.u, l.v, l.s};
    for (int i = 0; i < 6; ++i) _mm_storeu_ps(lanes[i], regs[i]);
    for (u32 k = 0; k < n; ++k)
      for (int i = 0; i < 6; ++i) in[k][i] = lanes[i][k];
    return true;
  }
  built_poly* poly = &c.f->polys[c.count];
  fetch_store_ahead(poly);
  poly->count = int(n);
  poly->blend = blend;
  float near, far;
  project_lanes(l, n, poly, ef->cam, &near, &far);
  if constexpr (Numbered) {
    s32 zkey;
    if (poly_key(poly, &e, (a >> 8) & 3, mp.depth_word, 17, 0x1FFFF, 0xFFFC0000u, near, far, &zkey)) {
      // What key_poly and keep_model_poly store, sixteen bytes at a time:
      // count, zkey, seq, stencil; cmode, tbase, color, blend; poc, alpha,
      // the viewport's size; its offset, entry, model; then fog.
      poly_keys[c.count] = zkey;
      __m128i* fields = reinterpret_cast<__m128i*>(poly->raw + offsetof(built_poly, count));
      _mm_storeu_si128(fields, _mm_set_epi32(np->stencil, c.count, zkey, s32(n)));
      _mm_storeu_si128(fields + 1, _mm_load_si128(reinterpret_cast<const __m128i*>(np->look)));
      _mm_storeu_si128(fields + 2,
                       _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(np->look + 4)), ef->sizes));
      _mm_storeu_si128(fields + 3, ef->tail);
      poly->fog = np->fog;
      ++c.count;
    }
  } else {
    (void)np;
    if (key_poly(poly, &e, index, c.count, (a >> 8) & 3, mp.depth_word, 17, 0x1FFFF, 0xFFFC0000u, near, far))
      keep_model_poly(c, poly, mp.h, a);
  }
  return false;
}

// shaded_corner_poly with the back-face test and the shades first.
template <bool Numbered>
[[gnu::always_inline]] inline bool corner_poly(build_ctx& c, const render_entry& e, int index, const model_xform& x,
                                               const model_poly& mp, const u16* corner, const u32* tex,
                                               const float (*normal)[4], float half, float (*in)[PV_COMPONENTS],
                                               const numbered_poly* np, const entry_fields* ef) {
  const u32 n = mp.n;
  if (back_facing(mp.a, n, corner[0], corner[1], corner[2], corner[Numbered || n == 4 ? 3 : 0])) return false;
  float sh[4];
  corner_shades<Numbered>(x, mp, normal, np, sh);
  return shaded_corner_poly<Numbered>(c, e, index, mp, corner, tex, half, in, np, ef, sh);
}
#endif

#if defined(__SSE2__) || defined(_M_X64)
// The polygons `np` (n of them) of a whole model for one entry, whose
// numbered vertices' texture coordinates and normals start at `tex` and
// `normal`. Apart from model_entry, whose general walk would keep registers
// from this loop.
[[gnu::noinline]] void whole_model_polys(build_ctx& c, const render_entry& e, int index, const model_xform& x,
                                         const numbered_poly* np, u32 n, const u32* tex, const float (*normal)[4],
                                         const entry_fields& ef) {
  // A block of polygons at a time: first the back-face tests, then the lit
  // shades of the ones that stay, four normals at a time (each shade is the
  // one light_shade gives its normal, and a normal repeated in a polygon
  // has one shade), then the polygons in order.
  constexpr u32 BLOCK = 32;
  float in[MAX_MODEL_VERTS][PV_COMPONENTS];
  for (u32 b = 0; b < n; b += BLOCK) {
    const u32 end = std::min(n, b + BLOCK);
    u32 kept[BLOCK];
    alignas(16) float sh[BLOCK][4];
    s32 lit_at[BLOCK];  // the first of the polygon's shades in lit, -1 when in sh
    bool lit_flat[BLOCK];
    const float* lit_normal[4 * BLOCK + 3];
    alignas(16) float lit[4 * BLOCK + 3];
    u32 n_kept = 0, n_lit = 0;
    // Without a branch on the test, whose outcome follows no pattern.
    for (u32 i = b; i < end; ++i) {
      const numbered_poly& p = np[i];
      kept[n_kept] = i;
      n_kept += back_facing(p.mp.a, p.mp.n, p.corner[0], p.corner[1], p.corner[2], p.corner[3]) ? 0 : 1;
    }
    for (u32 j = 0; j < n_kept; ++j) {
      const numbered_poly& p = np[kept[j]];
      const model_poly& mp = p.mp;
      const float(*nr)[4] = normal + p.ref;
      lit_at[j] = -1;
      if (mp.shade_mode == 3) {
        lit_at[j] = s32(n_lit);
        lit_flat[j] = p.flat;
        lit_normal[n_lit++] = nr[0];
        if (!p.flat) {
          lit_normal[n_lit++] = nr[1];
          lit_normal[n_lit++] = nr[2];
          lit_normal[n_lit++] = nr[mp.n == 4 ? 3 : 0];
        }
      } else {
        corner_shades<true>(x, mp, nr, &p, sh[j]);
      }
    }
    for (u32 k = n_lit; k % 4 != 0; ++k) lit_normal[k] = lit_normal[0];
    for (u32 k = 0; k < n_lit; k += 4) light_shade4(x, lit_normal + k, lit + k);
    for (u32 j = 0; j < n_kept; ++j) {
      const numbered_poly& p = np[kept[j]];
      if (lit_at[j] >= 0) {
        const float* l = lit + lit_at[j];
        if (lit_flat[j])
          sh[j][0] = sh[j][1] = sh[j][2] = sh[j][3] = l[0];
        else
          sh[j][0] = l[0], sh[j][1] = l[1], sh[j][2] = l[2], sh[j][3] = l[3];
      }
      if (shaded_corner_poly<true>(c, e, index, p.mp, p.corner, tex + p.ref, p.half, in, &p, &ef, sh[j]))
        model_poly_finish(c, e, index, p.mp, in);
    }
  }
}
#endif

}  // namespace

void model_entry(build_ctx& c, const render_entry& e, int index, const model_xform& x) {
  const u32 s = ptrom[e.m.model], s2 = ptrom[e.m.model2];
  if (s >= c.limit || s2 >= c.limit) return;
  c.headers_left = MODEL_HEADERS;
  if (store_full(c)) {
    count_rest(c, s, s2, 0);
    return;
  }
  const bool blending = e.m.model2 != 0;
  const float g = float(e.blend_factor) / 16384.0f;
  const float keep_g = 1.0f - g;
  vertex_cache_next();
  const bool half_texel_ok = vdl_game.texel_offset_off == 0;
  const bool uvlog = !c.mid && settings.uvlog_model == long(e.m.model);
  const model_numbering* numbered = blending ? nullptr : model_corners(s, c.limit, c.alpha_color);
  const u16* refs = numbered ? corner_refs + numbered->first_ref : nullptr;
  const u32 n_refs = numbered ? numbered->n_refs : 0;
  const u32* tex = numbered ? ref_tex + numbered->first_ref : nullptr;
  const float(*normal)[4] = numbered ? ref_normal + numbered->first_ref : nullptr;
  if (numbered) transform_corners(x, *numbered);
  float in[MAX_MODEL_VERTS][PV_COMPONENTS];
#if defined(__SSE2__) || defined(_M_X64)
  const entry_fields ef = numbered ? entry_lanes(e, index) : entry_fields{};
  // A whole model whose walk stays within the point-ROM data, the walk
  // budget and the polygon store: the walk below would take its headers one
  // by one and stop at none of them, so its totals are taken at once and
  // only its polygons of 3 or 4 vertices are visited.
  if (numbered && numbered->whole && !uvlog && c.walk_left >= numbered->words &&
      u64(c.count) + numbered->n_headers <= BUILT_MAX_POLYS && s2 + numbered->last_at < c.limit) {
    c.headers_left -= numbered->n_headers;
    c.walk_left -= numbered->words;
    whole_model_polys(c, e, index, x, model_polys + numbered->first_poly, numbered->n_polys, tex, normal, ef);
    return;
  }
#endif
  u32 ref = 0;  // vertices walked so far (polygons of 3 or more)
  u32 m = 0;
  while (s + m < c.limit && s2 + m < c.limit) {
    if (c.walk_left == 0) return;
    if (store_full(c)) {
      count_rest(c, s, s2, m);
      return;
    }
    if (!take_header(c)) return;
    const u32* p = ptrom + s + m;
    model_poly mp;
    const u32 h = mp.h = p[0], a = mp.a = p[1];
    const u32 n = mp.n = (h >> 8) & 15;
    const u32 shade_mode = mp.shade_mode = (h >> 19) & 3;
    const u32 has_depth = (h >> 12) & 1;
    mp.depth_word = has_depth ? p[2] : 0;
    const u32 shade_at = 2 + has_depth;
    const u32 vert_at = shade_at + (shade_mode == 3 ? n : 1);
    mp.sw = p + shade_at;
    const u32 size = vert_at + 3 * n;
    c.walk_left -= std::min<u64>(size, c.walk_left);
    const u32* p2 = ptrom + s2 + m;
    m += size;
    const bool last = (h & 0x10000) != 0;
    if (n < 3) {
      if (last) break;
      continue;
    }
    const float half = (half_texel_ok && !(a & 0x800)) ? 0.5f : 0.0f;
#if defined(__SSE2__) || defined(_M_X64)
    if (!blending && n <= 4 && ref + n <= n_refs && !uvlog) {
      if (corner_poly<false>(c, e, index, x, mp, refs + ref, tex + ref, normal + ref, half, in, nullptr, &ef))
        model_poly_finish(c, e, index, mp, in);
      ref += n;
      if (last) break;
      continue;
    }
#endif
    if (blending) {
      for (u32 k = 0; k < n; ++k) {
        float* v = in[k];
        float v2[3];
        transform(x, p + vert_at + 3 * k, v);
        transform(x, p2 + vert_at + 3 * k, v2);
        for (int i = 0; i < 3; ++i) v[i] = v[i] * keep_g + v2[i] * g;
      }
    } else {
      for (u32 k = 0; k < n; ++k) {
        if (ref + k < n_refs) {
          const u32 corner = refs[ref + k];
          for (int i = 0; i < 3; ++i) in[k][i] = corner_view[i][corner];
        } else {
          transform_cached(x, p + vert_at + 3 * k, in[k]);
        }
      }
      ref += n;
    }
    // Back-face culling on the view-space vertices, before mirroring.
    if ((a & 0x20) && !(det3(in[0], in[1], in[2]) > 0 || (n >= 4 && det3(in[0], in[2], in[3]) > 0))) {
      if (last) break;
      continue;
    }
    const s32 tu = s32(e.tx), tv = s32(e.ty);
    for (u32 k = 0; k < n; ++k) {
      const u32* w = p + vert_at + 3 * k;
      float* v = in[k];
      const u32 tex_u = vertex_tex_u(w), tex_v = vertex_tex_v(w);
      v[CV_U] = float(s32(tex_u) + tu) + half;
      v[CV_V] = float(s32(tex_v) + tv) + half;
      if (uvlog && c.uv_logged < 64) {
        vdl_log("[UV] v%d u %u v %u tx %d ty %d stencil %d\n", c.uv_logged, tex_u, tex_v, tu, tv, int((a >> 11) & 1));
        ++c.uv_logged;
      }
      if (blending && shade_mode == 3) {
        s32 n1[3], n2[3];
        unpack_normal(p[shade_at + k], n1);
        unpack_normal(p2[shade_at + k], n2);
        float nv[3];
        for (int i = 0; i < 3; ++i) nv[i] = float(f2i_trunc(double(float(n1[i]) * keep_g + float(n2[i]) * g)));
        v[CV_S] = light_shade(x, nv);
      } else {
        v[CV_S] = vertex_shade(shade_mode, p + shade_at, k, k > 0 ? in[k - 1][CV_S] : 0.0f, x);
      }
    }
    if (e.m.mirror)
      for (u32 k = 0; k < n && k < 4; ++k) in[k][CV_X] = -in[k][CV_X];
    model_poly_finish(c, e, index, mp, in);
    if (last) break;
  }
}

}  // namespace pbld
