// The aim and status display screen: its set-up calls and words, and each
// pass's view, shot counter, countdown, counters, angles and leave request.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
// Guest entry points handed to run(): kSetUp prepares the screen once, and kPass carries out one
// pass of it.
constexpr u32 kSetUp = 0x8008D560u, kPass = 0x8008D624u;

// Fixture for tests that enter the pass directly. Set-up is not run first, so each test pokes the
// record fields and counters its pass depends on.
class AimStatusScreenTest : public ScreenTest {
 protected:
  // Puts stubs in place of the three routines a pass calls, so that only the screen's own writes
  // reach memory. aim_result is what the aim step returns; the default 0 means no shot was
  // registered.
  void stub_pass(u32 aim_result = 0) {
    stub(prog::kViewRotation);
    stub_ret(prog::kAimStep, aim_result);
    stub(kStatusDisplay);
  }
};
}  // namespace

TEST_F(AimStatusScreenTest, SetUpPreparesViewDisplayAndRecordThenSelectsItsMode) {
  for (u32 a : {prog::kBackdrop, kMusicSelect, prog::kClearPage, kStatusReset, prog::kProjection, kProjection2,
                prog::kViewRotation, prog::kSetViewOrigin, prog::kRotationSelect})
    stub(a);
  // The stack area is filled with 0xAA so that a fifth or sixth argument reading as 0 must have
  // been stored there by the set-up code.
  fill(kStackTop - 32, 32, 0xAA);
  u32 sixth = 0;
  // This stub replaces the plain one from the loop. The sixth argument lies at sp + 20 and is read
  // during the call, before later code can reuse that slot.
  stub(prog::kProjection, [&](u32) { sixth = g::rd32(g::r(g::SP) + 20); });
  poke32(kRecords + PR_FLAGS, 0x40000001u);
  // Non-zero angles make the clearing visible: all three halfwords have to be 0 after set-up.
  poke32(kAimAngles, 0x11112222u);
  poke16(kAimAngles + 4, 0x3333);
  ASSERT_TRUE(run(kSetUp));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{prog::kBackdrop, kMusicSelect, prog::kClearPage, kStatusReset, prog::kProjection,
                              kProjection2, prog::kViewRotation, prog::kSetViewOrigin, prog::kRotationSelect}));
  EXPECT_EQ(calls()[0].a[0], 0x00C0C0C0u);
  EXPECT_EQ(calls()[1].a[0], 0x106u);
  const auto& p = calls()[4];
  EXPECT_EQ((std::vector<u32>{p.a[0], p.a[1], p.a[2], p.a[3], g::rd32(p.sp + 16), sixth}),
            (std::vector<u32>{0x5A0, 0x140, 0xF0, 0, 0, 0}));
  // Calls 5 and 7 are kProjection2 and the view origin; both take three zeros. Call 6 between them
  // is the rotation, with zero angles and 4 as its fourth argument.
  for (int k : {5, 7})
    EXPECT_EQ((std::vector<u32>{calls()[k].a[0], calls()[k].a[1], calls()[k].a[2]}), (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ((std::vector<u32>{calls()[6].a[0], calls()[6].a[1], calls()[6].a[2], calls()[6].a[3]}),
            (std::vector<u32>{0, 0, 0, 4}));
  EXPECT_EQ(calls()[8].a[0], 2u);
  EXPECT_EQ(peek16(kRecords + PR_SHOTS), 8u);
  EXPECT_EQ(peek32(kAimAngles), 0u);
  EXPECT_EQ(peek16(kAimAngles + 4), 0u);
  // Set-up adds bit 0x8 to the flags and keeps the rest, so 0x40000001 becomes 0x40000009. The
  // pass reads this same bit to hold back the shot count.
  EXPECT_EQ(peek32(kRecords + PR_FLAGS), 0x40000009u);
  EXPECT_EQ(peek32(kTopMode), 0x20u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(AimStatusScreenTest, CountdownFollowsThePassCounter) {
  // The countdown is 5999 minus the signed remainder of the pass counter by 6000. For 123456789
  // the remainder is 789, which gives 5210. A negative counter has a negative remainder, so -1 and
  // -12001 both give 5999 + 1 = 6000.
  struct Case {
    s32 n;
    u16 countdown;
  } cases[] = {{0, 5999},     {5999, 0}, {6000, 5999}, {-1, 6000}, {123456789, u16(5999 - 123456789 % 6000)},
               {-12001, 6000}};
  for (const auto& c : cases) {
    // gtest has run SetUp once before the test body; calling it again for each case keeps memory
    // and recorded calls of one case out of the next.
    SetUp();
    stub_pass();
    poke32(kFrameCounter, u32(c.n));
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek16(kRecords + PR_TIME_LIMIT), c.countdown) << c.n;
    // The score and time fields take the raw counter, negative values included, and not the
    // countdown derived from it.
    EXPECT_EQ(peek32(kRecords + PR_SCORE), u32(c.n));
    EXPECT_EQ(peek32(kRecords + PR_TIME_A), u32(c.n));
    TearDown();
  }
}

TEST_F(AimStatusScreenTest, ShotCounterCountsRegisteredShotsOnlyWithTheFlagClear) {
  // With flag 0x8 clear, an aim result of 1 or 2 takes one shot off. In the last row the count
  // goes 3, 2 and is then refilled to 8; a refill before the count would have ended at 7.
  struct Case {
    u32 flags;
    u16 shots;
    u32 aim;
    u16 switch_new;
    u32 passed;  // the aim step's argument
    u16 after;
  } cases[] = {
      {8, 5, 1, 0, 5, 5},  // flag set: never counted
      {0, 5, 1, 0, 5, 4},
      {0, 5, 0, 0, 5, 5},                      // no shot
      {0, 0, 1, 0, 0, 0xFFFF},                 // past 0
      {0, 0xFFFF, 2, 0, 0xFFFFFFFFu, 0xFFFE},  // passed as -1
      {0, 3, 1, 0x0080, 3, 8},                 // the switch refills after the count
  };
  for (const auto& c : cases) {
    SetUp();
    stub_pass(c.aim);
    poke32(kRecords + PR_FLAGS, c.flags);
    poke16(kRecords + PR_SHOTS, c.shots);
    poke16(kSwitchNew, c.switch_new);
    ASSERT_TRUE(run(kPass));
    // The aim step is given the count from before the decrement, sign-extended from 16 bits, which
    // is why 0xFFFF arrives as 0xFFFFFFFF.
    EXPECT_EQ(calls_of(prog::kAimStep)[0].a[0], c.passed);
    EXPECT_EQ(peek16(kRecords + PR_SHOTS), c.after) << c.shots;
    TearDown();
  }
}

TEST_F(AimStatusScreenTest, CountersStepAndWrap) {
  // Both counters are tested as signed values after their step. The halfword falls by one and
  // restarts at 4 when negative: 0x8001 becomes 0x8000 and so 4, while 0x8000 becomes 0x7FFF and
  // is kept. The word rises by one and returns to 0 above 4, so 9 gives 0 but 0xFFFFFFFD just
  // moves to 0xFFFFFFFE.
  struct Case {
    u16 counter, counter_after;
    u32 step, step_after;
    u16 state_after;
  } cases[] = {
      {0, 4, 4, 0, 4}, {0x8001, 4, 9, 0, 9}, {0x8000, 0x7FFF, 0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFD},
      {3, 2, 0, 1, 0}, {2, 1, 3, 4, 3},  // the last value kept before the wrap
  };
  for (const auto& c : cases) {
    SetUp();
    stub_pass();
    poke16(kRecords + PR_LIVES, c.counter);
    poke32(kStepCounter, c.step);
    poke16(kStatusMessage, 0x5555);
    poke16(kP2New, 0x0002);
    poke16(kP1New, 0x0004);
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek16(kRecords + PR_LIVES), c.counter_after);
    EXPECT_EQ(peek32(kStepCounter), c.step_after);
    // The message halfword receives the low half of the step counter from before its increment: a
    // counter of 4 leaves message 4 although the counter itself has wrapped to 0.
    EXPECT_EQ(peek16(kStatusMessage), c.state_after);
    TearDown();
  }
}

TEST_F(AimStatusScreenTest, AnglesTurnForTheNextPassAndWrap) {
  // Each held bit turns one angle by 0x100 in 16-bit arithmetic. 0x0080 and 0x0040 raise and lower
  // the first, 0x0020 and 0x0010 the second, 0x0002 and 0x0001 the third. In the third row the
  // second angle gets both and stays at 2, while the third goes from 3 to 0x0103.
  struct Case {
    u16 held;
    u16 a0, a1, a2;
    u16 b0, b1, b2;
  } cases[] = {
      {0x0080, 0x7F00, 0, 0, 0x8000, 0, 0},
      {0x0040 | 0x0010 | 0x0001, 0, 0, 0, 0xFF00, 0xFF00, 0xFF00},
      {0x0020 | 0x0010 | 0x0002, 1, 2, 3, 1, 2, 0x0103},
      {0x00F3, 5, 6, 7, 5, 6, 7},  // opposite bits cancel
  };
  for (const auto& c : cases) {
    SetUp();
    stub_pass();
    poke16(kAimAngles, c.a0);
    poke16(kAimAngles + 2, c.a1);
    poke16(kAimAngles + 4, c.a2);
    poke16(kP1Now, c.held);
    ASSERT_TRUE(run(kPass));
    // The rotation takes the angles as they were, sign-extended.
    const auto r = calls_of(prog::kViewRotation)[0];
    EXPECT_EQ((std::vector<u32>{r.a[0], r.a[1], r.a[2], r.a[3]}),
              (std::vector<u32>{u32(s32(s16(c.a0))), u32(s32(s16(c.a1))), u32(s32(s16(c.a2))), 4}));
    EXPECT_EQ((std::vector<u16>{peek16(kAimAngles), peek16(kAimAngles + 2), peek16(kAimAngles + 4)}),
              (std::vector<u16>{c.b0, c.b1, c.b2}));
    TearDown();
  }
}

TEST_F(AimStatusScreenTest, LeaveClearsTheFlagSelectsModeThreeAndTheRestOfThePassRuns) {
  stub_pass();
  u32 mode_at_display = 0;
  // The mode is sampled inside the display call to prove that the leave request is stored before
  // the display is drawn, not at the end of the pass.
  stub(kStatusDisplay, [&](u32) { mode_at_display = peek32(kTopMode); });
  poke32(kTopMode, 0x20);
  poke32(kRecords + PR_FLAGS, 0x8000000Fu);
  poke16(kP1New, kLeaveBit | 0x0004);
  poke32(kStepCounter, 2);
  poke16(kP1Now, 0x0080);
  ASSERT_TRUE(run(kPass));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kViewRotation, prog::kAimStep, kStatusDisplay}));
  EXPECT_EQ(mode_at_display, 3u);
  // Only bit 0x8 is cleared; the neighbouring low bits and the top bit survive.
  EXPECT_EQ(peek32(kRecords + PR_FLAGS), 0x80000007u);
  // The step counter and the first angle still move in the leaving pass, so leaving does not cut
  // the pass short.
  EXPECT_EQ(peek32(kStepCounter), 3u);
  EXPECT_EQ(peek16(kAimAngles), 0x0100u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
