// The clear pages: the options' attributes, the up-first toggle, and what
// each answer runs (clears only on the second, the reload and resend always,
// the blanked options and the return).
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kAll = 0x8000EF70u, kBooks = 0x8000F370u;
constexpr u32 kLoad = 0x80010308u, kSend = 0x8001033Cu, kInvalidate = 0x80090628u, kBooksReset = 0x800129F8u,
              kRankings = 0x80023BA0u, kBooksPage = 0x80012364u;

// The recorded routines are the ones an answer may run, so their order can be compared without
// depending on what they clear or send.
class ClearPagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    text(0x802C2598u, "NO");
    text(0x802C2594u, "YES");
    text(0x802C26C8u, "   ");
    text(0x8011AB5Cu, "ALL?");
    text(0x802C2948u, "BOOKS?");
    for (u32 a : {kLoad, kSend, kInvalidate, kBooksReset, kRankings, kBooksPage}) record(a);
    on_page(29, 0);
    // A negative sub-page tells a signed load from an unsigned one: 0xFFFE must reach the books
    // page as 0xFFFFFFFE, not as 0x0000FFFE.
    poke16(0x802CE7DCu, 0xFFFE);  // sub-page -2 (sign-extended)
  }
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
};

}  // namespace

TEST_F(ClearPagesTest, OptionsShowTheChoiceAndBlink) {
  // NO blinks between 0xF000 and 0xE000 while it is chosen and stays at 0xF000 while it is not.
  // YES blinks between 0xD000 and 0xE000 while chosen and otherwise rests at 0xE000, so with
  // choice 0 and idle 8 both show 0xE000.
  struct Case {
    u32 choice;
    u16 idle;
    u32 first, second;
  } cases[] = {{0, 0, 0xF000, 0xE000}, {0, 8, 0xE000, 0xE000}, {1, 0, 0xF000, 0xD000}, {1, 8, 0xF000, 0xE000}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kConfirmChoice, c.choice);
    keys(0, 0, c.idle);
    ASSERT_TRUE(run(kAll));
    EXPECT_EQ(cells_text(5, 17, 4, 0xD000), "ALL?");
    EXPECT_EQ(cells_text(30, 17, 2, c.first), "NO") << c.choice << " " << c.idle;
    EXPECT_EQ(cells_text(30, 19, 3, c.second), "YES") << c.choice << " " << c.idle;
    TearDown();
  }
  SetUp();
  poke32(kConfirmChoice, 1);
  ASSERT_TRUE(run(kBooks));
  EXPECT_EQ(actions(), (std::vector<u32>{kBooksPage}));
  EXPECT_EQ(recorded[0].a0, 0xFFFFFFFEu);
  EXPECT_EQ(cells_text(10, 23, 6, 0xD000), "BOOKS?");
  EXPECT_EQ(cells_text(25, 23, 2, 0xF000), "NO");
  EXPECT_EQ(cells_text(25, 25, 3, 0xD000), "YES");
}

TEST_F(ClearPagesTest, UpIsTestedFirstAndBothToggle) {
  // With two options either direction flips the choice. Both bits together must flip it once, 0 to
  // 1, since two flips would give 0 again; without a key the word keeps its value.
  struct Case {
    u32 before;
    u16 repeat;
    u32 after;
  } cases[] = {{0, 0x1000, 1}, {1, 0x1000, 0}, {0, 0x2000, 1}, {1, 0x2000, 0}, {0, 0x3000, 1}, {1, 0, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kConfirmChoice, c.before);
    keys(c.repeat);
    ASSERT_TRUE(run(kAll));
    EXPECT_EQ(peek32(kConfirmChoice), c.after) << c.before << " " << std::hex << c.repeat;
    TearDown();
  }
}

TEST_F(ClearPagesTest, ConfirmRunsTheClearsOfTheAnswerThenReloadsAndReturns) {
  // Answer 0 goes straight to the reload and the resend, while answer 1 runs its clears before
  // them. The books variant draws its page first, whatever the answer.
  struct Case {
    u32 routine, choice;
    std::vector<u32> calls;
    s32 col, row;
  } cases[] = {
      {kAll, 0, {kLoad, kSend}, 30, 17},
      {kAll, 1, {kInvalidate, kBooksReset, kRankings, kLoad, kSend}, 30, 17},
      {kBooks, 0, {kBooksPage, kLoad, kSend}, 25, 23},
      {kBooks, 1, {kBooksPage, kBooksReset, kLoad, kSend}, 25, 23},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kConfirmChoice, c.choice);
    keys(0, 0x0200);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(actions(), c.calls) << std::hex << c.routine << " " << c.choice;
    // The answer is reset even after YES, so a stale 1 is not left in the word.
    EXPECT_EQ(peek32(kConfirmChoice), 0u);
    EXPECT_EQ(cells_text(c.col, c.row, 3, 0xE000), "   ");
    // The second option stands two rows below the first, and three blanks cover the longer YES as
    // well as NO.
    EXPECT_EQ(cells_text(c.col, c.row + 2, 3, 0xE000), "   ");
    EXPECT_EQ(page(), 7);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
