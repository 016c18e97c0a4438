// The condition evaluator over the flags byte through the arm table, and the
// return stack's push and pop.
#include <gtest/gtest.h>

#include "guest/object_scripts/object_scripts.h"
#include "guest/testing/routine_test.h"

using namespace object_scripts;

namespace {

constexpr u32 kBody = 0x802F4DC8u + 696u * 2u;
// Arm entries in memory order: LE GT LT GE MI PL VS VC EQ NE CS CC LS HI F T.
constexpr u32 kArms[16] = {0x800B7258u, 0x800B726Cu, 0x800B729Cu, 0x800B72BCu, 0x800B72D4u, 0x800B72DCu,
                           0x800B72E4u, 0x800B72ECu, 0x800B72F4u, 0x800B72FCu, 0x800B7304u, 0x800B730Cu,
                           0x800B7314u, 0x800B731Cu, 0x800B732Cu, 0x800B7334u};
enum { LE, GT, LT, GE, MI, PL, VS, VC, EQ, NE, CS, CC, LS, HI, F, T };

class ConditionsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // A table that maps code k to the arm of index 15 - k, so that a code
    // reaching the arm of its own number would show.
    for (u32 k = 0; k < 16; ++k) poke32(kConditionArms + 4 * k, kArms[15 - k]);
  }
  u32 test(u32 code, u8 flags) {
    poke8(kBody + in_block(OBJ_SCRIPT_CC), flags);
    g::r(g::A0, code);
    g::r(g::A1, kBody);
    EXPECT_TRUE(run(kCondition));
    return g::r(g::V0);
  }
  u32 arm(int a, u8 flags) { return test(15u - u32(a), flags); }
};

TEST_F(ConditionsTest, AllSixteenArmsOverEveryFlagsByte) {
  for (u32 f = 0; f < 256; ++f) {
    const bool c = f & 1, v = f & 2, z = f & 4, n = f & 8;
    const bool expect[16] = {z || (n != v), !z && n == v, n != v, n == v, n, !n, v, !v, z, !z, c, !c,
                             c || z,        !c && !z,     false,  true};
    for (int a = 0; a < 16; ++a) EXPECT_EQ(arm(a, u8(f)), expect[a] ? 1u : 0u) << "arm " << a << " flags " << f;
  }
}

TEST_F(ConditionsTest, CodesOutsideTheTableGiveZero) {
  for (u32 code : {16u, 0xFFFFFFFFu, 0x80000000u}) EXPECT_EQ(test(code, 0x04), 0u);
}

TEST_F(ConditionsTest, PushDropsTheFifthAndPopEmptiesTheStack) {
  fill(kBody + in_block(OBJ_SCRIPT_STACK) - 4, 4, 0x5A);
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 0);
  for (u32 w = 1; w <= 5; ++w) {
    g::r(g::A0, w * 0x11111111u);
    g::r(g::A1, kBody);
    ASSERT_TRUE(run(kPush));
    EXPECT_EQ(g::r(g::V0), w);
  }
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 4);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_STACK) - 4), 0x5A5A5A5Au);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_CC)), 0);  // the byte after the depth
  for (u32 w : {0x44444444u, 0x33333333u, 0x22222222u, 0x11111111u, 0u}) {
    g::r(g::A0, kBody);
    ASSERT_TRUE(run(kPop));
    EXPECT_EQ(g::r(g::V0), w);
  }
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 0);
}

TEST_F(ConditionsTest, EmptyRoutinesChangeNothing) {
  for (u32 r : {0x800B7204u, 0x800B720Cu}) {
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(r));
    EXPECT_EQ(g::r(g::V0), 0x1234u);
  }
}

}  // namespace
