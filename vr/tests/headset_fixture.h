// Tests of the headset paths: the front end started through the real OpenXR
// loader against the test runtime, in a hidden window of a private X server,
// in a fresh folder with the shipped gun models. Helpers run event passes and
// headset frames the way the frame loop does, and collect the log.
#pragma once
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/testing/temp_dir.h"
#include "tests/xr_runtime/test_runtime.h"
#include "video/tests/render_scene.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/tests/x_server.h"
#include "vr/xr_state.h"

namespace headset_test {

inline XrPosef pose(float x, float y, float z, float qx = 0, float qy = 0, float qz = 0, float qw = 1) {
  XrPosef p;
  p.orientation = {qx, qy, qz, qw};
  p.position = {x, y, z};
  return p;
}

constexpr XrSpaceLocationFlags TRACKED =
    XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
    XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;

// One X server for the whole program: the system's GLX keeps data per
// display connection, and a new server for every test only adds chances for
// a stale entry.
inline x_test::XServer*& shared_x_server() {
  static x_test::XServer* server = nullptr;
  return server;
}
inline bool x_server_up() {
  static const bool up = [] {
    auto* s = new x_test::XServer();
    if (!s->start()) {
      delete s;
      return false;
    }
    shared_x_server() = s;
    std::atexit([] {
      delete shared_x_server();
      shared_x_server() = nullptr;
    });
    return true;
  }();
  return up;
}

class HeadsetTest : public TempDirTest {
 protected:
  std::string log;  // everything the front end logged through the helpers

  void SetUp() override {
    TempDirTest::SetUp();
    if (!x_server_up()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
    // The GL library stays loaded for the whole program: each start-up and
    // teardown would otherwise unload and reload it with SDL, which the
    // system's GL dispatch does not survive.
    static void* gl_library = dlopen("libGL.so.1", RTLD_LAZY);
    ASSERT_NE(gl_library, nullptr);
    setenv("XR_RUNTIME_JSON", TXR_MANIFEST, 1);
    setenv("VDVR_TEST_HIDDEN", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("VDVR_DESKTOP");
    unsetenv("VDVR_MENU_LAYER");
    // The gun models the build copies next to the executable.
    const std::string exe = VDL_EXE;
    const std::string models = exe.substr(0, exe.rfind('/')) + "/models";
    ASSERT_EQ(symlink(models.c_str(), "models"), 0);
    // Synthetic renderer ROMs: the board renderer sets up only with them.
    scene::shared_roms().reset();
    qvr_scene_prepare(nullptr);
    txr_reset();
    txr_settings().pace_frames = false;  // frames as fast as the tests run them
    fe_state_reset();
    xr_state_reset();
    host_state_reset();
    fe_svc = fe_services_default();
    host_svc = host_services_default();
  }
  void TearDown() override {
    close();
    qvr_scene_prepare(nullptr);
    txr_reset();
    TempDirTest::TearDown();
  }

  template <class F>
  auto logged(F f) {
    testing::internal::CaptureStderr();
    auto r = f();
    log += testing::internal::GetCapturedStderr();
    return r;
  }
  bool open() {
    return logged([] { return vdl_vr_open(); }) != 0;
  }
  void close() {
    if (xr.window || xr.instance || xr.sdl_up)
      logged([] {
        pz31_host_close();
        return 0;
      });
  }
  // One pass of the window and headset events and, while the session runs,
  // one headset frame; false where the frame loop would end.
  bool frame(host_xr_frame* out = nullptr) {
    return logged([out] {
      if (!host_events()) return false;
      if (!fe.running) return true;
      host_xr_frame f{0, 0};
      const bool ok = xr_headset_frame(&f) != 0;
      if (out) *out = f;
      return ok;
    });
  }
  // Opens the front end and runs frames until the session has focus.
  bool open_focused() {
    if (!open()) return false;
    for (int i = 0; i < 5 && !fe.focused; ++i)
      if (!frame()) return false;
    return fe.focused != 0;
  }
  bool logs(const std::string& text) const { return log.find(text) != std::string::npos; }
  // The runtime refused nothing.
  static std::string misuse() {
    std::string all;
    for (const std::string& e : txr_errors()) all += e + "\n";
    return all;
  }
};

}  // namespace headset_test
