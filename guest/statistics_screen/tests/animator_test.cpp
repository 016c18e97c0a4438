// The animator's flash, countdown and colour cycles by screen mode, pause
// and state, and the reset and leave routines.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {

// Runs the guest's frame, reset and leave routines on state poked into guest memory, with the
// routines they call replaced by recording stubs. A test sets the words with state(), runs one
// routine, then compares the recorded calls and the words written back. The call list keeps the
// order of the stubbed calls, model draws included, so comparing it whole also shows that no other
// stub ran. Tests call SetUp() again inside their bodies because those exact lists hold only from
// an empty record.
class AnimatorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (u32 r : {kFadeUp, kFadeDown, kFallLimited, kFadeStop, kBackdrop, kLabels, kClearPage, kHideStatus,
                  kSetTextMode, kColourToEntry, kPaletteRotate})
      stub(r);
  }
  void state(u32 mode, s16 index, s32 flash, s32 countdown, s32 anim, u32 flags = 0, s16 pause = 0) {
    poke32(kScreenMode, mode);
    poke16(kIndex, u16(index));
    poke32(kFlash, u32(flash));
    poke32(kCountdown, u32(countdown));
    poke32(kAnimation, u32(anim));
    poke32(kFlags, flags);
    poke16(kPause, u16(pause));
  }
  // Three argument registers are kept whatever the routine takes, so a value can be left over from
  // an earlier call: the third value of kColourToEntry is 0 before the first kPaletteRotate and 9
  // after one that was given 9.
  std::vector<std::vector<u32>> args() const {
    std::vector<std::vector<u32>> v;
    for (const auto& c : calls()) v.push_back({c.addr, c.a[0], c.a[1], c.a[2]});
    return v;
  }
};

}  // namespace

// In mode 3 a count of 1 fades up and 5 fades down; at 6 or 7, indexes 2, 5 and 7 draw models
// 0xA04, 0xA05 and 0xA06. Index 3 draws nothing there, yet its count still moves from 6 to 7,
// while in mode 7 indexes -1, 4 and 6 leave the count alone. The paused row and the mode 1 row
// with a non-zero count call the backdrop and hold the count.
TEST_F(AnimatorTest, FlashByCountIndexAndMode) {
  struct Case {
    u32 mode;
    s16 index;
    s32 flash;
    s16 pause;
    std::vector<u32> calls;
    u32 model;
    s32 flash_after;
  } cases[] = {
      {3, 2, 1, 0, {kFadeUp}, 0, 2},   {3, 2, 5, 0, {kFadeDown}, 0, 6}, {3, 7, 6, 0, {}, 0xA06, 7},
      {3, 9, 6, 1, {kBackdrop}, 0, 6}, {7, 8, 9, 0, {}, 0xA07, 10},     {7, 4, 9, 0, {}, 0, 9},
      {1, 5, 9, 0, {kBackdrop}, 0, 9}, {1, 9, 0, 0, {}, 0, 0},          {3, 3, 6, 0, {}, 0, 7},
      {7, -1, 6, 0, {}, 0, 6},         {3, 2, 6, 0, {}, 0xA04, 7},      {3, 5, 7, 0, {}, 0xA05, 8},
      {7, 7, 6, 0, {}, 0xA06, 7},      {7, 6, 6, 0, {}, 0, 6},  // outside mode 3: from index 7 on
  };
  for (const auto& c : cases) {
    SetUp();
    state(c.mode, c.index, c.flash, 0, 0, 0, c.pause);
    ASSERT_TRUE(run(kStatsFrame));
    std::vector<u32> want = c.calls;
    if (c.model) want.push_back(kModelDrawPrefixed);
    EXPECT_EQ(called_addrs(), want) << c.mode << " " << c.index << " " << c.flash;
    if (c.model) {
      EXPECT_EQ(models[0], (model{c.model, 0, 0x00FFB500u, 0x00FF0E40u, 0, 0, 0, 0x4000}));
    }
    EXPECT_EQ(s32(peek32(kFlash)), c.flash_after) << c.index;
    if (!c.calls.empty() && c.calls[0] != kBackdrop) {
      EXPECT_EQ(calls()[0].a[0], 0x00FFFFFFu);
      EXPECT_EQ(calls()[0].a[1], c.calls[0] == kFadeUp ? 5u : 40u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AnimatorTest, CountdownShowsLabelsOrClosesTheScreen) {
  // A countdown of 1 reaches 0 in this frame and draws the labels. At 0 it rests, so the second
  // frame must not draw them again.
  state(3, 4, 0, 1, 0);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(called_addrs(), std::vector<u32>{kLabels});
  EXPECT_EQ(peek32(kCountdown), 0u);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(count(kLabels), 1);

  SetUp();
  // Stepping from -2 to -1 does not close the screen; a frame that starts at -1 does. With flags 0
  // only the two unconditional rotations remain, and the pause holds the animation counter at 40.
  state(3, -1, 0, -2, 40, 0, 1);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(s32(peek32(kCountdown)), -1);
  EXPECT_EQ(count(kPaletteRotate), 2);  // still cycling while paused
  EXPECT_EQ(peek32(kAnimation), 40u);
  SetUp();
  // The closing frame skips the colour cycles, so the list has no rotation and the counter stays
  // 40.
  state(3, -1, 0, -1, 40);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(args(), (std::vector<std::vector<u32>>{{kFallLimited, 0, 20, 192},
                                                   {kClearPage, 0, 20, 192},
                                                   {kHideStatus, 0, 20, 192},
                                                   {kSetTextMode, 2, 20, 192}}));
  EXPECT_EQ(peek32(kAnimation), 40u);
  SetUp();
  // 5 rem 3 is 2, so this close goes without kFallLimited and starts at the page clear.
  state(3, 5, 0, -1, 0);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kClearPage, kHideStatus, kSetTextMode}));
}

TEST_F(AnimatorTest, ColourCyclesFollowTheCounterAndFlags) {
  // The colours are a base plus (c/8 + 1) mod 10 and c/8 mod 10: 32 + 5 = 37 and 32 + 4 = 36, then
  // 48 + 5 = 53 and 48 + 4 = 52.
  state(3, 0, 0, 0, 36, 3);
  ASSERT_TRUE(run(kStatsFrame));
  // c = 36: c/8 = 4, c/4 = 9; (-36)/4 + 8 = -1, (-36)/2 = -18.
  EXPECT_EQ(args(), (std::vector<std::vector<u32>>{{kColourToEntry, 202, 37, 0},
                                                   {kColourToEntry, 203, 36, 0},
                                                   {kColourToEntry, 219, 37, 0},
                                                   {kColourToEntry, 220, 36, 0},
                                                   {kPaletteRotate, 64, 76, 9},
                                                   {kColourToEntry, 184, 53, 9},
                                                   {kColourToEntry, 185, 52, 9},
                                                   {kPaletteRotate, 80, 92, 9},
                                                   {kPaletteRotate, 96, 108, u32(-1)},
                                                   {kPaletteRotate, 112, 117, u32(-18)}}));
  EXPECT_EQ(peek32(kAnimation), 37u);
  SetUp();
  // A counter of 0 means the cycles are off: even with both flag bits set nothing is called, and
  // the counter does not start by itself.
  state(3, 0, 0, 0, 0, 3);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek32(kAnimation), 0u);
  SetUp();
  state(3, 0, 0, 0, 79, 0);  // (79/8 + 1) mod 10 = 0: colour 41 wraps back
  poke32(kFlags, 1);
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(calls()[0].a[1], 32u);
  EXPECT_EQ(calls()[1].a[1], 41u);
  SetUp();
  // An odd counter tells truncation from a bare arithmetic shift, which would give -10 and -19 and
  // so rotate by -2 and -19.
  state(3, 0, 0, 0, 37, 0);  // (-37)/4 = -9 and (-37)/2 = -18, toward zero
  ASSERT_TRUE(run(kStatsFrame));
  EXPECT_EQ(args(),
            (std::vector<std::vector<u32>>{{kPaletteRotate, 96, 108, u32(-1)}, {kPaletteRotate, 112, 117, u32(-18)}}));
}

TEST_F(AnimatorTest, ResetAndLeave) {
  // Flags of 0xFF expose the mask: just the two low bits, which select the highlights, survive.
  // The animation counter is kept, so the colours can go on cycling while the countdown is still
  // short of -1.
  state(3, 4, 7, 2, 9, 0xFF);
  ASSERT_TRUE(run(kReset));
  EXPECT_EQ(peek16(kIndex), 0xFFFFu);
  EXPECT_EQ(s32(peek32(kCountdown)), -3);
  EXPECT_EQ(peek32(kFlags), 3u);
  EXPECT_EQ(peek32(kFlash), 0u);
  EXPECT_EQ(peek32(kAnimation), 9u);
  // Unlike the reset, leaving also zeroes the animation counter and sets the countdown to 0, so no
  // close is pending. Mode 2 shows that only kFadeStop depends on the mode; the state is cleared
  // either way.
  for (u32 mode : {3u, 2u}) {
    SetUp();
    state(mode, 4, 7, 2, 9, 0xFE);
    ASSERT_TRUE(run(kStatsLeave));
    EXPECT_EQ(peek16(kIndex), 0xFFFFu);
    EXPECT_EQ(peek32(kCountdown), 0u);
    EXPECT_EQ(peek32(kFlags), 2u);
    EXPECT_EQ(peek32(kFlash), 0u);
    EXPECT_EQ(peek32(kAnimation), 0u);
    EXPECT_EQ(count(kFadeStop), mode == 3 ? 1 : 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The close fade by the screen index's signed remainder of a division by 3:
// -1 (after the reset) and -2 (remainder -2) fade, as 7 does; 8, the last
// index of its group (remainder 2), does not.
TEST_F(AnimatorTest, CloseFadesUnlessTheIndexIsTheLastOfAGroup) {
  struct Case {
    s16 index;
    bool fades;
  } cases[] = {{-1, true}, {-2, true}, {7, true}, {8, false}};
  for (const auto& c : cases) {
    SetUp();
    // The remainder has to keep the dividend's sign. A floored one would turn -1 into 2, and the
    // index stored by the reset would then close without the fade.
    state(3, c.index, 0, -1, 40);
    ASSERT_TRUE(run(kStatsFrame));
    EXPECT_EQ(count(kFallLimited), c.fades ? 1 : 0) << c.index;
    EXPECT_EQ(count(kSetTextMode), 1) << c.index;
    EXPECT_EQ(count(kPaletteRotate), 0) << c.index;
    TearDown();
  }
}

// The divisions by 3 and the mod 10s are divides (the description names no
// multiply for them), those by 8, 4 and 2 shifts: the index mod 3 below 7
// outside mode 3 and at the close; four mod 10s for flag bit 0, two for
// bit 1.
TEST_F(AnimatorTest, TheRemaindersByThreeAndTenAreDivides) {
  // The flash count is 0 in these rows, yet mode 7 with index 6 still costs one divide, so the
  // group test does not wait for a running flash. The close has both flags and a counter of 36 but
  // costs one divide, for the index alone, as it skips the cycles.
  struct Case {
    const char* what;
    u32 mode;
    s16 index;
    s32 countdown, anim;
    u32 flags, divides;
  } cases[] = {
      {"both highlights", 3, 0, 0, 36, 3, 4 + 2},
      {"side 0", 3, 0, 0, 36, 1, 4},
      {"side 1", 3, 0, 0, 36, 2, 2},
      {"no highlight", 3, 0, 0, 36, 0, 0},
      {"no cycling", 3, 0, 0, 0, 3, 0},
      {"the close", 3, -1, -1, 36, 3, 1},
      {"closing later", 3, -1, -2, 36, 0, 0},
      {"mode 7, index 6", 7, 6, 0, 0, 0, 1},
      {"mode 7, index 7", 7, 7, 0, 0, 0, 0},
      {"mode 2, index -1", 2, -1, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    state(c.mode, c.index, 0, c.countdown, c.anim, c.flags);
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kStatsFrame));
    EXPECT_EQ(kq_n_divides - divides, c.divides);
    EXPECT_EQ(kq_n_mults - mults, 0u);
    TearDown();
  }
}
