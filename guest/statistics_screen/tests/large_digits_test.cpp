// Seven-place numbers in large and medium digits (blank leading places,
// inner zeros, values wider than seven digits) and the nine-mark row.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {

class LargeDigitsTest : public ScreenTest {
 protected:
  // Expected blocks: digits of v from the units leftwards, blank past the
  // highest non-zero digit (the units always drawn).
  static std::vector<blk> digits(u32 col, u32 row, s32 v, u32 first, u32 per, u32 h) {
    std::vector<blk> out;
    out.push_back(tb(col + 12, row, first + per * u32(v % 10), 2, h));
    v /= 10;
    for (u32 k = 1; k < 7; ++k) {
      out.push_back(v == 0 ? fillb(col + 12 - 2 * k, row, 112, 2, h)
                           : tb(col + 12 - 2 * k, row, first + per * u32(v % 10), 2, h));
      v /= 10;
    }
    return out;
  }
};

}  // namespace

TEST_F(LargeDigitsTest, NumbersAreRightAlignedWithBlankLeadingPlaces) {
  for (s32 v : {0, 1005, 1000000, 12345678}) {
    for (int medium = 0; medium < 2; ++medium) {
      blocks.clear();
      g::r(g::A0, 4);
      g::r(g::A1, 20);
      g::r(g::A2, u32(v));
      g::r(g::S4, 0x4444);
      ASSERT_TRUE(run(medium ? kMediumNumber : kLargeNumber));
      EXPECT_EQ(blocks, medium ? digits(4, 20, v, 71, 4, 2) : digits(4, 20, v, 11, 6, 3)) << v;
      EXPECT_EQ(g::r(g::S4), 0x4444u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
    }
  }
  // 1005: units 5, 0, 0, 1, then three blank areas.
  blocks.clear();
  g::r(g::A0, 0);
  g::r(g::A1, 0);
  g::r(g::A2, 1005);
  ASSERT_TRUE(run(kLargeNumber));
  EXPECT_EQ(blocks[1], tb(10, 0, 11, 2, 3));
  EXPECT_EQ(blocks[3], tb(6, 0, 17, 2, 3));
  EXPECT_EQ(blocks[4], fillb(4, 0, 112, 2, 3));
}

TEST_F(LargeDigitsTest, MarkRowFollowsTheMask) {
  struct Case {
    u32 mask;
    std::vector<u32> entries;
  } cases[] = {{0x1FF, {795, 796, 797, 798, 799, 800, 801, 802, 803}},
               {0, {804, 805, 806, 804, 805, 806, 804, 805, 806}},
               {0x100, {795, 805, 806, 804, 805, 806, 804, 805, 806}},
               {0xE01, {804, 805, 806, 804, 805, 806, 804, 805, 803}}};
  for (const auto& c : cases) {
    blocks.clear();
    g::r(g::A0, 30);
    g::r(g::A1, 7);
    g::r(g::A2, c.mask);
    ASSERT_TRUE(run(kMarkRow));
    ASSERT_EQ(blocks.size(), 9u);
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(blocks[k], tb(30 + k, 7, c.entries[k], 1, 1)) << c.mask << " " << k;
  }
}
