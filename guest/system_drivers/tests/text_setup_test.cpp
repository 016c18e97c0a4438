// Text-layer set-up: the scroll registers in order and the delay after them,
// the character set copied up to the tile page, the page cleared last, and
// the text colour taken from the stack copy of the colour table.
#include <gtest/gtest.h>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

class TextSetupTest : public DriversTest {
 protected:
  static u8 glyph_byte(u32 i) { return u8(i * 7 + (i >> 8) + 3); }
};

}  // namespace

TEST_F(TextSetupTest, StartUpLoadsTheCharacterSetAndLeavesABlankPage) {
  const u32 bytes = kSystemGlyphs * kGlyphBytes;
  for (u32 i = 0; i < bytes + 64; ++i) poke8(kSystemGlyphSet + i, glyph_byte(i));
  fill_page(0x1234);
  ASSERT_TRUE(run(kTextStartup));
  for (u32 i = 0; i < bytes; ++i) ASSERT_EQ(peek8(kGlyphRam + i), glyph_byte(i)) << i;
  for (u32 i = 0; i < kPageTiles; ++i) ASSERT_EQ(peek16(kTilemap + 2 * i), kBlank) << i;
  EXPECT_EQ(chip_writes(),
            (std::vector<chip_write>{
                {kK2r8X, 2, 0x035C}, {kK2r8Y, 2, 0}, {kK2r8Reg4, 2, 0x0087}, {kK2r8Reg6, 2, 0}, {kK2r8Raster, 2, 0}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TextSetupTest, StartUpRunsScrollGlyphsAndClearInThatOrder) {
  stub(kScrollSetup);
  stub(kLoadGlyphs);
  stub(kClearText);
  g::r(g::S0, 0xABCD);
  ASSERT_TRUE(run(kTextStartup));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kScrollSetup, kLoadGlyphs, kClearText}));
  for (const auto& c : calls()) EXPECT_EQ(c.sp, kStackTop - 24);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S0), 0xABCDu);
}

// The delay's test runs 196,608 times (the counter from 1 up to 0x30000),
// three instructions a pass; the rest of the routine's 21 words runs once
// (21 less one pass and the return); the call that enters the routine and
// its return 4. A loop one pass short or long is 3 off.
TEST_F(TextSetupTest, TheScrollDelayLastsItsNearlySixHundredThousandInstructions) {
  charged();
  ASSERT_TRUE(run(kScrollSetup));
  const s64 n = charged();
  EXPECT_EQ(n, 196608 * 3 + (21 - 3 - 2) + 4);
  EXPECT_EQ(chip_writes().back(), (chip_write{kK2r8Raster, 2, 0}));
}

TEST_F(TextSetupTest, TheTextColourComesFromTheStackCopyOfTheTable) {
  struct Case {
    u32 colour;
    u8 r, g, b;
  } cases[] = {
      {0, 0x10, 0x11, 0x12},
      {2, 0x16, 0x17, 0x18},
      {7, 0x25, 0x26, 0x27},
      {8, 0xC0, 0xC1, 0xC2},  // past the copy: the caller's stack above the frame
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 i = 0; i < 24; ++i) poke8(kTextColours + i, u8(0x10 + i));
    poke_bytes(kStackTop, {0xC0, 0xC1, 0xC2});
    poke16(kPlaneR + 2 * (kTextColourEntry - 1), 0x5555);
    poke16(kPlaneB + 2 * (kTextColourEntry + 1), 0x5555);
    g::r(g::A0, c.colour);
    ASSERT_TRUE(run(kTextColour));
    EXPECT_EQ(peek16(kPlaneR + 2 * kTextColourEntry), c.r) << c.colour;
    EXPECT_EQ(peek16(kPlaneG + 2 * kTextColourEntry), c.g);
    EXPECT_EQ(peek16(kPlaneB + 2 * kTextColourEntry), c.b);
    EXPECT_EQ(peek16(kPlaneR + 2 * (kTextColourEntry - 1)), 0x5555u);
    EXPECT_EQ(peek16(kPlaneB + 2 * (kTextColourEntry + 1)), 0x5555u);
    for (u32 i = 0; i < 24; ++i) EXPECT_EQ(peek8(kStackTop - 24 + i), 0x10 + i);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
