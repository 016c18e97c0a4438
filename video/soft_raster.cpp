// The software rasteriser: draws a built frame into a 640 x 480 picture of
// 0x00RRGGBB pixels with the board's texture, tile-map, palette, stencil,
// shade, depth-cue, fade, alpha and depth rules. Exact integer colour
// arithmetic, one sample per pixel; it is the reference picture the GPU
// renderer is compared with.
//
// A built frame may come from anywhere (a file, a test): counts and indices
// are bounded, coordinates that are not finite drop their triangle, and
// float-to-integer conversions go through fixed_math.h.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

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
float zb[NPIX];  // q of the nearest opaque fragment
u16 eb[NPIX];    // its entry id, 0 = none
u8 ab[NPIX];     // its priority group
bool near_pass;

// Pixel steps (plus one per row) one picture may spend: some hundred times a
// full screen, far above real frames, so that a frame of thousands of
// screen-filling polygons cannot stall its caller.
constexpr s64 FILL_BUDGET = s64(1) << 26;
s64 fill_left;
s32 polys_skipped;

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

// One span of a triangle: pixels x0..x1-1 of viewport row y, attributes at
// the first pixel centre and their steps along x.
void span(const poly_state& s, s64 y, s64 x0, s64 x1, double q, double uq, double vq, double sq, double dq,
          double duq, double dvq, double dsq) {
  u32 n = u32((y + s.dy) * PIC_W + (x0 + s.dx));
  for (s64 x = x0; x < x1; ++x, ++n, q += dq, uq += duq, vq += dvq, sq += dsq) {
    if (near_pass) {
      // Nearest opaque fragment per pixel; the stencil still cuts holes.
      if (s.stencil) {
        const double N = 1.0 / q;
        if (!stencil_pass(f2i_trunc(uq * N), f2i_trunc(vq * N))) continue;
      }
      const float qf = float(q);
      if (qf > zb[n]) {
        zb[n] = qf;
        eb[n] = s.id;
        ab[n] = s.group;
      }
      continue;
    }
    const double N = 1.0 / q;
    const s32 u = f2i_trunc(uq * N), v = f2i_trunc(vq * N);
    if (RS.seam) {
      seam_pixel(s, n, u, v);
      continue;
    }
    if (s.stencil && !stencil_pass(u, v)) continue;
    if (rx.depth_on && eb[n] != 0 && eb[n] != s.id && ab[n] == s.group && float(q) < zb[n] * rx.tol) continue;
    s32 shade = f2i_trunc(sq * N);
    shade = shade < 0 ? 0 : (shade > 63 ? 63 : shade);
    const u32 texel = texel_at(u, v, s.tbase);
    const u32 colour = picture_palette[palette_index(texel, s)];
    u32 c[3] = {ch(colour, 16), ch(colour, 8), ch(colour, 0)};
    for (u32& k : c) k = u32(shade) * k / 64;
    if (rx.cue_on && s.fog) {
      const s32 i = std::clamp<s32>(f2i_trunc(N * 64), 0, 8191);
      const u32 f = rx.cue[i];
      if (f)
        for (int k = 0; k < 3; ++k) c[k] = ((256 - f) * c[k] + rx.fog[k] * f) >> 8;
    }
    if (rx.pcol_on)
      for (int k = 0; k < 3; ++k) c[k] = (rx.pcol[k] * c[k]) >> 8;
    if (rx.keep != 255)
      for (int k = 0; k < 3; ++k) c[k] = (rx.keep * c[k] + rx.weight * rx.fade[k]) >> 8;
    const u32 d = fb[n];
    const u32 under[3] = {ch(d, 16), ch(d, 8), ch(d, 0)};
    if (rx.akeep != 255 && (s.alpha_mix || texel == rx.apen)) {
      for (int k = 0; k < 3; ++k) c[k] = (rx.akeep * c[k] + rx.aweight * under[k]) >> 8;
    } else if (s.blend) {
      for (int k = 0; k < 3; ++k) c[k] = (c[k] + under[k]) >> 1;
    }
    fb[n] = (c[0] << 16) | (c[1] << 8) | c[2];
    prio[n] = u8((prio[n] & ~1u) | s.poc);
  }
}

// Rasterises the triangle of vertices a, b, c of a polygon: pixel centres at
// half-integers, a centre on a left edge is drawn, one on a right edge is not.
void triangle(const poly_state& s, int a, int b, int c) {
  const built_poly& p = *s.p;
  const float* vs[3] = {p.v[a], p.v[b], p.v[c]};
  std::sort(vs, vs + 3, [](const float* l, const float* r) { return l[PV_Y] < r[PV_Y]; });
  const float* t = vs[0];
  const float* m = vs[1];
  const float* bt = vs[2];
  const double x0 = t[PV_X], y0 = t[PV_Y];
  const double x1 = bt[PV_X], y1 = bt[PV_Y];
  const double x2 = m[PV_X], y2 = m[PV_Y];
  const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (!(area != 0) || !std::isfinite(area)) return;
  // Plane gradients of the four attributes.
  double grad[4][2];
  for (int k = 0; k < 4; ++k) {
    const double a0 = t[PV_Q + k], a1 = bt[PV_Q + k], a2 = m[PV_Q + k];
    grad[k][0] = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) / area;
    grad[k][1] = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) / area;
  }
  // Rows: in viewport space clamped to 0..480, then to the viewport window
  // and to the picture.
  double ys = std::max(0.0, std::ceil(y0 - 0.5)), ye = std::min(480.0, std::ceil(y1 - 0.5));
  ys = std::max({ys, 0.0, double(-s.dy)});
  ye = std::min({ye, double(s.win_h), double(PIC_H - s.dy)});
  if (!(ys < ye)) return;
  const double xlo = std::max({0.0, double(-s.dx)});
  const double xhi = std::min({640.0, double(s.win_w), double(PIC_W - s.dx)});
  if (!(xlo < xhi)) return;
  const double long_slope = (x1 - x0) / (y1 - y0);
  const double top_slope = (y2 != y0) ? (x2 - x0) / (y2 - y0) : 0.0;
  const double bot_slope = (y1 != y2) ? (x1 - x2) / (y1 - y2) : 0.0;
  const bool mid_left = area > 0;
  for (s64 y = s64(ys); y < s64(ye); ++y) {
    const double yc = double(y) + 0.5;
    const double xl_long = x0 + (yc - y0) * long_slope;
    const double xs_short = (yc < y2) ? x0 + (yc - y0) * top_slope : x2 + (yc - y2) * bot_slope;
    const double xl = mid_left ? xs_short : xl_long;
    const double xr = mid_left ? xl_long : xs_short;
    const double xa = std::max(xlo, std::ceil(xl - 0.5)), xb = std::min(xhi, std::ceil(xr - 0.5));
    --fill_left;
    if (!(xa < xb)) continue;
    fill_left -= s64(xb - xa);
    const double ox = xa + 0.5 - x0, oy = yc - y0;
    double at[4];
    for (int k = 0; k < 4; ++k) at[k] = t[PV_Q + k] + grad[k][0] * ox + grad[k][1] * oy;
    span(s, y, s64(xa), s64(xb), at[0], at[1], at[2], at[3], grad[0][0], grad[1][0], grad[2][0], grad[3][0]);
  }
}

bool skip_model(const built_poly& p) {
  if (RS.hide_model >= 0 && p.model == RS.hide_model) return true;
  if (RS.only_model >= 0 && p.model != RS.only_model) return true;
  return false;
}

void draw_polygon(const built_poly& p) {
  const int count = std::min(p.count, 8);
  if (count < 3) return;
  if (fill_left <= 0) {
    ++polys_skipped;
    return;
  }
  poly_state s;
  s.p = &p;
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
  for (int j = 2; j < count; ++j) triangle(s, 0, j - 1, j);
}

}  // namespace

void soft_raster_settings_reload() {
  std::lock_guard<std::mutex> lock(settings_mu);
  RS.loaded = false;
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

  const bool roms = texrom && tm_decoded && tattr_decoded;
  fill_left = FILL_BUDGET;
  polys_skipped = 0;
  const s32 count = std::clamp<s32>(f->poly_count, 0, s32(BUILT_MAX_POLYS));
  if (roms) {
    if (rx.depth_on && !seam) {
      std::memset(eb, 0, sizeof eb);
      std::memset(zb, 0, sizeof zb);
      near_pass = true;
      const bool alpha_active = rx.akeep != 255;
      for (s32 i = 0; i < count; ++i) {
        const u32 k = f->order[i];
        if (k >= u32(count)) continue;
        const built_poly& p = f->polys[k];
        if (p.blend || (p.alpha && alpha_active) || skip_model(p)) continue;
        draw_polygon(p);
      }
      near_pass = false;
    }
    for (s32 i = 0; i < count; ++i) {
      const u32 k = f->order[i];
      if (k >= u32(count)) continue;
      const built_poly& p = f->polys[k];
      if (skip_model(p)) continue;
      draw_polygon(p);
    }
  }
  if (polys_skipped)
    vdl_log("[3D] software picture: fill budget spent, %d polygon draws skipped\n", polys_skipped);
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
