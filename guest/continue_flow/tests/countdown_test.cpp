// The countdown step (pause, link hold, stop, the optional skip and the run
// out), the countdown display (digits, ring turn and the blank area) and the
// receiver of the other cabinet's countdown.
#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

class CountdownTest : public FlowTest {};

TEST_F(CountdownTest, StepCountsUnlessPausedOrStopped) {
  struct row {
    s16 pause;
    s32 link, stopped, left, delay, skip_enable;
    u16 inputs;
    s32 result, left_after, counter_after, delay_after, aim_after;
  };
  // Counter starts at 100, aim mode at 7.
  const row rows[] = {
      // running
      {0, 0, 0, 1259, -1, 0, 0, 1258, 1258, 101, -1, 7},
      {0, 2, 0, 1, 5, 0, 0, 0, 0, 101, 4, 7},
      {0, 0, 0, 0, 1, 0, 0, 0, 0, 101, 0, 1},  // the aim delay runs out: aim mode 1
      {0, 0, 0, -3, 0, 0, 0, -3, -3, 101, 0, 7},
      // link status 1 holds the countdown at its start, paused or not
      {0, 1, 0, 17, -1, 0, 0, 1258, 1258, 101, -1, 7},
      {1, 1, 0, 17, 3, 0, 0, 1, 1259, 100, 3, 7},
      // paused: nothing counts
      {-1, 0, 0, 500, 3, 0, 0, 1, 500, 100, 3, 7},
      // stopped: frame counter and aim delay run, the countdown stands
      {0, 0, 1, 500, 3, 0, 0, 1, 500, 101, 2, 7},
      {0, 1, 1, 500, 1, 0, 0, 1, 1259, 101, 0, 1},
      // the skip: to the last frame of the previous second, then the count
      {0, 0, 0, 1079, -1, 1, 0x100, 1018, 1018, 101, -1, 7},
      {0, 0, 0, 60, -1, 1, 0x1FF, 58, 58, 101, -1, 7},
      {0, 0, 0, 125, -1, 1, 0x100, 118, 118, 101, -1, 7},
      {0, 0, 0, 1080, -1, 1, 0x100, 1079, 1079, 101, -1, 7},  // above the range
      {0, 0, 0, 59, -1, 1, 0x100, 58, 58, 101, -1, 7},        // below it
      {0, 0, 0, 125, -1, 2, 0x100, 124, 124, 101, -1, 7},     // not enabled
      {0, 0, 0, 125, -1, 1, 0x080, 124, 124, 101, -1, 7},     // other input
  };
  for (const row& r : rows) {
    SetUp();
    fill_block();
    poke16(kPause, u16(r.pause));
    poke32(kLinkStatus, u32(r.link));
    poke32(kCountdownStopped, u32(r.stopped));
    poke32(kCountdown, u32(r.left));
    poke32(kAimDelay, u32(r.delay));
    poke32(kSkipEnable, u32(r.skip_enable));
    poke16(kSwitchNew, r.inputs);
    poke32(kFlowFrames, 100);
    poke32(kAimMode, 7);
    ASSERT_TRUE(run(kCountdownStep));
    SCOPED_TRACE(testing::Message() << "left " << r.left << " pause " << r.pause << " link " << r.link);
    EXPECT_EQ(g::rs(g::V0), r.result);
    EXPECT_EQ(s32(peek32(kCountdown)), r.left_after);
    EXPECT_EQ(s32(peek32(kFlowFrames)), r.counter_after);
    EXPECT_EQ(s32(peek32(kAimDelay)), r.delay_after);
    EXPECT_EQ(s32(peek32(kAimMode)), r.aim_after);
    expect_block_kept({kLinkStatus, kCountdownStopped, kCountdown, kAimDelay, kSkipEnable, kFlowFrames, kAimMode});
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(CountdownTest, DisplayShowsSecondsAndTurnsTheRing) {
  struct row {
    s32 f, tens, units, turn;
  };
  const row rows[] = {{1259, 2, 0, 0}, {1200, 2, 0, 11}, {1199, 1, 9, 0}, {660, 1, 1, 11},
                      {659, 1, 0, 0},  {64, 0, 1, 11},   {60, 0, 1, 11},  {59, 0, 0, 0},
                      {55, 0, 0, 0},   {54, 0, 0, 1},    {0, 0, 0, 11}};
  for (const row& r : rows) {
    SetUp();
    log_calls({kTileBlock, kFillTile, kPaletteRotate});
    poke32(kLinkStatus, 2);
    g::r(g::A0, u32(r.f));
    ASSERT_TRUE(run(kCountdownDisplay));
    SCOPED_TRACE(r.f);
    expect_calls({block(15, 9, 0x1294, 10, 10),
                  block(17, 12, 0x1426 + 12 * u32(r.tens), 3, 4),
                  block(20, 12, 0x1426 + 12 * u32(r.units), 3, 4),
                  {kPaletteRotate, 80, 91, u32(r.turn), 0, 0}});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(CountdownTest, DisplayBlanksItsAreaWhileTheOtherPlayerIsOut) {
  log_calls({kTileBlock, kFillTile, kPaletteRotate});
  poke32(kLinkStatus, 1);
  g::r(g::A0, 700);
  ASSERT_TRUE(run(kCountdownDisplay));
  expect_calls({fill(15, 9, 0x20, 10, 10)});
}

TEST_F(CountdownTest, ReceiverTakesOnlyALongerCountdownWhileBothAreInThePrompt) {
  struct row {
    u32 index;
    u32 flags;  // of the local record
    s32 link, own, value, after;
  };
  const row rows[] = {
      {0, 0x2000, 2, 100, 116, 116},      {0, 0x2000, 2, 100, 115, 100}, {1, 0x80002000u, 2, 100, 0x7FFF, 0x7FFF},
      {0, 0x2000, 2, 100, 0, 100},        {0, 0x2000, 1, 100, 500, 100}, {0, 0x2000, 0, 100, 500, 100},
      {0, 0xFFFFDFFFu, 2, 100, 500, 100}, {1, 0x2000, 2, -20, -4, -4},
  };
  for (const row& r : rows) {
    SetUp();
    fill_block();
    poke32(kLocalIndex, r.index);
    poke32(record(r.index) + PR_FLAGS, r.flags);
    poke32(record(1 - r.index) + PR_FLAGS, 0x2000 ^ r.flags);  // the other record must not matter
    poke32(kLinkStatus, u32(r.link));
    poke32(kCountdown, u32(r.own));
    g::r(g::A0, u32(r.value));
    ASSERT_TRUE(run(kCountdownReceive));
    EXPECT_EQ(s32(peek32(kCountdown)), r.after) << r.value << " " << r.own;
    expect_block_kept({kLinkStatus, kCountdown});
    TearDown();
  }
}

}  // namespace
