// Off-screen scene targets, one per eye: a colour texture and a depth
// buffer, rebuilt when the eye's size changes.
#include "core/gl_loader.h"
#include "core/log.h"
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"

namespace {

// One eye's GL objects with the size they were built for. An all-zero record means nothing is
// built, which is how the targets start and how release leaves them.
struct scene_target {
  GLuint framebuffer, colour, depth;
  int width, height;
};
scene_target targets[2];

// Deletes only the names that exist and then clears the record, so a partly built target can be
// released and a second call does nothing.
void release(scene_target& t) {
  if (t.framebuffer) gl.DeleteFramebuffers(1, &t.framebuffer);
  if (t.colour) gl.DeleteTextures(1, &t.colour);
  if (t.depth) gl.DeleteRenderbuffers(1, &t.depth);
  t = scene_target{};
}

// Leaves the new framebuffer bound for drawing whatever the result, so the caller has to bind a
// target afterwards. The active unit's 2D texture binding is put back.
bool build(scene_target& t, int width, int height) {
  GLint bound = 0;
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl.GenTextures(1, &t.colour);
  gl.BindTexture(GL_TEXTURE_2D, t.colour);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
  gl.GenRenderbuffers(1, &t.depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.GenFramebuffers(1, &t.framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
  gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
  gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  t.width = width;
  t.height = height;
  return gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

void qgl_scene_release() {
  for (scene_target& t : targets) release(t);
}

GLuint qgl_scene_begin(int eye, int width, int height) {
  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_size);
  if (eye < 0 || eye > 1 || width <= 0 || height <= 0 || width > max_size || height > max_size) return 0;
  scene_target& t = targets[eye];
  // What is queued belongs to the target bound before.
  qgl_flush();
  // Asking again for the same size reuses the objects; going from 1000 x 1000 to 1200 x 1000
  // rebuilds all three.
  if (!t.framebuffer || t.width != width || t.height != height) {
    release(t);
    if (!build(t, width, height)) {
      vdl_log("[VDVR] scene target %dx%d of eye %d is not complete\n", width, height, eye);
      release(t);
      // The build replaced the draw binding, so a failure here ends on the default framebuffer,
      // while a rejected argument leaves the binding untouched.
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      return 0;
    }
  }
  qgl_target(eye, t.framebuffer);
  gl.Viewport(0, 0, width, height);
  return t.framebuffer;
}
