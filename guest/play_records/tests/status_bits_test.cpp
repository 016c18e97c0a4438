// Status bits of a player record from its track position, and the reload
// with its sound on the rising reload bit.
#include <gtest/gtest.h>

#include "guest/play_records/play_records.h"
#include "guest/testing/routine_test.h"

using namespace play_records;

namespace {
// Fixture for one player record with three shots left and the sound switched on. kSoundSet holds a
// pointer, and the switch is the halfword at +2 of the block it points to.
class StatusBitsTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kRec = 0x802F4060u;
  static constexpr u32 kSwitches = 0x80500000u;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kSoundRequest);
    poke32(kSoundSet, kSwitches);
    poke16(kSwitches + 2, 1);
    poke32(kLocalIndex, 0);
    poke16(kRec + PR_SHOTS, 3);
  }
  // Puts the record on or off the track through bit 0 of the state. The frames left are len - pos
  // - 1 while running and len - 1 otherwise; a node value of -1 off the track gives no reload bit.
  void track(bool running, u16 pos, u16 len, s16 node, u32 flags, u32 prev) {
    poke32(kRec + PR_STATE, running ? 0x11u : 0x10u);
    poke16(kRec + PR_TRACK_POS, pos);
    poke16(kRec + PR_TRACK_LEN, len);
    poke16(kRec + PR_NEXT_TRACK, u16(node));
    poke32(kRec + PR_FLAGS, flags);
    poke32(kRec + PR_FLAGS_PREV, prev);
  }
};
}  // namespace

TEST_F(StatusBitsTest, BitsFromTheFramesLeft) {
  struct row {
    bool running;
    u16 pos, len;
    s16 node;
    u32 flags_in, flags_out;
  };
  const u32 keep = 0x40001200u;  // bits the routine leaves alone
  // While running, 0x80 comes on at n = 3 and 0x40 joins it at n = 1, unless the node-done bit
  // holds 0x80 off. The reload bit 0x20 needs n of at least 9 on the track, but at most 30 off it.
  // Stale bits in flags_in must go, as 0x1E0 becoming 0x80 at n = 2 shows.
  const row rows[] = {
      {true, 5, 10, 0, keep | 0x80, keep},                               // n = 4
      {true, 5, 9, 0, keep, keep | 0x80},                                // n = 3
      {true, 5, 8, 0, keep | 0x1E0, keep | 0x80},                        // n = 2
      {true, 5, 7, 0, keep | kNodeDoneBit, keep | kNodeDoneBit | 0x40},  // n = 1, hold-off
      {true, 5, 7, 0, keep, keep | 0xC0},                                // n = 1
      {true, 0, 10, 0, keep, keep | 0x20},                               // n = 9
      {true, 0, 9, 0, keep | 0x20, keep},                                // n = 8
      {true, 10, 7, 0, keep, keep | 0xC0},                               // n = -4
      {true, 0, 0x9001, 0, keep, keep | 0xC0},                           // 0x9000 counts as negative
      {false, 0, 31, 5, keep | 0x1C0, keep | 0x20},                      // n = 30
      {false, 0, 32, 5, keep | 0x20, keep},                              // n = 31
      {false, 0, 5, -1, keep | 0x20, keep},                              // node value -1
  };
  for (const row& r : rows) {
    SetUp();
    track(r.running, r.pos, r.len, r.node, r.flags_in, 0x20);  // reload bit already on: no reload
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kStatusBits));
    EXPECT_EQ(peek32(kRec + PR_FLAGS), r.flags_out) << std::hex << r.pos << " " << r.len << " " << r.running;
    EXPECT_EQ(peek16(kRec + PR_SHOTS), 3u);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(StatusBitsTest, ReloadOnTheRisingEdgeWithSoundForTheLocalPlayerOnly) {
  struct row {
    u32 flags, local_index;
    u16 sound_switch;
    bool sound;
  };
  // The record's top flag bit says which player it belongs to, and the sound needs that to match
  // the local index: 0x80008000 is silent for index 0 and heard for index 1. The shots are
  // refilled to 9 in all rows, heard or not.
  const row rows[] = {
      {0x8000, 0, 1, true},       {0x8000 | kAutoGunBit, 0, 1, false},
      {0x80008000u, 0, 1, false}, {0x80008000u, 1, 1, true},
      {0x8000, 1, 1, false},      {0x8000, 0, 0, false},
  };
  // The status routine gets to the reload through the rising bit: position 0 of 20 leaves 19
  // frames, which turns 0x20 on while the previous flags are 0. The reload routine is also run
  // directly and must give the same result.
  for (u32 routine : {kStatusBits, kReload}) {
    for (const row& r : rows) {
      SetUp();
      track(true, 0, 20, 0, r.flags, 0);
      poke32(kLocalIndex, r.local_index);
      poke16(kSwitches + 2, r.sound_switch);
      g::r(g::A0, kRec);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(peek16(kRec + PR_SHOTS), 9u);
      ASSERT_EQ(count(kSoundRequest), r.sound ? 1 : 0) << std::hex << routine << " " << r.flags;
      if (r.sound) {
        const auto c = calls_of(kSoundRequest)[0];
        EXPECT_EQ(c.a[0], 2u);
        // The second argument points into the routine's own stack frame, just above the four
        // argument slots.
        EXPECT_EQ(c.a[1], c.sp + 16);
        EXPECT_EQ(c.a[2], 0u);
        EXPECT_EQ(c.a[3], 0u);
        EXPECT_LT(c.sp, kStackTop);
      }
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
  // The next frame, the bit still on: nothing.
  SetUp();
  // The previous flags already hold 0x20, so there is no rising edge and the 4 shots must stay.
  track(true, 0, 20, 0, 0x8020, 0x8020);
  poke16(kRec + PR_SHOTS, 4);
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kStatusBits));
  EXPECT_EQ(peek16(kRec + PR_SHOTS), 4u);
  EXPECT_TRUE(calls().empty());
}
