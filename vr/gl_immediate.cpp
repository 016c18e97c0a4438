// The fixed-function immediate mode: state calls change the batch layer's
// draw state, vertex calls gather batch vertices and hand them to draw.
#include "vr/gl_immediate.h"

#include <cstdlib>
#include <cstring>

#include "core/gl_loader.h"
#include "core/log.h"
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"

namespace {

// One client array: enabled, components, type, stride in bytes, data.
struct client_array {
  u8 enabled;
  GLint size;
  GLenum type;
  GLsizei stride;
  // Borrowed from the caller and read only during qglDrawArrays, so the memory has to stay valid
  // until that call returns.
  const u8* data;
};

// The vertices of a glBegin/glEnd pair, or of a client-array draw being
// converted; a heap array that grows and is kept.
batch_vertex* vertices;
// The count tracks only qglBegin/qglEnd vertices; qglDrawArrays fills the same array from index 0
// without touching it, which works because it refuses to run between the two.
int vertex_count, vertex_capacity;
bool out_of_memory_logged;

u8 inside;  // between qglBegin and qglEnd
GLenum begun_mode;
// The current colour and texture coordinate are copied into each vertex as it is emitted, so they
// must be set before the vertex they belong to.
float colour[4] = {1, 1, 1, 1};
float texcoord[4] = {0, 0, 0, 1};
client_array arrays[3];  // positions, colours, texture coordinates

GLenum matrix_mode = QGL_MODELVIEW;
// Kept on this side because qglOrtho multiplies onto the current value. qgl_eye writes the same
// uniforms without updating these copies.
float matrices[2][16];  // model-view, projection
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
bool matrices_set;

// NaN fails the first comparison and becomes 0.
float unit_clamp(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// No draw needs more than this; a larger one is refused, not queued.
constexpr int kMaxVertices = 1 << 22;

// Makes room for count vertices in total, not count more. Growth may move the array, so pointers
// into it must be taken again afterwards; on failure the old array and its contents remain.
bool reserve(int count) {
  if (count <= vertex_capacity) return true;
  if (count > kMaxVertices) return false;
  // A request for 10 allocates 256 and one for 300 allocates 600, so adding vertices one at a time
  // rarely reallocates.
  const int capacity = count < 256 ? 256 : 2 * count;
  void* grown = std::realloc(vertices, size_t(capacity) * sizeof(batch_vertex));
  if (!grown) {
    if (!out_of_memory_logged) vdl_log("[VDVR] out of memory for immediate-mode vertices; vertices dropped\n");
    out_of_memory_logged = true;
    return false;
  }
  vertices = static_cast<batch_vertex*>(grown);
  vertex_capacity = capacity;
  return true;
}

// Queues vertices [0, count) of the vertex array in the given mode: quads
// become triangle pairs, and an incomplete last primitive is dropped, as
// OpenGL drops it, so that a merged triangle list stays aligned.
void submit(GLenum mode, int count) {
  if (mode == QGL_QUADS) {
    const int quads = count / 4;
    // The triangles are built behind the source quads in the same array: 8 vertices are 2 quads,
    // so 8 + 12 = 20 slots are needed. The sum is held to kMaxVertices too, and a draw beyond it
    // is dropped whole.
    if (!reserve(count + quads * 6)) return;
    // Taken after reserve, which may have moved the array.
    batch_vertex* out = vertices + count;
    for (int q = 0; q < quads; ++q) {
      const batch_vertex* v = vertices + 4 * q;
      // Both triangles share the diagonal from corner 0 to corner 2 and keep the quad's winding.
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) out[6 * q + k] = v[order[k]];
    }
    draw(out, quads * 6, GL_TRIANGLES);
    return;
  }
  int whole = count;
  // 7 vertices become 6. One stray vertex left in the stream would shift the corners of every
  // triangle merged in after it.
  if (mode == GL_TRIANGLES) whole -= count % 3;
  if (mode == GL_LINES) whole -= count % 2;
  draw(vertices, whole, mode);
}

float* current_matrix() { return matrices[matrix_mode == QGL_PROJECTION ? 1 : 0]; }

void init_matrices() {
  // The matrices start out as zeros, which would turn any product into zero, so each user calls
  // this first. qgl_immediate_release clears the flag, and the next use starts from identity
  // again.
  if (matrices_set) return;
  std::memcpy(matrices[0], kIdentity, sizeof kIdentity);
  std::memcpy(matrices[1], kIdentity, sizeof kIdentity);
  matrices_set = true;
}

// Draws what is queued with the old matrix, then loads the new one.
void load_matrix() {
  // The caller has already changed the stored matrix, but the program still holds the old one
  // until the upload below, so queued draws come out as they were queued.
  qgl_flush();
  gl.UseProgram(qgl_batch->name);
  gl.UniformMatrix4fv(matrix_mode == QGL_PROJECTION ? qgl_batch->proj : qgl_batch->view, 1, GL_FALSE, current_matrix());
}

// Returns true for capabilities the shader or the queue handles, which are only recorded for later
// draws; false tells the caller to pass the capability on to GL.
bool set_capability(GLenum cap, s32 on) {
  switch (cap) {
    case GL_TEXTURE_2D:
      // Both texture targets share one field and the last one enabled wins. Disabling a target
      // takes effect only while it is the selected one, so turning off 2D texturing leaves an
      // active atlas mode alone.
      if (on || qgl_state.texturing == 1) qgl_state.texturing = on ? 1 : 0;
      return true;
    case GL_TEXTURE_2D_ARRAY:
      if (on || qgl_state.texturing == 2) qgl_state.texturing = on ? 2 : 0;
      return true;
    case QGL_ALPHA_TEST:
      qgl_state.alpha_test = on;
      return true;
    case QGL_FOG:
      qgl_state.fog = on;
      return true;
    case GL_BLEND:
      qgl_state.blend = on;
      return true;
    default:
      return false;
  }
}

client_array* array_of(GLenum array) {
  switch (array) {
    case QGL_VERTEX_ARRAY:
      return &arrays[0];
    case QGL_COLOR_ARRAY:
      return &arrays[1];
    case QGL_TEXTURE_COORD_ARRAY:
      return &arrays[2];
    default:
      return nullptr;
  }
}

void set_pointer(int which, GLint size, GLenum type, GLsizei stride, const void* pointer, GLint min_size,
                 bool bytes_allowed) {
  // A rejected call leaves the previous pointer and format in place.
  if (size < min_size || size > 4 || stride < 0) return;
  if (type != GL_FLOAT && !(bytes_allowed && type == GL_UNSIGNED_BYTE)) return;
  client_array& a = arrays[which];
  a.size = size;
  a.type = type;
  // Stride 0 means tightly packed: 3 floats give 12 bytes, 4 unsigned bytes give 4.
  a.stride = stride ? stride : GLsizei(size * (type == GL_FLOAT ? 4 : 1));
  a.data = static_cast<const u8*>(pointer);
}

// Element i of a client array as four values, with the defaults of the
// missing components.
void fetch(const client_array& a, int i, float out[4], const float defaults[4]) {
  // All four defaults go in first and the loop overwrites the first a.size of them.
  std::memcpy(out, defaults, 4 * sizeof(float));
  const u8* p = a.data + size_t(i) * size_t(a.stride);
  for (int k = 0; k < a.size; ++k) {
    if (a.type == GL_FLOAT) {
      std::memcpy(&out[k], p + 4 * k, sizeof(float));
    } else {
      // Bytes map to 0..1, so 255 gives 1.0 and 51 gives 0.2.
      out[k] = float(p[k]) / 255.0f;
    }
  }
}

}  // namespace

// Returns the current colour, texture coordinate, arrays and matrix mode to their starting values
// as well, and abandons an open qglBegin.
void qgl_immediate_release() {
  std::free(vertices);
  vertices = nullptr;
  vertex_count = vertex_capacity = 0;
  inside = 0;
  const float white[4] = {1, 1, 1, 1}, origin[4] = {0, 0, 0, 1};
  std::memcpy(colour, white, sizeof colour);
  std::memcpy(texcoord, origin, sizeof texcoord);
  std::memset(arrays, 0, sizeof arrays);
  matrix_mode = QGL_MODELVIEW;
  matrices_set = false;
}

void qglEnable(GLenum cap) {
  if (set_capability(cap, 1)) return;
  // A capability that GL itself holds is not part of a command, so earlier draws must be flushed
  // before it changes.
  qgl_flush();
  gl.Enable(cap);
}

void qglDisable(GLenum cap) {
  if (set_capability(cap, 0)) return;
  qgl_flush();
  gl.Disable(cap);
}

void qglActiveTexture(GLenum unit) {
  if (unit < GL_TEXTURE0 || unit > GL_TEXTURE31) return;
  // Recorded as well as sent, because a flush switches units and then restores this one.
  qgl_state.active_unit = s32(unit - GL_TEXTURE0);
  gl.ActiveTexture(unit);
}

void qglBindTexture(GLenum target, GLuint texture) {
  // Queued draws bind their own texture at the flush; binding it now lets
  // uploads and parameters reach it.
  if (target == GL_TEXTURE_2D && qgl_state.active_unit == 0) qgl_state.texture = texture;
  gl.BindTexture(target, texture);
}

void qglBlendFunc(GLenum source, GLenum destination) {
  // No GL call and no flush: the factors travel with each command queued from now on.
  qgl_state.blend_src = s32(source);
  qgl_state.blend_dst = s32(destination);
}

void qglColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  qgl_state.colour_mask[0] = r ? 1 : 0;
  qgl_state.colour_mask[1] = g ? 1 : 0;
  qgl_state.colour_mask[2] = b ? 1 : 0;
  qgl_state.colour_mask[3] = a ? 1 : 0;
}

void qglClear(GLbitfield mask) {
  qgl_flush();
  const u8* m = qgl_state.colour_mask;
  // qglColorMask only records the mask and a flush leaves the last command's mask in GL, so the
  // current one has to be sent before clearing.
  gl.ColorMask(m[0], m[1], m[2], m[3]);
  gl.Clear(mask);
}

void qglTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const void* pixels) {
  // Queued draws may sample the texture about to change, so they are drawn with its old contents
  // first.
  qgl_flush();
  gl.TexImage2D(target, level, internal_format, width, height, border, format, type, pixels);
}

void qglTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                      GLenum type, const void* pixels) {
  qgl_flush();
  gl.TexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

void qglTexParameteri(GLenum target, GLenum name, GLint value) {
  qgl_flush();
  gl.TexParameteri(target, name, value);
}

void qglDeleteTextures(GLsizei count, const GLuint* textures) {
  if (count <= 0 || !textures) return;
  qgl_flush();
  for (GLsizei i = 0; i < count; ++i)
    if (textures[i] == qgl_state.texture) qgl_state.texture = 0;
  gl.DeleteTextures(count, textures);
}

// The comparison function is ignored; the shader always keeps alpha strictly greater than the
// reference. A reference of 0 therefore drops only fully transparent pixels.
void qglAlphaFunc(GLenum, GLfloat reference) { qgl_state.threshold = unit_clamp(reference); }

void qglTexEnvi(GLenum target, GLenum name, GLint value) {
  if (target != QGL_TEXTURE_ENV) return;
  if (name == QGL_COMBINE_ALPHA) {
    if (value == GL_REPLACE) qgl_state.replace_alpha = 1;
    if (value == GLint(QGL_MODULATE)) qgl_state.replace_alpha = 0;
  } else if (name == QGL_RGB_SCALE) {
    // The integer and float forms forward to each other, but each handles the name the other
    // passes on, so the calls end after one hop.
    qglTexEnvf(target, name, float(value));
  }
}

void qglTexEnvf(GLenum target, GLenum name, GLfloat value) {
  if (target != QGL_TEXTURE_ENV) return;
  if (name == QGL_RGB_SCALE) {
    // Other scales are ignored and the previous one stays.
    if (value == 1.0f || value == 2.0f || value == 4.0f) qgl_state.scale = value;
  } else if (name == QGL_COMBINE_ALPHA) {
    qglTexEnvi(target, name, GLint(value));
  }
}

void qglTexEnvfv(GLenum target, GLenum name, const GLfloat* values) {
  if (target != QGL_TEXTURE_ENV || !values) return;
  if (name == QGL_TEXTURE_ENV_COLOR) {
    // The environment colour serves as the shader's fog colour; its fourth component is not read.
    for (int i = 0; i < 3; ++i) qgl_state.fog_colour[i] = unit_clamp(values[i]);
  } else {
    qglTexEnvf(target, name, values[0]);
  }
}

void qglMatrixMode(GLenum mode) {
  if (mode == QGL_MODELVIEW || mode == QGL_PROJECTION) matrix_mode = mode;
}

void qglLoadIdentity() {
  init_matrices();
  std::memcpy(current_matrix(), kIdentity, sizeof kIdentity);
  load_matrix();
}

void qglOrtho(double left, double right, double bottom, double top, double near_plane, double far_plane) {
  // Equal bounds would divide by zero below; the call then leaves the matrix as it was.
  if (left == right || bottom == top || near_plane == far_plane) return;
  init_matrices();
  // Column-major orthographic projection, multiplied onto the current matrix.
  double o[16] = {0};
  // For left 0, right 640, bottom 480, top 0 this gives o[0] = 0.003125, o[12] = -1, o[5] = -1/240
  // and o[13] = 1, so pixel (0, 0) maps to (-1, 1), the top left corner.
  o[0] = 2.0 / (right - left);
  o[5] = 2.0 / (top - bottom);
  o[10] = -2.0 / (far_plane - near_plane);
  o[12] = -(right + left) / (right - left);
  o[13] = -(top + bottom) / (top - bottom);
  o[14] = -(far_plane + near_plane) / (far_plane - near_plane);
  o[15] = 1.0;
  float* m = current_matrix();
  float product[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      // Forms current times ortho, so the new projection applies to vertices before what was
      // already there. The result goes to a separate array because m is still being read.
      for (int k = 0; k < 4; ++k) sum += double(m[k * 4 + row]) * o[col * 4 + k];
      product[col * 4 + row] = float(sum);
    }
  std::memcpy(m, product, sizeof product);
  load_matrix();
}

void qglScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  qgl_flush();
  gl.Scissor(x, y, width, height);
}

void qglEnableClientState(GLenum array) {
  // Unknown array names give null and are ignored.
  if (client_array* a = array_of(array)) a->enabled = 1;
}

void qglDisableClientState(GLenum array) {
  if (client_array* a = array_of(array)) a->enabled = 0;
}

void qglVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  set_pointer(0, size, type, stride, pointer, 2, false);
}

void qglColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  set_pointer(1, size, type, stride, pointer, 3, true);
}

void qglTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  set_pointer(2, size, type, stride, pointer, 2, false);
}

void qglDrawArrays(GLenum mode, GLint first, GLsizei count) {
  const client_array& pos = arrays[0];
  // Positions are mandatory; colours and texture coordinates fall back to the current values.
  if (inside || !pos.enabled || !pos.data || first < 0 || count <= 0) return;
  if (!reserve(count)) return;
  const float picture[4] = {0, 0, 0, 0}, world[4] = {0, 0, 0, 1};
  for (int i = 0; i < count; ++i) {
    batch_vertex& v = vertices[i];
    // The size of the position array picks the vertex kind: two components get w = 0 and are
    // picture pixels, three get w = 1 and are world points, four bring their own w. A
    // three-component colour array likewise takes its alpha from the current colour.
    fetch(pos, first + i, v.position, pos.size == 2 ? picture : world);
    if (arrays[1].enabled && arrays[1].data)
      fetch(arrays[1], first + i, v.colour, colour);
    else
      std::memcpy(v.colour, colour, sizeof v.colour);
    const float no_texcoord[4] = {0, 0, 0, 1};
    if (arrays[2].enabled && arrays[2].data)
      fetch(arrays[2], first + i, v.texcoord, no_texcoord);
    else
      std::memcpy(v.texcoord, texcoord, sizeof v.texcoord);
  }
  submit(mode, count);
}

void qglBegin(GLenum mode) {
  // A nested begin is ignored, and the open primitive keeps its mode and vertices.
  if (inside) return;
  inside = 1;
  begun_mode = mode;
  vertex_count = 0;
}

void qglColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
  colour[3] = a;
}

void qglTexCoord2f(GLfloat s, GLfloat t) { qglTexCoord4f(s, t, 0.0f, 1.0f); }

void qglTexCoord4f(GLfloat s, GLfloat t, GLfloat layer, GLfloat q) {
  texcoord[0] = s;
  texcoord[1] = t;
  texcoord[2] = layer;
  texcoord[3] = q;
}

// w = 0 marks a picture-space point.
void qglVertex2f(GLfloat x, GLfloat y) { qglVertex4f(x, y, 0.0f, 0.0f); }

void qglVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  // Outside a begin/end pair, or when the array cannot grow, the vertex is dropped without an
  // error.
  if (!inside || !reserve(vertex_count + 1)) return;
  batch_vertex& v = vertices[vertex_count++];
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = z;
  v.position[3] = w;
  std::memcpy(v.colour, colour, sizeof v.colour);
  std::memcpy(v.texcoord, texcoord, sizeof v.texcoord);
}

void qglEnd() {
  if (!inside) return;
  inside = 0;
  // Copies the vertices into the batch queue with the draw state as it stands now, so state
  // changed between begin and end applies to the whole primitive.
  submit(begun_mode, vertex_count);
  vertex_count = 0;
}
