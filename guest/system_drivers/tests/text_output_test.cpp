// The system layer's text library on the tile page: what each printer writes
// and where, what it leaves alone, and its edge cases (wrapping strings, line
// breaks to the start column, transparent spaces, blinking records, digit
// counts of 0 and less, unsigned decimals, nibbles repeated past eight).
#include <gtest/gtest.h>

#include <string>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

// Guest addresses for the test strings and the record list, far enough apart that neither
// overwrites the other.
constexpr u32 kText = 0x80400000u;
constexpr u32 kRecords = 0x80410000u;

// Before each test the page is filled with a marker tile, so a tile that a printer touched can be
// told from one it left alone. The helpers load the argument registers and run one routine; the
// tests then check the expected tiles and, through only_changed, that nothing else on the page was
// written. This works only while no expected tile word equals the marker.
class TextOutputTest : public DriversTest {
 protected:
  void SetUp() override {
    DriversTest::SetUp();
    fill_page(kFresh);
  }
  // Runs a printer with (column, row, attribute, string) and the text at kText.
  void print(u32 routine, s32 col, s32 row, u32 attr, const char* s) {
    poke_str(kText, s);
    // Columns and rows are signed and go into the registers as their two's complement bits.
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, attr);
    g::r(g::A3, kText);
    ASSERT_TRUE(run(routine));
  }
  void number(u32 routine, s32 col, s32 row, u32 attr, u32 value, s32 n = 0) {
    // The fifth argument is set for every routine, but only the printers with a digit count read
    // it.
    arg5(u32(n));
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, attr);
    g::r(g::A3, value);
    ASSERT_TRUE(run(routine));
  }
  // Tile words attr | c for the characters of s.
  static std::vector<u16> words(u32 attr, const std::string& s) {
    std::vector<u16> v;
    for (char c : s) v.push_back(u16(attr | u8(c)));
    return v;
  }
  // Digit tiles have the codes 0 to 15, not ASCII codes, so a digit's value is ORed in directly.
  static std::vector<u16> digits(u32 attr, std::vector<u32> d) {
    std::vector<u16> v;
    for (u32 x : d) v.push_back(u16(attr | x));
    return v;
  }
  // Every tile of the page still kFresh except those listed.
  void only_changed(std::vector<std::pair<s32, s32>> cells) {
    // The count and the per-cell checks together prove the exact set of written tiles. The cells
    // must be distinct: one listed twice would make the expected count too high.
    int changed = 0;
    for (s32 row = 0; row < 64; ++row)
      for (s32 col = 0; col < 64; ++col)
        if (tile(col, row) != kFresh) ++changed;
    for (auto [c, r] : cells) EXPECT_NE(tile(c, r), kFresh) << c << "," << r;
    EXPECT_EQ(changed, int(cells.size()));
  }
  void record(u32 k, s32 col, s32 row, u32 attr, u32 text) {
    // The namespace has to be spelled out, because inside the class the plain name finds this
    // member instead.
    const u32 r = system_drivers::record(kRecords, k);
    poke32(r + REC_COLUMN, u32(col));
    poke32(r + REC_ROW, u32(row));
    poke32(r + REC_ATTR, attr);
    poke32(r + REC_TEXT, text);
  }
};

}  // namespace

TEST_F(TextOutputTest, ClearingThePageBlanksAllOfItAndNothingElse) {
  poke16(kTilemap - 2, 0x5A5A);  // the last halfword of glyph slot 959
  ASSERT_TRUE(run(kClearText));
  for (u32 i = 0; i < kPageTiles; ++i) ASSERT_EQ(peek16(kTilemap + 2 * i), kBlank) << i;
  EXPECT_EQ(peek16(kTilemap - 2), 0x5A5Au);
  EXPECT_TRUE(chip_writes().empty());
  EXPECT_TRUE(calls().empty());
}

TEST_F(TextOutputTest, AWindowIsFortyColumnsByThirtyRowsFromItsCorner) {
  // The second corner makes the window end exactly at the page's edges: 24 + 40 = 64 columns and
  // 34 + 30 = 64 rows.
  for (auto [left, top] : {std::pair<s32, s32>{3, 2}, {24, 34}}) {
    SetUp();
    g::r(g::A0, u32(left));
    g::r(g::A1, u32(top));
    ASSERT_TRUE(run(kClearWindow));
    std::vector<std::pair<s32, s32>> cells;
    for (s32 r = top; r < top + 30; ++r)
      for (s32 c = left; c < left + 40; ++c) {
        EXPECT_EQ(tile(c, r), kBlank);
        cells.push_back({c, r});
      }
    only_changed(cells);
    TearDown();
  }
}

TEST_F(TextOutputTest, AStringIsAttributeOrCharacterAndRunsOnIntoTheNextRow) {
  // Tiles follow one another in memory, 64 to a row, so the address after column 63 of row 5 is
  // column 0 of row 6.
  print(kPrintString, 63, 5, 0x8400, "AB");
  EXPECT_EQ(tile(63, 5), 0x8441u);
  EXPECT_EQ(tile(0, 6), 0x8442u);
  only_changed({{63, 5}, {0, 6}});

  SetUp();
  print(kPrintString, 2, 0, 0x00FF, "A");  // the attribute is not masked
  EXPECT_EQ(tile(2, 0), 0x00FFu);

  SetUp();
  print(kPrintString, 7, 7, 0x4000, "");
  only_changed({});
}

TEST_F(TextOutputTest, LineBreaksReturnToTheStartColumnAndSpacesShowThroughOnlyInTheOverprinter) {
  for (u32 routine : {kPrintLines, kPrintOver}) {
    SetUp();
    // The text puts A, a space and B in row 3, C in row 4, nothing in row 5 and D in row 6, each
    // line starting again at column 5.
    print(routine, 5, 3, 0x3000, "A B\nC\n\nD");
    EXPECT_EQ(tile(5, 3), 0x3041u);
    EXPECT_EQ(tile(6, 3), routine == kPrintLines ? 0x3020u : kFresh);
    EXPECT_EQ(tile(7, 3), 0x3042u);
    EXPECT_EQ(tile(5, 4), 0x3043u);
    EXPECT_EQ(tile(5, 6), 0x3044u);
    std::vector<std::pair<s32, s32>> cells{{5, 3}, {7, 3}, {5, 4}, {5, 6}};
    if (routine == kPrintLines) cells.push_back({6, 3});
    only_changed(cells);
    TearDown();
  }
  // The plain printer prints the byte 0x0A as the digit A.
  SetUp();
  print(kPrintString, 0, 0, 0x1000, "\n");
  EXPECT_EQ(tile(0, 0), 0x100Au);
}

TEST_F(TextOutputTest, RecordsPrintInOrderAndACountOfZeroOrLessPrintsNothing) {
  poke_str(kText, "XY");
  poke_str(kText + 8, "");
  poke_str(kText + 16, "Z");
  record(0, 1, 2, 0x4000, kText);
  record(1, 9, 9, 0x2000, kText + 8);
  record(2, 1, 2, 0x8000, kText + 16);  // over the first record's X
  record(3, 20, 20, 0x1000, kText);     // past the count
  g::r(g::A0, 3);
  g::r(g::A1, kRecords);
  ASSERT_TRUE(run(kPrintRecords));
  // Z has replaced X while Y remains, which shows that later records print over earlier ones.
  EXPECT_EQ(tiles(1, 2, 2), (std::vector<u16>{0x805A, 0x4059}));
  only_changed({{1, 2}, {2, 2}});

  // The count is signed: -1 arrives as 0xFFFFFFFF and must not be taken for a huge number of
  // records.
  for (s32 n : {0, -1}) {
    SetUp();
    record(0, 1, 2, 0x4000, kText);
    poke_str(kText, "XY");
    g::r(g::A0, u32(n));
    g::r(g::A1, kRecords);
    ASSERT_TRUE(run(kPrintRecords));
    only_changed({});
  }
}

TEST_F(TextOutputTest, TheChosenRecordBlinksWithBitTwoOfTheFrameCounter) {
  struct Case {
    u32 tick;
    s32 index;
    std::vector<u16> first_tiles;  // column 0 of rows 0, 1, 2
  } cases[] = {
      {3, 1, {0x1041, 0x2042, 0x3043}}, {4, 1, {0x1041, 0xF042, 0x3043}},  {0xFC, 0, {0xF041, 0x2042, 0x3043}},
      {4, 3, {0x1041, 0x2042, 0x3043}}, {4, -1, {0x1041, 0x2042, 0x3043}}, {8, 2, {0x1041, 0x2042, 0x3043}},
  };
  // Bit 2 is set in ticks 4 and 0xFC and clear in 3 and 8. Indexes 3 and -1 match none of the
  // three records, so no attribute changes even at tick 4.
  for (const auto& c : cases) {
    SetUp();
    poke_str(kText, "A");
    poke_str(kText + 4, "B");
    poke_str(kText + 8, "C");
    for (u32 k = 0; k < 3; ++k) record(k, 0, s32(k), 0x1000 * (k + 1), kText + 4 * k);
    poke32(kTestTick, c.tick);
    g::r(g::A0, 3);
    g::r(g::A1, u32(c.index));
    g::r(g::A2, 0xF000);
    g::r(g::A3, kRecords);
    ASSERT_TRUE(run(kPrintBlinking));
    EXPECT_EQ((std::vector<u16>{tile(0, 0), tile(0, 1), tile(0, 2)}), c.first_tiles) << c.tick << " " << c.index;
    // In both phases the text stays on the page; blinking swaps the attribute and never erases a
    // tile.
    only_changed({{0, 0}, {0, 1}, {0, 2}});
    TearDown();
  }
}

TEST_F(TextOutputTest, HexadecimalPrintersWriteTheirDigitsFromTheLeft) {
  struct Case {
    u32 routine;
    u32 value;
    s32 n;
    std::vector<u32> codes;
  } cases[] = {
      {kPrintHex2, 0x1234ABCDu, 0, {0xC, 0xD}},
      {kPrintHex4, 0xFFFFABCDu, 0, {0xA, 0xB, 0xC, 0xD}},
      {kPrintHex4, 0x00000007u, 0, {0, 0, 0, 7}},
      {kPrintHex8, 0x12345678u, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {kPrintHex8, 0xF00000E1u, 0, {0xF, 0, 0, 0, 0, 0, 0xE, 1}},
      {kPrintHexN, 0x12345678u, 3, {6, 7, 8}},
      {kPrintHexN, 0x12345678u, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {kPrintHexN, 0x12345678u, 9, {8, 1, 2, 3, 4, 5, 6, 7, 8}},
      {kPrintHexN, 0x12345678u, 0, {}},
      {kPrintHexN, 0x12345678u, -2, {}},
  };
  // A digit's shift is 4 * (n - 1 - k) modulo 32. With nine digits the first shift is 32, which
  // becomes 0 and shows the lowest nibble, 8; the next is 28, and the eight digits follow as
  // usual.
  for (const auto& c : cases) {
    SetUp();
    number(c.routine, 10, 4, 0x4000, c.value, c.n);
    const int n = int(c.codes.size());
    EXPECT_EQ(tiles(10, 4, n), digits(0x4000, c.codes)) << std::hex << c.routine << " " << c.value;
    std::vector<std::pair<s32, s32>> cells;
    for (int i = 0; i < n; ++i) cells.push_back({10 + i, 4});
    only_changed(cells);
    TearDown();
  }
}

TEST_F(TextOutputTest, DecimalDigitsAreUnsignedRightAlignedAndCutToTheirCount) {
  struct Case {
    u32 value;
    s32 n;
    std::string shown;
  } cases[] = {
      {1234567, 4, "4567"}, {0, 3, "000"}, {0xFFFFFFFFu, 10, "4294967295"}, {7, 1, "7"}, {42, 5, "00042"},
      {99, 0, ""},          {99, -3, ""},
  };
  // The digits are produced from the right by repeated division by ten: 42 in five places gives 2,
  // then 4, then three zeros. 0xFFFFFFFF would print differently if the value were treated as
  // signed.
  for (const auto& c : cases) {
    SetUp();
    number(kPrintDecN, 10, 8, 0x2000, c.value, c.n);
    std::vector<u32> d;
    // Turns the readable text into digit tile codes, '7' becoming 7.
    for (char ch : c.shown) d.push_back(u32(ch - '0'));
    EXPECT_EQ(tiles(10, 8, int(d.size())), digits(0x2000, d)) << c.value;
    std::vector<std::pair<s32, s32>> cells;
    for (size_t i = 0; i < d.size(); ++i) cells.push_back({10 + s32(i), 8});
    only_changed(cells);
    TearDown();
  }
}

TEST_F(TextOutputTest, ASingleTileTakesTenBitsOfTheCharacterAndTheWholeAttribute) {
  struct Case {
    u32 attr, character;
    u16 word;
  } cases[] = {
      {0x8400, 0x1234, 0x8634}, {0x8000, 0x0634, 0x8234},  // the character's bit 10 goes
  };
  // 0x1234 cut to ten bits is 0x234, and ORing in 0x8400 gives 0x8634. Bit 10 is set there only
  // because the attribute has it.
  for (const auto& c : cases) {
    SetUp();
    number(kPutTile, 12, 13, c.attr, c.character);
    EXPECT_EQ(tile(12, 13), c.word) << std::hex << c.character;
    only_changed({{12, 13}});
    TearDown();
  }
}

TEST_F(TextOutputTest, TheSideBarFillsColumn39OfRows0To31AndIsRemovedWithBlanks) {
  ASSERT_TRUE(run(kSideBar));
  std::vector<std::pair<s32, s32>> cells;
  for (s32 r = 0; r < 32; ++r) {
    EXPECT_EQ(tile(39, r), 0xF014u);
    cells.push_back({39, r});
  }
  only_changed(cells);
  // Runs on the same page, so it has the bar to remove.
  ASSERT_TRUE(run(kSideBarOff));
  // The blanks keep attribute 0xF000, so they differ from the plain blank that clearing the page
  // writes.
  for (s32 r = 0; r < 32; ++r) EXPECT_EQ(tile(39, r), 0xF020u);
  EXPECT_EQ(tile(39, 32), kFresh);
}

TEST_F(TextOutputTest, TheGlyphAddressIsOneHundredTwentyEightBytesASlot) {
  // Slot 5 is 5 * 128 = 0x280 bytes in, and slot 1023 is 0x1FF80 bytes in.
  for (auto [c, addr] : {std::pair<u32, u32>{0, 0xA6800000u}, {5, 0xA6800280u}, {1023, 0xA681FF80u}}) {
    g::r(g::A0, c);
    ASSERT_TRUE(run(kGlyphAddress));
    EXPECT_EQ(g::r(g::V0), addr);
  }
  only_changed({});
}

TEST_F(TextOutputTest, PrintersAreLeavesThatKeepTheStackAndTheCalleeSavedRegisters) {
  g::r(g::S0, 0x1111);
  g::r(g::S7, 0x7777);
  // The overprinter and the decimal printer stand for the rest here; the empty call list
  // afterwards confirms that neither calls another routine.
  print(kPrintOver, 0, 0, 0, "A\nB C");
  number(kPrintDecN, 0, 5, 0, 123, 3);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S0), 0x1111u);
  EXPECT_EQ(g::r(g::S7), 0x7777u);
  EXPECT_TRUE(calls().empty());
}
