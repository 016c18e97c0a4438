// The gun in the player's hand: the model slots on the GPU, the gun and
// flash programs, and the drawing over the scene. A textured (version 1)
// model recoils by moving the whole gun; a coloured (version 2) model keeps
// its pose and the shader moves its slide and trigger. The gun is drawn
// after the scene's depth has been cleared, so only its own parts hide it.
#include <cmath>
#include <cstring>
#include <string>

#include "core/file_kind.h"
#include "core/gl_loader.h"
#include "core/gl_program.h"
#include "core/log.h"
#include "vr/gun.h"

namespace {

// Sources are kept in the form of the embedded GLSL dialect; compile
// replaces their first line with the desktop version.
const char kGunVertex[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec3 normal;\n"
    "layout(location = 2) in vec2 texcoord;\n"
    "layout(location = 3) in vec3 colour;\n"
    "layout(location = 4) in float part;\n"
    "uniform mat4 view;\n"
    "uniform mat4 projection;\n"
    "uniform mat4 model;\n"
    "uniform float recoil;\n"
    "uniform float triggerPull;\n"
    "out vec3 v_normal;\n"
    "out vec3 v_position;\n"
    "out vec2 v_uv;\n"
    "out vec3 v_colour;\n"
    "void main() {\n"
    "  vec3 p = position;\n"
    "  if (part > 1.5) p.z += 0.034 * recoil;\n"            // the slide runs back
    "  else if (part > 0.5) p.z += 0.003 * triggerPull;\n"  // the trigger is pulled
    "  mat4 vm = view * model;\n"
    "  vec4 eye = vm * vec4(p, 1.0);\n"
    "  v_position = eye.xyz;\n"
    "  v_normal = mat3(vm) * normal;\n"
    "  v_uv = texcoord;\n"
    "  v_colour = colour;\n"
    "  gl_Position = projection * eye;\n"
    "}\n";
// Lighting is done in eye space, so the light keeps its direction relative to the viewer. Diffuse
// runs from 0.48 facing away to 1.0 facing the light, and the last line encodes the linear result
// for display. Back faces turn their normal round because the gun is drawn without culling.
const char kGunFragment[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec3 v_normal;\n"
    "in vec3 v_position;\n"
    "in vec2 v_uv;\n"
    "in vec3 v_colour;\n"
    "uniform sampler2D albedo;\n"
    "out vec4 fragColour;\n"
    "void main() {\n"
    "  vec3 n = normalize(v_normal);\n"
    "  if (!gl_FrontFacing) n = -n;\n"
    "  vec3 l = normalize(vec3(-0.4, 0.8, 0.6));\n"
    "  vec3 h = normalize(l + normalize(-v_position));\n"
    "  vec3 base = texture(albedo, v_uv).rgb * v_colour;\n"
    "  float diffuse = 0.48 + 0.52 * max(dot(n, l), 0.0);\n"
    "  float specular = 0.16 * pow(max(dot(n, h), 0.0), 40.0);\n"
    "  fragColour = vec4(pow(clamp(base * diffuse + specular, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);\n"
    "}\n";
// The star is scaled and moved to the muzzle in model space, before the model matrix, so the flash
// follows the pose the gun was drawn with.
const char kFlashVertex[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in float glow;\n"
    "uniform mat4 view;\n"
    "uniform mat4 projection;\n"
    "uniform mat4 model;\n"
    "uniform vec3 tip;\n"
    "uniform float size;\n"
    "out float v_glow;\n"
    "void main() {\n"
    "  v_glow = glow;\n"
    "  gl_Position = projection * view * model * vec4(tip + position * size, 1.0);\n"
    "}\n";
// Colour is already multiplied by the glow, as additive blending needs. At full strength a glow of
// 1 gives (1.0, 0.90, 0.72), nearly white; 0.25 gives (1.0, 0.69, 0.27) times 0.25, a dim orange;
// 0 adds nothing.
const char kFlashFragment[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "in float v_glow;\n"
    "uniform float strength;\n"
    "out vec4 fragColour;\n"
    "void main() {\n"
    "  float a = v_glow * strength;\n"
    "  fragColour = vec4(vec3(1.0, 0.62 + 0.28 * v_glow, 0.12 + 0.60 * v_glow) * a, a);\n"
    "}\n";

// Eight sectors of two triangles each: 8 x 6 vertices.
constexpr int kFlashVertices = 48;

// The slots own their GL objects. The selected index may name an empty slot; drawn() then falls
// back to slot 0.
gun_mesh meshes[2];
u32 selected;
GLuint program;
// OpenGL silently ignores a uniform set at location -1, so a name the linker dropped does no harm.
GLint u_view = -1, u_projection = -1, u_model = -1, u_albedo = -1, u_recoil = -1, u_trigger = -1;
GLuint flash_program, flash_vao, flash_vbo;
GLint f_view = -1, f_projection = -1, f_model = -1, f_tip = -1, f_size = -1, f_strength = -1;

void report_shader(const char* step, const char* log) { vdl_log("[GUN] %s: %s\n", step, log); }

// Compiles and links a program; 0 when a shader or the link fails.
GLuint build_program(const char* vertex, const char* fragment) {
  // No attribute list is passed because the vertex sources fix their locations with layout
  // qualifiers.
  return gl_program_build(
      {.vertex = vertex, .fragment = fragment, .attributes = nullptr, .attribute_count = 0, .report = report_shader});
}

// Built by the first model load and then shared by both slots; later calls return at once until a
// shutdown clears the program.
bool gun_program_build() {
  if (program) return true;
  program = build_program(kGunVertex, kGunFragment);
  if (!program) return false;
  u_view = gl.GetUniformLocation(program, "view");
  u_projection = gl.GetUniformLocation(program, "projection");
  u_model = gl.GetUniformLocation(program, "model");
  u_albedo = gl.GetUniformLocation(program, "albedo");
  u_recoil = gl.GetUniformLocation(program, "recoil");
  u_trigger = gl.GetUniformLocation(program, "triggerPull");
  return true;
}

// Clearing the record marks the slot empty, since a zero vao is what drawn() and the draw call
// test for.
void delete_mesh(gun_mesh* m) {
  if (m->vao) gl.DeleteVertexArrays(1, &m->vao);
  if (m->vbo) gl.DeleteBuffers(1, &m->vbo);
  if (m->ibo) gl.DeleteBuffers(1, &m->ibo);
  if (m->texture) gl.DeleteTextures(1, &m->texture);
  std::memset(m, 0, sizeof *m);
}

// Errors left by earlier GL work must not fail this upload.
void drain_errors() {
  // The limit of 16 ends the loop even when GL keeps reporting an error.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
}

// Creates the model's texture, buffers and vertex array; false (with
// nothing left behind) when GL reports an error.
bool upload(const gun_model& m, gun_mesh* out) {
  drain_errors();
  gun_mesh g;
  std::memset(&g, 0, sizeof g);
  GLint unit = 0, bound = 0;
  // The upload borrows texture unit 0 and afterwards restores both that unit's binding and the
  // active unit.
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl.GenTextures(1, &g.texture);
  gl.BindTexture(GL_TEXTURE_2D, g.texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The sRGB format makes sampling return linear colour, which the fragment shader multiplies by
  // the linear vertex colour. One of the two is white: the texel for a coloured model, the vertex
  // colour for a textured one.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, GLsizei(m.width), GLsizei(m.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                m.texels);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.GenerateMipmap(GL_TEXTURE_2D);
  gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
  gl.ActiveTexture(GLenum(unit));

  gl.GenVertexArrays(1, &g.vao);
  gl.BindVertexArray(g.vao);
  gl.GenBuffers(1, &g.vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(m.vertex_count) * GUN_GPU_FLOATS * sizeof(float)), m.vertices,
                GL_STATIC_DRAW);
  gl.GenBuffers(1, &g.ibo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(m.index_count) * 4), m.indices, GL_STATIC_DRAW);
  const GLsizei stride = GUN_GPU_FLOATS * sizeof(float);
  const GLint sizes[5] = {3, 3, 2, 3, 1};
  // Byte offsets follow from the sizes before them: 3 floats put the normal at 12, then 24, 32 and
  // 44, and the final float ends the 48-byte stride. They must match the layout the parser writes.
  const size_t offsets[5] = {0, 12, 24, 32, 44};
  for (GLuint a = 0; a < 5; ++a) {
    gl.EnableVertexAttribArray(a);
    gl.VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsets[a]));
  }
  // The vertex array is unbound while the index buffer is still bound, since it records that
  // binding. The array buffer can go afterwards because each attribute has already captured it.
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  // One check covers the texture, the buffers and the vertex array, because GL holds an error
  // until it is read.
  if (gl.GetError() != GL_NO_ERROR) {
    delete_mesh(&g);
    return false;
  }
  g.index_count = m.index_count;
  std::memcpy(g.muzzle, m.muzzle, sizeof g.muzzle);
  g.animated = m.animated;
  *out = g;
  return true;
}

// The model that is drawn and aimed with: the selected slot when it holds a
// model, else the pistol.
const gun_mesh& drawn() { return meshes[selected].vao ? meshes[selected] : meshes[0]; }

// v rotated by the unit quaternion q: v + 2w (q x v) + 2 q x (q x v).
void rotate(const float q[4], const float v[3], float out[3]) {
  // First q x v, then q x (q x v). For a quarter turn about z, q = (0, 0, 0.707, 0.707), and v =
  // (1, 0, 0), c is (0, 0.707, 0) and d is (-0.5, 0, 0), giving (0, 1, 0).
  const float cx = q[1] * v[2] - q[2] * v[1], cy = q[2] * v[0] - q[0] * v[2], cz = q[0] * v[1] - q[1] * v[0];
  const float dx = q[1] * cz - q[2] * cy, dy = q[2] * cx - q[0] * cz, dz = q[0] * cy - q[1] * cx;
  out[0] = v[0] + 2.0f * q[3] * cx + 2.0f * dx;
  out[1] = v[1] + 2.0f * q[3] * cy + 2.0f * dy;
  out[2] = v[2] + 2.0f * q[3] * cz + 2.0f * dz;
}

// a x b (Hamilton product).
void multiply(const float a[4], const float b[4], float out[4]) {
  // The product turns by b first and then by a. All four parts are computed before any is stored,
  // so out may be one of the inputs.
  const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
  const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
  const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
  const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

// Rotation of q with translation p, column-major.
void pose_matrix(const float q[4], const float p[3], float m[16]) {
  // The quaternion must have length 1; any other length would scale or skew the gun.
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  m[0] = 1 - 2 * (y * y + z * z);
  m[1] = 2 * (x * y + w * z);
  m[2] = 2 * (x * z - w * y);
  m[3] = 0;
  m[4] = 2 * (x * y - w * z);
  m[5] = 1 - 2 * (x * x + z * z);
  m[6] = 2 * (y * z + w * x);
  m[7] = 0;
  m[8] = 2 * (x * z + w * y);
  m[9] = 2 * (y * z - w * x);
  m[10] = 1 - 2 * (x * x + y * y);
  m[11] = 0;
  m[12] = p[0];
  m[13] = p[1];
  m[14] = p[2];
  m[15] = 1;
}

// A NaN fails the first comparison and becomes 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The unit star of the muzzle flash: eight sectors, each a fan from the
// centre to the ring and a cone from the ring to the tip.
void build_flash(float out[kFlashVertices][4]) {
  // An eighth of a turn, pi / 4.
  const float step = 0.7853982f;
  int n = 0;
  auto put = [&](float x, float y, float z, float glow) {
    out[n][0] = x;
    out[n][1] = y;
    out[n][2] = z;
    out[n][3] = glow;
    ++n;
  };
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * step, b = float(i + 1) * step;
    // The radius alternates between 0.38 and 0.16 to make the star's points. Each sector ends on
    // the radius the next begins with: sector 0 goes from 0.38 to 0.16, sector 1 from 0.16 to
    // 0.38.
    const float ra = (i % 2 == 0) ? 0.38f : 0.16f, rb = (i % 2 == 0) ? 0.16f : 0.38f;
    const float ax = ra * std::cos(a), ay = ra * std::sin(a), bx = rb * std::cos(b), by = rb * std::sin(b);
    put(0.0f, 0.0f, -0.01f, 1.0f);
    put(ax, ay, -0.35f, 0.25f);
    put(bx, by, -0.35f, 0.25f);
    // The tip lies at z = -1.3, along the barrel, and has no glow, so the cone fades out towards
    // it. At a size of 0.045 it reaches about 6 cm past the muzzle.
    put(0.0f, 0.0f, -1.3f, 0.0f);
    put(bx, by, -0.35f, 0.25f);
    put(ax, ay, -0.35f, 0.25f);
  }
}

}  // namespace

const gun_mesh* qgun_mesh(int slot) { return slot == 0 || slot == 1 ? &meshes[slot] : nullptr; }

// Everything is prepared in local records first, so a failure at any step returns 0 with the slot
// as it was.
u8 qgun_load_weapon(int slot, const char* path) {
  if (slot < 0 || slot > 1) return 0;
  gun_source src;
  std::memset(&src, 0, sizeof src);
  int err = 0;
  const char* kind = nullptr;
  src.file = vdl_open_regular(path, &err, &kind);
  if (!src.file) {
    if (kind)
      vdl_log("[GUN] %s is %s, not a model file: ignored\n", path, kind);
    else
      vdl_log("[GUN] missing model: %s\n", path);
    return 0;
  }
  gun_model m;
  const bool read = gun_parse(&src, &m);
  std::fclose(src.file);
  gun_mesh g;
  // The order matters: nothing reaches GL unless the file was read and checked in full. A failed
  // parse has already freed and cleared the model, so freeing it again below does nothing.
  if (!read || !gun_program_build() || !upload(m, &g)) {
    gun_model_free(&m);
    vdl_log("[GUN] model initialization failed: %s\n", path);
    return 0;
  }
  // The old objects go only now that the replacement is complete; the slot then owns the new ones.
  delete_mesh(&meshes[slot]);
  meshes[slot] = g;
  vdl_log("[GUN] %s loaded: %u vertices, %u triangles; %s\n", path, m.vertex_count, m.index_count / 3,
          m.animated ? "animated slide and trigger" : "textured mesh with recoil");
  // GL has copied the vertices, indices and texels, so the memory copy is no longer needed, but
  // the log line above still reads its counts.
  gun_model_free(&m);
  return 1;
}

// Every name is set back to 0, so calling this twice is harmless and a later load builds the gun
// program again.
void qgun_shutdown() {
  delete_mesh(&meshes[0]);
  delete_mesh(&meshes[1]);
  if (program) gl.DeleteProgram(program);
  if (flash_program) gl.DeleteProgram(flash_program);
  if (flash_vao) gl.DeleteVertexArrays(1, &flash_vao);
  if (flash_vbo) gl.DeleteBuffers(1, &flash_vbo);
  program = flash_program = flash_vao = flash_vbo = 0;
  selected = 0;
}

u8 qgun_init(const char* path) {
  // This empties slot 1 and selects slot 0 too, so the second weapon has to be loaded after this
  // call.
  qgun_shutdown();
  if (!qgun_load_weapon(0, path)) {
    qgun_shutdown();
    return 0;
  }
  flash_program = build_program(kFlashVertex, kFlashFragment);
  if (!flash_program) {
    qgun_shutdown();
    return 0;
  }
  f_view = gl.GetUniformLocation(flash_program, "view");
  f_projection = gl.GetUniformLocation(flash_program, "projection");
  f_model = gl.GetUniformLocation(flash_program, "model");
  f_tip = gl.GetUniformLocation(flash_program, "tip");
  f_size = gl.GetUniformLocation(flash_program, "size");
  f_strength = gl.GetUniformLocation(flash_program, "strength");
  float star[kFlashVertices][4];
  build_flash(star);
  // Stale errors are cleared so that the check below judges only the flash's own buffers.
  drain_errors();
  gl.GenVertexArrays(1, &flash_vao);
  gl.BindVertexArray(flash_vao);
  gl.GenBuffers(1, &flash_vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, flash_vbo);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof star, star, GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  // Each star vertex is 16 bytes: three position floats, then the glow at byte 12.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(12));
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (gl.GetError() != GL_NO_ERROR) {
    qgun_shutdown();
    return 0;
  }
  return 1;
}

// Other numbers leave the selection unchanged, which keeps the index within the two slots.
void qgun_select(int slot) {
  if (slot == 0 || slot == 1) selected = u32(slot);
}

int qgun_selected() { return int(selected); }

// Recoil is not added here: the result follows the pose passed in, so a pose that qgun_draw has
// written back gives the recoiled muzzle.
void qgun_muzzle(float out[3], const float position[3], const float orientation[4]) {
  float r[3];
  rotate(orientation, drawn().muzzle, r);
  for (int i = 0; i < 3; ++i) out[i] = position[i] + r[i];
}

void qgun_draw(const float view[16], const float projection[16], float position[3], float orientation[4], float recoil,
               float trigger, float flash) {
  const gun_mesh& mesh = drawn();
  if (!program || !mesh.vao) return;
  const float r = clamp01(recoil);
  if (!mesh.animated) {
    // Up to 14 mm towards the player, since the barrel points along -z. The offset is turned by
    // the orientation as it was before the tilt.
    const float back[3] = {0.0f, 0.0f, 0.014f * r};
    float moved[3];
    rotate(orientation, back, moved);
    for (int i = 0; i < 3; ++i) position[i] += moved[i];
    // A quaternion holds half the angle, so full recoil turns the gun by 0.09 radians, about 5
    // degrees, about its own x axis and raises the muzzle. Multiplying on the right applies the
    // tilt in the gun's frame.
    const float tilt[4] = {std::sin(0.045f * r), 0.0f, 0.0f, std::cos(0.045f * r)};
    float turned[4];
    multiply(orientation, tilt, turned);
    std::memcpy(orientation, turned, sizeof turned);
  }
  float model[16];
  pose_matrix(orientation, position, model);

  GLint unit = 0, bound = 0;
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  // The scissor box would limit the depth clear as well as the drawing.
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  // Depth writes must be on before the clear, because the mask applies to clearing too.
  gl.DepthMask(GL_TRUE);
  gl.ClearDepth(1.0);
  gl.Clear(GL_DEPTH_BUFFER_BIT);

  gl.UseProgram(program);
  gl.UniformMatrix4fv(u_view, 1, GL_FALSE, view);
  gl.UniformMatrix4fv(u_projection, 1, GL_FALSE, projection);
  gl.UniformMatrix4fv(u_model, 1, GL_FALSE, model);
  gl.Uniform1i(u_albedo, 0);
  // Sent for both kinds of model, but it moves only vertices marked as part 2, and textured models
  // have none.
  gl.Uniform1f(u_recoil, r);
  gl.Uniform1f(u_trigger, clamp01(trigger));
  gl.BindTexture(GL_TEXTURE_2D, mesh.texture);
  gl.BindVertexArray(mesh.vao);
  gl.DrawElements(GL_TRIANGLES, GLsizei(mesh.index_count), GL_UNSIGNED_INT, nullptr);

  if (flash > 0.0f && flash_program) {
    // The blend factors are saved because the flash sets its own, and they are put back after it.
    GLint src_rgb = 0, dst_rgb = 0, src_alpha = 0, dst_alpha = 0;
    gl.GetIntegerv(GL_BLEND_SRC_RGB, &src_rgb);
    gl.GetIntegerv(GL_BLEND_DST_RGB, &dst_rgb);
    gl.GetIntegerv(GL_BLEND_SRC_ALPHA, &src_alpha);
    gl.GetIntegerv(GL_BLEND_DST_ALPHA, &dst_alpha);
    gl.Enable(GL_BLEND);
    // Light is added to the picture, so the order of the star's triangles does not matter. Depth
    // is still tested, so the gun can hide the flash, but not written, so the triangles do not
    // hide one another.
    gl.BlendFunc(GL_ONE, GL_ONE);
    gl.DepthMask(GL_FALSE);
    gl.UseProgram(flash_program);
    gl.UniformMatrix4fv(f_view, 1, GL_FALSE, view);
    gl.UniformMatrix4fv(f_projection, 1, GL_FALSE, projection);
    gl.UniformMatrix4fv(f_model, 1, GL_FALSE, model);
    gl.Uniform3f(f_tip, mesh.muzzle[0], mesh.muzzle[1], mesh.muzzle[2]);
    gl.Uniform1f(f_size, selected == 1 ? 0.06f : 0.045f);
    gl.Uniform1f(f_strength, flash < 1.0f ? flash : 1.0f);
    gl.BindVertexArray(flash_vao);
    gl.DrawArrays(GL_TRIANGLES, 0, kFlashVertices);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.BlendFuncSeparate(GLenum(src_rgb), GLenum(dst_rgb), GLenum(src_alpha), GLenum(dst_alpha));
  }
  gl.BindVertexArray(0);
  // Blending, culling, the scissor test and the depth test are all off on return, and depth writes
  // are on. Code that draws next must enable what it needs; only the texture binding, active unit
  // and blend factors are restored.
  gl.Disable(GL_DEPTH_TEST);
  gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
  gl.ActiveTexture(GLenum(unit));
}
