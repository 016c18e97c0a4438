// Credit message lines: the two forms for each coin state (limits, the
// message chosen, the digits), the form switch by bit 0x40 of the step
// counter, and each routine's row, blank run, placement and attributes.
#include <gtest/gtest.h>

#include "guest/credit_panels/tests/credit_test.h"

using namespace credit_panels;

namespace {

constexpr u32 kRowGiver = kSequenceRow;

struct line_routine {
  u32 addr;
  s32 row, first;     // row (for the one that asks, what it is given), first column of the run
  s32 fraction_col;   // where "COINS" (length 6 + 3) starts
  s32 shortfall_col;  // where "INSERT" (6 + 1 + "FIRST" 5) starts
  bool attr_word;     // blanks and text in the text attribute word
};
const line_routine kRoutines[] = {
    {0x8001C350u, 28, 17, 30, 27, true}, {0x8001C67Cu, 28, 9, 16, 14, true}, {0x8001CC78u, 17, 9, 16, 14, false},
    {0x8001CF88u, 23, 1, 1, 1, false},   {0x8001D298u, 12, 1, 1, 1, false},  {0x8001D5C8u, 28, 17, 30, 27, false},
};

class CreditMessageLinesTest : public CreditTest {
 protected:
  void SetUp() override {
    CreditTest::SetUp();
    stub_ret(kRowGiver, 12);
    poke32(kTextAttr, 0xC000);
  }
  // The row as the routine should leave it: canaries, the run's blanks
  // ('_' plain, ' ' with the attribute word) and the message at `col`.
  static std::string expected(const line_routine& r, s32 col, const std::string& msg) {
    std::string s(64, '?');
    for (s32 c = r.first; c < r.first + 22; ++c) s[size_t(c)] = r.attr_word ? ' ' : '_';
    for (size_t i = 0; i < msg.size(); ++i)
      if (msg[i] != '_') s[size_t(col) + i] = msg[i];
    return s;
  }
  std::string row(const line_routine& r) { return row_text(0, r.row, 64, r.attr_word ? 0xC000 : 0xE000); }
};

}  // namespace

TEST_F(CreditMessageLinesTest, EachCoinStateShowsItsMessageInBothForms) {
  // Row 23 from column 1 (blanks plain, text in attribute 0xE000).
  const line_routine& r = kRoutines[3];
  struct Case {
    s32 count, setting;
    u32 counter;
    const char* msg;
  } cases[] = {
      {1, 2, 0x40, "COINS_1/2"},
      {2, 2, 0x40, "COINS_2/2"},
      {3, 2, 0x40, "SURPLUS3/2"},
      {12, 2, 0x40, "SURPLUS9/2"},
      {-4, 2, 0x40, "COINS_0/2"},
      {12, 14, 0x40, "COINS_9/9"},
      {0, 12, 0x40, "COINS_0/9"},
      {10, 10, 0x40, "COINS_9/9"},
      {3, 10, 0x00, "INSERT6MANYMORE"},
      {5, 0, 0x40, "FREE"},
      {5, -3, 0x7F, "FREE"},
      {0, 1, 0x00, "INSERT1ONE"},
      {0, 3, 0x3F, "INSERT3FIRST"},
      {2, 3, 0x80, "INSERT1MORE"},
      {1, 3, 0x00, "INSERT2MANYMORE"},
      {-4, 2, 0x00, "INSERT2FIRST"},
      {3, 12, 0x00, "INSERT6MANYMORE"},
      {12, 2, 0x00, "READY"},
      {12, 14, 0x00, "READY"},
      {2, 0, 0xBF, "READY"},
      {2, 2, 0x00, "READY"},
  };
  for (const auto& c : cases) {
    SetUp();
    coins(c.count, c.setting);
    poke32(kStepCounter, c.counter);
    ASSERT_TRUE(run(r.addr));
    EXPECT_EQ(row(r), expected(r, 1, c.msg)) << c.count << " " << c.setting << " " << c.counter;
    EXPECT_EQ(peek32(kStepCounter), c.counter);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(CreditMessageLinesTest, EachRoutineHasItsRowRunPlacementAndAttributes) {
  for (const auto& r : kRoutines) {
    for (const bool fraction : {true, false}) {
      SetUp();
      coins(fraction ? 1 : 0, fraction ? 2 : 3);
      poke32(kStepCounter, fraction ? 0x40 : 0);
      ASSERT_TRUE(run(r.addr));
      const std::string want =
          fraction ? expected(r, r.fraction_col, "COINS_1/2") : expected(r, r.shortfall_col, "INSERT3FIRST");
      EXPECT_EQ(row(r), want) << std::hex << r.addr << " " << fraction;
      // The rows around stay as they were.
      EXPECT_TRUE(untouched(r.first, r.row - 1));
      EXPECT_TRUE(untouched(r.first, r.row + 1));
      EXPECT_EQ(count(kRowGiver), r.addr == 0x8001D298u ? 1 : 0);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(CreditMessageLinesTest, EachSuffixPlacesTheLineByItsOwnLength) {
  // Width = suffix length + "INSERT" 6 + the digit. Centred on 20: start
  // 20 - width / 2; ending before 39: start 39 - width.
  //   ONE       3 -> width 10: centred 15, right 29
  //   FIRST     5 -> width 12: centred 14, right 27
  //   MORE      4 -> width 11: centred 15, right 28
  //   MANYMORE  8 -> width 15: centred 13, right 24
  struct Case {
    s32 count, setting;
    const char* msg;
    s32 centred_col, right_col;
  } cases[] = {
      {0, 1, "INSERT1ONE", 15, 29},
      {0, 3, "INSERT3FIRST", 14, 27},
      {2, 3, "INSERT1MORE", 15, 28},
      {1, 3, "INSERT2MANYMORE", 13, 24},
  };
  for (const auto& c : cases) {
    for (const bool centred : {true, false}) {
      SetUp();
      const line_routine& r = centred ? kRoutines[2] : kRoutines[5];
      coins(c.count, c.setting);
      poke32(kStepCounter, 0);
      ASSERT_TRUE(run(r.addr));
      EXPECT_EQ(row(r), expected(r, centred ? c.centred_col : c.right_col, c.msg)) << c.msg << " " << centred;
      TearDown();
    }
  }
}

TEST_F(CreditMessageLinesTest, TheAttributeWordIsReadBeforeTheRunAndAgainBeforeTheMessage) {
  // Each tile written moves the attribute word on, so that every read of it
  // gives a value of its own: the run takes the first, the message the one
  // left after the run's 22 tiles.
  constexpr u32 kFirst = 0x1000, kStep = 0x10;
  for (const u32 routine : {0x8001C350u, 0x8001C67Cu}) {
    for (const bool fraction : {true, false}) {
      SetUp();
      poke32(kTextAttr, kFirst);
      record(kPutTile, [this] { poke32(kTextAttr, peek32(kTextAttr) + kStep); });
      record(kPrint);
      coins(1, fraction ? 2 : 3);
      poke32(kStepCounter, fraction ? 0x40 : 0);
      ASSERT_TRUE(run(routine));
      // Fraction: run, text, digit, slash, digit. Shortfall: run, prefix, digit, suffix.
      ASSERT_EQ(recorded.size(), fraction ? 26u : 25u) << std::hex << routine;
      for (size_t i = 0; i < recorded.size(); ++i) {
        const u32 want = i < 22 ? kFirst : kFirst + 22 * kStep;
        EXPECT_EQ(recorded[i].a3, want) << std::hex << routine << " " << fraction << " call " << std::dec << i;
      }
      TearDown();
    }
  }
}

TEST_F(CreditMessageLinesTest, AMessageThatOverrunsTheBlankRunIsWrittenInFull) {
  // Entry 2 made 30 long: centred on 20, the line starts at column 4, left of
  // the run 9-30, and its digits land at 34-36, past the run's end; what
  // lies between is left alone.
  poke16(message(MSG_SURPLUS), 30);
  coins(3, 2);
  poke32(kStepCounter, 0x40);
  ASSERT_TRUE(run(0x8001CC78u));
  EXPECT_EQ(row_text(0, 17, 40, 0xE000), "????SURPLUS" + std::string(20, '_') + "???3/2???");
}

TEST_F(CreditMessageLinesTest, WithoutARowTheSequenceLineDrawsNothingAndHoldsTheCounter) {
  stub_ret(kRowGiver, 0xFFFFFFFFu);
  coins(1, 2);
  poke32(kStepCounter, 0x47);
  ASSERT_TRUE(run(0x8001D298u));
  EXPECT_EQ(peek32(kStepCounter), 0u);
  for (s32 row = 0; row < 32; ++row) EXPECT_EQ(row_text(0, row, 64, 0), std::string(64, '?')) << row;
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRowGiver}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Row 0 is a row: the sequence line draws there and keeps its counter.
TEST_F(CreditMessageLinesTest, TheSequenceLineDrawsOnRowZero) {
  const line_routine r0 = {0x8001D298u, 0, 1, 1, 1, false};
  stub_ret(kRowGiver, 0);
  coins(1, 2);
  poke32(kStepCounter, 0x47);
  ASSERT_TRUE(run(r0.addr));
  EXPECT_EQ(row(r0), expected(r0, r0.fraction_col, "COINS_1/2"));
  EXPECT_TRUE(untouched(r0.first, 1));
  EXPECT_EQ(peek32(kStepCounter), 0x47u);
}
