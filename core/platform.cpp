// Linux side of the platform layer; the window library answers where it can
// so that other systems only swap this file.
#include "core/platform.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>

#include "core/log.h"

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

int plat_error_box(const char* title, const char* text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0) return 1;
  // The text is on the console and in the log already; say why no box came
  // (no display, or on X neither a dialog helper nor the X core fonts the
  // window library draws its box with).
  const char* why = SDL_GetError();
  std::printf("(No message box could be shown: %s.)\n", why && *why ? why : "no reason given");
  std::fflush(stdout);
  vdl_log("[VDL] no message box could be shown: %s\n", why && *why ? why : "no reason given");
  return 0;
}

double plat_seconds() {
  using clock = std::chrono::steady_clock;
  static const clock::time_point start = clock::now();
  return std::chrono::duration<double>(clock::now() - start).count();
}
