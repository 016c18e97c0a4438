// Name characters to codes and back through the character map.
#include <gtest/gtest.h>

#include "guest/rankings/tests/ranking_test.h"

using namespace rankings;

class NameCodesTest : public RankTest {};

TEST_F(NameCodesTest, EncodesByTheFirstOfThirtyMapBytes) {
  map_chars();
  poke8(kCharMap + 20, 'C');  // 'C' stands twice: the lower code wins
  struct Case {
    u32 a0, code;
  } cases[] = {{'A', 0}, {'C', 2}, {'?', 29}, {0x100 + 'B', 1}, {'_', 30}, {'#', 30}, {'z', 30}};
  for (const auto& c : cases) {
    g::r(g::A0, c.a0);
    ASSERT_TRUE(run(kCodeOf));
    EXPECT_EQ(g::r(g::V0), c.code) << c.a0;
  }
}

TEST_F(NameCodesTest, ThePassThatFindsTheCharacterIsChargedUpToItsTest) {
  // Estimated words (the range is all the layout gives): 4 before the walk,
  // 6 a pass that finds nothing, 4 of the pass that finds the character (its
  // read and test), the result's move and the return's 2.
  map_chars();
  struct Case {
    u32 a0;
    s32 words;
  } cases[] = {{'A', 4 + 4 + 3}, {'B', 4 + 6 + 4 + 3}, {'?', 4 + 29 * 6 + 4 + 3}, {'#', 4 + 30 * 6 + 3}};
  for (const auto& c : cases) {
    g::r(g::A0, c.a0);
    EXPECT_EQ(spent(kCodeOf), cost(c.words)) << c.a0;
  }
}

TEST_F(NameCodesTest, DecodesTheLowFiveBitsOfTheCode) {
  map_chars();
  struct Case {
    u32 a0;
    u8 ch;
  } cases[] = {{0, 'A'}, {25, 'Z'}, {30, '_'}, {31, '#'}, {32, 'A'}, {64 + 3, 'D'}, {0xFFFFFFE1u, 'B'}};
  for (const auto& c : cases) {
    g::r(g::A0, c.a0);
    ASSERT_TRUE(run(kCharOf));
    EXPECT_EQ(g::r(g::V0), c.ch) << c.a0;
  }
}
