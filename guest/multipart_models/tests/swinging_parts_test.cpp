// Parts that swing while the root's frame is held: the held path (phase
// step, wrap, the high byte of the sine entry), the moved path (new step
// from the random byte, no offset), the pause, and what the swing leaves to
// the mirror and the reset.
#include "guest/multipart_models/tests/part_test.h"

using namespace mpt;

namespace {

// Drives two swinging routines through the held, moved, paused, mirrored, reset and released
// cases. The part hangs on the unturned root at y 2000 and its track gives y 20, so a swing of d
// shows up as world y 2020 + d. The routine compares the root's track frame with the one stored in
// the part: equal frames advance the phase, different ones restart it with a new step. The tests
// therefore set both frames before each run.
struct variant {
  u32 routine, random_site;
};
constexpr variant kVariants[2] = {{0x8004AE88u, 0x8004B034u}, {0x8004B510u, 0x8004B6BCu}};

class SwingingPartsTest : public PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    on_root();
    track_off = {100, 20, -3};
    stub_ret(kRandomByte, 0x55);
  }
  void osc(s16 frame, u16 phase, u16 step) {
    poke16(kPart + OSC_FRAME, u16(frame));
    poke16(kPart + OSC_PHASE, phase);
    poke16(kPart + OSC_STEP, step);
  }
};

TEST_F(SwingingPartsTest, HeldFrameSwingsTheYOffset) {
  struct held_case {
    u16 phase, step, entry_at;
    u16 entry;
    s32 d;
  };
  // The phase advances before the sine entry is read: 0x1000 + 0x0380 reads entry 0x1380, and
  // 0xFF80 + 0x0100 wraps to 0x0080. The entry's high byte counts as signed, so 0xC000 gives -64,
  // 0xFF01 gives -1 and 0x00FF gives 0.
  const held_case cases[] = {
      {0x1000, 0x0380, 0x1380, 0x4000, 64},
      {0x1000, 0x0380, 0x1380, 0xC000, -64},
      {0xFF80, 0x0100, 0x0080, 0x00FF, 0},
      {0x2000, 0x03BF, 0x23BF, 0xFF01, -1},
      {0x0000, 0x0000, 0x0000, 0x7F00, 127},
      {0x7F00, 0x0380, 0x8280, 0x3A00, 58},  // the phase runs on past 0x8000: 16 bits kept
  };
  for (const variant& v : kVariants) {
    for (const held_case& k : cases) {
      SetUp();
      // Frame -1 on both sides still counts as held: only equality matters, not the sign.
      poke16(kRoot + OBJ_TRACK_FRAME, 0xFFFF);
      osc(-1, k.phase, k.step);
      poke16(kSineTable + 2 * k.entry_at, k.entry);
      run_part(v.routine);
      EXPECT_EQ(peek16(kPart + OSC_PHASE), k.entry_at);
      EXPECT_EQ(peek16(kPart + OSC_STEP), k.step);
      EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), 20 + k.d) << std::hex << k.entry;
      EXPECT_EQ(part_pos()[1], 2020 + k.d);
      EXPECT_EQ(count(kRandomByte), 0);
      TearDown();
    }
  }
}

TEST_F(SwingingPartsTest, MovedFrameDrawsANewStep) {
  struct moved_case {
    u32 byte;
    u16 step;
  };
  // The new step is 896 plus the low six bits of the random byte: 255 adds 63 for 959, while 64
  // adds nothing.
  const moved_case cases[] = {{0, 896}, {255, 959}, {64, 896}, {0x55, 0x380 + 0x15}};
  for (const variant& v : kVariants) {
    for (const moved_case& k : cases) {
      SetUp();
      stub_ret(kRandomByte, k.byte);
      poke16(kRoot + OBJ_TRACK_FRAME, 12);
      osc(11, 0x1234, 0x0390);
      run_part(v.routine);
      EXPECT_EQ(peek16(kPart + OSC_PHASE), 0);
      EXPECT_EQ(peek16(kPart + OSC_STEP), k.step);
      // The new frame is stored, so a further call at frame 12 would take the held path.
      EXPECT_EQ(peek16(kPart + OSC_FRAME), 12);
      EXPECT_EQ(part_off()[1], 20);
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kRandomByte, kModelPacket}));
      TearDown();
    }
  }
}

TEST_F(SwingingPartsTest, RandomByteIsCalledFromItsSite) {
  for (const variant& v : kVariants) {
    SetUp();
    u32 ra = 0;
    stub(kRandomByte, [&ra](u32) {
      ra = g::r(g::RA);
      g::r(g::V0, 3);
    });
    poke16(kRoot + OBJ_TRACK_FRAME, 1);
    run_part(v.routine);
    // The return address lies two words past the call's own address, beyond its delay slot.
    EXPECT_EQ(ra, v.random_site + 8);
    TearDown();
  }
}

TEST_F(SwingingPartsTest, PauseLeavesTheSwingAlone) {
  for (const variant& v : kVariants) {
    // Frame 40 would swing and 41 would draw a new step if play were running. The stored frame
    // stays 40, so a move made during the pause can still be noticed afterwards.
    for (s16 frame : {s16(40), s16(41)}) {
      SetUp();
      poke16(kPause, 1);
      poke16(kRoot + OBJ_TRACK_FRAME, u16(frame));
      osc(40, 0x1000, 0x0380);
      poke16(kSineTable + 2 * 0x1380, 0x4000);
      run_part(v.routine);
      EXPECT_EQ(peek16(kPart + OSC_FRAME), 40);
      EXPECT_EQ(peek16(kPart + OSC_PHASE), 0x1000);
      EXPECT_EQ(part_off()[1], 20);
      EXPECT_EQ(count(kRandomByte), 0);
      TearDown();
    }
  }
}

TEST_F(SwingingPartsTest, MirrorKeepsTheSwingAndNoAnchorIsWritten) {
  for (const variant& v : kVariants) {
    SetUp();
    fill(0x802CEF20u, 12, 0xAA);
    poke16(kRoot + OBJ_PART_CONTROL, PARTC_MIRRORED);
    poke16(kRoot + OBJ_TRACK_FRAME, 8);
    osc(8, 0, 0x0380);
    poke16(kSineTable + 2 * 0x0380, 0x2000);
    run_part(v.routine);
    // The mirror negates x alone; y is the track's 20 plus 32, the high byte of 0x2000.
    EXPECT_EQ(part_off(), (vec3{-100, 52, -3}));
    EXPECT_EQ(peek32(0x802CEF20u), 0xAAAAAAAAu);
    ASSERT_EQ(packets.size(), 1u);
    TearDown();
  }
}

TEST_F(SwingingPartsTest, ResetAndReleaseLeaveTheSwingFields) {
  for (const variant& v : kVariants) {
    for (int released = 0; released < 2; ++released) {
      SetUp();
      poke16(kRoot + OBJ_TRACK_FRAME, 12);
      // Differing frames would restart the phase at 0 and store 12 if the swing were reached, so
      // the old 11 and 0x1234 prove that both exits come first.
      osc(11, 0x1234, 0x0390);
      if (released)
        poke16(kRoot + REC_FLAGS, 0x8000);
      else
        poke16(kRoot + OBJ_FRAME_STATE, 0);
      run_part(v.routine);
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(peek16(kPart + OSC_FRAME), 11);
      EXPECT_EQ(peek16(kPart + OSC_PHASE), 0x1234);
      TearDown();
    }
  }
}

// Each routine's pose with every term showing, through its own scale: the
// root's frame moved since the last swing, so the offset is the track's.
TEST_F(SwingingPartsTest, FullPoseThroughEachRoutinesOwnScale) {
  // check_full_pose runs this after its own SetUp, which clears the part's record; swing fields
  // set before the call would be lost.
  const auto moved = [this] {
    stub_ret(kRandomByte, 0x55);
    poke16(kRoot + OBJ_TRACK_FRAME, 33);
    osc(32, 0x1000, 0x0380);
  };
  check_full_pose(kVariants[0].routine, 0x802C02BCu, moved);
  check_full_pose(kVariants[1].routine, 0x802C02C0u, moved);
}

}  // namespace
