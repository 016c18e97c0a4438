// The GPU renderer: a built frame's sorted polygons with the board's texture,
// tile-map, palette and stencil rules, the 2D text layer, the fades and last
// the gamma tables, drawn with OpenGL into internal targets and then into
// the caller's framebuffer.
//
// Built frames come from guest data: polygon and vertex counts and draw-order
// indices are bounded, per-polygon values are masked to what the shaders
// address (palette, texture and tile-map lookups stay inside their textures),
// and triangles whose vertices do not give finite positions are dropped.
#include "video/gl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/env.h"
#include "core/gl_loader.h"
#include "core/gl_program.h"
#include "core/log.h"
#include "video/builder.h"
#include "video/gl_shaders.h"
#include "video/render.h"
#include "video/render_settings.h"
#include "video/renderer_view.h"

// Turns a built frame into a picture in a fixed chain of passes: 2D layer behind, polygons, 2D
// layer in front, then a gamma pass from the colour target to the output framebuffer. A second
// target collects priorities for the front 2D pass, and an optional near target feeds the polygon
// pass. All state is file-level and needs a current GL context; vdl_gl_init has to succeed before
// anything is drawn. qvdl_draw stores matrices, size and output framebuffer and then calls
// vdl_gl_draw, while the read functions repeat the gamma pass into a target of their own.
int vdl_gl_scale = 1;
int vdl_gl_wide = 0;

namespace {

constexpr int ROM_W = 8192, ROM_H = 4096;
constexpr int MAP_W = 2048, MAP_H = 1024;
// Position 4, texture and shade 3, polygon values 4, screen position and switches 4, entry and
// priority 2. build_vertices and bind_polygon_attributes both depend on this layout.
constexpr int REC = 17;  // floats per vertex
constexpr int MAX_SIZE = 16384;

// Set to 1 as the last step of vdl_gl_init, and tested before drawing, reading back and resizing
// targets.
int ok;
int texture_filter = 1;
// The wanted size can be set before initialisation; targets() copies it to fbw and fbh, the size
// really allocated.
int requested_w = PIC_W, requested_h = PIC_H;
int fbw, fbh;
bool targets_ok, near_ok, drawn;

// The frame whose textures and vertices are loaded, and what the vertices
// were built with.
const built_frame* uploaded;
unsigned long uploaded_frame_ends;
float uploaded_world_scale, uploaded_view_distance;
int uploaded_flat;

// The view without a front end: the flat arcade picture as the board draws
// it (every polygon a flat overlay, so none is filtered), no current frame.
const renderer_view no_front_end = {
    .current_frame = []() -> const built_frame* { return nullptr; },
    .layer = [](const built_frame*, const built_poly*) { return 1; },
    .vertex = [](float out[3], const built_frame*, const built_poly*, int) { out[0] = out[1] = out[2] = 0.0f; },
    .flat_camera = [](float*, float*, float*) { return false; },
    .letterbox = [](int*, int*) {},
    .world_scale = [] { return 1.0f; },
    .view_distance = [] { return 0.0f; },
    .flat_view = [] { return 1; },
};
// Never null, since vdl_gl_set_view replaces null with no_front_end; the calls through it
// therefore need no test.
const renderer_view* front_end_view = &no_front_end;

float* verts;
size_t verts_cap;  // floats
// Kept between draws, so an unchanged frame is drawn again from the same buffer.
s32 vertex_count;

// Both matrices are passed to GL untransposed, so they are column-major. A null argument to
// qvdl_draw keeps the previous one.
float vr_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float vr_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
GLuint output_framebuffer;

GLuint t_rom, t_map, t_pal, t_sten, t_mix, t_band, t_lut;
GLuint t_col, fbo_col, t_prio, fbo_prio, t_near, t_nearz, fbo_near, t_out, fbo_out;
int out_w, out_h;
GLuint vao, vbo, quad_vbo;
GLuint prog_poly, prog_text, prog_gamma;

// Uniform locations, in the order of the name tables.
enum {
  // The order must match up_names. The first four samplers must also stay together at the start,
  // because vdl_gl_draw sets them as up[UP_T_ROM + i] to units 0 to 3.
  UP_T_ROM,
  UP_T_MAP,
  UP_T_PAL,
  UP_T_STEN,
  UP_SCALE,
  UP_H,
  UP_PRIO,
  UP_PFADE,
  UP_FF,
  UP_ALPHA,
  UP_ALPHA_PEN,
  UP_PCOL,
  UP_FCOL,
  UP_EX,
  UP_T_NEAR,
  UP_T_NEARZ,
  UP_NEAR,
  UP_DEPTH,
  UP_KEEP,
  UP_FILTER,
  UP_COUNT
};
const char* const up_names[UP_COUNT] = {"t_rom",   "t_map",   "t_pal",   "t_sten",      "u_scale", "u_h",     "u_prio",
                                        "u_pfade", "u_ff",    "u_alpha", "u_alpha_pen", "u_pcol",  "u_fcol",  "u_ex",
                                        "t_near",  "t_nearz", "u_near",  "u_depth",     "u_keep",  "u_filter"};
enum {
  UT_T_MIX,
  UT_T_PAL,
  UT_T_PRIO,
  UT_SCALE,
  UT_H,
  UT_PASS,
  UT_FADE,
  UT_FF,
  UT_ALPHA,
  UT_AMASK,
  UT_C12,
  UT_C13,
  UT_FCOL,
  UT_EX,
  UT_T_BAND,
  UT_BARS,
  UT_COUNT
};
const char* const ut_names[UT_COUNT] = {"t_mix",  "t_pal", "t_prio",  "u_scale", "u_h",   "u_pass",
                                        "u_fade", "u_ff",  "u_alpha", "u_amask", "u_c12", "u_c13",
                                        "u_fcol", "u_ex",  "t_band",  "u_bars"};
enum { UG_T_SRC, UG_T_LUT, UG_COUNT };
const char* const ug_names[UG_COUNT] = {"t_src", "t_lut"};
GLint up[UP_COUNT], ut[UT_COUNT], ug[UG_COUNT];
// The view uniforms both the polygon and the 2D program take.
struct view_locs {
  GLint view, proj, flat, cam;
};
view_locs pv, tv;

u8 pal_rgba[32768 * 4];
u8 lut_rgb[256 * 3];
// Grows when a larger picture is read and is reused otherwise; readback_pixels returns a pointer
// into it, so the next readback overwrites the pixels.
u8* readback;
size_t readback_size;

void* sdl_resolve(const char* name) { return SDL_GL_GetProcAddress(name); }

// Low byte of 16-bit K5M1 register r in the frame's register copy.
int reg(const built_frame* f, u32 r) { return f->k5m1_regs[r + 1]; }
int param_byte(const built_frame* f, u32 i) { return int(u32(f->params[i]) & 0xFF); }

void report_shader(const char* step, const char* log) { vdl_log("[GPU] %s: %s\n", step, log); }

// The picture's program, with the vertex attributes at the locations the
// vertex arrays use.
GLuint program(const char* vertex_source, const char* fragment_source) {
  // The position in this list is the attribute index used in bind_polygon_attributes; a_pos has to
  // stay first because the full-screen quad feeds location 0 alone.
  static const char* const attributes[] = {"a_pos", "a_uvs", "a_par", "a_clip", "a_ext"};
  return gl_program_build({.vertex = vertex_source,
                           .fragment = fragment_source,
                           .attributes = attributes,
                           .attribute_count = 5,
                           .report = report_shader});
}

// A texture with nearest filtering and clamping, sized (and filled when
// `data` is given).
void texture(GLuint* name, GLint internal, int w, int h, GLenum format, GLenum type, const void* data) {
  // An existing name is reused, so a second call replaces the storage without leaking a texture.
  // The texture stays bound on return, which targets() relies on for the compare mode.
  if (!*name) gl.GenTextures(1, name);
  gl.BindTexture(GL_TEXTURE_2D, *name);
  // GL's default minifying filter expects mipmaps; with only level 0 supplied the texture would be
  // incomplete and could not be sampled.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, data);
}

void sub_image(GLuint name, int w, int h, GLenum format, const void* data) {
  gl.BindTexture(GL_TEXTURE_2D, name);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, data);
}

void bind_unit(int unit, GLuint name) {
  gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
  gl.BindTexture(GL_TEXTURE_2D, name);
}

// Leaves the framebuffer bound, so callers restore their own binding. A depth of 0 means no depth
// attachment is made.
bool attach(GLuint* fbo, GLuint colour, GLuint depth) {
  if (!*fbo) gl.GenFramebuffers(1, fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, *fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  if (depth) gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The internal targets at the requested size: 1 when the colour and
// priority targets are complete. An incomplete near target only switches
// the depth pass off.
int targets() {
  // attach() changes the framebuffer binding, so the caller's is saved here and put back at the
  // end.
  GLint bound = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  fbw = requested_w;
  fbh = requested_h;
  texture(&t_col, GL_RGBA8, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  texture(&t_prio, GL_RGBA8, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const bool col = attach(&fbo_col, t_col, 0);
  const bool pri = attach(&fbo_prio, t_prio, 0);
  targets_ok = col && pri;
  if (!targets_ok) {
    vdl_log("[GPU] render target %dx%d incomplete\n", fbw, fbh);
  } else {
    texture(&t_near, GL_RGBA8, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    texture(&t_nearz, GL_DEPTH_COMPONENT32F, fbw, fbh, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Applies to t_nearz, still bound from the call above. Without comparison the shader can read
    // the stored depth itself.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    near_ok = attach(&fbo_near, t_near, t_nearz);
    if (!near_ok) vdl_log("[GPU] exact-depth target incomplete: depth off\n");
  }
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
  return targets_ok ? 1 : 0;
}

// The texture ROM and the tile map (red, green: tile bits 0-15; blue: tile
// bit 16 + 2 x the attribute bits). 0 when the tile map has no memory.
int upload_roms(const u8* texture_rom, const u32* tile_map, const u8* tile_attr) {
  u8* map = static_cast<u8*>(std::malloc(size_t(MAP_W) * MAP_H * 3));
  if (!map) return 0;
  for (u32 j = 0; j < u32(MAP_W * MAP_H); ++j) {
    // The tile number is 17 bits wide and starts at bit 8. A word of 0x01234500 gives tile
    // 0x12345; with attribute 5 the texel becomes red 0x45, green 0x23 and blue 1 | (5 << 1) = 11.
    const u32 tile = tile_map ? (tile_map[j] >> 8) & 0x1FFFF : 0;
    const u32 attr = tile_attr ? tile_attr[j] & 7 : 0;
    map[j * 3 + 0] = u8(tile);
    map[j * 3 + 1] = u8(tile >> 8);
    map[j * 3 + 2] = u8((tile >> 16) | (attr << 1));
  }
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  texture(&t_rom, GL_R8, ROM_W, ROM_H, GL_RED, GL_UNSIGNED_BYTE, texture_rom);
  texture(&t_map, GL_RGB8, MAP_W, MAP_H, GL_RGB, GL_UNSIGNED_BYTE, map);
  std::free(map);
  return 1;
}

void read_settings() {
  vdl_gl_scale = 1;
  if (const char* t = vdl_env("VDL_RES")) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(t, &end, 10);
    if (end == t || *end != '\0' || errno == ERANGE)
      vdl_log("[GPU] VDL_RES=\"%s\" is not a number; using 1\n", t);
    else
      vdl_gl_scale = int(std::clamp(v, 1L, 4L));
  }
  vdl_gl_wide = 0;
  if (const char* t = vdl_env("VDL_WIDE")) {
    char* end = nullptr;
    errno = 0;
    const double a = std::strtod(t, &end);
    if (end == t || *end != '\0' || !std::isfinite(a)) {
      vdl_log("[GPU] VDL_WIDE=\"%s\" is not an aspect ratio; using 4:3\n", t);
    } else if (a > 1.34) {
      // Extra board columns on each side of the 640. For 16:9, 1.7778 * 240 + 0.5 is about 427.2,
      // cut to 427, less 320 gives 107 and a picture 854 wide. Capping the ratio at 10 first keeps
      // the later conversion to int in range.
      const double e = std::trunc(std::min(a, 10.0) * 480 * 0.5 + 0.5) - 320;
      vdl_gl_wide = int(std::clamp(e, 0.0, 400.0));
    }
  }
}

void attribute(GLuint index, int size, int offset) {
  // With a buffer bound, GL takes the pointer argument as a byte offset into it. The call also
  // records the buffer bound at this moment, so the right one must be bound before attribute() is
  // used.
  gl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, REC * 4,
                         reinterpret_cast<const void*>(uintptr_t(offset * 4)));
  gl.EnableVertexAttribArray(index);
}

void bind_polygon_attributes() {
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  attribute(0, 4, 0);
  attribute(1, 3, 4);
  attribute(2, 4, 7);
  attribute(3, 4, 11);
  attribute(4, 2, 15);
}

// The full-screen quad on location 0 only.
void bind_quad() {
  gl.BindBuffer(GL_ARRAY_BUFFER, quad_vbo);
  gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
  gl.EnableVertexAttribArray(0);
  for (GLuint i = 1; i < 5; ++i) gl.DisableVertexAttribArray(i);
}

void view_uniforms(const view_locs& l) {
  gl.UniformMatrix4fv(l.view, 1, GL_FALSE, vr_view);
  gl.UniformMatrix4fv(l.proj, 1, GL_FALSE, vr_projection);
  gl.Uniform1i(l.flat, front_end_view->flat_view() != 0);
  // Fallback values in case flat_camera writes nothing; its result is not tested. The negated
  // comparison below also catches a NaN focal length.
  float cx = 320, cy = 240, focal = 500;
  front_end_view->flat_camera(&cx, &cy, &focal);
  if (!(focal > 0) || !std::isfinite(focal)) focal = 500;
  gl.Uniform3f(l.cam, cx, cy, focal);
}

// Per new frame: palette, stencil words and, when the layer is on, the 2D
// layer pens and the side bands.
void upload_frame(const built_frame* f, bool layer) {
  // The 32768 colours fill a 256 x 128 texture row by row, so colour 0x1234 lies at column 0x34,
  // row 0x12.
  for (u32 c = 0; c < 32768; ++c) {
    const u32 v = f->palette[c];
    pal_rgba[c * 4 + 0] = u8(v >> 16);
    pal_rgba[c * 4 + 1] = u8(v >> 8);
    pal_rgba[c * 4 + 2] = u8(v);
    pal_rgba[c * 4 + 3] = 255;
  }
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  sub_image(t_pal, 256, 128, GL_RGBA, pal_rgba);
  // Each 16-bit word becomes one two-channel texel, 512 x 256 = 131072 words. On a little-endian
  // host red holds the low byte and green the high byte.
  sub_image(t_sten, 512, 256, GL_RG, f->k7b3_sram);
  // With the layer off these textures keep older contents, which is harmless because vdl_gl_draw
  // skips the 2D passes on the same flag.
  if (layer) {
    sub_image(t_mix, PIC_W, PIC_H, GL_RG, f->layer2d);
    sub_image(t_band, 480, 1, GL_RG, f->side_band);
  }
  gl.BindTexture(GL_TEXTURE_2D, 0);
}

// Room for `more` vertices; false when the array cannot grow.
bool reserve(s64 more) {
  // Counted in floats. Growing to twice the need keeps reallocations rare, and a failed realloc
  // leaves the old block and capacity in use.
  const size_t need = size_t(vertex_count + more) * REC;
  if (need <= verts_cap) return true;
  const size_t cap = size_t(vertex_count + more) * REC * 2 + 4096;
  float* grown = static_cast<float*>(std::realloc(verts, cap * sizeof(float)));
  if (!grown) return false;
  verts = grown;
  verts_cap = cap;
  return true;
}

// A double that fits a float (and is finite).
inline bool fits(double v) { return std::fabs(v) <= double(FLT_MAX); }

// The vertex records of every drawn polygon as a fan of triangles.
void build_vertices(const built_frame* f) {
  // World positions come from the view's callback, so the result depends on the view as well as on
  // the frame; vdl_gl_draw watches the scale, distance and flat setting for that reason. Head
  // movement needs no rebuild because the matrices are uniforms.
  vertex_count = 0;
  const bool flat = front_end_view->flat_view() != 0;
  const s32 count = std::clamp<s32>(f->poly_count, 0, s32(BUILT_MAX_POLYS));
  for (s32 i = 0; i < count; ++i) {
    const u32 k = f->order[i];
    // One unsigned test rejects indices beyond the polygons in use.
    if (k >= u32(count)) continue;
    const built_poly& p = f->polys[k];
    // A record holds at most 8 vertices; a negative count falls out in the next test.
    const int n = std::min(p.count, 8);
    if (n < 3) continue;
    const int layer = front_end_view->layer(f, &p);
    // Layer 2 polygons appear in the flat view alone. In the other view the layers other than 0
    // get the clip switch, and in both views only layer 0 gets the filter switch.
    if (layer == 2 && !flat) continue;
    const float clip = (!flat && layer != 0) ? 1.0f : 0.0f;
    const float filter = layer == 0 ? 1.0f : 0.0f;
    // Packed into one float: stencil 1, blend 2, alpha 4, class from bit 3. A translucent polygon
    // of class 2 gives 2 + 16 = 18.
    const float flags = float((p.stencil ? 1 : 0) | (p.blend ? 2 : 0) | (p.alpha ? 4 : 0) | ((p.poc & 7) << 3));
    // Moves the viewport's centre to the picture's centre plus its offset. With vp_size_x 256 and
    // vp_offset_x 10, dx is 74, so x = 256 lands on 330. The 64-bit sum cannot overflow on extreme
    // field values. In y the offset is subtracted.
    const double dx = double(s64(p.vp_offset_x) - p.vp_size_x + 320);
    const double dy = double(s64(240) - p.vp_size_y - p.vp_offset_y);
    float rec[8][REC];
    bool good[8];
    for (int j = 0; j < n; ++j) {
      const float* v = p.v[j];
      const double X = double(v[PV_X]) + dx, Y = double(v[PV_Y]) + dy;
      // Undoes the stored 1/z. A zero q would divide by zero and is treated as extremely far away
      // instead.
      const double w = v[PV_Q] != 0.0f ? 1.0 / double(v[PV_Q]) : 1e30;
      double pos[4];
      if (flat) {
        // Multiplied by w so that the later division by w returns the screen position: X = 480
        // with w = 2 gives 0.5 * 2 = 1, and 1 / 2 = 0.5, three quarters across. Carrying the real
        // w also makes interpolation perspective-correct.
        pos[0] = w * (X / 320.0 - 1.0);
        pos[1] = w * (Y / 240.0 - 1.0);
        pos[2] = 0.0;
        pos[3] = w;
      } else {
        float world[3];
        front_end_view->vertex(world, f, &p, j);
        pos[0] = world[0];
        pos[1] = world[1];
        pos[2] = world[2];
        pos[3] = 1.0;
      }
      // The frame stores these multiplied by q; multiplying by w restores the plain values, which
      // the GPU then interpolates with perspective itself.
      const double uvs[3] = {double(v[PV_UQ]) * w, double(v[PV_VQ]) * w, double(v[PV_SQ]) * w};
      // Tested as doubles before the narrowing below, since a value too large for float cannot be
      // converted meaningfully.
      bool g = fits(X) && fits(Y);
      for (double c : pos) g = g && fits(c);
      for (double c : uvs) g = g && fits(c);
      good[j] = g;
      if (!g) continue;
      float* r = rec[j];
      for (int c = 0; c < 4; ++c) r[c] = float(pos[c]);
      for (int c = 0; c < 3; ++c) r[4 + c] = float(uvs[c]);
      // The masked integers are all below 2^24, so a float holds them exactly. 0x7FFF covers the
      // 32768 palette entries.
      r[7] = float(p.color & 0x7FFF);
      r[8] = float(p.cmode & 7);
      r[9] = float(p.tbase & 0x1FFFF);
      r[10] = flags;
      r[11] = float(X);
      r[12] = float(Y);
      r[13] = clip;
      r[14] = filter;
      // The 14 bits are enough for RENDER_MAX_ENTRIES. Adding 1 keeps 0, the value the near target
      // is cleared to, distinct from entry 0.
      r[15] = float((p.entry & 0x3FFF) + 1);
      // Shifts the depth bits out: a zkey of 3 << 21 plus any 21-bit depth gives 3.
      r[16] = float(u8(u32(p.zkey) >> 21));
    }
    // Room is taken for the whole fan, even if some triangles are dropped. When memory runs out,
    // the polygons already stored are still drawn.
    if (!reserve(s64(n - 2) * 3)) break;
    for (int j = 1; j + 1 < n; ++j) {
      // Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4. Vertex 0 belongs to all of them,
      // so a bad one drops the polygon, while another bad vertex costs only the triangles that
      // touch it.
      if (!good[0] || !good[j] || !good[j + 1]) continue;
      for (int c : {0, j, j + 1}) {
        std::memcpy(verts + size_t(vertex_count) * REC, rec[c], sizeof rec[c]);
        ++vertex_count;
      }
    }
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  // Respecifying the whole store lets the driver hand out new memory instead of waiting for draws
  // that still use the old one.
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(vertex_count) * REC * 4), verts, GL_STREAM_DRAW);
}

// One pass of the 2D layer (0 priority mark, 1 behind, 2 over the polygons)
// as the full-screen quad.
void text_pass(const built_frame* f, int pass) {
  // The caller chooses the target framebuffer and the blending; this sets only the program, its
  // inputs and the quad.
  gl.UseProgram(prog_text);
  view_uniforms(tv);
  bind_unit(0, t_mix);
  bind_unit(1, t_pal);
  // Pass 0 draws into t_prio, and sampling a texture while it is the render target is undefined.
  // Only pass 2 needs to read it.
  bind_unit(2, pass == 2 ? t_prio : 0);
  bind_unit(3, t_band);
  gl.Uniform1i(ut[UT_T_MIX], 0);
  gl.Uniform1i(ut[UT_T_PAL], 1);
  gl.Uniform1i(ut[UT_T_PRIO], 2);
  gl.Uniform1i(ut[UT_T_BAND], 3);
  gl.Uniform1i(ut[UT_SCALE], vdl_gl_scale);
  gl.Uniform1i(ut[UT_H], fbh);
  gl.Uniform1i(ut[UT_PASS], pass);
  const int strength = reg(f, 0x32);
  // The 2D layer fades on mode bit 1, whereas the polygons and the background fade on bit 0. The
  // factor below is what remains of the layer: strength 255 leaves 0.
  gl.Uniform1i(ut[UT_FADE], (reg(f, 0x34) & 2) != 0 && strength != 0);
  gl.Uniform1i(ut[UT_FF], 255 - strength);
  gl.Uniform1i(ut[UT_ALPHA], 255 - reg(f, 0x2A));
  gl.Uniform1i(ut[UT_AMASK], reg(f, 0x28));
  gl.Uniform1i(ut[UT_C12], reg(f, 0x24));
  gl.Uniform1i(ut[UT_C13], reg(f, 0x26));
  gl.Uniform3i(ut[UT_FCOL], reg(f, 0x2C), reg(f, 0x2E), reg(f, 0x30));
  gl.Uniform1f(ut[UT_EX], float(vdl_gl_wide));
  int top = 0, bottom = PIC_H;
  if (!front_end_view->flat_view()) front_end_view->letterbox(&top, &bottom);
  gl.Uniform2f(ut[UT_BARS], float(top), float(bottom));
  bind_quad();
  gl.DrawArrays(GL_TRIANGLES, 0, 6);
}

void draw_polygons() {
  bind_polygon_attributes();
  gl.DrawArrays(GL_TRIANGLES, 0, vertex_count);
}

// The picture after gamma at the internal size, bottom row first, RGBA;
// null when nothing was drawn or it cannot be read.
const u8* readback_pixels() {
  // Needs a finished vdl_gl_draw, because it starts from the colour target that draw left behind.
  if (!ok || !drawn || !targets_ok) return nullptr;
  const size_t need = size_t(fbw) * size_t(fbh) * 4;
  if (need > readback_size) {
    u8* grown = static_cast<u8*>(std::realloc(readback, need));
    if (!grown) return nullptr;
    readback = grown;
    readback_size = need;
  }
  // Reading may happen between the caller's own GL steps, so framebuffer, viewport and pack
  // alignment are saved and restored on success and failure alike.
  GLint bound = 0, viewport[4], pack = 4;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  gl.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
  // The extra target is made on the first read and again after a size change. A failure records
  // size 0, so the next read tries again.
  bool ready = fbo_out && out_w == fbw && out_h == fbh;
  if (!ready) {
    texture(&t_out, GL_RGBA8, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ready = attach(&fbo_out, t_out, 0);
    out_w = ready ? fbw : 0;
    out_h = ready ? fbh : 0;
  }
  if (ready) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_out);
    gl.Viewport(0, 0, fbw, fbh);
    gl.Disable(GL_BLEND);
    gl.UseProgram(prog_gamma);
    // The colour target holds the picture before gamma, so the gamma pass is run again here
    // instead of reading the caller's framebuffer.
    bind_unit(0, t_col);
    bind_unit(1, t_lut);
    gl.Uniform1i(ug[UG_T_SRC], 0);
    gl.Uniform1i(ug[UG_T_LUT], 1);
    gl.BindVertexArray(vao);
    bind_quad();
    gl.DrawArrays(GL_TRIANGLES, 0, 6);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, readback);
    gl.UseProgram(0);
    gl.BindVertexArray(0);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  gl.PixelStorei(GL_PACK_ALIGNMENT, pack);
  return ready ? readback : nullptr;
}

// Makes a new requested size the internal size.
void resize(int w, int h) {
  // qvdl_draw comes through here on each call with a usable size; without this test the targets
  // would be reallocated every time.
  if (w == requested_w && h == requested_h) return;
  requested_w = w;
  requested_h = h;
  // Before initialisation the size is merely remembered, and vdl_gl_init allocates it.
  if (ok) targets();
}

}  // namespace

// The names are cleared even when GL was never loaded, because vdl_gl_init creates an object only
// where its name is 0. The vertex and readback memory is kept for reuse. The GL context must still
// be current.
void vdl_gl_shutdown() {
  if (gl_loaded()) {
    GLuint textures[] = {t_rom, t_map, t_pal, t_sten, t_mix, t_band, t_lut, t_col, t_prio, t_near, t_nearz, t_out};
    GLuint framebuffers[] = {fbo_col, fbo_prio, fbo_near, fbo_out};
    GLuint buffers[] = {vbo, quad_vbo};
    for (GLuint& t : textures)
      if (t) gl.DeleteTextures(1, &t);
    for (GLuint& f : framebuffers)
      if (f) gl.DeleteFramebuffers(1, &f);
    for (GLuint& b : buffers)
      if (b) gl.DeleteBuffers(1, &b);
    if (vao) gl.DeleteVertexArrays(1, &vao);
    for (GLuint p : {prog_poly, prog_text, prog_gamma})
      if (p) gl.DeleteProgram(p);
  }
  t_rom = t_map = t_pal = t_sten = t_mix = t_band = t_lut = 0;
  t_col = fbo_col = t_prio = fbo_prio = t_near = t_nearz = fbo_near = t_out = fbo_out = 0;
  vao = vbo = quad_vbo = 0;
  prog_poly = prog_text = prog_gamma = 0;
  output_framebuffer = 0;
  out_w = out_h = 0;
  targets_ok = near_ok = drawn = false;
  uploaded = nullptr;
  ok = 0;
}

// Returns 1 when the GPU picture is ready and 0 otherwise. Objects made before a failed step keep
// their names, so a later call reuses them.
int vdl_gl_init() {
  ok = 0;
  const char* off = vdl_env("VDL_GPU");
  if (off && off[0] == '0') {
    vdl_log("[GPU] off (VDL_GPU=0): the software picture\n");
    return 0;
  }
  if (!gl_loaded() && !gl_load(sdl_resolve)) return 0;
  // Discards errors left by earlier GL use so that the check after setup sees its own. The limit
  // of 64 ends the loop when GetError keeps reporting an error.
  for (int i = 0; i < 64 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  const char* glsl = reinterpret_cast<const char*>(gl.GetString(GL_SHADING_LANGUAGE_VERSION));
  if (!glsl) glsl = "none";
  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // The texture ROM is uploaded as a single texture 8192 texels wide.
  if (max_size < 8192) {
    vdl_log("[GPU] requires 8192-texel textures (have GLSL %s, %d)\n", glsl, int(max_size));
    return 0;
  }
  if (!vao) gl.GenVertexArrays(1, &vao);
  if (!prog_poly) prog_poly = program(gl_poly_vertex_src, gl_poly_fragment_src);
  if (!prog_text) prog_text = program(gl_text_vertex_src, gl_text_fragment_src);
  if (!prog_gamma) prog_gamma = program(gl_gamma_vertex_src, gl_gamma_fragment_src);
  if (!prog_poly || !prog_text || !prog_gamma) return 0;
  // A uniform missing from the linked program gives -1, which GL ignores when it is set.
  for (int i = 0; i < UP_COUNT; ++i) up[i] = gl.GetUniformLocation(prog_poly, up_names[i]);
  for (int i = 0; i < UT_COUNT; ++i) ut[i] = gl.GetUniformLocation(prog_text, ut_names[i]);
  for (int i = 0; i < UG_COUNT; ++i) ug[i] = gl.GetUniformLocation(prog_gamma, ug_names[i]);
  pv = {gl.GetUniformLocation(prog_poly, "u_view"), gl.GetUniformLocation(prog_poly, "u_proj"),
        gl.GetUniformLocation(prog_poly, "u_flat"), gl.GetUniformLocation(prog_poly, "u_cam")};
  tv = {gl.GetUniformLocation(prog_text, "u_view"), gl.GetUniformLocation(prog_text, "u_proj"),
        gl.GetUniformLocation(prog_text, "u_flat"), gl.GetUniformLocation(prog_text, "u_cam")};

  const u8* texture_rom = nullptr;
  const u32* tile_map = nullptr;
  const u8* tile_attr = nullptr;
  vdl_render_assets(&texture_rom, &tile_map, &tile_attr);
  if (!texture_rom || !tile_map || !tile_attr) {
    vdl_log("[GPU] no ROM data\n");
    return 0;
  }
  if (!upload_roms(texture_rom, tile_map, tile_attr)) {
    vdl_log("[GPU] no memory for the tile map: the software picture\n");
    return 0;
  }
  texture(&t_pal, GL_RGBA8, 256, 128, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  texture(&t_sten, GL_RG8, 512, 256, GL_RG, GL_UNSIGNED_BYTE, nullptr);
  texture(&t_mix, GL_RG8, PIC_W, PIC_H, GL_RG, GL_UNSIGNED_BYTE, nullptr);
  texture(&t_band, GL_RG8, 480, 1, GL_RG, GL_UNSIGNED_BYTE, nullptr);
  texture(&t_lut, GL_RGB8, 256, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  if (!vbo) gl.GenBuffers(1, &vbo);
  if (!quad_vbo) gl.GenBuffers(1, &quad_vbo);
  // Two triangles over the whole clip space, each corner as x, y, z, w.
  const float quad[24] = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
  gl.BindBuffer(GL_ARRAY_BUFFER, quad_vbo);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  // The frame textures were just allocated without contents, so the next draw must upload even a
  // frame seen before.
  uploaded = nullptr;

  read_settings();
  if (!targets()) return 0;
  // texture() checks nothing itself, so a failed allocation shows up here.
  const GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) {
    vdl_log("[GPU] GL error %04X during setup: the software picture\n", unsigned(err));
    return 0;
  }
  ok = 1;
  const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  vdl_log("[GPU] world texture filtering: %s\n", texture_filter ? "palette-aware bilinear" : "nearest");
  vdl_log("[GPU] the picture is drawn on the GPU (%s, GLSL %s), internal resolution %d x %d\n",
          renderer ? renderer : "unknown", glsl, fbw, fbh);
  return 1;
}

int vdl_gl_ok() { return ok; }

void vdl_gl_set_filter(int on) { texture_filter = on ? 1 : 0; }

void vdl_gl_set_scale(int scale) {
  vdl_gl_scale = std::clamp(scale, 1, 4);
  // Scale 2 with 107 extra columns gives (640 + 214) * 2 = 1708 by 960.
  resize((PIC_W + 2 * vdl_gl_wide) * vdl_gl_scale, PIC_H * vdl_gl_scale);
  vdl_log("[GPU] internal resolution %d x %d\n", requested_w, requested_h);
}

// Only the pointer is kept, so the view must stay alive until another one is set.
void vdl_gl_set_view(const renderer_view* v) { front_end_view = v ? v : &no_front_end; }

void vdl_gl_set_wide(int extra_columns) {
  vdl_gl_wide = std::clamp(extra_columns, 0, 400);
  resize((PIC_W + 2 * vdl_gl_wide) * vdl_gl_scale, PIC_H * vdl_gl_scale);
  vdl_log("[GPU] picture %d x %d board pixels (%s)\n", PIC_W + 2 * vdl_gl_wide, int(PIC_H),
          vdl_gl_wide ? "widescreen" : "4:3");
}

void qvdl_draw(const float* view, const float* projection, int width, int height, unsigned framebuffer) {
  if (view) std::memcpy(vr_view, view, sizeof vr_view);
  if (projection) std::memcpy(vr_projection, projection, sizeof vr_projection);
  output_framebuffer = framebuffer;
  // A size outside 1..MAX_SIZE keeps the previous targets. The resize comes before the draw so
  // that the frame is drawn at the new size.
  if (width >= 1 && height >= 1 && width <= MAX_SIZE && height <= MAX_SIZE) resize(width, height);
  const built_frame* f = front_end_view->current_frame();
  if (f) {
    vdl_gl_draw(f);
    return;
  }
  if (!gl_loaded()) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Clear ignores the viewport but obeys the scissor rectangle, which limits the black to the
  // requested area. Negative sizes would be a GL error, hence the max with 0.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(0, 0, std::max(width, 0), std::max(height, 0));
  // Clear also obeys the depth mask; with writes off the depth would keep its old values.
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(0, 0, 0, 1);
  gl.ClearDepth(1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
}

void vdl_gl_draw(const built_frame* f) {
  if (!f || !ok || !targets_ok) return;
  GLint viewport[4];
  // The caller's viewport is restored at the end, but the framebuffer binding is not: the function
  // leaves framebuffer 0 bound.
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  gl.BindVertexArray(vao);
  const s32* P = f->params;
  const bool layer = (P[FP_LAYERS] & 4) != 0;
  // A frame is new when it is another one, or the same record after a frame
  // end (the two built frames alternate, so it was filled anew).
  const bool fresh = f != uploaded || vdl_render_frames != uploaded_frame_ends;
  if (fresh) upload_frame(f, layer);
  const float world_scale = front_end_view->world_scale();
  const float view_distance = front_end_view->view_distance();
  const int flat = front_end_view->flat_view();
  if (fresh || world_scale != uploaded_world_scale || view_distance != uploaded_view_distance || flat != uploaded_flat)
    build_vertices(f);
  uploaded = f;
  uploaded_frame_ends = vdl_render_frames;
  uploaded_world_scale = world_scale;
  uploaded_view_distance = view_distance;
  uploaded_flat = flat;

  // The caller may have left these on, and any of them could drop parts of the passes below.
  // Overlap is settled by the drawing order instead.
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Viewport(0, 0, fbw, fbh);
  const u32 bg = u32(P[FP_BACKGROUND]);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_col);
  gl.ClearColor(float((bg >> 16) & 0xFF) / 255.0f, float((bg >> 8) & 0xFF) / 255.0f, float(bg & 0xFF) / 255.0f, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_prio);
  gl.ClearColor(0, 0, 0, 0);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Enable(GL_BLEND);
  gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);

  if (layer) {
    // Source times one, destination times zero: the mark is written as it is, although blending is
    // enabled.
    gl.BlendFunc(GL_ONE, GL_ZERO);
    text_pass(f, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_col);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    text_pass(f, 1);
  }

  if (vertex_count > 0) {
    gl.UseProgram(prog_poly);
    view_uniforms(pv);
    bind_unit(0, t_rom);
    bind_unit(1, t_map);
    bind_unit(2, t_pal);
    bind_unit(3, t_sten);
    // These units may still hold the near textures, which are about to become render targets; they
    // are bound again after the near pass.
    bind_unit(4, 0);
    bind_unit(5, 0);
    const GLint units[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) gl.Uniform1i(up[UP_T_ROM + i], units[i]);
    gl.Uniform1i(up[UP_T_NEAR], 4);
    gl.Uniform1i(up[UP_T_NEARZ], 5);
    gl.Uniform1i(up[UP_SCALE], vdl_gl_scale);
    gl.Uniform1i(up[UP_H], fbh);
    gl.Uniform1i(up[UP_PRIO], 0);
    const int pr = param_byte(f, FP_PCOL_R), pg = param_byte(f, FP_PCOL_G), pb = param_byte(f, FP_PCOL_B);
    gl.Uniform1i(up[UP_PFADE], pr || pg || pb);
    gl.Uniform3i(up[UP_PCOL], pr, pg, pb);
    gl.Uniform1i(up[UP_FF], (P[FP_FADE_MODE] & 1) ? 255 - param_byte(f, FP_FADE) : 255);
    gl.Uniform1i(up[UP_ALPHA], 255 - param_byte(f, FP_ALPHA_LEVEL));
    gl.Uniform1i(up[UP_ALPHA_PEN], param_byte(f, FP_ALPHA_PEN));
    gl.Uniform3i(up[UP_FCOL], param_byte(f, FP_FADE_R), param_byte(f, FP_FADE_G), param_byte(f, FP_FADE_B));
    gl.Uniform1f(up[UP_EX], float(vdl_gl_wide));
    gl.Uniform1i(up[UP_NEAR], 0);
    gl.Uniform1i(up[UP_DEPTH], 0);
    gl.Uniform1f(up[UP_KEEP], vdl_depth_keep());
    gl.Uniform1i(up[UP_FILTER], texture_filter);

    if (vdl_depth_on() && near_ok) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_near);
      gl.ClearColor(0, 0, 0, 0);
      // Depth is reversed here: cleared to 0 and tested with GEQUAL, so the larger value wins, and
      // at equal depth the polygon drawn later.
      gl.ClearDepth(0);
      gl.DepthMask(GL_TRUE);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      // The near pass must store the winning fragment's values unmixed.
      gl.Disable(GL_BLEND);
      gl.Enable(GL_DEPTH_TEST);
      gl.DepthFunc(GL_GEQUAL);
      gl.Uniform1i(up[UP_NEAR], 1);
      draw_polygons();
      // The polygon pass that follows has no depth test; it gets the near pass's result through
      // the two textures and keeps the painter's order.
      gl.Disable(GL_DEPTH_TEST);
      gl.Uniform1i(up[UP_NEAR], 0);
      gl.Uniform1i(up[UP_DEPTH], 1);
      bind_unit(4, t_near);
      bind_unit(5, t_nearz);
    }

    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_col);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_polygons();

    if (layer) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_prio);
      gl.Uniform1i(up[UP_PRIO], 1);
      // In the priority target the colour channels keep the largest value drawn at a pixel; GL
      // ignores the blend factors for MAX. Alpha is source times one plus destination times zero,
      // so the last polygon drawn sets it.
      gl.BlendEquationSeparate(GL_MAX, GL_FUNC_ADD);
      gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
      draw_polygons();
      // Text pass 2 sets only the blend factors and relies on the add equation being back.
      gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
      gl.Uniform1i(up[UP_PRIO], 0);
    }
  }

  if (layer) {
    // Must follow the priority pass, whose result it samples, and needs another framebuffer bound
    // while it does.
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_col);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    text_pass(f, 2);
  }

  // Gamma into the output framebuffer.
  for (int i = 0; i < 256; ++i) {
    lut_rgb[i * 3 + 0] = f->gamma_r[i];
    lut_rgb[i * 3 + 1] = f->gamma_g[i];
    lut_rgb[i * 3 + 2] = f->gamma_b[i];
  }
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  sub_image(t_lut, 256, 1, GL_RGB, lut_rgb);
  gl.BindFramebuffer(GL_FRAMEBUFFER, output_framebuffer);
  // The gamma result replaces what is in the output framebuffer. The viewport is still the
  // internal size, so fbw x fbh pixels are written.
  gl.Disable(GL_BLEND);
  gl.UseProgram(prog_gamma);
  // Frees the priority and near textures from their units before a later draw renders into them
  // again.
  for (int u = 2; u < 6; ++u) bind_unit(u, 0);
  bind_unit(0, t_col);
  bind_unit(1, t_lut);
  gl.Uniform1i(ug[UG_T_SRC], 0);
  gl.Uniform1i(ug[UG_T_LUT], 1);
  bind_quad();
  gl.DrawArrays(GL_TRIANGLES, 0, 6);
  // Leaves the output with an empty conventional depth buffer, undoing the clear value of 0 set by
  // the near pass.
  gl.DepthMask(GL_TRUE);
  gl.ClearDepth(1);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  drawn = true;

  gl.UseProgram(0);
  gl.BindVertexArray(0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void vdl_gl_read(u32* picture) {
  const u8* px = readback_pixels();
  if (!px) {
    std::memset(picture, 0, size_t(PIC_W) * PIC_H * 4);
    return;
  }
  for (u32 i = 0; i < PIC_H; ++i) {
    // Samples at the centre of each output row. With fbh 960, rows 0 and 1 read source rows 1 and
    // 3. The source starts at the bottom, hence fbh - 1 - r below. Columns work the same way, so a
    // widescreen picture is squeezed into 640 pixels.
    const u32 r = u32(u64(fbh) * (2 * i + 1) / 960);
    const u8* row = px + size_t(fbh - 1 - int(r)) * size_t(fbw) * 4;
    for (u32 j = 0; j < PIC_W; ++j) {
      const u8* p = row + size_t(u64(fbw) * (2 * j + 1) / 1280) * 4;
      picture[i * PIC_W + j] = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
    }
  }
}

int vdl_gl_read_full(u8* buffer, size_t size) {
  // The buffer must hold fbw * fbh * 3 bytes of tightly packed RGB, top row first. The result is
  // the width in pixels, or 0 when nothing was written.
  if (!ok || !targets_ok || size < size_t(fbw) * size_t(fbh) * 3) return 0;
  const u8* px = readback_pixels();
  if (!px) return 0;
  for (int y = 0; y < fbh; ++y) {
    const u8* row = px + size_t(fbh - 1 - y) * size_t(fbw) * 4;
    u8* out = buffer + size_t(y) * size_t(fbw) * 3;
    for (int x = 0; x < fbw; ++x) {
      out[x * 3 + 0] = row[x * 4 + 0];
      out[x * 3 + 1] = row[x * 4 + 1];
      out[x * 3 + 2] = row[x * 4 + 2];
    }
  }
  return fbw;
}
