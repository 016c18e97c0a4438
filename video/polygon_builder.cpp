// The polygon builder. For one built frame it derives the frame parameters
// from the K5M1 register copy (softening full-screen white flashes), walks the
// display list, turns models (from the point ROM), immediate polygons and
// direct quads into projected polygons with perspective-correct attributes,
// clips them at the near plane, culls and rejects, keys and sorts them back to
// front, and draws the 2D text layer and the side bands.
//
// Everything the display list and the point ROM hold comes from the guest:
// indices are bounded, float-to-integer conversions go through fixed_math.h,
// and the walk over model data has a per-frame budget so that no list can
// stall the worker.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/log.h"
#include "core/screen.h"
#include "video/builder.h"
#include "video/fixed_math.h"
#include "video/render.h"
#include "video/render_roms.h"

int building_mid;
unsigned long vdl_render_direct;

namespace {

constexpr u32 PTROM_WORDS = 0x800100;  // the point ROM buffer, spare words included
constexpr u32 PTROM_SPARE = 256;       // a polygon read never reaches past these
constexpr u32 PAIR_WORDS = 0x200000;   // point-ROM words of one pair of files
constexpr u32 MAX_PAIRS = 4;
constexpr u32 MAX_DEPTH = 0x1FFFFF;
constexpr u32 MAX_MODEL_VERTS = 15;  // a header's 4-bit vertex count
// Point-ROM words walked per frame: far above what real frames read (the
// polygon store fills long before), low enough that a display list pointing
// every entry at empty data cannot stall the worker.
constexpr u64 WALK_BUDGET = u64(1) << 24;
// Polygon headers one model entry may walk. A frame holds no more polygons
// than its store, so a run of more headers than that without the model's end
// mark is no model: empty or garbage data, whose polygons of fewer than three
// vertices would otherwise be walked to the end of the point ROM.
constexpr u32 MODEL_HEADERS = BUILT_MAX_POLYS;
// Frames whose cut model entries are logged; later ones are only counted.
constexpr u32 CUT_REPORTS = 8;

// ---------------------------------------------------------------- settings

struct builder_settings {
  bool loaded = false;
  int flash_override = -1;  // "ENG_GUN_FLASH" level, -1 when unset
  float znear = 0.0001f;
  float zreject = -1.0f;
  float xycull = 4096.0f;
  bool xycull_all = false;
  s32 zjitter = 0;
  long polydump_build = -1;  // dump the N-th build
  long polydump_frame = -1;  // dump the build at frame N
  long k5m1_from = -1, k5m1_to = -1;
  long k5m1_dump = -1;
  long uvlog_model = -1;
  s32 zfight = -1;
};
builder_settings S;

// Whole-string numbers only; anything else is reported and ignored.
bool parse_double(const char* text, double* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_long(const char* text, long* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  if (end == text || *end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}

void bad_setting(const char* name, const char* value, const char* fallback) {
  vdl_log("[3D] %s=\"%s\" is not a usable value; using %s\n", name, value, fallback);
}

// Reads a float setting; keeps the default on a bad value.
void float_setting(const char* name, float* value, const char* fallback) {
  const char* text = vdl_env(name);
  if (!text) return;
  double v;
  if (parse_double(text, &v) && std::fabs(v) < 1e30)
    *value = float(v);
  else
    bad_setting(name, text, fallback);
}

// Reads a non-negative integer setting into `value` (left as is when unset or bad).
void long_setting(const char* name, long* value, long max, const char* fallback) {
  const char* text = vdl_env(name);
  if (!text) return;
  long v;
  if (parse_long(text, &v) && v >= 0 && v <= max)
    *value = v;
  else
    bad_setting(name, text, fallback);
}

void load_settings() {
  if (S.loaded) return;
  S = builder_settings{};
  S.loaded = true;
  if (const char* t = vdl_env("ENG_GUN_FLASH")) {
    double v;
    if (!parse_double(t, &v))
      bad_setting("ENG_GUN_FLASH", t, "the menu's level");
    else if (v < 1.0)
      S.flash_override = 0;
    else if (v == 1.0 || v >= 100.0)
      S.flash_override = 100;
    else
      S.flash_override = int(v);
  }
  float_setting("VDL_ZNEAR", &S.znear, "0.0001");
  float_setting("VDL_ZREJECT", &S.zreject, "-1 (off)");
  float_setting("VDL_XYCULL", &S.xycull, "4096");
  S.xycull_all = vdl_env_set("VDL_XYCULL_ALL") != 0;
  long j = 0;
  long_setting("VDL_ZJITTER", &j, long(MAX_DEPTH), "0");
  S.zjitter = s32(j);
  if (const char* t = vdl_env("VDL_POLYDUMP")) {
    long v;
    const bool by_frame = (t[0] == 'f');
    if (parse_long(t + (by_frame ? 1 : 0), &v) && v >= 0)
      (by_frame ? S.polydump_frame : S.polydump_build) = v;
    else
      bad_setting("VDL_POLYDUMP", t, "off");
  }
  if (const char* t = vdl_env("VDL_K5M1FRAMES")) {
    long a, b;
    char tail;
    if (std::sscanf(t, "%ld:%ld%c", &a, &b, &tail) == 2)
      S.k5m1_from = a, S.k5m1_to = b;
    else
      bad_setting("VDL_K5M1FRAMES", t, "off");
  }
  long_setting("VDL_K5M1DUMP", &S.k5m1_dump, 0x7FFFFFFF, "off");
  long_setting("VDL_UVLOG", &S.uvlog_model, 0xFFFF, "off");
  long zf = -1;
  long_setting("VDL_ZFIGHT", &zf, long(MAX_DEPTH), "off");
  S.zfight = s32(zf);
}

// Flash filter level set by the front end (another thread).
std::atomic<int> flash_level{100};

// ------------------------------------------------------------- frame state

int flash_run;          // consecutive flash frames of the current run
bool prev_fade_active;  // the previous frame had an active fade
unsigned long build_number;
u8 text_mask[PIC_W * PIC_H];
u8 band_count[65536];

struct zfight_pair {
  s32 a, b;
};
zfight_pair zf_prev[4096], zf_cur[4096];
int zf_prev_n, zf_cur_n;

inline u32 reg(const built_frame* f, u32 r) { return f->k5m1_regs[r + 1]; }

void flash_filter(built_frame* f) {
  const u32 mode = reg(f, 0x34), strength = reg(f, 0x32);
  const bool active = (mode & 3) != 0 && strength != 0;
  const bool flash = active && strength >= 240 && reg(f, 0x2C) >= 240 && reg(f, 0x2E) >= 240 && reg(f, 0x30) >= 240;
  if (!flash)
    flash_run = 0;
  else if (flash_run > 0)
    ++flash_run;
  else if (!prev_fade_active)
    flash_run = 1;
  prev_fade_active = active;
  const int level = S.flash_override >= 0 ? S.flash_override : flash_level.load(std::memory_order_relaxed);
  if (flash_run >= 1 && flash_run <= 2 && level <= 99)
    f->k5m1_regs[0x32 + 1] = u8(strength * u32(level) * u32(level) / 10000);
}

void frame_params(built_frame* f) {
  s32* P = f->params;
  P[FP_PCOL_R] = reg(f, 0x00);
  P[FP_PCOL_G] = reg(f, 0x02);
  P[FP_PCOL_B] = reg(f, 0x04);
  P[FP_ALPHA_COLOR] = reg(f, 0x1E);
  P[FP_ALPHA_PEN] = reg(f, 0x20);
  P[FP_ALPHA_LEVEL] = reg(f, 0x22);
  P[FP_FADE_R] = reg(f, 0x2C);
  P[FP_FADE_G] = reg(f, 0x2E);
  P[FP_FADE_B] = reg(f, 0x30);
  P[FP_FADE] = reg(f, 0x32);
  P[FP_FADE_MODE] = reg(f, 0x34);
  P[FP_LAYERS] = reg(f, 0x3E);
  u32 rgb[3] = {reg(f, 0x10), reg(f, 0x12), reg(f, 0x14)};
  const u32 w = u32(P[FP_FADE]);
  if ((P[FP_FADE_MODE] & 1) && w != 0)
    for (int i = 0; i < 3; ++i) rgb[i] = ((255 - w) * rgb[i] + (w + 1) * u32(P[FP_FADE_R + i])) >> 8;
  P[FP_BACKGROUND] = s32((rgb[0] << 16) | (rgb[1] << 8) | rgb[2]);
  P[FP_DEPTH_CUE] = 0;
  P[FP_FOG_R] = reg(f, 0x0A);
  P[FP_FOG_G] = reg(f, 0x0C);
  P[FP_FOG_B] = reg(f, 0x0E);
}

void k5m1_logs(const built_frame* f) {
  const long n = long(build_number);
  if (S.k5m1_from >= 0 && n >= S.k5m1_from && n <= S.k5m1_to) {
    vdl_log("[K5M1] %lu:", build_number);
    for (u32 r = 0; r < 64; r += 2) vdl_log(" %02X", reg(f, r));
    vdl_log(" | list %d\n", f->entry_count);
  }
  if (S.k5m1_dump >= 0 && n == S.k5m1_dump) {
    vdl_log("K5M1:");
    for (u32 r = 0; r < 64; r += 2) vdl_log(" %04X", be16_load(f->k5m1_regs + r));
    vdl_log("\n");
  }
}

// ------------------------------------------------------ per-build context

struct build_ctx {
  built_frame* f;
  s32 count;              // polygons made
  s32 alpha_color;        // parameter 3
  u32 limit;              // point-ROM words the builder may address
  u64 walk_left;          // point-ROM words the walk may still read
  u32 headers_left;       // polygon headers the current entry may still walk
  s32 entries_cut;        // model entries that ran out of headers
  unsigned long dropped;  // polygons not made because the store was full
  s32 entries_unwalked;   // model entries skipped for want of walk budget
  int uv_logged;
  bool mid;
};

inline bool store_full(const build_ctx& c) { return c.count >= s32(BUILT_MAX_POLYS); }

inline s32 sext24(u32 w) { return s32(w << 8) >> 8; }

// A 10-bit normal component: bit 9 set gives -1 minus the low 9 bits.
inline s32 normal_component(u32 c) { return (c & 0x200) ? -1 - s32(c & 0x1FF) : s32(c & 0x3FF); }

// A normal word's three components, as integers or as floats.
void unpack_normal(u32 w, s32 n[3]) {
  n[0] = normal_component(w >> 20);
  n[1] = normal_component(w >> 10);
  n[2] = normal_component(w);
}
void unpack_normal(u32 w, float n[3]) {
  s32 v[3];
  unpack_normal(w, v);
  for (int i = 0; i < 3; ++i) n[i] = float(v[i]);
}

inline double det3(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy, double cz) {
  return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}
inline double det3(const float* a, const float* b, const float* c) {
  return det3(a[CV_X], a[CV_Y], a[CV_Z], b[CV_X], b[CV_Y], b[CV_Z], c[CV_X], c[CV_Y], c[CV_Z]);
}

// The sort keys of the polygons made, kept aside so that the sort does not
// read them back from the polygon store.
s32 poly_keys[BUILT_MAX_POLYS];

// The polygon store is written once per frame, a few fields of each of its
// cache lines at a time and not all of them (a polygon's unused vertex slots
// keep their bytes): the lines a few polygons ahead of the one being made are
// fetched early, so that its stores do not wait for them. A fetch past the
// store's end stays inside the frame record.
constexpr int STORE_AHEAD = 8;
[[gnu::always_inline]] inline void fetch_store_ahead(const built_poly* poly) {
#if defined(__SSE2__) || defined(_M_X64)
  const char* ahead = reinterpret_cast<const char*>(poly + STORE_AHEAD);
  for (int at = 0; at < 256; at += 64) _mm_prefetch(ahead + at, _MM_HINT_T0);
#else
  (void)poly;
#endif
}

// Stores the fields every kept polygon shares and counts it.
inline void keep(build_ctx& c, built_poly* p, s32 stencil, s32 cmode, s32 tbase, s32 bank, s32 fog, s32 alpha) {
  poly_keys[c.count] = p->zkey;
  p->stencil = stencil;
  p->cmode = cmode;
  p->tbase = tbase;
  p->color = bank << 8;
  p->fog = fog;
  p->alpha = alpha;
  p->poc = 2;
  ++c.count;
}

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
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    x->mcol[j][0] = fm[j];
    x->mcol[j][1] = fm[3 + j];
    x->mcol[j][2] = fm[6 + j];
    x->mcol[j][3] = 0;
  }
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
    const __m128 col = _mm_load_ps(x->mcol[j]);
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

// One component of a transformed vertex.
inline float transform_row(const model_xform& x, int i, s64 px, s64 py, s64 pz) {
  constexpr float unit = 1.0f / 16384.0f;
  const s32 d = s32((x.irow[i][0] * px + x.irow[i][1] * py + x.irow[i][2] * pz) >> 14);
  return (float(d) * x.scale + x.t[i]) * unit;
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

// A model vertex's texture coordinates from its three words.
inline u32 vertex_tex_u(const u32* w) { return ((w[0] >> 28) & 15) * 256 + ((w[1] >> 24) & 255); }
inline u32 vertex_tex_v(const u32* w) { return ((w[0] >> 24) & 15) * 256 + ((w[2] >> 24) & 255); }

// One polygon of a model entry as its header words give it.
struct model_poly {
  u32 h, a;  // header and attribute words
  u32 n;     // vertices
  u32 shade_mode;
  u32 depth_word;  // 0 without one
  const u32* sw;   // shade words
};

// ---- corner numbering
// Within one build the point ROM does not change, and every entry of a model
// walks the same vertex words. The first entry of a model in a build numbers
// the distinct corners (the low 24 bits of the three words) of the vertices
// in walk order and keeps their positions; every entry of it then transforms
// all its corners together (transform_corners) and copies them to the
// polygons that share them, where the vertex cache would hash every vertex
// again. The numbering is bounded per model and per build; vertices past it
// go through the vertex cache.
constexpr u32 MODEL_SLOTS = 4096;            // models numbered per build, at most half of them
constexpr u32 MODEL_MAX_REFS = 4096;         // vertices numbered per model
constexpr u32 MODEL_MAX_WORDS = 1u << 16;    // words a numbering walks per model
constexpr u32 MODEL_MAX_CORNERS = 1024;      // corners numbered per model, a multiple of 4
constexpr u32 BUILD_MAX_REFS = 1u << 18;     // vertices numbered per build
constexpr u32 BUILD_MAX_CORNERS = 1u << 16;  // corners numbered per build
constexpr u32 CORNER_HASH = 2048;            // > MODEL_MAX_CORNERS, a power of 2
constexpr u32 BUILD_MAX_POLYS = 1u << 16;    // polygons of whole models numbered per build
// A header takes at least three words, so a numbered model has fewer headers
// than one entry may walk.
static_assert(MODEL_MAX_WORDS / 3 + 1 <= MODEL_HEADERS);

struct model_numbering {
  u32 start;         // the model's first word
  u32 build;         // the build that numbered it (0: none)
  u32 first_ref;     // its first vertex in corner_refs
  u32 n_refs;        // vertices numbered, in walk order (polygons of 3 or more)
  u32 first_corner;  // its first corner in corner_pos
  u32 n_corners;
  // A whole model: its walk reached the end mark, every polygon of 3 or
  // more vertices has at most 4 and was numbered. Its polygons of 3 or 4
  // vertices are then in model_polys, and the walk's totals are kept.
  bool whole;
  u32 first_poly;  // its first polygon in model_polys
  u32 n_polys;
  u32 n_headers;  // polygon headers walked, the end mark's included
  u32 words;      // words walked
  u32 last_at;    // the last header's word offset
};

// A polygon of a whole model as the walk reads it, with the fields of the
// built polygon its header and attribute words give (the alpha colour of
// this build's parameters included).
struct numbered_poly {
  alignas(16) s32 look[8];  // cmode, tbase, color, blend, poc, alpha, 0, 0
  model_poly mp;
  s32 stencil, fog;
  float half;     // the half texel added to its texture coordinates
  u32 ref;        // its first vertex among the model's numbered vertices
  u16 corner[4];  // its vertices' corner numbers (a triangle's fourth is its first)
  bool flat;      // shade mode 3 with one normal word: every vertex has the first one's shade
};
numbered_poly model_polys[BUILD_MAX_POLYS];
u32 polys_used;
model_numbering model_table[MODEL_SLOTS];
u32 models_numbered;
u16 corner_refs[BUILD_MAX_REFS];  // corner number of each numbered vertex
// Each numbered vertex's texture coordinates, u in the low half, v in the
// high; read four at a time, so three more than the vertices.
u32 ref_tex[BUILD_MAX_REFS + 3];
// Each numbered vertex's normal (shade mode 3) as floats, and in the fourth
// place 1 when its normal word repeats the previous vertex's.
alignas(16) float ref_normal[BUILD_MAX_REFS][4];
u32 refs_used;
// The numbered corners' positions (the words' low 24 bits, sign-extended),
// by axis; read four at a time, so three more than the corners.
s32 corner_pos[3][BUILD_MAX_CORNERS + 3];
u32 corners_used;
u32 numbering_build;  // this build's tag (0 is never current)
// The current entry's corners in view space, by axis and corner number, and
// the same values in double for the back-face test.
alignas(16) float corner_view[3][MODEL_MAX_CORNERS];
alignas(16) double corner_dview[3][MODEL_MAX_CORNERS];

struct corner_key {
  u32 k[3];
  u32 numbering;  // the numbering that filled the slot
  u32 corner;
};
corner_key corner_hash[CORNER_HASH];
u32 numbering_serial;

void numbering_next_build() {
  if (++numbering_build == 0) {
    std::memset(model_table, 0, sizeof model_table);
    numbering_build = 1;
  }
  models_numbered = 0;
  refs_used = 0;
  corners_used = 0;
  polys_used = 0;
}

// Numbers the corners of the model at word `s` (walked as model_entry walks
// it, up to `limit`); `alpha_color` is the build's parameter 3.
void number_model(model_numbering& mn, u32 s, u32 limit, s32 alpha_color) {
  if (++numbering_serial == 0) {
    std::memset(corner_hash, 0, sizeof corner_hash);
    numbering_serial = 1;
  }
  const u32 cap = std::min(MODEL_MAX_REFS, BUILD_MAX_REFS - refs_used);
  const u32 corner_cap = std::min(MODEL_MAX_CORNERS, BUILD_MAX_CORNERS - corners_used);
  u16* refs = corner_refs + refs_used;
  u32 n_refs = 0, corners = 0;
  bool whole = false, fits = true;
  u32 n_polys = 0, n_headers = 0, m = 0, last_at = 0;
  while (s + m < limit && m < MODEL_MAX_WORDS) {
    const u32* p = ptrom + s + m;
    const u32 h = p[0];
    const u32 n = (h >> 8) & 15;
    const u32 has_depth = (h >> 12) & 1;
    const u32 vert_at = 2 + has_depth + (((h >> 19) & 3) == 3 ? n : 1);
    ++n_headers;
    last_at = m;
    if (n > 4) fits = false;
    numbered_poly* made = nullptr;  // this header's polygon in model_polys
    if (n >= 3 && fits) {
      if (polys_used + n_polys == BUILD_MAX_POLYS)
        fits = false;
      else {
        const u32 a = p[1];
        numbered_poly& np = *(made = &model_polys[polys_used + n_polys++]);
        np.mp = model_poly{h, a, n, (h >> 19) & 3, has_depth ? p[2] : 0, p + 2 + has_depth};
        const s32 bank = s32((a >> 24) & 0x7F);
        const s32 look[8] = {s32((h >> 28) & 7),
                             s32(((h >> 24) & 15) << 12 | ((h >> 31) & 1) << 16),
                             bank << 8,
                             s32((a >> 10) & 1),
                             2,
                             (bank != alpha_color || (h & 0x200000)) ? 1 : 0,
                             0,
                             0};
        std::memcpy(np.look, look, sizeof look);
        np.stencil = s32((a >> 11) & 1);
        np.fog = (a >> 31) ? 0 : 1;
        np.half = (vdl_game.texel_offset_off == 0 && !(a & 0x800)) ? 0.5f : 0.0f;
        np.ref = n_refs;
        np.flat = true;
      }
    }
    if (n >= 3) {
      for (u32 k = 0; k < n; ++k) {
        const u32* w = p + vert_at + 3 * k;
        const u32 k0 = w[0] & 0xFFFFFF, k1 = w[1] & 0xFFFFFF, k2 = w[2] & 0xFFFFFF;
        u32 at = ((k0 * 0x9E3779B1u) ^ (k1 * 0x85EBCA77u) ^ (k2 * 0xC2B2AE3Du)) >> 21;
        while (corner_hash[at].numbering == numbering_serial &&
               !(corner_hash[at].k[0] == k0 && corner_hash[at].k[1] == k1 && corner_hash[at].k[2] == k2))
          at = (at + 1) & (CORNER_HASH - 1);
        corner_key& key = corner_hash[at];
        if (key.numbering != numbering_serial) {
          if (corners == corner_cap) goto done;
          for (int i = 0; i < 3; ++i) corner_pos[i][corners_used + corners] = sext24(w[i]);
          key = corner_key{{k0, k1, k2}, numbering_serial, corners++};
        }
        if (n_refs == cap) goto done;
        ref_tex[refs_used + n_refs] = vertex_tex_u(w) | vertex_tex_v(w) << 16;
        if (((h >> 19) & 3) == 3) {
          const u32* sw = p + vert_at - n;  // one normal word per vertex
          float* nr = ref_normal[refs_used + n_refs];
          unpack_normal(sw[k], nr);
          nr[3] = (k > 0 && sw[k] == sw[k - 1]) ? 1.0f : 0.0f;
          if (made && k > 0 && sw[k] != sw[k - 1]) made->flat = false;
        }
        if (made) made->corner[k] = u16(key.corner);
        refs[n_refs++] = u16(key.corner);
      }
      if (made && n == 3) made->corner[3] = made->corner[0];
    }
    m += vert_at + 3 * n;
    if (h & 0x10000) {
      whole = fits;
      break;
    }
  }
done:
  mn.whole = whole;
  mn.first_poly = polys_used;
  mn.n_polys = whole ? n_polys : 0;
  polys_used += mn.n_polys;
  mn.n_headers = n_headers;
  mn.words = m;
  mn.last_at = last_at;
  mn.first_ref = refs_used;
  mn.n_refs = n_refs;
  refs_used += n_refs;
  mn.first_corner = corners_used;
  mn.n_corners = corners;
  corners_used += corners;
}

// The numbering of the model at word `s` in this build, made on first use;
// null when the build has numbered as many models as it may.
const model_numbering* model_corners(u32 s, u32 limit, s32 alpha_color) {
  u32 at = (s * 0x9E3779B1u) >> 20;
  for (;; at = (at + 1) & (MODEL_SLOTS - 1)) {
    model_numbering& mn = model_table[at];
    if (mn.build != numbering_build) {
      if (models_numbered >= MODEL_SLOTS / 2) return nullptr;
      ++models_numbered;
      mn.start = s;
      mn.build = numbering_build;
      number_model(mn, s, limit, alpha_color);
      return &mn;
    }
    if (mn.start == s) return &mn;
  }
}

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

// The shade a normal (its components as floats) gets from the entry's
// light: r = M n, then power x max(0, r . light / |r|) + ambient, kept to
// 0..64.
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
  if (S.xycull > 0 && (poly->blend || S.xycull_all))
    for (int k = 0; k < n; ++k)
      if (!(std::fabs(poly->v[k][PV_X]) <= S.xycull && std::fabs(poly->v[k][PV_Y]) <= S.xycull)) return 0;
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
  if (blend && S.zreject >= 0) {
    bool rejected = false;
    for (u32 k = 0; k < n; ++k) rejected |= in[k][CV_Z] < S.zreject;
    if (rejected) return;
  }
  built_poly* poly = &c.f->polys[c.count];
  bool all_in = n <= 4;
  for (u32 k = 0; k < n && all_in; ++k) all_in = in[k][CV_Z] >= S.znear;
  int kept;
  if (all_in) {
    // What zclip and finish_poly make of it, without the copy.
    poly->count = int(n);
    poly->blend = blend;
    float near, far;
    project_unclipped(in, n, poly, &e, &near, &far);
    kept = key_poly(poly, &e, index, c.count, (a >> 8) & 3, mp.depth_word, 17, 0x1FFFF, 0xFFFC0000u, near, far);
  } else {
    poly->count = zclip(int(n), in, poly->v, S.znear);
    poly->blend = blend;
    kept = poly->count >= 3 &&
           finish_poly(poly, &e, index, c.count, (a >> 8) & 3, mp.depth_word, 17, 0x1FFFF, 0xFFFC0000u);
  }
  if (kept) keep_model_poly(c, poly, h, a);
}

#if defined(__SSE2__) || defined(_M_X64)
// A polygon of 3 or 4 numbered vertices (`corner`) of an entry that blends
// no second model, as the general walk in model_entry makes it, with the
// vertices in lanes from the entry's transformed corners. A polygon that
// reaches past the near plane is left in `in` for model_poly_finish: the
// return is then true. `ef` holds the entry's values in lanes; with `np` (a
// whole model's polygon) a kept polygon's fields come from it and from `ef`.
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
          _mm_set1_ps(S.znear),
          _mm_set1_ps(S.zreject)};
}

template <bool Numbered>
[[gnu::always_inline]] inline bool corner_poly(build_ctx& c, const render_entry& e, int index, const model_xform& x,
                                               const model_poly& mp, const u16* corner, const u32* tex,
                                               const float (*normal)[4], float half, float (*in)[PV_COMPONENTS],
                                               const numbered_poly* np, const entry_fields* ef) {
  const u32 n = mp.n, a = mp.a;
  const u32 c0 = corner[0], c1 = corner[1], c2 = corner[2], c3 = corner[Numbered || n == 4 ? 3 : 0];
  // Back-face culling on the view-space vertices, before mirroring: det3 of
  // corners 0, 1, 2 in the low lane and of 0, 2, 3 (a quad's second half)
  // in the high one, the same double steps in each.
  if (a & 0x20) {
    const double* X = corner_dview[0];
    const double* Y = corner_dview[1];
    const double* Z = corner_dview[2];
    const __m128d ax = _mm_set1_pd(X[c0]), ay = _mm_set1_pd(Y[c0]), az = _mm_set1_pd(Z[c0]);
    const __m128d bx = _mm_set_pd(X[c2], X[c1]), by = _mm_set_pd(Y[c2], Y[c1]), bz = _mm_set_pd(Z[c2], Z[c1]);
    const __m128d cx = _mm_set_pd(X[c3], X[c2]), cy = _mm_set_pd(Y[c3], Y[c2]), cz = _mm_set_pd(Z[c3], Z[c2]);
    const __m128d det = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(ax, _mm_sub_pd(_mm_mul_pd(by, cz), _mm_mul_pd(bz, cy))),
                                              _mm_mul_pd(ay, _mm_sub_pd(_mm_mul_pd(bx, cz), _mm_mul_pd(bz, cx)))),
                                   _mm_mul_pd(az, _mm_sub_pd(_mm_mul_pd(bx, cy), _mm_mul_pd(by, cx))));
    if (!(_mm_movemask_pd(_mm_cmpgt_pd(det, _mm_setzero_pd())) & (n >= 4 ? 3 : 1))) return false;
  }
  const float* X = corner_view[0];
  const float* Y = corner_view[1];
  const float* Z = corner_view[2];
  // The shades of vertices 0 to n - 1 in order (a triangle's fourth lane
  // repeats the first).
  float sh[4];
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
  if (blend && S.zreject >= 0 && _mm_movemask_ps(_mm_cmplt_ps(l.z, ef->zreject)) != 0) return false;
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
#endif

#if defined(__SSE2__) || defined(_M_X64)
// The polygons `np` (n of them) of a whole model for one entry, whose
// numbered vertices' texture coordinates and normals start at `tex` and
// `normal`. Apart from model_entry, whose general walk would keep registers
// from this loop.
[[gnu::noinline]] void whole_model_polys(build_ctx& c, const render_entry& e, int index, const model_xform& x,
                                         const numbered_poly* np, u32 n, const u32* tex, const float (*normal)[4],
                                         const entry_fields& ef) {
  float in[MAX_MODEL_VERTS][PV_COMPONENTS];
  for (u32 i = 0; i < n; ++i) {
    const model_poly& mp = np[i].mp;
    const u32 ref = np[i].ref;
    if (corner_poly<true>(c, e, index, x, mp, np[i].corner, tex + ref, normal + ref, np[i].half, in, np + i, &ef))
      model_poly_finish(c, e, index, mp, in);
  }
}
#endif

void model_entry(build_ctx& c, const render_entry& e, int index) {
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
  model_xform x;
  setup_xform(e, &x);
  vertex_cache_next();
  const bool half_texel_ok = vdl_game.texel_offset_off == 0;
  const bool uvlog = !c.mid && S.uvlog_model == long(e.m.model);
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

void immediate_entry(build_ctx& c, const render_entry& e, int index) {
  const u32 n = std::min<u32>((u16(e.p.poly_word) >> 8) & 15, 4);
  if (n < 3) return;
  if (store_full(c)) {
    ++c.dropped;
    return;
  }
  float in[4][PV_COMPONENTS];
  for (u32 k = 0; k < n; ++k) {
    in[k][CV_X] = float(e.p.x[k]) / 16384.0f;
    in[k][CV_Y] = float(e.p.y[k]) / 16384.0f;
    in[k][CV_Z] = float(e.p.z[k]) / 16384.0f;
    in[k][CV_U] = float(e.p.u[k]);
    in[k][CV_V] = float(e.p.v[k]);
    in[k][CV_S] = float(e.p.shade[k]);
  }
  built_poly* poly = &c.f->polys[c.count];
  poly->count = zclip(int(n), in, poly->v, S.znear);
  poly->blend = (u32(e.p.attr) >> 10) & 1;
  if (poly->count < 3 || !finish(poly, &e, index, c.count, 2, u32(e.p.depth), 16, 0xFFFF, 0xFFFE0000u)) return;
  const u32 colour = u32(e.p.colour);
  const s32 bank = s32((colour >> 8) & 0x7F);
  keep(c, poly, s32((u32(e.p.attr) >> 11) & 1), 0, 0, bank, (colour & 0x8000) ? 0 : 1, bank != c.alpha_color);
}

void direct_entry(build_ctx& c, const render_entry& e, int index) {
  const u16* w = e.d.words;
  float vert[4][PV_COMPONENTS];
  for (int k = 0; k < 4; ++k) {
    const u16* d = w + 4 + 6 * k;
    const u32 exponent = d[4] & 0x3F;
    const float q = d[5] ? std::ldexp(float(d[5]), int(std::min<u32>(exponent, 46)) - 46) : 1.0f;
    vert[k][PV_X] = float(s16(d[2])) + 320.0f;
    vert[k][PV_Y] = float(s16(d[3])) + 240.0f;
    vert[k][PV_Q] = q;
    vert[k][PV_UQ] = (float(d[0] >> 4) + 0.5f) * q;
    vert[k][PV_VQ] = (float(d[1] >> 4) + 0.5f) * q;
    vert[k][PV_SQ] = float(d[4] >> 8) * q;
  }
  const s32 prio = s32((w[1] >> 6) & 7) + (e.absolute_priority & 7);
  const s32 depth = (w[1] & 0x20) ? 0 : s32((w[1] & 0x1F) << 12) + s32(w[0] & 0xFFF);
  const s32 bank = s32((w[2] >> 8) & 0x7F);
  static const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& t : tri) {
    if (store_full(c)) {
      ++c.dropped;
      continue;
    }
    built_poly* p = &c.f->polys[c.count];
    for (int k = 0; k < 3; ++k) std::memcpy(p->v[k], vert[t[k]], sizeof vert[0]);
    p->count = 3;
    p->zkey = (prio << 21) | depth;
    p->seq = c.count;
    p->blend = 0;
    p->vp_size_x = 320;
    p->vp_size_y = 240;
    p->vp_offset_x = 0;
    p->vp_offset_y = 0;
    p->entry = index;
    p->model = -1;
    keep(c, p, 0, (w[2] >> 4) & 7, s32((w[2] & 15) << 12 | ((w[2] >> 7) & 1) << 16), bank, (w[2] & 0x8000) ? 0 : 1,
         bank != c.alpha_color);
  }
}

void display_list(build_ctx& c) {
  built_frame* f = c.f;
  const s32 entries = std::clamp<s32>(f->entry_count, 0, s32(RENDER_MAX_ENTRIES));
  for (s32 i = 0; i < entries; ++i) {
    const render_entry& e = f->entries[i];
    switch (e.type) {
      case 1:
        ++vdl_render_models;
        if (c.walk_left == 0)
          ++c.entries_unwalked;
        else
          model_entry(c, e, i);
        break;
      case 2:
        ++vdl_render_immediate;
        immediate_entry(c, e, i);
        break;
      case 3:
        ++vdl_render_direct;
        direct_entry(c, e, i);
        break;
      default:
        break;
    }
  }
}

// ------------------------------------------------------------------- sort

void sort_polys(built_frame* f) {
  const s32 n = f->poly_count;
  if (S.zjitter >= 1) {
    const u32 span = 2 * u32(S.zjitter) + 1;
    for (s32 i = 0; i < n; ++i) {
      built_poly& p = f->polys[i];
      const u32 h = u32(p.entry) * 0x9E3779B1u;
      const s64 r = s64((h ^ (h >> 15)) % span) - S.zjitter;
      const s64 depth = clamp_s64(s64(p.zkey & s32(MAX_DEPTH)) + r, 0, MAX_DEPTH);
      p.zkey = (p.zkey & ~s32(MAX_DEPTH)) | s32(depth);
      poly_keys[i] = p.zkey;
    }
  }
  // The order of cmp_poly (larger key first, equal keys in the order made)
  // by a stable radix sort of the inverted 25-bit keys in two passes (13
  // and 12 bits): the polygons are already in the order made, and a stable
  // sort keeps equal keys so.
  static u32 inv[BUILT_MAX_POLYS], tmp_idx[BUILT_MAX_POLYS], tmp_inv[BUILT_MAX_POLYS];
  static u32 low_start[1 << 13], high_start[1 << 12];
  std::memset(low_start, 0, sizeof low_start);
  std::memset(high_start, 0, sizeof high_start);
  for (s32 i = 0; i < n; ++i) {
    const u32 key = 0x1FFFFFFu - (u32(poly_keys[i]) & 0x1FFFFFFu);
    inv[i] = key;
    ++low_start[key & 0x1FFF];
    ++high_start[key >> 13];
  }
  u32 sum = 0;
  for (u32& start : low_start) {
    const u32 c = start;
    start = sum;
    sum += c;
  }
  sum = 0;
  for (u32& start : high_start) {
    const u32 c = start;
    start = sum;
    sum += c;
  }
  for (s32 i = 0; i < n; ++i) {
    const u32 at = low_start[inv[i] & 0x1FFF]++;
    tmp_idx[at] = u32(i);
    tmp_inv[at] = inv[i];
  }
  u32* idx = f->order;
  for (s32 i = 0; i < n; ++i) idx[high_start[tmp_inv[i] >> 13]++] = tmp_idx[i];
}

// ------------------------------------------------------------ 2D layer

// Pens of drawn 2D pixels get the opaque bit; the others become 0.
void opaque_pens(u16* pens, const u8* mask) {
  u32 i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i zero = _mm_setzero_si128(), bit = _mm_set1_epi16(s16(0x8000));
  for (; i + 16 <= PIC_W * PIC_H; i += 16) {
    const __m128i drawn = _mm_xor_si128(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), zero), _mm_set1_epi8(-1));
    __m128i* p = reinterpret_cast<__m128i*>(pens + i);
    _mm_storeu_si128(p, _mm_and_si128(_mm_or_si128(_mm_loadu_si128(p), bit), _mm_unpacklo_epi8(drawn, drawn)));
    _mm_storeu_si128(p + 1, _mm_and_si128(_mm_or_si128(_mm_loadu_si128(p + 1), bit), _mm_unpackhi_epi8(drawn, drawn)));
  }
#endif
  for (; i < PIC_W * PIC_H; ++i) pens[i] = mask[i] ? u16(pens[i] | 0x8000) : 0;
}

void layer_2d(built_frame* f) {
  if (!(f->params[FP_LAYERS] & 4)) {
    std::memset(f->side_band, 0, sizeof f->side_band);
    return;
  }
  // The text layer sets the pen of every pixel it marks, and opaque_pens
  // clears every other: the pens need no clearing first, the marks do.
  std::memset(text_mask, 0, sizeof text_mask);
  vdl_text_layer(f, f->layer2d, text_mask);
  opaque_pens(f->layer2d, text_mask);
  for (u32 y = 0; y < PIC_H; ++y) {
    const u16* row = f->layer2d + y * PIC_W;
    const u8* mrow = text_mask + y * PIC_W;
    bool opaque = true;
    for (u32 x = 0; x < PIC_W && opaque; ++x) opaque = mrow[x] != 0;
    u16 best = 0;
    if (opaque) {
      u32 best_n = 0;
      for (u32 x = 0; x < PIC_W; x += 8) {
        const u32 n = ++band_count[row[x]];
        if (n > best_n) best_n = n, best = row[x];
      }
      for (u32 x = 0; x < PIC_W; x += 8) band_count[row[x]] = 0;
    }
    f->side_band[y] = best;
  }
}

// ------------------------------------------------------------ debug output

void picture_box(const built_poly& p, float box[4]) {
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  const int n = std::clamp(p.count, 0, 8);
  for (int k = 0; k < n; ++k) {
    x0 = std::min(x0, p.v[k][PV_X]);
    x1 = std::max(x1, p.v[k][PV_X]);
    y0 = std::min(y0, p.v[k][PV_Y]);
    y1 = std::max(y1, p.v[k][PV_Y]);
  }
  const float dx = float(p.vp_offset_x - p.vp_size_x + 320), dy = float(240 - p.vp_size_y - p.vp_offset_y);
  box[0] = std::clamp(x0 + dx, 0.0f, 640.0f);
  box[1] = std::clamp(y0 + dy, 0.0f, 480.0f);
  box[2] = std::clamp(x1 + dx, 0.0f, 640.0f);
  box[3] = std::clamp(y1 + dy, 0.0f, 480.0f);
}

void poly_dump(const built_frame* f) {
  const s32* P = f->params;
  vdl_log("[K5M1] alpha_color %02X alpha_pen %02X alpha %02X\n", P[FP_ALPHA_COLOR], P[FP_ALPHA_PEN], P[FP_ALPHA_LEVEL]);
  const s32 entries = std::clamp<s32>(f->entry_count, 0, s32(RENDER_MAX_ENTRIES));
  for (s32 i = 0; i < entries; ++i) {
    const render_entry& e = f->entries[i];
    const s16* M = e.m.matrix;
    vdl_log(
        "[ENTRY] %4d type %d model %5d model2 %5d ap %d v %d %d %d  m %d %d %d / %d %d %d / %d %d %d  scale "
        "%.3f  blend %d\n",
        i, e.type, e.m.model, e.m.model2, e.absolute_priority, e.m.light_vector[0], e.m.light_vector[1],
        e.m.light_vector[2], M[0], M[1], M[2], M[3], M[4], M[5], M[6], M[7], M[8], double(e.m.scale), e.blend_factor);
  }
  for (s32 i = 0; i < f->poly_count; ++i) {
    const built_poly& p = f->polys[f->order[i]];
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (int k = 0; k < p.count; ++k) {
      x0 = std::min(x0, p.v[k][PV_X]), x1 = std::max(x1, p.v[k][PV_X]);
      y0 = std::min(y0, p.v[k][PV_Y]), y1 = std::max(y1, p.v[k][PV_Y]);
    }
    const int type = (p.entry >= 0 && p.entry < entries) ? f->entries[p.entry].type : 0;
    vdl_log(
        "[POLY] %4d entry %4d type %d model %5d  x %6.1f..%6.1f y %6.1f..%6.1f  zkey %07X  tbase %05X cmode %d "
        "color %04X poc %d vp %d,%d off %d,%d blend %d alpha %d stencil %d\n",
        int(f->order[i]), p.entry, type, p.model, double(x0), double(x1), double(y0), double(y1), p.zkey, p.tbase,
        p.cmode, p.color, p.poc, p.vp_size_x, p.vp_size_y, p.vp_offset_x, p.vp_offset_y, p.blend, p.alpha, p.stencil);
  }
}

bool pair_known(const zfight_pair* list, int n, s32 a, s32 b) {
  for (int i = 0; i < n; ++i)
    if (list[i].a == a && list[i].b == b) return true;
  return false;
}

// Reports overlapping polygons of different entries whose keys lie within
// the tolerance in the same priority group: candidates for depth fighting.
void zfight_report(const built_frame* f) {
  const s32 n = f->poly_count;
  zf_cur_n = 0;
  for (s32 i = 0; i < n; ++i) {
    const built_poly& a = f->polys[f->order[i]];
    float ba[4];
    picture_box(a, ba);
    const float area_a = (ba[2] - ba[0]) * (ba[3] - ba[1]);
    for (s32 j = i + 1; j < n && j <= i + 63; ++j) {
      const built_poly& b = f->polys[f->order[j]];
      if ((a.zkey >> 21) != (b.zkey >> 21) || a.entry == b.entry) continue;
      const s32 dz = (a.zkey & s32(MAX_DEPTH)) - (b.zkey & s32(MAX_DEPTH));
      if (std::abs(dz) > S.zfight) continue;
      float bb[4];
      picture_box(b, bb);
      const float area_b = (bb[2] - bb[0]) * (bb[3] - bb[1]);
      const float ox0 = std::max(ba[0], bb[0]), oy0 = std::max(ba[1], bb[1]);
      const float ox1 = std::min(ba[2], bb[2]), oy1 = std::min(ba[3], bb[3]);
      if (ox1 <= ox0 || oy1 <= oy0) continue;
      const float overlap = (ox1 - ox0) * (oy1 - oy0);
      const float smaller = std::min(area_a, area_b);
      if (smaller <= 0 || overlap < 0.25f * smaller) continue;
      if (pair_known(zf_cur, zf_cur_n, a.entry, b.entry)) continue;
      const bool flip = pair_known(zf_prev, zf_prev_n, b.entry, a.entry);
      if (zf_cur_n < 4096) zf_cur[zf_cur_n++] = {a.entry, b.entry};
      vdl_log("[ZFIGHT] frame %lu: entries %d/%d models %d/%d dz %d overlap %.0f%% box %.0f,%.0f-%.0f,%.0f%s\n",
              vdl_render_frames, a.entry, b.entry, a.model, b.model, dz, double(100.0f * overlap / smaller),
              double(ox0), double(oy0), double(ox1), double(oy1), flip ? " FLIP" : "");
    }
  }
  std::memcpy(zf_prev, zf_cur, sizeof(zfight_pair) * size_t(zf_cur_n));
  zf_prev_n = zf_cur_n;
}

}  // namespace

// ------------------------------------------------------------- interface

void pz31_gl_set_gun_flash(int level) { flash_level.store(std::clamp(level, 0, 100), std::memory_order_relaxed); }

void builder_settings_reload() { S.loaded = false; }

int zclip(int count, const float (*in)[PV_COMPONENTS], float (*out)[PV_COMPONENTS], float znear) {
  // Nearly every polygon lies wholly in front of the plane: the clip then
  // copies its first (at most 8) vertices as they are.
  bool all_in = count > 0;
  for (int i = 0; i < count; ++i) all_in &= in[i][CV_Z] >= znear;
  if (all_in) {
    const int kept = std::min(count, 8);
    std::memcpy(out, in, sizeof(float) * PV_COMPONENTS * size_t(kept));
    return kept;
  }
  int n = 0;
  for (int i = 0; i < count && n < 8; ++i) {
    const float* a = in[i];
    const float* b = in[(i + 1 == count) ? 0 : i + 1];
    const bool a_in = a[CV_Z] >= znear, b_in = b[CV_Z] >= znear;
    if (a_in) std::memcpy(out[n++], a, sizeof(float) * PV_COMPONENTS);
    if (a_in != b_in && n < 8) {
      const float t = (znear - a[CV_Z]) / (b[CV_Z] - a[CV_Z]);
      for (u32 k = 0; k < PV_COMPONENTS; ++k) out[n][k] = a[k] + (b[k] - a[k]) * t;
      ++n;
    }
  }
  return n;
}

int finish(built_poly* poly, const render_entry* e, int entry_index, int seq, int depth_mode, u32 depth_word,
           int sign_bit, u32 magnitude_mask, u32 sign_fill) {
  return finish_poly(poly, e, entry_index, seq, depth_mode, depth_word, sign_bit, magnitude_mask, sign_fill);
}

bool cmp_poly(const built_poly& a, const built_poly& b) {
  if (a.zkey != b.zkey) return a.zkey > b.zkey;
  return a.seq < b.seq;
}

int build_depth_cue(const u16* pcz, u8* table) {
  std::memset(table, 0, 8192);
  auto cap = [](u16 t) { return t > 8192 ? 8192u : u32(t); };
  const u32 first = cap(pcz[0]);
  u32 top = first;
  int setter = -1;
  for (int k = 1; k < 256; ++k) {
    const u32 t = cap(pcz[k]);
    if (t > top) {
      std::memset(table + top, k, t - top);
      top = t;
      setter = k;
    }
  }
  const int fill = setter >= 0 ? setter : (first == 0 ? 255 : 0);
  std::memset(table + top, fill, 8192 - top);
  for (int i = 0; i < 8192; ++i)
    if (table[i]) return 1;
  return 0;
}

void build(built_frame* f) {
  load_settings();
  const bool mid = building_mid != 0;
  if (!mid) {
    ++build_number;
    flash_filter(f);
  }
  frame_params(f);
  f->poly_count = 0;
  if (vdl_game.depth_cue_table && f->cz_on) f->params[FP_DEPTH_CUE] = build_depth_cue(f->pcz_live, f->depth_cue);
  if (!mid) k5m1_logs(f);

  numbering_next_build();
  build_ctx c{};
  c.f = f;
  c.alpha_color = f->params[FP_ALPHA_COLOR];
  // The words the chip may address, and of those only the ones that hold
  // point-ROM data: past the loaded files the buffer is zero fill.
  const u32 loaded = std::min(vdl_game.point_pairs, MAX_PAIRS) * PAIR_WORDS;
  c.limit = u32(std::min<u64>({u64(ptrom_limit) << 23, PTROM_WORDS - PTROM_SPARE, loaded}));
  c.walk_left = WALK_BUDGET;
  c.mid = mid;
  if ((f->params[FP_LAYERS] & 1) && roms_ok && ptrom && f->entry_count > 0) display_list(c);
  f->poly_count = c.count;
  if (!mid && c.dropped)
    vdl_log("[3D] frame %lu: polygon store full (%u), %lu further polygons dropped\n", vdl_render_frames,
            unsigned(BUILT_MAX_POLYS), c.dropped);
  if (!mid && c.walk_left == 0)
    vdl_log("[3D] frame %lu: model data walk stopped after %llu words, %d model entries not built\n", vdl_render_frames,
            (unsigned long long)WALK_BUDGET, c.entries_unwalked);
  if (!mid && c.entries_cut) {
    static u32 cut_reports;
    if (cut_reports < CUT_REPORTS)
      vdl_log("[3D] frame %lu: %d model entries walked %u polygons without their end mark and were cut there%s\n",
              vdl_render_frames, c.entries_cut, unsigned(MODEL_HEADERS),
              ++cut_reports == CUT_REPORTS ? " (further frames with such entries are not logged)" : "");
  }

  sort_polys(f);
  layer_2d(f);
  if (!mid) {
    if ((S.polydump_build >= 0 && long(build_number) == S.polydump_build) ||
        (S.polydump_frame >= 0 && long(vdl_render_frames) == S.polydump_frame))
      poly_dump(f);
    if (S.zfight >= 0) zfight_report(f);
  }
  vdl_render_polys += unsigned(f->poly_count);
}
