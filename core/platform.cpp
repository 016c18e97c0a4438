// Linux side of the platform layer; the window library answers where it can
// so that other systems only swap this file.
#include "core/platform.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <climits>

std::string plat_exe_dir() {
  char* base = SDL_GetBasePath();
  if (!base) return std::string();
  std::string dir(base);
  SDL_free(base);
  return dir;
}

std::string plat_exe_path() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

int plat_chdir(const char* dir) { return chdir(dir) == 0; }

std::string plat_current_dir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

double plat_seconds() {
  using clock = std::chrono::steady_clock;
  static const clock::time_point start = clock::now();
  return std::chrono::duration<double>(clock::now() - start).count();
}
