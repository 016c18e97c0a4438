// The record info panel's text calls, the blanking of its rows, and the
// delayed model's frame counter.
#include <gtest/gtest.h>

#include "guest/record_control/tests/record_test.h"

using namespace record_control;

namespace {
// One recorded call to a text or tile routine. a4 holds the fifth argument, taken from the stack,
// and stays 0 for routines whose fifth argument is not read.
struct text_call {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const text_call& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
std::ostream& operator<<(std::ostream& os, const text_call& c) {
  return os << std::hex << "{" << c.addr << ", " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << ", " << c.a4
            << "}" << std::dec;
}
}  // namespace

class PanelTest : public RecordTest {
 protected:
  std::vector<text_call> text_;
  void SetUp() override {
    RecordTest::SetUp();
    text_.clear();
    // All four routines append to the same list, so a test can compare the order of calls across
    // different routines.
    for (u32 a : {kPrint, kPrintDec, kPrintHex, kPutTile})
      stub(a, [this, a](u32) {
        // The stack is read only for the two number printers; otherwise leftover stack contents
        // would end up in the comparison.
        const bool fifth = a == kPrintDec || a == kPrintHex;
        text_.push_back({a, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), fifth ? stack_arg(4) : 0});
      });
  }
};

TEST_F(PanelTest, InfoPanelShowsNameFrameAndOneFurtherValue) {
  const u32 S = kPrint, D = kPrintDec, H = kPrintHex;
  const u32 name = 0x80490000u;
  struct row {
    u32 state;
    text_call second;  // the call at column c + 11
    u32 frame_attr;
  };
  // The first row sets both 0x01000000 and 0x02000000, and the decimal value wins; with neither
  // bit, fixed text is printed. The frame attribute follows bit 0 instead: 0xD000 when set, 0xC000
  // when clear.
  const row rows[] = {
      {0x03000001u, {D, 11, 4, 0xFFFFFF85u, 4, 0xC000}, 0xD000},  // +440 before +428
      {0x02000000u, {H, 11, 4, 0x00ABCDEFu, 6, 0xC000}, 0xC000},  // bits 8-31 of +428
      {0x00000001u, {S, 11, 4, kPanelText2, 0xF000, 0}, 0xD000},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke32(kRec1 + PR_NODE, 0x80470000u);
    poke32(0x80470000u + 4, name);
    poke32(kRec1 + PR_STATE, r.state);
    // Negative halfwords show the sign extension: 0xFFFE must reach the printer as 0xFFFFFFFE, and
    // 0xFF85 as 0xFFFFFF85.
    poke16(kRec1 + PR_TRACK_POS, 0xFFFE);
    poke16(kRec1 + PR_WORK_HALF, 0xFF85);
    poke32(kRec1 + PR_WORK, 0xABCDEF12u);
    g::r(g::A0, 0);
    g::r(g::A1, 3);
    ASSERT_TRUE(run(kInfoPanel));
    const std::vector<text_call> expect = {
        {S, 0, 3, kPanelLabel1, 0xF000, 0}, {S, 6, 3, kPanelText1, 0xF000, 0},       {S, 6, 3, name, 0xC000, 0},
        {S, 0, 4, kPanelLabel2, 0xF000, 0}, {D, 6, 4, 0xFFFFFFFEu, 4, r.frame_attr}, r.second,
    };
    EXPECT_EQ(text_, expect) << std::hex << r.state;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PanelTest, BlankingCoversColumnsUpToNineteen) {
  struct row {
    u32 column;
    int columns;
  };
  // The column is compared as signed: 0xFFFFFFFE is -2, so columns -2 to 19 give 22, where an
  // unsigned compare would give none. Column 20 is already past the end.
  for (const row& r : {row{1, 19}, row{18, 2}, row{20, 0}, row{0xFFFFFFFEu, 22}}) {
    SetUp();
    g::r(g::A0, r.column);
    g::r(g::A1, 9);
    ASSERT_TRUE(run(kInfoBlank));
    // Two tiles per column; a wrong total stops the test here, before the loop indexes the list.
    ASSERT_EQ(int(text_.size()), 2 * r.columns) << r.column;
    for (int i = 0; i < r.columns; ++i) {
      // Each column blanks the given row and the one below it before the next column starts.
      EXPECT_EQ(text_[2 * i], (text_call{kPutTile, r.column + u32(i), 9, 32, 0xF000, 0}));
      EXPECT_EQ(text_[2 * i + 1], (text_call{kPutTile, r.column + u32(i), 10, 32, 0xF000, 0}));
    }
    TearDown();
  }
}

class DelayTest : public RecordTest {
 protected:
  // Stack arguments 4 to 7 of the latest draw, copied inside the stub because they are found
  // through the stack pointer at the time of the call.
  u32 args_[4] = {};
  void SetUp() override {
    RecordTest::SetUp();
    stub(kModelDrawPrefixed, [this](u32) {
      for (int i = 0; i < 4; ++i) args_[i] = stack_arg(4 + i);
    });
  }
};

TEST_F(DelayTest, ModelFromTheSixthUnpausedCount) {
  poke16(kDelayCount, 40);
  ASSERT_TRUE(run(kDelayReset));
  EXPECT_EQ(peek16(kDelayCount), 0);
  std::vector<int> drawn;
  const s16 pauses[] = {0, 0, 1, 0, 0, 0, 1, 0, 1};
  for (s16 p : pauses) {
    poke16(kPause, u16(p));
    // The call count is cumulative, so the difference tells whether this step drew.
    const int before = count(kModelDrawPrefixed);
    ASSERT_TRUE(run(kDelayedDraw));
    drawn.push_back(count(kModelDrawPrefixed) - before);
  }
  // Counts 1, 2, 2, 3, 4, 5, 5, 6, 6: drawn from 6 on, paused or not.
  EXPECT_EQ(drawn, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(peek16(kDelayCount), 6);
  const auto c = calls_of(kModelDrawPrefixed);
  EXPECT_EQ(c[0].a[0], 0xD9Bu);
  EXPECT_EQ(c[0].a[1], 0u);
  EXPECT_EQ(c[0].a[2], 0u);
  EXPECT_EQ(c[0].a[3], 0x00FFFF00u);
  EXPECT_EQ(args_[0], 0u);
  EXPECT_EQ(args_[1], 0u);
  EXPECT_EQ(args_[2], 0u);
  EXPECT_EQ(args_[3], 0x4000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DelayTest, CounterWrapsNegativeAndBackToZero) {
  struct row {
    u16 before;
    bool drawn;
  };
  // The test is made on the incremented count as a signed halfword: 0x7FFE becomes 32767 and
  // draws, 0x7FFF becomes -32768 and does not, 0xFFFF becomes 0, and 5 becomes 6, the first count
  // that draws.
  for (const row& r : {row{0x7FFE, true}, row{0x7FFF, false}, row{0xFFFF, false}, row{5, true}}) {
    SetUp();
    poke16(kDelayCount, r.before);
    ASSERT_TRUE(run(kDelayedDraw));
    EXPECT_EQ(count(kModelDrawPrefixed), r.drawn ? 1 : 0) << r.before;
    EXPECT_EQ(peek16(kDelayCount), u16(r.before + 1));
    TearDown();
  }
}
