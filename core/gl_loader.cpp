// The OpenGL function table, filled through the context's resolver.
#include "core/gl_loader.h"

#include <cstddef>
#include <cstring>

#include "core/log.h"

// Collects every function pointer in a local table first and publishes it only when all were
// found, so a failed load leaves an empty table and no resolver for gl_lookup.
gl_api gl;

namespace {

int loaded;
void* (*loaded_resolve)(const char* name);

struct Entry {
  const char* name;
  size_t offset;
};

const Entry kEntries[] = {
#define VDL_GL_ENTRY(type, name) {"gl" #name, offsetof(gl_api, name)},
    VDL_GL_FUNCTIONS(VDL_GL_ENTRY)
#undef VDL_GL_ENTRY
};

}  // namespace

int gl_load(void* (*resolve)(const char* name)) {
  gl_api table;
  std::memset(&table, 0, sizeof table);
  for (const Entry& e : kEntries) {
    void* fn = resolve ? resolve(e.name) : nullptr;
    if (!fn) {
      vdl_log("[GL] missing OpenGL function %s\n", e.name);
      std::memset(&gl, 0, sizeof gl);
      loaded = 0;
      loaded_resolve = nullptr;
      return 0;
    }
    // The members have different function pointer types, so the address is copied as bytes to the
    // entry's offset.
    std::memcpy(reinterpret_cast<char*>(&table) + e.offset, &fn, sizeof fn);
  }
  gl = table;
  loaded = 1;
  loaded_resolve = resolve;
  return 1;
}

int gl_loaded() { return loaded; }

void* gl_lookup(const char* name) { return loaded && loaded_resolve && name ? loaded_resolve(name) : nullptr; }
