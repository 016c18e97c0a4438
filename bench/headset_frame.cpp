// One headset frame on the main thread, through the real OpenXR loader and
// the test runtime at 90 Hz with small eye images: wait, locate, controllers,
// both eyes with the board picture of a synthetic built frame, the gun and
// its laser, the window mirror and the submission; with the pause menu open
// also the menu and its quad layer. The CPU column is the main thread's CPU
// time per frame. Every GL call (and the window's buffer swap) is wrapped to
// add up the main thread's CPU time inside the GL driver, so the counters
// show how much of a frame is the driver and how much is our own code (with
// the OpenXR loader and the test runtime, which are a few microseconds).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_main.h"
#include "core/gl_loader.h"
#include "tests/xr_runtime/test_runtime.h"
#include "video/builder.h"
#include "video/tests/render_scene.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/host_gl.h"
#include "vr/tests/x_server.h"
#include "vr/xr_state.h"

namespace {

// Main-thread CPU time spent inside the GL driver, and the calls made.
u64 driver_ns, driver_calls;

u64 thread_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return u64(t.tv_sec) * 1000000000u + u64(t.tv_nsec);
}

struct in_driver {
  u64 start = thread_ns();
  ~in_driver() {
    driver_ns += thread_ns() - start;
    ++driver_calls;
  }
};

template <typename Table, auto Member, typename F>
struct wrap;
template <typename Table, auto Member, typename R, typename... A>
struct wrap<Table, Member, R (*)(A...)> {
  static inline R (*real)(A...);
  static R call(A... a) {
    in_driver t;
    return real(a...);
  }
  static void install(Table& table) {
    real = table.*Member;
    table.*Member = &call;
  }
};

void wrap_gl() {
#define WRAP_GL(type, name) wrap<gl_api, &gl_api::name, type>::install(gl);
  VDL_GL_FUNCTIONS(WRAP_GL)
#undef WRAP_GL
#define WRAP_HOST_GL(type, name) wrap<host_gl_api, &host_gl_api::name, type>::install(hgl);
  HOST_GL_FUNCTIONS(WRAP_HOST_GL)
#undef WRAP_HOST_GL
}

XrPosef pose(float x, float y, float z) {
  XrPosef p{};
  p.orientation.w = 1;
  p.position = {x, y, z};
  return p;
}

// The front end up against the test runtime, focused, with a board picture.
struct headset {
  x_test::XServer server;
  std::string folder;
  scene::frame_ptr frame = scene::alloc_frame();
  std::string error;

  explicit headset(u32 eye_size) {
    if (!server.start()) {
      error = "no Xvfb";
      return;
    }
    char name[] = "/tmp/vdl_headset_bench_XXXXXX";
    if (!mkdtemp(name) || chdir(name) != 0) {
      error = "no working folder";
      return;
    }
    folder = name;
    const std::string exe = VDL_EXE;
    if (symlink((exe.substr(0, exe.rfind('/')) + "/models").c_str(), "models") != 0) {
      error = "no gun models";
      return;
    }
    setenv("XR_RUNTIME_JSON", TXR_MANIFEST, 1);
    setenv("VDVR_TEST_HIDDEN", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    scene::roms& r = scene::shared_roms();
    r.reset();
    scene::write_cube(r);
    scene::cube_scene(frame.get(), 2000, 11, 3.0f, 40.0f);
    scene::set_reg(frame.get(), 0x3E, 0x05);
    build(frame.get());
    qvr_scene_prepare(frame.get());
    txr_reset();
    txr_settings().pace_frames = false;  // the frame's own cost, not the display's period
    txr_settings().eye_width = txr_settings().eye_height = eye_size;
    txr_settings().refresh_rates = {90.0f};
    fe_state_reset();
    xr_state_reset();
    host_state_reset();
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);  // the start-up's log lines
    const int up = vdl_vr_open();
    dup2(saved, 2);
    close(saved);
    close(null);
    if (!up) {
      error = "the front end did not start";
      return;
    }
    wrap_gl();
    txr_set_pose("/user/hand/right/input/aim/pose", pose(0.1f, 1.5f, -0.4f),
                 XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                     XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT);
    for (int i = 0; i < 5 && !fe.focused; ++i) step();
    if (!fe.focused) error = "the session did not get focus";
  }
  ~headset() {
    pz31_host_close();
    // The folder goes whole, with what the front end wrote there (its
    // options, the online settings); the link to the models, not what it
    // leads to.
    if (!folder.empty() && chdir("/") == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
  bool step() {
    if (!host_events()) return false;
    host_xr_frame f{0, 0};
    const bool ok = xr_headset_frame(&f) != 0;
    txr_clear_logs();
    return ok;
  }
};

headset* shared = nullptr;
u32 shared_size = 0;

headset& get(u32 eye_size) {
  if (!shared || shared_size != eye_size) {
    delete shared;
    shared = new headset(eye_size);
    shared_size = eye_size;
  }
  return *shared;
}

void run(benchmark::State& state, bool menu) {
  headset& h = get(u32(state.range(0)));
  if (!h.error.empty()) {
    state.SkipWithError(h.error.c_str());
    return;
  }
  if (bool(fe.paused) != menu) {
    txr_set_bool("/user/hand/left/input/menu/click", true);
    h.step();
    txr_set_bool("/user/hand/left/input/menu/click", false);
    for (int i = 0; i < 3; ++i) h.step();
  }
  driver_ns = driver_calls = 0;
  const u64 start = thread_ns();
  for (auto _ : state)
    if (!h.step()) {
      state.SkipWithError("a headset frame failed");
      return;
    }
  const double frames = double(state.iterations());
  const double total_us = double(thread_ns() - start) / 1000.0 / frames;
  const double driver_us = double(driver_ns) / 1000.0 / frames;
  state.counters["main_us"] = total_us;
  state.counters["gl_driver_us"] = driver_us;
  state.counters["our_code_us"] = total_us - driver_us;
  state.counters["our_share"] = total_us > 0 ? (total_us - driver_us) / total_us : 0.0;
  state.counters["gl_calls"] = double(driver_calls) / frames;
  state.counters["budget_share"] = total_us / (1e6 / 90.0);
}

void BM_HeadsetFramePlaying(benchmark::State& state) { run(state, false); }
void BM_HeadsetFrameMenu(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_HeadsetFramePlaying)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadsetFrameMenu)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

// The window's buffer swap (the mirror of the left eye) is the driver's too.
extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using swap_fn = void (*)(SDL_Window*);
  static swap_fn real = reinterpret_cast<swap_fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  in_driver t;
  if (real) real(window);
}

int main(int argc, char** argv) {
  const int result = bench_main::run(argc, argv);
  delete shared;
  return result;
}
