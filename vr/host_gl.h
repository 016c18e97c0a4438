// The GL functions of the window, eye targets and menu layer that the shared
// loader does not carry, looked up through the context's own resolver.
#pragma once
#include <GL/glcorearb.h>

#define HOST_GL_FUNCTIONS(X)                                   \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)               \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                 \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)         \
  X(PFNGLFLUSHPROC, Flush)                                     \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)               \
  X(PFNGLINVALIDATEFRAMEBUFFERPROC, InvalidateFramebuffer)     \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)

struct host_gl_api {
#define HOST_GL_MEMBER(type, name) type name;
  HOST_GL_FUNCTIONS(HOST_GL_MEMBER)
#undef HOST_GL_MEMBER
};
extern host_gl_api hgl;

// 1 when every function was found (the table is then usable).
int host_gl_load(void* (*resolve)(const char* name));
