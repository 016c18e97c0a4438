// The calibration screens: the target's place and attribute per routine, the
// free-aim border, the gun step's mode, and the usable-shot rule with the
// flag bits of the vertical reading.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

// The four screens run for real in this file, and the aim step below them is the one routine
// replaced, so the tests control whether a shot is reported.
constexpr u32 kFree = 0x8000F51Cu, kCentre = 0x8000F6C4u, kTop = 0x8000F79Cu, kBottom = 0x8000F874u;
constexpr u32 kAimStep = 0x80091010u, kTiles = 0x8022A670u, kRawH = 0x802CEF5Eu, kRawV = 0x802CEF5Cu;

class GunCalibrationScreensTest : public PageTest {
 protected:
  u32 gun_result = 0;
  void SetUp() override {
    PageTest::SetUp();
    gun_result = 0;
    // Each of the 16 tiles gets its own number, so a swapped row or column is caught. Rows are 8
    // bytes apart and columns 2: row 1, column 2 lies at offset 12 and holds 0x0152.
    for (u32 r = 0; r < 4; ++r)
      for (u32 c = 0; c < 4; ++c) poke16(kTiles + 8 * r + 2 * c, u16(0x0140 + 16 * r + c));
    record(kAimStep, [this](u32) { g::r(g::V0, gun_result); });
    for (u32 a : {0x802C2958u, 0x802C2968u, 0x8011AB78u, 0x8011AAA8u, 0x8011AB98u, 0x802C2980u}) text(a, "TXT");
  }
  // Checks the 4 by 4 block whose left column is 18. The attribute is added to the tile number, so
  // with top 13 and 0xD000 the cell at column 19, row 14 must be 0xD151.
  bool target_at(s32 top, u32 attr) {
    for (s32 r = 0; r < 4; ++r)
      for (s32 c = 0; c < 4; ++c)
        if (peek16(text_layer::cell(18 + c, top + r)) != u16(0x0140 + 16 * r + c + attr)) return false;
    return true;
  }
};

}  // namespace

// Free aim passes -2 to the aim step and draws in 0xF000; the three shooting targets pass -1 and
// draw in 0xD000. The cells just below and just right of the block must stay 0, which shows that
// no fifth row or column is drawn.
TEST_F(GunCalibrationScreensTest, TargetsSitWhereTheirRoutineSays) {
  struct Case {
    u32 routine;
    s32 top;
    u32 attr, mode;
  } cases[] = {{kFree, 13, 0xF000, 0xFFFFFFFEu},
               {kCentre, 13, 0xD000, 0xFFFFFFFFu},
               {kTop, 0, 0xD000, 0xFFFFFFFFu},
               {kBottom, 22, 0xD000, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(run(c.routine));
    EXPECT_TRUE(target_at(c.top, c.attr)) << std::hex << c.routine;
    EXPECT_EQ(peek16(text_layer::cell(18, c.top + 4)), 0u);
    EXPECT_EQ(peek16(text_layer::cell(22, c.top)), 0u);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].a0, c.mode);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    if (c.routine == kFree) {
      EXPECT_EQ(cells_text(9, 20, 3, 0xF000), "TXT");
      EXPECT_EQ(cells_text(5, 28, 3, 0xF000), "TXT");
    } else {
      EXPECT_EQ(cells_text(7, 26, 3, 0xE000), "TXT");
      EXPECT_EQ(cells_text(7, 28, 3, 0xE000), "TXT");
    }
    TearDown();
  }
}

// The frame covers columns 1 to 38 and rows 1 to 24 with three tile numbers: 0x1E for corners,
// 0x1D along the top and bottom, 0x1C down the sides. The right side adds 0x0400 and the bottom
// 0x0800, so the last corner has both: 0xFC1E.
TEST_F(GunCalibrationScreensTest, FreeAimBorder) {
  ASSERT_TRUE(run(kFree));
  auto at = [&](s32 c, s32 r) { return peek16(text_layer::cell(c, r)); };
  EXPECT_EQ(at(1, 1), 0xF01Eu);
  EXPECT_EQ(at(38, 1), 0xF41Eu);
  EXPECT_EQ(at(1, 24), 0xF81Eu);
  EXPECT_EQ(at(38, 24), 0xFC1Eu);
  for (s32 c = 2; c <= 37; ++c) {
    EXPECT_EQ(at(c, 1), 0xF01Du) << c;
    EXPECT_EQ(at(c, 24), 0xF81Du) << c;
  }
  for (s32 r = 2; r <= 23; ++r) {
    EXPECT_EQ(at(1, r), 0xF01Cu) << r;
    EXPECT_EQ(at(38, r), 0xF41Cu) << r;
  }
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(39, 25), 0u);
  EXPECT_EQ(at(0, 12), 0u);
}

// Once the aim step reports anything but 0, the top two bits of the vertical reading are cleared,
// even when the horizontal reading of 0 or 1 then makes the shot unusable.
TEST_F(GunCalibrationScreensTest, UsableShotNeedsAReportAndAHorizontalOfTwoOrMore) {
  struct Case {
    u32 gun;
    u16 raw_h;
    u32 v0;
    u16 raw_v_after;
  } cases[] = {
      {0, 500, 0, 0xC123},                     // no shot: flags untouched
      {1, 500, 1, 0x0123}, {2, 2, 1, 0x0123},  // off the screen, but a reading
      {1, 1, 0, 0x0123},   {2, 0, 0, 0x0123},
  };
  for (u32 routine : {kCentre, kTop, kBottom}) {
    for (const auto& c : cases) {
      SetUp();
      gun_result = c.gun;
      poke16(kRawH, c.raw_h);
      poke16(kRawV, 0xC123);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << routine << " " << c.gun << " " << c.raw_h;
      EXPECT_EQ(peek16(kRawV), c.raw_v_after);
      TearDown();
    }
  }
}
