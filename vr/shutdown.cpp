// Front-end teardown in the reverse order of its start-up, for a finished run
// as well as for a start-up that failed half-way; and the start of a fresh
// copy of the program when the player chose RESTART APP.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/file_lock.h"
#include "core/gl_loader.h"
#include "core/log.h"
#include "core/platform.h"
#include "ui/present.h"
#include "video/gl_renderer.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/gl_batch.h"
#include "vr/gun.h"
#include "vr/host_gl.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

namespace {

void close_eye(xr_eye& e) {
  const bool gl_up = xr.context && xr.gpu_ready;
  if (gl_up && e.framebuffers && e.image_count) gl.DeleteFramebuffers(GLsizei(e.image_count), e.framebuffers);
  if (gl_up && e.depth) hgl.DeleteRenderbuffers(1, &e.depth);
  if (e.swapchain) xrDestroySwapchain(e.swapchain);
  std::free(e.images);
  std::free(e.framebuffers);
  std::memset(&e, 0, sizeof e);
}

}  // namespace

void pz31_host_close() {
  xr.active = 0;
  if (xr.context && xr.gpu_ready) {
    qui_shutdown();
    qgun_shutdown();
    qgl_shutdown();
    vdl_gl_shutdown();
  }
  menu_layer_close();
  for (xr_eye& e : xr.eyes) close_eye(e);
  for (XrSpace& s : xr.aim_spaces) {
    if (s) xrDestroySpace(s);
    s = XR_NULL_HANDLE;
  }
  if (xr.local_space) xrDestroySpace(xr.local_space);
  if (xr.session) xrDestroySession(xr.session);
  if (xr.action_set) xrDestroyActionSet(xr.action_set);
  if (xr.instance) xrDestroyInstance(xr.instance);
  xr.local_space = XR_NULL_HANDLE;
  xr.session = XR_NULL_HANDLE;
  xr.action_set = XR_NULL_HANDLE;
  xr.instance = XR_NULL_HANDLE;
  xr.set_performance = nullptr;
  xr.enumerate_rates = nullptr;
  xr.request_rate = nullptr;
  xr.get_rate = nullptr;
  fe.running = 0;
  if (xr.context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(xr.context));
  xr.context = nullptr;
  xr.gpu_ready = 0;
  if (xr.window) SDL_DestroyWindow(xr.window);
  xr.window = nullptr;
  if (fe.restart_app) {
    fe.restart_app = 0;
    // The new copy takes at its start what this one holds: the locks of the
    // files it writes and the log, which this copy, its exit save done,
    // lets go of first. Its lines from here on go to the console, and back
    // into the log when no new copy started.
    vdl_log("[OPTIONS] restart: the new copy writes its own log\n");
    vdl_file_unlock_all();
    vdl_log_step_aside();
    unsigned long error = 0;
    const int started = plat_restart_self(&error);
    vdl_log_step_back(started);
    if (started)
      vdl_log("[OPTIONS] restarted\n");
    else
      vdl_log("[OPTIONS] restart failed: %lu\n", error);
  }
  if (xr.sdl_up) SDL_Quit();
  xr.sdl_up = 0;
}
