// The OpenGL functions the program calls, looked up at run time through the
// context's own resolver (SDL_GL_GetProcAddress, eglGetProcAddress, ...), so
// that nothing links against a GL library. Call gl_load once a context is
// current; the pointers then serve every context of the same driver.
#pragma once
#include <GL/glcorearb.h>

// Keeps one list of OpenGL functions and expands it wherever a piece per function is needed: here
// into the members of the pointer table, and in core/gl_loader.cpp into the name and offset
// entries that gl_load walks. A new function therefore takes one new row, with its pointer type
// and its name without the gl prefix. Every row is required, because one missing name fails the
// whole load; a function that a driver may lack belongs in gl_lookup instead. A successful gl_load
// must come before any call through the table.
#define VDL_GL_FUNCTIONS(X)                                      \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
  X(PFNGLATTACHSHADERPROC, AttachShader)                         \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)             \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)       \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                               \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)               \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                   \
  X(PFNGLBUFFERDATAPROC, BufferData)                             \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
  X(PFNGLCLEARPROC, Clear)                                       \
  X(PFNGLCLEARCOLORPROC, ClearColor)                             \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                             \
  X(PFNGLCOLORMASKPROC, ColorMask)                               \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
  X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)               \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
  X(PFNGLCREATESHADERPROC, CreateShader)                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
  X(PFNGLDELETESHADERPROC, DeleteShader)                         \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
  X(PFNGLDEPTHMASKPROC, DepthMask)                               \
  X(PFNGLDISABLEPROC, Disable)                                   \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                         \
  X(PFNGLENABLEPROC, Enable)                                     \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
  X(PFNGLFINISHPROC, Finish)                                     \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
  X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, FramebufferTextureLayer)   \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                     \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
  X(PFNGLGENTEXTURESPROC, GenTextures)                           \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
  X(PFNGLGETBOOLEANVPROC, GetBooleanv)                           \
  X(PFNGLGETERRORPROC, GetError)                                 \
  X(PFNGLGETFLOATVPROC, GetFloatv)                               \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
  X(PFNGLGETSTRINGPROC, GetString)                               \
  X(PFNGLGETSTRINGIPROC, GetStringi)                             \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
  X(PFNGLISENABLEDPROC, IsEnabled)                               \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
  X(PFNGLREADPIXELSPROC, ReadPixels)                             \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
  X(PFNGLSCISSORPROC, Scissor)                                   \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
  X(PFNGLTEXIMAGE3DPROC, TexImage3D)                             \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                       \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                               \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                               \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                               \
  X(PFNGLUNIFORM3IPROC, Uniform3i)                               \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                               \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                 \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
  X(PFNGLVIEWPORTPROC, Viewport)

// One pointer a function: gl.Enable(...), gl.DrawArrays(...).
struct gl_api {
// Turns one row of the list into one member: X(PFNGLCLEARPROC, Clear) becomes "PFNGLCLEARPROC
// Clear;" and is then called as gl.Clear(...). The loader joins "gl" to the same name to get the
// string it looks up, so a row's name must be spelled exactly as in OpenGL, capitals included.
#define VDL_GL_MEMBER(type, name) type name;
  // The loader finds each member through offsetof, so the order of the rows does not matter. The
  // struct must hold nothing but plain pointers: gl_load clears it with memset, writes its members
  // as raw bytes and replaces it with one assignment.
  VDL_GL_FUNCTIONS(VDL_GL_MEMBER)
#undef VDL_GL_MEMBER
};
// The one table that all callers share. Its pointers are null at program start and again after a
// failed gl_load, even if an earlier load had succeeded, so calling through it is valid only while
// gl_loaded() is 1. gl_load replaces it without a lock; no other thread may be calling through it
// meanwhile.
extern gl_api gl;

// Looks up every function; 1 when all were found. On failure it logs the
// first missing name and leaves the table empty (gl_loaded() is then 0).
int gl_load(void* (*resolve)(const char* name));
// The latest gl_load alone decides the answer. A 1 says that the pointers were found, not that a
// context is current on the calling thread, which the GL calls need as well.
int gl_loaded();
// Looks up a further function (an extension's) through the resolver of the
// last successful gl_load; null when there is none.
void* gl_lookup(const char* name);
