// Renderer settings shared by the software rasteriser and the GPU renderer.
#include "video/render_settings.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/log.h"

namespace {

// The public functions all go through load first, so call_once settles the environment and the
// descriptor default before a value is read or changed, whichever thread comes first.
std::once_flag loaded;
std::atomic<int> depth_on{1};
bool depth_fixed;  // "VDL_DEPTH" was set: vdl_depth_set is ignored
float depth_keep = 0.98f;

void load() {
  std::call_once(loaded, [] {
    const char* d = vdl_env("VDL_DEPTH");
    depth_fixed = d != nullptr;
    // A variable that is set but does not start with '1' turns the test off, whatever the
    // descriptor says.
    depth_on.store(d ? (d[0] == '1') : (vdl_game.depth_default != 0));
    if (const char* t = vdl_env("VDL_DEPTH_TOL")) {
      errno = 0;
      char* end = nullptr;
      const double v = std::strtod(t, &end);
      // end != t rejects text without a number, *end rejects trailing characters; "5" gives 0.95.
      if (end != t && *end == '\0' && errno != ERANGE && std::isfinite(v) && v >= 0 && v <= 100)
        depth_keep = float(1.0 - v / 100.0);
      else
        vdl_log("[3D] VDL_DEPTH_TOL=\"%s\" is not a percentage from 0 to 100; using 2\n", t);
    }
  });
}

}  // namespace

int vdl_depth_on() {
  load();
  return depth_on.load();
}

float vdl_depth_keep() {
  load();
  return depth_keep;
}

void vdl_depth_set(int on) {
  load();
  if (!depth_fixed) depth_on.store(on ? 1 : 0);
}
