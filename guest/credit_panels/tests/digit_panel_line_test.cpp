// The digit panel line: layouts by low and high value, limits, alignment
// (with truncation toward zero), the panels and the digit block drawn in
// order, and the measured box.
#include <gtest/gtest.h>

#include "guest/credit_panels/tests/credit_test.h"

using namespace credit_panels;

namespace {

constexpr u32 kPanelTable = 0x8011A114u;

// Line entries: lead, kind, trail; panel k's width (the real width routine
// reads it from the panel table).
constexpr s16 kEntries[7][3] = {{7, 10, 9}, {1, 11, 0}, {0, 12, 1}, {2, 13, 0}, {1, 14, 3}, {0, 15, 2}, {3, 16, 1}};
constexpr s16 kWidths[7] = {5, 4, 3, 6, 2, 7, 1};  // kinds 10-16

class DigitPanelLineTest : public CreditTest {
 protected:
  void SetUp() override {
    CreditTest::SetUp();
    for (u32 e = 0; e < 7; ++e)
      for (u32 i = 0; i < 3; ++i) poke16(kLineEntries + 6 * e + 2 * i, u16(kEntries[e][i]));
    for (u32 k = 0; k < 7; ++k) poke16(kPanelTable + 12 * (10 + k) + 8, u16(kWidths[k]));
    record(kPanelDraw);
    record(kDigitBlock);
  }
  bool draw(s32 anchor, s32 row, s32 low, s32 high, s32 code) {
    g::r(g::A0, u32(anchor));
    g::r(g::A1, u32(row));
    g::r(g::A2, u32(low));
    g::r(g::A3, u32(high));
    poke32(kStackTop + 16, u32(code));
    return run(kDigitLine);
  }
  // Column and width of the box.
  std::pair<s32, s32> measure(s32 anchor, s32 low, s32 high, s32 code) {
    constexpr u32 kCol = 0x80400000u, kWidth = 0x80400004u;
    poke32(kCol, 0xAAAAAAAAu);
    poke32(kWidth, 0xBBBBBBBBu);
    poke32(0x80400008u, 0xCCCCCCCCu);
    g::r(g::A0, u32(anchor));
    g::r(g::A1, u32(low));
    g::r(g::A2, u32(high));
    g::r(g::A3, u32(code));
    poke32(kStackTop + 16, kCol);
    poke32(kStackTop + 20, kWidth);
    EXPECT_TRUE(run(kMeasureLine));
    EXPECT_EQ(peek32(0x80400008u), 0xCCCCCCCCu);
    return {s32(peek32(kCol)), s32(peek32(kWidth))};
  }
  static arg_record panel(s32 col, s32 row, u32 kind) { return {kPanelDraw, u32(col), u32(row), kind, 0, 0}; }
  static arg_record digit(s32 col, s32 row, u32 n) { return {kDigitBlock, u32(col), u32(row), n, 0, 0}; }
  // The calls without the stack word (none of them takes a fifth argument).
  std::vector<arg_record> drawing() const {
    std::vector<arg_record> v = recorded;
    for (auto& r : v) r.a3 = r.a4 = 0;
    return v;
  }
};

}  // namespace

TEST_F(DigitPanelLineTest, EachLayoutDrawsItsPanelsAroundTheDigit) {
  struct Case {
    s32 anchor, low, high, code;
    s32 result;
    std::vector<arg_record> calls;
  } cases[] = {
      // Entries 1 and 6, width 12, centred: starts at 14.
      {20, 0, 1, 1, 19, {panel(15, 9, 11), digit(19, 8, 1), panel(24, 9, 16)}},
      // Entries 1, 3, 4, width 21: 21 / 2 = 10.
      {20, 0, 5, 1, 15, {panel(11, 9, 11), digit(15, 8, 5), panel(19, 9, 13), panel(26, 9, 14)}},
      // High 10 taken as 9, 9 kept; low -1 taken as 0: the same entries.
      {20, 0, 10, 1, 15, {panel(11, 9, 11), digit(15, 8, 9), panel(19, 9, 13), panel(26, 9, 14)}},
      {20, 0, 9, 1, 15, {panel(11, 9, 11), digit(15, 8, 9), panel(19, 9, 13), panel(26, 9, 14)}},
      {20, -1, 5, 1, 15, {panel(11, 9, 11), digit(15, 8, 5), panel(19, 9, 13), panel(26, 9, 14)}},
      // Entries 1, 2, 3, width 19, ending before the anchor.
      {20, 4, 5, 2, 6, {panel(2, 9, 11), digit(6, 8, 1), panel(8, 9, 12), panel(14, 9, 13)}},
      // Entries 5, 2, 3, 4 from the anchor; the fourth's trail gap moves nothing.
      {20, 2, 7, 0, 29, {panel(20, 9, 15), digit(29, 8, 5), panel(31, 9, 12), panel(37, 9, 13), panel(44, 9, 14)}},
      // Low -2 taken as 0, high 12 as 9; alignment code 3 starts at the anchor.
      {20, -2, 12, 3, 25, {panel(21, 9, 11), digit(25, 8, 9), panel(29, 9, 13), panel(36, 9, 14)}},
      // No digit: entry 0's panel alone, its gaps unused.
      {20, 3, 3, 1, -1, {panel(18, 9, 10)}},
      {20, 0, -1, 2, -1, {panel(15, 9, 10)}},
      {20, 14, 12, 0, -1, {panel(20, 9, 10)}},
      {20, 9, 40, 4, -1, {panel(20, 9, 10)}},
      {20, 10, 10, 1, -1, {panel(18, 9, 10)}},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(draw(c.anchor, 9, c.low, c.high, c.code));
    EXPECT_EQ(g::rs(g::V0), c.result) << c.low << " " << c.high;
    EXPECT_EQ(drawing(), c.calls) << c.low << " " << c.high;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DigitPanelLineTest, AlignmentDividesTowardZero) {
  struct Case {
    s16 width;
    s32 code, col;
  } cases[] = {{15, 1, 13}, {15, 2, 5}, {15, 0, 20}, {15, 3, 20}, {-5, 1, 22}, {-5, 2, 25}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kPanelTable + 12 * 10 + 8, u16(c.width));
    ASSERT_TRUE(draw(20, 4, 5, 5, c.code));
    EXPECT_EQ(drawing(), (std::vector<arg_record>{panel(c.col, 4, 10)})) << c.width << " " << c.code;
    EXPECT_EQ(measure(20, 5, 5, c.code), (std::pair<s32, s32>{c.col, c.width}));
    TearDown();
  }
}

TEST_F(DigitPanelLineTest, TheBoxEndsWithTheLastPanelAndStartsAtTheSmallerGap) {
  struct Case {
    s32 low, high, code;
    std::pair<s32, s32> box;
  } cases[] = {
      {0, 1, 1, {15, 10}},    // lead 1, trail 1: one column in on each side
      {0, 5, 1, {11, 17}},    // lead 1, trail 3
      {4, 5, 2, {1, 19}},     // lead 1, trail 0: one column before the first panel
      {2, 7, 0, {20, 26}},    // lead 0, trail 3
      {-2, 12, 3, {21, 17}},  // limits as in drawing
      {3, 3, 1, {18, 5}},     // entry 0 alone
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(measure(20, c.low, c.high, c.code), c.box) << c.low << " " << c.high;
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // A larger lead gap than the last trail gap starts the box before the
  // first panel by the difference.
  SetUp();
  poke16(kLineEntries + 6 * 1, 2);  // entry 1 lead 2; entry 6 trail 1
  EXPECT_EQ(measure(20, 0, 1, 0), (std::pair<s32, s32>{21, 11}));
  ASSERT_TRUE(draw(20, 9, 0, 1, 0));
  EXPECT_EQ(drawing().front(), panel(22, 9, 11));
}
