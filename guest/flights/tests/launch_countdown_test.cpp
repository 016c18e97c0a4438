// The uncarried waiting stage: the pause, the countdown with the drift of
// the float position and the destination, the kind dispatch through the
// table to the four flight handlers, the release of other kinds and the
// trap of a table word that names no instruction.
#include "guest/flights/tests/flight_test.h"
#include "core/stop.h"

using namespace flight_test;

namespace {
class CountdownTest : public FlightTest {
 protected:
  void SetUp() override {
    FlightTest::SetUp();
    for (u32 h : {kFreeFlight, kTimedFlight, kSpinFlight, kPlainFlight})
      stub(h, [this](u32) { EXPECT_EQ(g::r(g::A0), kRec); });
    // Kinds 6..11: the four blocks, the empty instruction before the
    // second block, and the release path.
    const u32 table[6] = {0x800712F4u, 0x8007130Cu, 0x80071324u, 0x8007133Cu, 0x80071308u, 0x80071354u};
    for (u32 i = 0; i < 6; ++i) poke32(kCountdownTable + 4 * i, table[i]);
    poke16(kRec + REC_KIND, 6);
    poke16(kRec + FLIGHT_COUNTDOWN, 5);
    poke16(kRec + FLIGHT_DRAW_DELAY, 0);
    poke32(kRec + REC_HANDLER, kCountdown);
    set3(kDriftVec, {16777217, -3, 1});
    set3f(kRec + FLIGHT_FPOS, {0.0f, 10.5f, -1.0f});
    set3(kRec + FLIGHT_DEST, {0x7FFFFFFF, 100, 200});
  }
  void run_countdown() { ASSERT_TRUE(run_on(kCountdown, kRec)); }
};
}  // namespace

TEST_F(CountdownTest, PauseChangesNothing) {
  poke16(prog::kPause, 0x8000);
  run_countdown();
  EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 5);
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 0);
  EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{0x7FFFFFFF, 100, 200}));
  EXPECT_TRUE(calls().empty());
}

TEST_F(CountdownTest, WaitingFramesDrift) {
  run_countdown();
  EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 4);
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 0xFFFF);
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{16777216.0f, 7.5f, 0.0f}));
  EXPECT_NE(g::cfc1() & (1u << 2), 0u);  // the rounded conversion is inexact
  EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{s32(0x81000000u), 97, 201}));
  EXPECT_EQ(peek32(kRec + REC_HANDLER), kCountdown);
  EXPECT_TRUE(calls().empty());
}

TEST_F(CountdownTest, CountdownEnds) {
  struct Case {
    u16 countdown, after;
    bool launched;
  } cases[] = {{1, 0, true}, {0, 0xFFFF, true}, {0x8001, 0x8000, true}, {0x8000, 0x7FFF, false}, {2, 1, false}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FLIGHT_COUNTDOWN, c.countdown);
    run_countdown();
    EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), c.after);
    EXPECT_EQ(count(kFreeFlight), c.launched ? 1 : 0) << c.countdown;
    // The launch frame leaves the draw delay to the flight handler.
    EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), c.launched ? 0 : 0xFFFF);
    TearDown();
  }
}

TEST_F(CountdownTest, KindDispatch) {
  struct Case {
    u16 kind;
    u32 handler;  // 0: released
  } cases[] = {{6, kFreeFlight}, {7, kTimedFlight}, {8, kSpinFlight}, {9, kPlainFlight}, {10, kTimedFlight}, {11, 0},
               {5, 0},           {12, 0},           {0x8006, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FLIGHT_COUNTDOWN, 1);
    poke16(kRec + REC_KIND, c.kind);
    run_countdown();
    if (c.handler) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{c.handler})) << c.kind;
      EXPECT_EQ(peek32(kRec + REC_HANDLER), c.handler);
      EXPECT_EQ(peek16(kRec + REC_FLAGS), 0);
    } else {
      EXPECT_TRUE(calls().empty()) << c.kind;
      EXPECT_EQ(peek32(kRec + REC_HANDLER), kCountdown);
      EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8000);
    }
    EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 0);
    TearDown();
  }
}

TEST_F(CountdownTest, HandlerWordHoldsTheFlightHandlerEvenWhenItReleases) {
  stub(kFreeFlight, [](u32) { g::wr16(kRec + REC_FLAGS, 0x8000); });
  poke16(kRec + FLIGHT_COUNTDOWN, 1);
  run_countdown();
  EXPECT_EQ(peek32(kRec + REC_HANDLER), kFreeFlight);
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8000);
}

TEST_F(CountdownTest, TableWordOfNoInstructionTraps) {
  poke32(kCountdownTable, 0x00000010u);
  poke16(kRec + FLIGHT_COUNTDOWN, 1);
  EXPECT_EXIT(run_countdown(), testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\].*no known instruction");
}
