// What the palette test pages share: the page change that clears once per
// new page, the background colour every 32 frames, the packing of a quad
// record into a direct-quad entry and the corner lists.
#include <gtest/gtest.h>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

constexpr u32 kRec = 0x80470000u;
constexpr u32 kList = 0x80471000u;
constexpr u32 kCursorWord = 0x80472000u;

class PaletteQuadsTest : public HardwareTest {};

}  // namespace

TEST_F(PaletteQuadsTest, APageChangeClearsTheTilemapOnce) {
  struct Case {
    s32 shown, page;
    u32 v0;
    s32 own;
  } cases[] = {{-1, 0, 1, 22}, {3, 3, 0, 18}, {3, 14, 1, 22}, {14, 14, 0, 18}, {0, 1, 1, 22}};
  for (const auto& c : cases) {
    SetUp();
    stub(kClearText);
    poke32(kPageShown, u32(c.shown));
    poke32(kPageBefore, 0x99);
    g::r(g::S0, 0x1010);
    g::r(g::S1, 0x2020);
    g::r(g::A0, u32(c.page));
    EXPECT_EQ(spent(kPageChange), cost(c.own, c.v0 ? 1 : 0));
    EXPECT_EQ(g::r(g::V0), c.v0);
    EXPECT_EQ(count(kClearText), int(c.v0));
    EXPECT_EQ(peek32(kPageShown), u32(c.page));
    EXPECT_EQ(peek32(kPageBefore), c.v0 ? u32(c.shown) : 0x99u);
    EXPECT_EQ(g::r(g::S0), 0x1010u);
    EXPECT_EQ(g::r(g::S1), 0x2020u);
    TearDown();
  }
}

TEST_F(PaletteQuadsTest, TheBackgroundStepsThroughEightColoursEvery32Frames) {
  for (u32 i = 0; i < 8; ++i) {
    poke8(kBackground + i, u8(0x80 + i));
    poke8(kBackground + 8 + i, u8(0x10 + i));
    poke8(kBackground + 16 + i, u8(0xF0 + i));
  }
  struct Case {
    u32 frame, colour;
  } cases[] = {{0, 0}, {31, 0}, {32, 1}, {63, 1}, {224, 7}, {255, 7}, {256, 0}, {0xFFFFFFE0u, 7}};
  for (const auto& c : cases) {
    g::r(g::A0, c.frame);
    EXPECT_EQ(spent(kBackgroundColour), cost(21, 0));
    EXPECT_EQ(peek16(kBgRed), 0x80u + c.colour) << c.frame;
    EXPECT_EQ(peek16(kBgGreen), 0x10u + c.colour) << c.frame;
    EXPECT_EQ(peek16(kBgBlue), 0xF0u + c.colour) << c.frame;
    EXPECT_EQ(peek32(kPageFrame), c.frame);
    EXPECT_EQ(g::r(g::A0), c.colour);
  }
}

TEST_F(PaletteQuadsTest, ARecordPacksIntoItsDirectQuadEntry) {
  // Fields with bits above their widths pack like those bits were clear.
  struct Case {
    u32 sort;
    u16 bank, w3_high, w3_low, flag, mode, tex, exp0, shade0;
    quad_entry expect_head;  // q0..q3 and q8
  } cases[] = {
      {0x00ABCDEFu, 0x12, 0x0123, 2, 1, 5, 9, 0x21, 0x7F, {0x0DEF, 0x0ABC, 0x9259, 0x048E, 0, 0, 0, 0, 0x7F21}},
      // w3_high's bit 0 and the mode's bit 0 clear, so that w3_low's bit 2
      // would show in q3 and the texture's bit 4 in q2.
      {0xFFABCDEFu, 0x80, 0xFFFE, 7, 2, 0x1E, 0x10, 0x40, 0x1FF, {0x0DEF, 0x0ABC, 0x00E0, 0x7FFB, 0, 0, 0, 0, 0xFF00}},
  };
  for (const auto& c : cases) {
    SetUp();
    sink_quads(0x3C);
    poke32(kRec + Q_SORT, c.sort);
    poke_halves(kRec + Q_BANK, {c.bank, c.w3_high, c.w3_low, c.flag, c.mode, c.tex});
    for (u32 k = 0; k < 4; ++k)
      poke_halves(kRec + corner(k, 0), {u16(0x1000 * k + 1), u16(0x1000 * k + 2), u16(0x1000 * k + 3),
                                        u16(0x1000 * k + 4), u16(0x1000 * k + 5), u16(0x10 + k), u16(0x20 + k)});
    poke_halves(kRec + corner(0, C_DEPTH_EXP), {c.exp0, c.shade0});
    std::vector<u8> before(kQuadSize);
    for (u32 k = 0; k < kQuadSize; ++k) before[k] = peek8(kRec + k);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(kDrawQuad), cost(100, 1));
    ASSERT_EQ(quads.size(), 1u);
    const quad_entry& q = quads[0];
    for (u32 k : {0u, 1u, 2u, 3u, 8u}) EXPECT_EQ(q[k], c.expect_head[k]) << k;
    for (u32 k = 0; k < 4; ++k) {
      const u32 b = 4 + 6 * k;
      EXPECT_EQ(q[b + 0], 0x1000 * k + 1);
      EXPECT_EQ(q[b + 1], 0x1000 * k + 2);
      EXPECT_EQ(q[b + 2], 0x1000 * k + 3);
      EXPECT_EQ(q[b + 3], 0x1000 * k + 4);
      if (k) {
        EXPECT_EQ(q[b + 4], ((0x20 + k) << 8) | (0x10 + k));
      }
      EXPECT_EQ(q[b + 5], 0x1000 * k + 5);
    }
    EXPECT_EQ(calls()[0].a[0], kStackTop - 96 + 16);  // the entry lies in the packer's frame
    EXPECT_EQ(g::r(g::V0), 0x3Cu);
    for (u32 k = 0; k < kQuadSize; ++k) EXPECT_EQ(peek8(kRec + k), before[k]) << k;
    TearDown();
  }
}

TEST_F(PaletteQuadsTest, CornerListsAreWalkedSixteenBytesAQuad) {
  fill(kRec, kQuadSize, 0xEE);
  for (u16 k = 0; k < 16; ++k) poke16(kList + 2 * k, u16(0xA000 + k));
  poke32(kCursorWord, kList);
  for (int pass = 0; pass < 2; ++pass) {
    g::r(g::A0, kRec);
    g::r(g::A1, kCursorWord);
    EXPECT_EQ(spent(kLoadCorners), cost(41, 0));
    EXPECT_EQ(peek32(kCursorWord), kList + 16u * u32(pass + 1));
    for (u32 c = 0; c < 4; ++c) {
      EXPECT_EQ(peek16(kRec + corner(c, C_X)), 0xA000u + 8 * u32(pass) + 2 * c);
      EXPECT_EQ(peek16(kRec + corner(c, C_Y)), 0xA000u + 8 * u32(pass) + 2 * c + 1);
      EXPECT_EQ(peek32(kRec + corner(c, C_U)), 0xEEEEEEEEu);  // u, v untouched
      EXPECT_EQ(peek16(kRec + corner(c, C_DEPTH)), 0xEEEEu);
    }
  }
  EXPECT_EQ(peek32(kRec), 0xEEEEEEEEu);
  EXPECT_EQ(peek16(kList + 30), 0xA00Fu);
}

// The depth exponent keeps its low six bits on every corner, the last one
// (written apart, after its depth) too: 0xE0 + k packs as 0x20 + k.
TEST_F(PaletteQuadsTest, EveryCornersExponentKeepsSixBits) {
  sink_quads(0x3C);
  for (u32 k = 0; k < 4; ++k) poke_halves(kRec + corner(k, C_DEPTH_EXP), {u16(0xE0 + k), u16(0x30 + k)});
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kDrawQuad));
  ASSERT_EQ(quads.size(), 1u);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(quads[0][4 + 6 * k + 4], ((0x30 + k) << 8) | (0x20 + k)) << k;
}
