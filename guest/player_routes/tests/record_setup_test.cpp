// Player-record initialisation, the stand-bit routine, the segment start
// with its voice, and the points with their floor at zero.
#include <gtest/gtest.h>

#include "guest/player_routes/player_routes.h"
#include "guest/testing/routine_test.h"

using namespace player_routes;

namespace {
// Stands in guest memory behind the kSoundSet pointer; the halfword at offset 2 must be nonzero
// for a segment start to request its voice.
constexpr u32 kSwitches = 0x80500000u;

class RecordSetupTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The pattern makes a field that was never written visible. Initialisation's check of kept
    // fields compares only the top byte of each word, since words such as 0x35C share their space
    // with a written halfword, here the one at 0x35E.
    fill(kRecords, 2 * kRecordSize, 0xAB);
    poke32(kSoundSet, kSwitches);
    poke16(kSwitches + 2, 1);
    poke32(kLocalIndex, 0);
  }
};
}  // namespace

TEST_F(RecordSetupTest, InitialisationStoresTheFieldsThenRunsTheNodeStepOrStageSetUp) {
  for (u32 index : {0u, 1u}) {
    // Zero selects kApplyBlockFull and a nonzero value kApplyBlock; 7 is there to show that the
    // choice is not a test for exactly 1.
    for (u32 which : {0u, 1u, 7u}) {
      SetUp();
      const u32 rec = record(index);
      poke16(kSoundStop, 55);
      // A value with its top bit set shows that the byte is widened without sign: the halfword at
      // 0x3A0 must read 0xF7, not 0xFFF7.
      poke8(kStartLives, 0xF7);
      // Captured during the call, as the callee needs the node to be in the record before it
      // starts.
      u32 node_at_call = 0;
      const u32 callee = which == 0 ? kApplyBlockFull : kApplyBlock;
      stub(callee, [&](u32) { node_at_call = peek32(rec + PR_NODE); });
      g::r(g::A0, index);
      g::r(g::A1, 0x80470000u);
      g::r(g::A2, 0x80008002u);
      g::r(g::A3, which);
      ASSERT_TRUE(run(kRecordInit));
      EXPECT_EQ(called_addrs(), std::vector<u32>{callee});
      EXPECT_EQ(calls()[0].a[0], rec);
      EXPECT_EQ(node_at_call, 0x80470000u);
      EXPECT_EQ(peek16(kSoundStop), 0u);
      EXPECT_EQ(peek32(rec + PR_OTHER), record(1 - index));
      struct want {
        u32 off;
        int size;
        u32 v;
      };
      // The third argument is stored twice, at 0x370 and 0x374, and the second one is the node at
      // 0x358. When a field is added to the routine, it belongs in this table too.
      const want wants[] = {
          {0x6A, 2, 1},
          {0x6C, 2, 0xFFE2},
          {0x80, 4, kStandRoutine},
          {0x84, 4, 0},
          {0x88, 4, 0},
          {0x8C, 4, ~0u},
          {0x94, 4, ~0u},
          {0x1A4, 4, 0},
          {0x1A8, 4, 0},
          {0x34A, 2, 0x1000},
          {0x34C, 2, 0x300},
          {0x34E, 2, 0x1000},
          {0x350, 2, 0},
          {0x352, 1, 0xFF},
          {0x353, 1, 0xFF},
          {0x354, 1, 0xFF},
          {0x35E, 2, 0xFFFF},
          {0x370, 4, 0x80008002u},
          {0x374, 4, 0x80008002u},
          {0x37A, 2, 0},
          {0x37C, 2, 0xFFFF},
          {0x37E, 2, 0xFFFF},
          {0x380, 2, 0},
          {0x384, 4, 0},
          {0x388, 4, 0},
          {0x38C, 4, 0},
          {0x390, 4, ~0u},
          {0x394, 4, ~0u},
          {0x398, 4, 0},
          {0x39C, 2, 0},
          {0x39E, 2, 9},
          {0x3A0, 2, 0xF7},
          {0x3A2, 2, 2400},
          {0x3A4, 2, 0},
          {0x3A6, 2, 0},
          {0x3A8, 2, 0},
          {0x3AA, 2, 0},
          {0x470, 4, 0},
          {0x358, 4, 0x80470000u},
      };
      for (const want& w : wants) {
        const u32 got = w.size == 4 ? peek32(rec + w.off) : w.size == 2 ? peek16(rec + w.off) : peek8(rec + w.off);
        EXPECT_EQ(got, w.v) << std::hex << index << " +" << w.off;
      }
      // Fields outside the table keep what they held, and the other record is untouched.
      for (u32 off : {0x5Cu, 0x68u, 0x70u, 0x35Cu, 0x360u, 0x364u, 0x368u, 0x378u, 0x3ACu, 0x46Cu})
        EXPECT_EQ(peek32(rec + off) & 0xFF000000u, 0xAB000000u) << std::hex << off;
      // Offset 0x370 is one that initialisation writes, so the pattern surviving here shows that
      // the store went to the chosen record alone.
      EXPECT_EQ(peek32(record(1 - index) + 0x370), 0xABABABABu);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// Bit 16 of the state is the inverse of kStandBit: clear flags give 0x10012, the set bit gives
// 0x12. The state carries over from run to run, which proves that the routine both sets and clears
// the bit and leaves 0x12 alone.
TEST_F(RecordSetupTest, StandRoutineMirrorsTheStandBit) {
  const u32 rec = record(1);
  poke32(rec + PR_STATE, 0x12);
  poke32(rec + PR_FLAGS, 0);
  g::r(g::A0, rec);
  ASSERT_TRUE(run(kStandRoutine));
  EXPECT_EQ(peek32(rec + PR_STATE), 0x10012u);
  poke32(rec + PR_FLAGS, kStandBit);
  g::r(g::A0, rec);
  ASSERT_TRUE(run(kStandRoutine));
  EXPECT_EQ(peek32(rec + PR_STATE), 0x12u);
  poke32(rec + PR_FLAGS, 0);
  g::r(g::A0, rec);
  ASSERT_TRUE(run(kStandRoutine));
  EXPECT_EQ(peek32(rec + PR_STATE), 0x10012u);
}

TEST_F(RecordSetupTest, SegmentStart) {
  struct row {
    u32 index, local, flags;
    u16 switch_on;
    u32 voice;  // 0 = none
  };
  // Bit 1 of the flags picks voice 0x0C over 0x0B. The silent rows each break one condition: bit
  // 16 set, bit 15 missing, bit 31 set while the local index is 0, and the switch off.
  const row rows[] = {
      {0, 0, 0x8006, 1, 0x0C}, {0, 0, 0x8004, 1, 0x0B},   {1, 1, 0x80008005u, 1, 0x0B}, {0, 0, 0x18006, 1, 0},
      {0, 0, 0x2004, 1, 0},    {1, 0, 0x80008002u, 1, 0}, {0, 0, 0x8002, 0, 0},
  };
  for (const row& r : rows) {
    SetUp();
    const u32 rec = record(r.index);
    poke32(kLocalIndex, r.local);
    poke32(rec + PR_FLAGS, r.flags);
    poke32(rec + PR_SEG_POINTS, 50);
    poke32(rec + PR_SEG_FRAMES, 60);
    poke32(rec + PR_POINTS, 70);
    poke16(kSwitches + 2, r.switch_on);
    poke8(kSideFlags1, 0x22);
    poke8(kSideFlags2, 0x24);
    poke32(kJumpCount, 3);
    poke16(kSoundStop, 4);
    for (u32 a : {kSoundRequest, kOnceClear, kStatusSwitch}) stub(a);
    g::r(g::A0, rec);
    g::r(g::S0, 0x5150);
    ASSERT_TRUE(run(kSegmentStart));
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    std::vector<u32> want = {kOnceClear, kStatusSwitch};
    // The voice is requested before the other two calls, and those two are made whether or not
    // there is a voice.
    if (r.voice) want.insert(want.begin(), kSoundRequest);
    EXPECT_EQ(called_addrs(), want) << std::hex << r.flags;
    if (r.voice) {
      const auto c = calls()[0];
      // The second argument points into the routine's own stack frame, 16 bytes above the stack
      // pointer at the time of the call.
      EXPECT_EQ((std::vector<u32>{c.a[0], c.a[1], c.a[2], c.a[3]}), (std::vector<u32>{r.voice, c.sp + 16, 0, 0}));
    }
    EXPECT_EQ(calls_of(kOnceClear)[0].a[0], rec);
    EXPECT_EQ(calls_of(kStatusSwitch)[0].a[0], 1u);
    EXPECT_EQ(peek32(rec + PR_FLAGS), r.flags & ~4u);
    EXPECT_EQ(peek32(rec + PR_SEG_POINTS), 0u);
    EXPECT_EQ(peek32(rec + PR_SEG_FRAMES), 0u);
    // Only the segment's counters restart; the running total has to survive the start of a
    // segment.
    EXPECT_EQ(peek32(rec + PR_POINTS), 70u);
    // Bit 1 also picks which side byte changes. In that byte 0x20 is cleared and 0x01 set with the
    // rest kept, so 0x22 becomes 0x03 or 0x24 becomes 0x05, and the other byte stays as it was.
    const bool second = (r.flags & 2) != 0;
    EXPECT_EQ(peek8(kSideFlags1), second ? 0x22 : 0x03);
    EXPECT_EQ(peek8(kSideFlags2), second ? 0x05 : 0x24);
    EXPECT_EQ(peek32(kJumpCount), 0u);
    EXPECT_EQ(peek16(kSoundStop), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(RecordSetupTest, PointsNeverLeaveTheTotalsBelowZero) {
  struct row {
    s32 seg, total, shown, n, seg_out, total_out, shown_out;
  };
  // The amount is added to all three counters, but only the total and the shown score are floored,
  // each by itself: with -500 the segment goes from 200 to -300 while 300 becomes 0. Adding 0
  // still floors a total that was already negative.
  const row rows[] = {
      {200, 300, 300, -500, -300, 0, 0}, {0, -5, 7, 0, 0, 0, 7},
      {10, 20, 5, 100, 110, 120, 105},   {0, 4, 2, -5, -5, 0, 0},  // a total of exactly -1 is floored too
      {0, 0x7FFFFFFF, 0, 1, 1, 0, 1},                              // the total wraps negative and is floored
  };
  // No new SetUp is needed between rows, because each row rewrites all three counters that the
  // routine changes.
  const u32 rec = record(0);
  for (const row& r : rows) {
    poke32(rec + PR_SEG_POINTS, u32(r.seg));
    poke32(rec + PR_POINTS, u32(r.total));
    poke32(rec + PR_SCORE, u32(r.shown));
    g::r(g::A0, rec);
    g::r(g::A1, u32(r.n));
    ASSERT_TRUE(run(kAddPoints));
    EXPECT_EQ(s32(peek32(rec + PR_SEG_POINTS)), r.seg_out);
    EXPECT_EQ(s32(peek32(rec + PR_POINTS)), r.total_out);
    EXPECT_EQ(s32(peek32(rec + PR_SCORE)), r.shown_out);
  }
  // The segment's frame count still holds the fill pattern, so adding points does not touch it.
  EXPECT_EQ(peek32(rec + PR_SEG_FRAMES), 0xABABABABu);
}
