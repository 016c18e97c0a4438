// The software rasteriser: draws a built frame into a 640 x 480 picture of
// 0x00RRGGBB pixels with the board's texture, tile-map, palette, stencil,
// shade, depth-cue, fade, alpha and depth rules. Exact integer colour
// arithmetic, one sample per pixel; it is the reference picture the GPU
// renderer is compared with.
//
// A built frame may come from anywhere (a file, a test): counts and indices
// are bounded, coordinates that are not finite drop their triangle, and
// float-to-integer conversions go through fixed_math.h.
//
// The picture is drawn in horizontal bands, one per helper thread (the
// caller takes the first): every band walks all polygons in draw order over
// its own rows, so each pixel sees exactly the operations of a single pass
// and the picture does not depend on the number of bands.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <SDL.h>
#ifndef _WIN32
#include <pthread.h>
#endif

#include "core/env.h"
#include "core/log.h"
#include "core/screen.h"
#include "video/builder.h"
#include "video/fixed_math.h"
#include "video/render.h"
#include "video/render_roms.h"
#include "video/render_settings.h"
#include "video/soft_raster.h"

namespace {

constexpr u32 NPIX = PIC_W * PIC_H;
constexpr u8 MARK_2D = 4;

// Working buffers, used by one call at a time.
u16 mix[NPIX];   // 2D pens without the opaque bit
u8 prio[NPIX];   // 4 = 2D layer opaque, bit 1 = a polygon drew here
// The near buffer: per pixel the nearest opaque fragment's q, entry id
// (0 = none) and priority group, kept together so that one access reads all.
struct near_px {
  float q;
  u16 id;
  u8 group;
  u8 unused;
};
near_px nb[NPIX];
built_poly drawn[BUILT_MAX_POLYS];  // the frame's polygons in draw order
s32 drawn_count;

// Pixel steps (plus one per row) one picture may spend: some hundred times a
// full screen, far above real frames, so that a frame of thousands of
// screen-filling polygons cannot stall its caller. Shared out among bands.
constexpr s64 FILL_BUDGET = s64(1) << 26;

// One band of picture rows and its own accounting.
struct band {
  s32 y0, y1;
  s64 fill_left;
  s32 skipped;  // polygon draws skipped once the budget was spent
};
constexpr int MAX_BANDS = 4;
band bands[MAX_BANDS];
int band_count;

// Per-frame register record.
struct regs {
  u32 keep, weight;  // fade: keep = 255 when off
  u32 fade[3];
  bool pcol_on;
  u32 pcol[3];
  u32 akeep, aweight, apen;
  bool cue_on;
  u32 fog[3];
  const u8* cue;
  bool depth_on;
  float tol;
};
regs rx;

const u32* picture_palette;
const u16* stencil_words;
u32* fb;

// Debug settings, read once.
struct raster_settings {
  bool loaded = false;
  int seam = 0;  // "VDL_SEAMTEST" 1..3
  long hide_model = -1, only_model = -1, seam_model = -1;
};
raster_settings RS;
std::mutex settings_mu;

long model_setting(const char* name) {
  const char* t = vdl_env(name);
  if (!t) return -1;
  char* end = nullptr;
  const long v = std::strtol(t, &end, 10);
  if (end != t && *end == '\0' && v >= 0 && v <= 0xFFFF) return v;
  vdl_log("[3D] %s=\"%s\" is not a model number; ignored\n", name, t);
  return -1;
}

void load_settings() {
  std::lock_guard<std::mutex> lock(settings_mu);
  if (RS.loaded) return;
  RS = raster_settings{};
  RS.loaded = true;
  if (const char* t = vdl_env("VDL_SEAMTEST")) {
    if (t[0] >= '1' && t[0] <= '3' && t[1] == '\0') RS.seam = t[0] - '0';
    else vdl_log("[3D] VDL_SEAMTEST=\"%s\" is not 1, 2 or 3; ignored\n", t);
  }
  RS.hide_model = model_setting("VDL_HIDEMODEL");
  RS.only_model = model_setting("VDL_ONLYMODEL");
  RS.seam_model = model_setting("VDL_SEAMMODEL");
}

inline u32 ch(u32 c, int shift) { return (c >> shift) & 0xFF; }

// What a triangle needs of its polygon, taken once per polygon.
struct poly_state {
  const built_poly* p;
  band* b;
  s64 dx, dy;        // viewport to picture offset
  s64 win_w, win_h;  // the viewport window, 2 x vp_size
  bool stencil, blend, alpha_mix, fog;
  u32 tbase, bank, cmode;
  u16 id;
  u8 group;
  u8 poc;
  bool seam_pick;    // seam test 3 draws this polygon
};

inline bool stencil_pass(s32 u, s32 v) {
  const u32 w = ((u32(u) >> 4) | (u32(v) * 64)) & 0x1FFFF;
  return (stencil_words[w] >> (15 - (u32(u) & 15))) & 1;
}

inline u32 texel_at(s32 u, s32 v, u32 tbase) {
  const u32 vt = u32(v) + tbase;
  const u32 idx = ((vt * 16) & 0x1FFF00) | ((u32(u) >> 4) & 0xFF);
  const u32 off = tm_decoded[idx];
  const u32 at = tattr_decoded[idx];
  const u32 tv = (at & 1) ? ~vt : vt;
  const u32 tu = (at & 2) ? u32(u) ^ 0xFFFF : u32(u);
  const u32 row = (at & 4) ? tu : tv;
  const u32 col = (at & 4) ? tv : tu;
  return texrom[(off & 0x1FFFFFF) | ((row & 15) << 4) | (col & 15)];
}

inline u32 palette_index(u32 texel, const poly_state& s) {
  u32 idx;
  if (s.cmode & 4) idx = s.bank + 0xEC + ((texel >> (2 * (3 - (s.cmode & 3)))) & 3);
  else if (s.cmode & 2) idx = s.bank + 0xE0 + ((texel >> (4 * (1 - (s.cmode & 1)))) & 15);
  else idx = s.bank + texel;
  return idx & 0x7FFF;
}

// One pixel of the seam tests: geometry only.
void seam_pixel(const poly_state& s, u32 n, s32 u, s32 v) {
  const built_poly& p = *s.p;
  if (s.stencil && !stencil_pass(u, v)) return;
  if (RS.seam == 1) fb[n] = u32(p.zkey) & 0xFFFFFF;
  else if (RS.seam == 2) fb[n] = ((u32(p.zkey) >> 9) & 0xFFF) | ((u32(p.entry) * 4096) & 0xFFF000);
  else if (s.seam_pick) fb[n] = (fb[n] == 0xFF00FF) ? 0x202020 : std::min<u32>(fb[n] & 0xFF, 223) * 0x010101 + 0x202020;
}

// Near pass over one span: the nearest opaque fragment per pixel (q, entry
// id, priority group); the stencil still cuts holes. `at` holds q, u x q and
// v x q at the first pixel centre, `dx` their steps along x.
void near_span(const poly_state& s, u32 n, s32 len, const double* at, const double* dx) {
  double q = at[0];
  if (!s.stencil) {
    for (s32 i = 0; i < len; ++i, ++n, q += dx[0]) {
      const float qf = float(q);
      if (qf > nb[n].q) nb[n] = {qf, s.id, s.group, 0};
    }
    return;
  }
  double uq = at[1], vq = at[2];
  for (s32 i = 0; i < len; ++i, ++n, q += dx[0], uq += dx[1], vq += dx[2]) {
    const double N = 1.0 / q;
    if (!stencil_pass(f2i_trunc(uq * N), f2i_trunc(vq * N))) continue;
    const float qf = float(q);
    if (qf > nb[n].q) nb[n] = {qf, s.id, s.group, 0};
  }
}

// Colour pass over one span; `at` holds q, u x q, v x q and shade x q.
void colour_span(const poly_state& s, u32 n, s32 len, const double* at, const double* dx) {
  double q = at[0], uq = at[1], vq = at[2], sq = at[3];
  const bool depth = rx.depth_on;
  for (s32 i = 0; i < len; ++i, ++n, q += dx[0], uq += dx[1], vq += dx[2], sq += dx[3]) {
    const double N = 1.0 / q;
    const s32 u = f2i_trunc(uq * N), v = f2i_trunc(vq * N);
    if (RS.seam) {
      seam_pixel(s, n, u, v);
      continue;
    }
    if (s.stencil && !stencil_pass(u, v)) continue;
    if (depth) {
      const near_px z = nb[n];
      if (z.id != 0 && z.id != s.id && z.group == s.group && float(q) < z.q * rx.tol) continue;
    }
    s32 shade = f2i_trunc(sq * N);
    shade = shade < 0 ? 0 : (shade > 63 ? 63 : shade);
    const u32 texel = texel_at(u, v, s.tbase);
    const u32 colour = picture_palette[palette_index(texel, s)];
    u32 c[3] = {ch(colour, 16), ch(colour, 8), ch(colour, 0)};
    for (u32& k : c) k = u32(shade) * k / 64;
    if (rx.cue_on && s.fog) {
      const s32 ci = std::clamp<s32>(f2i_trunc(N * 64), 0, 8191);
      const u32 f = rx.cue[ci];
      if (f)
        for (int k = 0; k < 3; ++k) c[k] = ((256 - f) * c[k] + rx.fog[k] * f) >> 8;
    }
    if (rx.pcol_on)
      for (int k = 0; k < 3; ++k) c[k] = (rx.pcol[k] * c[k]) >> 8;
    if (rx.keep != 255)
      for (int k = 0; k < 3; ++k) c[k] = (rx.keep * c[k] + rx.weight * rx.fade[k]) >> 8;
    if (rx.akeep != 255 && (s.alpha_mix || texel == rx.apen)) {
      const u32 d = fb[n];
      const u32 under[3] = {ch(d, 16), ch(d, 8), ch(d, 0)};
      for (int k = 0; k < 3; ++k) c[k] = (rx.akeep * c[k] + rx.aweight * under[k]) >> 8;
    } else if (s.blend) {
      const u32 d = fb[n];
      const u32 under[3] = {ch(d, 16), ch(d, 8), ch(d, 0)};
      for (int k = 0; k < 3; ++k) c[k] = (c[k] + under[k]) >> 1;
    }
    fb[n] = (c[0] << 16) | (c[1] << 8) | c[2];
    prio[n] = u8((prio[n] & ~1u) | s.poc);
  }
}

// Rounding up of a value already clamped to a small range.
inline s32 ceil_small(double x) {
  const s32 i = s32(x);
  return i + (double(i) < x);
}

// Rasterises the triangle of vertices a, b, c of a polygon: pixel centres at
// half-integers; a centre on a left or top edge is drawn, one on a right or
// bottom edge is not. Coordinates are the polygon's viewport coordinates:
// rows are clamped to 0..480 and columns to 0..640 there, then to the
// viewport window (2 vp_size), to the picture and to the band.
template <bool NEAR>
void triangle(const poly_state& s, int a, int b, int c) {
  const built_poly& p = *s.p;
  band& bd = *s.b;
  // Order by screen y (top, middle, bottom).
  const float* t = p.v[a];
  const float* m = p.v[b];
  const float* bt = p.v[c];
  if (m[PV_Y] < t[PV_Y]) std::swap(t, m);
  if (bt[PV_Y] < m[PV_Y]) std::swap(m, bt);
  if (m[PV_Y] < t[PV_Y]) std::swap(t, m);
  const double x0 = t[PV_X], y0 = t[PV_Y];
  const double x1 = bt[PV_X], y1 = bt[PV_Y];
  const double x2 = m[PV_X], y2 = m[PV_Y];
  const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (!(area != 0) || !std::isfinite(area)) return;
  // Rows and columns that may be drawn.
  const double ylo = std::max({0.0, double(-s.dy), double(bd.y0 - s.dy)});
  const double yhi = std::min({480.0, double(s.win_h), double(bd.y1 - s.dy)});
  const double xlo = std::max(0.0, double(-s.dx)), xhi = std::min({640.0, double(s.win_w), double(PIC_W - s.dx)});
  if (!(xlo < xhi) || !(ylo < yhi)) return;
  // Nothing when the triangle lies wholly left or right of the columns.
  if (std::max({x0, x1, x2}) - 0.5 <= xlo || std::min({x0, x1, x2}) - 0.5 >= xhi) return;
  const s32 ys = ceil_small(std::max(ylo, std::min(yhi, y0 - 0.5)));
  const s32 ye = ceil_small(std::max(ylo, std::min(yhi, y1 - 0.5)));
  if (ys >= ye) return;
  const s32 xlo_i = s32(xlo), xhi_i = s32(xhi);
  // Plane gradients of the attributes this pass needs; `c0` is the value
  // extrapolated to column 0 and row 0, so that every row is evaluated
  // directly (the same way whatever band it falls in).
  const int na = NEAR ? (s.stencil ? 3 : 1) : 4;
  double gx[4], gy[4], c0[4];
  const double inv_area = 1.0 / area;
  for (int k = 0; k < na; ++k) {
    const double a0 = t[PV_Q + k], a1 = bt[PV_Q + k], a2 = m[PV_Q + k];
    gx[k] = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) * inv_area;
    gy[k] = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) * inv_area;
    c0[k] = a0 - gx[k] * x0 - gy[k] * y0;
  }
  const double long_slope = (x1 - x0) / (y1 - y0);
  const double top_slope = (y2 != y0) ? (x2 - x0) / (y2 - y0) : 0.0;
  const double bot_slope = (y1 != y2) ? (x1 - x2) / (y1 - y2) : 0.0;
  const bool mid_left = area > 0;
  // Edge positions are clamped just outside the columns that may be drawn.
  const double clo = xlo - 1, chi = xhi + 1;
  for (s32 y = ys; y < ye; ++y) {
    const double yc = double(y) + 0.5;
    const double x_long = x0 + (yc - y0) * long_slope;
    const double x_short = (yc < y2) ? x0 + (yc - y0) * top_slope : x2 + (yc - y2) * bot_slope;
    double xl = mid_left ? x_short : x_long;
    double xr = mid_left ? x_long : x_short;
    xl = std::max(clo, std::min(chi, xl - 0.5));
    xr = std::max(clo, std::min(chi, xr - 0.5));
    const s32 xa = std::max(xlo_i, ceil_small(xl)), xb = std::min(xhi_i, ceil_small(xr));
    --bd.fill_left;
    if (xa < xb) {
      bd.fill_left -= xb - xa;
      double at[4];
      const double xc = double(xa) + 0.5;
      for (int k = 0; k < na; ++k) at[k] = c0[k] + gy[k] * yc + gx[k] * xc;
      const u32 n = u32((s64(y) + s.dy) * PIC_W + (s64(xa) + s.dx));
      if (NEAR) near_span(s, n, xb - xa, at, gx);
      else colour_span(s, n, xb - xa, at, gx);
    }
  }
}

bool skip_model(const built_poly& p) {
  if (RS.hide_model >= 0 && p.model == RS.hide_model) return true;
  if (RS.only_model >= 0 && p.model != RS.only_model) return true;
  return false;
}

// What the bands test before touching a drawn polygon: the picture rows it
// may touch (from its vertices, NaN ignored) and the passes it takes part in.
struct drawn_meta {
  double lo, hi;  // ceil(y - 0.5) + dy of the extreme vertices, before the ceil
  u8 colour;      // drawn in the colour pass
  u8 near;        // drawn in the near pass
};
drawn_meta meta[BUILT_MAX_POLYS];

template <bool NEAR>
void draw_polygon(s32 i, band& bd) {
  const built_poly& p = drawn[i];
  if (bd.fill_left <= 0) {
    ++bd.skipped;
    return;
  }
  poly_state s;
  s.p = &p;
  s.b = &bd;
  s.dx = s64(p.vp_offset_x) - p.vp_size_x + 320;
  s.dy = s64(240) - p.vp_size_y - p.vp_offset_y;
  s.win_w = 2 * s64(p.vp_size_x);
  s.win_h = 2 * s64(p.vp_size_y);
  s.stencil = p.stencil != 0;
  s.blend = p.blend != 0;
  s.alpha_mix = p.alpha != 0;
  s.fog = p.fog != 0;
  s.tbase = u32(p.tbase);
  s.bank = u32(p.color);
  s.cmode = u32(p.cmode) & 7;
  s.id = u16((p.entry & 0x3FFF) + 1);
  s.group = u8(u32(p.zkey) >> 21);
  s.poc = u8(p.poc);
  s.seam_pick = RS.seam_model >= 0 ? p.model == RS.seam_model : (p.blend || p.alpha);
  const int count = std::min(p.count, 8);
  for (int j = 2; j < count; ++j) triangle<NEAR>(s, 0, j - 1, j);
}

// Both passes over one band of rows.
void run_band(band& bd) {
  const bool seam = RS.seam != 0;
  const double y0 = bd.y0, y1 = bd.y1;
  if (rx.depth_on && !seam) {
    const size_t from = size_t(bd.y0) * PIC_W, n = size_t(bd.y1 - bd.y0) * PIC_W;
    std::memset(nb + from, 0, n * sizeof nb[0]);
    for (s32 i = 0; i < drawn_count; ++i)
      if (meta[i].near && meta[i].hi > y0 && meta[i].lo < y1) draw_polygon<true>(i, bd);
  }
  for (s32 i = 0; i < drawn_count; ++i)
    if (meta[i].colour && meta[i].hi > y0 && meta[i].lo < y1) draw_polygon<false>(i, bd);
}

// Polygons are visited in draw order, scattered over the 7.8 MB store:
// fetch a few ahead.
constexpr s32 PREFETCH_AHEAD = 32;
inline void prefetch_poly(const built_frame* f, s32 i, s32 count) {
  if (i >= count) return;
  const u32 k = f->order[i];
  if (k >= u32(count)) return;
  const char* p = reinterpret_cast<const char*>(&f->polys[k]);
  for (int off = 0; off < int(sizeof(built_poly)); off += 64) __builtin_prefetch(p + off);
  __builtin_prefetch(p + sizeof(built_poly) - 1);
}

// Copies the polygons at draw positions from..to-1 into `drawn`, so that the
// passes read them sequentially, with the picture rows each may touch; a
// position whose polygon is not drawn gets a count of 0.
void gather(const built_frame* f, s32 from, s32 to) {
  const s32 count = drawn_count;
  const bool alpha_active = rx.akeep != 255;
  for (s32 i = from; i < to; ++i) {
    prefetch_poly(f, i + PREFETCH_AHEAD, to);
    built_poly& d = drawn[i];
    drawn_meta& mt = meta[i];
    const u32 k = f->order[i];
    if (k >= u32(count) || f->polys[k].count < 3 || skip_model(f->polys[k])) {
      mt.colour = mt.near = 0;
      continue;
    }
    const built_poly& p = f->polys[k];
    std::memcpy(&d, &p, sizeof p);
    const int vc = std::min(p.count, 8);
    double lo = INFINITY, hi = -INFINITY;
    for (int j = 0; j < vc; ++j) {
      const double y = p.v[j][PV_Y];
      if (y < lo) lo = y;
      if (y > hi) hi = y;
    }
    const double dy = double(s64(240) - p.vp_size_y - p.vp_offset_y);
    mt.lo = lo - 0.5 + dy;
    mt.hi = hi - 0.5 + dy;
    mt.colour = 1;
    mt.near = !(p.blend || (p.alpha && alpha_active));
  }
}

// Helper threads for bands 1.. (band 0 runs on the caller), created at the
// first picture and kept for the run. The mutex and condition variable are
// never destroyed: helpers still wait on them when the process exits, and
// destroying a condition variable with waiters blocks.
std::mutex* pool_mu_p = new std::mutex;
std::condition_variable* pool_cv_p = new std::condition_variable;
inline std::mutex& pool_mu() { return *pool_mu_p; }
inline std::condition_variable& pool_cv() { return *pool_cv_p; }
const built_frame* pool_frame;
u64 pool_gen;       // one step per picture
int pool_gathering; // bands still gathering their share of polygons
int pool_busy;      // helper bands still running
bool pool_started;
int pool_helpers;
int bands_wanted = MAX_BANDS;

// One band's share of a picture: a slice of the gather, then (once every
// slice is in) both passes over the band's rows.
void band_job(int index) {
  const s32 n = drawn_count;
  gather(pool_frame, n * index / band_count, n * (index + 1) / band_count);
  {
    std::unique_lock<std::mutex> lock(pool_mu());
    if (--pool_gathering == 0) pool_cv().notify_all();
    else pool_cv().wait(lock, [] { return pool_gathering == 0; });
  }
  run_band(bands[index]);
}

int band_helper(void* data) {
  const int index = int(reinterpret_cast<intptr_t>(data));
  u64 seen = 0;
  std::unique_lock<std::mutex> lock(pool_mu());
  for (;;) {
    pool_cv().wait(lock, [&] { return pool_gen != seen && index < band_count; });
    seen = pool_gen;
    lock.unlock();
    band_job(index);
    lock.lock();
    if (--pool_busy == 0) pool_cv().notify_all();
  }
  return 0;
}

#ifndef _WIN32
// A forked child (a test's death test, say) has none of the helpers: it
// starts afresh, with its synchronisation objects made anew in place (the
// parent's helpers may have held or waited on them at the fork).
void pool_after_fork() {
  new (pool_mu_p) std::mutex;
  new (pool_cv_p) std::condition_variable;
  pool_started = false;
  pool_helpers = 0;
  pool_busy = 0;
}
#endif

void start_pool() {
#ifndef _WIN32
  static bool fork_handler = false;
  if (!fork_handler) pthread_atfork(nullptr, nullptr, pool_after_fork);
  fork_handler = true;
#endif
  const unsigned hw = std::thread::hardware_concurrency();
  const int want = std::clamp(int(hw), 1, MAX_BANDS) - 1;
  for (int i = 1; i <= want; ++i) {
    SDL_Thread* t = SDL_CreateThread(band_helper, "vdl_raster", reinterpret_cast<void*>(intptr_t(i)));
    if (!t) break;
    SDL_DetachThread(t);
    ++pool_helpers;
  }
  pool_started = true;
}

// Draws all polygons of the frame: the bands in parallel, then the
// accounting.
void draw_bands(const built_frame* f) {
  std::unique_lock<std::mutex> lock(pool_mu());
  if (!pool_started) start_pool();
  band_count = std::clamp(bands_wanted, 1, pool_helpers + 1);
  for (int i = 0; i < band_count; ++i) {
    bands[i].y0 = s32(PIC_H) * i / band_count;
    bands[i].y1 = s32(PIC_H) * (i + 1) / band_count;
    bands[i].fill_left = FILL_BUDGET / band_count;
    bands[i].skipped = 0;
  }
  pool_frame = f;
  drawn_count = std::clamp<s32>(f->poly_count, 0, s32(BUILT_MAX_POLYS));
  pool_gathering = band_count;
  pool_busy = band_count - 1;
  ++pool_gen;
  pool_cv().notify_all();
  lock.unlock();
  band_job(0);
  lock.lock();
  pool_cv().wait(lock, [] { return pool_busy == 0; });
  lock.unlock();
  s32 skipped = 0;
  for (int i = 0; i < band_count; ++i) skipped += bands[i].skipped;
  if (skipped) vdl_log("[3D] software picture: fill budget spent, %d polygon draws skipped\n", skipped);
}

}  // namespace

void soft_raster_settings_reload() {
  std::lock_guard<std::mutex> lock(settings_mu);
  RS.loaded = false;
}

void soft_raster_bands(int n) {
  std::lock_guard<std::mutex> lock(pool_mu());
  bands_wanted = std::clamp(n, 1, MAX_BANDS);
}

void vdl_soft_raster(const built_frame* f, u32* picture) {
  load_settings();
  const s32* P = f->params;
  const u32 strength = u32(P[FP_FADE]) & 0xFF;
  const bool fade_on = (P[FP_FADE_MODE] & 1) != 0;
  rx.keep = fade_on ? 255 - strength : 255;
  rx.weight = fade_on ? strength + 1 : 0;
  for (int k = 0; k < 3; ++k) {
    rx.fade[k] = u32(P[FP_FADE_R + k]) & 0xFF;
    rx.pcol[k] = u32(P[FP_PCOL_R + k]) & 0xFF;
    rx.fog[k] = u32(P[FP_FOG_R + k]) & 0xFF;
  }
  rx.pcol_on = rx.pcol[0] || rx.pcol[1] || rx.pcol[2];
  const u32 level = u32(P[FP_ALPHA_LEVEL]) & 0xFF;
  rx.akeep = 255 - level;
  rx.aweight = level + 1;
  rx.apen = u32(P[FP_ALPHA_PEN]) & 0xFF;
  rx.cue_on = P[FP_DEPTH_CUE] != 0;
  rx.cue = f->depth_cue;
  rx.depth_on = vdl_depth_on() != 0;
  rx.tol = vdl_depth_keep();
  picture_palette = f->palette;
  stencil_words = f->k7b3_sram;
  fb = picture;

  const bool seam = RS.seam != 0;
  const bool layer = (P[FP_LAYERS] & 4) != 0;
  const u32 bg = seam ? 0xFF00FF : (u32(P[FP_BACKGROUND]) & 0xFFFFFF);
  std::fill(picture, picture + NPIX, bg);
  std::memset(prio, 0, sizeof prio);
  if (layer && !seam) {
    for (u32 i = 0; i < NPIX; ++i) {
      mix[i] = f->layer2d[i] & 0x7FFF;
      prio[i] = (f->layer2d[i] & 0x8000) ? MARK_2D : 0;
    }
    vdl_text_mix(f, picture, mix, prio, MARK_2D);
  }

  if (texrom && tm_decoded && tattr_decoded) draw_bands(f);
  if (seam) return;

  if (layer) {
    for (u32 i = 0; i < NPIX; ++i)
      if (prio[i] == 6 && !(f->layer2d[i] & 0x8000)) prio[i] = 0;
    vdl_text_mix(f, picture, mix, prio, 6);
  }
  for (u32 i = 0; i < NPIX; ++i) {
    const u32 c = picture[i];
    picture[i] = (u32(f->gamma_r[ch(c, 16)]) << 16) | (u32(f->gamma_g[ch(c, 8)]) << 8) | f->gamma_b[ch(c, 0)];
  }
}
