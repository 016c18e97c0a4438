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
// A picture is drawn in steps that the caller and up to three helper threads
// take in chunks:
// 1. Set-up, in the order of the polygon store (which reads it sequentially):
//    each polygon's state, and for each of its triangles a record with its
//    plane gradients, edges and the picture rows it covers; also the
//    background and the 2D layer's pens and marks, by rows.
// 2. Lists: slices of the draw order list their records by strips of 16
//    picture rows.
// 3. Strips: for each strip the first pass walks its records in draw order
//    over the strip's rows, keeps the spans it finds and draws the near
//    pass; the colour pass draws the kept spans; then the strip's rows get
//    their 2D marks settled and their gamma. A strip's pixels stay in the
//    cache through all of it.
// Every pixel sees exactly the operations of a single pass over the whole
// picture, and each row is evaluated directly from its record (never
// stepped from a row above), so the picture does not depend on the strips
// or on the number of threads.
#include <algorithm>
#include <atomic>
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
u16 mix[NPIX];  // 2D pens without the opaque bit
u8 prio[NPIX];  // 4 = 2D layer opaque, bit 1 = a polygon drew here
// The near buffer: per pixel the nearest opaque fragment's q, entry id
// (0 = none) and priority group, kept together so that one access reads all.
struct near_px {
  float q;
  u16 id;
  u8 group;
  u8 unused;
};
near_px nb[NPIX];

// Strips of picture rows, the unit of work of the drawing step.
constexpr s32 STRIP_ROWS = 16;
constexpr s32 STRIPS = s32(PIC_H) / STRIP_ROWS;
static_assert(STRIPS * STRIP_ROWS == s32(PIC_H));

// Pixel steps (plus one per row) one picture may spend: some hundred times a
// full screen, far above real frames, so that a frame of thousands of
// screen-filling polygons cannot stall its caller. Shared out equally among
// the strips, so that what is drawn never depends on the number of threads.
constexpr s64 FILL_BUDGET = s64(1) << 26;
constexpr s64 STRIP_BUDGET = FILL_BUDGET / STRIPS;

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
    if (t[0] >= '1' && t[0] <= '3' && t[1] == '\0')
      RS.seam = t[0] - '0';
    else
      vdl_log("[3D] VDL_SEAMTEST=\"%s\" is not 1, 2 or 3; ignored\n", t);
  }
  RS.hide_model = model_setting("VDL_HIDEMODEL");
  RS.only_model = model_setting("VDL_ONLYMODEL");
  RS.seam_model = model_setting("VDL_SEAMMODEL");
}

inline u32 ch(u32 c, int shift) { return (c >> shift) & 0xFF; }

// ------------------------------------------------------------ the records

// What the spans need of a drawn polygon.
enum : u8 { PS_STENCIL = 1, PS_BLEND = 2, PS_ALPHA = 4, PS_FOG = 8, PS_SEAM_PICK = 16, PS_NEAR = 32 };
struct poly_state {
  u32 tbase;
  u32 pen_base;    // colour bank plus the colour mode's first pen
  u32 seam_value;  // the pixel value of seam tests 1 and 2
  u16 id;
  u8 group;
  u8 poc;
  u8 pen_shift, pen_mask;  // the colour mode's pen within the texel
  u8 flags;
  u8 kind;  // the colour span this polygon takes (index of colour_by_kind)
};

// One triangle, set up: the plane of each attribute (q, u x q, v x q and
// shade x q) by its value at column 0 and row 0 and its steps along x and y,
// the edges, the rows and columns it may touch, and its polygon's state.
// Coordinates are the polygon's viewport coordinates; `dx`, `dy` move them
// into the picture.
struct alignas(64) tri_rec {
  double c0[4], gx[4], gy[4];
  double long_slope, top_slope, bot_slope;
  float x0, y0, x2, y2;  // top and middle vertex
  poly_state s;
  s32 poly;  // index in the polygon store
  s16 dx, dy;
  s16 xlo, xhi;  // columns that may be drawn (viewport coordinates)
  s16 py0, py1;  // picture rows covered, py0 .. py1 - 1
  u8 mid_left;   // the middle vertex lies left of the long edge
};
static_assert(sizeof(tri_rec) == 192);
constexpr u32 MAX_TRIS = BUILT_MAX_POLYS * 6;
tri_rec recs[MAX_TRIS];
// Per record its rows again, compact for the strips' look-ups.
struct row_span {
  s16 py0, py1;
};
row_span rec_rows[MAX_TRIS];
// Per polygon of the store its first record and number of records.
u32 rec_first[BUILT_MAX_POLYS];
u8 rec_count[BUILT_MAX_POLYS];

// Strip lists, made for slices (chunks) of the draw order. An entry is a
// record with its place in the draw order (draw position x 8 + triangle) in
// the high half, so that lists merge by comparing entries. A record covering
// at most LIST_SPAN strips is listed in each of them, in its chunk's part of
// `strip_lists`; larger ones go into the chunk's part of `big_lists`, which
// every strip merges with its own.
constexpr s32 LIST_SPAN = 4;
constexpr s32 BIN_CHUNKS = 8;
u64 strip_lists[MAX_TRIS * LIST_SPAN];
u64 big_lists[MAX_TRIS];
struct chunk_lists {
  u32 start[STRIPS], count[STRIPS];
  u32 big_start, big_count;
};
chunk_lists lists[BIN_CHUNKS];

// The threads drawing the current picture (the caller is worker 0), and
// each worker's list of the records of the strip it draws, in draw order.
constexpr int MAX_BANDS = 4;
int worker_count;
u32 strip_recs[MAX_BANDS][MAX_TRIS];

// What a strip spent and skipped.
struct strip_account {
  s64 fill_left;
  s32 skipped;  // polygon draws skipped once the budget was spent
  s32 last_skipped;
  bool over_2d;  // a polygon covered an opaque 2D pixel (mark 6)
};
strip_account accounts[STRIPS];

// ------------------------------------------------------------ pixels

inline bool stencil_pass(s32 u, s32 v) {
  const u32 w = ((u32(u) >> 4) | (u32(v) * 64)) & 0x1FFFF;
  return (stencil_words[w] >> (15 - (u32(u) & 15))) & 1;
}

inline u32 texel_at(s32 u, s32 v, u32 tbase, const u32* map = tm_decoded, const u8* attr = tattr_decoded,
                    const u8* tex = texrom) {
  const u32 vt = u32(v) + tbase;
  const u32 idx = ((vt * 16) & 0x1FFF00) | ((u32(u) >> 4) & 0xFF);
  const u32 off = map[idx];
  const u32 at = attr[idx];
  const u32 tv = (at & 1) ? ~vt : vt;
  const u32 tu = (at & 2) ? u32(u) ^ 0xFFFF : u32(u);
  const u32 row = (at & 4) ? tu : tv;
  const u32 col = (at & 4) ? tv : tu;
  return tex[(off & 0x1FFFFFF) | ((row & 15) << 4) | (col & 15)];
}

// The palette index of a texel: 2-bit pens from +0xEC, 4-bit pens from
// +0xE0, else the 8-bit texel, plus the colour bank.
inline u32 palette_index(u32 texel, u32 pen_base, u32 pen_shift, u32 pen_mask) {
  return (pen_base + ((texel >> pen_shift) & pen_mask)) & 0x7FFF;
}

// Near pass over one span: the nearest opaque fragment per pixel (q, entry
// id, priority group); the stencil still cuts holes. `at` holds q, u x q and
// v x q at the first pixel centre, `dx` their steps along x.
template <bool STENCIL>
void near_span(const poly_state& s, u32 n, s32 len, const double* at, const double* dx) {
  const near_px mine = {0, s.id, s.group, 0};
  near_px* const near = nb;
  double q = at[0];
  const double dq = dx[0];
  if (!STENCIL) {
    for (s32 i = 0; i < len; ++i, ++n, q += dq) {
      const float qf = float(q);
      if (qf > near[n].q) near[n] = {qf, mine.id, mine.group, 0};
    }
    return;
  }
  double uq = at[1], vq = at[2];
  const double du = dx[1], dv = dx[2];
  for (s32 i = 0; i < len; ++i, ++n, q += dq, uq += du, vq += dv) {
    const double N = 1.0 / q;
    if (!stencil_pass(f2i_trunc(uq * N), f2i_trunc(vq * N))) continue;
    const float qf = float(q);
    if (qf > near[n].q) near[n] = {qf, mine.id, mine.group, 0};
  }
}

// One span of the seam tests: geometry only.
void seam_span(const poly_state& s, u32 n, s32 len, const double* at, const double* dx) {
  double q = at[0], uq = at[1], vq = at[2];
  const bool stencil = (s.flags & PS_STENCIL) != 0;
  for (s32 i = 0; i < len; ++i, ++n, q += dx[0], uq += dx[1], vq += dx[2]) {
    const double N = 1.0 / q;
    const s32 u = f2i_trunc(uq * N), v = f2i_trunc(vq * N);
    if (stencil && !stencil_pass(u, v)) continue;
    if (RS.seam != 3)
      fb[n] = s.seam_value;
    else if (s.flags & PS_SEAM_PICK)
      fb[n] = (fb[n] == 0xFF00FF) ? 0x202020 : std::min<u32>(fb[n] & 0xFF, 223) * 0x010101 + 0x202020;
  }
}

// How a colour pixel mixes with the pixel under it.
enum mix_mode { MIX_NONE, MIX_HALF, MIX_ALPHA, MIX_PEN_NONE, MIX_PEN_HALF };

// The channel steps after the shade that only some frames take (depth cue,
// polygon colour, fade), on a 0x00RRGGBB colour; `f` is the depth-cue
// weight (0: none).
inline u32 colour_effects(u32 colour, u32 f) {
  u32 c[3] = {ch(colour, 16), ch(colour, 8), ch(colour, 0)};
  if (f)
    for (int k = 0; k < 3; ++k) c[k] = ((256 - f) * c[k] + rx.fog[k] * f) >> 8;
  if (rx.pcol_on)
    for (int k = 0; k < 3; ++k) c[k] = (rx.pcol[k] * c[k]) >> 8;
  if (rx.keep != 255)
    for (int k = 0; k < 3; ++k) c[k] = (rx.keep * c[k] + rx.weight * rx.fade[k]) >> 8;
  return (c[0] << 16) | (c[1] << 8) | c[2];
}

// Colour pass over one span; `at` holds q, u x q, v x q and shade x q.
// Channels are worked on together where no channel can carry into the next:
// the shade (at most 63 x 255 per channel, in 16-bit fields) and the halving
// of a blend.
template <bool STENCIL, bool DEPTH, int MIX>
void colour_span(const poly_state& s, u32 n, s32 len, const double* at, const double* dx) {
  double q = at[0], uq = at[1], vq = at[2], sq = at[3];
  const double dq = dx[0], du = dx[1], dv = dx[2], ds = dx[3];
  const bool cue = rx.cue_on && (s.flags & PS_FOG);
  const bool effects = cue || rx.pcol_on || rx.keep != 255;
  // Everything the pixels read is held in locals: the stores to the byte
  // map of marks could otherwise alias any of it.
  const float tol = rx.tol;
  const u16 id = s.id;
  const u8 group = s.group, poc = s.poc;
  const u32 tbase = s.tbase, pen_base = s.pen_base, pen_shift = s.pen_shift, pen_mask = s.pen_mask;
  const u32* const palette = picture_palette;
  const u32* const map = tm_decoded;
  const u8* const attr = tattr_decoded;
  const u8* const tex = texrom;
  const near_px* const near = nb;
  u32* const out = fb;
  u8* const marks = prio;
  for (s32 i = 0; i < len; ++i, ++n, q += dq, uq += du, vq += dv, sq += ds) {
    // The depth test needs only q: it goes first (the stencil's test is the
    // other way to drop the pixel, so their order does not matter).
    if (DEPTH) {
      const near_px z = near[n];
      if (z.id != 0 && z.id != id && z.group == group && float(q) < z.q * tol) continue;
    }
    const double N = 1.0 / q;
    const s32 u = f2i_trunc(uq * N), v = f2i_trunc(vq * N);
    if (STENCIL && !stencil_pass(u, v)) continue;
    s32 shade = f2i_trunc(sq * N);
    shade = shade < 0 ? 0 : (shade > 63 ? 63 : shade);
    const u32 texel = texel_at(u, v, tbase, map, attr, tex);
    const u32 colour = palette[palette_index(texel, pen_base, pen_shift, pen_mask)];
    u32 c = ((((colour & 0xFF00FF) * u32(shade)) >> 6) & 0xFF00FF) | ((((colour & 0xFF00) * u32(shade)) >> 6) & 0xFF00);
    if (effects) {
      u32 f = 0;
      if (cue) f = rx.cue[std::clamp<s32>(f2i_trunc(N * 64), 0, 8191)];
      c = colour_effects(c, f);
    }
    const bool alpha = MIX == MIX_ALPHA || ((MIX == MIX_PEN_NONE || MIX == MIX_PEN_HALF) && texel == rx.apen);
    if (alpha) {
      const u32 d = out[n];
      u32 m[3];
      for (int k = 0; k < 3; ++k) m[k] = (rx.akeep * ch(c, 16 - 8 * k) + rx.aweight * ch(d, 16 - 8 * k)) >> 8;
      c = (m[0] << 16) | (m[1] << 8) | m[2];
    } else if (MIX == MIX_HALF || MIX == MIX_PEN_HALF) {
      const u32 d = out[n];
      c = (c & d) + (((c ^ d) & 0xFEFEFE) >> 1);
    }
    out[n] = c;
    marks[n] = u8((marks[n] & ~1u) | poc);
  }
}

// Rounding up of a value already clamped to a small range.
inline s32 ceil_small(double x) {
  const s32 i = s32(x);
  return i + (double(i) < x);
}

// The rows of one record within picture rows y0 .. y1 - 1: pixel centres at
// half-integers; a centre on a left or top edge is drawn, one on a right or
// bottom edge is not. Each row's span is clamped to the record's columns and
// its attributes evaluated from the planes at the span's first pixel.
using span_fn = void (*)(const poly_state&, u32, s32, const double*, const double*);
template <span_fn SPAN>
void rows(const tri_rec& r, const poly_state& s, s32 y0, s32 y1, strip_account& acc) {
  const s32 ys = std::max<s32>(r.py0, y0) - r.dy, ye = std::min<s32>(r.py1, y1) - r.dy;
  const double x0 = r.x0, ty0 = r.y0, x2 = r.x2, y2 = r.y2;
  const double clo = double(r.xlo) - 1, chi = double(r.xhi) + 1;
  const s32 xlo_i = r.xlo, xhi_i = r.xhi;
  for (s32 y = ys; y < ye; ++y) {
    const double yc = double(y) + 0.5;
    const double x_long = x0 + (yc - ty0) * r.long_slope;
    const double x_short = (yc < y2) ? x0 + (yc - ty0) * r.top_slope : x2 + (yc - y2) * r.bot_slope;
    double xl = r.mid_left ? x_short : x_long;
    double xr = r.mid_left ? x_long : x_short;
    xl = std::max(clo, std::min(chi, xl - 0.5));
    xr = std::max(clo, std::min(chi, xr - 0.5));
    const s32 xa = std::max(xlo_i, ceil_small(xl)), xb = std::min(xhi_i, ceil_small(xr));
    --acc.fill_left;
    if (xa < xb) {
      acc.fill_left -= xb - xa;
      double at[4];
      const double xc = double(xa) + 0.5;
      for (int k = 0; k < 4; ++k) at[k] = r.c0[k] + r.gy[k] * yc + r.gx[k] * xc;
      const u32 n = u32((y + r.dy) * s32(PIC_W) + xa + r.dx);
      SPAN(s, n, xb - xa, at, r.gx);
    }
  }
}

// The colour pass's row walkers by polygon kind: mixing mode + 5 x depth
// test + 10 x stencil.
using rows_fn = void (*)(const tri_rec&, const poly_state&, s32, s32, strip_account&);
template <bool STENCIL, bool DEPTH, int MIX>
constexpr rows_fn colour_rows = rows<colour_span<STENCIL, DEPTH, MIX>>;
template <bool STENCIL, bool DEPTH>
constexpr rows_fn kinds5[5] = {colour_rows<STENCIL, DEPTH, MIX_NONE>, colour_rows<STENCIL, DEPTH, MIX_HALF>,
                               colour_rows<STENCIL, DEPTH, MIX_ALPHA>, colour_rows<STENCIL, DEPTH, MIX_PEN_NONE>,
                               colour_rows<STENCIL, DEPTH, MIX_PEN_HALF>};
struct colour_table {
  rows_fn fn[20];
  constexpr colour_table() : fn() {
    for (int m = 0; m < 5; ++m) {
      fn[m] = kinds5<false, false>[m];
      fn[m + 5] = kinds5<false, true>[m];
      fn[m + 10] = kinds5<true, false>[m];
      fn[m + 15] = kinds5<true, true>[m];
    }
  }
};
constexpr colour_table colour_by_kind;

// ------------------------------------------------------------ set-up

bool skip_model(const built_poly& p) {
  if (RS.hide_model >= 0 && p.model == RS.hide_model) return true;
  if (RS.only_model >= 0 && p.model != RS.only_model) return true;
  return false;
}

// The part of a polygon its triangles share.
struct poly_frame {
  s64 dx, dy;       // viewport to picture offset
  double ylo, yhi;  // rows that may be drawn (viewport coordinates)
  double xlo, xhi;  // columns that may be drawn
};

// Sets up the triangle of vertices a, b, c of a polygon into `r`; returns
// false when it draws nothing (zero or non-finite area, no column or row).
bool set_up(const built_poly& p, const poly_frame& pf, int a, int b, int c, tri_rec& r) {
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
  if (!(area != 0) || !std::isfinite(area)) return false;
  const double xlo = pf.xlo, xhi = pf.xhi, ylo = pf.ylo, yhi = pf.yhi;
  // Nothing when the triangle lies wholly left or right of the columns.
  if (std::max({x0, x1, x2}) - 0.5 <= xlo || std::min({x0, x1, x2}) - 0.5 >= xhi) return false;
  const s32 ys = ceil_small(std::max(ylo, std::min(yhi, y0 - 0.5)));
  const s32 ye = ceil_small(std::max(ylo, std::min(yhi, y1 - 0.5)));
  if (ys >= ye) return false;
  // Plane gradients; `c0` is the value extrapolated to column 0 and row 0,
  // so that every row is evaluated directly.
  const double inv_area = 1.0 / area;
  for (int k = 0; k < 4; ++k) {
    const double a0 = t[PV_Q + k], a1 = bt[PV_Q + k], a2 = m[PV_Q + k];
    r.gx[k] = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) * inv_area;
    r.gy[k] = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) * inv_area;
    r.c0[k] = a0 - r.gx[k] * x0 - r.gy[k] * y0;
  }
  r.long_slope = (x1 - x0) / (y1 - y0);
  r.top_slope = (y2 != y0) ? (x2 - x0) / (y2 - y0) : 0.0;
  r.bot_slope = (y1 != y2) ? (x1 - x2) / (y1 - y2) : 0.0;
  r.mid_left = area > 0;
  r.x0 = t[PV_X];
  r.y0 = t[PV_Y];
  r.x2 = m[PV_X];
  r.y2 = m[PV_Y];
  r.dx = s16(pf.dx);
  r.dy = s16(pf.dy);
  r.xlo = s16(xlo);
  r.xhi = s16(xhi);
  r.py0 = s16(ys + pf.dy);
  r.py1 = s16(ye + pf.dy);
  return true;
}

s32 drawn_count;

// Sets up the polygons from..to-1 of the store (in store order, which reads
// it sequentially), their records from recs[6 x from] on.
void set_up_slice(const built_frame* f, s32 from, s32 to) {
  const bool alpha_active = rx.akeep != 255;
  const bool seam = RS.seam != 0;
  const bool depth = rx.depth_on && !seam;
  u32 out = 6 * u32(from);
  for (s32 k = from; k < to; ++k) {
    rec_first[k] = out;
    rec_count[k] = 0;
    const built_poly& p = f->polys[k];
    if (p.count < 3 || skip_model(p)) continue;
    poly_frame pf;
    pf.dx = s64(p.vp_offset_x) - p.vp_size_x + 320;
    pf.dy = s64(240) - p.vp_size_y - p.vp_offset_y;
    const s64 win_w = 2 * s64(p.vp_size_x), win_h = 2 * s64(p.vp_size_y);
    pf.ylo = std::max(0.0, double(-pf.dy));
    pf.yhi = std::min({480.0, double(win_h), double(s64(PIC_H) - pf.dy)});
    pf.xlo = std::max(0.0, double(-pf.dx));
    pf.xhi = std::min({640.0, double(win_w), double(s64(PIC_W) - pf.dx)});
    if (!(pf.xlo < pf.xhi) || !(pf.ylo < pf.yhi)) continue;
    poly_state s;
    u8 flags = 0;
    if (p.stencil) flags |= PS_STENCIL;
    if (p.blend) flags |= PS_BLEND;
    if (p.alpha) flags |= PS_ALPHA;
    if (p.fog) flags |= PS_FOG;
    if (RS.seam_model >= 0 ? p.model == RS.seam_model : (p.blend || p.alpha)) flags |= PS_SEAM_PICK;
    if (!(p.blend || (p.alpha && alpha_active))) flags |= PS_NEAR;
    s.flags = flags;
    s.tbase = u32(p.tbase);
    const u32 cmode = u32(p.cmode) & 7;
    if (cmode & 4) {
      s.pen_base = u32(p.color) + 0xEC;
      s.pen_shift = u8(2 * (3 - (cmode & 3)));
      s.pen_mask = 3;
    } else if (cmode & 2) {
      s.pen_base = u32(p.color) + 0xE0;
      s.pen_shift = u8(4 * (1 - (cmode & 1)));
      s.pen_mask = 15;
    } else {
      s.pen_base = u32(p.color);
      s.pen_shift = 0;
      s.pen_mask = 0xFF;
    }
    s.id = u16((p.entry & 0x3FFF) + 1);
    s.group = u8(u32(p.zkey) >> 21);
    s.poc = u8(p.poc);
    s.seam_value =
        RS.seam == 1 ? u32(p.zkey) & 0xFFFFFF : ((u32(p.zkey) >> 9) & 0xFFF) | ((u32(p.entry) * 4096) & 0xFFF000);
    int mixing;
    if (alpha_active && p.alpha)
      mixing = MIX_ALPHA;
    else if (alpha_active)
      mixing = p.blend ? MIX_PEN_HALF : MIX_PEN_NONE;
    else
      mixing = p.blend ? MIX_HALF : MIX_NONE;
    s.kind = u8(mixing + (depth ? 5 : 0) + (p.stencil ? 10 : 0));
    const int vc = std::min(p.count, 8);
    for (int j = 2; j < vc; ++j) {
      tri_rec& r = recs[out];
      if (set_up(p, pf, 0, j - 1, j, r)) {
        r.s = s;
        r.poly = k;
        rec_rows[out] = {r.py0, r.py1};
        ++out;
      }
    }
    rec_count[k] = u8(out - rec_first[k]);
  }
}

// ------------------------------------------------------------ binning

inline s32 strip_of(s32 row) { return row / STRIP_ROWS; }

// Lists the records of the polygons at draw positions from..to-1 by strip,
// as chunk `c`'s lists.
void bin_slice(const built_frame* f, int c, s32 from, s32 to) {
  const s32 count = drawn_count;
  chunk_lists& L = lists[c];
  u32 n[STRIPS] = {};
  u32 big = 6 * u32(from);
  L.big_start = big;
  for (s32 i = from; i < to; ++i) {
    const u32 k = f->order[i];
    if (k >= u32(count)) continue;
    const u32 first = rec_first[k], recs_n = rec_count[k];
    for (u32 j = 0; j < recs_n; ++j) {
      const s32 s0 = strip_of(rec_rows[first + j].py0), s1 = strip_of(rec_rows[first + j].py1 - 1);
      if (s1 - s0 < LIST_SPAN)
        for (s32 s = s0; s <= s1; ++s) ++n[s];
      else
        big_lists[big++] = u64(u32(i) * 8 + j) << 32 | (first + j);
    }
  }
  L.big_count = big - L.big_start;
  u32 at = u32(LIST_SPAN) * 6 * u32(from);
  for (s32 s = 0; s < STRIPS; ++s) {
    L.start[s] = at;
    L.count[s] = 0;
    at += n[s];
  }
  for (s32 i = from; i < to; ++i) {
    const u32 k = f->order[i];
    if (k >= u32(count)) continue;
    const u32 first = rec_first[k], recs_n = rec_count[k];
    for (u32 j = 0; j < recs_n; ++j) {
      const s32 s0 = strip_of(rec_rows[first + j].py0), s1 = strip_of(rec_rows[first + j].py1 - 1);
      if (s1 - s0 < LIST_SPAN) {
        const u64 e = u64(u32(i) * 8 + j) << 32 | (first + j);
        for (s32 s = s0; s <= s1; ++s) strip_lists[L.start[s] + L.count[s]++] = e;
      }
    }
  }
}

// ------------------------------------------------------------ strips

// The records of strip `k` in draw order, into `out`: each chunk's list
// merged with its large records that reach the strip. Returns their number.
u32 strip_records(s32 k, u32* out) {
  const s16 y0 = s16(k * STRIP_ROWS), y1 = s16(y0 + STRIP_ROWS);
  u32 n = 0;
  for (int c = 0; c < BIN_CHUNKS; ++c) {
    const chunk_lists& L = lists[c];
    const u64* own = strip_lists + L.start[k];
    const u64* own_end = own + L.count[k];
    const u64* big = big_lists + L.big_start;
    const u64* big_end = big + L.big_count;
    if (big == big_end) {
      for (; own != own_end; ++own) out[n++] = u32(*own);
      continue;
    }
    for (;;) {
      while (big != big_end && !(rec_rows[u32(*big)].py0 < y1 && rec_rows[u32(*big)].py1 > y0)) ++big;
      if (own != own_end && (big == big_end || *own < *big))
        out[n++] = u32(*own++);
      else if (big != big_end)
        out[n++] = u32(*big++);
      else
        break;
    }
  }
  return n;
}

// ------------------------------------------------------------ picture

const built_frame* frame;
bool layer_on;  // the 2D layer is drawn (and no seam test runs)

// Picture rows y0..y1-1 before the polygons: the background, and the 2D
// layer's pens and marks.
void start_rows(s32 y0, s32 y1) {
  const u32 from = u32(y0) * PIC_W, to = u32(y1) * PIC_W;
  const u32 bg = RS.seam ? 0xFF00FF : (u32(frame->params[FP_BACKGROUND]) & 0xFFFFFF);
  std::fill(fb + from, fb + to, bg);
  if (layer_on) {
    const u16* pens = frame->layer2d;
    u32 i = from;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i low = _mm_set1_epi16(0x7FFF), mark = _mm_set1_epi8(MARK_2D);
    for (; i + 16 <= to; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pens + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pens + i + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + i), _mm_and_si128(a, low));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + i + 8), _mm_and_si128(b, low));
      // The high bytes' sign: 0xFF where the opaque bit is set.
      const __m128i opaque = _mm_packs_epi16(_mm_srai_epi16(a, 15), _mm_srai_epi16(b, 15));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(prio + i), _mm_and_si128(opaque, mark));
    }
#endif
    for (; i < to; ++i) {
      mix[i] = pens[i] & 0x7FFF;
      prio[i] = (pens[i] & 0x8000) ? MARK_2D : 0;
    }
  } else {
    std::memset(prio + from, 0, to - from);
  }
}

inline u32 gamma(u32 c) {
  return (u32(frame->gamma_r[ch(c, 16)]) << 16) | (u32(frame->gamma_g[ch(c, 8)]) << 8) | frame->gamma_b[ch(c, 0)];
}

// Picture rows y0..y1-1 after the polygons: a polygon pixel over the 2D
// layer keeps mark 6 only where the 2D pen is opaque (the 2D layer is drawn
// over it again), and every pixel but those goes through the gamma tables.
void finish_rows(s32 y0, s32 y1, strip_account& acc) {
  const u32 from = u32(y0) * PIC_W, to = u32(y1) * PIC_W;
  acc.over_2d = false;
  if (layer_on) {
    for (u32 i = from; i < to; ++i) {
      if (prio[i] == 6) {
        if (frame->layer2d[i] & 0x8000) {
          acc.over_2d = true;
          continue;
        }
        prio[i] = 0;
      }
      fb[i] = gamma(fb[i]);
    }
  } else {
    for (u32 i = from; i < to; ++i) fb[i] = gamma(fb[i]);
  }
}

// Counts a skipped draw once per polygon.
inline bool out_of_budget(strip_account& acc, s32 poly) {
  if (acc.fill_left > 0) return false;
  if (acc.last_skipped != poly) ++acc.skipped;
  acc.last_skipped = poly;
  return true;
}

// Records are visited in draw order, scattered over the record store: fetch
// a few ahead.
constexpr u32 PREFETCH_AHEAD = 8;
inline void prefetch_rec(const u32* list, u32 j, u32 n) {
  if (j >= n) return;
  const char* p = reinterpret_cast<const char*>(&recs[list[j]]);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
}

// The spans of a strip, found once by the first pass and drawn again by the
// colour pass: the attributes at the first pixel, the pixels and the record.
struct span_rec {
  double at[4];
  u32 n;
  s32 len;
  u32 rec;
  u32 unused;
};
constexpr u32 SPAN_CAP = 16384;
span_rec spans[MAX_BANDS][SPAN_CAP];

// The colour spans by polygon kind.
struct colour_span_table {
  span_fn fn[20];
  constexpr colour_span_table() : fn() {
    constexpr span_fn none[4] = {colour_span<false, false, MIX_NONE>, colour_span<false, true, MIX_NONE>,
                                 colour_span<true, false, MIX_NONE>, colour_span<true, true, MIX_NONE>};
    constexpr span_fn half[4] = {colour_span<false, false, MIX_HALF>, colour_span<false, true, MIX_HALF>,
                                 colour_span<true, false, MIX_HALF>, colour_span<true, true, MIX_HALF>};
    constexpr span_fn alpha[4] = {colour_span<false, false, MIX_ALPHA>, colour_span<false, true, MIX_ALPHA>,
                                  colour_span<true, false, MIX_ALPHA>, colour_span<true, true, MIX_ALPHA>};
    constexpr span_fn pen_none[4] = {colour_span<false, false, MIX_PEN_NONE>, colour_span<false, true, MIX_PEN_NONE>,
                                     colour_span<true, false, MIX_PEN_NONE>, colour_span<true, true, MIX_PEN_NONE>};
    constexpr span_fn pen_half[4] = {colour_span<false, false, MIX_PEN_HALF>, colour_span<false, true, MIX_PEN_HALF>,
                                     colour_span<true, false, MIX_PEN_HALF>, colour_span<true, true, MIX_PEN_HALF>};
    for (int v = 0; v < 4; ++v) {
      const int at = (v & 1) * 5 + (v >> 1) * 10;
      fn[at + MIX_NONE] = none[v];
      fn[at + MIX_HALF] = half[v];
      fn[at + MIX_ALPHA] = alpha[v];
      fn[at + MIX_PEN_NONE] = pen_none[v];
      fn[at + MIX_PEN_HALF] = pen_half[v];
    }
  }
};
constexpr colour_span_table colour_span_by_kind;

// The rows of a record within the strip's rows y0..y1-1 (as `rows`), each
// span kept in `out` and, with NEAR, drawn by the near pass. What the rows
// read of the record is held in locals: the span and near-buffer stores
// could otherwise alias it.
template <bool NEAR, bool STENCIL>
span_rec* keep_rows(const tri_rec& r, u32 rec, s32 y0, s32 y1, strip_account& acc, span_rec* out) {
  const s32 ys = std::max<s32>(r.py0, y0) - r.dy, ye = std::min<s32>(r.py1, y1) - r.dy;
  const double x0 = r.x0, ty0 = r.y0, x2 = r.x2, y2 = r.y2;
  const double long_slope = r.long_slope, top_slope = r.top_slope, bot_slope = r.bot_slope;
  const double clo = double(r.xlo) - 1, chi = double(r.xhi) + 1;
  const s32 xlo_i = r.xlo, xhi_i = r.xhi;
  const s32 row_at = r.dy * s32(PIC_W) + r.dx;
  const bool mid_left = r.mid_left;
  double c0[4], gx[4], gy[4];
  for (int k = 0; k < 4; ++k) c0[k] = r.c0[k], gx[k] = r.gx[k], gy[k] = r.gy[k];
  const poly_state s = r.s;
  s64 fill_left = acc.fill_left;
  for (s32 y = ys; y < ye; ++y) {
    const double yc = double(y) + 0.5;
    const double x_long = x0 + (yc - ty0) * long_slope;
    const double x_short = (yc < y2) ? x0 + (yc - ty0) * top_slope : x2 + (yc - y2) * bot_slope;
    double xl = mid_left ? x_short : x_long;
    double xr = mid_left ? x_long : x_short;
    xl = std::max(clo, std::min(chi, xl - 0.5));
    xr = std::max(clo, std::min(chi, xr - 0.5));
    const s32 xa = std::max(xlo_i, ceil_small(xl)), xb = std::min(xhi_i, ceil_small(xr));
    --fill_left;
    if (xa < xb) {
      fill_left -= xb - xa;
      const double xc = double(xa) + 0.5;
      double at[4];
      for (int k = 0; k < 4; ++k) at[k] = c0[k] + gy[k] * yc + gx[k] * xc;
      const u32 n = u32(y * s32(PIC_W) + xa + row_at);
      for (int k = 0; k < 4; ++k) out->at[k] = at[k];
      out->n = n;
      out->len = xb - xa;
      out->rec = rec;
      if (NEAR) near_span<STENCIL>(s, n, xb - xa, at, gx);
      ++out;
    }
  }
  acc.fill_left = fill_left;
  return out;
}

// Both passes over one strip, by worker `w`.
void draw_strip(int w, s32 k) {
  const s32 y0 = k * STRIP_ROWS, y1 = y0 + STRIP_ROWS;
  strip_account& acc = accounts[k];
  acc.fill_left = STRIP_BUDGET;
  acc.skipped = 0;
  acc.last_skipped = -1;
  u32* list = strip_recs[w];
  const u32 n = strip_records(k, list);
  const bool seam = RS.seam != 0;
  const bool near = rx.depth_on && !seam;
  if (near) std::memset(nb + size_t(y0) * PIC_W, 0, size_t(STRIP_ROWS) * PIC_W * sizeof nb[0]);
  // First pass: the spans of every record, kept while there is room, and the
  // near pass's pixels.
  span_rec* const first = spans[w];
  span_rec* const room_end = first + SPAN_CAP - STRIP_ROWS;
  span_rec* out = first;
  u32 kept = 0;  // records whose spans were kept
  for (u32 j = 0; j < n; ++j) {
    prefetch_rec(list, j + PREFETCH_AHEAD, n);
    const tri_rec& r = recs[list[j]];
    const bool draw_near = near && (r.s.flags & PS_NEAR);
    if (out > room_end) {
      if (draw_near && !out_of_budget(acc, r.poly)) {
        if (r.s.flags & PS_STENCIL)
          rows<near_span<true>>(r, r.s, y0, y1, acc);
        else
          rows<near_span<false>>(r, r.s, y0, y1, acc);
      }
      continue;
    }
    kept = j + 1;
    if (out_of_budget(acc, r.poly)) continue;
    if (!draw_near)
      out = keep_rows<false, false>(r, list[j], y0, y1, acc, out);
    else if (r.s.flags & PS_STENCIL)
      out = keep_rows<true, true>(r, list[j], y0, y1, acc, out);
    else
      out = keep_rows<true, false>(r, list[j], y0, y1, acc, out);
  }
  // Colour pass: the kept spans, then the rows of the records after them.
  if (seam) {
    for (const span_rec* sp = first; sp != out; ++sp) {
      const tri_rec& r = recs[sp->rec];
      seam_span(r.s, sp->n, sp->len, sp->at, r.gx);
    }
  } else {
    for (const span_rec* sp = first; sp != out; ++sp) {
      const tri_rec& r = recs[sp->rec];
      colour_span_by_kind.fn[r.s.kind](r.s, sp->n, sp->len, sp->at, r.gx);
    }
  }
  acc.last_skipped = -1;
  for (u32 j = kept; j < n; ++j) {
    const tri_rec& r = recs[list[j]];
    if (out_of_budget(acc, r.poly)) continue;
    if (seam)
      rows<seam_span>(r, r.s, y0, y1, acc);
    else
      colour_by_kind.fn[r.s.kind](r, r.s, y0, y1, acc);
  }
  if (!seam) finish_rows(y0, y1, acc);
}

// ------------------------------------------------------------ threads

// Helper threads for workers 1.. (worker 0 is the caller), created at the
// first picture and kept for the run. The mutex and condition variable are
// never destroyed: helpers still wait on them when the process exits, and
// destroying a condition variable with waiters blocks.
std::mutex* pool_mu_p = new std::mutex;
std::condition_variable* pool_cv_p = new std::condition_variable;
inline std::mutex& pool_mu() { return *pool_mu_p; }
inline std::condition_variable& pool_cv() { return *pool_cv_p; }
u64 pool_gen;  // one step per picture
bool pool_started;
int pool_helpers;
bool forked_child;  // a copy made by fork(): draws on its own thread only
int bands_wanted = MAX_BANDS;

// A picture's steps, taken in chunks by whichever workers are running: a
// helper that starts late (or is not scheduled) never holds the others up
// beyond the chunk it took. The step counters are reset for each picture
// before it opens; a grab that sees an exhausted counter finds no work.
enum : int { STEP_SET_UP, STEP_BIN, STEP_STRIPS, STEP_DONE };
constexpr s32 SET_UP_CHUNKS = 16;
static_assert(s32(PIC_H) % SET_UP_CHUNKS == 0);
constexpr s32 CLOSED = 1 << 30;
std::atomic<int> step{STEP_DONE};
std::atomic<s32> set_up_next, set_up_done, bin_next, bin_done, strip_next, strip_done;

inline void relax(int& spins) {
  if (++spins < 2048) {
#if defined(__SSE2__) || defined(_M_X64)
    _mm_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

// One worker's part of a picture: chunks of whatever step is open until the
// strips run out.
void worker_job(int index) {
  int spins = 0;
  for (;;) {
    const int now = step.load(std::memory_order_acquire);
    if (now == STEP_SET_UP) {
      const s32 c = set_up_next.fetch_add(1, std::memory_order_acq_rel);
      if (c >= SET_UP_CHUNKS) {
        relax(spins);
        continue;
      }
      spins = 0;
      const s32 n = drawn_count;
      set_up_slice(frame, n * c / SET_UP_CHUNKS, n * (c + 1) / SET_UP_CHUNKS);
      start_rows(s32(PIC_H) * c / SET_UP_CHUNKS, s32(PIC_H) * (c + 1) / SET_UP_CHUNKS);
      if (set_up_done.fetch_add(1, std::memory_order_acq_rel) + 1 == SET_UP_CHUNKS) {
        // The last chunk in: the 2D layer under the polygons, then the lists.
        if (layer_on) vdl_text_mix(frame, fb, mix, prio, MARK_2D);
        bin_next.store(0, std::memory_order_release);
        step.store(STEP_BIN, std::memory_order_release);
      }
    } else if (now == STEP_BIN) {
      const s32 c = bin_next.fetch_add(1, std::memory_order_acq_rel);
      if (c >= BIN_CHUNKS) {
        relax(spins);
        continue;
      }
      spins = 0;
      const s32 n = drawn_count;
      bin_slice(frame, c, n * c / BIN_CHUNKS, n * (c + 1) / BIN_CHUNKS);
      if (bin_done.fetch_add(1, std::memory_order_acq_rel) + 1 == BIN_CHUNKS) {
        strip_next.store(0, std::memory_order_release);
        step.store(STEP_STRIPS, std::memory_order_release);
      }
    } else if (now == STEP_STRIPS) {
      const s32 k = strip_next.fetch_add(1, std::memory_order_acq_rel);
      if (k >= STRIPS) return;
      draw_strip(index, k);
      strip_done.fetch_add(1, std::memory_order_acq_rel);
    } else {
      return;
    }
  }
}

int worker_helper(void* data) {
  const int index = int(reinterpret_cast<intptr_t>(data));
  u64 seen = 0;
  std::unique_lock<std::mutex> lock(pool_mu());
  for (;;) {
    pool_cv().wait(lock, [&] { return pool_gen != seen && index < worker_count; });
    seen = pool_gen;
    lock.unlock();
    worker_job(index);
    lock.lock();
  }
  return 0;
}

#ifndef _WIN32
// A forked child (a test's death test, say) has none of the helpers: it
// starts afresh, with its synchronisation objects made anew in place (the
// parent's helpers may have held or waited on them at the fork), and draws
// on its own thread: threads started in a copy of a process that had others
// can block on locks the copy inherited held (the sanitizers' among them).
void pool_after_fork() {
  new (pool_mu_p) std::mutex;
  new (pool_cv_p) std::condition_variable;
  pool_started = false;
  pool_helpers = 0;
  forked_child = true;
  step.store(STEP_DONE);
}
#endif

void start_pool() {
#ifndef _WIN32
  static bool fork_handler = false;
  if (!fork_handler) pthread_atfork(nullptr, nullptr, pool_after_fork);
  fork_handler = true;
#endif
  const unsigned hw = std::thread::hardware_concurrency();
  const int want = forked_child ? 0 : std::clamp(int(hw), 1, MAX_BANDS) - 1;
  for (int i = 1; i <= want; ++i) {
    SDL_Thread* t = SDL_CreateThread(worker_helper, "vdl_raster", reinterpret_cast<void*>(intptr_t(i)));
    if (!t) break;
    SDL_DetachThread(t);
    ++pool_helpers;
  }
  pool_started = true;
}

// Draws the background, the 2D layer under the polygons and all polygons of
// the frame with the workers, with the gamma of all pixels but those the 2D
// layer is drawn on again; then the accounting.
void draw_polygons(const built_frame* f) {
  std::unique_lock<std::mutex> lock(pool_mu());
  if (!pool_started) start_pool();
  worker_count = std::clamp(bands_wanted, 1, pool_helpers + 1);
  drawn_count = std::clamp<s32>(f->poly_count, 0, s32(BUILT_MAX_POLYS));
  set_up_done.store(0, std::memory_order_relaxed);
  bin_done.store(0, std::memory_order_relaxed);
  strip_done.store(0, std::memory_order_relaxed);
  bin_next.store(CLOSED, std::memory_order_relaxed);
  strip_next.store(CLOSED, std::memory_order_relaxed);
  set_up_next.store(0, std::memory_order_release);
  step.store(STEP_SET_UP, std::memory_order_release);
  ++pool_gen;
  pool_cv().notify_all();
  lock.unlock();
  worker_job(0);
  // The strips the helpers took.
  for (int spins = 0; strip_done.load(std::memory_order_acquire) < STRIPS;) relax(spins);
  step.store(STEP_DONE, std::memory_order_release);
  s32 skipped = 0;
  for (s32 k = 0; k < STRIPS; ++k) skipped += accounts[k].skipped;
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
  frame = f;

  const bool seam = RS.seam != 0;
  layer_on = (P[FP_LAYERS] & 4) != 0 && !seam;
  if (!(texrom && tm_decoded && tattr_decoded)) {
    // No renderer ROMs: the background and the 2D layer only.
    start_rows(0, PIC_H);
    if (layer_on) vdl_text_mix(f, picture, mix, prio, MARK_2D);
    if (!seam)
      for (u32 i = 0; i < NPIX; ++i) picture[i] = gamma(picture[i]);
    return;
  }
  draw_polygons(f);
  if (!layer_on) return;
  // The 2D layer over the polygons that covered it, then their gamma.
  vdl_text_mix(f, picture, mix, prio, 6);
  for (s32 k = 0; k < STRIPS; ++k) {
    if (!accounts[k].over_2d) continue;
    const u32 to = u32(k + 1) * STRIP_ROWS * PIC_W;
    for (u32 i = u32(k) * STRIP_ROWS * PIC_W; i < to; ++i)
      if (prio[i] == 6) picture[i] = gamma(picture[i]);
  }
}
