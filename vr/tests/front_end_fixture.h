// Tests of the front end's modules: the shared state back at its start
// values, and stand-ins for the neighbours (online session, sound, renderer,
// headset, clocks) that record what the front end asked of them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/inputs.h"
#include "core/testing/temp_dir.h"
#include "online/online_menu.h"
#include "vr/front_end_internal.h"

namespace fe_test {

struct Calls {
  bool session = false;
  int startup_left = 0;
  int partner_volume = 100;
  u64 counter = 1000000, frequency = 1000000, ms = 5000;
  std::vector<int> volumes;        // audio volume, in order
  std::vector<int> filters;        // texture filter settings
  std::vector<int> performance;    // 1 boost, 0 sustained
  std::vector<u32> pulses, stops;  // haptic pulses and stops per hand
  struct Vibration {
    u32 hand;
    float amplitude;
    s64 duration_ns;
  };
  std::vector<Vibration> vibrations;
  std::vector<int> online_volumes, startup_skip;
  int skipping_calls = 0, restart_calls = 0, leave_calls = 0;
};

inline Calls& calls() {
  static Calls c;
  return c;
}

inline fe_services fake_services() {
  fe_services s;
  s.online_session = [] { return calls().session; };
  s.online_startup_left = [] { return calls().startup_left; };
  s.online_startup_skipping = [] { ++calls().skipping_calls; };
  s.online_set_startup_skip = [](bool on) { calls().startup_skip.push_back(on); };
  s.online_restart_game = [] { ++calls().restart_calls; };
  s.online_leave = [] { ++calls().leave_calls; };
  s.online_set_volume = [](int v) { calls().online_volumes.push_back(v); };
  s.online_get_view = [](online_view* v) {
    *v = online_view{};
    v->partner_volume = calls().partner_volume;
  };
  s.audio_volume = [](int v) { calls().volumes.push_back(v); };
  s.gl_set_filter = [](int on) { calls().filters.push_back(on); };
  s.haptic_pulse = [](u32 hand) { calls().pulses.push_back(hand); };
  s.haptic_vibrate = [](u32 hand, float amplitude, s64 duration_ns) {
    calls().vibrations.push_back({hand, amplitude, duration_ns});
  };
  s.haptic_stop = [](u32 hand) { calls().stops.push_back(hand); };
  s.set_performance = [](int boost) { calls().performance.push_back(boost); };
  s.counter = [] { return calls().counter; };
  s.frequency = [] { return calls().frequency; };
  s.ticks_ms = [] { return calls().ms; };
  return s;
}

// Runs in a fresh folder of its own: the options file is saved there.
class FrontEndTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    calls() = Calls{};
    fe_state_reset();
    fe_svc = fake_services();
    vdl_inputs = 0;
    g_pz31_gun_x = 457;
    g_pz31_gun_y = 161;
    g_pz31_gun_off = 0;
  }
  void TearDown() override {
    fe_svc = fe_services_default();
    TempDirTest::TearDown();
  }

  // Runs f with the error stream captured; returns what it logged.
  template <class F>
  static std::string logged(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  // A running, focused headset session, not paused.
  static void play() {
    fe.running = 1;
    fe.focused = 1;
    fe.paused = 0;
  }
};

}  // namespace fe_test
