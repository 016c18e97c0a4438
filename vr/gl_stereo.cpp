// The two-eye pass: with the driver's "GL_OVR_multiview2", one batch program
// draws every queued draw into both layers of a two-layer texture, each with
// its own eye's view and projection; the layers are then copied into the
// eyes' own framebuffers.
#include <cstring>

#include "core/gl_loader.h"
#include "core/log.h"
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"

namespace {

// Lines after the vertex stage's first line: the extension, the switch that
// takes each eye's matrices by the view index, and the two views.
const char kTwoEyeLines[] =
    "#extension GL_OVR_multiview2 : require\n"
    "#define MULTIVIEW\n"
    "layout(num_views = 2) in;\n";

// The batch layer's program pointer refers to this object during a pass, so it has to outlive the
// pass.
qgl_program two_eye;
GLuint colour, depth, framebuffer, read_framebuffer;
int eye_width, eye_height;
// ready is set once the program and target are complete; open_pass is set between begin and end,
// when target_before holds the framebuffer to return to.
u8 ready, open_pass;
GLint target_before;
bool missing_logged;

// Compares whole names one at a time, so a longer extension name that merely contains this one
// does not match.
bool driver_offers_two_eyes() {
  GLint count = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && !std::strcmp(name, "GL_OVR_multiview2")) return true;
  }
  return false;
}

// Layer 0 belongs to eye 0 and layer 1 to eye 1. The pixel format and type must suit the internal
// format even though no pixels are passed, hence the separate pair for depth.
GLuint layered_texture(GLenum format, int width, int height) {
  GLuint t = 0;
  gl.GenTextures(1, &t);
  gl.BindTexture(GL_TEXTURE_2D_ARRAY, t);
  const bool is_depth = format == GL_DEPTH_COMPONENT24;
  gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GLint(format), width, height, 2, 0, is_depth ? GL_DEPTH_COMPONENT : GL_RGBA,
                is_depth ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.BindTexture(GL_TEXTURE_2D_ARRAY, 0);
  return t;
}

}  // namespace

void qgl_stereo_release() {
  // The batch pointer leaves the two-eye program before that program is deleted.
  if (open_pass) qgl_batch = &qgl_one_eye;
  qgl_delete_batch_program(&two_eye);
  if (framebuffer) gl.DeleteFramebuffers(1, &framebuffer);
  if (read_framebuffer) gl.DeleteFramebuffers(1, &read_framebuffer);
  if (colour) gl.DeleteTextures(1, &colour);
  if (depth) gl.DeleteTextures(1, &depth);
  colour = depth = framebuffer = read_framebuffer = 0;
  eye_width = eye_height = 0;
  ready = open_pass = 0;
}

// Each call starts from nothing: the old program and target are released first, even if the new
// size is then refused. A return of 0 leaves ready at 0, so begin and blit refuse as well.
u8 qgl_stereo_init(int width, int height) {
  qgl_flush();
  qgl_stereo_release();
  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (width <= 0 || height <= 0 || width > max_size || height > max_size) return 0;
  // Some drivers return a pointer for functions they do not support, so the extension's name is
  // required besides the pointer.
  const auto attach_views =
      reinterpret_cast<PFNGLFRAMEBUFFERTEXTUREMULTIVIEWOVRPROC>(gl_lookup("glFramebufferTextureMultiviewOVR"));
  if (!driver_offers_two_eyes() || !attach_views) {
    if (!missing_logged) vdl_log("[VDVR] the driver has no GL_OVR_multiview2; eyes are drawn one by one\n");
    missing_logged = true;
    return 0;
  }
  if (!qgl_build_batch_program(&two_eye, kTwoEyeLines)) {
    qgl_stereo_release();
    return 0;
  }
  colour = layered_texture(GL_RGBA8, width, height);
  depth = layered_texture(GL_DEPTH_COMPONENT24, width, height);
  GLint bound = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Base layer 0 with 2 views sends view 0 to layer 0 and view 1 to layer 1. The count must equal
  // num_views in the shader lines, and colour and depth must agree on it.
  attach_views(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour, 0, 0, 2);
  attach_views(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth, 0, 0, 2);
  const bool complete = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The earlier target returns before the result is examined, so success and failure both leave
  // the caller's binding as it was.
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
  gl.GenFramebuffers(1, &read_framebuffer);
  if (!complete) {
    vdl_log("[VDVR] the two-eye target %dx%d is not complete; eyes are drawn one by one\n", width, height);
    qgl_stereo_release();
    return 0;
  }
  eye_width = width;
  eye_height = height;
  ready = 1;
  return 1;
}

u8 qgl_stereo_begin(const float views[2][16], const float projections[2][16]) {
  if (!ready || open_pass || !views || !projections) return 0;
  // Draws queued so far belong to the earlier program and target, so they go out before either
  // changes.
  qgl_flush();
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_before);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  gl.Viewport(0, 0, eye_width, eye_height);
  qgl_batch = &two_eye;
  gl.UseProgram(two_eye.name);
  // One call fills both elements of the matrix array: the two matrices lie back to back, 32 floats
  // starting at the first.
  gl.UniformMatrix4fv(two_eye.view, 2, GL_FALSE, views[0]);
  gl.UniformMatrix4fv(two_eye.proj, 2, GL_FALSE, projections[0]);
  gl.Uniform1i(two_eye.tex, 0);
  open_pass = 1;
  return 1;
}

void qgl_stereo_end() {
  if (!open_pass) return;
  // The last draws must leave while the two-eye program and framebuffer are still current; after
  // the switch they would land in the earlier target.
  qgl_flush();
  qgl_batch = &qgl_one_eye;
  open_pass = 0;
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target_before));
}

// Copies one eye's colour layer, scaled with linear filtering when the sizes differ. Depth is not
// copied.
u8 qgl_stereo_blit(int eye, GLuint target, int width, int height) {
  if (!ready || eye < 0 || eye > 1 || width <= 0 || height <= 0) return 0;
  qgl_flush();
  GLint read_before = 0, draw_before = 0;
  gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_before);
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_before);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read_framebuffer);
  // A framebuffer with several views cannot be the source of a blit, so a second one gets just
  // this eye's layer attached.
  gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour, 0, eye);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  gl.BlitFramebuffer(0, 0, eye_width, eye_height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_before));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_before));
  return 1;
}
