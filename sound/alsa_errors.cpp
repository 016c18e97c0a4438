// ALSA's error lines kept off the console: the library is opened by its
// name, as the window library opens it, and given a handler that drops them.
#include "sound/alsa_errors.h"

#include <dlfcn.h>

namespace {

// ALSA's snd_lib_error_handler_t.
extern "C" void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

using error_handler = void (*)(const char*, int, const char*, int, const char*, ...);
using set_handler = int (*)(error_handler);

}  // namespace

int vdl_alsa_errors_quiet() {
  static const int quiet = [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 0;
    const auto set = reinterpret_cast<set_handler>(dlsym(lib, "snd_lib_error_set_handler"));
    return set && set(drop_alsa_error) == 0 ? 1 : 0;
  }();
  return quiet;
}
