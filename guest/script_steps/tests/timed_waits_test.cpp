// Timed action waits (pass counts, action codes, decision calls, the spring
// set-up) and the one-shot steps.
#include <gtest/gtest.h>

#include "guest/script_steps/script_steps.h"
#include "guest/testing/routine_test.h"

using namespace script_steps;

namespace {

// Counts how many calls each timed step needs before it returns 1, and checks the action code,
// flags and decision calls it leaves behind. Flag 0x100 marks a wait as started: the first call
// sets it and does the set-up, later calls advance PASS_COUNTER, and the finishing call clears it.
// The one-shot steps return 1 on their first call.
constexpr u32 kRec = 0x80400018u;

class WaitsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kDecideMain);
    stub(kDecideMode);
    stub(kViewSound9F);
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x40000001u);
    // The waits keep the top bits 0xC000 and replace the 0x155 below them with their action code,
    // so a stale code would show.
    poke16(kRec + in_block(OBJ_TRACK_SELECT), 0xC155);
  }
  u32 step(u32 routine, u32 a1 = 0) {
    g::r(g::A0, kRec);
    g::r(g::A1, a1);
    EXPECT_TRUE(run(routine));
    return g::r(g::V0);
  }
  // Passes until the step returns 1 (at most `limit`).
  int passes(u32 routine, u32 a1, int limit = 400) {
    // Counting from 1 includes the call that finishes; the default limit lies above the longest
    // wait here, 257 calls.
    for (int i = 1; i <= limit; ++i)
      if (step(routine, a1) == 1) return i;
    return -1;
  }
};

}  // namespace

// A wait takes one set-up pass plus the low byte of a1, where 0 counts as 256: 3 and 0x103 both
// need 4 calls, 0 needs 257. Flag 2 is set at the start and stays on after the end.
TEST_F(WaitsTest, WaitWithDecisionCountsTheLowByte) {
  struct Case {
    u32 a1;
    int passes;
  } cases[] = {{3, 4}, {0x103, 4}, {0, 257}, {1, 2}};
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(step(0x800CB2FCu, c.a1), 0u);
    EXPECT_EQ(peek16(kRec + in_block(OBJ_TRACK_SELECT)), 0xC001u);
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000103u);
    ASSERT_EQ(count(kDecideMain), 1);
    EXPECT_EQ(calls_of(kDecideMain)[0].a[0], kRec);
    // The first call was already made above, hence one less.
    EXPECT_EQ(passes(0x800CB2FCu, c.a1), c.passes - 1) << c.a1;
    EXPECT_EQ(count(kDecideMain), 1);
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000003u);
    EXPECT_EQ(peek16(kRec + in_block(OBJ_TRACK_SELECT)), 0xC000u);
    TearDown();
  }
}

// One set-up pass and 150 counted ones. The nonzero position and velocity show that the step
// clears both.
TEST_F(WaitsTest, SpringWaitEndsWithActionThreeAndTheSpring) {
  poke16(kRec + in_block(OBJ_COUNT16), 0x1234);
  poke32(kRec + in_block(SPRING_VELOCITY), 77);
  EXPECT_EQ(passes(0x800CB9B0u, 0), 151);
  EXPECT_EQ(peek16(kRec + in_block(OBJ_TRACK_SELECT)), 0xC003u);
  EXPECT_EQ(peek16(kRec + in_block(OBJ_COUNT16)), 0u);
  EXPECT_EQ(peek32(kRec + in_block(SPRING_VELOCITY)), 0u);
  EXPECT_EQ(peek32(kRec + in_block(SPRING_TARGET)), 910u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000001u);
}

// One set-up pass and 90 counted ones. Bit 15 of the position selects mode 1, so 0 goes with the
// positive side as mode 2.
TEST_F(WaitsTest, ModeWaitPassesTheSignOfTheSpringPosition) {
  for (auto [pos, mode] : {std::pair{u16(0x8000), 1u}, {u16(0xFFFF), 1u}, {u16(0), 2u}, {u16(0x7FFF), 2u}}) {
    SetUp();
    poke16(kRec + in_block(OBJ_COUNT16), pos);
    EXPECT_EQ(passes(0x800CBA7Cu, 0), 91);
    ASSERT_EQ(count(kDecideMode), 1);
    EXPECT_EQ(calls_of(kDecideMode)[0].a[0], kRec);
    EXPECT_EQ(calls_of(kDecideMode)[0].a[1], mode);
    EXPECT_EQ(peek16(kRec + in_block(OBJ_TRACK_SELECT)), 0xC003u);
    TearDown();
  }
}

TEST_F(WaitsTest, AWaitEnteredWhileStartedCountsOn) {
  poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x100);
  // Only the low byte counts: from 1, two more passes reach the 3 in a1, so the second call
  // finishes. As the set-up is skipped, no decision is made.
  poke16(kRec + in_block(PASS_COUNTER), 0x0301);
  EXPECT_EQ(step(0x800CB2FCu, 3), 0u);
  EXPECT_EQ(step(0x800CB2FCu, 3), 1u);
  EXPECT_EQ(count(kDecideMain), 0);
  EXPECT_EQ(peek16(kRec + in_block(OBJ_TRACK_SELECT)), 0xC000u);
}

TEST_F(WaitsTest, OneShotSteps) {
  // The shift is a1 & 31: from 0x2AAA (bits 0, 4 and 15 clear) 20 and 48
  // (16) change nothing, 32 sets bit 0 and 36 bit 4.
  struct Case {
    u16 before;
    u32 a1;
    u16 after;
  } cases[] = {{0xC155, 15, 0xC155}, {0xC155, 14, 0xC155}, {0xC155, 13, 0xE155},
               {0xC155, 1, 0xC157},  {0x2AAA, 15, 0xAAAA}, {0x2AAA, 20, 0x2AAA},
               {0x2AAA, 48, 0x2AAA}, {0x2AAA, 32, 0x2AAB}, {0x2AAA, 36, 0x2ABA}};
  // The bit is set by OR, not toggled: 14 and 15 leave 0xC155 as it is, while 13 gives 0xE155.
  for (const auto& c : cases) {
    poke16(kRec + in_block(OBJ_TRACK_SELECT), c.before);
    EXPECT_EQ(step(0x800CB2E0u, c.a1), 1u);
    EXPECT_EQ(peek16(kRec + in_block(OBJ_TRACK_SELECT)), c.after) << std::hex << c.before << " " << std::dec << c.a1;
  }
  // This step works on the object that kCurrentObject points to, not on the record in A0. Bit 0 of
  // the halfword at offset 8 alone allows the write; 0xFFFE has every other bit set and changes
  // nothing.
  for (u16 flags : {u16(0x0001), u16(0xFFFE)}) {
    poke32(kCurrentObject, 0x80500000u);
    poke16(0x80500008u, flags);
    poke16(0x8050029Eu, 0x1111);
    EXPECT_EQ(step(0x800CBC58u), 1u);
    EXPECT_EQ(peek16(0x8050029Eu), (flags & 1) ? 0x20u : 0x1111u);
  }
  EXPECT_EQ(step(0x800CBC78u), 1u);
  EXPECT_EQ(count(kViewSound9F), 1);
}
