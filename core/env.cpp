// Environment settings.
#include "core/env.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char* vdl_env(const char* name) { return std::getenv(name); }

int vdl_env_set(const char* name) { return std::getenv(name) != nullptr; }

void vdl_setenv(const char* name, const char* value) { setenv(name, value, 1); }

u64 vdl_parse_auto(const char* text) {
  if (!text) return 0;
  return std::strtoull(text, nullptr, 0);
}

int vdl_parse_whole(const char* text, u64* out) {
  if (!text || *text < '0' || *text > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (errno == ERANGE || !end || *end) return 0;
  *out = u64(v);
  return 1;
}

int vdl_path_writable(const char* path, char* why, size_t size) {
  const char* slash = std::strrchr(path, '/');
  const std::string folder = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
  if (access(folder.c_str(), W_OK | X_OK) == 0) return 1;
  std::snprintf(why, size, "%s: %s", folder.c_str(), std::strerror(errno));
  return 0;
}
