// The frame loop's pacing against a fake headset and a fake clock: emulated
// frames per display frame at several refresh rates, re-anchoring after gaps,
// standing still without focus or tracking, wall-clock pacing of online and
// desktop frames; and the refresh-rate choice and eye sizes of the start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/inputs.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

namespace {

struct fake {
  u64 counter = 1000;
  s64 display = 1000000000;
  s64 period = 0;
  bool tracked = true;
  bool session = false;
  int headset_frames = 0;
  int desktop_frames = 0;
  int sleeps = 0;
} F;

u64 counter() { return F.counter; }
u64 frequency() { return 1000000000ull; }
void sleep_ms(u32 ms) {
  F.counter += u64(ms) * 1000000ull;
  ++F.sleeps;
}
void nothing() {}
bool yes() { return true; }
bool session() { return F.session; }
u8 no_events() { return 1; }
u8 headset(host_xr_frame* out) {
  ++F.headset_frames;
  F.display += F.period;
  out->display_time = F.display;
  out->display_period = F.period;
  host.last_display_time = F.display;
  host.last_tracking = F.tracked;
  return 1;
}
int desktop() {
  ++F.desktop_frames;
  return 1;
}

class HostLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    F = fake{};
    fe_state_reset();
    host_state_reset();
    fe_svc.counter = counter;
    fe_svc.frequency = frequency;
    fe_svc.online_session = session;
    host_svc.sleep_ms = sleep_ms;
    host_svc.online_service = nothing;
    host_svc.online_may_advance = yes;
    host_svc.events = no_events;
    host_svc.headset_frame = headset;
    host_svc.desktop_frame = desktop;
    fe.running = 1;
    fe.focused = 1;
  }
  void TearDown() override {
    fe_svc = fe_services_default();
    host_svc = host_services_default();
  }
  // Headset frames rendered over `frames` emulated frames.
  int headset_frames_for(int frames) {
    for (int i = 0; i < frames; ++i) EXPECT_EQ(pz31_host_frame(), 1);
    return F.headset_frames;
  }
};

TEST_F(HostLoop, GameKeepsItsRateAtEveryDisplayRate) {
  // 600 emulated frames last 600 / 59.906 s, whatever the display runs at.
  const struct {
    double hz;
  } rates[] = {{120.0}, {90.0}, {72.0}, {59.906}, {50.0}, {30.0}};
  for (const auto& r : rates) {
    SetUp();
    F.period = s64(1e9 / r.hz);
    const int frames = headset_frames_for(600);
    const double expected = 600.0 / 59.906 * r.hz;
    EXPECT_NEAR(frames, expected, 3.0) << r.hz << " Hz";
    EXPECT_EQ(F.sleeps, 0);
  }
}

TEST_F(HostLoop, GapOfMoreThanAQuarterSecondReanchorsWithOneFrame) {
  F.period = 11111111;  // 90 Hz
  headset_frames_for(100);
  for (s64 jump : {s64(2000000000), s64(-2000000000)}) {
    F.display += jump;
    const s64 before_deadline = fe.game_deadline;
    ASSERT_EQ(pz31_host_frame(), 1);
    // Re-anchored on the display time, not a burst of catch-up frames.
    EXPECT_EQ(fe.game_deadline, F.display + HOST_FRAME_NS) << before_deadline;
    const int frames = F.headset_frames;
    ASSERT_EQ(pz31_host_frame(), 1);
    EXPECT_GE(F.headset_frames, frames + 1);
  }
}

TEST_F(HostLoop, DeadlineRuleSurvivesExtremeDisplayTimes) {
  const s64 times[] = {std::numeric_limits<s64>::max(), std::numeric_limits<s64>::min(), 0, -HOST_FRAME_NS};
  for (s64 t : times) {
    fe.game_deadline = t == 0 || t == -HOST_FRAME_NS ? 0 : 5;
    EXPECT_EQ(host_deadline_due(t), 1);
    EXPECT_NE(fe.game_deadline, 0);
  }
}

TEST_F(HostLoop, LocalGameStandsStillWithoutFocusTrackingOrWhilePaused) {
  F.period = 11111111;
  struct {
    u8 focused, paused;
    bool tracked;
  } cases[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}};
  for (const auto& c : cases) {
    SetUp();
    F.period = 11111111;
    fe.focused = c.focused;
    fe.paused = c.paused;
    F.tracked = c.tracked;
    vdl_inputs = 0xFF;
    fe.trigger = 1.0f;
    // No emulated frame runs: the loop keeps rendering headset frames.
    int passes = 0;
    host_svc.events = [] { return u8(F.headset_frames < 50); };
    EXPECT_EQ(pz31_host_frame(), 0);
    passes = F.headset_frames;
    EXPECT_EQ(passes, 50);
    EXPECT_EQ(fe.game_deadline, 0);
    EXPECT_EQ(vdl_inputs, 0);
    EXPECT_EQ(fe.trigger, 0.0f);
  }
}

TEST_F(HostLoop, WithoutSessionLocalGameSleepsAndOnlineGameRunsByWallClock) {
  fe.running = 0;
  host_svc.events = [] { return u8(F.sleeps < 20); };
  EXPECT_EQ(pz31_host_frame(), 0);
  EXPECT_EQ(F.counter, 1000u + 20u * 10000000u);  // 10 ms sleeps, no frame
  SetUp();
  fe.running = 0;
  F.session = true;
  const u64 start = F.counter;
  for (int i = 0; i < 120; ++i) ASSERT_EQ(pz31_host_frame(), 1);
  const double seconds = double(F.counter - start) / 1e9;
  EXPECT_NEAR(seconds, 119.0 / 59.906, 0.002);
}

TEST_F(HostLoop, DesktopPacesByWallClockUnlessFast) {
  fe.desktop = 1;
  const u64 start = F.counter;
  for (int i = 0; i < 60; ++i) ASSERT_EQ(pz31_host_frame(), 1);
  EXPECT_NEAR(double(F.counter - start) / 1e9, 60.0 / 59.906, 0.002);
  setenv("VDVR_FAST", "1", 1);
  const u64 fast_start = F.counter;
  for (int i = 0; i < 60; ++i) ASSERT_EQ(pz31_host_frame(), 1);
  unsetenv("VDVR_FAST");
  EXPECT_EQ(F.counter, fast_start);
}

TEST_F(HostLoop, DesktopPausedLocalGameDoesNotAdvance) {
  fe.desktop = 1;
  fe.paused = 1;
  host_svc.desktop_frame = [] { return ++F.desktop_frames < 5 ? 1 : -1; };
  EXPECT_EQ(pz31_host_frame(), 0);
  EXPECT_EQ(F.desktop_frames, 5);
}

TEST(RefreshRate, ChoosesMatchHighestBelowOrLowest) {
  const float rates[] = {72, 80, 90, 120};
  EXPECT_EQ(qrefresh_choose(rates, 4, 90), 90);
  EXPECT_EQ(qrefresh_choose(rates, 4, 100), 90);
  EXPECT_EQ(qrefresh_choose(rates, 4, 60), 72);
  EXPECT_EQ(qrefresh_choose(rates, 4, std::nanf("")), 120);
  const float bad[] = {std::nanf(""), -90, 0, std::numeric_limits<float>::infinity()};
  EXPECT_EQ(qrefresh_choose(bad, 4, 90), 0);
  EXPECT_EQ(qrefresh_choose(nullptr, 0, 90), 0);
}

TEST(EyeSize, ScalesToLimitsAndRefusesOversizedPresets) {
  u32 w = 0, h = 0;
  xr_eye_size(2208, 2272, 4096, 4096, 16384, 16384, 16384, 0, &w, &h);
  EXPECT_EQ(w, 2099u);
  EXPECT_EQ(h, 2160u);
  testing::internal::CaptureStderr();
  xr_eye_size(2208, 2272, 3000, 3000, 4096, 16384, 16384, 5, &w, &h);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[XR] resolution preset exceeds runtime/GPU limits; using default 2099x2160\n"),
            std::string::npos);
  EXPECT_EQ(w, 2099u);
  xr_eye_size(2208, 2272, 4096, 4096, 16384, 16384, 16384, 2, &w, &h);
  EXPECT_EQ(w, 1680u);
  EXPECT_EQ(h, 1760u);
  xr_eye_size(0, 0, 0, 0, 0, 0, 0, 0, &w, &h);
  EXPECT_EQ(w, 0u);
}

}  // namespace
