// Tile blocks: rectangles from the tile table (plain, mirrored, cut from a
// wider picture, named by a record) and fills, with their glyph base, the
// unmasked 16-bit sums and the unclipped cell addresses.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kTable = 0x80180000u;  // the tile table: entry n = 0x100 + n

// Each table entry has its own value and the page starts as 0xEEEE, so a cell shows which entry
// was drawn there, or that none was.
class TileBlocksTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kTileTable, kTable);
    for (u32 n = 0; n < 64; ++n) poke32(kTable + 4 * n, 0x100 + n);
    fill(kTilemap, 0x2000, 0xEE);
  }
  // (column, row, a2, width) and the fifth and sixth arguments.
  bool block(u32 routine, s32 col, s32 row, u32 a2, s32 width, s32 fifth, s32 sixth = 0) {
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, a2);
    g::r(g::A3, u32(width));
    // Arguments after the fourth go on the stack, above the 16 bytes the MIPS calling convention
    // reserves for a0-a3.
    poke32(kStackTop + 16, u32(fifth));
    poke32(kStackTop + 20, u32(sixth));
    return run(routine);
  }
  std::vector<u16> cells(s32 col, s32 row, int n) {
    std::vector<u16> v;
    for (int i = 0; i < n; ++i) v.push_back(peek16(cell(col + i, row)));
    return v;
  }
  // The word a table block writes for entry n is the entry plus the glyph base 91: e(10) = 0x10A +
  // 0x5B = 0x165. The mirrored form sets bit 10 after that sum, so m(10) = 0x565.
  static u16 e(u32 n) { return u16(0x100 + n + 91); }
  static u16 m(u32 n) { return u16((0x100 + n + 91) | 0x400); }
  static constexpr u16 kUntouched = 0xEEEE;
};

}  // namespace

// Each block starts at entry 10 and is 3 wide and 2 high. The plain second row goes on at 13; the
// cut one starts a whole picture row later, at 10 + 5 = 15, skipping 13 and 14. Mirroring reverses
// the entries within a row but keeps the order of the rows. The cells read reach one column past
// each side and one row below, to catch a block drawn too large.
TEST_F(TileBlocksTest, BlocksTakeTheirEntriesRowAfterRow) {
  struct Case {
    const char* what;
    u32 routine;
    s32 sixth;
    std::vector<u16> row7, row8;  // columns 4-8
  } cases[] = {
      {"plain",
       0x8000270Cu,
       0,
       {kUntouched, e(10), e(11), e(12), kUntouched},
       {kUntouched, e(13), e(14), e(15), kUntouched}},
      {"mirrored",
       0x8000278Cu,
       0,
       {kUntouched, m(12), m(11), m(10), kUntouched},
       {kUntouched, m(15), m(14), m(13), kUntouched}},
      {"cut, rows of 5",
       0x8000280Cu,
       5,
       {kUntouched, e(10), e(11), e(12), kUntouched},
       {kUntouched, e(15), e(16), e(17), kUntouched}},
      {"one entry",
       0x800028FCu,
       0,
       {kUntouched, e(10), e(10), e(10), kUntouched},
       {kUntouched, e(10), e(10), e(10), kUntouched}},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(block(c.routine, 5, 7, 10, 3, 2, c.sixth));
    EXPECT_EQ(cells(4, 7, 5), c.row7) << c.what;
    EXPECT_EQ(cells(4, 8, 5), c.row8) << c.what;
    EXPECT_EQ(cells(4, 9, 5), std::vector<u16>(5, kUntouched)) << c.what;
    TearDown();
  }
}

// Sizes are signed: a width or height of -1 must end the loops at once, not count as a huge
// unsigned number.
TEST_F(TileBlocksTest, EmptySizesWriteNothing) {
  struct Case {
    u32 routine;
    s32 width, height;
  } cases[] = {
      {0x8000270Cu, 3, 0}, {0x8000270Cu, 0, 3},  {0x8000278Cu, -1, 2},
      {0x8000280Cu, 0, 2}, {0x80002894u, 3, -1}, {0x800028FCu, -5, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(block(c.routine, 5, 7, 10, c.width, c.height, 4));
    for (s32 r = 6; r < 10; ++r) EXPECT_EQ(cells(0, r, 64), std::vector<u16>(64, kUntouched)) << std::hex << c.routine;
    TearDown();
  }
}

TEST_F(TileBlocksTest, SumsKeepSixteenBitsAndCellsAreNotClipped) {
  poke32(kTable + 4 * 3, 0xFFA5);  // + 91 = 0x10000
  // Four cells from column 62 take entries 3 to 6, so the last two fall in columns 64 and 65,
  // which are columns 0 and 1 of row 21.
  ASSERT_TRUE(block(0x8000270Cu, 62, 20, 3, 4, 1));
  EXPECT_EQ(peek16(cell(62, 20)), 0u);
  EXPECT_EQ(peek16(cell(63, 20)), e(4));
  EXPECT_EQ(cells(0, 21, 2), (std::vector<u16>{e(5), e(6)}));  // the following row
  EXPECT_EQ(peek16(cell(0, 20)), kUntouched);

  // The fill takes a complete tile word, not a table index: no glyph base is added, and only the
  // low 16 bits are stored.
  ASSERT_TRUE(block(0x80002894u, 10, 30, 0x1234ABCD, 2, 2));
  EXPECT_EQ(cells(10, 30, 2), (std::vector<u16>{0xABCD, 0xABCD}));
  EXPECT_EQ(cells(10, 31, 2), (std::vector<u16>{0xABCD, 0xABCD}));

  poke32(kTable + 4 * 7, 0x0700);  // bit 10 already set: kept by the mirror's OR
  // 0x0700 + 91 = 0x075B already holds bit 10 and stays as it is; adding 0x400 instead would give
  // 0x0B5B.
  ASSERT_TRUE(block(0x8000278Cu, 40, 40, 7, 1, 1));
  EXPECT_EQ(peek16(cell(40, 40)), u16((0x0700 + 91) | 0x400));
}

// The record is three 16-bit words: first entry, width and height. The base is the next-free
// glyph, here 600, in place of 91, so entry 2 gives 0x102 + 600.
TEST_F(TileBlocksTest, RecordBlocksCountFromTheNextFreeGlyph) {
  struct Case {
    u16 first, width, height;
    std::vector<u16> row0;
  } cases[] = {
      {2, 2, 1, {u16(0x102 + 600), u16(0x103 + 600), kUntouched}},
      {2, 0xFFFF, 3, {kUntouched, kUntouched, kUntouched}},  // width -1 draws nothing
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kNextFreeGlyph, 600);
    poke16(0x80190000u, c.first);
    poke16(0x80190002u, c.width);
    poke16(0x80190004u, c.height);
    // The 99s stand where the other block routines take their width and height; the untouched
    // third cell shows that the record's size is used instead.
    ASSERT_TRUE(block(0x80002978u, 0, 50, 0x80190000u, 99, 99));
    EXPECT_EQ(cells(0, 50, 3), c.row0);
    TearDown();
  }
}
