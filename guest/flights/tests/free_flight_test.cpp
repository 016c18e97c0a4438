// The free flight handler: the flight step (drift, velocity, saturated
// position, spin, drag), the draw gate and matrix, the arrival with and
// without an arrival routine, and the pause.
#include "guest/flights/tests/flight_test.h"

using namespace flight_test;

namespace {
// t = (3000 x 6000) >> 14 = 1098, u = (12000 x 6000) >> 14 = 4394;
// m0 = (12000 x 3000 + -16000 x 1098) >> 14 = 18432000 >> 14 = 1125,
// m1 = (3000 x 15000) >> 14 = 2746, m2 = (3000 x 1098 + 192000000) >> 14 = 11919,
// m3 = (-16000 x 4394 - 9000000) >> 14 = -79304000 >> 14 = -4841,
// m4 = (12000 x 15000) >> 14 = 10986, m5 = (-48000000 + 3000 x 4394) >> 14 = -2126,
// m6 = (-16000 x 15000) >> 14 = -14649, m7 = -6000, m8 = (3000 x 15000) >> 14 = 2746.
const mat9 kFreeDraw = {1125, 2746, 11919, -4841, 10986, -2126, -14649, -6000, 2746};

constexpr u32 kArrival = 0x80250000u;

class FreeFlightTest : public FlightTest {
 protected:
  void SetUp() override {
    FlightTest::SetUp();
    for (u32 k = 0; k < 6; ++k) {
      pokef(kFreeLimits + 8 * k, 1.0e6f);
      pokef(kFreeLimits + 8 * k + 4, -1.0e6f);
    }
    pokef(kFreeDrag, 0.5f);
    poke16(kRec + REC_KIND, 0x8009);
    poke16(kRec + FLIGHT_FRAMES, 10);
    poke16(kRec + FLIGHT_DRAW_DELAY, 1);
    poke16(kRec + FLIGHT_MODEL, 0x8001);
    poke16(kRec + FLIGHT_ANGLES, 0x1234);
    poke16(kRec + FLIGHT_HEADING, 0xC000);
    poke16(kRec + FLIGHT_SPIN, 0xF800);
    poke32(kRec + FLIGHT_ARRIVAL, 0);
    set3(kRec + FLIGHT_DEST, {1000, 0x7FFFFFFF, 3000});
    set3(kDriftVec, {1, 2, -3});
    set3f(kRec + FLIGHT_VEL, {2.0f, -4.0f, 8.0f});
    set3f(kRec + FLIGHT_FPOS, {100.5f, 200.0f, -300.0f});
    set3(kRec + FLIGHT_POS, {7, 7, 7});
  }
  void run_flight() { ASSERT_TRUE(run_on(kFreeFlight, kRec)); }
};
}  // namespace

TEST_F(FreeFlightTest, FlightStepMovesSpinsDragsAndDraws) {
  // Angles drawn: x 0x1234, y 0xC000, z 0 (the spin after its step). The
  // heading's cosine and the spin's sine are the same entry 0.
  set_sine(0x1234, 6000);    // s1
  set_sine(0x5234, 15000);   // c1
  set_sine(0xC000, -16000);  // s2
  set_sine(0x0000, 3000);    // c2 = s3
  set_sine(0x4000, 12000);   // c3
  run_flight();
  EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{1001, s32(0x80000001u), 2997}));
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{103.5f, 198.0f, -295.0f}));
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{103, 198, -295}));
  EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{1.0f, -2.0f, 4.0f}));
  EXPECT_EQ(peek16(kRec + FLIGHT_SPIN), 0x0000);
  EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), 9);
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 0);
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (draw_call{0xFFFF8001u, kRec + FLIGHT_POS, kFreeDraw}));
  EXPECT_EQ(draw_a2, draw_sp + 16);
}

TEST_F(FreeFlightTest, SaturationAndDragTable) {
  struct Case {
    float pos;
    u32 arrival;
    s32 ipos;
    float vel_after;
  } cases[] = {
      {2.0e6f, 0, 0x007FFFFF, 1.0f},
      {-2.0e6f, 0, s32(0xFF800001u), 1.0f},
      {-7.9f, 0xFFFFFFFFu, -7, 2.0f},  // no drag with the "none" word
      {12.75f, kArrival, 12, 2.0f},    // no drag with an arrival routine
  };
  for (const auto& c : cases) {
    SetUp();
    set3(kDriftVec, {0, 0, 0});
    set3f(kRec + FLIGHT_FPOS, {c.pos - 2.0f, 0.0f, 0.0f});
    poke32(kRec + FLIGHT_ARRIVAL, c.arrival);
    run_flight();
    EXPECT_EQ(s32(peek32(kRec + FLIGHT_POS)), c.ipos) << c.pos;
    EXPECT_EQ(peekf(kRec + FLIGHT_VEL), c.vel_after) << c.pos;
    TearDown();
  }
}

TEST_F(FreeFlightTest, ArrivalTable) {
  struct Case {
    u32 routine;
    u32 answer;
    u16 flags, frames;
    u32 arrival_after;
  } cases[] = {
      {0, 0, 0x8040, 0xFFFF, 0},
      {0xFFFFFFFFu, 0, 0x8040, 0xFFFF, 0xFFFFFFFFu},
      {kArrival, 0, 0x0040, 240, 0},
      {kArrival, 1, 0x8040, 0xFFFF, kArrival},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kArrival, [this, c](u32) {
      EXPECT_EQ(g::r(g::A0), kRec + FLIGHT_DEST);
      EXPECT_EQ(get3(kRec + FLIGHT_ARRIVAL_VEL), (std::array<s32, 3>{0x007FFFFF, s32(0xFF800001u), -3}));
      EXPECT_EQ(peek32(kRec + FLIGHT_ARRIVAL_KIND), 0xFFFF8009u);
      EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8040);
      g::r(g::V0, c.answer);
    });
    poke16(kRec + REC_FLAGS, 0x0040);
    poke16(kRec + FLIGHT_FRAMES, 0);
    poke16(kRec + FLIGHT_DRAW_DELAY, 0);
    poke32(kRec + FLIGHT_ARRIVAL, c.routine);
    set3f(kRec + FLIGHT_VEL, {3.0e6f, -3.0e6f, -3.9f});
    run_flight();
    EXPECT_EQ(count(kArrival), c.routine == kArrival ? 1 : 0);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.flags);
    EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), c.frames);
    EXPECT_EQ(peek32(kRec + FLIGHT_ARRIVAL), c.arrival_after);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{100.5f, 200.0f, -300.0f}));
    TearDown();
  }
}

TEST_F(FreeFlightTest, PauseHoldsTheRecordAndStillDraws) {
  for (u16 delay : {u16(5), u16(0)}) {
    SetUp();
    poke16(prog::kPause, 1);
    poke16(kRec + FLIGHT_DRAW_DELAY, delay);
    run_flight();
    EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), delay);
    EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), 10);
    EXPECT_EQ(peek16(kRec + FLIGHT_SPIN), 0xF800);
    EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{7, 7, 7}));
    EXPECT_EQ(peekf(kRec + FLIGHT_VEL), 2.0f);
    EXPECT_EQ(draws.size(), delay == 0 ? 1u : 0u);
    TearDown();
  }
}

TEST_F(FreeFlightTest, DrawDelayCountsDownToTheFirstDraw) {
  poke16(kRec + FLIGHT_DRAW_DELAY, 3);
  std::vector<size_t> drawn;
  for (int frame = 0; frame < 4; ++frame) {
    run_flight();
    drawn.push_back(draws.size());
  }
  EXPECT_EQ(drawn, (std::vector<size_t>{0, 0, 1, 2}));
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 0);
}

// Each of the six saturations reads its own pair of limits: the block under
// test allows -1000 to 1000, every other block only -10 to 10, so a value
// checked against another block's limits would saturate. Both limits are
// strict: a value equal to a limit is truncated like one inside.
TEST_F(FreeFlightTest, EachSaturationReadsItsOwnLimits) {
  struct Case {
    float v;
    s32 word;
  } cases[] = {
      {500.75f, 500},    {-500.75f, -500},         {1000.0f, 1000},
      {-1000.0f, -1000}, {1000.0625f, 0x007FFFFF}, {-1000.0625f, s32(0xFF800001u)},
  };
  // Sources 0-2: the velocity into the arrival block; 3-5: the float
  // position into the integer position.
  for (u32 k = 0; k < 6; ++k) {
    for (const auto& c : cases) {
      SetUp();
      for (u32 j = 0; j < 6; ++j) {
        pokef(kFreeLimits + 8 * j, j == k ? 1000.0f : 10.0f);
        pokef(kFreeLimits + 8 * j + 4, j == k ? -1000.0f : -10.0f);
      }
      set3(kDriftVec, {0, 0, 0});
      set3f(kRec + FLIGHT_VEL, {0.0f, 0.0f, 0.0f});
      set3f(kRec + FLIGHT_FPOS, {0.0f, 0.0f, 0.0f});
      std::array<s32, 3> got{};
      if (k < 3) {
        stub_ret(kArrival, 1);
        poke16(kRec + FLIGHT_FRAMES, 0);
        poke32(kRec + FLIGHT_ARRIVAL, kArrival);
        pokef(kRec + FLIGHT_VEL + 4 * k, c.v);
        run_flight();
        got = get3(kRec + FLIGHT_ARRIVAL_VEL);
      } else {
        pokef(kRec + FLIGHT_FPOS + 4 * (k - 3), c.v);
        run_flight();
        got = get3(kRec + FLIGHT_POS);
      }
      for (u32 j = 0; j < 3; ++j) EXPECT_EQ(got[j], j == k % 3 ? c.word : 0) << "source " << k << ", " << c.v;
      TearDown();
    }
  }
}
