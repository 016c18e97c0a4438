// The aim start routines and the aim per-frame routine: the end mirror, the
// aim-target search along the object pool's list, and the aimed evaluation.
#include <gtest/gtest.h>

#include "guest/record_behaviours/tests/aim_pool.h"

using namespace record_behaviours;

// Runs both aim start routines on planted objects and checks the id, the frame and the slot passed
// to the setup call. The third row repeats the idle routine with only flag 0x2 set and still
// expects slot 1, so the flag chooses the slot and not the routine.
TEST_F(AimTest, StartKeepsIdFrameAndEndPoseInTheRecordsSlot) {
  struct row {
    u32 routine, field, control, slot;
  };
  for (const row& r :
       {row{kAimStartIdle, PR_IDLE_OBJECT, 0, 0}, row{kAimStartSegment, PR_SEGMENT_OBJECT, 0xFFFFFFFFu, 1},
        row{kAimStartIdle, PR_IDLE_OBJECT, 0x2, 1}}) {
    SetUp();
    const u32 obj = 0x80480000u, id_at = 0x80490010u;
    poke32(R + r.field, obj);
    // The object holds a pointer to the id here, not the id itself. The frame is the low halfword
    // of the next word, so 0x7777FF9C gives 0xFF9C, which is -100.
    poke32(obj + 4, id_at);
    poke16(id_at, 0xFFF5);
    poke32(obj + 8, 0x7777FF9Cu);
    poke32(R + PR_FLAGS, r.control);
    stub(kAimSetupB);
    g::r(g::A0, R);
    ASSERT_TRUE(run(r.routine));
    EXPECT_EQ(peek16(R + PR_AIM_ID), 0xFFF5);
    EXPECT_EQ(s16(peek16(R + PR_AIM_FRAME)), -100);
    const auto c = calls_of(kAimSetupB);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].a[0], R + 224);
    EXPECT_EQ(c[0].a[1], r.slot);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AimTest, PerFrameSearchesTheTargetAndEvaluatesAimed) {
  std::vector<search_case> cases = search_cases();
  for (const search_case& c : pool_end_cases()) cases.push_back(c);
  for (const search_case& c : cases) {
    SetUp();
    arrange(c);
    // Both frames are negative halfwords that must arrive sign-extended: -3 as 0xFFFFFFFD in a0,
    // -16 as 0xFFFFFFF0 in the first stack word.
    poke16(R + PR_TRACK_POS, 0xFFFD);
    poke16(R + PR_AIM_FRAME, 0xFFF0);
    poke32(R + PR_STATE, kStateEndBit);
    poke32(R + PR_FLAGS, kSecondSetBit);
    u32 mirror_at_lookup = 0;
    // The flags are sampled inside the stub because their value after the run could not show
    // whether the mirror came before the lookup.
    stub(kFindBody, [&](u32) {
      mirror_at_lookup = g::rd32(R + PR_FLAGS);
      g::r(g::V0, c.block);
    });
    g::r(g::A0, R);
    ASSERT_TRUE(run(kAimFrame));
    EXPECT_EQ(mirror_at_lookup, kSecondSetBit | kAtEndBit) << c.name;  // the mirror comes first
    EXPECT_EQ(calls_of(kFindBody)[0].a[0], 0xFFFFFF80u);
    const auto looked = calls_of(kFindObject);
    ASSERT_EQ(looked.size(), c.link_looked_up ? 1u : 0u) << c.name;
    if (c.link_looked_up) {
      EXPECT_EQ(looked[0].a[0], u32(s32(c.link))) << c.name;
    }
    const auto ev = calls_of(kTrackPoseB);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].a[0], 0xFFFFFFFDu);
    EXPECT_EQ(ev[0].a[1], R + 224);
    EXPECT_EQ(ev[0].a[2], 1u);
    EXPECT_EQ(ev[0].a[3], u32(c.target)) << c.name;
    EXPECT_EQ(stack_[0], 0xFFFFFFF0u);
    EXPECT_EQ(stack_[1], R);
    EXPECT_EQ(stack_[2], R + 12);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
