// Panels drawn onto the text layer through the real block routines: striped
// and one-piece images with their special cases, the blanking bit, panels
// with their own routine, the size getters, item symbols and the partial
// drawer's window.
#include <gtest/gtest.h>

#include "guest/screens/tests/screen_test.h"

using namespace screens;

namespace {

constexpr u32 kOwnRoutine = 0x80123450u;

class PanelsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    canary_rows(0, 12);
  }
  void panel(u32 n, u32 routine, u32 first, s16 width, s16 height) {
    const u32 e = panel_entry(n);
    poke32(e, routine);
    poke32(e + 4, first);
    poke16(e + 8, u16(width));
    poke16(e + 10, u16(height));
  }
  bool draw(s32 col, s32 row, u32 word) {
    args(u32(col), u32(row), word);
    return run(0x80009530u);
  }
  // Cells (col + c, row + r) for c < width, r < height hold entries
  // first + r * row_length + c.
  void expect_image(s32 col, s32 row, int first, s32 width, s32 height, s32 row_length) {
    for (s32 r = 0; r < height; ++r)
      for (s32 c = 0; c < width; ++c)
        EXPECT_EQ(entry_at(col + c, row + r), first + r * row_length + c) << "cell " << col + c << "," << row + r;
  }
  void expect_untouched(s32 col, s32 row, s32 width, s32 height) {
    for (s32 r = 0; r < height; ++r)
      for (s32 c = 0; c < width; ++c) EXPECT_EQ(entry_at(col + c, row + r), -1) << col + c << "," << row + r;
  }
};

}  // namespace

TEST_F(PanelsTest, StripedPanelsGoOutInSixteenColumnStripsAndARest) {
  struct Case {
    s16 width;
    std::vector<s32> strips;  // widths, left to right
  } cases[] = {{18, {18}}, {19, {16, 3}}, {35, {16, 16, 3}}, {34, {16, 18}}, {0, {}}, {-3, {}}};
  for (const auto& c : cases) {
    SetUp();
    panel(4, 0, 0x100, c.width, 2);
    ASSERT_TRUE(draw(2, 3, 4));
    s32 col = 2;
    int base = 0x100;
    for (s32 w : c.strips) {
      expect_image(col, 3, base, w, 2, w);
      col += w;
      base += w * 2;
    }
    expect_untouched(col, 3, 40 - col, 2);
    expect_untouched(0, 5, 40, 1);
    TearDown();
  }
}

TEST_F(PanelsTest, PanelNineLeavesAColumnAfterEachStrip) {
  panel(9, 0, 0x200, 40, 1);
  ASSERT_TRUE(draw(0, 1, 9));
  expect_image(0, 1, 0x200, 16, 1, 16);
  EXPECT_EQ(entry_at(16, 1), -1);
  expect_image(17, 1, 0x210, 16, 1, 16);
  EXPECT_EQ(entry_at(33, 1), -1);
  expect_image(34, 1, 0x220, 6, 1, 6);
  EXPECT_EQ(entry_at(40, 1), -1);
}

TEST_F(PanelsTest, TheBlankingBitClearsThePanelsRectangleFirst) {
  // A panel that draws nothing itself shows the blanking alone.
  panel(5, kPanelNone2, 0x300, 3, 2);
  ASSERT_TRUE(draw(4, 6, 0x10005));
  for (s32 r = 6; r < 8; ++r) {
    for (s32 c = 4; c < 7; ++c) EXPECT_EQ(entry_at(c, r), -2);
    EXPECT_EQ(entry_at(3, r), -1);
    EXPECT_EQ(entry_at(7, r), -1);
  }
  // Without the bit nothing is blanked.
  canary_rows(0, 12);
  ASSERT_TRUE(draw(4, 6, 5));
  expect_untouched(4, 6, 3, 2);
  // With the bit, a striped panel is drawn over its blanked rectangle.
  panel(6, 0, 0x300, 2, 1);
  ASSERT_TRUE(draw(0, 9, 0x10006));
  expect_image(0, 9, 0x300, 2, 1, 2);
}

TEST_F(PanelsTest, TextModesChooseTheImagesOfSomeBases) {
  struct Case {
    u32 routine, first;
    s32 mode;
    int drawn;
  } cases[] = {
      {0, 0xB55, 5, 0x391},           {0, 0xB55, 4, 0xB55},
      {kTileBlock, 0xB55, 5, 0xB55},  {kTileBlock, 0xE15, 8, 0xE15},
      {kTileBlock, 0xE15, 0, 0x14D5}, {kTileBlock, 0xE39, 2, 0x14F9},
      {kTileBlock, 0xE9C, 9, 0x155C}, {kTileBlock, 0xED2, 24, 0x1592},
      {0, 0xE15, 0, 0xE15},
  };
  for (const auto& c : cases) {
    SetUp();
    text_mode(c.mode);
    panel(12, c.routine, c.first, 2, 2);
    ASSERT_TRUE(draw(1, 1, 12));
    expect_image(1, 1, c.drawn, 2, 2, 2);
    TearDown();
  }
}

TEST_F(PanelsTest, OnePiecePanelsWithSpecialBases) {
  // 0xA15: 27 columns when the width field is 30, else 32.
  panel(20, kTileBlock, 0xA15, 30, 7);
  ASSERT_TRUE(draw(0, 0, 20));
  expect_image(0, 0, 0xA15, 13, 2, 13);
  expect_image(13, 0, 0xA39, 14, 2, 14);
  EXPECT_EQ(entry_at(27, 0), -1);
  expect_untouched(0, 2, 40, 1);

  panel(21, kTileBlock, 0xA15, 31, 7);
  ASSERT_TRUE(draw(0, 4, 21));
  expect_image(0, 4, 0xA15, 13, 2, 13);
  expect_image(13, 4, 0xA2F, 5, 2, 5);
  expect_image(18, 4, 0xA39, 14, 2, 14);
  EXPECT_EQ(entry_at(32, 4), -1);

  // 0xA7B and 0xA83: the 20 x 2 bar at column + 4, then the 4 x 2 symbol.
  panel(22, kTileBlock, 0xA83, 9, 9);
  ASSERT_TRUE(draw(3, 8, 22));
  expect_image(3, 8, 0xA83, 4, 2, 4);
  expect_image(7, 8, 0xA8B, 20, 2, 20);
  EXPECT_EQ(entry_at(27, 8), -1);
  expect_untouched(0, 10, 40, 1);
}

TEST_F(PanelsTest, PanelThirtyFourGetsItsExtrasOnlyAsAOnePieceImage) {
  panel(34, kTileBlock, 0x40, 3, 3);
  ASSERT_TRUE(draw(5, 2, 34));
  expect_image(5, 2, 0x40, 3, 3, 3);
  for (s32 r = 0; r < 3; ++r) {
    EXPECT_EQ(entry_at(14, 2 + r), 0x1E48);
    EXPECT_EQ(entry_at(13, 2 + r), -1);
  }
  expect_image(15, 2, 0x1E41, 2, 3, 2);

  canary_rows(0, 12);
  panel(34, 0, 0x40, 3, 3);
  ASSERT_TRUE(draw(5, 2, 34));
  expect_image(5, 2, 0x40, 3, 3, 3);
  expect_untouched(14, 2, 3, 3);
}

TEST_F(PanelsTest, APanelWithItsOwnRoutineIsCalledWithColumnRowAndFirst) {
  stub(kOwnRoutine);
  panel(7, kOwnRoutine, 0x1234, 4, 4);
  g::r(g::S3, 0x5150);
  ASSERT_TRUE(draw(11, 12, 7));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kOwnRoutine}));
  EXPECT_EQ(calls()[0].a[0], 11u);
  EXPECT_EQ(calls()[0].a[1], 12u);
  EXPECT_EQ(calls()[0].a[2], 0x1234u);
  expect_untouched(11, 12, 4, 1);
  EXPECT_EQ(g::r(g::S3), 0x5150u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PanelsTest, SizeGettersReadTheSignedFields) {
  panel(3, 0, 0, -2, 0x7FFF);
  panel(0x123, 0, 0, 17, -1);
  struct Case {
    u32 routine, n, v0;
  } cases[] = {{0x800098D0u, 3, 0xFFFFFFFEu},
               {0x800098F0u, 3, 0x7FFFu},
               {0x800098D0u, 0x123, 17},
               {0x800098F0u, 0x123, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    args(c.n);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::r(g::V0), c.v0);
  }
}

TEST_F(PanelsTest, ItemsComeFromOneOfTwoSets) {
  text_mode(7);
  args(2, 3, 0);
  ASSERT_TRUE(run(0x80009910u));
  expect_image(2, 3, 5272, 2, 3, 2);
  text_mode(8);
  args(6, 3, 2);
  ASSERT_TRUE(run(0x80009910u));
  expect_image(6, 3, 3966 + 12, 2, 3, 2);
  EXPECT_EQ(entry_at(8, 3), -1);
}

TEST_F(PanelsTest, ThePartialDrawerShowsAWindowOfOnePiecePanelsOnly) {
  struct Case {
    u32 routine, first;
    s32 mode;
    int drawn;  // first entry of the image, -1: nothing drawn
  } cases[] = {
      {kTileBlock, 0x500, 0, 0x500}, {kTileBlock, 0xE15, 3, 0x14D5}, {kTileBlock, 0xE15, 8, 0xE15}, {0, 0x500, 0, -1},
      {kPanelNone1, 0x500, 0, -1},   {kOwnRoutine, 0x500, 0, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kOwnRoutine);
    text_mode(c.mode);
    panel(40, c.routine, c.first, 10, 2);
    args(1, 4, 40, 3);
    poke32(kStackTop + 16, 5);  // columns 3-7 of the image
    ASSERT_TRUE(run(0x80009974u));
    if (c.drawn < 0) {
      expect_untouched(0, 4, 40, 2);
    } else {
      for (s32 r = 0; r < 2; ++r)
        for (s32 i = 0; i < 5; ++i) EXPECT_EQ(entry_at(1 + i, 4 + r), c.drawn + 3 + r * 10 + i);
      EXPECT_EQ(entry_at(6, 4), -1);
    }
    EXPECT_TRUE(called_addrs().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

using PanelsDeathTest = PanelsTest;

TEST_F(PanelsDeathTest, ARoutineWordThatNamesNoCodeStopsAtTheCoresTrap) {
  panel(0x7777, 0x00001230u, 0, 1, 1);  // far past any real table: still guest memory
  EXPECT_EXIT(draw(0, 0, 0x7777), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

// The four empty panel routines draw nothing and touch no argument: each
// runs its two words, the return and its delay slot.
TEST_F(PanelsTest, EmptyPanelRoutinesOnlyReturn) {
  for (const u32 routine : {0x80009510u, 0x80009518u, 0x80009520u, 0x80009528u}) {
    SetUp();
    g::r(g::A0, 5);
    g::r(g::A1, 6);
    g::r(g::A2, 7);
    EXPECT_EQ(spent(routine), cost(2)) << std::hex << routine;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::A0), 5u);
    EXPECT_EQ(g::r(g::A1), 6u);
    EXPECT_EQ(g::r(g::A2), 7u);
    TearDown();
  }
}
