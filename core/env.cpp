// Environment settings.
#include "core/env.h"

#include <cstdlib>

const char* vdl_env(const char* name) { return std::getenv(name); }

int vdl_env_set(const char* name) { return std::getenv(name) != nullptr; }

void vdl_setenv(const char* name, const char* value) { setenv(name, value, 1); }

u64 vdl_parse_auto(const char* text) {
  if (!text) return 0;
  return std::strtoull(text, nullptr, 0);
}
