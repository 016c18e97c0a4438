// The data-ROM text lines: one tile call per printable character with the
// code and attribute unchanged, the end at the first code outside
// 0x20-0x7E or after 31 characters, and the two routines' texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guest/rom_text/rom_text.h"
#include "guest/testing/routine_test.h"

using namespace rom_text;

namespace {

// Runs the two text line routines on bytes written into the ROM and records every tile call as
// column, row, code and attribute. The fixture's stub fills the list during a run, and the tests
// compare it with the expected codes and positions. The list is emptied only by SetUp or by hand,
// so a second run in the same test needs a clear first.
struct tile {
  u32 col, row, code, attr;
  bool operator==(const tile& o) const { return col == o.col && row == o.row && code == o.code && attr == o.attr; }
};
std::ostream& operator<<(std::ostream& os, const tile& t) {
  return os << std::hex << "{" << t.col << ", " << t.row << ", " << t.code << ", " << t.attr << "}" << std::dec;
}

class RomLinesTest : public GuestRoutineTest {
 protected:
  std::vector<tile> tiles;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    tiles.clear();
    // The argument registers are read at the moment of the call, before the routine loads them for
    // the next character.
    stub(kPutTile, [this](u32) { tiles.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}); });
  }
  void text(u32 at, const std::vector<u8>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) *rom(at + u32(i)) = bytes[i];
  }
  // S1 carries a marker because the routine uses that register and must restore it along with the
  // stack pointer.
  void print(u32 routine, u32 col, u32 row, u32 attr) {
    g::r(g::A0, col);
    g::r(g::A1, row);
    g::r(g::A2, attr);
    g::r(g::S1, 0x1111);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S1), 0x1111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::vector<u32> codes() {
    std::vector<u32> v;
    for (const auto& t : tiles) v.push_back(t.code);
    return v;
  }
};

}  // namespace

// Several rows put a printable code after the one that ends the line, so a routine that skipped
// the bad code instead of stopping would print one tile too many.
TEST_F(RomLinesTest, PrintsUpToTheFirstCodeThatIsNotPrintable) {
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    std::vector<u32> codes;
  } cases[] = {
      {"HELLO", {0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x00}, {0x48, 0x45, 0x4C, 0x4C, 0x4F}},
      {"a newline ends it", {0x41, 0x42, 0x0A, 0x43}, {0x41, 0x42}},
      {"0x7F ends it", {0x41, 0x7F, 0x43}, {0x41}},
      {"0x80 ends it", {0x41, 0x7E, 0x80}, {0x41, 0x7E}},
      {"0xFF first", {0xFF, 0x41}, {}},
      {"0x00 first", {0x00, 0x41}, {}},
      {"0x1F first", {0x1F, 0x41}, {}},
      {"high codes keep their value", {0x5B, 0x61, 0x7A, 0x20, 0x00}, {0x5B, 0x61, 0x7A, 0x20}},
  };
  for (const auto& c : cases) {
    SetUp();
    text(kTextA, c.bytes);
    print(kRomTextA, 17, 25, 0xF000);
    EXPECT_EQ(codes(), c.codes) << c.what;
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i], (tile{u32(17 + i), 25, c.codes[i], 0xF000})) << c.what;
    }
    TearDown();
  }
}

TEST_F(RomLinesTest, StopsAfter31CharactersWithoutWrappingTheColumn) {
  // None of the 40 bytes ends the line, so only the character limit can stop it: columns 40 to 40
  // + 30 = 70.
  text(kTextB, std::vector<u8>(40, 'x'));
  print(kRomTextB, 40, 26, 0xC000);
  // Fatal on a mismatch, since front and back need a list that is not empty.
  ASSERT_EQ(tiles.size(), 31u);
  EXPECT_EQ(tiles.front(), (tile{40, 26, 'x', 0xC000}));
  EXPECT_EQ(tiles.back(), (tile{70, 26, 'x', 0xC000}));
}

TEST_F(RomLinesTest, EachRoutineReadsItsOwnText) {
  text(kTextA, {'A', 0});
  text(kTextB, {'B', 'b', 0});
  print(kRomTextB, 17, 26, 0xC000);
  EXPECT_EQ(codes(), (std::vector<u32>{'B', 'b'}));
  tiles.clear();
  print(kRomTextA, 17, 25, 0xF000);
  EXPECT_EQ(codes(), (std::vector<u32>{'A'}));
}
