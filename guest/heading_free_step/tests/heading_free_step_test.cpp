// The heading-free step clears only the heading-turn bit of word +24 before
// the per-object step runs on the same record.
#include <gtest/gtest.h>

#include "guest/object_pool/object_pool.h"
#include "guest/testing/routine_test.h"

namespace {

class HeadingFreeStepTest : public GuestRoutineTest {};

TEST_F(HeadingFreeStepTest, ClearsBit18ThenSteps) {
  struct Case {
    u32 before, after;
  } cases[] = {{0xFFFFFFFFu, 0xFFFBFFFFu}, {0x00040000u, 0}, {0x0002A000u, 0x0002A000u}};
  for (const auto& c : cases) {
    SetUp();
    const u32 rec = object_pool::record(7);
    poke32(rec + 24, c.before);
    u32 seen = 0;
    stub(0x8003DC9Cu, [&](u32) { seen = g::rd32(g::r(g::A0) + 24); });
    g::r(g::A0, rec);
    ASSERT_TRUE(run(0x800DF340u));
    EXPECT_EQ(peek32(rec + 24), c.after);
    EXPECT_EQ(seen, c.after);
    ASSERT_EQ(count(0x8003DC9Cu), 1);
    EXPECT_EQ(calls_of(0x8003DC9Cu)[0].a[0], rec);
    TearDown();
  }
}

}  // namespace
