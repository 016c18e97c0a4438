// The countdown screen, the fixed text screen, the display reset and the
// frame-end flag setters, checked on the text layer they write and through
// the calls they make.
#include <gtest/gtest.h>

#include "guest/controls/controls.h"
#include "guest/screens/tests/screen_test.h"

using namespace screens;

namespace {

constexpr u32 kSetup = 0x80009A90u;
constexpr u32 kCountdown = 0x80009AD8u;
constexpr u32 kFixed = 0x80009B58u;
constexpr u32 kReset = 0x80009F20u;

// Every test starts with the coin mailbox stubbed. The countdown hands it the coins it spends, so
// the stubbed call appears in calls() and its argument can be checked.
class DisplayResetsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    stub_ret(controls::kCoinMailbox, 0);
  }
  // The number field covers columns 18 to 21 of row 15. Columns 17 and 22 are its neighbours and
  // must keep their canary.
  std::string countdown_cells() { return cells_text(18, 15, 4, 0xE000); }
};

}  // namespace

TEST_F(DisplayResetsTest, FrameEndFlagSetters) {
  // The start value 7 is neither 0 nor 1, so both stores show. The marker in the next halfword
  // proves that each setter writes only 16 bits.
  poke16(kEndBlockSwitch, 7);
  poke16(kEndBlockSwitch + 2, 0xABCD);
  g::r(g::A0, 1);
  ASSERT_TRUE(run(0x800094E8u));
  EXPECT_EQ(peek16(kEndBlockSwitch), 0u);
  ASSERT_TRUE(run(0x800094F4u));
  EXPECT_EQ(peek16(kEndBlockSwitch), 1u);
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(peek16(kEndBlockSwitch + 2), 0xABCDu);
}

TEST_F(DisplayResetsTest, CountdownSetUpThenFallingNumberUntilTheSoundCpuRuns) {
  for (u32 r : {kClearPage, kSetTextMode, kBackdrop}) record(r);
  ASSERT_TRUE(run(kSetup));
  // The order matters here: the page is cleared first, then text modes 1 and 2 are set in turn,
  // then the backdrop goes to 0.
  EXPECT_EQ(routines_a0(),
            (std::vector<std::pair<u32, u32>>{{kClearPage, 0}, {kSetTextMode, 1}, {kSetTextMode, 2}, {kBackdrop, 0}}));
  EXPECT_EQ(peek16(kWaitCountdown), 300u);
  EXPECT_EQ(peek32(controls::kTopMode), 1u);

  recorded.clear();
  canary_rows(15, 15);
  poke16(kSoundRunning, 0);
  ASSERT_TRUE(run(kCountdown));
  // The count is lowered before it is printed, so the first frame after a set-up of 300 shows 299.
  EXPECT_EQ(countdown_cells(), "_299");
  EXPECT_EQ(entry_at(17, 15), -1);
  EXPECT_EQ(entry_at(22, 15), -1);
  // 298 more frames take 299 down to 1.
  for (int i = 0; i < 298; ++i) ASSERT_TRUE(run(kCountdown));
  EXPECT_EQ(countdown_cells(), "___1");
  ASSERT_TRUE(run(kCountdown));
  EXPECT_EQ(countdown_cells(), "___0");
  ASSERT_TRUE(run(kCountdown));
  ASSERT_TRUE(run(kCountdown));
  // While the sound flag is 0, reaching zero ends nothing: the count is signed and runs on to -1
  // and -2, with no page clear or mode change.
  EXPECT_EQ(countdown_cells(), "__-2");
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(peek32(controls::kTopMode), 1u);

  // The sound CPU runs: the page is cleared, every coin spent, mode 2.
  poke16(kSoundRunning, 1);
  poke32(controls::kPendingCoins, 3);
  ASSERT_TRUE(run(kCountdown));
  // The count was already below zero, so this frame ends the screen at once and prints no new
  // number; the old cells stay because kClearPage is only recorded.
  EXPECT_EQ(countdown_cells(), "__-2");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].addr, kClearPage);
  EXPECT_EQ(peek32(controls::kPendingCoins), 0u);
  EXPECT_EQ(called_addrs().back(), controls::kCoinMailbox);
  EXPECT_EQ(calls().back().a[0], 3u);
  EXPECT_EQ(peek32(controls::kTopMode), 2u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// With the sound CPU running the countdown ends on the frame that takes it to
// 0 or below, not before: 1 left still shows.
TEST_F(DisplayResetsTest, WithTheSoundCpuRunningTheCountdownEndsWhenItReachesZero) {
  // The test for the end uses the lowered value: 2 becomes 1 and is still printed, while 1 becomes
  // 0 and ends the screen.
  const struct {
    u16 before;
    bool ends;
  } cases[] = {{3, false}, {2, false}, {1, true}, {0, true}};
  for (const auto& c : cases) {
    // Each case gets a fresh fixture, so calls and cells of the case before cannot count towards
    // this one.
    SetUp();
    record(kClearPage);
    canary_rows(15, 15);
    poke16(kSoundRunning, 1);
    poke16(kWaitCountdown, c.before);
    poke32(controls::kTopMode, 1);
    ASSERT_TRUE(run(kCountdown));
    EXPECT_EQ(peek16(kWaitCountdown), u16(c.before - 1)) << c.before;
    EXPECT_EQ(recorded.size(), c.ends ? 1u : 0u) << c.before;
    EXPECT_EQ(peek32(controls::kTopMode), c.ends ? 2u : 1u) << c.before;
    if (!c.ends) {
      EXPECT_EQ(countdown_cells(), std::string("___") + char('0' + c.before - 1)) << c.before;
    } else {
      EXPECT_EQ(entry_at(21, 15), -1) << c.before;  // nothing printed
    }
    TearDown();
  }
}

TEST_F(DisplayResetsTest, TheSixteenBitCountdownWrapsAndThenIgnoresTheSoundFlag) {
  record(kClearPage);
  poke16(kSoundRunning, 1);
  // 0x8000 is -32768, and one less wraps to 0x7FFF, or 32767. That is above zero, so the countdown
  // goes on although the sound flag is set.
  poke16(kWaitCountdown, 0x8000);
  ASSERT_TRUE(run(kCountdown));
  EXPECT_EQ(peek16(kWaitCountdown), 0x7FFFu);
  EXPECT_EQ(countdown_cells(), "2767");  // 32767 in a field of 4
  EXPECT_TRUE(recorded.empty());
}

TEST_F(DisplayResetsTest, TheFixedTextScreenIsDrawnForSettingOneOnly) {
  for (u8 v : {0, 2, 6}) {
    SetUp();
    record(kSetTextMode);
    canary_rows(0, 29);
    poke8(kScreenSetting, v);
    // A stale 9 in V0 makes sure that the 0 checked below was written by the routine.
    g::r(g::V0, 9);
    ASSERT_TRUE(run(kFixed));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(entry_at(7, 5), -1);
    TearDown();
  }
  record(kSetTextMode);
  canary_rows(0, 29);
  poke8(kScreenSetting, 1);
  ASSERT_TRUE(run(kFixed));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(routines_a0(), (std::vector<std::pair<u32, u32>>{{kSetTextMode, 24}}));
  struct Block {
    s32 col, row, width, height;
    int first;
  } blocks[] = {{7, 5, 27, 3, 0x44A4}, {9, 11, 23, 3, 0x44F5}, {5, 16, 31, 2, 0x453A}, {13, 25, 15, 2, 0x4578}};
  // Entries run on row by row, so the first and last cells fix the whole block. The first ends at
  // 0x44A4 + 27 * 3 - 1 = 0x44F4, just before the second block's 0x44F5. The cells left and right
  // of the top row must stay untouched.
  for (const auto& b : blocks) {
    EXPECT_EQ(entry_at(b.col, b.row), b.first);
    EXPECT_EQ(entry_at(b.col + b.width - 1, b.row + b.height - 1), b.first + b.width * b.height - 1);
    EXPECT_EQ(entry_at(b.col - 1, b.row), -1);
    EXPECT_EQ(entry_at(b.col + b.width, b.row), -1);
  }
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DisplayResetsTest, DisplayResetBlanksInTheModesPatternAndNeutralisesTheView) {
  for (u32 r : {kBackdrop, kFadeStop, kViewRotation, kSetViewOrigin}) record(r);
  // A value other than 0 lets the check at the end see that the reset restarts the scene count.
  poke32(kSceneFrame, 77);
  text_mode(12);
  canary_rows(0, 31);
  ASSERT_TRUE(run(kReset));
  // In mode 12 the blanked area is 64 columns wide and covers rows 4 to 25; -2 is a blanked cell
  // and -1 an untouched canary.
  EXPECT_EQ(entry_at(0, 4), -2);
  EXPECT_EQ(entry_at(63, 25), -2);
  EXPECT_EQ(entry_at(0, 3), -1);
  EXPECT_EQ(entry_at(63, 26), -1);
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[0].addr, kBackdrop);
  EXPECT_EQ(recorded[0].a0, 0u);
  EXPECT_EQ(recorded[1].addr, kFadeStop);
  EXPECT_EQ(recorded[2].addr, kViewRotation);
  // The OR of the three arguments is 0 only if each of them is 0.
  EXPECT_EQ(recorded[2].a0 | recorded[2].a1 | recorded[2].a2, 0u);
  EXPECT_EQ(recorded[2].a3, 4u);
  EXPECT_EQ(recorded[3].addr, kSetViewOrigin);
  EXPECT_EQ(recorded[3].a0 | recorded[3].a1 | recorded[3].a2, 0u);
  EXPECT_EQ(peek32(kSceneFrame), 0u);

  text_mode(0);
  canary_rows(0, 31);
  ASSERT_TRUE(run(kReset));
  // In mode 0 the area is 40 columns by 30 rows from the top left corner, so column 40 and row 30
  // keep their canaries.
  EXPECT_EQ(entry_at(0, 0), -2);
  EXPECT_EQ(entry_at(39, 29), -2);
  EXPECT_EQ(entry_at(40, 0), -1);
  EXPECT_EQ(entry_at(0, 30), -1);
}
