// The seconds display: frames rounded to whole seconds, limited to 99, the
// two digit blocks, and the blanking of its area.
#include "guest/mode_choice/tests/mode_choice_test.h"

using namespace mode_choice;

TEST_F(ModeChoiceTest, SecondsShowRoundedAndLimited) {
  struct Case {
    s32 frames;
    s32 tens, ones;
  } cases[] = {{0, 0, 0},
               {29, 0, 0},
               {30, 0, 1},
               {89, 0, 1},
               {90, 0, 2},
               {900, 1, 5},
               {-1, 0, 0},
               {-5000, 0, 0},
               {5909, 9, 8},
               {5910, 9, 9},
               {5970, 9, 9},
               {100000, 9, 9},
               // The sum n + 30 is a 32-bit word: 0x7FFFFFE1 + 30 = 0x7FFFFFFF, limited to 99;
               // 0x7FFFFFE2 + 30 wraps to -2^31, -2^31 / 60 = -35791394 (truncated), digits
               // -3579139 and -4; 0x7FFFFFFF + 30 = -2147483619, / 60 = -35791393.
               {0x7FFFFFE1, 9, 9},
               {0x7FFFFFE2, -3579139, -4},
               {0x7FFFFFFF, -3579139, -3}};
  for (const auto& c : cases) {
    SetUp();
    record(kTileBlock);
    g::r(g::A0, u32(c.frames));
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kSecondsDigits));
    // (n + 30) / 60, then tens and ones of one divide by 10.
    EXPECT_EQ(kq_n_divides - divides, 2u) << c.frames;
    EXPECT_EQ(five(), (std::vector<std::vector<u32>>{{kTileBlock, 30, 25, u32(2461 + 12 * c.tens), 3, 4},
                                                     {kTileBlock, 33, 25, u32(2461 + 12 * c.ones), 3, 4}}))
        << c.frames;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ModeChoiceTest, SecondsBlankingFillsItsArea) {
  record(kFillTile);
  ASSERT_TRUE(run(kSecondsBlank));
  EXPECT_EQ(five(), (std::vector<std::vector<u32>>{{kFillTile, 30, 25, 32, 6, 4}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
