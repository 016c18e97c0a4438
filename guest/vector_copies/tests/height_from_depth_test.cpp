// The point copy whose y is derived from its z.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kCopy = 0x800DC9F8u;
constexpr u32 kScale = 0x802C18A8u;
constexpr u32 kSrc = 0x80100000u, kDst = 0x80100100u;

class HeightFromDepthTest : public GuestRoutineTest {};

TEST_F(HeightFromDepthTest, CopiesXAndZAndDerivesY) {
  struct copy_case {
    float scale;
    s32 z;
    s32 y;  // the destination's y
    u32 v0;
  };
  const copy_case cases[] = {
      {0.25f, 0, 0, 0},                     // z = 0: 0, not the scaled value
      {0.25f, -5, 0, u32(-5)},              // negative z: 0
      {0.25f, 1, 0, 0x10000u},              // 0.25 truncated
      {0.25f, 10, 2, 0x10000u},             // 2.5 truncated toward zero
      {-0.75f, 3, -2, 0x10000u},            // -2.25 truncated toward zero
      {0.25f, 0x40000, 0x10000, 0x10000u},  // the limit itself is scaled
      {0.25f, 0x40001, 0x10900, 0x10900u},  // above it: the fixed height
      {8.0f, 0x40001, 0x10900, 0x10900u},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kScale, c.scale);
    poke32(kSrc, 0x12345678u);
    poke32(kSrc + 4, 0x0BADBEEFu);
    poke32(kSrc + 8, u32(c.z));
    poke32(kDst + 12, 0xCAFEF00Du);
    g::r(g::A1, kSrc);
    g::r(g::A2, kDst);
    ASSERT_TRUE(run(kCopy));
    EXPECT_EQ(peek32(kDst), 0x12345678u) << c.z;
    EXPECT_EQ(s32(peek32(kDst + 4)), c.y) << c.z;
    EXPECT_EQ(s32(peek32(kDst + 8)), c.z);
    EXPECT_EQ(peek32(kDst + 12), 0xCAFEF00Du);
    EXPECT_EQ(peek32(kSrc + 4), 0x0BADBEEFu);  // the source is left alone
    EXPECT_EQ(g::r(g::V0), c.v0) << c.z;
    TearDown();
  }
}

TEST_F(HeightFromDepthTest, InPlaceChangesOnlyY) {
  pokef(kScale, 0.5f);
  poke32(kSrc, 7);
  poke32(kSrc + 4, 99);
  poke32(kSrc + 8, 12);
  g::r(g::A1, kSrc);
  g::r(g::A2, kSrc);
  ASSERT_TRUE(run(kCopy));
  EXPECT_EQ(peek32(kSrc), 7u);
  EXPECT_EQ(peek32(kSrc + 4), 6u);
  EXPECT_EQ(peek32(kSrc + 8), 12u);
}

}  // namespace
