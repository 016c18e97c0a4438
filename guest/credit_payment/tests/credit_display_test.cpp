// The credit box through the panel routines, the credit line on row 26 drawn
// with the text layer's real print routines, and the blanking of the
// prompts' rows.
#include <gtest/gtest.h>

#include "guest/credit_payment/credit_payment.h"
#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"

using namespace credit_payment;

namespace {

// One call as the callee finds it: the four argument registers and the stack words at sp+16 and
// sp+20, where the fifth and sixth arguments go.
struct call_rec {
  u32 addr, a0, a1, a2, a3, s16, s20;
  bool operator==(const call_rec& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && s16 == o.s16 && s20 == o.s20;
  }
};
// Lets gtest print a mismatching call in hex; the stream is set back to decimal afterwards.
std::ostream& operator<<(std::ostream& os, const call_rec& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << "," << c.a1 << "," << c.a2 << "," << c.a3 << "," << c.s16
            << "," << c.s20 << "}" << std::dec;
}

constexpr u32 kTexts = 0x80500000u;

class CreditDisplayTest : public GuestRoutineTest {
 protected:
  std::vector<call_rec> seen;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen.clear();
    // Canary over rows 17-27.
    fill(text_layer::cell(0, 17), 11 * 128, 0xEE);
    label(0, "FREE", 4);
    label(1, "CREDIT ", 7);
    label(2, "CREDITS", 7);
  }
  // The length is stored apart from the text, so a test can make the two differ. Entries are 8
  // bytes: the length, a halfword the credit line never reads (0x7777 here), then the text's
  // address.
  void label(u32 n, const char* text, s16 len) {
    const u32 e = kMessageTable + 8 * n;
    poke16(e, u16(len));
    poke16(e + 2, 0x7777);
    poke32(e + 4, kTexts + 0x40 * n);
    poke_str(kTexts + 0x40 * n, text);
  }
  void credits(s32 total, s32 price) {
    poke32(kCredits, u32(total));
    poke32(kContinuePrice, u32(price));
  }
  // The blanking writes attribute 0 while label and figures use kLineAttr, so tests of blanking
  // alone pass 0.
  std::string row(s32 r, s32 from, int n, u32 attr = kLineAttr) { return cells_text(from, r, n, attr); }
  // True while the cell still holds the two 0xEE bytes that SetUp filled in.
  bool canary(s32 col, s32 r) { return peek16(text_layer::cell(col, r)) == 0xEEEE; }
  // The stub reads sp at the moment of the call, so the stack words come from the caller's frame.
  void record(u32 addr) {
    stub(addr, [this, addr](u32) {
      const u32 sp = g::r(g::SP);
      seen.push_back({addr, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20)});
    });
  }
};

}  // namespace

TEST_F(CreditDisplayTest, CreditLineShowsLabelAndFigures) {
  struct Case {
    s32 total, price;
    const char* line;  // columns 9-30 of row 26, with the label's own blanks
  } cases[] = {
      // label of 7 characters: x = 20 - 5 = 15, figures at 22-24
      {12, 1, "______CREDITS9/1______"},
      {10, 2, "______CREDITS9/2______"},
      {9, 10, "______CREDIT 9/9______"},
      {1, 1, "______CREDIT 1/1______"},
      {0, 1, "______CREDIT 0/1______"},
      {-4, 3, "______CREDIT 0/3______"},
      {5, 3, "______CREDITS5/3______"},
      {3, 14, "______CREDIT 3/9______"},
      // the label is chosen by the figures as limited: 9 against 9
      {10, 9, "______CREDIT 9/9______"},
      {12, 10, "______CREDIT 9/9______"},
      // free play: label 0 centred on column 20 (4 characters from 18)
      {7, 0, "_________FREE_________"},
      {7, -2, "_________FREE_________"},
  };
  for (const auto& c : cases) {
    // Set up again for each case, so that neither the canaries nor the text of the case before
    // carry over.
    SetUp();
    credits(c.total, c.price);
    ASSERT_TRUE(run(kCreditLine));
    EXPECT_EQ(row(26, 9, 22), c.line) << c.total << "/" << c.price;
    // Columns 8 and 31 lie just outside the blanked run 9-30.
    EXPECT_TRUE(canary(8, 26));
    EXPECT_TRUE(canary(31, 26));
    EXPECT_TRUE(canary(20, 25));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(CreditDisplayTest, CreditLineCentresByTheLabelLength) {
  label(1, "CR", 2);  // x = 20 - 5/2 = 18: "CR" 18-19, figures 20-22
  credits(2, 2);
  ASSERT_TRUE(run(kCreditLine));
  EXPECT_EQ(row(26, 17, 7), "_CR2/2_");
  // Length 3 for a text of two characters: the centring goes by the stored length. The row is not
  // reset, so this run must also blank away the "CR" at 18-19.
  label(0, "NO", 3);  // 20 - 3/2 = 19
  credits(2, 0);
  ASSERT_TRUE(run(kCreditLine));
  EXPECT_EQ(row(26, 17, 5), "__NO_");
}

TEST_F(CreditDisplayTest, RowBlankingCoversItsRunsOnly) {
  ASSERT_TRUE(run(kBlankRow26));
  EXPECT_EQ(row(26, 9, 22, 0), std::string(22, '_'));
  EXPECT_TRUE(canary(8, 26));
  EXPECT_TRUE(canary(31, 26));

  // These rows don't overlap row 26, so the canaries from SetUp still hold here.
  ASSERT_TRUE(run(kBlankRows18));
  EXPECT_EQ(row(18, 15, 10, 0), std::string(10, '_'));
  EXPECT_TRUE(canary(14, 18));
  EXPECT_TRUE(canary(25, 18));
  for (s32 r : {19, 20}) {
    EXPECT_EQ(row(r, 3, 34, 0), std::string(34, '_'));
    EXPECT_TRUE(canary(2, r));
    EXPECT_TRUE(canary(37, r));
  }
  EXPECT_TRUE(canary(20, 17));
  EXPECT_TRUE(canary(20, 21));
}

TEST_F(CreditDisplayTest, CreditBoxSizesItsBackgroundByThePanelLayout) {
  record(kFillEntry);
  record(kDigitLine);
  // The layout routine answers column 13 and width 15 through its two
  // result addresses.
  stub(kMeasureLine, [this](u32) {
    // Here the two stack words are addresses inside the box routine's frame; they are recorded as
    // 0 and used only to hand back the results.
    const u32 sp = g::r(g::SP);
    seen.push_back({kMeasureLine, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), 0, 0});
    poke32(peek32(sp + 16), 13);
    poke32(peek32(sp + 20), 15);
  });
  credits(4, 2);
  // The box's bottom row: 21 puts the background's top at row 19 and the panel at row 20.
  g::r(g::A0, 21);
  ASSERT_TRUE(run(kCreditBox));
  // The last two calls pass five arguments, so the word at sp+20 is not checked: it is compared
  // with itself.
  EXPECT_EQ(seen, (std::vector<call_rec>{{kMeasureLine, 20, 4, 2, 1, 0, 0},
                                         {kFillEntry, 13, 19, kBoxTile, 15, 3, seen[1].s20},
                                         {kDigitLine, 20, 20, 4, 2, 1, seen[2].s20}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The nested calls overwrite ra, so this holds only if the frame restored it.
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}
