// Opening the statistics screen (block reset, set-up by index and mode,
// darkening by index) and the flash, final-phase and label switches.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {

// Runs the routines that open the screen and arm its effects, and checks the state words they
// leave for the frame routine and the backdrop. The page clear, darkening and text mode routines
// are stubbed, so the open shows up as a list of calls in order. dirty() puts non-zero values in
// the words the open must clear, since a reset of words already 0 would prove nothing.
class ScreenControlTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    stub(kClearPage);
    stub(kRiseLimited);
    stub(kSetTextMode);
  }
  void dirty() {
    poke16(kPhase, 7);
    poke32(kFlags, 0xFF);
    poke32(kAnimation, 9);
    poke32(kCountdown, 9);
    poke32(kFlash, 9);
  }
};

}  // namespace

TEST_F(ScreenControlTest, OpenResetsAndSetsUpByIndexAndMode) {
  // The modes pair up at the edges of the ranges: 2, 9 and 21 set the screen up, while 3, 8 and 22
  // do not. Darkening also needs an index below 7 whose remainder by 3 is not 2, so 6 darkens and
  // 2, 7, 8 and 9 do not.
  struct Case {
    u32 index, mode;
    bool setup, darken;
  } cases[] = {{9, 0, true, false},  {0, 2, true, true},    {2, 2, true, false},  {6, 9, true, true},
               {7, 21, true, false}, {4, 22, false, false}, {1, 3, false, false}, {5, 8, false, false},
               {3, 12, true, true},  {8, 2, true, false}};
  for (const auto& c : cases) {
    SetUp();
    dirty();
    poke32(kScreenMode, c.mode);
    g::r(g::A0, c.index);
    // The upper half is set to show that the selector is stored as a halfword: 0x10003 becomes 3.
    g::r(g::A1, 0x10003);
    g::r(g::S0, 0x5151);
    ASSERT_TRUE(run(kOpen));
    EXPECT_EQ(peek16(kIndex), c.index);
    EXPECT_EQ(peek16(kSelector), 3u);
    // The state is reset in every row, including those whose mode skips the set-up.
    for (u32 w : {kFlags, kAnimation, kCountdown, kFlash}) EXPECT_EQ(peek32(w), 0u);
    EXPECT_EQ(peek16(kPhase), 0u);
    std::vector<u32> want;
    if (c.setup) want.push_back(kClearPage);
    if (c.darken) want.push_back(kRiseLimited);
    if (c.setup) want.push_back(kSetTextMode);
    ASSERT_EQ(called_addrs(), want) << c.index << " " << c.mode;
    if (c.darken) {
      const auto f = calls_of(kRiseLimited)[0];
      EXPECT_EQ(f.a[0], 0u);
      EXPECT_EQ(f.a[1], 10u);
      EXPECT_EQ(f.a[2], 192u);
    }
    if (c.setup) {
      EXPECT_EQ(calls_of(kSetTextMode)[0].a[0], 3u);
    }
    EXPECT_EQ(g::r(g::S0), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ScreenControlTest, FlashStartsOnTheLastOfAGroupAndFromSevenOn) {
  // -1 and -4 guard the signed remainder: both give -1 here, where a floored remainder would give
  // 2 and start the flash.
  for (s16 i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -4}) {
    poke16(kIndex, u16(i));
    poke32(kFlash, 0);
    poke16(kPhase, 0);
    ASSERT_TRUE(run(kStartFlash));
    const bool on = i == 2 || i == 5 || i >= 7;
    EXPECT_EQ(peek32(kFlash), on ? 1u : 0u) << i;
    EXPECT_EQ(peek16(kPhase), on ? 1u : 0u) << i;
  }
}

TEST_F(ScreenControlTest, FinalPhaseAndLabelArming) {
  ASSERT_TRUE(run(kFinalPhase));
  EXPECT_EQ(peek16(kPhase), 2u);
  // Arming sets the countdown to 3 whatever is left of it and adds bit 2 to the flags without
  // touching the highlight bits, so a second call restarts the wait and changes no flag.
  poke32(kFlags, 0x3);
  poke32(kCountdown, 1);
  ASSERT_TRUE(run(kArmLabel));
  EXPECT_EQ(peek32(kCountdown), 3u);
  EXPECT_EQ(peek32(kFlags), 0x7u);
  poke32(kCountdown, 1);
  ASSERT_TRUE(run(kArmLabel));
  EXPECT_EQ(peek32(kCountdown), 3u);
  EXPECT_EQ(peek32(kFlags), 0x7u);
}

// The truncating divisions by 3 are divides (the description names no
// multiply for them): the open's only when it sets the screen up for an
// index below 7, the flash start's always.
TEST_F(ScreenControlTest, TheDivisionsByThreeAreDivides) {
  // Index -3 must divide: the comparison with 7 is signed, and an unsigned one would take it for a
  // huge index and skip the remainder.
  struct Case {
    u32 index, mode, divides;
  } cases[] = {{0, 2, 1}, {6, 9, 1}, {u32(-3), 2, 1}, {7, 2, 0}, {9, 0, 0}, {1, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << s32(c.index) << " " << c.mode);
    poke32(kScreenMode, c.mode);
    g::r(g::A0, c.index);
    g::r(g::A1, 0);
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kOpen));
    EXPECT_EQ(kq_n_divides - divides, c.divides);
    EXPECT_EQ(kq_n_mults - mults, 0u);
  }
  for (s16 i : {2, 7, 0, -1}) {
    SCOPED_TRACE(i);
    poke16(kIndex, u16(i));
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kStartFlash));
    EXPECT_EQ(kq_n_divides - divides, 1u);
  }
}
