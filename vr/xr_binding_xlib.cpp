// OpenXR's Xlib OpenGL binding for the current GLX context. The GLX entry
// points come from the GL library SDL loaded, so nothing links against it.
#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "core/log.h"
#include "vr/xr_binding.h"

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <GL/glx.h>
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

namespace {

XrGraphicsBindingOpenGLXlibKHR binding;

// GLX's own functions are exported by the GL library: taken from there by
// name. glXGetProcAddress can hand out a dispatch stub for them instead once
// SDL has unloaded and reloaded the library, and such a stub returns garbage.
template <typename F>
F look(const char* name) {
  void* f = nullptr;
  if (void* lib = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
    f = dlsym(lib, name);
    dlclose(lib);
  }
  if (!f) f = SDL_GL_GetProcAddress(name);
  return reinterpret_cast<F>(f);
}

}  // namespace

const void* xr_graphics_binding() {
  auto current_display = look<Display* (*)()>("glXGetCurrentDisplay");
  auto current_context = look<GLXContext (*)()>("glXGetCurrentContext");
  auto current_drawable = look<GLXDrawable (*)()>("glXGetCurrentDrawable");
  auto query_context = look<int (*)(Display*, GLXContext, int, int*)>("glXQueryContext");
  auto choose = look<GLXFBConfig* (*)(Display*, int, const int*, int*)>("glXChooseFBConfig");
  auto attrib = look<int (*)(Display*, GLXFBConfig, int, int*)>("glXGetFBConfigAttrib");
  if (!current_display || !current_context || !current_drawable || !query_context || !choose || !attrib) {
    vdl_log("[XR] no GLX context for the Xlib binding\n");
    return nullptr;
  }
  binding = XrGraphicsBindingOpenGLXlibKHR{};
  binding.type = XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR;
  binding.xDisplay = current_display();
  binding.glxContext = current_context();
  binding.glxDrawable = current_drawable();
  if (!binding.xDisplay || !binding.glxContext) {
    vdl_log("[XR] no GLX context for the Xlib binding\n");
    return nullptr;
  }
  int id = 0;
  int screen = DefaultScreen(binding.xDisplay);
  if (query_context(binding.xDisplay, binding.glxContext, GLX_FBCONFIG_ID, &id) == 0) {
    const int want[] = {GLX_FBCONFIG_ID, id, None};
    int n = 0;
    GLXFBConfig* configs = choose(binding.xDisplay, screen, want, &n);
    if (configs && n > 0) {
      binding.glxFBConfig = configs[0];
      int visual = 0;
      if (attrib(binding.xDisplay, configs[0], GLX_VISUAL_ID, &visual) == 0) binding.visualid = uint32_t(visual);
    }
    if (configs) XFree(configs);
  }
  return &binding;
}
