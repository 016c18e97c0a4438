// The GL batch layer. Queues are heap arrays that grow and are kept between
// frames, so a steady frame allocates nothing; a flush uploads the stream
// once and walks the commands, re-sending only the state that differs from
// the previous command.
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/gl_loader.h"
#include "core/gl_program.h"
#include "core/log.h"

namespace {

// Sources are kept in the form of the embedded GLSL dialect; link_program
// replaces their first line. The two-eye switch is defined only in the
// two-eye pass's program (gl_stereo.cpp); elsewhere the eye index is 0.
const char kBatchVertex[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "layout(location = 0) in vec4 a_position;\n"
    "layout(location = 1) in vec4 a_colour;\n"
    "layout(location = 2) in vec4 a_texcoord;\n"
    "uniform mat4 view[2];\n"
    "uniform mat4 proj[2];\n"
    "uniform vec4 flatCam;\n"
    "out vec4 v_colour;\n"
    "out vec3 v_texcoord;\n"
    "flat out float v_layer;\n"
    "#ifdef MULTIVIEW\n"
    "#define EYE int(gl_ViewID_OVR)\n"
    "#else\n"
    "#define EYE 0\n"
    "#endif\n"
    "void main() {\n"
    "  vec3 p;\n"
    "  if (a_position.w > 0.5) {\n"
    "    p = a_position.xyz;\n"
    "    float q = max(a_texcoord.w, 1e-12);\n"
    "    v_texcoord = vec3(a_texcoord.x / q, a_texcoord.y / q, 1.0);\n"
    "  } else {\n"
    "    p = vec3((a_position.x - flatCam.x) * flatCam.z, (flatCam.y - a_position.y) * flatCam.z, -2.5);\n"
    "    v_texcoord = vec3(a_texcoord.x, a_texcoord.y, a_texcoord.w);\n"
    "  }\n"
    "  gl_Position = proj[EYE] * view[EYE] * vec4(p, 1.0);\n"
    "  v_colour = a_colour;\n"
    "  v_layer = a_texcoord.z;\n"
    "}\n";
const char kBatchFragment[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp sampler2DArray;\n"
    "in vec4 v_colour;\n"
    "in vec3 v_texcoord;\n"
    "flat in float v_layer;\n"
    "uniform sampler2D tex;\n"
    "uniform sampler2DArray atlasTex;\n"
    "uniform int textured;\n"
    "uniform int alphaTest;\n"
    "uniform int fog;\n"
    "uniform int replaceAlpha;\n"
    "uniform float scale;\n"
    "uniform float threshold;\n"
    "uniform vec3 fogColor;\n"
    "out vec4 fragColour;\n"
    "void main() {\n"
    "  vec2 st = v_texcoord.xy / max(v_texcoord.z, 1e-12);\n"
    "  vec4 t = vec4(1.0);\n"
    "  if (textured == 2) t = texture(atlasTex, vec3(st, v_layer));\n"
    "  else if (textured == 1) t = texture(tex, st);\n"
    "  vec4 v = t * v_colour;\n"
    "  if (textured != 0) v.rgb *= scale;\n"
    "  if (replaceAlpha != 0) v.a = t.a;\n"
    "  if (fog != 0) {\n"
    "    v.rgb = mix(fogColor, v.rgb, v_colour.a);\n"
    "    v.a = t.a;\n"
    "  }\n"
    "  if (alphaTest != 0 && v.a <= threshold) discard;\n"
    "  fragColour = v;\n"
    "}\n";
// Needs no vertex buffer: vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so clip positions
// (-1,-1), (3,-1) and (-1,3). That single triangle covers the whole viewport, and v_uv runs from 0
// to 1 across the visible part.
const char kPostVertex[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "  v_uv = p;\n"
    "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
// slot rounds to the nearest table entry, so 0.5 becomes int(127.5 + 0.5) = 128. texelFetch reads
// that entry unfiltered from row 0, and each channel reads its own component, so the three curves
// are independent.
const char kPostFragment[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec2 v_uv;\n"
    "uniform sampler2D screenTex;\n"
    "uniform sampler2D lut;\n"
    "out vec4 fragColour;\n"
    "int slot(float c) { return int(clamp(c, 0.0, 1.0) * 255.0 + 0.5); }\n"
    "void main() {\n"
    "  vec4 c = texture(screenTex, v_uv);\n"
    "  fragColour = vec4(texelFetch(lut, ivec2(slot(c.r), 0), 0).r, texelFetch(lut, ivec2(slot(c.g), 0), 0).g,\n"
    "                    texelFetch(lut, ivec2(slot(c.b), 0), 0).b, c.a);\n"
    "}\n";

// Positional, so the values must follow the field order of qgl_draw_state: nothing bound or
// enabled, blend factors one and zero, all channels written, scale 1, threshold 0.1. qgl_shutdown
// restores the state from it.
constexpr qgl_draw_state kInitialState = {0, 0, 0, 0, 0, 0, GL_ONE, GL_ZERO, {1, 1, 1, 1}, 1.0f, 0.1f, {0, 0, 0}, 0};
// Picture centre x and y, metres per pixel on the plane, and the plane's distance. 0.005 is 2.5 /
// 500, so pixel x = 420 lands (420 - 320) * 0.005 = 0.5 m to the right of the centre.
constexpr float kInitialFlatCam[4] = {320.0f, 240.0f, 0.005f, 2.5f};
// Everything before first is compared as raw bytes when draw looks for a command to merge with. A
// state field therefore has to sit before first, or draws that differ in it would be merged.
constexpr size_t kKeyBytes = offsetof(batch_command, first);
// Also proves that the key has no padding: its fields add up to exactly 60 bytes.
static_assert(kKeyBytes == 60);
// No frame needs more than this; a larger request is refused, not queued.
constexpr int kMaxStream = 1 << 22;

// Sent as a uniform once per flush and not stored per command, so it may change only while the
// queue is empty. Starts equal to kInitialFlatCam.
float flat_cam[4] = {320.0f, 240.0f, 0.005f, 2.5f};
// Vertices of all queued commands, back to back; each command refers to its range by first and
// count.
batch_vertex* stream;
int stream_count, stream_capacity;
batch_command* commands;
int command_count, command_capacity;
// Shared by both queues and not cleared by qgl_shutdown, so the message appears once per process.
bool out_of_memory_logged;

// Callback given to gl_program_build: the step name "shader" selects the compile prefix, and every
// other step is reported as a link message.
void report_shader(const char* step, const char* log) {
  if (std::strcmp(step, "shader") == 0)
    vdvr_log("Shader: %s", log);
  else
    vdvr_log("Link: %s", log);
}

// Also reached when a request would exceed kMaxStream, not just when an allocation fails.
void out_of_memory() {
  if (!out_of_memory_logged) vdl_log("[VDVR] out of memory for the line queue; lines dropped\n");
  out_of_memory_logged = true;
}

// Switches blending only; the factors are compared and sent separately by qgl_flush.
void apply_blend(const batch_command& c) {
  if (c.blend)
    gl.Enable(GL_BLEND);
  else
    gl.Disable(GL_BLEND);
}

// Queues a two-vertex line of one colour with the state of an overlay line:
// no alpha test, texturing or fog, all channels written.
void line(const float from[3], const float to[3], const float colour[4], bool blend) {
  batch_vertex v[2];
  std::memset(v, 0, sizeof v);
  for (int i = 0; i < 3; ++i) {
    v[0].position[i] = from[i];
    v[1].position[i] = to[i];
  }
  for (batch_vertex& x : v) {
    // A w above 0.5 makes the vertex shader take the position as a world point instead of picture
    // pixels.
    x.position[3] = 1.0f;
    std::memcpy(x.colour, colour, sizeof x.colour);
    // q = 1 keeps the shader's divide by q neutral.
    x.texcoord[3] = 1.0f;
  }
  // draw snapshots the global state, so the overlay values are put there for one call and the
  // changed fields are then copied back. A field newly overridden here needs a matching restore
  // below.
  const qgl_draw_state saved = qgl_state;
  qgl_state.alpha_test = 0;
  qgl_state.blend = blend ? 1 : 0;
  qgl_state.blend_src = GL_SRC_ALPHA;
  qgl_state.blend_dst = GL_ONE_MINUS_SRC_ALPHA;
  std::memset(qgl_state.colour_mask, 1, sizeof qgl_state.colour_mask);
  qgl_state.texturing = 0;
  qgl_state.fog = 0;
  draw(v, 2, GL_LINES);
  qgl_state.alpha_test = saved.alpha_test;
  qgl_state.blend = saved.blend;
  qgl_state.blend_src = saved.blend_src;
  qgl_state.blend_dst = saved.blend_dst;
  std::memcpy(qgl_state.colour_mask, saved.colour_mask, sizeof qgl_state.colour_mask);
  qgl_state.texturing = saved.texturing;
  qgl_state.fog = saved.fog;
}

}  // namespace

qgl_draw_state qgl_state = kInitialState;
qgl_program qgl_one_eye;
qgl_program* qgl_batch = &qgl_one_eye;
GLuint qgl_vao, qgl_vbo, qgl_post_program, qgl_post_textures[2], qgl_atlas;
GLint qgl_post_screen = -1, qgl_post_lut = -1;

// Prefix, body and newline are written separately and their lengths summed, because the cap is
// counted in characters written. A failed body or newline adds nothing.
void vdvr_log(const char* format, ...) {
  int n = std::fprintf(stderr, "[%s] ", "VDVR");
  va_list args;
  va_start(args, format);
  const int body = std::vfprintf(stderr, format, args);
  va_end(args);
  if (body > 0) n += body;
  if (std::fputc('\n', stderr) != EOF) ++n;
  vdl_log_count(n);  // counted toward the log's size cap like every vdl_log line
}

GLuint link_program(const char* vertex, const char* fragment) {
  return gl_program_build(
      {.vertex = vertex, .fragment = fragment, .attributes = nullptr, .attribute_count = 0, .report = report_shader});
}

void draw(const batch_vertex* vertices, int count, GLenum mode) {
  if (count <= 0) return;
  // Written as a subtraction so that a huge count cannot overflow the sum; past this check
  // stream_count + count is at most kMaxStream, and doubling it still fits an int.
  if (count > kMaxStream - stream_count) {
    out_of_memory();
    return;
  }
  if (stream_count + count > stream_capacity) {
    const int capacity = 2 * (stream_count + count);
    // The result goes into a temporary because a failed realloc leaves the old block valid, and
    // the vertices already queued must survive.
    void* grown = std::realloc(stream, size_t(capacity) * sizeof(batch_vertex));
    if (!grown) {
      out_of_memory();
      return;
    }
    stream = static_cast<batch_vertex*>(grown);
    stream_capacity = capacity;
  }
  batch_command c;
  std::memset(&c, 0, sizeof c);
  c.texture = qgl_state.texture;
  c.mode = mode;
  c.blend_src = qgl_state.blend_src;
  c.blend_dst = qgl_state.blend_dst;
  c.texturing = qgl_state.texturing;
  c.alpha_test = qgl_state.alpha_test;
  c.fog = qgl_state.fog;
  c.replace_alpha = qgl_state.replace_alpha;
  c.blend = qgl_state.blend;
  std::memcpy(c.colour_mask, qgl_state.colour_mask, 4);
  c.scale = qgl_state.scale;
  c.threshold = qgl_state.threshold;
  std::memcpy(c.fog_colour, qgl_state.fog_colour, sizeof c.fog_colour);
  c.first = stream_count;
  c.count = count;
  // Only separate triangles may be joined: merged strips would be stitched together by extra
  // primitives. The stream is append-only between flushes, so the new vertices directly follow the
  // previous command's; a command with first 0 and count 6 followed by 3 equal-state vertices
  // simply becomes count 9.
  if (mode == GL_TRIANGLES && command_count > 0 && !std::memcmp(&commands[command_count - 1], &c, kKeyBytes)) {
    commands[command_count - 1].count += count;
  } else {
    if (command_count == command_capacity) {
      const int capacity = command_capacity ? 2 * command_capacity : 1024;
      void* grown = std::realloc(commands, size_t(capacity) * sizeof(batch_command));
      if (!grown) {
        out_of_memory();
        // Leaves before the vertices are copied and stream_count moves, so no vertices are left in
        // the stream without a command.
        return;
      }
      commands = static_cast<batch_command*>(grown);
      command_capacity = capacity;
    }
    commands[command_count++] = c;
  }
  // Done last, once a command covers the range, which keeps the two queues in step.
  std::memcpy(stream + stream_count, vertices, size_t(count) * sizeof(batch_vertex));
  stream_count += count;
}

u8 qgl_build_batch_program(qgl_program* out, const char* vertex_lines) {
  std::string vertex = kBatchVertex;
  // Inserted after the first newline because GLSL wants #version first and link_program replaces
  // that whole line; a define placed before it would be lost or rejected.
  vertex.insert(vertex.find('\n') + 1, vertex_lines);
  qgl_program p;
  std::memset(&p, 0, sizeof p);
  p.name = link_program(vertex.c_str(), kBatchFragment);
  // On failure the caller still receives a fully zeroed program, which qgl_delete_batch_program
  // accepts.
  if (!p.name) {
    *out = p;
    return 0;
  }
  p.view = gl.GetUniformLocation(p.name, "view");
  p.proj = gl.GetUniformLocation(p.name, "proj");
  p.tex = gl.GetUniformLocation(p.name, "tex");
  p.textured = gl.GetUniformLocation(p.name, "textured");
  p.alpha_test = gl.GetUniformLocation(p.name, "alphaTest");
  p.fog = gl.GetUniformLocation(p.name, "fog");
  p.replace_alpha = gl.GetUniformLocation(p.name, "replaceAlpha");
  p.scale = gl.GetUniformLocation(p.name, "scale");
  p.threshold = gl.GetUniformLocation(p.name, "threshold");
  p.fog_colour = gl.GetUniformLocation(p.name, "fogColor");
  p.flat_cam = gl.GetUniformLocation(p.name, "flatCam");
  // The atlas sampler has a unit of its own: two sampler types may not share one.
  gl.UseProgram(p.name);
  // A sampler's unit is stored in the program object, so setting it once here lasts for the
  // program's life.
  gl.Uniform1i(gl.GetUniformLocation(p.name, "atlasTex"), 2);
  gl.UseProgram(0);
  *out = p;
  return 1;
}

void qgl_delete_batch_program(qgl_program* p) {
  if (p->name) gl.DeleteProgram(p->name);
  // Zeroing the name makes a second delete do nothing.
  std::memset(p, 0, sizeof *p);
}

// Carries on after a failed program so that the buffers and textures exist either way; the result
// is 1 only when both programs were built. Needs a current GL context.
u8 qgl_init() {
  const u8 batch = qgl_build_batch_program(&qgl_one_eye, "");
  qgl_batch = &qgl_one_eye;
  qgl_post_program = link_program(kPostVertex, kPostFragment);
  if (qgl_post_program) {
    qgl_post_screen = gl.GetUniformLocation(qgl_post_program, "screenTex");
    qgl_post_lut = gl.GetUniformLocation(qgl_post_program, "lut");
  }
  gl.GenVertexArrays(1, &qgl_vao);
  gl.BindVertexArray(qgl_vao);
  gl.GenBuffers(1, &qgl_vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, qgl_vbo);
  // The enabled attributes are recorded in the vertex array object; their pointers are set at each
  // flush.
  for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.GenTextures(2, qgl_post_textures);
  return batch && qgl_post_program ? 1 : 0;
}

// Needs the GL context still current. Draws still queued when the arrays are freed are discarded,
// and the state and flat camera return to their initial values so that a later qgl_init starts
// fresh.
void qgl_shutdown() {
  qgl_immediate_release();
  qgl_atlas_release();
  qgl_scene_release();
  qgl_stereo_release();
  qgl_post_release();
  qgl_delete_batch_program(&qgl_one_eye);
  qgl_batch = &qgl_one_eye;
  if (qgl_post_program) gl.DeleteProgram(qgl_post_program);
  if (qgl_vao) gl.DeleteVertexArrays(1, &qgl_vao);
  if (qgl_vbo) gl.DeleteBuffers(1, &qgl_vbo);
  if (qgl_post_textures[0] || qgl_post_textures[1]) gl.DeleteTextures(2, qgl_post_textures);
  qgl_post_program = qgl_vao = qgl_vbo = 0;
  qgl_post_textures[0] = qgl_post_textures[1] = 0;
  std::free(stream);
  std::free(commands);
  stream = nullptr;
  commands = nullptr;
  stream_count = stream_capacity = command_count = command_capacity = 0;
  qgl_state = kInitialState;
  std::memcpy(flat_cam, kInitialFlatCam, sizeof flat_cam);
}

// The flush comes first because commands do not record their target; without it, lines queued for
// one eye would land in the next. Only the draw binding changes, and the viewport is left alone.
void qgl_target(int, GLuint framebuffer) {
  qgl_flush();
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

// The matrices are uniforms outside the command key, so queued draws have to go out under the old
// ones. A count of 1 fills element 0 of each array, the one the one-eye program reads.
void qgl_eye(const float view[16], const float projection[16]) {
  qgl_flush();
  gl.UseProgram(qgl_batch->name);
  gl.UniformMatrix4fv(qgl_batch->view, 1, GL_FALSE, view);
  gl.UniformMatrix4fv(qgl_batch->proj, 1, GL_FALSE, projection);
  gl.Uniform1i(qgl_batch->tex, 0);
  gl.BindVertexArray(qgl_vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, qgl_vbo);
  for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
}

void qgl_flat_camera(float cx, float cy, float f) {
  // The form !(f > 0) rejects zero and negative values, which would break the division below.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(f) || !(f > 0.0f)) return;
  const float next[4] = {cx, cy, 2.5f / f, 2.5f};
  // An unchanged camera returns before the flush, so calling this repeatedly does not split the
  // batch.
  if (!std::memcmp(next, flat_cam, sizeof next)) return;
  qgl_flush();
  std::memcpy(flat_cam, next, sizeof flat_cam);
}

// Opaque, hence queued without blending.
void qgl_pointer(const float from[3], const float to[3]) {
  const float colour[4] = {0.2f, 0.85f, 1.0f, 1.0f};
  line(from, to, colour, false);
}

void qgl_tracer(const float from[3], const float to[3], float strength) {
  if (!std::isfinite(strength) || !(strength > 0.0f)) return;
  // Strength becomes alpha, capped at 1: 0.4 gives a blended line with alpha 0.4, while 3 gives an
  // opaque one with blending off. NaN, zero and negative strengths have already returned.
  const float s = strength < 1.0f ? strength : 1.0f;
  const float colour[4] = {1.0f, 0.32f, 0.025f, s};
  line(from, to, colour, s < 1.0f);
}

void qgl_flush() {
  // With nothing queued no GL state is touched, so callers must not count on a flush to bind the
  // program or vertex array.
  if (command_count == 0) return;
  const qgl_program& b = *qgl_batch;
  gl.UseProgram(b.name);
  gl.BindVertexArray(qgl_vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, qgl_vbo);
  gl.Uniform4f(b.flat_cam, flat_cam[0], flat_cam[1], flat_cam[2], flat_cam[3]);
  // Respecifying the whole store each time lets the driver hand out fresh memory instead of
  // waiting for draws that still read the old contents.
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(stream_count) * sizeof(batch_vertex)), stream, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(batch_vertex);
  // Attributes 0, 1 and 2 start at bytes 0, 16 and 32 of the 48-byte vertex, in the order
  // position, colour, texcoord.
  for (GLuint a = 0; a < 3; ++a)
    gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(size_t(a) * 16));
  if (qgl_atlas) {
    gl.ActiveTexture(GL_TEXTURE2);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, qgl_atlas);
  }
  gl.ActiveTexture(GL_TEXTURE0);
  for (int i = 0; i < command_count; ++i) {
    const batch_command& c = commands[i];
    // The first command has no predecessor and sends everything, since the GL state may have been
    // changed since the last flush.
    const batch_command* p = i ? &commands[i - 1] : nullptr;
    if (!p || p->texture != c.texture) gl.BindTexture(GL_TEXTURE_2D, c.texture);
    if (!p || p->blend != c.blend) apply_blend(c);
    if (!p || p->blend_src != c.blend_src || p->blend_dst != c.blend_dst)
      gl.BlendFunc(GLenum(c.blend_src), GLenum(c.blend_dst));
    if (!p || std::memcmp(p->colour_mask, c.colour_mask, 4))
      gl.ColorMask(c.colour_mask[0], c.colour_mask[1], c.colour_mask[2], c.colour_mask[3]);
    if (!p || p->texturing != c.texturing) gl.Uniform1i(b.textured, c.texturing);
    if (!p || p->alpha_test != c.alpha_test) gl.Uniform1i(b.alpha_test, c.alpha_test);
    if (!p || p->fog != c.fog) gl.Uniform1i(b.fog, c.fog);
    if (!p || p->replace_alpha != c.replace_alpha) gl.Uniform1i(b.replace_alpha, c.replace_alpha);
    if (!p || p->scale != c.scale) gl.Uniform1f(b.scale, c.scale);
    if (!p || p->threshold != c.threshold) gl.Uniform1f(b.threshold, c.threshold);
    if (!p || std::memcmp(p->fog_colour, c.fog_colour, sizeof c.fog_colour))
      gl.Uniform3f(b.fog_colour, c.fog_colour[0], c.fog_colour[1], c.fog_colour[2]);
    gl.DrawArrays(GLenum(c.mode), c.first, c.count);
  }
  // The loop leaves the last command's texture bound. Rebinding the current one and restoring the
  // active unit lets a following upload or parameter call reach the texture the caller bound.
  gl.BindTexture(GL_TEXTURE_2D, qgl_state.texture);
  gl.ActiveTexture(GLenum(GL_TEXTURE0 + qgl_state.active_unit));
  // Only the counts are reset; the arrays keep their capacity for the next batch.
  stream_count = 0;
  command_count = 0;
}

const batch_command* qgl_commands(int* count) {
  *count = command_count;
  // Points into the live queue: a later draw may move it and qgl_shutdown frees it. It is null
  // until the first command has been queued.
  return commands;
}

void qgl_flat_camera_value(float out[4]) { std::memcpy(out, flat_cam, sizeof flat_cam); }
