// The timed flight handler: the linked flight on the line from the launch
// point (placement, velocity, elevation and heading), the dropped link, the
// free flight with drag, the arrival and the 24-bit differences.
#include "guest/flights/tests/flight_test.h"
#include "guest/testing/pool_bounds.h"

using namespace flight_test;

namespace {
// t = (6270 x -800) >> 14 = -307, u = (15137 x -800) >> 14 = -740;
// m0 = (15137 x 16300 + 150 x -307) >> 14 = 246687050 >> 14 = 15056,
// m1 = (6270 x 16000) >> 14 = 6123, m2 = (16300 x -307 - 15137 x 150) >> 14 = -445,
// m3 = (150 x -740 - 6270 x 16300) >> 14 = -6245, m4 = (15137 x 16000) >> 14 = 14782,
// m5 = (6270 x 150 + 16300 x -740) >> 14 = -679, m6 = (150 x 16000) >> 14 = 146,
// m7 = 800, m8 = (16300 x 16000) >> 14 = 15917.
const mat9 kTimedDraw = {15056, 6123, -445, -6245, 14782, -679, 146, 800, 15917};

constexpr u32 kArrival = 0x80250000u;
constexpr s16 kLauncherIndex = 20;
constexpr u32 kLauncher = object_pool::kPool + object_pool::kRecordSize * 20;

class TimedFlightTest : public FlightTest {
 protected:
  void SetUp() override {
    FlightTest::SetUp();
    pokef(kTimedDrag, 0.5f);
    set3f(kTimedElevation, {2.0f, 4.0f, 30000.0f});
    // Distinct multipliers, divisors and thresholds for the two angles.
    set3f(kTimedHeading, {3.75f, 1.25f, 24000.0f});
    poke16(kRec + REC_KIND, 9);
    poke16(kRec + FLIGHT_FRAMES, 6);
    poke16(kRec + FLIGHT_DRAW_DELAY, 0);
    poke16(kRec + FLIGHT_MODEL, 0x0E1E);
    poke16(kRec + FLIGHT_SPIN, 0x1000);
    poke16(kRec + FLIGHT_LAUNCHER, u16(kLauncherIndex));
    pokef(kRec + FLIGHT_SPEED, 10.0f);
    set3(kRec + FLIGHT_DEST, {1000, 2000, 3000});
    set3(kRec + FLIGHT_LAUNCH_POINT, {300, 1200, 400});
    set3f(kRec + FLIGHT_VEL, {1.0f, 3.0f, -2.0f});
    set3f(kRec + FLIGHT_FPOS, {5.0f, -7.0f, 9.0f});
    // Launcher at the destination, its matrix the Q14 identity.
    poke16(kLauncher + REC_FLAGS, 0);
    put9(kLauncher + PART_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    set3(kLauncher + PART_POS, {1000, 2000, 3000});
    atan_answers = {-400.0f, 50.0f};
  }
  void run_flight() { ASSERT_TRUE(run_on(kTimedFlight, kRec)); }
};
}  // namespace

TEST_F(TimedFlightTest, LinkedFlightFollowsTheLineFromTheLaunchPoint) {
  // Angles drawn: x 0xFF38, y 150, z 0x1800.
  set_sine(0xFF38, -800);   // s1
  set_sine(0x3F38, 16000);  // c1
  set_sine(0x0096, 150);    // s2
  set_sine(0x4096, 16300);  // c2
  set_sine(0x1800, 6270);   // s3
  set_sine(0x5800, 15137);  // c3
  run_flight();
  ASSERT_EQ(count(kPointTransform), 1);
  const auto t = calls_of(kPointTransform)[0];
  EXPECT_EQ(t.a[0], kLauncher + PART_MATRIX);
  EXPECT_EQ(t.a[1], kRec + FLIGHT_LAUNCH_POINT);
  EXPECT_EQ(t.a[2], kLauncher + PART_POS);
  EXPECT_EQ(t.a[3], t.sp + 16);
  // Distance sqrt(300^2 + 1200^2 + 400^2) = 1300, 5 frames left at speed
  // 10: 50/1300 of the way back (11.5, 46.2, 15.4 units).
  const float k = (10.0f * 5.0f) / 1300.0f, m = -10.0f / 1300.0f;
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS),
            (std::array<float, 3>{300.0f * k + 1000.0f, 1200.0f * k + 2000.0f, 400.0f * k + 3000.0f}));
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{1011, 2046, 3015}));
  EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{300.0f * m, 1200.0f * m, 400.0f * m}));
  ASSERT_EQ(atans.size(), 2u);
  // Elevation from dy = 1200 over the horizontal distance sqrt(300^2 + 400^2).
  EXPECT_EQ(atans[0].y, 1200.0f);
  EXPECT_EQ(atans[0].x, 500.0f);
  EXPECT_EQ(atans[1].y, -300.0f);
  EXPECT_EQ(atans[1].x, -400.0f);
  EXPECT_EQ(peek16(kRec + FLIGHT_ANGLES), 0xFF38);  // (-400 * 2) / 4 = -200
  // (50 * 3.75) / 1.25 = 150 below the threshold; above it see AngleWords.
  EXPECT_EQ(peek16(kRec + FLIGHT_HEADING), 150);
  EXPECT_EQ(peek16(kRec + FLIGHT_SPIN), 0x1800);
  EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), 5);
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 0);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (draw_call{0x0E1E, kRec + FLIGHT_POS, kTimedDraw}));
}

TEST_F(TimedFlightTest, AngleWords) {
  // Heading = (answer x 3.75) / 1.25 against the threshold 24000 (the
  // elevation's is 30000): at or above it the excess with bit 31 set, below
  // it the value, truncated; low 16 bits kept. 8000 gives 24000, on the
  // bound; 7999 gives 23997; 20000 gives 60000 - 24000 = 36000; -0.5 gives
  // -1.5 and 0.9 gives 2.7.
  struct Case {
    float answer;
    u16 word;
  } cases[] = {{8000.0f, 0}, {7999.0f, 23997}, {20000.0f, 36000}, {-0.5f, 0xFFFF}, {0.9f, 2}};
  for (const auto& c : cases) {
    SetUp();
    atan_answers = {0.0f, c.answer};
    run_flight();
    EXPECT_EQ(peek16(kRec + FLIGHT_HEADING), c.word) << c.answer;
    TearDown();
  }
}

TEST_F(TimedFlightTest, DifferencesKeepTheirLow24Bits) {
  set3(kRec + FLIGHT_DEST, {0, 0, 0});
  set3(kLauncher + PART_POS, {0x01000005, s32(0x00800000), 0});
  set3(kRec + FLIGHT_LAUNCH_POINT, {0, 0, 0});
  run_flight();
  EXPECT_EQ(atans[1].y, -5.0f);
  EXPECT_EQ(atans[0].y, -8388608.0f);
}

TEST_F(TimedFlightTest, ReleasedLauncherDropsTheLink) {
  poke16(kLauncher + REC_FLAGS, 0x8000);
  run_flight();
  EXPECT_EQ(peek16(kRec + FLIGHT_LAUNCHER), 0xFFFF);
  EXPECT_EQ(count(kPointTransform), 0);
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{5.0f, -7.0f, 9.0f}));
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{0.5f, 1.5f, -1.0f}));
  // The next frame flies free: velocity and drift, then drag:
  // 5 + (0.5 + 1), -7 + (1.5 - 2), 9 + (-1 + 3).
  set3(kDriftVec, {1, -2, 3});
  run_flight();
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{6.5f, -7.5f, 11.0f}));
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{6, -7, 11}));
  EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{0.25f, 0.75f, -0.5f}));
  EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{1001, 1998, 3003}));
}

// The launcher index on both sides of the pool's end: the pool's last
// record places the flight on its line; an index past the pool (or negative)
// names no launcher, and the flight steps freely with the index left as it was.
TEST_F(TimedFlightTest, LauncherIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    const s16 launcher = edge.index;
    const bool linked = edge.in_pool;
    SetUp();
    pool_bounds::fill_past_pool();
    pool_bounds::copy_record(kLauncherIndex, 399);
    poke16(kRec + FLIGHT_LAUNCHER, u16(launcher));
    set3(kDriftVec, {1, -2, 3});
    run_flight();
    const auto t = calls_of(kPointTransform);
    if (linked) {
      ASSERT_EQ(t.size(), 1u) << launcher;
      EXPECT_EQ(t[0].a[0], object_pool::record(399) + PART_MATRIX);
    } else {
      EXPECT_TRUE(t.empty()) << launcher;
      // The position by the velocity and the drift, then the drag:
      // 5 + (1 + 1), -7 + (3 - 2), 9 + (-2 + 3).
      EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{7.0f, -6.0f, 10.0f})) << launcher;
      EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{0.5f, 1.5f, -1.0f})) << launcher;
    }
    EXPECT_EQ(s16(peek16(kRec + FLIGHT_LAUNCHER)), launcher);
    TearDown();
  }
}

TEST_F(TimedFlightTest, ArrivalTable) {
  struct Case {
    u32 routine, answer;
    u16 flags, frames, launcher;
    u32 arrival_after;
  } cases[] = {
      {0, 0, 0x8000, 0xFFFF, u16(kLauncherIndex), 0},
      {0xFFFFFFFFu, 0, 0x8000, 0xFFFF, u16(kLauncherIndex), 0xFFFFFFFFu},
      {kArrival, 0, 0x0000, 240, 0xFFFF, 0},
      {kArrival, 7, 0x8000, 0xFFFF, u16(kLauncherIndex), kArrival},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kArrival, [this, c](u32) {
      EXPECT_EQ(g::r(g::A0), kRec + FLIGHT_DEST);
      EXPECT_EQ(get3(kRec + FLIGHT_ARRIVAL_VEL), (std::array<s32, 3>{1, -2, 0}));
      EXPECT_EQ(peek32(kRec + FLIGHT_ARRIVAL_KIND), 9u);
      g::r(g::V0, c.answer);
    });
    set3f(kRec + FLIGHT_VEL, {1.5f, -2.5f, 0.5f});
    poke16(kRec + FLIGHT_FRAMES, 0);
    poke32(kRec + FLIGHT_ARRIVAL, c.routine);
    run_flight();
    EXPECT_EQ(count(kArrival), c.routine == kArrival ? 1 : 0);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.flags);
    EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), c.frames);
    EXPECT_EQ(peek16(kRec + FLIGHT_LAUNCHER), c.launcher);
    EXPECT_EQ(peek32(kRec + FLIGHT_ARRIVAL), c.arrival_after);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(count(kPointTransform), 0);
    TearDown();
  }
}

TEST_F(TimedFlightTest, PausedRecordStillFollowsItsLinkAndIsDrawn) {
  poke16(prog::kPause, 1);
  run_flight();
  EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), 6);
  EXPECT_EQ(peek16(kRec + FLIGHT_SPIN), 0x1000);
  // Six frames left: 60 of the 1300 units back toward the launch point
  // (13.8, 55.4, 18.5).
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{1013, 2055, 3018}));
  EXPECT_EQ(draws.size(), 1u);
}

// The draw gate after the count-down of the draw delay (none while paused):
// a delay above 0 draws nothing and keeps its value; 0 or below draws and
// becomes 0.
TEST_F(TimedFlightTest, DrawGateOnBothSidesOfZero) {
  struct Case {
    s16 delay, pause;
    bool drawn;
    s16 after;
  } cases[] = {{2, 0, false, 1}, {1, 0, true, 0}, {0, 0, true, 0}, {1, 1, false, 1}, {0, 1, true, 0}, {-3, 1, true, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FLIGHT_DRAW_DELAY, u16(c.delay));
    poke16(prog::kPause, u16(c.pause));
    run_flight();
    EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.delay << " " << c.pause;
    EXPECT_EQ(s16(peek16(kRec + FLIGHT_DRAW_DELAY)), c.after) << c.delay << " " << c.pause;
    TearDown();
  }
}

// The link is followed while the frames left are 0 or more: on the last
// frame (1 counted down to 0) and paused at 0 the record lies on the
// destination point (k = 10 x 0 / 1300 = 0) with the velocity toward it;
// paused at -1 it keeps its position.
TEST_F(TimedFlightTest, TheLinkHoldsWhileTheFramesLeftAreZeroOrMore) {
  struct Case {
    s16 frames, pause;
    bool follows;
  } cases[] = {{1, 0, true}, {0, 1, true}, {-1, 1, false}};
  const float m = -10.0f / 1300.0f;
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FLIGHT_FRAMES, u16(c.frames));
    poke16(prog::kPause, u16(c.pause));
    set3(kRec + FLIGHT_POS, {7, 8, 9});
    run_flight();
    EXPECT_EQ(count(kPointTransform), c.follows ? 1 : 0) << c.frames << " " << c.pause;
    if (c.follows) {
      EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{1000.0f, 2000.0f, 3000.0f})) << c.frames;
      EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{1000, 2000, 3000})) << c.frames;
      EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{300.0f * m, 1200.0f * m, 400.0f * m})) << c.frames;
    } else {
      EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{5.0f, -7.0f, 9.0f}));
      EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{7, 8, 9}));
    }
    EXPECT_EQ(s16(peek16(kRec + FLIGHT_FRAMES)), s16(c.pause ? c.frames : c.frames - 1));
    TearDown();
  }
}
