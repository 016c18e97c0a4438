// The screen fades frame by frame: what the starters, the stop, the override
// and the controller hand to the palette library's fade routine (colour word
// and strength), the state words they leave, delays, limits, the timed
// flash, the pause, and the division by a frame count of 0.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "guest/screen_fades/screen_fades.h"
#include "guest/testing/routine_test.h"

using namespace screen_fades;

namespace {

using fade_write = std::pair<u32, u32>;  // colour word, strength
using writes = std::vector<fade_write>;

constexpr u32 kRed = 0xFF0000u, kBlue = 0x0000FFu, kWhite = 0xFFFFFFu;

class FadesTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen.clear();
    stub(kSetFade, [this](u32) { seen.push_back({g::r(g::A0), g::r(g::A1)}); });
    poke32(kFlashColour, 0x123456);
    ASSERT_TRUE(run(kReset));
  }
  // Runs a routine with a0-a2 and returns the fade writes it made.
  writes call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0) {
    seen.clear();
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return seen;
  }
  writes frame() { return call(kController); }
  // The strengths of n controller runs (each run must write exactly once).
  std::vector<u32> strengths(int n, u32 colour) {
    std::vector<u32> v;
    for (int k = 0; k < n; ++k) {
      const writes w = frame();
      EXPECT_EQ(w.size(), 1u) << k;
      if (w.size() != 1) break;
      EXPECT_EQ(w[0].first, colour) << k;
      v.push_back(w[0].second);
    }
    return v;
  }
  s32 level() { return s32(peek32(kLevel)); }
  writes seen;
};

TEST_F(FadesTest, FallingFadeOfThirtyFrames) {
  for (u32 starter : {kFadeDown, kFallFadeTwin}) {
    SetUp();
    poke32(kDelay, 9);
    poke32(kLimit, 7);
    EXPECT_EQ(call(starter, kRed, 30), (writes{{kRed, 255}}));
    EXPECT_EQ(peek32(kColour), kRed);
    EXPECT_EQ(level(), 0x1000);
    EXPECT_EQ(s32(peek32(kStep)), -136);
    EXPECT_EQ(peek32(kDelay), 0u);
    EXPECT_EQ(peek32(kLimit), 0u);
    std::vector<u32> want;
    for (int k = 1; k <= 31; ++k) want.push_back(u32(std::max(0, (4096 - 136 * k) / 16)));
    EXPECT_EQ(strengths(31, kRed), want);
    EXPECT_EQ(want[0], 247u);
    EXPECT_EQ(want[29], 1u);
    EXPECT_LT(level(), 0);
    // Off from the 32nd run on.
    EXPECT_EQ(frame(), (writes{{0, 0}}));
    EXPECT_EQ(frame(), (writes{{0, 0}}));
    TearDown();
  }
}

TEST_F(FadesTest, RisingFadeOfThirtyFramesEndsHeld) {
  EXPECT_EQ(call(kFadeUp, kBlue | kMode3, 30), (writes{{kBlue | kMode3, 0}}));
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(s32(peek32(kStep)), 136);
  const std::vector<u32> got = strengths(31, kBlue | kMode3);
  EXPECT_EQ(got[0], 8u);
  EXPECT_EQ(got[29], 255u);
  EXPECT_EQ(got[30], 255u);
  EXPECT_GT(level(), 0x1000);
  const s32 held = level();
  EXPECT_EQ(frame(), (writes{{kBlue | kMode3, 255}}));
  EXPECT_EQ(level(), held);
}

TEST_F(FadesTest, DelayedStartersWaitBeforeTheLevelMoves) {
  EXPECT_EQ(call(kFallDelayed, kRed, 30, 3), (writes{{kRed, 255}}));
  EXPECT_EQ(peek32(kDelay), 3u);
  for (u32 left : {2u, 1u, 0u}) {
    EXPECT_EQ(frame(), writes{});
    EXPECT_EQ(peek32(kDelay), left);
    EXPECT_EQ(level(), 0x1000);
  }
  EXPECT_EQ(frame(), (writes{{kRed, 247}}));
  EXPECT_EQ(call(kRiseDelayed, kBlue, 10, 1), (writes{{kBlue, 0}}));
  EXPECT_EQ(s32(peek32(kStep)), 409);
  EXPECT_EQ(frame(), writes{});
  EXPECT_EQ(frame(), (writes{{kBlue, 25}}));
}

TEST_F(FadesTest, LimitedFadesScaleTheStrength) {
  EXPECT_EQ(call(kRiseLimited, kRed, 30, 192), (writes{{kRed, 0}}));
  EXPECT_EQ(peek32(kLimit), 192u);
  // Each running frame scales by the limit: one multiply and one divide by
  // 255; the held frame after them neither.
  u32 mults = kq_n_mults, divides = kq_n_divides;
  const std::vector<u32> got = strengths(31, kRed);
  EXPECT_EQ(kq_n_mults - mults, 31u);
  EXPECT_EQ(kq_n_divides - divides, 31u);
  for (int k = 1; k <= 31; ++k) {
    const u32 s = u32(std::min(255, 136 * k / 16));
    EXPECT_EQ(got[size_t(k - 1)], s * 192 / 255) << k;
  }
  EXPECT_EQ(got[30], 192u);
  mults = kq_n_mults, divides = kq_n_divides;
  EXPECT_EQ(frame(), (writes{{kRed, 192}}));  // held at the limit
  EXPECT_EQ(kq_n_mults - mults, 0u);
  EXPECT_EQ(kq_n_divides - divides, 0u);

  EXPECT_EQ(call(kFallLimited, kBlue, 30, 100), (writes{{kBlue, 100}}));
  EXPECT_EQ(frame(), (writes{{kBlue, 247 * 100 / 255}}));
  // Limits are clamped to 0-255, and the falling starter writes the clamped
  // value; a limit of 0 means none.
  const struct {
    u32 limit, stored;
  } cases[] = {{300, 255}, {256, 255}, {255, 255}, {254, 254}, {0xFFFFFFFBu, 0}, {0xFFFFFFFFu, 0}, {0, 0}, {1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(call(kFallLimited, kBlue, 30, c.limit), (writes{{kBlue, c.stored}})) << c.limit;
    EXPECT_EQ(peek32(kLimit), c.stored) << c.limit;
    divides = kq_n_divides;
    EXPECT_EQ(frame(), (writes{{kBlue, c.stored ? 247 * c.stored / 255 : 247}})) << c.limit;
    EXPECT_EQ(kq_n_divides - divides, c.stored ? 1u : 0u) << c.limit;  // no limit: no scaling
  }
}

TEST_F(FadesTest, TimedFlashShowsOnlyWhileNoFadeRuns) {
  // Off: the flash colour at full strength on n - 1 runs.
  EXPECT_EQ(call(kTimedFlash, kWhite, 3), writes{});
  EXPECT_EQ(peek32(kFlashColour), kWhite);
  EXPECT_EQ(frame(), (writes{{kWhite, 255}}));
  EXPECT_EQ(frame(), (writes{{kWhite, 255}}));
  EXPECT_EQ(frame(), (writes{{0, 0}}));
  EXPECT_EQ(s32(peek32(kFlashFrames)), 0);
  call(kTimedFlash, kWhite, 1);
  EXPECT_EQ(frame(), (writes{{0, 0}}));

  // Running: never shown, but its frames run down.
  call(kFadeDown, kRed, 30);
  call(kTimedFlash, kWhite, 5);
  EXPECT_EQ(frame(), (writes{{kRed, 247}}));
  EXPECT_EQ(peek32(kFlashFrames), 4u);

  // Held: the flash replaces the held colour for its frames.
  call(kFadeUp, kBlue, 1);
  EXPECT_EQ(frame(), (writes{{kBlue, 255}}));
  EXPECT_EQ(frame(), (writes{{kBlue, 255}}));  // held from here
  call(kTimedFlash, kWhite, 3);
  EXPECT_EQ(frame(), (writes{{kWhite, 255}}));
  EXPECT_EQ(frame(), (writes{{kWhite, 255}}));
  EXPECT_EQ(frame(), (writes{{kBlue, 255}}));
}

TEST_F(FadesTest, PauseFreezesTheLevelButNotTheCounts) {
  call(kFallDelayed, kRed, 30, 2);
  call(kTimedFlash, kWhite, 6);
  poke16(kPause, 1);
  EXPECT_EQ(frame(), writes{});
  EXPECT_EQ(frame(), writes{});
  EXPECT_EQ(peek32(kDelay), 0u);
  EXPECT_EQ(frame(), (writes{{kRed, 255}}));
  EXPECT_EQ(frame(), (writes{{kRed, 255}}));
  EXPECT_EQ(level(), 0x1000);
  EXPECT_EQ(peek32(kFlashFrames), 2u);
  poke16(kPause, 0);
  EXPECT_EQ(frame(), (writes{{kRed, 247}}));
}

TEST_F(FadesTest, OverrideLastsOneFrame) {
  EXPECT_EQ(call(kOverride, kRed), (writes{{kRed | kMode3, 255}}));
  EXPECT_EQ(peek32(kHold), kRed);
  // Off: colour 0 twice (the end of the override, then the off state).
  EXPECT_EQ(frame(), (writes{{0, 0}, {0, 0}}));
  EXPECT_EQ(peek32(kHold), 0u);
  // An override of colour 0 is written but holds nothing.
  EXPECT_EQ(call(kOverride, 0), (writes{{kMode3, 255}}));
  EXPECT_EQ(peek32(kHold), 0u);
}

TEST_F(FadesTest, OverrideDuringADelayLeavesTheRegistersCleared) {
  call(kFallDelayed, kRed, 30, 2);
  call(kOverride, kWhite);
  EXPECT_EQ(frame(), (writes{{0, 0}}));
  EXPECT_EQ(frame(), writes{});
  EXPECT_EQ(frame(), (writes{{kRed, 247}}));
}

TEST_F(FadesTest, WhileAnOverrideHoldsStartersAndStopChangeOnlyTheState) {
  call(kOverride, kWhite);
  EXPECT_EQ(call(kFadeDown, kRed, 10), writes{});
  EXPECT_EQ(level(), 0x1000);
  EXPECT_EQ(call(kFallLimited, kRed, 10, 50), writes{});
  EXPECT_EQ(peek32(kLimit), 50u);
  EXPECT_EQ(call(kRiseDelayed, kRed, 10, 4), writes{});
  EXPECT_EQ(peek32(kDelay), 4u);
  EXPECT_EQ(call(kFadeStop), writes{});
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(peek32(kDelay), 0u);
  EXPECT_EQ(peek32(kHold), kWhite);
}

TEST_F(FadesTest, StopAndReset) {
  call(kFadeUp, kRed, 10);
  poke32(kDelay, 5);
  EXPECT_EQ(call(kFadeStop), (writes{{kMode3, 0}}));
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(peek32(kDelay), 0u);
  EXPECT_EQ(frame(), (writes{{0, 0}}));
  // Reset: hold, level and colour only; no register write.
  call(kFallLimited, kBlue, 20, 90);
  poke32(kHold, 7);
  poke32(kDelay, 3);
  call(kTimedFlash, kWhite, 4);
  EXPECT_EQ(call(kReset), writes{});
  EXPECT_EQ(peek32(kHold), 0u);
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(peek32(kColour), 0u);
  EXPECT_EQ(s32(peek32(kStep)), -204);
  EXPECT_EQ(peek32(kDelay), 3u);
  EXPECT_EQ(peek32(kLimit), 90u);
  EXPECT_EQ(peek32(kFlashColour), kWhite);
  EXPECT_EQ(peek32(kFlashFrames), 4u);
}

TEST_F(FadesTest, FrameCountZeroIsReportedAndTheFadeStandsStill) {
  kq_n_div0 = 0;
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  EXPECT_EQ(call(kFadeDown, kRed, 0), (writes{{kRed, 255}}));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("signed divide by zero"), std::string::npos) << log;
  EXPECT_NE(log.find("-> 0x00001C00: trap instruction"), std::string::npos) << log;
  EXPECT_EQ(peek32(kStep), 0u);
  EXPECT_EQ(strengths(3, kRed), (std::vector<u32>{255, 255, 255}));
  expect_reports(1, 2);  // the fade up divides by the same zero
  testing::internal::CaptureStderr();
  call(kFadeUp, kRed, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(strengths(3, kRed), (std::vector<u32>{0, 0, 0}));
}

TEST_F(FadesTest, NegativeFrameCountsReverseTheStep) {
  call(kFadeDown, kRed, 0xFFFFFFF6u);  // -10
  EXPECT_EQ(s32(peek32(kStep)), 409);
  EXPECT_EQ(frame(), (writes{{kRed, 255}}));
  EXPECT_GT(level(), 0x1000);
  EXPECT_EQ(frame(), (writes{{kRed, 255}}));  // held
  call(kFadeUp, kRed, 0xFFFFFFF6u);
  EXPECT_EQ(frame(), (writes{{kRed, 0}}));
  EXPECT_LT(level(), 0);
  EXPECT_EQ(frame(), (writes{{0, 0}}));  // off
}

// The fade routine of the palette library itself: the K5M1 registers of an
// override, then of the controller's clearing run.
TEST_F(FadesTest, TheRegistersAsTheFadeRoutineWritesThem) {
  kq_overrides_clear();
  auto regs = [this] {
    std::vector<u32> v;
    for (u32 r = 0xA6A0802Cu; r <= 0xA6A08034u; r += 2) v.push_back(peek16(r));
    return v;
  };
  g::r(g::A0, 0x00123456u);
  ASSERT_TRUE(run(kOverride));
  EXPECT_EQ(regs(), (std::vector<u32>{0x0212, 0x1234, 0x3456, 255, 3}));
  ASSERT_TRUE(run(kController));
  EXPECT_EQ(regs(), (std::vector<u32>{0, 0, 0, 0, 0}));
  g::r(g::A0, 0x00ABCDEFu);
  g::r(g::A1, 30);
  ASSERT_TRUE(run(kFadeUp));
  ASSERT_TRUE(run(kController));
  EXPECT_EQ(regs(), (std::vector<u32>{0x00AB, 0xABCD, 0xCDEF, 8, 1}));
}

}  // namespace

// The strength is the moved level over 16, clamped to 0-255: levels just
// below and on 255's first level (4080), and on both sides of 0.
TEST_F(FadesTest, TheStrengthIsTheLevelOver16ClampedTo0To255) {
  struct Case {
    u32 starter;
    s32 before;  // the level before the run; the step is +136 or -136
    u32 strength;
  } cases[] = {
      {kFadeUp, 3928, 254},  // 4064 / 16
      {kFadeUp, 3943, 254},  // 4079 / 16 = 254.9
      {kFadeUp, 3944, 255},  // 4080 / 16
      {kFadeDown, 152, 1},   // 16 / 16
      {kFadeDown, 151, 0},   // 15 / 16
      {kFadeDown, 110, 0},   // -26: (-26 + 15) >> 4 = -1, clamped
  };
  for (const auto& c : cases) {
    SetUp();
    call(c.starter, kRed, 30);
    poke32(kLevel, u32(c.before));
    EXPECT_EQ(frame(), (writes{{kRed, c.strength}})) << c.before;
    TearDown();
  }
}
