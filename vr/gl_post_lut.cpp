// The colour look-up pass: the current target is copied into a texture and
// drawn back through the post program, which replaces each channel by the
// table's entry for it.
#include "core/gl_loader.h"
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"

namespace {

GLuint post_vao;  // the full-screen triangle needs no attributes
int copy_width, copy_height;

}  // namespace

void qgl_post_release() {
  if (post_vao) gl.DeleteVertexArrays(1, &post_vao);
  post_vao = 0;
  copy_width = copy_height = 0;
}

int eng_post_lut(const u8* table, int width, int height) {
  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (!table || !qgl_post_program || width <= 0 || height <= 0 || width > max_size || height > max_size) return 0;
  qgl_flush();
  GLint draw_fb = 0, read_fb = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fb);
  gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fb);
  const GLboolean blend = gl.IsEnabled(GL_BLEND), depth = gl.IsEnabled(GL_DEPTH_TEST);

  // The picture as it stands, read from the target being drawn.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(draw_fb));
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, qgl_post_textures[0]);
  if (copy_width != width || copy_height != height) {
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    copy_width = width;
    copy_height = height;
  }
  gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fb));

  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, qgl_post_textures[1]);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, table);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Every pixel is written once, whatever blending and depth test were on.
  gl.Disable(GL_BLEND);
  gl.Disable(GL_DEPTH_TEST);
  gl.ColorMask(1, 1, 1, 1);
  gl.Viewport(0, 0, width, height);
  if (!post_vao) gl.GenVertexArrays(1, &post_vao);
  gl.BindVertexArray(post_vao);
  gl.UseProgram(qgl_post_program);
  gl.Uniform1i(qgl_post_screen, 0);
  gl.Uniform1i(qgl_post_lut, 1);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);

  if (blend) gl.Enable(GL_BLEND);
  if (depth) gl.Enable(GL_DEPTH_TEST);
  gl.BindVertexArray(0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, qgl_state.texture);
  gl.ActiveTexture(GLenum(GL_TEXTURE0 + qgl_state.active_unit));
  return 1;
}
