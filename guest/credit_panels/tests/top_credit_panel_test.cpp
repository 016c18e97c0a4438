// The credit panel screen of the upper text layer: its blink phases, the
// blanks in the text attribute word, the cleared row 27 and the centred
// fraction display there.
#include <gtest/gtest.h>

#include "guest/credit_panels/tests/credit_test.h"

using namespace credit_panels;

namespace {

constexpr u32 kScreen = 0x8001C028u;
constexpr u32 kAttr = 0xB000;

class TopCreditPanelTest : public CreditTest {
 protected:
  void SetUp() override {
    CreditTest::SetUp();
    poke32(kTextAttr, kAttr);
    blank_at_call = false;
    record(kDigitLine, [this] { blank_at_call = area_blank(); });
  }
  bool blank_at_call;

  // A row of 40 columns: blanks in the attribute word (' ') over [first,
  // last], canaries around.
  static std::string blanks(s32 first, s32 last) {
    std::string s(40, '?');
    for (s32 c = first; c <= last; ++c) s[size_t(c)] = ' ';
    return s;
  }
  bool area_blank() {
    return row_text(0, 2, 40, kAttr) == blanks(15, 24) && row_text(0, 3, 40, kAttr) == blanks(3, 36) &&
           row_text(0, 4, 40, kAttr) == blanks(3, 36);
  }
  // Row 27: the cleared run 9-30 with the message from `col`.
  static std::string message_row(s32 col, const std::string& msg) {
    std::string s = blanks(9, 30);
    for (size_t i = 0; i < msg.size(); ++i)
      if (msg[i] != ' ') s[size_t(col) + i] = msg[i];
    return s;
  }
};

}  // namespace

TEST_F(TopCreditPanelTest, BlinkPhasesAndTheMessageRow) {
  struct Case {
    u32 counter, flag;
    s16 pause;
    bool line, blanked;
  } cases[] = {
      {0x20, 0, 0, false, true}, {0x60, 1, 1, false, true}, {0x00, 0, 0, true, false},
      {0x40, 0, 1, true, true},  {0x1F, 1, 0, true, true},
  };
  for (const auto& c : cases) {
    SetUp();
    coins(3, 2);
    poke32(kStepCounter, c.counter);
    poke32(kCreditAdded, c.flag);
    poke16(kPause, u16(c.pause));
    ASSERT_TRUE(run(kScreen));
    if (c.line) {
      EXPECT_EQ(recorded, (std::vector<arg_record>{{kDigitLine, 20, 3, 3, 2, 1}})) << c.counter;
      EXPECT_EQ(blank_at_call, c.blanked) << c.counter;
      if (!c.blanked) {
        EXPECT_EQ(row_text(0, 3, 40, 0), std::string(40, '?'));
      }
    } else {
      EXPECT_TRUE(recorded.empty()) << c.counter;
      EXPECT_TRUE(area_blank()) << c.counter;
    }
    // Surplus message, 7 + 3 long, centred on 20; the shortfall form never.
    EXPECT_EQ(row_text(0, 27, 40, kAttr), message_row(15, "SURPLUS3/2")) << c.counter;
    EXPECT_EQ(row_text(0, 26, 40, 0), std::string(40, '?'));
    EXPECT_EQ(row_text(0, 28, 40, 0), std::string(40, '?'));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TopCreditPanelTest, TheAttributeWordIsReadBeforeEachRunAndBeforeTheMessage) {
  // Each tile written moves the attribute word on, so that every read of it
  // gives a value of its own: the area's three runs (10, 34 and 34 tiles),
  // the message row's run (22) and the fraction display each take the value
  // left by the tiles before them.
  constexpr u32 kFirst = 0x1000, kStep = 0x10;
  poke32(kTextAttr, kFirst);
  record(kPutTile, [this] { poke32(kTextAttr, peek32(kTextAttr) + kStep); });
  record(kPrint);
  coins(3, 2);
  poke32(kStepCounter, 0x20);
  ASSERT_TRUE(run(kScreen));
  ASSERT_EQ(recorded.size(), 10u + 34 + 34 + 22 + 4);
  for (size_t i = 0; i < recorded.size(); ++i) {
    const u32 before = i < 10 ? 0 : i < 44 ? 10 : i < 78 ? 44 : i < 100 ? 78 : 100;
    EXPECT_EQ(recorded[i].a3, kFirst + before * kStep) << "call " << i;
  }
}

TEST_F(TopCreditPanelTest, WithoutASettingRow27ShowsTheFreeMessageAlone) {
  coins(5, 0);
  poke32(kStepCounter, 0x20);
  ASSERT_TRUE(run(kScreen));
  EXPECT_EQ(row_text(0, 27, 40, kAttr), message_row(18, "FREE"));
  // Entry 1's gap column keeps the cleared blank: shown with counts in.
  SetUp();
  coins(1, 4);
  poke32(kStepCounter, 0x20);
  ASSERT_TRUE(run(kScreen));
  EXPECT_EQ(row_text(0, 27, 40, kAttr), message_row(16, "COINS 1/4"));
}
