// The module counter: counting with its hold and wrap, the effect update
// call, and the counting object's reset and copy.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"

using namespace swing_handlers;

namespace {

// Drives two counting routines and one object handler that share a single halfword counter in
// guest memory. The counting routines are run over the same start values, so both must agree on
// the limit and the wrap. The handler is tested with its counting call stubbed, which separates
// its own reset and copy from the real counting rules.
constexpr u32 kCounter = 0x802CECCAu, kCountUpdate = 0x800D4CE8u, kCountOnly = 0x800D4D38u,
              kCountingObject = 0x800D4D74u;
const u32 kRec = object_pool::record(2);

class ModuleCounterTest : public GuestRoutineTest {};

}  // namespace

TEST_F(ModuleCounterTest, Counting) {
  // Counting holds at 30000, and 30001 is pulled back to it. Starts whose next value is negative
  // as a signed halfword go to 0 instead: 32767 + 1 is 0x8000, and 40000 + 1 is negative too.
  const std::pair<u16, u16> cases[] = {{0, 1},         {29998, 29999}, {29999, 30000}, {30000, 30000},
                                       {30001, 30000}, {32767, 0},     {0xFFFF, 0},    {40000, 0}};
  for (auto [before, after] : cases) {
    for (u32 routine : {kCountUpdate, kCountOnly}) {
      SetUp();
      stub(0x8007A05Cu);
      poke16(kCounter, before);
      g::r(g::A0, 0x80123456u);
      // A leftover other than 1, so the count-only routine must set the result itself.
      g::r(g::V0, 7);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(peek16(kCounter), after) << before;
      if (routine == kCountUpdate) {
        ASSERT_EQ(calls_of(0x8007A05Cu).size(), 1u);
        EXPECT_EQ(calls_of(0x8007A05Cu)[0].a[0], 0x80123456u);
      } else {
        EXPECT_EQ(g::r(g::V0), 1u);
        EXPECT_TRUE(calls().empty());
      }
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(ModuleCounterTest, CountingObject) {
  struct Case {
    u16 first;
    u32 word;
    u16 copy_after, counter_after;
  } cases[] = {
      {0, 0, 1, 1},                      // reset before the routine, which counts once
      {1, 0, 0x1235, 0x1235},            // counted on from 0x1234
      {1, 0x80000000u, 0xBEEF, 0x1235},  // not copied
  };
  for (const auto& c : cases) {
    SetUp();
    stub(0x8003DC9Cu, [](u32) { g::wr16(kCounter, u16(g::rd16(kCounter) + 1)); });
    poke16(kCounter, 0x1234);
    poke16(kRec + SWINGER_FIRST_RUN, c.first);
    poke32(kRec + OBJ_STATE_FLAGS, c.word);
    poke16(kRec + 0x84, 0xBEEF);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kCountingObject));
    EXPECT_EQ(calls_of(0x8003DC9Cu)[0].a[0], kRec);
    EXPECT_EQ(peek16(kRec + SWINGER_FIRST_RUN), 1u);
    EXPECT_EQ(peek16(kRec + 0x84), c.copy_after);
    EXPECT_EQ(peek16(kCounter), c.counter_after);
    TearDown();
  }
}
