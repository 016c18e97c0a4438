// The two sliding parts' handlers, initialisers and setters: their fields of
// the game-state word (and no other bit), the step's arguments, the write
// back after the step, the initial travel and handler, the start trigger.
#include "guest/sliding_parts/tests/sliding_parts_test.h"

using namespace sliding_test;

namespace {

// No bit from 24 up is set except bit 25, so both fields (27-28 and 29-31) start at 0 and bit 24
// is free for the handler test's step_sets.
constexpr u32 kOthers = 0x025A5A5Au;  // bits of other parts, in neither field

// Replaces the sliding step with a stub that records its arguments and the globals on entry, then
// writes a chosen state back. The tests thus see what a handler or initialiser does before and
// after the step, without any real movement.
class SlideControlsTest : public SlidingTest {
 protected:
  struct seen {
    u32 a[4], fifth, state, trigger;
  };
  // Cleared in SetUp, which the loops call again for each case, so a size of 1 means one step in
  // that case alone.
  std::vector<seen> steps;
  u32 step_state = 0, step_sets = 0;  // what the stubbed step leaves
  void SetUp() override {
    SlidingTest::SetUp();
    steps.clear();
    // The stub reads step_state and step_sets when it is called, so a test may set them after
    // SetUp.
    stub(kSlideStep, [this](u32) {
      steps.push_back({{g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)},
                       g::rd32(g::r(g::SP) + 16),
                       g::rd16(g::r(g::A3)),
                       g::rd16(kSoundTrigger)});
      g::wr16(g::r(g::A3), u16(step_state));
      g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) | step_sets);  // another part's bit changes meanwhile
    });
  }
  void go(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine));
    // The routine must have popped its 32-byte frame by the time it returns.
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(SlideControlsTest, HandlersCopyTheFieldOutAndBack) {
  struct Case {
    u32 routine, word, copy, rate, mode, state_at, travel_at;
    // May be wider than the field: 0xF is cut to 7 for the first part, and 0xE to 2 for the second
    // (0xE & 3), which gives 0x10000000 after the shift by 27.
    u32 left;   // the state the step leaves
    u32 after;  // the word after the handler
  } cases[] = {
      {0x800E8110u, kOthers | 0xA0000000u, 5, 234, 2, kFirstState, kFirstTravel, 2,
       kOthers | 0x01000000u | 0x40000000u},
      {0x800E8110u, kOthers | 0x20000000u, 1, 234, 2, kFirstState, kFirstTravel, 0xF,
       kOthers | 0x01000000u | 0xE0000000u},
      {0x800E83A0u, kOthers | 0xF0000000u, 2, 281, 1, kSecondState, kSecondTravel, 3,
       kOthers | 0x01000000u | 0xF8000000u},
      {0x800E83A0u, kOthers | 0x08000000u, 1, 281, 1, kSecondState, kSecondTravel, 0xE,
       kOthers | 0x01000000u | 0x10000000u},
  };
  for (const Case& c : cases) {
    SetUp();
    poke32(kPartCommandWord, c.word);
    step_state = c.left;
    // This bit survives only if the handler reads the word again after the step; merging into a
    // value read before the call would lose it.
    step_sets = 0x01000000u;
    go(c.routine);
    ASSERT_EQ(steps.size(), 1u);
    const seen& s = steps[0];
    EXPECT_EQ(s.a[0], kPart);
    EXPECT_EQ(s.a[1], c.rate);
    EXPECT_EQ(s.a[2], c.mode);
    EXPECT_EQ(s.a[3], c.state_at);
    EXPECT_EQ(s.fifth, c.travel_at);
    EXPECT_EQ(s.state, c.copy) << std::hex << c.word;
    EXPECT_EQ(peek32(kPartCommandWord), c.after) << std::hex << c.word;
    TearDown();
  }
}

TEST_F(SlideControlsTest, InitialisersSetRestOrHeldAndInstallTheHandler) {
  struct Case {
    u32 routine, handler, travel_at;
    s16 travel;
    u32 copy;
  } cases[] = {
      {0x800E817Cu, 0x800E8110u, kFirstTravel, 0, 0},
      {0x800E8214u, 0x800E8110u, kFirstTravel, 14080, 2},
      {0x800E8414u, 0x800E83A0u, kSecondTravel, 0, 0},
      {0x800E84B4u, 0x800E83A0u, kSecondTravel, 14080, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    poke32(kPartCommandWord, kOthers | 0xF8000000u);  // both fields full
    poke16(kSoundTrigger, 1);
    // Differs from both starting travels, 0 and 14080, so a missing store would show.
    poke16(c.travel_at, 5000);
    // The stub hands back the state it was given, so the write-back leaves the field as the
    // initialiser set it: 0x40000000 >> 29 and 0x10000000 >> 27 are both 2.
    step_state = c.copy;
    go(c.routine);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].state, c.copy) << std::hex << c.routine;
    EXPECT_EQ(steps[0].trigger, 0u) << std::hex << c.routine;  // cleared before the first step
    EXPECT_EQ(s16(peek16(c.travel_at)), c.travel) << std::hex << c.routine;
    EXPECT_EQ(peek32(kPart + object_pool::REC_HANDLER), c.handler);
    // Only the part's own field changed.
    const u32 other_field = c.handler == 0x800E8110u ? 0x18000000u : 0xE0000000u;
    // Masks out the part's own field, whose value the copy check has already covered; the other
    // part's field must still be full.
    EXPECT_EQ(peek32(kPartCommandWord) & ~(c.handler == 0x800E8110u ? 0xE0000000u : 0x18000000u),
              kOthers | other_field);
    TearDown();
  }
}

TEST_F(SlideControlsTest, SettersTriggerTheStartSoundOnlyWhenTheTravelCanMove) {
  struct Case {
    u32 routine, travel_at;
    s16 travel;
    // The tests are strict and signed: 14079 triggers and 14080 does not, and -1 does not count as
    // above 0.
    bool trigger;
    u32 field_mask, field;
  } cases[] = {
      {0x800E82B8u, kFirstTravel, 14079, true, 0xE0000000u, 0x20000000u},
      {0x800E82B8u, kFirstTravel, 14080, false, 0xE0000000u, 0x20000000u},
      {0x800E82F4u, kFirstTravel, 1, true, 0xE0000000u, 0x60000000u},
      {0x800E82F4u, kFirstTravel, 0, false, 0xE0000000u, 0x60000000u},
      {0x800E832Cu, kFirstTravel, 11519, true, 0xE0000000u, 0x80000000u},
      {0x800E832Cu, kFirstTravel, 11520, false, 0xE0000000u, 0x80000000u},
      {0x800E8368u, kFirstTravel, 1, true, 0xE0000000u, 0xC0000000u},
      {0x800E8368u, kFirstTravel, -1, false, 0xE0000000u, 0xC0000000u},
      {0x800E8560u, kSecondTravel, 14079, true, 0x18000000u, 0x08000000u},
      {0x800E8560u, kSecondTravel, 14080, false, 0x18000000u, 0x08000000u},
      {0x800E859Cu, kSecondTravel, 1, true, 0x18000000u, 0x18000000u},
      {0x800E859Cu, kSecondTravel, 0, false, 0x18000000u, 0x18000000u},
  };
  for (const Case& c : cases) {
    // Starting from an empty and a full field shows that the setter replaces the old state and
    // does not just OR into it.
    for (u32 before : {0u, 0xFFFFFFFFu}) {
      SetUp();
      poke32(kPartCommandWord, (kOthers & ~c.field_mask) | (before & c.field_mask));
      poke16(c.travel_at, u16(c.travel));
      poke16(kSoundTrigger, 0);
      ASSERT_TRUE(run(c.routine));
      EXPECT_EQ(peek16(kSoundTrigger), c.trigger ? 1u : 0u) << std::hex << c.routine << " " << c.travel;
      EXPECT_EQ(peek32(kPartCommandWord), (kOthers & ~c.field_mask) | c.field)
          << std::hex << c.routine << " " << before;
      // A setter only changes the word and the trigger; the step runs later, from the part's
      // handler.
      EXPECT_TRUE(calls().empty());
      TearDown();
    }
  }
}

}  // namespace
