// The limit-set routines of the three-point draw: each passes its own set of
// limits, the two-phase ones keep the worker's answer as their phase only
// while in the first phase, and the worker's answer comes back in v0.
#include <gtest/gtest.h>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using LimitSetHandlersTest = GuestRoutineTest;

constexpr u32 kRec = 0x802F4DB0u + 696u * 41u;
constexpr u32 kNoClamp = 0x800F4428u, kPhasedA = 0x800F4BF0u, kPhasedB = 0x800F4C74u;

TEST_F(LimitSetHandlersTest, EachRoutinePassesItsSetAndKeepsItsPhase) {
  struct row {
    u32 routine;
    s16 phase;
    u32 answer;
    u32 word;
    s32 x, xdir, z, zdir;
    u16 phase_after;
  };
  const row rows[] = {
      {kNoClamp, 0, 0, 0x3CE0, 0, 0, 0, 0, 0},
      {kNoClamp, 7, 1, 0x3CE0, 0, 0, 0, 0, 7},               // the phase is not read or written
      {kPhasedA, 0, 0, 0x4000, -23680, -1, -522879, -1, 0},  // a run that answers 0 keeps the first phase
      {kPhasedA, 0, 1, 0x4000, -23680, -1, -522879, -1, 1},  // both squashed: on to the second phase
      {kPhasedA, 1, 0, 0x4000, -46720, 1, -526720, 1, 1},
      {kPhasedA, 5, 1, 0x4000, -46720, 1, -526720, 1, 5},  // a phase set elsewhere stays
      {kPhasedA, -1, 0, 0x4000, -46720, 1, -526720, 1, 0xFFFF},
      {kPhasedB, 0, 1, 0x4000, -23680, -1, -515840, -1, 1},
      {kPhasedB, 0, 0x12340000, 0x4000, -23680, -1, -515840, -1, 0},  // only the answer's low half is kept
      {kPhasedB, 2, 0, 0x4000, -46720, 1, -526720, 1, 2},
  };
  for (const auto& c : rows) {
    SetUp();
    u32 z = 0, zdir = 0;
    stub(kLimitSquashDraw, [&](u32) {
      z = g::rd32(g::r(g::SP) + 16);
      zdir = g::rd32(g::r(g::SP) + 20);
      g::r(g::V0, c.answer);
    });
    poke16(kRec + 14, u16(c.phase));
    g::r(g::S0, 0x5E5E5E5Eu);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(c.routine));
    ASSERT_EQ(count(kLimitSquashDraw), 1);
    const auto w = calls_of(kLimitSquashDraw)[0];
    EXPECT_EQ(w.a[0], kRec);
    EXPECT_EQ(w.a[1], c.word) << std::hex << c.routine << " " << c.phase;
    EXPECT_EQ(s32(w.a[2]), c.x) << std::hex << c.routine << " " << c.phase;
    EXPECT_EQ(s32(w.a[3]), c.xdir);
    EXPECT_EQ(w.sp, kStackTop - 32);
    EXPECT_EQ(s32(z), c.z) << std::hex << c.routine << " " << c.phase;
    EXPECT_EQ(s32(zdir), c.zdir);
    EXPECT_EQ(peek16(kRec + 14), c.phase_after) << std::hex << c.routine << " " << c.phase;
    EXPECT_EQ(g::r(g::V0), c.answer);
    EXPECT_EQ(g::r(g::S0), 0x5E5E5E5Eu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LimitSetHandlersTest, TheFixedSetCostsItsTwelveInstructions) {
  stub(kLimitSquashDraw);
  g::r(g::A0, kRec);
  EXPECT_EQ(spent(kNoClamp), cost(12, 1));
}

}  // namespace
