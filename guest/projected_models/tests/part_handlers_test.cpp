// The part handlers: the one-time set-up of the saved flags and the linked
// index, the choice between the shared part routine and the handler's own
// against the owner's value (strictly below; NaN takes the own routine),
// the clearing after the shared routine, and the track entry lowered by 128
// for exactly the duration of the track part routine.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/projected_models/tests/projected_test.h"

using namespace projected_test;

namespace {
constexpr s16 kPart = 20, kOwner = 6;

// All five routines a handler may choose are stubbed, so a test sees which one was called without
// running it. Each stub also checks that the part's record arrives in A0.
class PartHandlersTest : public ProjectedTest {
 protected:
  void SetUp() override {
    ProjectedTest::SetUp();
    for (u32 r : {kPartStep, kPartModel0, kPartModel1, kAimedPart, kPartModel3})
      stub(r, [this](u32) {
        EXPECT_EQ(g::r(g::A0), part);
        // The marker is written during the call, so a zero found later proves that the handler
        // cleared the field after the routine returned, not before.
        poke16(part + PART_AIM_SETUP, 0x5A5A);  // what the called routine leaves
      });
    poke16(part + PART_OWNER, u16(kOwner));
    // The four thresholds differ so that a handler reading another's constant picks the wrong
    // routine for some of the tested values.
    pokef(kPartThreshold0, 10.0f);
    pokef(kPartThreshold1, 20.0f);
    pokef(kPartThreshold2, 30.0f);
    pokef(kPartThreshold3, 40.0f);
  }
  bool run_on_part(u32 addr) {
    g::r(g::A0, part);
    g::r(g::S0, 0x5050);
    const bool ok = run(addr);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    return ok;
  }
  const u32 part = record(kPart), owner = record(kOwner);
};
}  // namespace

// Exactly one routine may be called per run. The first handler never clears the field, and the
// other three clear it only after the shared routine, so the marker remains whenever their own
// routine ran.
TEST_F(PartHandlersTest, SharedRoutineBelowTheThresholdOwnRoutineOtherwise) {
  struct Handler {
    u32 addr;
    float t;
    u32 own;
    bool clears;
  } handlers[] = {{kPartChoice0, 10.0f, kPartModel0, false},
                  {kPartChoice1, 20.0f, kPartModel1, true},
                  {kPartChoice2, 30.0f, kAimedPart, true},
                  {kPartChoice3, 40.0f, kPartModel3, true}};
  for (const auto& hd : handlers) {
    for (float v : {hd.t - 0.5f, -1000.0f, hd.t, hd.t + 1.0f, std::nanf("")}) {
      SetUp();
      pokef(owner + MULTIPART_WEIGHT, v);
      ASSERT_TRUE(run_on_part(hd.addr));
      // Equality and NaN both make this comparison false, which selects the handler's own routine.
      const bool below = v < hd.t;
      EXPECT_EQ(called_addrs(), std::vector<u32>{below ? kPartStep : hd.own}) << std::hex << hd.addr << " " << v;
      EXPECT_EQ(peek16(part + PART_AIM_SETUP), below && hd.clears ? 0u : 0x5A5Au) << std::hex << hd.addr << " " << v;
      TearDown();
    }
  }
}

// The saved value is the flags with 0xFFF9 set, so only bits 0x0006 can vary: 0x0004 gives 0xFFFD
// and 0 gives 0xFFF9. It can never be zero, hence a second run skips the set-up and keeps the
// link, as the last row shows.
TEST_F(PartHandlersTest, SetUpOnlyWhileTheSavedFlagsAreZero) {
  struct Case {
    u16 saved, flags, link;
    u16 saved_after, link_after;
  } cases[] = {
      {0, 0x0004, 0x1234, 0xFFFD, 0xFFFF},
      {0, 0x0000, 0x1234, 0xFFF9, 0xFFFF},
      {0, 0xFFFF, 0x0003, 0xFFFF, 0xFFFF},
      {0xFFFB, 0x0004, 0x1234, 0xFFFB, 0x1234},
  };
  for (u32 addr : {kPartChoice0, kPartChoice1, kPartChoice2, kPartChoice3}) {
    for (const auto& c : cases) {
      SetUp();
      poke16(part + MULTIPART_SAVED_FLAGS, c.saved);
      poke16(part + REC_FLAGS, c.flags);
      poke16(part + MULTIPART_LINK, c.link);
      ASSERT_TRUE(run_on_part(addr));
      EXPECT_EQ(peek16(part + MULTIPART_SAVED_FLAGS), c.saved_after);
      EXPECT_EQ(peek16(part + MULTIPART_LINK), c.link_after);
      EXPECT_EQ(peek16(part + REC_FLAGS), c.flags);
      TearDown();
    }
  }
}

// The halfword wraps: 100 - 128 is seen as 0xFFE4, and adding 128 brings back 100. In the last row
// the call leaves 5, which ends as 133, so the handler raises the current value instead of
// restoring a saved copy.
TEST_F(PartHandlersTest, TrackEntryLoweredForTheCallOnly) {
  struct Case {
    u16 entry, seen, written_by_call, after;
  } cases[] = {
      {200, 72, 72, 200},
      {100, 0xFFE4, 0xFFE4, 100},
      {0, 0xFF80, 0xFF80, 0},
      // Whatever the call leaves is raised by 128 again.
      {300, 172, 5, 133},
  };
  for (const auto& c : cases) {
    SetUp();
    u16 seen = 0;
    stub(kTrackPart, [&, c](u32) {
      EXPECT_EQ(g::r(g::A0), part);
      seen = peek16(part + PART_NO);
      poke16(part + PART_NO, c.written_by_call);
    });
    poke16(part + PART_NO, c.entry);
    // The neighbouring halfword shows whether a borrow, carry or wider store spills out of the
    // entry.
    poke16(part + PART_NO + 2, 0x7777);
    g::r(g::A0, part);
    g::r(g::S0, 0x5050);
    EXPECT_EQ(spent(kTrackLowered), cost(16, 1));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(peek16(part + PART_NO), c.after);
    EXPECT_EQ(peek16(part + PART_NO + 2), 0x7777u);
    TearDown();
  }
}
