// The frame hand-off: once per emulated frame the emulation thread freezes
// the video chip registers and RAMs, the palette, the gamma tables and the
// display list of the previous frame into the idle built frame, and one
// worker thread builds it. Two built frames alternate under one mutex and
// one condition variable; readers wait until the build is done. The software
// picture of a built frame is drawn when it is first read (most frames are
// never looked at: a run without window shows nothing) and kept for further
// reads of that frame. Also the renderer's settings and, optionally,
// in-between frames ("VDL_SMOOTH").
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#endif
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "core/board.h"
#include "core/env.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "video/builder.h"
#include "video/fx_math.h"
#include "video/gl_renderer.h"
#include "video/k3p7.h"
#include "video/render.h"

// The frame-end counter here; the polygon builder counts the others.
unsigned long vdl_render_frames, vdl_render_models, vdl_render_immediate, vdl_render_polys;
u32 vdl_render_entries, vdl_smooth_frames, vdl_smooth_cuts;
void (*vdl_render_build_fn)(built_frame* frame) = build;
void (*vdl_render_raster_fn)(const built_frame* frame, u32* picture) = vdl_soft_raster;

namespace {

constexpr u32 K5M1_REGS = 0x06A08000u;
constexpr u32 K5M1_BANK_BYTES = 0x800;
constexpr u32 PALETTE_PLANES[3] = {0x06A10000u, 0x06A20000u, 0x06A30000u};
constexpr u32 TEXT_VRAM = 0x06800000u;
constexpr size_t SNAPSHOT_BYTES = offsetof(built_frame, params);  // snapshot and display list
constexpr u32 PIC_PIXELS = PIC_W * PIC_H;

// An entry count bounded to the list's capacity.
inline s32 list_count(s32 n) { return n < 0 ? 0 : n > s32(RENDER_MAX_ENTRIES) ? s32(RENDER_MAX_ENTRIES) : n; }

// ---- settings --------------------------------------------------------------

struct render_settings {
  bool loaded;
  bool gamma_on;
  int pic[3];  // strength, exponent, brightness in percent
  bool smooth_env;
  bool rl_log;
  bool k5m1_dump;
  unsigned long k5m1_at;
  std::string mid_folder;
  u32 mid_every;  // 0 = no in-between pictures
};

render_settings cfg;
std::atomic<int> smooth_flag{0};
std::atomic<int> smooth_n{1};
std::atomic<int> soft_raster{1};

// A decimal number that fills the whole text and lies in [lo, hi].
bool parse_long(const char* text, long lo, long hi, long* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

void settings_load() {
  if (cfg.loaded) return;
  cfg.loaded = true;

  const char* v = vdl_env("VDL_GAMMA");
  cfg.gamma_on = !(v && v[0] == '0');

  cfg.pic[0] = cfg.pic[1] = cfg.pic[2] = 100;
  if ((v = vdl_env("VDL_PIC"))) {
    int s, g, b;
    char extra;
    if (std::sscanf(v, "%d,%d,%d%c", &s, &g, &b, &extra) == 3 && s >= 0 && s <= 1000 && g >= 1 && g <= 1000 && b >= 0 &&
        b <= 1000) {
      cfg.pic[0] = s, cfg.pic[1] = g, cfg.pic[2] = b;
    } else {
      vdl_log(
          "[3D] VDL_PIC=%s is not strength,exponent,brightness in percent (exponent 1-1000, the others 0-1000); "
          "using 100,100,100\n",
          v);
    }
  }

  v = vdl_env("VDL_SMOOTH");
  cfg.smooth_env = v != nullptr;
  smooth_flag = v && v[0] == '1';

  cfg.rl_log = vdl_env_set("VDL_RLLOG");

  cfg.k5m1_dump = false;
  if ((v = vdl_env("VDL_K5M1RAM"))) {
    long n;
    if (parse_long(v, 0, 0x7FFFFFFF, &n)) {
      cfg.k5m1_dump = true;
      cfg.k5m1_at = (unsigned long)n;
    } else {
      vdl_log("[3D] VDL_K5M1RAM=%s is not a frame number; no K5M1 dump\n", v);
    }
  }

  cfg.mid_folder.clear();
  cfg.mid_every = 0;
  if ((v = vdl_env("VDL_MIDSHOTS"))) {
    const char* colon = std::strrchr(v, ':');
    long n;
    if (colon && colon != v && parse_long(colon + 1, 1, 0x7FFFFFFF, &n)) {
      cfg.mid_folder.assign(v, size_t(colon - v));
      cfg.mid_every = u32(n);
    } else {
      vdl_log("[3D] VDL_MIDSHOTS=%s is not folder:N with N above 0; no in-between pictures\n", v);
    }
  }
}

// ---- hand-off state --------------------------------------------------------

// The lock and the condition variable are never destroyed, so that nothing
// can block on them while static objects go away at exit; a forked child gets
// fresh ones (see the fork handlers below).
std::mutex* mu = new std::mutex;
std::condition_variable* cv = new std::condition_variable;
// One picture is drawn at a time: the rasteriser keeps its work in shared
// buffers. Held by a reader drawing the front frame's picture and by the
// worker drawing an in-between picture.
std::mutex* raster_mu = new std::mutex;

built_frame* B[2];
std::thread* worker;
u8 started;  // the worker exists
u8 stop;     // the worker is asked to end
u8 busy;     // the worker owns the idle frame
s32 front;   // index in B of the newest finished frame
u8 have_frame;
s32 have_mid;
s32 mid_n[2];
built_frame* MIDS[2][2];
u32 job_frame;   // frame number of the frame handed over
u8 no_frames;    // the built frames could not be allocated
u8 inline_work;  // the worker could not be started: build on this thread

u32 frames[2][PIC_PIXELS];  // software pictures, one per built frame
// frames[k] holds built frame k's picture; cleared when the emulation thread
// hands built frame k over to be built again.
std::atomic<u8> drawn[2];
u32 mid_picture[PIC_PIXELS];

// ---- in-between frames -----------------------------------------------------

constexpr u32 BUCKETS = 16384;
s32 bucket_head[BUCKETS];
s32 bucket_tail[BUCKETS];
s32 chain_next[RENDER_MAX_ENTRIES];
u64 old_key[RENDER_MAX_ENTRIES];
u8 old_used[RENDER_MAX_ENTRIES];

bool entry_key(const render_entry& e, u64* key) {
  if (e.type == 1) {
    // The viewport size enters as its 16-bit pattern, so that a negative size
    // cannot spill into the model and tag bits.
    const u32 vp = u32(u16(e.vp_size_x)) ^ (u32(s32(e.vp_size_y) * 32) & 0x7FFE0u);
    *key = (u64(e.m.model) << 40) | (u64(e.m.model2) << 24) | (u64(u16(e.absolute_priority) & 7) << 21) |
           (u64(e.m.mirror & 1) << 20) | (u64(e.m.transposed & 1) << 19) | vp | (1ull << 62);
    return true;
  }
  if (e.type == 2) {
    *key = (u64(u16(e.p.poly_word)) << 40) | (u64(u32(e.p.colour)) << 24) | (u32(e.p.attr) & 0xFFFFFFu) | (1ull << 63);
    return true;
  }
  return false;
}

inline u32 bucket_of(u64 key) { return u32((key * 0x9E3779B97F4A7C15ull) >> 50); }

void key_old_entries(const built_frame* old) {
  for (u32 b = 0; b < BUCKETS; ++b) bucket_head[b] = bucket_tail[b] = -1;
  const s32 n = list_count(old->entry_count);
  for (s32 i = 0; i < n; ++i) {
    chain_next[i] = -1;
    if (!entry_key(old->entries[i], &old_key[i])) continue;
    const u32 b = bucket_of(old_key[i]);
    if (bucket_tail[b] < 0)
      bucket_head[b] = i;
    else
      chain_next[bucket_tail[b]] = i;
    bucket_tail[b] = i;
  }
}

// The first unused old entry with this key, marked used; -1 when none.
s32 take_match(u64 key) {
  for (s32 i = bucket_head[bucket_of(key)]; i >= 0; i = chain_next[i]) {
    if (old_key[i] == key && !old_used[i]) {
      old_used[i] = 1;
      return i;
    }
  }
  return -1;
}

double length3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Interpolates a model entry in place (it holds the new entry); false when
// the entry is cut and left as in the new frame.
bool lerp_model(render_entry& e, const render_entry& o, double t) {
  const s32* tn = e.m.translation;
  const s32* to = o.m.translation;
  const double moved = length3(double(tn[0]) - to[0], double(tn[1]) - to[1], double(tn[2]) - to[2]);
  const double ln = length3(tn[0], tn[1], tn[2]), lo = length3(to[0], to[1], to[2]);
  if (moved > 64.0 && moved > (ln > lo ? ln : lo) / 3.0) return false;

  s16 m[9];
  for (int r = 0; r < 3; ++r) {
    const s16* rn = e.m.matrix + 3 * r;
    const s16* ro = o.m.matrix + 3 * r;
    const double lrn = length3(rn[0], rn[1], rn[2]), lro = length3(ro[0], ro[1], ro[2]);
    if (lrn < 1.0 || lro < 1.0) {
      std::memcpy(m + 3 * r, ro, 3 * sizeof(s16));
      continue;
    }
    const double cosine = (double(rn[0]) * ro[0] + double(rn[1]) * ro[1] + double(rn[2]) * ro[2]) / (lrn * lro);
    if (cosine < 0.766) return false;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = (1.0 - t) * (ro[k] / lro) + t * (rn[k] / lrn);
    const double dl = length3(d[0], d[1], d[2]);
    const double len = (1.0 - t) * lro + t * lrn;
    for (int k = 0; k < 3; ++k) m[3 * r + k] = s16(fx_round_clamp(d[k] / dl * len, -32768, 32767));
  }
  std::memcpy(e.m.matrix, m, sizeof m);
  for (int k = 0; k < 3; ++k)
    e.m.translation[k] = fx_round_clamp(double(to[k]) + (double(tn[k]) - to[k]) * t, INT32_MIN, INT32_MAX);
  e.m.scale = o.m.scale + (e.m.scale - o.m.scale) * float(t);
  e.blend_factor =
      s16(fx_round_clamp(double(o.blend_factor) + (double(e.blend_factor) - o.blend_factor) * t, -32768, 32767));
  return true;
}

// Interpolates an immediate polygon's positions in place; false when cut.
bool lerp_poly(render_entry& e, const render_entry& o, double t) {
  s32 n = (u16(e.p.poly_word) >> 8) & 0xF;
  if (n > 4) n = 4;
  for (s32 k = 0; k < n; ++k) {
    const double dx = double(e.p.x[k]) - o.p.x[k], dy = double(e.p.y[k]) - o.p.y[k], dz = double(e.p.z[k]) - o.p.z[k];
    const double moved = length3(dx, dy, dz);
    if (moved > 64.0 && moved > length3(e.p.x[k], e.p.y[k], e.p.z[k]) / 3.0) return false;
  }
  for (s32 k = 0; k < n; ++k) {
    e.p.x[k] = fx_round_clamp(double(o.p.x[k]) + (double(e.p.x[k]) - o.p.x[k]) * t, INT32_MIN, INT32_MAX);
    e.p.y[k] = fx_round_clamp(double(o.p.y[k]) + (double(e.p.y[k]) - o.p.y[k]) * t, INT32_MIN, INT32_MAX);
    e.p.z[k] = fx_round_clamp(double(o.p.z[k]) + (double(e.p.z[k]) - o.p.z[k]) * t, INT32_MIN, INT32_MAX);
  }
  return true;
}

int put_ppm(std::FILE* f, const void* data) {
  const u32* picture = static_cast<const u32*>(data);
  static u8 row[PIC_W * 3];
  if (std::fputs("P6\n640 480\n255\n", f) < 0) return 1;
  for (u32 y = 0; y < PIC_H; ++y) {
    for (u32 x = 0; x < PIC_W; ++x) {
      const u32 c = picture[y * PIC_W + x];
      row[3 * x] = u8(c >> 16), row[3 * x + 1] = u8(c >> 8), row[3 * x + 2] = u8(c);
    }
    if (std::fwrite(row, 1, sizeof row, f) != sizeof row) return 1;
  }
  return 0;
}

void write_ppm(const char* path, const u32* picture) {
  const file_replace step = {
      .path = path,
      .write = put_ppm,
      .data = picture,
      .keep_temp_after_failed_rename = 0,
      .lock = 0,
  };
  char why[sizeof file_replace_outcome::why + 8];
  if (!vdl_file_replace_told(&step, why, sizeof why)) vdl_log("[3D] cannot write %s (%s)\n", path, why);
}

// One in-between frame at fraction t between the front frame (old) and the
// frame just built (new).
void make_mid(built_frame* mid, const built_frame* nw, double t, bool first, u32 frame_no) {
  std::memcpy(mid, nw, SNAPSHOT_BYTES);
  const s32 count = list_count(nw->entry_count);
  std::memset(old_used, 0, sizeof old_used);
  s32 models = 0, matched = 0, cuts = 0;
  for (s32 i = 0; i < count; ++i) {
    render_entry& e = mid->entries[i];
    if (e.type == 1) ++models;
    u64 key;
    if (!entry_key(e, &key)) continue;
    const s32 j = take_match(key);
    if (j < 0) continue;
    if (e.type == 1) {
      ++matched;
      if (!lerp_model(e, B[front]->entries[j], t)) {
        e = nw->entries[i];
        ++cuts;
      }
    } else if (!lerp_poly(e, B[front]->entries[j], t)) {
      e = nw->entries[i];
    }
  }
  const bool replaced = models > 0 && (2 * matched < models || matched < 4 * cuts);
  if (replaced) std::memcpy(mid->entries, nw->entries, size_t(count) * sizeof(render_entry));
  if (first) {
    ++vdl_smooth_frames;
    if (replaced) ++vdl_smooth_cuts;
  }
  building_mid = 1;
  vdl_render_build_fn(mid);
  building_mid = 0;
  if (cfg.mid_every && frame_no % cfg.mid_every == 0 && t <= 0.5) {
    std::lock_guard<std::mutex> lock(*raster_mu);
    vdl_render_raster_fn(mid, mid_picture);
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s/m%05u.ppm", cfg.mid_folder.c_str(), frame_no) < int(sizeof path))
      write_ppm(path, mid_picture);
  }
}

// The in-between frames of built frame `idle`; the number made when all were
// made, else 0.
int make_mids(int idle, u32 frame_no) {
  const int n = smooth_n.load() == 2 ? 2 : 1;
  const double ts[2] = {n == 1 ? 0.5 : 1.0 / 3.0, 2.0 / 3.0};
  key_old_entries(B[front]);
  int made = 0;
  for (int k = 0; k < n; ++k) {
    if (!MIDS[idle][k]) MIDS[idle][k] = static_cast<built_frame*>(std::calloc(1, sizeof(built_frame)));
    if (!MIDS[idle][k]) continue;
    make_mid(MIDS[idle][k], B[idle], ts[k], k == 0, frame_no);
    ++made;
  }
  return made == n ? made : 0;
}

// ---- the worker ------------------------------------------------------------

// Builds the idle frame; runs on the worker while `busy` is 1 (or on the
// emulation thread when no worker could be started).
int process(int idle, u32 frame_no, bool have_old) {
  vdl_render_build_fn(B[idle]);
  if (smooth_flag.load(std::memory_order_relaxed) && have_old) return make_mids(idle, frame_no);
  return 0;
}

void finish(int idle, int mids) {
  front = idle;
  have_frame = 1;
  busy = 0;
  have_mid = mids;
  mid_n[idle] = mids;
  cv->notify_all();
}

void work() {
  std::unique_lock<std::mutex> lock(*mu);
  for (;;) {
    while (!busy && !stop) cv->wait(lock);
    if (stop) break;
    const int idle = 1 - front;
    const u32 frame_no = job_frame;
    const bool have_old = have_frame != 0;
    lock.unlock();
    const int mids = process(idle, frame_no, have_old);
    lock.lock();
    finish(idle, mids);
  }
}

void shutdown_at_exit() { vdl_render_shutdown(); }

#if !defined(_WIN32)
// A forked child (a test's death test, for one) has no worker: it must not
// wait for one, and its synchronisation objects are made new in place since
// the worker may have been waiting on them. The lock is held across the fork
// so that the child never inherits it taken by the worker.
void fork_prepare() { mu->lock(); }
void fork_parent() { mu->unlock(); }
void fork_child() {
  new (mu) std::mutex;
  new (cv) std::condition_variable;
  new (raster_mu) std::mutex;
  if (worker) {
    new (worker) std::thread;  // forget the parent's thread: not joinable
    delete worker;
    worker = nullptr;
  }
  started = 0;
  stop = 0;
  busy = 0;
}
#endif

void start_worker() {
  static bool hooks;
  if (!hooks) {
    hooks = true;
    std::atexit(shutdown_at_exit);
#if !defined(_WIN32)
    pthread_atfork(fork_prepare, fork_parent, fork_child);
#endif
  }
  try {
    worker = new std::thread(work);
    started = 1;
    inline_work = 0;
  } catch (...) {
    worker = nullptr;
    if (!inline_work) vdl_log("[3D] cannot start the render worker; frames are built on the emulation thread\n");
    inline_work = 1;
  }
}

bool frames_ready() {
  if (B[0] && B[1]) return true;
  if (no_frames) return false;
  for (built_frame*& f : B)
    if (!f) f = static_cast<built_frame*>(std::calloc(1, sizeof(built_frame)));
  if (B[0] && B[1]) return true;
  no_frames = 1;
  vdl_log("[3D] no memory for the built frames; nothing is drawn\n");
  return false;
}

// ---- the snapshot ----------------------------------------------------------

void pic_adjust(u8 table[256]) {
  const int s = cfg.pic[0];
  const double power = 100.0 / cfg.pic[1], bright = cfg.pic[2] / 100.0;
  for (int i = 0; i < 256; ++i) {
    const int t = table[i];
    const double base = (double((t - i) * s) / 100.0 + i) / 255.0;
    const double x = 255.0 * bright * std::pow(base, power);
    // NaN (a negative base under a fractional power) takes the x86
    // conversion result, whose low byte is 0.
    table[i] = x < 0.0 ? 0 : x > 255.0 ? 255 : u8(fx_trunc_s32(x + 0.5));
  }
}

void snapshot_gamma(built_frame* f, const u8* regs) {
  for (int k = 0; k < 256; ++k) {
    if (cfg.gamma_on) {
      f->gamma_r[k] = regs[0x200 + 2 * k + 1];
      f->gamma_g[k] = regs[0x400 + 2 * k + 1];
      f->gamma_b[k] = regs[0x600 + 2 * k + 1];
    } else {
      f->gamma_r[k] = f->gamma_g[k] = f->gamma_b[k] = u8(k);
    }
  }
  bool red_zero = true;
  for (int k = 1; k < 256; ++k) red_zero = red_zero && f->gamma_r[k] == 0;
  if (red_zero)
    for (int k = 0; k < 256; ++k) f->gamma_r[k] = f->gamma_g[k] = f->gamma_b[k] = u8(k);
  if (cfg.pic[0] != 100 || cfg.pic[1] != 100 || cfg.pic[2] != 100) {
    pic_adjust(f->gamma_r);
    pic_adjust(f->gamma_g);
    pic_adjust(f->gamma_b);
  }
}

void k5m1_dump(const u8* regs) {
  if (!cfg.k5m1_dump || vdl_render_frames != cfg.k5m1_at) return;
  char why[400];
  if (vdl_file_write_whole("work/k5m1ram.bin", regs, K5M1_BANK_BYTES, why, sizeof why))
    vdl_log("[K5M1] frame %lu -> work/k5m1ram.bin\n", vdl_render_frames);
  else
    vdl_log("[K5M1] cannot write work/k5m1ram.bin (%s)\n", why);
}

// The 32768 palette colours, 0x00RRGGBB, from the low bytes of the three
// planes' 16-bit words (red, green, blue).
void snapshot_palette(u32* palette, const u8* const planes[3]) {
  u32 k = 0;
#if defined(__SSE2__) || defined(_M_X64)
  // Eight colours at a time: each plane's low bytes are the high halves of
  // its 16-bit lanes; red goes to the high half of each colour, green and
  // blue to the low half.
  const __m128i high_byte = _mm_set1_epi16(s16(0xFF00));
  for (; k + 8 <= 32768; k += 8) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[0] + 2 * k));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[1] + 2 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[2] + 2 * k));
    const __m128i hi = _mm_srli_epi16(r, 8);
    const __m128i lo = _mm_or_si128(_mm_and_si128(g, high_byte), _mm_srli_epi16(b, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(palette + k), _mm_unpacklo_epi16(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(palette + k + 4), _mm_unpackhi_epi16(lo, hi));
  }
#endif
  for (; k < 32768; ++k)
    palette[k] = (u32(planes[0][2 * k + 1]) << 16) | (u32(planes[1][2 * k + 1]) << 8) | planes[2][2 * k + 1];
}

void snapshot(built_frame* f) {
  const u8* regs = vdl_vram_ptr(K5M1_REGS);
  std::memcpy(f->k5m1_regs, regs, sizeof f->k5m1_regs);
  std::memcpy(f->pcz_live, vdl_k7b3_pcz_live(), sizeof f->pcz_live);
  f->cz_on = vdl_k7b3_cz_on();
  snapshot_gamma(f, regs);
  k5m1_dump(regs);
  const u8* planes[3];
  for (int c = 0; c < 3; ++c) planes[c] = vdl_vram_ptr(PALETTE_PLANES[c]);
  snapshot_palette(f->palette, planes);
  std::memcpy(f->text_vram, vdl_vram_ptr(TEXT_VRAM), sizeof f->text_vram);
  int y = 0;
  vdl_text_scroll(reinterpret_cast<u16*>(f->scroll_ring), &y);
  f->yscroll = s16(y);
  std::memcpy(f->k7b3_sram, vdl_k7b3_sram(), sizeof f->k7b3_sram);
}

// Copies the list filled during the previous frame into `f` (when given),
// then makes the other list current and empty.
void take_list(built_frame* f) {
  const render_list& done = vdl_render[1 - (vdl_render_cur & 1)];
  const s32 count = list_count(done.count);
  if (f) {
    f->entry_count = count;
    std::memcpy(f->entries, done.entries, size_t(count) * sizeof(render_entry));
  }
  vdl_render_entries += u32(count);
  if (cfg.rl_log) vdl_log("[RL] frame %lu entries %d\n", vdl_render_frames, count);
  ++vdl_render_frames;
  if (vdl_render_dropped) {
    vdl_log("[3D] frame %u: display list full, %lu entries dropped\n", kq_frame, vdl_render_dropped);
    vdl_render_dropped = 0;
  }
  vdl_render_cur = 1 - (vdl_render_cur & 1);
  vdl_render[vdl_render_cur].count = 0;
}

}  // namespace

void vdl_render_soft(int on) { soft_raster = on; }

void vdl_render_frame_end() {
  settings_load();
  if (!frames_ready()) {
    take_list(nullptr);
    return;
  }
  if (!started) start_worker();
  int idle;
  {
    std::unique_lock<std::mutex> lock(*mu);
    while (busy) cv->wait(lock);
    idle = 1 - front;
  }
  built_frame* f = B[idle];
  drawn[idle] = 0;
  snapshot(f);
  take_list(f);
  if (inline_work) {
    const int mids = process(idle, kq_frame, have_frame != 0);
    std::lock_guard<std::mutex> lock(*mu);
    finish(idle, mids);
    return;
  }
  std::lock_guard<std::mutex> lock(*mu);
  job_frame = kq_frame;
  busy = 1;
  cv->notify_all();
}

const built_frame* vdl_built_latest_wait() {
  std::unique_lock<std::mutex> lock(*mu);
  while (busy && started) cv->wait(lock);
  return have_frame ? B[front] : nullptr;
}

const built_frame* vdl_built_latest() {
  std::lock_guard<std::mutex> lock(*mu);
  return have_frame ? B[front] : nullptr;
}

void vdl_frame_rgba(u32* picture) {
  int shown;
  {
    std::lock_guard<std::mutex> lock(*mu);
    shown = have_frame ? front : -1;
  }
  if (shown < 0) {
    std::memset(picture, 0, PIC_PIXELS * sizeof(u32));
  } else if (soft_raster.load()) {
    std::lock_guard<std::mutex> lock(*raster_mu);
    if (!drawn[shown]) {
      vdl_render_raster_fn(B[shown], frames[shown]);
      drawn[shown] = 1;
    }
    std::memcpy(picture, frames[shown], PIC_PIXELS * sizeof(u32));
  } else {
    vdl_gl_read(picture);
  }
}

void vdl_frame_rgba_wait(u32* picture) {
  vdl_built_latest_wait();
  vdl_frame_rgba(picture);
}

const built_frame* vdl_built_mid(int index) {
  std::lock_guard<std::mutex> lock(*mu);
  return index >= 0 && index < have_mid && index < 2 ? MIDS[front][index] : nullptr;
}

int vdl_built_mid_count() {
  std::lock_guard<std::mutex> lock(*mu);
  return have_mid;
}

void vdl_smooth_rate(int rate) { smooth_n = rate < 150 ? 1 : 2; }

void vdl_render_pic_load(int (*cfg_int)(const char* key, int def)) {
  settings_load();
  const auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  cfg.pic[0] = clamp(cfg_int("pic_k5m1", 100), 0, 100);
  cfg.pic[1] = clamp(cfg_int("pic_gamma", 100), 50, 200);
  cfg.pic[2] = clamp(cfg_int("pic_bright", 100), 50, 150);
}

int vdl_smooth_on() {
  settings_load();
  return smooth_flag.load();
}

void vdl_smooth_set(int on) {
  settings_load();
  if (!cfg.smooth_env) smooth_flag = on != 0;
}

void vdl_render_shutdown() {
  std::thread* t;
  {
    std::lock_guard<std::mutex> lock(*mu);
    // The worker cannot wait for itself (a fatal stop inside a build).
    if (!started || (worker && worker->get_id() == std::this_thread::get_id())) return;
    stop = 1;
    cv->notify_all();
    t = worker;
  }
  if (t) {
    t->join();
    delete t;
  }
  std::lock_guard<std::mutex> lock(*mu);
  worker = nullptr;
  started = 0;
  stop = 0;
  busy = 0;  // a frame handed over but not begun is dropped
  cv->notify_all();
}

void vdl_render_reset() {
  vdl_render_shutdown();
  std::lock_guard<std::mutex> lock(*mu);
  front = 0;
  have_frame = 0;
  drawn[0] = drawn[1] = 0;
  have_mid = 0;
  mid_n[0] = mid_n[1] = 0;
  inline_work = 0;
  vdl_render_frames = 0;
  vdl_render_models = vdl_render_immediate = vdl_render_polys = 0;
  vdl_render_entries = 0;
  vdl_smooth_frames = vdl_smooth_cuts = 0;
  cfg = render_settings{};
  smooth_flag = 0;
  smooth_n = 1;
  soft_raster = 1;
  vdl_render_build_fn = build;
  vdl_render_raster_fn = vdl_soft_raster;
}
