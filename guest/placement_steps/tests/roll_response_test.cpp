// The roll response: the movement along the record's x axis (none without a
// previous position), the spring-damper on the z-angle, the truncation and
// the wrap of the new angle.
#include <gtest/gtest.h>

#include "guest/placement_steps/placement_steps.h"
#include "guest/testing/routine_test.h"

using namespace placement_steps;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 2u;

class RollResponseTest : public GuestRoutineTest {};

TEST_F(RollResponseTest, SidewaysMovementDrivesTheRoll) {
  struct roll_case {
    std::vector<s32> pos, prev;
    std::vector<s16> row0;
    float rate;
    s16 z;
    float rate_end;
    u16 z_end;
  };
  // Gains 0.5 and 0.25 (input = dot / 8), spring 0.5, damping 0.25.
  const roll_case cases[] = {
      // Standing still, at rest: nothing changes.
      {{5, 6, 7}, {5, 6, 7}, {1, 0, 0}, 0.0f, 0, 0.0f, 0},
      // A previous position of (0, 0, 0) counts as none.
      {{80, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0.0f, 0, 0.0f, 0},
      // Moved 80 along x with row 0 = (1, 0, 0): input 10, 10 - 2.5 = 7.5, angle 7.
      {{80, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f, 0, 7.5f, 7},
      // A previous position with only x, or only y, not 0 is one: moved 79
      // along x, input 9.875, 9.875 - 2.46875 = 7.40625; moved (80, -1, 0),
      // input 10 as above.
      {{80, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0f, 0, 7.40625f, 7},
      {{80, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.0f, 0, 7.5f, 7},
      // Along y with no y part in row 0: no input.
      {{0, 80, 1}, {0, 0, 1}, {2, 0, 3}, 0.0f, 0, 0.0f, 0},
      // The dot product: 8 * 2 + (-16) * 1 + 24 * 3 = 72: input 9, 9 - 2.25 = 6.75.
      {{8, -16, 25}, {0, 0, 1}, {2, 1, 3}, 0.0f, 0, 6.75f, 6},
      // The spring alone: rate 1, z 2: 1 - (1 + 0.25) = -0.25; 2 - 0.25 -> 1.
      {{5, 6, 7}, {5, 6, 7}, {1, 0, 0}, 1.0f, 2, -0.25f, 1},
      // Toward zero: z 0, rate -0.8: -0.8 - (-0.2) = -0.6 -> 0.
      {{5, 6, 7}, {5, 6, 7}, {1, 0, 0}, -0.8f, 0, -0.6f, 0},
      // The angle wraps: z 0x7FFF, rate 40000: 40000 - (16383.5 + 10000) = 13616.5;
      // 32767 + 13616.5 -> 46383 = 0xB52F.
      {{5, 6, 7}, {5, 6, 7}, {1, 0, 0}, 40000.0f, 0x7FFF, 13616.5f, 0xB52F},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kRollGain1, 0.5f);
    pokef(kRollGain2, 0.25f);
    pokef(kRollSpring, 0.5f);
    pokef(kRollDamp, 0.25f);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + OBJ_WORLD_POS + 4 * j, u32(c.pos[j]));
      poke32(kRec + PLACED_PREV_POS + 4 * j, u32(c.prev[j]));
      poke16(kRec + OBJ_WORLD_MATRIX + 2 * j, u16(c.row0[j]));
    }
    pokef(kRec + PLACED_Z_RATE, c.rate);
    poke16(kRec + OBJ_LOCAL_ANGLES + 4, u16(c.z));
    poke16(kRec + OBJ_LOCAL_ANGLES + 2, 0x5555);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kRollResponse));
    EXPECT_FLOAT_EQ(peekf(kRec + PLACED_Z_RATE), c.rate_end) << c.pos[0] << " " << c.rate;
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 4), c.z_end) << c.pos[0] << " " << c.rate;
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(s32(peek32(kRec + PLACED_PREV_POS + 4 * j)), c.pos[j]);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 2), 0x5555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
