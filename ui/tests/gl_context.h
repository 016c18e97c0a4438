// An offscreen OpenGL 4.3 core context for tests: EGL without a surface
// (Mesa's surfaceless platform, software rendering), drawing into a
// framebuffer object of our own. libEGL is opened at run time, so a machine
// without it simply has no context and the GL tests skip.
#pragma once
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <string>
#include <vector>

#include "core/gl_loader.h"

namespace gl_test {

struct Egl {
  void* lib = nullptr;
  PFNEGLGETPROCADDRESSPROC get_proc = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  std::string error;
};

inline Egl& egl() {
  static Egl e;
  return e;
}

inline void* resolve(const char* name) { return reinterpret_cast<void*>(egl().get_proc(name)); }

// Makes the context current (once per test program); false with a reason.
inline bool open_context(std::string* why) {
  Egl& e = egl();
  if (e.context != EGL_NO_CONTEXT) return true;
  if (!e.error.empty()) {
    *why = e.error;
    return false;
  }
  auto fail = [&](const char* what) {
    e.error = what;
    *why = e.error;
    return false;
  };
  e.lib = SDL_LoadObject("libEGL.so.1");
  if (!e.lib) return fail("no libEGL.so.1");
  e.get_proc = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(SDL_LoadFunction(e.lib, "eglGetProcAddress"));
  if (!e.get_proc) return fail("no eglGetProcAddress");
  auto platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(e.get_proc("eglGetPlatformDisplayEXT"));
  auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(e.get_proc("eglInitialize"));
  auto bind_api = reinterpret_cast<PFNEGLBINDAPIPROC>(e.get_proc("eglBindAPI"));
  auto create = reinterpret_cast<PFNEGLCREATECONTEXTPROC>(e.get_proc("eglCreateContext"));
  auto make_current = reinterpret_cast<PFNEGLMAKECURRENTPROC>(e.get_proc("eglMakeCurrent"));
  if (!platform_display || !initialize || !bind_api || !create || !make_current)
    return fail("EGL lacks the surfaceless platform functions");
  e.display = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (e.display == EGL_NO_DISPLAY || !initialize(e.display, &major, &minor)) return fail("no surfaceless EGL display");
  if (!bind_api(EGL_OPENGL_API)) return fail("EGL cannot bind desktop OpenGL");
  const EGLint attrs[] = {
      EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  e.context = create(e.display, nullptr, EGL_NO_CONTEXT, attrs);
  if (e.context == EGL_NO_CONTEXT) return fail("no OpenGL 4.3 core context");
  if (!make_current(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, e.context)) {
    e.context = EGL_NO_CONTEXT;
    return fail("cannot make the context current without a surface");
  }
  if (!gl_load(resolve)) {
    e.context = EGL_NO_CONTEXT;
    return fail("OpenGL functions missing");
  }
  return true;
}

// A colour target of the given size, bound as the draw framebuffer.
struct Target {
  GLuint fbo = 0, tex = 0;
  int w = 0, h = 0;
  Target(int width, int height) : w(width), h(height) {
    gl.GenTextures(1, &tex);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    gl.Viewport(0, 0, w, h);
  }
  ~Target() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo);
    gl.DeleteTextures(1, &tex);
  }
  bool complete() const { return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
  void clear(float r, float g, float b, float a) {
    gl.ClearColor(r, g, b, a);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
  // Rows top to bottom, as the canvas stores them.
  std::vector<u32> read() const {
    std::vector<u32> px(size_t(w) * size_t(h));
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<u32> flipped(px.size());
    for (int y = 0; y < h; ++y)
      std::copy(px.begin() + long(y) * w, px.begin() + long(y + 1) * w, flipped.begin() + long(h - 1 - y) * w);
    return flipped;
  }
};

}  // namespace gl_test
