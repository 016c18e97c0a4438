// The angle blend: only link-fed records, halfway toward the kept angles
// while the link frame is fresh, and the angles kept for the next call.
#include <gtest/gtest.h>

#include "guest/placement_steps/placement_steps.h"
#include "guest/testing/routine_test.h"

using namespace placement_steps;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 2u;

class AngleBlendTest : public GuestRoutineTest {};

TEST_F(AngleBlendTest, BlendAndKeep) {
  struct blend_case {
    u32 state;
    u32 fresh;
    std::vector<s16> angles;
    std::vector<s32> refs;
    std::vector<s16> angles_end;
  };
  const blend_case cases[] = {
      // Not link-fed: nothing read or written, no test.
      {0x7FFFFFFFu, 1, {10, 20, 30}, {0, 0, 0}, {10, 20, 30}},
      // Link test 0: the angles stay and are kept.
      {0x80000000u, 0, {10, 20, 30}, {0, 0, 0}, {10, 20, 30}},
      // Plain signed averages, halved toward zero.
      {0x80000000u, 1, {0x7FF0, -3, 9}, {s32(0xFFFF8010u), 0, 0x00010004}, {0, -1, 6}},
      // Only the low halfword of a reference word counts.
      {0x80000000u, 1, {100, -100, 0}, {0x12340064, s32(0xABCDFF9Cu), 0x7FFF0000}, {100, -100, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, c.state);
    for (u32 j = 0; j < 3; ++j) {
      poke16(kRec + OBJ_LOCAL_ANGLES + 2 * j, u16(c.angles[j]));
      poke32(kRec + PLACED_REF_ANGLES + 4 * j, u32(c.refs[j]));
    }
    stub_ret(kAgeDropped, c.fresh);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x1234);
    ASSERT_TRUE(run(kAngleBlend));
    const bool fed = (c.state & OBJF_LINK_FED) != 0;
    EXPECT_EQ(count(kAgeDropped), fed ? 1 : 0);
    for (u32 j = 0; j < 3; ++j) {
      EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLES + 2 * j)), c.angles_end[j]) << j;
      EXPECT_EQ(s32(peek32(kRec + PLACED_REF_ANGLES + 4 * j)), fed ? s32(c.angles_end[j]) : c.refs[j]) << j;
    }
    EXPECT_EQ(g::r(g::S0), 0x1234u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
