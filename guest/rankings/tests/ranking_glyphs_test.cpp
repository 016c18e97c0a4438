// The large glyphs of a ranking row: which tile blocks (entry, place, size)
// each routine asks for, and where a character without a glyph is blanked.
#include <gtest/gtest.h>

#include "guest/rankings/tests/ranking_test.h"

using namespace rankings;

namespace {
constexpr u32 kCodesRow = 0x80021598u;
constexpr u32 kTimeGlyphs = 0x800217F4u;
}  // namespace

class RankingGlyphsTest : public RankTest {
 protected:
  void SetUp() override {
    RankTest::SetUp();
    logged(kTileBlock, 1);
    logged(kFillTile, 1);
  }
  std::vector<logged_call> draw(u32 routine, s32 col, s32 row, u32 a2) {
    log.clear();
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, a2);
    g::r(g::S0, 0x5050);
    const u32 d0 = kq_n_divides, m0 = kq_n_mults;
    EXPECT_TRUE(run(routine));
    divides = kq_n_divides - d0;
    EXPECT_EQ(kq_n_mults - m0, 0u);  // the products by 10, 6 and 12 are shifts and adds
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    return log;
  }
  u32 divides = 0;  // those of the last draw
  static logged_call t(s32 c, s32 r, u32 e, s32 w, s32 h) { return c5(kTileBlock, u32(c), u32(r), e, u32(w), u32(h)); }
  static logged_call blank(s32 c, s32 r) { return c5(kFillTile, u32(c), u32(r), 0x20, 2, 2); }
};

TEST_F(RankingGlyphsTest, PlaceDrawsTensOnlyAboveNineAndEndingByTheWholeValue) {
  struct Case {
    s32 n;
    std::vector<logged_call> want;
  } cases[] = {
      {1, {t(7, 4, 0x4297 + 6, 2, 3), t(9, 5, 0x42D3, 2, 2)}},
      {0, {t(7, 4, 0x4297, 2, 3), t(9, 5, 0x42CF, 2, 2)}},
      {3, {t(7, 4, 0x4297 + 18, 2, 3), t(9, 5, 0x42DB, 2, 2)}},
      {10, {t(5, 4, 0x429D, 2, 3), t(7, 4, 0x4297, 2, 3), t(9, 5, 0x42DF, 2, 2)}},
      {12, {t(5, 4, 0x429D, 2, 3), t(7, 4, 0x4297 + 12, 2, 3), t(9, 5, 0x42DF, 2, 2)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(draw(kPlaceGlyphs, 5, 4, u32(c.n)), c.want) << c.n;
    EXPECT_EQ(divides, 1u) << c.n;  // n / 10
  }
}

TEST_F(RankingGlyphsTest, NamesFromCodesOrCharactersBlankWhatHasNoGlyph) {
  map_chars();
  poke8(kCharMap + 20, 'C');
  poke_bytes(0x80500000u, {0, 29, 30, 0xEE});
  EXPECT_EQ(draw(kCodesRow, 3, 8, 0x80500000u),
            (std::vector<logged_call>{t(3, 8, 0x421B, 2, 2), t(5, 8, 0x428F, 2, 2), blank(7, 8)}));
  poke_bytes(0x80500010u, {'C', '_', '?', 0xEE});
  EXPECT_EQ(draw(kNameGlyphRow, 13, 9, 0x80500010u),
            (std::vector<logged_call>{t(13, 9, 0x421B + 8, 2, 2), blank(15, 9), t(17, 9, 0x421B + 4 * 29, 2, 2)}));
}

TEST_F(RankingGlyphsTest, NumbersAreRightAlignedWithAtMostSevenDigits) {
  auto digits = [](s32 col, std::vector<s32> ds) {  // ds from the last digit
    std::vector<logged_call> v;
    for (s32 d : ds) {
      v.push_back(t(col + 12, 2, u32(0x43A8 + 6 * d), 2, 3));
      col -= 2;
    }
    return v;
  };
  // One divide by 10 for each digit drawn: its quotient and remainder.
  EXPECT_EQ(draw(kNumberGlyphs, 21, 2, 0), digits(21, {0}));
  EXPECT_EQ(divides, 1u);
  EXPECT_EQ(draw(kNumberGlyphs, 21, 2, 905), digits(21, {5, 0, 9}));
  EXPECT_EQ(divides, 3u);
  EXPECT_EQ(draw(kNumberGlyphs, 0, 2, 1234567), digits(0, {7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(divides, 7u);
  EXPECT_EQ(draw(kNumberGlyphs, 0, 2, 12345678), digits(0, {8, 7, 6, 5, 4, 3, 2}));
  EXPECT_EQ(divides, 7u);
  // Unchecked: -15 gives the digits -5 and -1 (division toward zero); the
  // walk stops only where the value has become 0.
  EXPECT_EQ(draw(kNumberGlyphs, 21, 2, u32(-15)), digits(21, {-5, -1}));
  EXPECT_EQ(divides, 2u);
}

TEST_F(RankingGlyphsTest, TimesShowTwoDigitsOfWholeSeconds) {
  struct Case {
    s32 frames;
    u32 tens, units;
  } cases[] = {{59, 0, 0}, {60, 0, 1}, {5999, 9, 9}, {1260, 2, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(draw(kTimeGlyphs, 32, 24, u32(c.frames)),
              (std::vector<logged_call>{t(32, 24, 0x43E4 + 12 * c.tens, 3, 4), t(35, 24, 0x43E4 + 12 * c.units, 3, 4)}))
        << c.frames;
    EXPECT_EQ(divides, 2u) << c.frames;  // n / 60, then s / 10
  }
}
