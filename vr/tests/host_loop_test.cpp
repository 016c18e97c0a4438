// The frame loop's pacing against a fake headset and a fake clock: emulated
// frames per display frame at several refresh rates, re-anchoring after gaps,
// standing still without focus or tracking, wall-clock pacing of online and
// desktop frames; the refresh-rate choice and eye sizes of the start-up, and
// the display-rate check that asks the runtime again until the display runs
// at the chosen rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/inputs.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

namespace {

struct fake {
  u64 counter = 1000;
  u64 freq = 1000000000ull;  // counter ticks per second
  int startup_left = 0;
  s64 display = 1000000000;
  s64 period = 0;
  bool tracked = true;
  bool session = false;
  int headset_frames = 0;
  int desktop_frames = 0;
  int sleeps = 0;
} F;

u64 counter() { return F.counter; }
u64 frequency() { return F.freq; }
void sleep_ms(u32 ms) {
  F.counter += u64(ms) * (F.freq / 1000);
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
int startup_left() { return F.startup_left; }
void quiet_int(int) {}
void quiet() {}

class HostLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    F = fake{};
    fe_state_reset();
    host_state_reset();
    fe_svc.counter = counter;
    fe_svc.frequency = frequency;
    fe_svc.online_session = session;
    fe_svc.online_startup_left = startup_left;
    fe_svc.online_startup_skipping = quiet;
    fe_svc.audio_volume = quiet_int;
    fe_svc.set_performance = quiet_int;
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
  const struct { double hz; } rates[] = {{120.0}, {90.0}, {72.0}, {59.906}, {50.0}, {30.0}};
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

// The deadline rule on both sides of the 250 ms window, with the deadline D
// at 5 s: a display time up to 250 ms before D keeps D (not yet due), one
// nanosecond more re-anchors on t; up to 250 ms after D the frame is due on
// D's own grid, one nanosecond more re-anchors.
TEST_F(HostLoop, DeadlineKeepsItsGridInsideTheQuarterSecondAndReanchorsPastIt) {
  const s64 D = 5000000000;
  const struct {
    s64 t;
    u8 due;
    s64 next;  // the deadline afterwards
  } cases[] = {
      {D - 250000001, 1, D - 250000001 + 16692818},  // 4,766,385,817
      {D - 250000000, 0, D},
      {D - 1, 0, D},
      {D, 1, D + 16692818},  // 5,016,692,818
      {D + 1, 1, D + 16692818},
      {D + 250000000, 1, D + 16692818},
      {D + 250000001, 1, D + 250000001 + 16692818},  // 5,266,692,819
  };
  for (const auto& c : cases) {
    fe.game_deadline = D;
    EXPECT_EQ(host_deadline_due(c.t), c.due) << c.t - D;
    EXPECT_EQ(fe.game_deadline, c.next) << c.t - D;
  }
}

// While the start-up is skipped, a rendered headset frame lets emulated
// frames run back to back for three quarters of its display period in
// counter ticks: at 100 Hz (10 ms) and a 3 MHz counter, 0.0075 s x 3,000,000
// = 22,500 ticks.
TEST_F(HostLoop, SkippingRunsFramesWithoutHeadsetFramesForThreeQuartersOfAPeriod) {
  F.freq = 3000000;
  F.period = 10000000;
  F.startup_left = 300;
  fe.skip_test = 1;
  ASSERT_EQ(pz31_host_frame(), 1);
  ASSERT_EQ(fe.skipping, 1);
  EXPECT_EQ(F.headset_frames, 1);
  EXPECT_EQ(fe.skip_until, 1000u + 22500u);
  F.counter = 1000 + 22499;  // one tick before the end: no headset frame
  ASSERT_EQ(pz31_host_frame(), 1);
  EXPECT_EQ(F.headset_frames, 1);
  F.counter = 1000 + 22500;  // on it: the next headset frame
  ASSERT_EQ(pz31_host_frame(), 1);
  EXPECT_EQ(F.headset_frames, 2);
  EXPECT_EQ(fe.skip_until, 1000u + 22500u + 22500u);
}

// The wall clock's re-anchoring, with a 3 MHz counter: a frame lasts
// 3,000,000 x 1000 / 59906 = 50,078 ticks (50,078.46 truncated) and the
// window is 3,000,000 / 4 = 750,000 ticks. A deadline D up to 750,000 ticks
// behind the counter keeps its grid; one tick more starts again from now.
TEST_F(HostLoop, WallClockKeepsItsGridInsideTheQuarterSecondAndReanchorsPastIt) {
  const u64 D = 10000000;
  const struct {
    u64 now, next;
    int desktop_sleeps;  // 1 ms sleeps of the desktop pass until `next`
  } cases[] = {
      {D + 750000, D + 50078, 0},            // already past it
      {D + 750001, D + 750001 + 50078, 17},  // 17 x 3,000 = 51,000 >= 50,078
  };
  for (const auto& c : cases) {
    // An online game without a headset session.
    SetUp();
    F.freq = 3000000;
    fe.running = 0;
    F.session = true;
    host.wall_deadline = D;
    F.counter = c.now;
    ASSERT_EQ(pz31_host_frame(), 1);
    EXPECT_EQ(host.wall_deadline, c.next) << c.now - D;
    EXPECT_EQ(F.sleeps, 0);
    // The desktop window: the pass sleeps in 1 ms steps (3,000 ticks) until
    // the counter reaches the new deadline.
    SetUp();
    F.freq = 3000000;
    fe.desktop = 1;
    host.desktop_deadline = D;
    F.counter = c.now;
    ASSERT_EQ(pz31_host_frame(), 1);
    EXPECT_EQ(host.desktop_deadline, c.next) << c.now - D;
    EXPECT_EQ(F.sleeps, c.desktop_sleeps) << c.now - D;
  }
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

// A match lies within 0.1 Hz on either side of the preference; without one,
// the highest rate below it, else the lowest, whatever the runtime's order.
// A preference of 0, below 0 or infinite counts as 120; rates that are not
// finite and above 0 are passed over.
TEST(RefreshRate, MatchWindowOnBothSidesAndTheRuntimesOrder) {
  const float rates[] = {120, 90, 72, 80};
  const struct {
    float preference, chosen;
  } cases[] = {
      {79.95f, 80},  // 0.05 below 80: a match above the preference
      {79.85f, 72},  // 0.15 below 80: the highest below
      {80.05f, 80},  // 0.05 above 80
      {100, 90},     // the highest below, not the last below (80)
      {60, 72},      // the lowest, not the first (120) nor the last (80)
      {0, 120},     {-90, 120}, {std::numeric_limits<float>::infinity(), 120},
  };
  for (const auto& c : cases) EXPECT_EQ(qrefresh_choose(rates, 4, c.preference), c.chosen) << c.preference;
  // The first rate within the window wins.
  const float close[] = {90.05f, 89.95f};
  EXPECT_EQ(qrefresh_choose(close, 2, 90), 90.05f);
  // Bad rates beside good ones are passed over.
  const float mixed[] = {std::nanf(""), -90, 0, std::numeric_limits<float>::infinity(), 80, 72};
  EXPECT_EQ(qrefresh_choose(mixed, 6, 60), 72);
  EXPECT_EQ(qrefresh_choose(mixed, 6, 100), 80);
}

// The eye size from the recommendation (rw x rh), the runtime's maximum
// (mw x mh), the GL limit L and the viewport limits (Vw, Vh): the larger
// side scaled down to 2160 (never up), each side clamped by its own limits,
// then the preset when it fits both limits.
TEST(EyeSize, EachLimitClampsItsOwnSideAndPresetsFitOnTheirLimits) {
  const struct {
    const char* what;
    u32 rw, rh, mw, mh;
    s32 limit, vw, vh, preset;
    u32 w, h;
    bool refused;
  } cases[] = {
      {"small: not scaled up", 1000, 1100, 4096, 4096, 16384, 16384, 16384, 0, 1000, 1100, false},
      // 2160 / 2400 = 0.9: 2400 x 1800 -> 2160 x 1620.
      {"wider than tall", 2400, 1800, 4096, 4096, 16384, 16384, 16384, 0, 2160, 1620, false},
      {"runtime width", 2208, 2272, 1500, 4096, 16384, 16384, 16384, 0, 1500, 2160, false},
      {"runtime height", 2208, 2272, 4096, 1500, 16384, 16384, 16384, 0, 2099, 1500, false},
      {"GL limit", 2208, 2272, 4096, 4096, 1800, 16384, 16384, 0, 1800, 1800, false},
      {"viewport width", 2208, 2272, 4096, 4096, 16384, 1900, 16384, 0, 1900, 2160, false},
      {"viewport height", 2208, 2272, 4096, 4096, 16384, 16384, 2000, 0, 2099, 2000, false},
      {"no viewport", 2208, 2272, 4096, 4096, 16384, -1, 16384, 0, 0, 2160, false},
      {"preset 2 exactly on both limits", 2208, 2272, 1680, 1760, 16384, 16384, 16384, 2, 1680, 1760, false},
      {"preset 2, width one short", 2208, 2272, 1679, 1760, 16384, 16384, 16384, 2, 1679, 1760, true},
      {"preset 2, height one short", 2208, 2272, 1680, 1759, 16384, 16384, 16384, 2, 1680, 1759, true},
      {"preset 1", 2208, 2272, 4096, 4096, 16384, 16384, 16384, 1, 1280, 1344, false},
      {"preset 5", 2208, 2272, 4096, 4096, 16384, 16384, 16384, 5, 3360, 3520, false},
      {"preset 6", 2208, 2272, 4096, 4096, 16384, 16384, 16384, 6, 2099, 2160, true},
      {"preset -1", 2208, 2272, 4096, 4096, 16384, 16384, 16384, -1, 2099, 2160, true},
  };
  for (const auto& c : cases) {
    u32 w = 0, h = 0;
    testing::internal::CaptureStderr();
    xr_eye_size(c.rw, c.rh, c.mw, c.mh, c.limit, c.vw, c.vh, c.preset, &w, &h);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
    const std::string line = "[XR] resolution preset exceeds runtime/GPU limits; using default " + std::to_string(c.w) +
                             "x" + std::to_string(c.h) + "\n";
    EXPECT_EQ(log, c.refused ? line : "") << c.what;
  }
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

// The display-rate check against a stand-in runtime: the current rate it
// reports, whether reading it fails, and the requests it is sent.
struct rate_runtime {
  float current = 90.0f;
  XrResult get_result = XR_SUCCESS, request_result = XR_SUCCESS;
  int gets = 0;
  std::vector<float> requests;
} R;

XRAPI_ATTR XrResult XRAPI_CALL get_rate(XrSession, float* rate) {
  ++R.gets;
  *rate = R.current;
  return R.get_result;
}
XRAPI_ATTR XrResult XRAPI_CALL request_rate(XrSession, float rate) {
  R.requests.push_back(rate);
  return R.request_result;
}

class RateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    R = rate_runtime{};
    fe_state_reset();
    xr_state_reset();
    fe.focused = 1;
    xr.get_rate = get_rate;
    xr.request_rate = request_rate;
    xr.preferred_rate = 120.0f;
    xr.rate_attempts = 1;  // the request when the session began
  }
  static std::string check(s64 t) {
    testing::internal::CaptureStderr();
    xr_rate_check(t);
    return testing::internal::GetCapturedStderr();
  }
};

// The first frame schedules the check 2 s after its display time; frames
// before that time read nothing, the frame on it reads the rate.
TEST_F(RateCheck, TheCheckFallsTwoSecondsAfterTheFirstFrame) {
  EXPECT_EQ(check(5000000000), "");
  EXPECT_EQ(xr.rate_check_time, 7000000000);
  EXPECT_EQ(R.gets, 0);
  EXPECT_EQ(check(6999999999), "");
  EXPECT_EQ(R.gets, 0);
  EXPECT_EQ(check(7000000000),
            "[XR] display verified 90 Hz; requested 120 Hz\n"
            "[XR] display request 120 Hz attempt 2: accepted (not yet confirmed)\n");
  EXPECT_EQ(R.gets, 1);
  EXPECT_EQ(R.requests, std::vector<float>{120.0f});
  EXPECT_EQ(xr.rate_attempts, 2);
  EXPECT_EQ(xr.rate_check_time, 9000000000);  // the next check 2 s on
}

// The display counts as verified within 0.1 Hz of the chosen rate on either
// side; further out it is asked again.
TEST_F(RateCheck, VerifiedWithinATenthOfAHertzOnEitherSide) {
  const struct {
    float current;
    bool done;
  } cases[] = {{119.95f, true}, {120.05f, true}, {119.85f, false}, {120.15f, false}};
  for (const auto& c : cases) {
    SetUp();
    R.current = c.current;
    xr.rate_check_time = 7000000000;
    check(7000000000);
    EXPECT_EQ(xr.rate_attempts, c.done ? 4 : 2) << c.current;
    EXPECT_EQ(R.requests.size(), c.done ? 0u : 1u) << c.current;
  }
  // Exactly 0.1 Hz off counts as verified: with a chosen rate of 0.1f the
  // rates 0 and 0.2f lie exactly 0.1f away; 0.2f and a step more does not.
  const struct {
    float current;
    bool done;
  } exact[] = {{0.0f, true}, {0.2f, true}, {std::nextafter(0.2f, 1.0f), false}};
  for (const auto& c : exact) {
    SetUp();
    xr.preferred_rate = 0.1f;
    R.current = c.current;
    xr.rate_check_time = 7000000000;
    check(7000000000);
    EXPECT_EQ(xr.rate_attempts, c.done ? 4 : 2) << c.current;
  }
}

// Requests stop after the third: a mismatch on attempt 2 asks a third time,
// on attempt 3 it logs that the runtime keeps its rate and gives up, and
// once given up nothing is read any more. A failed read counts as a
// mismatch; a refused request is logged as rejected.
TEST_F(RateCheck, AtMostThreeAttemptsAndAFailedReadCountsAsAMismatch) {
  xr.rate_check_time = 7000000000;
  xr.rate_attempts = 2;
  R.get_result = XR_ERROR_RUNTIME_FAILURE;
  R.request_result = XR_ERROR_VALIDATION_FAILURE;
  EXPECT_EQ(check(7000000000), "[XR] display request 120 Hz attempt 3: rejected\n");
  EXPECT_EQ(xr.rate_attempts, 3);
  EXPECT_EQ(xr.rate_check_time, 9000000000);
  R.get_result = XR_SUCCESS;
  EXPECT_EQ(check(9000000000),
            "[XR] display verified 90 Hz; requested 120 Hz\n"
            "[XR] runtime retained its display rate; no further requests this focus session\n");
  EXPECT_EQ(xr.rate_attempts, 4);
  EXPECT_EQ(R.requests.size(), 1u);
  EXPECT_EQ(xr.rate_check_time, 11000000000);
  EXPECT_EQ(check(11000000000), "");
  EXPECT_EQ(R.gets, 2);
}

// Nothing is read without focus, without the read function, or without a
// chosen rate; without the request function a mismatch only moves the check
// on.
TEST_F(RateCheck, GuardsAndAMissingRequestFunction) {
  xr.rate_check_time = 7000000000;
  fe.focused = 0;
  check(7000000000);
  xr.preferred_rate = 0;
  fe.focused = 1;
  check(7000000000);
  xr.preferred_rate = 120.0f;
  xr.get_rate = nullptr;
  check(7000000000);
  EXPECT_EQ(R.gets, 0);
  EXPECT_EQ(xr.rate_check_time, 7000000000);
  xr.get_rate = get_rate;
  xr.request_rate = nullptr;
  EXPECT_EQ(check(7000000000), "[XR] display verified 90 Hz; requested 120 Hz\n");
  EXPECT_EQ(xr.rate_attempts, 1);
  EXPECT_EQ(xr.rate_check_time, 9000000000);
}

}  // namespace
