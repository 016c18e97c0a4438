// Menu and toast presentation on the GPU. The menu canvas is drawn in
// software and uploaded into a mipmapped texture, only the rectangle that
// changed; the toast is a small texture rebuilt when its serial changes.
// Both are drawn as textured quads placed by a position and a quaternion.
#include "ui/present.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/gl_loader.h"
#include "core/gl_program.h"
#include "core/log.h"
#include "core/platform.h"
#include "ui/fonts.h"
#include "ui/present_internal.h"

namespace {

// Positions arrive already in world space, because quad_mode rotates and moves the corners on the
// CPU; so there is no model matrix. Locations 0 and 1 must match the attribute pointers set there.
const char kVertex[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec2 texcoord;\n"
    "uniform mat4 view;\n"
    "uniform mat4 projection;\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "  uv = texcoord;\n"
    "  gl_Position = projection * view * vec4(position, 1.0);\n"
    "}\n";
const char kFragment[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec2 uv;\n"
    "uniform sampler2D panelTex;\n"
    "out vec4 colour;\n"
    "void main() {\n"
    "  colour = texture(panelTex, uv);\n"
    "}\n";

// Only the pointers are held and qui_init reads them, so replacement sources must stay alive until
// that call has built the program.
const char* vertex_src = kVertex;
const char* fragment_src = kFragment;

// Zero means not created. A zero program is what turns every drawing function here into a no-op.
GLuint program, vao, vbo, menu_tex, toast_tex;
GLint u_view = -1, u_projection = -1, u_tex = -1;
// True once the texture has storage and pixels; menu_tex alone is just a generated name.
bool menu_tex_made;
int menu_version;
int toast_serial = -1;
int toast_h = 40;
int slow_logs;

// Kept between frames, so a later upload can send one rectangle, and a recreated texture can be
// filled from it without a redraw.
u32 menu_canvas[QMENU_W * QMENU_H];
u8 toast_image[TOAST_W * TOAST_MAX_H * 4];

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void report_shader(const char*, const char* log) { vdl_log("[UI] shader failed: %s\n", log); }

// Needs loaded GL functions. Zeroing the names makes a second call harmless, and resetting the two
// markers forces full uploads into the next textures.
void delete_objects() {
  if (program) gl.DeleteProgram(program);
  if (vao) gl.DeleteVertexArrays(1, &vao);
  if (vbo) gl.DeleteBuffers(1, &vbo);
  if (menu_tex) gl.DeleteTextures(1, &menu_tex);
  if (toast_tex) gl.DeleteTextures(1, &toast_tex);
  program = vao = vbo = menu_tex = toast_tex = 0;
  menu_tex_made = false;
  toast_serial = -1;
}

// v rotated by the unit quaternion q (x, y, z, w).
void rotate(const float q[4], const float v[3], float out[3]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  // With t = 2 (q.xyz x v), the result is v + w t + q.xyz x t. A quarter turn about z, q = (0, 0,
  // 0.707, 0.707), takes (1, 0, 0) to t = (0, 1.414, 0) and so to (0, 1, 0).
  const float tx = 2 * (y * v[2] - z * v[1]), ty = 2 * (z * v[0] - x * v[2]), tz = 2 * (x * v[1] - y * v[0]);
  out[0] = v[0] + w * tx + (y * tz - z * ty);
  out[1] = v[1] + w * ty + (z * tx - x * tz);
  out[2] = v[2] + w * tz + (x * ty - y * tx);
}

struct UnpackState {
  GLint texture, row_length, alignment;
};
// The binding read is that of the active texture unit, so the same unit must be active when
// restore_unpack runs.
UnpackState save_unpack() {
  UnpackState s{};
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
  gl.GetIntegerv(GL_UNPACK_ROW_LENGTH, &s.row_length);
  gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &s.alignment);
  return s;
}
void restore_unpack(const UnpackState& s) {
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, s.row_length);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, s.alignment);
  gl.BindTexture(GL_TEXTURE_2D, GLuint(s.texture));
}

// Acts on the bound texture. The toast has only level 0, so it must pass a filter without mipmaps,
// or the texture would be incomplete.
void set_clamped_linear(GLint min_filter) {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void upload_menu(bool drew, const int rect[4]) {
  // A fresh texture is filled even when the menu drew nothing this frame.
  if (!drew && menu_tex_made) return;
  const UnpackState saved = save_unpack();
  gl.BindTexture(GL_TEXTURE_2D, menu_tex);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (!menu_tex_made) {
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, QMENU_W, QMENU_H, 0, GL_RGBA, GL_UNSIGNED_BYTE, menu_canvas);
    set_clamped_linear(GL_LINEAR_MIPMAP_LINEAR);
    menu_tex_made = true;
  } else if (rect[2] > 0 && rect[3] > 0) {
    // The rectangle's rows lie a full canvas width apart in memory. For {100, 50, 200, 30} the
    // source starts at pixel 50 * QMENU_W + 100 and GL steps QMENU_W pixels a row.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, QMENU_W);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, rect[0], rect[1], rect[2], rect[3], GL_RGBA, GL_UNSIGNED_BYTE,
                     menu_canvas + size_t(rect[1]) * QMENU_W + size_t(rect[0]));
  }
  // The smaller levels would otherwise keep the old picture after a change to level 0.
  gl.GenerateMipmap(GL_TEXTURE_2D);
  ++menu_version;
  restore_unpack(saved);
}

// Centres the line in 16-pixel cells, one a byte: 38 characters take 608 pixels and start at x =
// 16. Bytes outside the font still use up their cell.
void put_glyph_line(u8* image, int height, const char* line, int top) {
  const int len = int(std::strlen(line));
  const int x0 = (TOAST_W - 16 * len) / 2;
  for (int i = 0; i < len; ++i) {
    const int c = static_cast<unsigned char>(line[i]);
    if (c < 32 || c > 127) continue;  // a blank cell
    // A glyph is 16 rows of 8 bytes, two pixels a byte with the left one in the high half.
    const u8* glyph = builtin_font + size_t(c - 32) * 128;
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col) {
        const u8 b = glyph[row * 8 + col / 2];
        const int v = (col & 1) ? (b & 15) : (b >> 4);
        const int x = x0 + i * 16 + col, y = top + row;
        // 15 is bare background, left as it is so the panel keeps its translucency; lower values
        // mean more white.
        if (v >= 15 || x < 0 || x >= TOAST_W || y < 0 || y >= height) continue;
        u8* p = image + (size_t(y) * TOAST_W + size_t(x)) * 4;
        // For v = 5 over a channel of 10: (5 * 10 + 10 * 255) / 15 = 173.
        for (int k = 0; k < 3; ++k) p[k] = u8((v * p[k] + (15 - v) * 255) / 15);
        p[3] = 255;
      }
  }
}

}  // namespace

int toast_split(const char* text, char line1[TOAST_LINE + 1], char line2[TOAST_LINE + 1]) {
  line1[0] = line2[0] = 0;
  if (!text || !*text) return 0;
  const size_t len = std::strlen(text);
  auto copy = [](char* dst, const char* src, size_t n) {
    // Whatever exceeds the second line is dropped here, which also keeps both writes within their
    // 39 bytes.
    if (n > TOAST_LINE) n = TOAST_LINE;
    std::memcpy(dst, src, n);
    dst[n] = 0;
  };
  if (len <= TOAST_LINE) {
    copy(line1, text, len);
    return 1;
  }
  // At " - " when it lies within the first 38 characters and what follows
  // fits the second line.
  const char* dash = std::strstr(text, " - ");
  // Only the first " - " is tried. With it at 10 in a text of 45, the lines get 10 and 32
  // characters and the separator vanishes.
  if (dash && size_t(dash - text) + 3 <= TOAST_LINE && len - size_t(dash - text) - 3 < TOAST_LINE + 1) {
    copy(line1, text, size_t(dash - text));
    copy(line2, dash + 3, len - size_t(dash - text) - 3);
    return 2;
  }
  // Else at the last blank from position 38 down, or hard after 38.
  for (size_t i = TOAST_LINE; i >= 1; --i)
    if (text[i] == ' ') {
      // The blank itself is dropped. One at position 38 still leaves a full first line, and
      // stopping at 1 keeps that line from being empty.
      copy(line1, text, i);
      copy(line2, text + i + 1, len - i - 1);
      return 2;
    }
  copy(line1, text, TOAST_LINE);
  copy(line2, text + TOAST_LINE, len - TOAST_LINE);
  return 2;
}

// The image must have room for 64 rows, 163840 bytes. Both heights leave 12 rows above and below
// the text: it ends at row 28 of 40, or 52 of 64.
int toast_build(const char* text, u8* image) {
  char l1[TOAST_LINE + 1], l2[TOAST_LINE + 1];
  const int lines = toast_split(text, l1, l2);
  const int h = lines == 2 ? 64 : 40;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < TOAST_W; ++x) {
      u8* p = image + (size_t(y) * TOAST_W + size_t(x)) * 4;
      const bool edge = y < 2 || y >= h - 2 || x < 2 || x >= TOAST_W - 2;
      if (edge) {
        p[0] = 255, p[1] = 202, p[2] = 110, p[3] = 255;
      } else {
        p[0] = 10, p[1] = 16, p[2] = 24, p[3] = 225;
      }
    }
  // The panel has to be filled first, since glyph edges blend with the pixels already there.
  put_glyph_line(image, h, l1, 12);
  if (lines == 2) put_glyph_line(image, h, l2, 36);
  return h;
}

void qui_set_shader_sources(const char* vertex, const char* fragment) {
  vertex_src = vertex ? vertex : kVertex;
  fragment_src = fragment ? fragment : kFragment;
}

bool qui_init() {
  if (!gl_loaded()) {
    vdl_log("[UI] no OpenGL functions: the menu is not shown\n");
    return false;
  }
  // Frees the objects of an earlier call, so repeated initialisation does not leak; if the build
  // then fails, every name stays zero.
  delete_objects();
  program = gl_program_build({.vertex = vertex_src,
                              .fragment = fragment_src,
                              .attributes = nullptr,
                              .attribute_count = 0,
                              .report = report_shader});
  if (!program) return false;
  // A name absent from a replaced shader gives -1, which the uniform calls silently ignore.
  u_view = gl.GetUniformLocation(program, "view");
  u_projection = gl.GetUniformLocation(program, "projection");
  u_tex = gl.GetUniformLocation(program, "panelTex");
  gl.GenVertexArrays(1, &vao);
  gl.GenBuffers(1, &vbo);
  gl.GenTextures(1, &menu_tex);
  gl.GenTextures(1, &toast_tex);
  menu_tex_made = false;
  menu_version = 0;
  toast_serial = -1;
  return true;
}

void qui_shutdown() {
  if (gl_loaded()) delete_objects();
  program = 0;
  menu_tex_made = false;
  toast_serial = -1;
}

int qui_menu_version() { return menu_tex_made ? menu_version : 0; }

// offset_y and depth shift the quad before the rotation, so they follow the panel's own axes. The
// texture binding and active unit are put back; depth test, culling, scissor and blending are left
// off, and the program, vertex array and buffer stay bound.
void quad_mode(u32 texture, const float view[16], const float projection[16], const float position[3],
               const float orientation[4], float half_w, float half_h, float offset_y, float depth, int blend) {
  if (!program) return;
  const float corners[4][3] = {{-half_w, offset_y + half_h, depth},
                               {half_w, offset_y + half_h, depth},
                               {half_w, offset_y - half_h, depth},
                               {-half_w, offset_y - half_h, depth}};
  // v = 0 belongs to the top corners because row 0 of the images is their top row.
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  static const int order[6] = {0, 1, 2, 0, 2, 3};
  float verts[6][5];
  for (int i = 0; i < 6; ++i) {
    float p[3];
    rotate(orientation, corners[order[i]], p);
    verts[i][0] = p[0] + position[0];
    verts[i][1] = p[1] + position[1];
    verts[i][2] = p[2] + position[2];
    verts[i][3] = uv[order[i]][0];
    verts[i][4] = uv[order[i]][1];
  }
  GLint unit = 0, bound = 0;
  // The binding belongs to a unit, so the unit is saved first, then unit 0 is selected and its
  // binding read; the restore runs in reverse.
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (blend == 1) {
    gl.Disable(GL_BLEND);
  } else {
    gl.Enable(GL_BLEND);
    if (blend == 2) {
      // Colour blends as usual, while target alpha is multiplied by 1 - panel alpha: an opaque
      // panel turns 1 into 0, and a panel alpha of 0.25 leaves 0.75.
      gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
  }
  gl.UseProgram(program);
  gl.UniformMatrix4fv(u_view, 1, GL_FALSE, view);
  gl.UniformMatrix4fv(u_projection, 1, GL_FALSE, projection);
  gl.Uniform1i(u_tex, 0);
  gl.BindVertexArray(vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof verts, verts, GL_STREAM_DRAW);
  // Each vertex is five floats, 20 bytes, with the texture coordinates after the first 12.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.DrawArrays(GL_TRIANGLES, 0, 6);
  gl.Disable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
  gl.ActiveTexture(GLenum(unit));
}

void qui_draw_menu(const float view[16], const float projection[16], const float position[3],
                   const float orientation[4], qmenu_host* host, double time, int layer_mode) {
  if (!program) return;
  int rect[4] = {0, 0, QMENU_W, QMENU_H};
  const double t0 = plat_seconds();
  const bool drew = qmenu_render(host, menu_canvas, time, rect);
  if (drew) {
    const double ms = (plat_seconds() - t0) * 1000.0;
    // The limit of 200 lines is never reset, so a steadily slow menu cannot flood the log.
    if (ms > 6.0 && slow_logs < 200) {
      ++slow_logs;
      vdl_log("[MENU] slow redraw %.1f ms (%dx%d)\n", ms, rect[2], rect[3]);
    }
  }
  // Runs before either drawing mode, so qui_copy_menu afterwards sees the same picture.
  upload_menu(drew, rect);
  if (layer_mode) {
    GLboolean mask[4];
    GLfloat clear[4];
    gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Sets alpha to 1 over the whole target and leaves colour alone, because the hole is made by
    // multiplying the alpha already there. Scissoring is off since it would limit the clear.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.ColorMask(mask[0], mask[1], mask[2], mask[3]);
    gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
    quad_mode(menu_tex, view, projection, position, orientation, 0.7f, 0.455f, 0, 0, 2);
  } else {
    quad_mode(menu_tex, view, projection, position, orientation, 0.7f, 0.455f, 0, 0, 0);
  }
}

void qui_copy_menu() {
  if (!program || !menu_tex_made) return;
  static const float origin[3] = {0, 0, 0}, none[4] = {0, 0, 0, 1};
  // With identity matrices the corners at -1 and 1 are clip coordinates, so the quad fills the
  // target; blend 1 copies alpha too.
  quad_mode(menu_tex, kIdentity, kIdentity, origin, none, 1, 1, 0, 0, 1);
}

void qui_draw_toast(const float view[16], const float projection[16], const float position[3],
                    const float orientation[4], const char* text, int serial) {
  if (!program || !text || !*text) return;
  // The serial alone decides: new text under the same serial keeps showing the old image.
  if (serial != toast_serial) {
    toast_h = toast_build(text, toast_image);
    const UnpackState saved = save_unpack();
    gl.BindTexture(GL_TEXTURE_2D, toast_tex);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage is specified anew because the height changes between 40 and 64 rows.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TOAST_W, toast_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, toast_image);
    set_clamped_linear(GL_LINEAR);
    restore_unpack(saved);
    toast_serial = serial;
  }
  // Half the height is 1 mm a row, so 40 rows stand 0.08 m tall and 64 rows 0.128 m, placed 0.42 m
  // below and 1.6 m along -z in the orientation's frame.
  quad_mode(toast_tex, view, projection, position, orientation, 0.65f, float(toast_h) * 0.001f, -0.42f, -1.6f, 0);
}
