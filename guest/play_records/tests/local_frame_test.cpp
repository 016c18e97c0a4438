// This cabinet's player in a frame: the pause and frame-step switch, the
// play work with the hint timers, and the frame's order of calls with the
// play-record counts.
#include <gtest/gtest.h>

#include "guest/play_records/play_records.h"
#include "guest/testing/routine_test.h"
#include "guest/player_record.h"

using namespace play_records;

namespace {
using player_record::kRecords;

class LocalFrameTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    script_read(kDipSwitches, {0x00FF});
  }
};
}  // namespace

TEST_F(LocalFrameTest, PauseSwitchStepsOneFrame) {
  struct row {
    u16 pause;
    u32 flags;
    u16 p2_repeat, sys_new, dip;
    u16 pause_out;
    u32 flags_out;
  };
  const row rows[] = {
      {0, 0x4000, 0x200, 0x1000, 0x7F, 0, 0x4000},  // running, no step pending: inputs ignored
      {0, 0x4100, 0, 0, 0xFF, 1, 0x4000},           // step pending: freeze
      {5, 0x4000, 0, 0, 0xFF, 5, 0x4000},           // frozen, no input
      {5, 0x4000, 0x200, 0, 0xFF, 0, 0x4100},       // player-2 step
      {1, 0x4000, 0, 0x1000, 0xFF, 1, 0x4000},      // system step switched off
      {1, 0x4000, 0, 0x1000, 0x7F, 0, 0x4100},      // system step
      {1, 0x4100, 0, 0, 0xFF, 0, 0x4100},           // step bit set by the link
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kPause, r.pause);
    poke32(kFlowFlags, r.flags);
    poke16(kP2Repeat, r.p2_repeat);
    poke16(kSwitchNew, r.sys_new);
    script_read(kDipSwitches, {r.dip});
    ASSERT_TRUE(run(kPauseSwitch));
    EXPECT_EQ(peek16(kPause), r.pause_out) << r.pause << " " << r.p2_repeat << " " << r.dip;
    EXPECT_EQ(peek32(kFlowFlags), r.flags_out);
    TearDown();
  }
  // Step, then the re-freeze at the next switch.
  SetUp();
  poke16(kPause, 1);
  poke32(kFlowFlags, 0);
  poke16(kP2Repeat, 0x200);
  ASSERT_TRUE(run(kPauseSwitch));
  poke16(kP2Repeat, 0);
  ASSERT_TRUE(run(kPauseSwitch));
  EXPECT_EQ(peek16(kPause), 1u);
  EXPECT_EQ(peek32(kFlowFlags), 0u);
}

TEST_F(LocalFrameTest, PlayWorkHintTimers) {
  struct row {
    u32 flags, state;
    u16 held, pause;
    u32 hi, lo, t7, t8, latch;
    u32 flags_out, t7_out, t8_out, latch_out;
    u16 message;
  };
  const row rows[] = {
      {0x80, 1, 0, 0, 1, 1, 418, 0, 0, 0x80, 419, 0, 0, 0},         // one frame short of hint 7
      {0x80, 1, 0, 0, 1, 1, 419, 0, 0, 0x80, 420, 0, 0, 7},         // hint 7 appears
      {0x80, 1, 0, 1, 1, 1, 500, 0, 0, 0x80, 500, 0, 0, 7},         // frozen: shown, not counted
      {0x40080, 1, 0x80, 0, 1, 1, 500, 9, 0, 0x40010, 0, 8, 0, 8},  // hit reaction, stand: hint 8 runs on
      {0x440, 1, 0, 0, 1, 1, 5, 0, 0, 0x440, 6, 179, 1, 8},         // hint 8 trigger
      {0x400, 1, 0, 0, 1, 1, 5, 0, 0, 0x400, 6, 0, 0, 0},           // timed start only: no trigger
      {0x40, 1, 0, 0, 1, 1, 5, 0, 0, 0x40, 6, 0, 0, 0},             // open to shots only: no trigger
      {0x80, 1, 0x80, 0, 1, 1, 0, 1, 0, 0x90, 0, 0, 0, 8},          // last frame of hint 8
      {0x440, 1, 0, 0, 1, 1, 5, 0, 1, 0x440, 6, 0, 1, 0},           // latched: no restart
      {0x440, 1, 0, 1, 1, 1, 5, 0, 0, 0x440, 5, 180, 1, 8},         // frozen trigger
      {0x440, 1, 0, 0, 1, 2, 500, 0, 0, 0x440, 501, 0, 0, 7},       // second progress word
      {0x440, 1, 0, 0, 2, 1, 500, 0, 0, 0x440, 501, 0, 0, 0},       // first progress word
      {0x10, 0, 0, 0, 1, 1, 500, 7, 1, 0x00, 0, 0, 1, 0},           // off the track
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kRecords + PR_FLAGS, r.flags);
    poke32(kRecords + PR_STATE, r.state);
    poke16(kSwitchHeld, r.held);
    poke16(kPause, r.pause);
    poke32(kGamePart, r.hi);
    poke32(kStagePoint, r.lo);
    poke32(kEmptyGun, 3);
    poke32(kHint7Timer, r.t7);
    poke32(kHint8Count, r.t8);
    poke32(kHint8Latch, r.latch);
    poke16(kStatusMessage, 0);
    g::r(g::A0, kRecords);
    ASSERT_TRUE(run(kPlayWork));
    EXPECT_EQ(peek32(kRecords + PR_FLAGS), r.flags_out) << std::hex << r.flags << " " << r.t7;
    EXPECT_EQ(peek32(kHint7Timer), r.t7_out) << std::hex << r.flags << " " << r.t7;
    EXPECT_EQ(peek32(kHint8Count), r.t8_out) << std::hex << r.flags << " " << r.t7;
    EXPECT_EQ(peek32(kHint8Latch), r.latch_out);
    EXPECT_EQ(peek16(kStatusMessage), r.message) << std::hex << r.flags << " " << r.t7;
    EXPECT_EQ(peek32(kEmptyGun), r.state & 1 ? 3u : 0u);
    TearDown();
  }
}

TEST_F(LocalFrameTest, FrameOrderAndPlayRecordCounts) {
  struct row {
    u32 index, flags;
    u16 pause, p2_repeat;
    u32 middle, last, frames;
  };
  const row rows[] = {
      {0, 0, 0, 0, kPlayWork, kStatusDisplay, 11},
      {1, kFlowBit, 0, 0, kFlowHandler, kStatsFrame, 11},
      {0, 0, 1, 0, kPlayWork, kStatusDisplay, 10},      // frozen: no count
      {0, 0, 1, 0x200, kPlayWork, kStatusDisplay, 11},  // frame step: counted
  };
  for (const row& r : rows) {
    SetUp();
    const u32 rec = record(r.index), other = record(1 - r.index);
    poke32(kLocalIndex, r.index);
    poke32(rec + PR_FLAGS, r.flags | 0x55);
    poke32(rec + PR_FLAGS_PREV, 0);
    poke16(kPause, r.pause);
    poke16(kP2Repeat, r.p2_repeat);
    poke32(kFlowFlags, 0);
    poke32(kRecFrames, 10);
    poke32(kRecGameFrames, 10);
    poke16(kStatusMessage, 8);
    u32 prev_at_status = 0, message_at_middle = 99;
    stub(kStatusBits, [&](u32) { prev_at_status = peek32(rec + PR_FLAGS_PREV); });
    stub(r.middle, [&](u32) { message_at_middle = peek16(kStatusMessage); });
    for (u32 a : {kAutoUpdate, kLocalCounters, r.last}) stub(a);
    ASSERT_TRUE(run(kLocalFrame));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kStatusBits, kAutoUpdate, r.middle, kLocalCounters, r.last}));
    EXPECT_EQ(calls()[0].a[0], rec);
    EXPECT_EQ(calls()[1].a[0], other);
    EXPECT_EQ(calls()[2].a[0], rec);
    EXPECT_EQ(prev_at_status, r.flags | 0x55);
    EXPECT_EQ(message_at_middle, 0u);
    EXPECT_EQ(peek32(kRecFrames), r.frames);
    EXPECT_EQ(peek32(kRecGameFrames), r.frames);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
