// The GPU gate: a check of the GPU renderer against the software rasteriser
// on the frames the game builds, with its comparison and diagnostics;
// picture_files.cpp names and writes its pictures.
#include "core/gpu_gate.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/env.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/scan_text.h"
#include "core/picture_files.h"
#include "video/built_frame.h"
#include "video/gl_renderer.h"
#include "video/render.h"
#include "vr/front_end.h"

namespace {

// Draws one built frame twice, in software and on the GPU, then measures, logs and writes the
// difference. gate_frame drives it: its first call reads the settings and opens a hidden window
// with a context, and later calls work only on frames that the period divides. Settings, window,
// context and picture buffers are shared file-wide without a lock; gate_reset releases and clears
// them, after which the next gate_frame sets up again.
enum : size_t { FULL_SIZE = 33177600, PIXELS = size_t(PIC_W) * PIC_H };

bool set_up;
bool gate_on;
std::string folder;
u32 period;
bool widepolys, fog, textmask;
int widemin;
bool video_started;  // the gate holds one reference on SDL's video
SDL_Window* window;
SDL_GLContext context;
std::vector<u32> soft_pic, gpu_pic;
std::vector<u8> full;  // zero at start; keeps what earlier reads left

// Built-polygon fields, stored in host order at fixed offsets.
s32 poly_i32(const built_poly& p, size_t off) {
  s32 v;
  std::memcpy(&v, p.raw + off, 4);
  return v;
}
float poly_f32(const built_poly& p, size_t off) {
  float v;
  std::memcpy(&v, p.raw + off, 4);
  return v;
}
// Byte offsets into a polygon's raw data. A vertex takes 24 bytes, so eight of them fill the 192
// bytes before P_COUNT; gate_widepolys clamps the vertex count to 8 for that reason.
enum : size_t {
  P_VERTS = 0,
  P_COUNT = 192,
  P_ZKEY = 196,
  P_STENCIL = 204,
  P_CMODE = 208,
  P_TBASE = 212,
  P_COLOR = 216,
  P_BLEND = 220,
  P_POC = 224,
  P_VP_X = 232,
  P_VP_Y = 236,
  P_OFF_X = 240,
  P_OFF_Y = 244,
};
float vert(const built_poly& p, int v, int k) { return poly_f32(p, P_VERTS + size_t(v) * 24 + size_t(k) * 4); }

int clamp_count(s32 n, s32 max) { return n < 0 ? 0 : n > max ? max : n; }

// Texel coordinates of a vertex: the stored products divided by q.
void vert_uv(const built_poly& p, int v, float* u, float* w) {
  const float q = vert(p, v, 2);
  *u = vert(p, v, 3);
  *w = vert(p, v, 4);
  // With q at zero the stored products stay undivided, which keeps infinities and NaNs out of the
  // log.
  if (q != 0.0f) {
    *u /= q;
    *w /= q;
  }
}

void set_up_gate() {
  // Set before any check, so that a missing or bad setting is read and logged once and not on
  // every frame.
  set_up = true;
  const char* v = vdl_env("VDL_GPU_GATE");
  if (!v) return;
  // The last colon splits the setting, so the folder may contain colons: C:/shots:60 gives the
  // folder C:/shots and the period 60.
  const char* colon = std::strrchr(v, ':');
  const int n = colon ? scan_atoi(colon + 1) : 0;
  if (n <= 0) {
    vdl_log("[GATE] VDL_GPU_GATE \"%s\" needs FOLDER:PERIOD with a period above 0; the gate is off\n", v);
    return;
  }
  folder.assign(v, colon);
  period = u32(n);
  widepolys = vdl_env_set("VDL_GATE_WIDEPOLYS");
  const char* wm = vdl_env("VDL_GATE_WIDEMIN");
  widemin = wm ? scan_atoi(wm) : 600;
  fog = vdl_env_set("VDL_GATE_FOG");
  textmask = vdl_env_set("VDL_GATE_TEXTMASK");

  bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // Kept apart from ok, because gate_reset must give the video reference back even when a later
  // step fails.
  video_started = ok;
  if (ok) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    window = SDL_CreateWindow("vdl gate", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ok = window != nullptr;
  }
  if (ok) {
    context = SDL_GL_CreateContext(window);
    ok = context != nullptr;
  }
  if (ok) ok = vdl_gl_init() != 0;
  if (!ok) {
    vdl_log("[GATE] no GPU renderer: %s\n", SDL_GetError());
    // Frees whichever parts were opened. It comes after the log line because its SDL calls may
    // replace the error text.
    gate_reset();
    set_up = true;  // the gate stays off for this run
    return;
  }
  soft_pic.assign(PIXELS, 0);
  gpu_pic.assign(PIXELS, 0);
  gate_on = true;
}

int put_pcz(std::FILE* f, const void* data) {
  const u16* pcz = static_cast<const u16*>(data);
  for (int i = 0; i < 512; ++i)
    if (std::fprintf(f, "%d %d\n", i, int(pcz[i])) < 0) return 1;
  return 0;
}

}  // namespace

void gate_compare(const u32* s, const u32* g, gate_stats* st) {
  *st = gate_stats{};
  for (size_t i = 0; i < PIXELS; ++i) {
    int big = 0;
    // Shifts 0, 8 and 16 visit blue, green and red; the top byte is ignored. For 0x102030 against
    // 0x10244A the differences are 26, 4 and 0: sum grows by 30, big ends at 26, and the pixel
    // counts in both differ and over16.
    for (int sh = 0; sh <= 16; sh += 8) {
      const int a = int((s[i] >> sh) & 0xFF), b = int((g[i] >> sh) & 0xFF);
      const int d = a > b ? a - b : b - a;
      st->sum += u64(d);
      if (d > big) big = d;
    }
    if (big) ++st->differ;
    if (big > 16) ++st->over16;
    if (big > st->max) st->max = big;
  }
}

void gate_textmask(const built_frame* f, u32* picture) {
  for (size_t i = 0; i < PIXELS; ++i) {
    const u16 v = f->layer2d[i];
    // The OR lifts each channel to at least 0x40, so even black layer pixels stand out from the
    // dark blue of the others.
    picture[i] = (v & 0x8000) ? (f->palette[v & 0x7FFF] | 0x404040u) : 0x000040u;
  }
}

int gate_write_full(const char* path, const u8* buffer, size_t size, int width, int scale) {
  const u64 height = scale > 0 ? 480ull * u64(scale) : 0;
  // A width or scale of 0 or below gives 0 bytes, which is refused. Width 1280 at scale 2 needs
  // 1280 * 960 * 3 = 3,686,400 bytes.
  const u64 bytes = width > 0 ? u64(width) * height * 3 : 0;
  if (bytes == 0 || bytes > size) {
    vdl_log("[GATE] full-size picture %d x %llu does not fit the %zu-byte buffer; not written\n", width,
            (unsigned long long)height, size);
    return 0;
  }
  char why[600];
  if (picture_write_rgb(path, buffer, width, int(height), why, sizeof why)) return 1;
  vdl_log("[GATE] cannot write %s (%s)\n", path, why);
  return 0;
}

void gate_widepolys(const built_frame* f, int widemin) {
  const int count = clamp_count(f->poly_count, BUILT_MAX_POLYS);
  int stencil = 0, blend = 0, poc0 = 0, poc2 = 0, poc7 = 0;
  for (int i = 0; i < count; ++i) {
    const built_poly& p = f->polys[i];
    stencil += poly_i32(p, P_STENCIL);
    blend += poly_i32(p, P_BLEND);
    const int poc = poly_i32(p, P_POC) & 7;
    poc0 += poc == 0;
    poc2 += poc == 2;
    poc7 += poc == 7;
  }
  vdl_log("[GATE]  %d stencil, %d blend, prioverchar 0:%d 2:%d 7:%d, %d entries\n", stencil, blend, poc0, poc2, poc7,
          f->entry_count);
  for (int i = 0; i < count; ++i) {
    const u32 idx = f->order[i];
    // The order table's entry is checked before it indexes the polygon array.
    if (idx >= BUILT_MAX_POLYS) continue;
    const built_poly& p = f->polys[idx];
    const int n = clamp_count(poly_i32(p, P_COUNT), 8);
    const s32 vpx = poly_i32(p, P_VP_X), vpy = poly_i32(p, P_VP_Y);
    const s32 offx = poly_i32(p, P_OFF_X), offy = poly_i32(p, P_OFF_Y);
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int v = 0; v < n; ++v) {
      // Moves the vertex into the 640 x 480 picture, whose middle is 320, 240. A vertex x of 100
      // with offx 10 and vpx 30 lands at 400. The y offset is subtracted where the x offset is
      // added.
      const float x = vert(p, v, 0) + float(offx) - float(vpx) + 320.0f;
      const float y = vert(p, v, 1) + 240.0f - float(vpy) - float(offy);
      if (v == 0 || x < x0) x0 = x;
      if (v == 0 || x > x1) x1 = x;
      if (v == 0 || y < y0) y0 = y;
      if (v == 0 || y > y1) y1 = y;
    }
    const s32 st = poly_i32(p, P_STENCIL);
    // Wide means a span above widemin while top and bottom stay within 50 pixels of the picture's
    // 480 lines. Polygons with a non-zero stencil field are logged whatever their size.
    const bool wide = n > 0 && x1 - x0 > float(widemin) && y0 >= -50.0f && y1 <= 530.0f;
    if (!st && !wide) continue;
    float u0 = 0, v0 = 0, u2 = 0, v2 = 0;
    if (n > 0) vert_uv(p, 0, &u0, &v0);
    if (n > 2) vert_uv(p, 2, &u2, &v2);
    vdl_log(
        "[GATE]  poly %d: n %d x %.1f..%.1f y %.1f..%.1f pal %04X cmode %d tbase %05X zkey %06X vp %d,%d %d,%d st %d "
        "uv0 %.1f,%.1f uv2 %.1f,%.1f\n",
        int(idx), n, double(x0), double(x1), double(y0), double(y1), unsigned(poly_i32(p, P_COLOR)),
        poly_i32(p, P_CMODE), unsigned(poly_i32(p, P_TBASE)), unsigned(poly_i32(p, P_ZKEY)), vpx, vpy, offx, offy, st,
        double(u0), double(v0), double(u2), double(v2));
  }
}

void gate_fog(const built_frame* f) {
  // Fog colour: low bytes of the 16-bit registers 0x0A, 0x0C and 0x0E in the
  // frame's register copy, which keeps guest (big-endian) order.
  const u16* pcz = vdl_k7b3_pcz();
  int nonzero = 0;
  for (int i = 0; i < 512; ++i) nonzero += pcz[i] != 0;
  char text[256];
  int n = std::snprintf(text, sizeof text, "[GATE]  fog RGB %02X %02X %02X; PCZ %d/512 non-zero:", f->k5m1_regs[0x0B],
                        f->k5m1_regs[0x0D], f->k5m1_regs[0x0F], nonzero);
  // Samples every 32nd entry: 16 values of 5 characters, 80 in all. The tests on n end the loop
  // after a failed print or once the text is full.
  for (int i = 0; i < 512 && n > 0 && size_t(n) < sizeof text; i += 32)
    n += std::snprintf(text + n, sizeof text - size_t(n), " %04X", unsigned(pcz[i]));
  vdl_log("%s\n", text);
  const file_replace step = {
      .path = "work/pcz.txt",
      .write = put_pcz,
      .data = pcz,
      .keep_temp_after_failed_rename = 0,
      .lock = 0,
  };
  char why[sizeof file_replace_outcome::why + 8];
  if (!vdl_file_replace_told(&step, why, sizeof why)) vdl_log("[GATE] cannot write work/pcz.txt (%s)\n", why);
}

namespace {

void gate_write(const std::string& path, const u32* picture) {
  char why[600];
  if (!ppm_write(path.c_str(), picture, why, sizeof why)) vdl_log("[GATE] cannot write %s (%s)\n", path.c_str(), why);
}

}  // namespace

void gate_frame(u32 frame) {
  if (!set_up) set_up_gate();
  // gate_on is tested first because period is 0 while the gate is off, and the remainder would
  // then divide by zero. Frame 0 is always a multiple, so it is compared too.
  if (!gate_on || frame % period != 0) return;
  const built_frame* f = vdl_built_latest_wait();
  if (!f) return;
  vdl_soft_raster(f, soft_pic.data());
  // The GPU draws the arcade picture as the desktop window shows it (the
  // flat view), which is what the software draws; without the front end
  // (a run without window) it would draw the headset's scene instead.
  const int flat = qvr_flat_view;
  qvr_flat_view = 1;
  vdl_gl_draw(f);
  vdl_gl_read(gpu_pic.data());
  qvr_flat_view = flat;
  gate_stats st;
  gate_compare(soft_pic.data(), gpu_pic.data(), &st);
  // The mean is taken over 640 * 480 * 3 = 921600 channel values, the percentage over 307200
  // pixels: 3072 pixels above 16 give 1.000%.
  vdl_log("[GATE] frame %u: %d polygons; mean %.3f/255, %ld px differ, %ld px > 16 (%.3f%%), max %d\n", frame,
          f->poly_count, double(st.sum) / 921600.0, st.differ, st.over16, double(st.over16) * 100.0 / 307200.0, st.max);
  gate_write(picture_file(folder, "soft_", frame), soft_pic.data());
  gate_write(picture_file(folder, "gpu_", frame), gpu_pic.data());
  if (widepolys) gate_widepolys(f, widemin);
  if (fog) gate_fog(f);
  if (textmask) {
    std::vector<u32> mask(PIXELS);
    gate_textmask(f, mask.data());
    gate_write(picture_file(folder, "text_", frame), mask.data());
  }
  if (vdl_gl_scale > 1 || vdl_gl_wide != 0) {
    if (full.empty()) full.assign(FULL_SIZE, 0);
    const int width = vdl_gl_read_full(full.data(), full.size());
    if (width)
      gate_write_full(picture_file(folder, "gpufull_", frame).c_str(), full.data(), full.size(), width, vdl_gl_scale);
  }
}

void gate_reset() {
  // The context goes before its window, and both before the video subsystem they depend on. The
  // tests let this run after a partial set-up, or twice in a row.
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  if (video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started = false;
  context = nullptr;
  window = nullptr;
  set_up = false;
  gate_on = false;
  folder.clear();
  period = 0;
  widepolys = fog = textmask = false;
  widemin = 600;
  soft_pic.clear();
  gpu_pic.clear();
  full.clear();
}
