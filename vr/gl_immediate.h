// A fixed-function immediate mode over the GL batch layer: enables, texture
// and blend state, texture environment, matrices, client arrays and
// glBegin/glEnd drawing, all turned into the batch layer's draw state and
// queued draws. Work that must happen in order with queued draws (clears,
// texture uploads, scissor, matrices) flushes the queue first.
//
// Vertices with two components are points on the 640 x 480 picture (placed
// with the flat camera); three components are world points in metres; four
// are taken as given (w > 0.5 a world point). A texture coordinate's third
// component is the atlas layer.
#pragma once
#include <GL/glcorearb.h>

// Enumerants of the fixed-function interface that the core-profile headers
// do not carry.
constexpr GLenum QGL_QUADS = 0x0007;
constexpr GLenum QGL_FOG = 0x0B60;
constexpr GLenum QGL_ALPHA_TEST = 0x0BC0;
constexpr GLenum QGL_MODELVIEW = 0x1700;
constexpr GLenum QGL_PROJECTION = 0x1701;
constexpr GLenum QGL_MODULATE = 0x2100;
constexpr GLenum QGL_TEXTURE_ENV_COLOR = 0x2201;
constexpr GLenum QGL_TEXTURE_ENV = 0x2300;
constexpr GLenum QGL_VERTEX_ARRAY = 0x8074;
constexpr GLenum QGL_COLOR_ARRAY = 0x8076;
constexpr GLenum QGL_TEXTURE_COORD_ARRAY = 0x8078;
constexpr GLenum QGL_COMBINE_ALPHA = 0x8572;
constexpr GLenum QGL_RGB_SCALE = 0x8573;

// GL_TEXTURE_2D turns texturing on (GL_TEXTURE_2D_ARRAY: from the atlas),
// QGL_ALPHA_TEST the alpha test, QGL_FOG the blend towards the texture
// environment colour by the vertex alpha, GL_BLEND blending; any other
// capability goes to OpenGL after a flush.
void qglEnable(GLenum cap);
void qglDisable(GLenum cap);
void qglActiveTexture(GLenum unit);
// On unit 0 the 2D texture becomes the one queued draws use.
void qglBindTexture(GLenum target, GLuint texture);
void qglBlendFunc(GLenum source, GLenum destination);
void qglColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
// Clears through the draw state's colour mask.
void qglClear(GLbitfield mask);
void qglTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const void* pixels);
void qglTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                      GLenum type, const void* pixels);
void qglTexParameteri(GLenum target, GLenum name, GLint value);
void qglDeleteTextures(GLsizei count, const GLuint* textures);
// The alpha test keeps fragments whose alpha is above the reference
// (clamped to 0..1), whatever the function.
void qglAlphaFunc(GLenum function, GLfloat reference);
// On QGL_TEXTURE_ENV: QGL_COMBINE_ALPHA GL_REPLACE takes the texture's alpha
// (QGL_MODULATE the product), QGL_RGB_SCALE 1, 2 or 4 scales textured colour,
// QGL_TEXTURE_ENV_COLOR is the colour the fog blends towards.
void qglTexEnvi(GLenum target, GLenum name, GLint value);
void qglTexEnvf(GLenum target, GLenum name, GLfloat value);
void qglTexEnvfv(GLenum target, GLenum name, const GLfloat* values);
// QGL_PROJECTION and QGL_MODELVIEW load the batch program's projection and
// view (those of the next qgl_eye replace them again).
void qglMatrixMode(GLenum mode);
void qglLoadIdentity();
void qglOrtho(double left, double right, double bottom, double top, double near_plane, double far_plane);
void qglScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void qglEnableClientState(GLenum array);
void qglDisableClientState(GLenum array);
// Positions: 2 to 4 floats; colours: 3 or 4 floats or unsigned bytes;
// texture coordinates: 2 to 4 floats. Stride 0 means packed.
void qglVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void qglColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void qglTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
// Queues the enabled arrays' vertices first .. first + count - 1.
void qglDrawArrays(GLenum mode, GLint first, GLsizei count);
void qglBegin(GLenum mode);
void qglColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void qglTexCoord2f(GLfloat s, GLfloat t);
void qglTexCoord4f(GLfloat s, GLfloat t, GLfloat layer, GLfloat q);
void qglVertex2f(GLfloat x, GLfloat y);
void qglVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void qglEnd();
