// Lookup of the window and eye-target GL functions.
#include "vr/host_gl.h"

#include <cstring>

#include "core/log.h"

// Fills one table of GL entry points, all or nothing: names are resolved into a local copy that
// replaces hgl after the last lookup succeeds, while a miss zeroes hgl.
host_gl_api hgl;

int host_gl_load(void* (*resolve)(const char* name)) {
  host_gl_api t;
#define HOST_GL_LOOK(type, name)                        \
  t.name = reinterpret_cast<type>(resolve("gl" #name)); \
  if (!t.name) {                                        \
    vdl_log("[GL] missing function gl%s\n", #name);     \
    std::memset(&hgl, 0, sizeof hgl);                   \
    return 0;                                           \
  }
  HOST_GL_FUNCTIONS(HOST_GL_LOOK)
#undef HOST_GL_LOOK
  hgl = t;
  return 1;
}
