// The display reset of the text pages: its steps in order, the K2R8 home
// values and the fixed busy wait, the black background, and the glyph and
// colour copies with their exact extents.
#include <gtest/gtest.h>

#include "core/screen.h"
#include "guest/testing/routine_test.h"
#include "guest/text_pages/text_pages.h"

using namespace text_pages;

namespace {

// Each test runs a routine on guest memory it has filled itself, then checks the memory, the
// recorded calls or the chip writes. Canary values just outside a destination show that a copy or
// a store stops at its exact end.
class DisplayResetTest : public GuestRoutineTest {
 protected:
  // Cycles the routine at `addr` takes, as the difference of two clock readings; a failed run is
  // reported but still gives a number.
  s64 spent(u32 addr) {
    const u64 before = vdl_cycles_now();
    EXPECT_TRUE(run(addr)) << std::hex << addr;
    return s64(vdl_cycles_now() - before);
  }
  // Glyph and colour tables with distinct halfwords.
  void tables() {
    // The glyph loop must come first: its last 64 halfwords fall on the start of the colour table,
    // and the second loop writes the colours over them. Glyph values end at 0x313F, so none can
    // pass for a colour (0xC000-0xC2FF).
    for (u32 i = 0; i < kGlyphHalfwords; ++i) poke16(kPageGlyphs + 2 * i, u16(0x1000 + i));
    for (u32 i = 0; i < 3 * kColourEntries; ++i) poke16(kPageColours + 2 * i, u16(0xC000 + i));
  }
};

}  // namespace

TEST_F(DisplayResetTest, ResetRunsItsFourStepsThenShowsNoPage) {
  poke32(kShownPage, 5);
  u32 shown_during = 0;
  stub(kK2r8Home);
  stub(kBlackBackground);
  stub(kLoadGlyphs);
  // Sampled in the last step: a 5 here shows that the page is reset only after all four calls.
  stub(kLoadColours, [&](u32) { shown_during = peek32(kShownPage); });
  g::r(g::S0, 0x3030);
  ASSERT_TRUE(run(kPatternDisplayPrep));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kK2r8Home, kBlackBackground, kLoadGlyphs, kLoadColours}));
  EXPECT_EQ(shown_during, 5u);
  EXPECT_EQ(peek32(kShownPage), 0u);
  for (const auto& c : calls()) EXPECT_EQ(c.sp, kStackTop - 24);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S0), 0x3030u);
}

TEST_F(DisplayResetTest, K2r8HomeValuesThenAFixedBusyWait) {
  const s64 n = spent(kK2r8Home);
  EXPECT_EQ(
      chip_writes(),
      (std::vector<chip_write>{
          {kPageEnd, 2, 0x035C}, {kK2r8Y, 2, 0}, {kK2r8Reg4, 2, 0x0087}, {kK2r8Reg6, 2, 0}, {kK2r8Raster, 2, 0x01FF}}));
  // Bounds rather than an exact count: the wait itself plus 10 to 29 for the stores, the set-up
  // and the return.
  EXPECT_GE(n, 589823 + 10);
  EXPECT_LT(n, 589823 + 30);
  // The same length with the screen running, wherever the beam is.
  for (u32 start : {0u, 37u, 5000u}) {
    SetUp();
    kq_frame = 0;
    vdl_screen_reset();
    short_slices();
    // Moves the clock on before the measurement, so that the wait begins at another beam position.
    for (u32 i = 0; i < start; ++i) g::loop(1);
    EXPECT_EQ(spent(kK2r8Home), n) << start;
    TearDown();
  }
}

TEST_F(DisplayResetTest, BlackBackground) {
  // Covers the halfword before red and the three colours; the one after blue gets a value of its
  // own.
  for (u32 i = 0; i < 4; ++i) poke16(kBackgroundRed - 2 + 2 * i, 0x00AB);
  poke16(kBackgroundRed + 6, 0x00CD);
  ASSERT_TRUE(run(kBlackBackground));
  EXPECT_EQ(peek16(kBackgroundRed - 2), 0x00ABu);
  EXPECT_EQ(peek16(kBackgroundRed), 0u);
  EXPECT_EQ(peek16(kBackgroundRed + 2), 0u);
  EXPECT_EQ(peek16(kBackgroundRed + 4), 0u);
  EXPECT_EQ(peek16(kBackgroundRed + 6), 0x00CDu);
}

TEST_F(DisplayResetTest, GlyphsFillTiles0x300To0x384WithTheColoursInTheLastTile) {
  tables();
  fill(kGlyphDest - 2, 2, 0xEE);
  fill(kGlyphDest + 2 * kGlyphHalfwords, 2, 0xEE);
  ASSERT_TRUE(run(kLoadGlyphs));
  EXPECT_EQ(peek16(0xA6800000u + 128 * 0x300), 0x1000u);
  // The last halfword of the glyph table proper, index 132 * 64 - 1 = 8447, so 0x30FF.
  EXPECT_EQ(peek16(0xA6800000u + 128 * 0x383 + 126), u16(0x1000 + 132 * 64 - 1));
  for (u32 i = 0; i < 64; ++i) EXPECT_EQ(peek16(0xA6800000u + 128 * 0x384 + 2 * i), 0xC000u + i) << i;
  EXPECT_EQ(peek16(kGlyphDest - 2), 0xEEEEu);
  // The first halfword past tile 0x384: 0x385 * 128 = 0x1C280.
  EXPECT_EQ(peek16(0xA681C280u), 0xEEEEu);
}

TEST_F(DisplayResetTest, ColoursFillTheTopPaletteEntriesOfEachPlane) {
  tables();
  // Entry 0x7EFF, just below the first one loaded, must keep its value in each plane.
  for (u32 plane : {0xA6A10000u, 0xA6A20000u, 0xA6A30000u}) poke16(plane + 2 * 0x7EFF, 0x5555);
  ASSERT_TRUE(run(kLoadColours));
  struct Plane {
    u32 top;
    u32 first;
  } planes[] = {{kPlaneTopR, 0xC000}, {kPlaneTopG, 0xC100}, {kPlaneTopB, 0xC200}};
  for (const auto& p : planes) {
    EXPECT_EQ(peek16(p.top - 2), 0x5555u);
    EXPECT_EQ(peek16(p.top), p.first);
    EXPECT_EQ(peek16(p.top + 2 * 0x80), p.first + 0x80);
    EXPECT_EQ(peek16(p.top + 2 * 0xFF), p.first + 0xFF);
  }
}
