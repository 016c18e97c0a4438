// The batch layer's texture atlas: one 2D array texture, bound on unit 2 at
// every flush, that draws with texturing from the atlas sample by layer.
#include "core/gl_loader.h"
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"

void qgl_atlas_release() {
  if (qgl_atlas) gl.DeleteTextures(1, &qgl_atlas);
  qgl_atlas = 0;
}

GLuint qgl_atlas_texture(int width, int height, int layers, const void* rgba) {
  GLint max_size = 0, max_layers = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  gl.GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &max_layers);
  if (!rgba || width <= 0 || height <= 0 || layers <= 0 || width > max_size || height > max_size || layers > max_layers)
    return 0;
  // Queued draws sample the atlas they were queued with.
  qgl_flush();
  if (!qgl_atlas) gl.GenTextures(1, &qgl_atlas);
  gl.ActiveTexture(GL_TEXTURE2);
  gl.BindTexture(GL_TEXTURE_2D_ARRAY, qgl_atlas);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.ActiveTexture(GLenum(GL_TEXTURE0 + qgl_state.active_unit));
  return qgl_atlas;
}
