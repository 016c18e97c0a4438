// Screen modes: the tilemap clear's three layouts, the glyph copy, and every
// mode of the switch (its glyph sets, next-free glyph, K5M1 calls, tile
// table, the extra set of the common tail), modes from a table entry that
// names another body, and a table entry that names no code.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kClear = 0x800008B8u;
constexpr u32 kReg2A = 0x800030C8u;
constexpr u32 kRegs24 = 0x800030DCu;
constexpr u32 kColourSet = 0x80002B30u;
constexpr u32 kEntry = 0x80002E4Cu;
constexpr u32 kFill = 0x80002894u;

constexpr u32 kBodies[28] = {
    0x80000AACu, 0x80000AD0u, 0x80000BA4u, 0x80000C20u, 0x80000C74u, 0x80000CC4u, 0x80000D30u,
    0x80000D70u, 0x80000DC8u, 0x80000E78u, 0x80000F38u, 0x80000F78u, 0x80000FC0u, 0x80001000u,
    0x80001050u, 0x800010A0u, 0x800010E0u, 0x80001130u, 0x80001180u, 0x800011F0u, 0x80001240u,
    0x80001298u, 0x800012F0u, 0x80001348u, 0x800013A0u, 0x800013F8u, 0x80001450u, 0x800014A8u,
};

constexpr u32 font(u32 offset) { return kFontArea + offset; }
u32 glyph_word(u32 glyph, u32 word) { return g::rd32(kGlyphRam + glyph * 128 + 4 * word); }

class ScreenModesTest : public GuestRoutineTest {
 protected:
  // Glyph data whose every word is its own source address, so that a glyph
  // shows where it was copied from.
  static void address_words(u32 from, u32 bytes, bool in_rom) {
    for (u32 a = from; a < from + bytes; a += 4) {
      if (in_rom)
        be32_store(rom(a), a);
      else
        g::wr32(a, a);
    }
  }
  static void SetUpTestSuite() {
    // The font area, the extra set and the RAM glyph sets of every mode.
    address_words(kFontArea, 0x18B000, true);
  }
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {0x801FFEECu, 0x8020016Cu, 0x802031B0u, 0x8021D730u}) address_words(a, 500 * 128, false);
    for (u32 m = 0; m < 28; ++m) poke32(kModeTable + 4 * m, kBodies[m]);
    fill(kGlyphRam, 0x20000, 0xEE);
  }
  bool mode(u32 m) {
    g::r(g::A0, m);
    return run(0x80000A38u);
  }
  void stub_callees() {
    for (u32 r : {kClear, kReg2A, kRegs24, kColourSet, kEntry, kFill}) stub(r);
  }
  // The calls made, each as the routine and the arguments it takes: none
  // for the tilemap clear, a0 for the one-argument setters, else a0-a2.
  std::vector<std::vector<u32>> call_list() const {
    std::vector<std::vector<u32>> v;
    for (const auto& c : calls()) {
      if (c.addr == kClear)
        v.push_back({kClear});
      else if (c.addr == kReg2A || c.addr == kColourSet)
        v.push_back({c.addr, c.a[0]});
      else
        v.push_back({c.addr, c.a[0], c.a[1], c.a[2]});
    }
    return v;
  }
};

using Calls = std::vector<std::vector<u32>>;

}  // namespace

TEST_F(ScreenModesTest, TilemapClearFollowsTheModesLayout) {
  struct Case {
    u32 mode;
    u16 row0, row4, row26, row30;  // column 0 of these rows
    u16 col50;                     // column 50 of row 10
  } cases[] = {
      {9, 0xA01B, 0xA01B, 0xA01B, 0xA01B, 0x0020},           {11, 0xA01B, 0xA01B, 0xA01B, 0xA01B, 0x0020},
      {12, 0xEEEE, 0x0020, 0xEEEE, 0xEEEE, 0x0020},          {21, 0xEEEE, 0x0020, 0xEEEE, 0xEEEE, 0x0020},
      {8, 0x0020, 0x0020, 0x0020, 0xEEEE, 0xEEEE},           {22, 0x0020, 0x0020, 0x0020, 0xEEEE, 0xEEEE},
      {0xFFFFFFFFu, 0x0020, 0x0020, 0x0020, 0xEEEE, 0xEEEE},
  };
  for (const auto& c : cases) {
    SetUp();
    fill(kTilemap, 0x2000, 0xEE);
    poke32(kScreenMode, c.mode);
    ASSERT_TRUE(run(kClear));
    EXPECT_EQ(peek16(cell(0, 0)), c.row0) << c.mode;
    EXPECT_EQ(peek16(cell(0, 4)), c.row4) << c.mode;
    EXPECT_EQ(peek16(cell(0, 26)), c.row26) << c.mode;
    EXPECT_EQ(peek16(cell(0, 30)), c.row30) << c.mode;
    EXPECT_EQ(peek16(cell(50, 10)), c.col50) << c.mode;
    EXPECT_EQ(peek16(cell(0, 32)), 0xEEEEu) << c.mode;  // glyphs 992-1023 stay
    TearDown();
  }
}

TEST_F(ScreenModesTest, GlyphCopyTakesThirtyTwoWordsAGlyph) {
  struct Case {
    s32 count;
    bool copied;
  } cases[] = {{2, true}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    SetUp();
    g::r(g::A0, 3);
    g::r(g::A1, 100);
    g::r(g::A2, u32(c.count));
    ASSERT_TRUE(run(0x800009F0u));
    EXPECT_EQ(glyph_word(100, 0), c.copied ? kFontArea + 96 : 0xEEEEEEEEu);
    EXPECT_EQ(glyph_word(101, 31), c.copied ? kFontArea + 96 + 252 : 0xEEEEEEEEu);
    EXPECT_EQ(glyph_word(102, 0), 0xEEEEEEEEu);
    TearDown();
  }
}

TEST_F(ScreenModesTest, EveryModeLoadsItsSetsColoursAndExtraSet) {
  struct Case {
    u32 mode;
    u32 src, first, last;  // the mode's main set (glyph numbers)
    u32 next_free;
    Calls k5m1;  // the calls between the two tilemap clears
    u32 extra;   // glyphs of the extra set
  } cases[] = {
      {2, font(0x8000), 91, 800, 801, {{kReg2A, 0x60}, {kRegs24, 0x0D, 0x0D, 0x0E}, {kColourSet, 0}}, 127},
      {3, 0x802031B0u, 91, 558, 559, {{kReg2A, 0x50}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 3}}, 153},
      {4, font(0x31C80), 91, 560, 561, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 153},
      {5, 0x8021D730u, 91, 483, 484, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 0},
      {6, font(0x5A580), 91, 269, 270, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 0}}, 153},
      {7, font(0x5FF00), 91, 497, 498, {{kReg2A, 0x40}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 2}}, 153},
      {8,
       font(0x4B600),
       91,
       569,
       634,
       {{kReg2A, 0xFF}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}, {kEntry, 0x7F, 0, 0xFF0000}},
       153},
      {9,
       font(0x6CA80),
       91,
       799,
       864,
       {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}, {kFill, 0, 0, 0xE320}},
       64},
      {12,
       font(0xA6C00),
       91,
       945,
       946,
       {{kReg2A, 0xFF}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}, {kEntry, 0x7F, 0x0D, 0}},
       0},
      {13, font(0xC2480), 91, 366, 367, {{kReg2A, 0}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 153},
      {14, font(0xCAE80), 91, 409, 410, {{kReg2A, 0}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 153},
      {15,
       font(0xD4E00),
       91,
       239,
       240,
       {{kReg2A, 0xFF}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}, {kEntry, 0x7F, 0x0D, 0}},
       153},
      {16, font(0xD9880), 91, 322, 323, {{kReg2A, 0}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 153},
      {17, font(0xE0C80), 91, 222, 223, {{kReg2A, 0}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 153},
      {18,
       font(0xE4E80),
       91,
       644,
       645,
       {{kReg2A, 0xFF}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}, {kEntry, 0x7F, 0x0D, 0}},
       153},
      {19, font(0xF6380), 91, 821, 822, {{kReg2A, 0}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 0}}, 106},
      {20, font(0x10D100), 91, 654, 655, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 4}}, 153},
      {21, font(0x175A80), 91, 561, 562, {{kReg2A, 0xFF}, {kRegs24, 0xFF, 0, 0x0D}, {kColourSet, 5}}, 153},
      {22, font(0x11EB00), 91, 622, 623, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 4}}, 153},
      {23, font(0x12F500), 91, 660, 661, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 4}}, 153},
      {24, font(0x152E80), 91, 651, 652, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 4}}, 153},
      {25, font(0x164700), 91, 641, 642, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 4}}, 153},
      {26, font(0x141200), 91, 659, 660, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 4}}, 153},
      {27, font(0x184600), 91, 288, 289, {{kReg2A, 0x60}, {kRegs24, 0xFF, 0, 0x0F}, {kColourSet, 0}}, 153},
      {30, 0, 0, 0, 91, {}, 153},
      {0xFFFFFFFFu, 0, 0, 0, 91, {}, 153},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_callees();
    poke32(kTileTable, 0);
    poke32(kTextAttr, 0x5555);
    ASSERT_TRUE(mode(c.mode)) << c.mode;
    Calls want = {{kClear}};
    want.insert(want.end(), c.k5m1.begin(), c.k5m1.end());
    want.push_back({kClear});
    EXPECT_EQ(call_list(), want) << c.mode;
    EXPECT_EQ(peek32(kScreenMode), c.mode);
    EXPECT_EQ(peek32(kNextFreeGlyph), c.next_free) << c.mode;
    const bool alt = c.mode == 3 || c.mode == 5;
    EXPECT_EQ(peek32(kTileTable), alt ? kTileTableAlt : kTileTableMain) << c.mode;
    if (c.src) {
      EXPECT_EQ(glyph_word(c.first, 0), c.src) << c.mode;
      EXPECT_EQ(glyph_word(c.last, 31), c.src + (c.last - c.first) * 128 + 124) << c.mode;
    }
    // The extra set right after the mode's last glyph; nothing after it.
    const u32 cursor = c.src ? c.last + 1 : 91;
    if (c.mode != 8 && c.mode != 9) {  // (after their small font: below)
      EXPECT_EQ(glyph_word(cursor, 0), c.extra ? font(0x1E300) : 0xEEEEEEEEu) << c.mode;
      if (c.extra) {
        EXPECT_EQ(glyph_word(cursor + c.extra - 1, 31), font(0x1E300) + c.extra * 128 - 4) << c.mode;
        EXPECT_EQ(glyph_word(cursor + c.extra, 0), 0xEEEEEEEEu) << c.mode;
      }
    }
    TearDown();
  }
}

TEST_F(ScreenModesTest, SmallFontModesKeepTheirFontAndBase) {
  struct Case {
    u32 mode;
    u32 font_first;
    u32 base;
  } cases[] = {{8, 570, 0xE21A}, {9, 800, 0xE300}};
  for (const auto& c : cases) {
    SetUp();
    stub_callees();
    ASSERT_TRUE(mode(c.mode));
    EXPECT_EQ(glyph_word(c.font_first, 0), 0x8020016Cu);
    EXPECT_EQ(glyph_word(c.font_first + 63, 31), 0x8020016Cu + 64 * 128 - 4);
    EXPECT_EQ(glyph_word(c.font_first + 64, 0), font(0x1E300));  // the extra set follows
    EXPECT_EQ(peek32(kTextAttr), c.base);
    TearDown();
  }
  // Mode 9's fill: rows 0-5 with the small font's blank, as the fifth argument says.
  SetUp();
  stub_callees();
  stub(kFill, [](u32) { g::wr32(0x80100000u, g::rd32(g::r(g::SP) + 16)); });
  ASSERT_TRUE(mode(9));
  for (const auto& call : calls()) {
    if (call.addr == kFill) {
      EXPECT_EQ(call.a[3], 64u);
    }
  }
  EXPECT_EQ(peek32(0x80100000u), 6u);
}

TEST_F(ScreenModesTest, ModesZeroOneTenAndElevenReturnWithoutTheTail) {
  struct Case {
    u32 mode;
    Calls calls;
    u32 next_free;
  } cases[] = {
      {0, {{kClear}}, 91},
      {1, {{kClear}, {kReg2A, 0x60}, {kRegs24, 0x0D, 0x0D, 0x0E}, {kColourSet, 0}}, 91},
      {10, {}, 864},
      {11, {}, 864},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_callees();
    poke32(kTextAttr, 0x5555);
    ASSERT_TRUE(mode(c.mode));
    EXPECT_EQ(call_list(), c.calls) << c.mode;
    EXPECT_EQ(peek32(kNextFreeGlyph), c.next_free) << c.mode;
    EXPECT_EQ(peek32(kTextAttr), 0x5555u) << c.mode;
    if (c.mode >= 10) {
      EXPECT_EQ(glyph_word(800, 0), 0xEEEEEEEEu) << c.mode;  // mode 9's small font stays
    }
    TearDown();
  }
  // Mode 0: every pixel of glyphs 91-959 transparent, nothing else.
  SetUp();
  stub_callees();
  ASSERT_TRUE(mode(0));
  EXPECT_EQ(glyph_word(90, 31), 0xEEEEEEEEu);
  EXPECT_EQ(glyph_word(91, 0), 0xFFFFFFFFu);
  EXPECT_EQ(glyph_word(959, 31), 0xFFFFFFFFu);
  EXPECT_EQ(glyph_word(960, 0), 0xEEEEEEEEu);
  // Mode 1: the base font, the upper glyphs and the two small patches.
  SetUp();
  stub_callees();
  ASSERT_TRUE(mode(1));
  EXPECT_EQ(glyph_word(0, 0), font(0));
  EXPECT_EQ(glyph_word(15, 0), font(15 * 128));
  EXPECT_EQ(glyph_word(16, 0), font(0x4800));
  EXPECT_EQ(glyph_word(22, 31), font(0x4800) + 7 * 128 - 4);
  EXPECT_EQ(glyph_word(27, 0), 0x801FFEECu);
  EXPECT_EQ(glyph_word(32, 0), font(32 * 128));
  EXPECT_EQ(glyph_word(90, 31), font(91 * 128) - 4);
  EXPECT_EQ(glyph_word(91, 0), 0xEEEEEEEEu);
  EXPECT_EQ(glyph_word(992, 0), font(0x2D80));
  EXPECT_EQ(glyph_word(1023, 31), font(0x2D80) + 32 * 128 - 4);
}

TEST_F(ScreenModesTest, ATableEntryRunsTheBodyItNames) {
  // Mode 29's entry names mode 3's body: mode 3's sets and colours, the
  // mode word 29, and the extra set (only mode 5 goes without).
  stub_callees();
  poke32(kModeTable + 4 * 29, kBodies[3]);
  ASSERT_TRUE(mode(29));
  EXPECT_EQ(peek32(kScreenMode), 29u);
  EXPECT_EQ(glyph_word(91, 0), 0x802031B0u);
  EXPECT_EQ(peek32(kTileTable), kTileTableAlt);
  EXPECT_EQ(glyph_word(559, 0), font(0x1E300));
}

TEST_F(ScreenModesTest, Mode9PageAfterTheTail) {
  // With the real fill and clear: rows 0-5 and 26-31 hold 0xA01B, rows
  // 6-25 blanks; a following mode 10 leaves that page alone.
  fill(kTilemap, 0x2000, 0xEE);
  for (u32 r : {kReg2A, kRegs24, kColourSet}) stub(r);
  ASSERT_TRUE(mode(9));
  ASSERT_TRUE(mode(10));
  for (s32 c : {0, 39, 63}) {
    EXPECT_EQ(peek16(cell(c, 0)), 0xA01Bu);
    EXPECT_EQ(peek16(cell(c, 5)), 0xA01Bu);
    EXPECT_EQ(peek16(cell(c, 6)), kBlank);
    EXPECT_EQ(peek16(cell(c, 25)), kBlank);
    EXPECT_EQ(peek16(cell(c, 31)), 0xA01Bu);
    EXPECT_EQ(peek16(cell(c, 32)), 0xEEEEu);
  }
  EXPECT_EQ(peek32(kTextAttr), 0xE300u);
}

using ScreenModesDeathTest = ScreenModesTest;

TEST_F(ScreenModesDeathTest, ATableEntryThatNamesNoCodeStopsAtTheCoresTrap) {
  stub_callees();
  poke32(kModeTable + 4 * 28, 0x80000AB0u);  // inside the switch, but no body
  EXPECT_EXIT(mode(28), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "-> 0x80000AB0: entry inside a routine at an address that is no named entry");
}
