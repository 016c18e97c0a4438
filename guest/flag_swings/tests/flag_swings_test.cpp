// The flag-driven swings: the set-up, the mode and limits handed to the
// angle step, sound 74 on the bit's first sighting (twice or once), the
// sound set's switch, and the four flag setters.
#include <gtest/gtest.h>

#include "guest/flag_swings/flag_swings.h"
#include "guest/testing/routine_test.h"

using namespace flag_swings;

namespace {

constexpr u32 kRec = 0x802F4DB0u + 696u * 60;
constexpr u32 kSet = 0x80201000u;  // the current sound set

class FlagSwingsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kAngleStep);
    stub(kAttachedPose);
    stub_ret(kSoundCodePick, 0xFFFF8123u);
    stub(kSoundRequest);
    poke32(kSoundSet, kSet);
    poke16(kSet + 4, 1);
    poke16(kRec + FLAG_SWING_STARTED, 1);
  }
  void run_swing(u32 routine) {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(routine));
  }
};

TEST_F(FlagSwingsTest, SetUpRun) {
  struct Case {
    u32 routine, mask;
    u16 lower;
  } cases[] = {{kSwingA, 0x80000000u, 0x8000}, {kSwingB, 0x40000000u, 0xC000}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FLAG_SWING_STARTED, 0);
    poke32(kModuleFlags, 0xFFFFFFFFu);
    poke16(kRec + FLAG_SWING_RATE, 0x1234);
    run_swing(c.routine);
    EXPECT_EQ(peek32(kModuleFlags), ~c.mask);
    EXPECT_EQ(peek16(kRec + FLAG_SWING_STARTED), 1u);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), c.lower);
    EXPECT_EQ(peek16(kRec + FLAG_SWING_SEEN), 0u);
    EXPECT_EQ(peek16(kRec + FLAG_SWING_RATE), 0x1234u);  // left to the creator
    EXPECT_EQ(count(kSoundRequest), 0);
    const auto step = calls_of(kAngleStep);
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(g::rd32(step[0].sp + 16), 2u);
    TearDown();
  }
}

// The set-up run stores the cleared bit as seen, over a stale 1: a bit that
// comes on during the angle step is then first seen set by the check after
// the step, and sound 74 is requested once.
TEST_F(FlagSwingsTest, SetUpRunStoresTheClearedBitAsSeen) {
  for (u32 routine : {kSwingA, kSwingB}) {
    SetUp();
    const u32 mask = routine == kSwingA ? kSwingBitA : kSwingBitB;
    poke16(kRec + FLAG_SWING_STARTED, 0);
    poke16(kRec + FLAG_SWING_SEEN, 1);
    poke32(kModuleFlags, mask);
    stub(kAngleStep, [mask](u32) { g::wr32(kModuleFlags, g::rd32(kModuleFlags) | mask); });
    run_swing(routine);
    EXPECT_EQ(count(kSoundRequest), 1) << std::hex << routine;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kAngleStep, kAttachedPose, kSoundCodePick, kSoundRequest}));
    EXPECT_EQ(peek16(kRec + FLAG_SWING_SEEN), 1u);
    TearDown();
  }
}

TEST_F(FlagSwingsTest, ModeLimitsAndSound) {
  struct Case {
    u32 routine;
    u32 flags;
    u16 seen;
    u16 sound_on;
    u32 mode;
    int sounds;
    u16 seen_after;
  } cases[] = {
      {kSwingA, 0x80000000u, 0, 1, 1, 2, 1},  // first sighting: before and after the step
      {kSwingA, 0x80000000u, 1, 1, 1, 0, 1}, {kSwingA, 0x40000000u, 1, 1, 2, 0, 0},  // the other routine's bit
      {kSwingA, 0x80000000u, 0, 0, 1, 0, 1},                                         // sounds off: the edge is consumed
      {kSwingB, 0x40000000u, 0, 1, 1, 1, 1},                                         // one check only
      {kSwingB, 0x80000000u, 0, 1, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kModuleFlags, c.flags);
    poke16(kRec + FLAG_SWING_SEEN, c.seen);
    poke16(kSet + 4, c.sound_on);
    run_swing(c.routine);
    const auto step = calls_of(kAngleStep);
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].a[0], kRec + OBJ_LOCAL_ANGLE_Y);
    EXPECT_EQ(step[0].a[1], kRec + FLAG_SWING_RATE);
    EXPECT_EQ(step[0].a[2], c.routine == kSwingA ? 0xBC72u : 0xFC72u);
    EXPECT_EQ(step[0].a[3], c.routine == kSwingA ? 0x8000u : 0xC000u);
    EXPECT_EQ(g::rd32(step[0].sp + 16), c.mode);
    ASSERT_EQ(count(kAttachedPose), 1);
    EXPECT_EQ(calls_of(kAttachedPose)[0].a[0], kRec);
    const auto req = calls_of(kSoundRequest);
    ASSERT_EQ(int(req.size()), c.sounds);
    for (const auto& r : req) {
      EXPECT_EQ(r.a[0], 0xFFFF8123u);  // the picked code, sign-extended
      EXPECT_EQ(r.a[1], kRec + OBJ_WORLD_POS);
      EXPECT_EQ(r.a[2], 0u);
      EXPECT_EQ(r.a[3], 0u);
    }
    for (const auto& p : calls_of(kSoundCodePick)) EXPECT_EQ(p.a[0], 74u);
    if (c.sounds == 2) {
      const auto order = called_addrs();
      EXPECT_EQ(order, (std::vector<u32>{kSoundCodePick, kSoundRequest, kAngleStep, kAttachedPose, kSoundCodePick,
                                         kSoundRequest}));
    }
    EXPECT_EQ(peek16(kRec + FLAG_SWING_SEEN), c.seen_after);
    TearDown();
  }
}

TEST_F(FlagSwingsTest, FlagSetters) {
  struct Case {
    std::vector<u32> routines;
    u32 before, after;
  } cases[] = {
      {{kSetA, kSetB}, 0x00000001u, 0xC0000001u},
      {{kSetA, kSetB, kClearA}, 0, 0x40000000u},
      {{kClearB}, 0xFFFFFFFFu, 0xBFFFFFFFu},
      {{kClearA}, 0xFFFFFFFFu, 0x7FFFFFFFu},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kModuleFlags, c.before);
    for (u32 r : c.routines) ASSERT_TRUE(run(r));
    EXPECT_EQ(peek32(kModuleFlags), c.after);
    TearDown();
  }
}

}  // namespace
