// The model-cycle parts: the shared block's phases give the models 2714 ..
// 2711 and back, kept in the owner as a model (first twin) or as a 2-bit
// code in +290 (second twin); the pause, a negative owner word and a part's
// first run; and the start of a cycle.
#include <gtest/gtest.h>

#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/testing/routine_test.h"

using namespace attached_part_cycles;

namespace {

// kByModel and kByCode are run against the same expectations on what is drawn and how the counters
// move; they differ in where the owner keeps the step. kStart loads the counters that both of them
// read.
constexpr u32 kByModel = 0x800F5C34u, kByCode = 0x800F5E1Cu, kStart = 0x800F5E04u;
constexpr s16 kPartIdx = 40, kOwnerIdx = 41;

// Drives one part hanging on one owner and logs the model of each placement. The tests with rows
// call SetUp and TearDown themselves around a row, so guest memory and the log start fresh for it.
class ModelCyclePartsTest : public GuestRoutineTest {
 protected:
  const u32 part = record(kPartIdx), owner = record(kOwnerIdx);
  std::vector<u16> models_placed;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    models_placed.clear();
    stub(kAngleMatrix);
    // The model is read from the part's +100 at the moment of the call, so the routine has to
    // store it before it places the part; a store made afterwards would not show in the log.
    stub(kPlacePart, [this](u32) { models_placed.push_back(peek16(g::r(g::A0) + 100)); });
    poke16(part + 96, u16(kOwnerIdx));
    // A nonzero +14 means the first run is over. Left at 0, the routine would reset the block and
    // the counters a test has poked would be lost.
    poke16(part + 14, 1);
  }
  void block(s16 len, s16 first, s16 hold, s16 last) {
    poke16(kCycleLength, u16(len));
    poke16(kCycleFirst, u16(first));
    poke16(kCycleHold, u16(hold));
    poke16(kCycleLast, u16(last));
  }
  bool start(u32 a1, u32 a2) {
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    return run(kStart);
  }
  // a0 is loaded again for each run, because a register need not keep its value across the
  // previous one.
  bool go(u32 routine) {
    g::r(g::A0, part);
    return run(routine);
  }
};

// A counter is used first and then lowered, so a run shows the value from before its own step.
// With length 3 the first ramp gives a = 3 * (3 - 3) / 3 = 0, then 1 and 2, hence models 2714 - a
// = 2714, 2713, 2712. The hold gives 2711 twice, and the last ramp starts at a = 3 * 3 / 3 = 3,
// which is 2711 once more.
TEST_F(ModelCyclePartsTest, APartRunsRampHoldRampBackAndRest) {
  struct row {
    u32 len, hold;
    std::vector<u16> models;
  };
  const row rows[] = {
      {3, 2, {2714, 2713, 2712, 2711, 2711, 2711, 2712, 2713, 2714, 2714}},
      {2, 1, {2714, 2713, 2711, 2711, 2713, 2714}},  // 3/2 and 3*1/2 truncate to 1
      {0, 2, {2711, 2711, 2714}},                    // no ramps: only the hold
      {1, 0, {2714, 2711, 2714}},                    // straight from the first ramp to the last
  };
  for (u32 routine : {kByModel, kByCode})
    for (const auto& c : rows) {
      SetUp();
      poke16(owner + 290, 0x1234);
      // The high halfword of a1 is filled to show that it does not reach the counters.
      ASSERT_TRUE(start(0xABCD0000u | c.len, c.hold));
      for (size_t i = 0; i < c.models.size(); ++i) ASSERT_TRUE(go(routine));
      EXPECT_EQ(models_placed, c.models) << std::hex << routine << " " << c.len << " " << c.hold;
      if (routine == kByModel) {
        EXPECT_EQ(peek16(owner + 286), 2714u);
        EXPECT_EQ(peek16(owner + 290), 0x1234u);
      } else {
        // The 2-bit code is the model less 2711, so the resting model 2714 gives 3 and sets both
        // top bits: 0x1234 becomes 0xD234.
        EXPECT_EQ(peek16(owner + 290), 0xD234u);  // code 3 (step 0) at rest; bits 0-13 kept
      }
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
}

TEST_F(ModelCyclePartsTest, TheStepIsRecordedInTheOwner) {
  // Block (length 4, first ramp 1 left): a = 3 * (4 - 1) / 4 = 2.
  struct row {
    u32 routine;
    u16 before290, after290, after286;
  };
  const row rows[] = {
      {kByModel, 0xC000, 0xC000, 2712},
      {kByCode, 0x0FFF, 0x8FFF, 0x5555},  // c = 1: bit 15
      {kByCode, 0xFFFF, 0xBFFF, 0x5555},  // bit 14 cleared
  };
  for (const auto& c : rows) {
    SetUp();
    block(4, 1, 5, 5);
    // A marker the second twin must leave alone, since it records its step in +290 instead.
    poke16(owner + 286, 0x5555);
    poke16(owner + 290, c.before290);
    ASSERT_TRUE(go(c.routine));
    EXPECT_EQ(peek16(owner + 290), c.after290) << std::hex << c.routine;
    EXPECT_EQ(peek16(owner + 286), c.after286);
    EXPECT_EQ(models_placed, (std::vector<u16>{2712}));
    // The ramp's last run takes its counter to 0 and leaves the hold untouched; the hold starts
    // counting on the next run.
    EXPECT_EQ(peek16(kCycleFirst), 0u);
    EXPECT_EQ(peek16(kCycleHold), 5u);
    TearDown();
  }
}

TEST_F(ModelCyclePartsTest, PauseNegativeOwnerAndFirstRun) {
  struct row {
    const char* what;
    s16 first_run;
    u32 owner_state;
    u16 pause;
    std::array<u16, 4> block_after;
    u16 model;
  };
  // Block before: length 3, first 0, hold 0, last 2: a = 3 * 2 / 3 = 2.
  const row rows[] = {
      {"running", 1, 0, 0, {3, 0, 0, 1}, 2712},
      {"paused", 1, 0, 1, {3, 0, 0, 2}, 2712},
      {"owner negative", 1, 0x80000000u, 0, {3, 0, 0, 2}, 2700},
      {"first run", 0, 0, 0, {1, 0, 0, 0}, 2714},
      {"first run, owner negative", 0, 0xFFFFFFFFu, 0, {1, 0, 0, 0}, 2714},
  };
  for (u32 routine : {kByModel, kByCode})
    for (const auto& c : rows) {
      SetUp();
      block(3, 0, 0, 2);
      poke16(part + 14, u16(c.first_run));
      poke32(owner + 24, c.owner_state);
      poke16(kPause, c.pause);
      poke16(owner + 286, 2700);    // the step recorded earlier: model 2700 (first twin)
      poke16(owner + 290, 0x0000);  // code 0 recorded earlier: model 2711 (second twin)
      ASSERT_TRUE(go(routine));
      const std::array<u16, 4> got = {peek16(kCycleLength), peek16(kCycleFirst), peek16(kCycleHold),
                                      peek16(kCycleLast)};
      EXPECT_EQ(got, c.block_after) << c.what << " " << std::hex << routine;
      // With a negative owner the twins part ways, as each reads back its own record: 2700 from
      // +286, or code 0, which is 2711, from +290.
      const u16 want = (routine == kByCode && c.model == 2700) ? 2711 : c.model;
      EXPECT_EQ(models_placed, (std::vector<u16>{want})) << c.what << " " << std::hex << routine;
      EXPECT_EQ(peek16(part + 14), 1u);
      TearDown();
    }
}

// Each running phase under the pause and outside it, and a negative length
// forced to 1 before the last ramp's division.
TEST_F(ModelCyclePartsTest, EveryPhaseHoldsItsCounterWhilePaused) {
  struct row {
    const char* what;
    std::array<s16, 4> before;
    u16 pause;
    std::array<u16, 4> after;
    u16 model;
  };
  const row rows[] = {
      // a = 3 * (4 - 1) / 4 = 2.
      {"first ramp", {4, 1, 5, 5}, 0, {4, 0, 5, 5}, 2712},
      {"first ramp, paused", {4, 1, 5, 5}, 1, {4, 1, 5, 5}, 2712},
      {"hold", {4, 0, 5, 5}, 0, {4, 0, 4, 5}, 2711},
      {"hold, paused", {4, 0, 5, 5}, 1, {4, 0, 5, 5}, 2711},
      // a = 3 * 1 / 1 = 3 (with the length left at -1: -3).
      {"length negative", {-1, 0, 0, 1}, 0, {1, 0, 0, 0}, 2711},
  };
  for (u32 routine : {kByModel, kByCode})
    for (const auto& c : rows) {
      SetUp();
      block(c.before[0], c.before[1], c.before[2], c.before[3]);
      poke16(kPause, c.pause);
      ASSERT_TRUE(go(routine));
      const std::array<u16, 4> got = {peek16(kCycleLength), peek16(kCycleFirst), peek16(kCycleHold),
                                      peek16(kCycleLast)};
      EXPECT_EQ(got, c.after) << c.what << " " << std::hex << routine;
      EXPECT_EQ(models_placed, (std::vector<u16>{c.model})) << c.what << " " << std::hex << routine;
      TearDown();
    }
}

TEST_F(ModelCyclePartsTest, ThePartSitsAtItsParentWithZeroAngles) {
  for (u32 i = 0; i < 3; ++i) {
    // Nonzero filling, so that the zeros found afterwards must have been written by the routine.
    poke32(part + 116 + 4 * i, 0x01010101u);
    poke16(part + 110 + 2 * i, 0x0202);
  }
  block(0, 0, 0, 0);  // a length of 0 is forced to 1
  g::r(g::S0, 0x5E5E);
  ASSERT_TRUE(go(kByModel));
  EXPECT_EQ(peek16(kCycleLength), 1u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(peek32(part + 116 + 4 * i), 0u);
    EXPECT_EQ(peek16(part + 110 + 2 * i), 0u);
  }
  // The order matters here: the matrix at +208 is built from the zero angles before the part is
  // placed.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAngleMatrix, kPlacePart}));
  const auto m = calls_of(kAngleMatrix)[0];
  EXPECT_EQ(m.a[0], 0u);
  EXPECT_EQ(m.a[1], 0u);
  EXPECT_EQ(m.a[2], 0u);
  EXPECT_EQ(m.a[3], part + 208);
  EXPECT_EQ(calls_of(kPlacePart)[0].a[0], part);
  EXPECT_EQ(models_placed, (std::vector<u16>{2714}));
  EXPECT_EQ(g::r(g::S0), 0x5E5Eu);
  // s0 is saved at +40 of a 48-byte frame, and the word is still there to read after the return.
  EXPECT_EQ(peek32(kStackTop - 48 + 40), 0x5E5Eu);
}

TEST_F(ModelCyclePartsTest, StartLoadsTheBlockFromTheLowHalfwords) {
  // The last row shows that the start stores 0xFFFF as it comes; forcing the length to 1 is left
  // to the part's own run.
  const std::array<u32, 2> rows[] = {{0x12340005u, 0xFFFF0002u}, {0, 7}, {0xFFFFFFFFu, 0}};
  for (const auto& [a1, a2] : rows) {
    SetUp();
    // Markers on both sides of the block catch a store wider than a halfword or one place off.
    poke16(kCycleLength - 2, 0xEEEE);
    poke16(kCycleLast + 2, 0xEEEE);
    g::r(g::A0, part);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    // This call also runs the routine, and the checks below read what it left behind.
    EXPECT_EQ(spent(kStart), cost(6));
    EXPECT_EQ(peek16(kCycleLength), u16(a1));
    EXPECT_EQ(peek16(kCycleFirst), u16(a1));
    EXPECT_EQ(peek16(kCycleHold), u16(a2));
    EXPECT_EQ(peek16(kCycleLast), u16(a1));
    EXPECT_EQ(peek16(kCycleLength - 2), 0xEEEEu);
    EXPECT_EQ(peek16(kCycleLast + 2), 0xEEEEu);
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::A0), part);
    TearDown();
  }
}

}  // namespace
