// The area results screen's two objects (step, close on the end, the
// statistics phase request served once) and the area caption object.
#include <gtest/gtest.h>

#include "guest/results_screens/results_screens.h"
#include "guest/testing/routine_test.h"

using namespace results_screens;

namespace {

// Runs three guest routines on one pool record with their callees stubbed, and checks which calls
// they make and what they leave in guest memory. Each test walks a table: a row restarts the
// fixture, pokes the record and the globals, runs the routine through go and compares the call log
// and the record. The end bit is raised by the update stub when the row is not paused, and is
// poked beforehand when it is.
constexpr u32 kRec = 0x802F4DB0u + 696u * 3u;
constexpr u32 kP0 = 0x802F4060u, kP1 = 0x802F44D4u;
constexpr u32 kEnd = 0x08000000u;

class ScreenObjectsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {kObjectUpdate, kAreaStep, kAreaClose, kStartFlash, kSetCaption}) stub(a);
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + REC_FLAGS, 0x0004);
  }
  // Raises the end bit from inside the update call, so a routine that tested the bit before that
  // call would miss it.
  void ending_update() {
    stub(kObjectUpdate, [](u32) { g::wr32(kRec + OBJ_STATE_FLAGS, g::rd32(kRec + OBJ_STATE_FLAGS) | kEnd); });
  }
  // S0 gets a marker value because the routine must hand back S0 and the stack pointer as it found
  // them. A failed ASSERT here leaves only go, and the calling test carries on.
  void go(u32 routine) {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5150);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(ScreenObjectsTest, AreaObjectsStepOrClose) {
  struct wrap_case {
    u32 routine;
    s16 pause;
    bool ends;
    std::vector<u32> want;
    u16 pool_after;
  };
  const wrap_case cases[] = {
      {kAreaScreen, 0, false, {kObjectUpdate, kAreaStep}, 0x0004},
      {kAreaScreen, 0, true, {kObjectUpdate, kAreaClose}, 0x8004},
      {kAreaScreen, 1, true, {kAreaStep}, 0x0004},  // paused: the step runs, no end test
      {kAreaScreenPhased, 0, false, {kObjectUpdate, kAreaStep}, 0x0004},
      {kAreaScreenPhased, 0, true, {kObjectUpdate, kAreaClose}, 0x8004},
      {kAreaScreenPhased, 1, true, {kAreaStep}, 0x0004},
  };
  for (const auto& c : cases) {
    // SetUp stubs kObjectUpdate anew, so an ending stub from the row before does not reach this
    // one.
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    if (c.ends) {
      // A paused run makes no update call that could raise the bit, so it is set up front; the row
      // then shows that it is ignored.
      if (c.pause)
        poke32(kRec + OBJ_STATE_FLAGS, kEnd);
      else
        ending_update();
    }
    // The phase the step leaves is positive, but no request 0x20 is set.
    poke16(kRec + RESULTS_PHASE, 1);
    go(c.routine);
    EXPECT_EQ(called_addrs(), c.want) << std::hex << c.routine << " " << c.pause << " " << c.ends;
    EXPECT_EQ(calls().back().a[0], kRec);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.pool_after);
    TearDown();
  }
}

TEST_F(ScreenObjectsTest, PhaseRequestOnceAfterAPositiveStep) {
  struct phase_case {
    s16 phase_after_step;
    u16 requests, done;
    bool served;
    u16 done_after;
  };
  // Serving adds 0x20 to the done bits and keeps the others: 0x0002 becomes 0x0022. Request 0x02
  // alone starts nothing and is not marked done.
  const phase_case cases[] = {
      {1, 0x0020, 0x0000, true, 0x0020},   {1, 0x0022, 0x0002, true, 0x0022},
      {1, 0x0020, 0x0020, false, 0x0020},                                       // served already
      {0, 0x0020, 0x0000, false, 0x0000},                                       // phase not positive
      {-1, 0x0020, 0x0000, false, 0x0000}, {2, 0x0002, 0x0000, false, 0x0000},  // no request 0x20
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + RESULTS_PHASE, 0);
    poke16(kRec + RESULTS_REQUESTS, c.requests);
    poke16(kRec + RESULTS_DONE, c.done);
    const s16 ph = c.phase_after_step;
    // The phase is 0 before the run and changes only inside the step, so the routine has to read
    // it after the step returns.
    stub(kAreaStep, [ph](u32) { g::wr16(kRec + RESULTS_PHASE, u16(ph)); });
    go(kAreaScreenPhased);
    EXPECT_EQ(count(kStartFlash), c.served ? 1 : 0) << c.phase_after_step << " " << c.requests << " " << c.done;
    EXPECT_EQ(peek16(kRec + RESULTS_DONE), c.done_after);
    TearDown();
  }
}

TEST_F(ScreenObjectsTest, CaptionUpForTheAreaUntilTakenDown) {
  struct caption_case {
    s16 pause;
    bool ends;
    s16 phase;
    s32 part, point;
    u32 own_word;  // bit 0 of this player's word +0x5C
    std::vector<u32> captions;
    s16 phase_after;
  };
  // The expected areas fit 3 * (part - 1) + (point - 1): part 3, point 3 gives 6 + 2 = 8, and part
  // 1, point 0 gives -1. Phase 0 means not yet set, 1 up and -1 taken down; an ending run clears
  // the caption only from phase 1 and leaves the phase alone.
  const caption_case cases[] = {
      {0, false, 0, 1, 1, 1, {0}, 1},  // first run sets area 0, even with the bit
      {0, false, 0, 3, 3, 0, {8}, 1},
      {0, false, 0, 1, 0, 0, {0xFFFFFFFFu}, 1},  // no range check: -1 passes
      {0, false, 1, 1, 1, 0, {}, 1},
      {0, false, 1, 1, 1, 1, {0xFFFFFFFFu}, -1},   // taken down
      {0, false, -1, 1, 1, 1, {0xFFFFFFFFu}, -1},  // again while the bit stays
      {0, false, -1, 1, 1, 0, {}, -1},
      {0, true, 1, 1, 1, 0, {0xFFFFFFFFu}, 1},  // ended with the caption up
      {0, true, 0, 1, 1, 1, {}, 0},
      {0, true, -1, 1, 1, 1, {}, -1},
      {1, true, 0, 2, 2, 0, {4}, 1},  // paused: the body runs
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke32(kP1 + PR_STATE, c.own_word);
    // The other player's word holds the opposite bit, so reading the wrong player's word changes
    // the result.
    poke32(kP0 + PR_STATE, c.own_word ^ 1u);
    poke32(kGamePart, u32(c.part));
    poke32(kStagePoint, u32(c.point));
    poke16(prog::kPause, u16(c.pause));
    if (c.ends) {
      if (c.pause)
        poke32(kRec + OBJ_STATE_FLAGS, kEnd);
      else
        ending_update();
    }
    poke16(kRec + RESULTS_PHASE, u16(c.phase));
    go(kAreaCaption);
    std::vector<u32> got;
    for (const auto& call : calls_of(kSetCaption)) got.push_back(call.a[0]);
    EXPECT_EQ(got, c.captions) << c.pause << " " << c.ends << " " << c.phase;
    EXPECT_EQ(s16(peek16(kRec + RESULTS_PHASE)), c.phase_after);
    // Closing adds 0x8000 to the record's flags; a paused run keeps 0x0004 even with the end bit
    // set.
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.ends && !c.pause ? 0x8004u : 0x0004u);
    TearDown();
  }
}

}  // namespace
