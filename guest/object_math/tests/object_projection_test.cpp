// An object or part seen from a given eye: the selectors, the constant set
// and the position that the part selector picks, the unsigned negated
// angles, the screen point and its results (nothing written for -2); and
// the copy of an object's or part's position.
#include <gtest/gtest.h>

#include "guest/object_math/tests/object_math_test.h"

using namespace object_math_test;

namespace {

constexpr u32 kEye = 0x80500000u, kAngles = 0x80500010u, kScreen = 0x80500050u, kCopy = 0x80500060u;
// An identity element of 0x4000 times 2^-13 is 2, so a part's view is twice the difference.
constexpr u32 kQ13 = 0x39000000u;  // 2^-13
constexpr u32 kF128 = 0x43000000u;

// Selectors naming the wrong record, position field or constant set give a different screen point,
// since the records and both constant sets hold distinct values.
class ObjectEyeProjectionTest : public ObjectMathTest {
 protected:
  void SetUp() override {
    ObjectMathTest::SetUp();
    parts_pool();
    // A whole object: view = difference; a part: view = 2 x difference.
    poke32(kObjEyeScale, kQ14);
    poke32(kObjEyeFactor, kF256);
    poke32(kObjEyeLimit, kF1000);
    poke32(kPartEyeScale, kQ13);
    poke32(kPartEyeFactor, kF128);
    poke32(kPartEyeLimit, kF1000);
    put3(rec(10) + OBJ_WORLD_POS, {100, 50, -400});
    // A decoy: reading this field for a whole object would give 1, 2, 3 instead of the world
    // position above.
    put3(rec(10) + PART_POS, {1, 2, 3});
    put3(rec(11) + PART_POS, {100, 50, -400});
    // Used when selector -1 with part 0 picks the current record, part 11: the world position and
    // the first constants apply, so x is 320 + (-1000 x 256 / -400) = 960.
    put3(rec(11) + OBJ_WORLD_POS, {-1000, 0, -400});
    // Doubled to -2000 and -800, with factor 128, this gives 320 + 320 = 640, the first column
    // past the right edge.
    put3(rec(13) + PART_POS, {-1000, 0, -400});
    put3(rec(14) + OBJ_WORLD_POS, {0, 0, -199});
    put3(rec(30) + OBJ_WORLD_POS, {0, 0, -200});
    // 1000 x 256 / -200 = -1280, whose size passes the limit of 1000.
    put3(rec(0) + OBJ_WORLD_POS, {1000, 0, -200});
    rotation_writes(kIdentity);
    fill(kScreen, 8, 0xCC);
  }
  s32 project(s32 object, s32 part, const vec3& eye) {
    put3(kEye, eye);
    g::r(g::A0, u32(object));
    g::r(g::A1, u32(part));
    g::r(g::A2, kEye);
    g::r(g::A3, kAngles);
    // The fifth argument goes on the stack, above the 16 bytes the calling convention reserves for
    // a0 to a3.
    poke32(g::r(g::SP) + 16, kScreen);
    EXPECT_TRUE(run(kObjectEyeProject));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
};

}  // namespace

// First case traced: x = 320 + 100 x 256 / -400 = 256, y = 240 - 50 x 256 / -400 = 272. The 24-bit
// case expects the same point, because taking 0x01000000 from z leaves its low 24 bits unchanged.
TEST_F(ObjectEyeProjectionTest, ScreenPointsOfObjectsAndPartsForAnEye) {
  struct Case {
    const char* what;
    s32 object, part;
    vec3 eye;
    s32 result, sx, sy;
  } cases[] = {
      {"an object, first constants", 10, 0, {0, 0, 0}, 0, 256, 272},
      {"a part, second constants", 10, 3, {0, 0, 0}, 0, 288, 256},
      {"the eye's position counts", 10, 0, {-100, 50, -200}, 0, 64, 240},
      {"a 24-bit difference", 10, 0, {0, 0, 0x01000000}, 0, 256, 272},
      {"the current part's own position", -1, 0, {0, 0, 0}, -1, 960, 240},
      {"off the right edge", 10, 5, {0, 0, 0}, -1, 640, 240},
      {"z -200 is projected", 30, 0, {0, 0, 0}, 0, 320, 240},
      {"z -199 is too near", 14, 0, {0, 0, 0}, -2, 0, 0},
      {"beyond the limit", 0, 0, {0, 0, 0}, -2, 0, 0},
      {"no such part", 10, 7, {0, 0, 0}, -2, 0, 0},
      {"no object", 20, 0, {0, 0, 0}, -2, 0, 0},
  };
  for (const auto& c : cases) {
    // Refills the screen words with 0xCC, so a point written by an earlier case can't hide a stray
    // write.
    SetUp();
    EXPECT_EQ(project(c.object, c.part, c.eye), c.result) << c.what;
    if (c.result == -2) {
      EXPECT_EQ(peek32(kScreen), 0xCCCCCCCCu) << c.what;
      EXPECT_EQ(peek32(kScreen + 4), 0xCCCCCCCCu) << c.what;
    } else {
      EXPECT_EQ(s32(peek32(kScreen)), c.sx) << c.what;
      EXPECT_EQ(s32(peek32(kScreen + 4)), c.sy) << c.what;
    }
    TearDown();
  }
}

TEST_F(ObjectEyeProjectionTest, TheMatrixIsThatOfTheNegatedAnglesAsUnsignedHalfwords) {
  poke16(kAngles, 0x0001);
  poke16(kAngles + 2, 0x8000);
  poke16(kAngles + 4, 0xFFFF);
  project(10, 0, {0, 0, 0});
  ASSERT_EQ(rotations.size(), 1u);
  // Negated in 16 bits and zero-extended: 1 becomes 0xFFFF, 0x8000 stays itself and 0xFFFF becomes
  // 1. The matrix lies 16 bytes into a 56-byte frame.
  EXPECT_EQ(rotations[0], (std::array<u32, 4>{0xFFFF, 0x8000, 0x0001, kStackTop - 56 + 16}));
  // Selectors that name nothing build no matrix.
  project(10, 7, {0, 0, 0});
  EXPECT_EQ(rotations.size(), 1u);
}

TEST_F(ObjectEyeProjectionTest, ThePositionOfAnObjectOrPart) {
  struct Case {
    s32 object, part, result;
    vec3 want;
  } cases[] = {
      {10, 0, 0, {100, 50, -400}},
      {10, 3, 0, {100, 50, -400}},
      {-1, 0, 0, {-1000, 0, -400}},
      {10, 5, 0, {-1000, 0, -400}},
      {10, 7, -2, {-0x33333334, -0x33333334, -0x33333334}},
  };
  for (const auto& c : cases) {
    SetUp();
    // SetUp doesn't touch these words; the -2 case expects them still 0xCCCCCCCC, which is
    // -0x33333334 as a signed word.
    fill(kCopy, 12, 0xCC);
    g::r(g::A0, u32(c.object));
    g::r(g::A1, u32(c.part));
    g::r(g::A2, kCopy);
    ASSERT_TRUE(run(kObjectPosition));
    EXPECT_EQ(g::rs(g::V0), c.result) << c.object << "/" << c.part;
    EXPECT_EQ(get3(kCopy), c.want) << c.object << "/" << c.part;
    TearDown();
  }
}
