// The posed part's extra turn: its world matrix times the turn matrix of
// its grandparent record (the record its parent hangs from), on the right.
#include "guest/aiming_parts/tests/aim_test.h"

using namespace aim_test;

namespace {

constexpr u32 kRoutine = 0x800531F0u;
constexpr s32 kGrandIndex = 11;
const u32 kGrand = rec(kGrandIndex);

class PosedPartsTest : public AimTest {};

TEST_F(PosedPartsTest, ExtraTurnByTheGrandparentMatrix) {
  struct turn_case {
    mat9 g;
    mat9 want;
  };
  const turn_case cases[] = {
      // Twice a quarter turn about z: a half turn.
      {kTurnZ, {-0x4000, 0, 0, 0, -0x4000, 0, 0, 0, 0x4000}},
      // Column 0 of G zero: element 0 of every row becomes 0.
      {{0, 0x1000, 0x2000, 0, 0x4000, 0, 0, 0, 0x4000}, {0, 0x4000, 0, 0, -0x1000, -0x2000, 0, 0, 0x4000}},
      // A result of 0x8000 keeps its low 16 bits.
      {{-0x8000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, {0, 0x4000, 0, -0x8000, 0, 0, 0, 0, 0x4000}},
  };
  for (const turn_case& c : cases) {
    SetUp();
    fill(kGrand, 696, 0);
    poke16(kParent + PART_PARENT, kGrandIndex);
    set_mat(kGrand + PART_AIM_MATRIX, c.g);
    run_part(kRoutine);
    EXPECT_EQ(part_mat(), c.want);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].mat, c.want);
  }
}

TEST_F(PosedPartsTest, GrandparentOfAPartOnTheObject) {
  // With the part on the object, the grandparent is the record named by the
  // object's own +98.
  fill(kGrand, 696, 0);
  on_object();
  poke16(kObject + PART_PARENT, kGrandIndex);
  set_mat(kGrand + PART_AIM_MATRIX, kTurnZ);
  run_part(kRoutine);
  EXPECT_EQ(part_mat(), kTurnZ);
}

}  // namespace
