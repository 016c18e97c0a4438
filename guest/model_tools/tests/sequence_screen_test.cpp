// The sequence tool screen: the frame step (light and view, message screen,
// test models, read-outs, timer, titles, dispatch, slot sequence with its
// hand-over, object pass, page and exit keys) and the eight screen states
// (recall cycles, movement and aim, the slot page's timer keys and editing,
// the table toggle, the settings menu).
#include <gtest/gtest.h>

#include "guest/model_tools/tests/tool_test.h"
#include "guest/testing/stale_records.h"

using namespace model_tools;

namespace {

constexpr u32 kScreen = 0x8002D758u;
// The order is that of the jump table, indexed by the tool page. Even entries set a page up and
// move on to the odd entry after them, which then runs frame after frame.
constexpr u32 kStates[8] = {0x8002DA98u, 0x8002DAD0u, 0x8002DD2Cu, 0x8002DD58u,
                            0x8002DF68u, 0x8002DF9Cu, 0x8002E3B8u, 0x8002E40Cu};

// The fixture runs the whole frame step with the drawing, view, spawn and object-pass routines
// recorded. Tests set guest memory through the helpers, run a frame, then read back memory and the
// call log. Frames share memory, so a test can follow a sequence over several of them.
class SequenceScreenTest : public ToolTest {
 protected:
  s32 next_leader = 0;

  void SetUp() override {
    ToolTest::SetUp();
    next_leader = 20;
    for (const u32 a :
         {kSetViewOrigin, kViewRotation, kRotationSelect, kPrint, kGroupDraw, kClearRect, kPutTile, kObjectPass})
      record(a);
    // The second argument counts the stack arguments to log after the four registers: light setup
    // shows six values in all, a model draw seven.
    record(kLightSetup, 2);
    record(kModelDraw, 3);
    record(kPrintDec, 1);
    record(kSteppedView, 7);
    record(kPositionReadout, 1);
    record(kFullDraw, 1);
    record(kCursorUpdate, 4);
    // The spawner is replaced by one that answers with next_leader, so a test chooses which record
    // the new group gets, or -1 for a failure.
    record(kSpawnGroup, 0, [this](u32) { g::r(g::V0, u32(next_leader)); });
    // The frame step finds its page handlers through this table in guest memory, so it has to be
    // filled before a page below 8 can run.
    for (u32 i = 0; i < 8; ++i) poke32(0x8011B3C0u + 4 * i, kStates[i]);
    // Title and label pointers and their attribute words get distinct values, so a wrong index
    // shows up in the logged print.
    for (u32 i = 0; i < 4; ++i) {
      poke32(0x8022FE80u + 4 * i, 0x80540000u + i);
      poke32(0x8011B1ACu + 4 * i, 0xA000u + i);
      poke32(0x8022FE90u + 4 * i, 0x80550000u + i);
      poke32(0x8011B1E4u + 4 * i, 0xB000u + i);
    }
    // With -1 in all three words no test model is drawn unless a test asks for it, which keeps the
    // logs short.
    poke32(kFirstModel, u32(-1));
    poke32(kLastModel, u32(-1));
    poke32(kModelGroup, u32(-1));
    // Three slots are in use, so the sequence goes back to slot 0 after slot 2.
    poke32(kSlotCount, 3);
    for (u32 i = 0; i < 8; ++i) poke32(kSpawnLists + 4 * i, 0x80570000u + 0x100 * i);
    // Record 5 is the running group that a hand-over copies from and marks.
    poke16(kLeader, 5);
    poke32(kStepSize, 1024);
  }
  void state(u32 page, u32 timer = 0) {
    poke32(kToolPage, page);
    poke32(kTimerState, timer);
  }
  // These are three separate views of the pad: newly pressed, held down and auto-repeated. They
  // stay as set until the next call, so a second frame sees the same press again.
  void inputs(u16 newly, u16 held = 0, u16 autorep = 0) {
    poke16(kP1New, newly);
    poke16(kHeld, held);
    poke16(kAutoRepeat, autorep);
  }
  bool frame() {
    log.clear();
    const bool ok = run(kScreen);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  // Entries not passed keep their old values: an empty vector leaves that table as it was.
  void slots(std::vector<s16> a, std::vector<s16> b, std::vector<s16> c) {
    for (u32 i = 0; i < a.size(); ++i) poke16(kSlotA + 2 * i, u16(a[i]));
    for (u32 i = 0; i < b.size(); ++i) poke16(kSlotB + 2 * i, u16(b[i]));
    for (u32 i = 0; i < c.size(); ++i) poke16(kSlotC + 2 * i, u16(c[i]));
  }
  // A placement is three position words followed by three 16-bit angles at a separate address.
  // placed_at reads the same six values back with the angles zero-extended.
  void placed(u32 pos, u32 angles, std::vector<u32> v) {
    for (u32 i = 0; i < 3; ++i) poke32(pos + 4 * i, v[i]);
    for (u32 i = 0; i < 3; ++i) poke16(angles + 2 * i, u16(v[3 + i]));
  }
  std::vector<u32> placed_at(u32 pos, u32 angles) {
    std::vector<u32> v;
    for (u32 i = 0; i < 3; ++i) v.push_back(peek32(pos + 4 * i));
    for (u32 i = 0; i < 3; ++i) v.push_back(peek16(angles + 2 * i));
    return v;
  }
};

using SequenceScreenDeathTest = SequenceScreenTest;

}  // namespace

// The order matters as well as the arguments: light and view are set before the models are drawn,
// the titles come before the page handler's stepped view, and the object pass closes the frame.
TEST_F(SequenceScreenTest, TheFrameStepMakesItsCallsInOrder) {
  state(1);
  inputs(0);
  poke16(kLightPower, 0x2000);
  poke16(kLightAngle0, 0x8000);
  poke16(kLightAngle1, 0x0100);
  poke16(kLightAngle2, 0x0200);
  poke16(kLightAxes, 4);
  poke16(kAmbient, 0x1000);
  // The angle 0xFFFF is there to show sign extension: the view rotation must receive -1, as the
  // light setup must receive 0xFFFF8000 for 0x8000.
  placed(kToolViewOrigin, kToolViewAngles, {1, 2, 3, 0xFFFF, 0x10, 0x20});
  poke32(kFirstModel, 100);
  // The range 100 to 129 gives two draws, 128 and 129, because models below 128 are skipped.
  poke32(kLastModel, 129);
  poke32(kModelGroup, 3);
  poke32(kSelectedSlot, 1);
  // A countdown of -1 keeps the slot from advancing, so no spawn appears in the list.
  poke32(kRepeatCountdown, u32(-1));
  ASSERT_TRUE(frame());
  EXPECT_EQ(routines(), (std::vector<u32>{kLightSetup, kSetViewOrigin, kViewRotation, kRotationSelect, kModelDraw,
                                          kModelDraw, kGroupDraw, kRotationSelect, kPrintDec, kPrintDec, kPrint, kPrint,
                                          kSteppedView, kPositionReadout, kObjectPass}));
  EXPECT_EQ(log[0].args, (std::vector<u32>{0x2000, 0xFFFF8000u, 0x100, 0x200, 4, 0x1000}));
  EXPECT_EQ(log[1].args, (std::vector<u32>{1, 2, 3, 0}));
  EXPECT_EQ(log[2].args, (std::vector<u32>{0xFFFFFFFFu, 0x10, 0x20, 4}));
  EXPECT_EQ(log[3].args[0], 2u);
  EXPECT_EQ(log[4].args, (std::vector<u32>{128, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(log[5].args[0], 129u);
  EXPECT_EQ(log[6].args[0], 3u);
  EXPECT_EQ(log[8].args, (std::vector<u32>{32, 28, 1, 1, 0xC000}));
  EXPECT_EQ(log[9].args, (std::vector<u32>{33, 28, 0xFFFFFFFFu, 2, 0xD000}));
  EXPECT_EQ(log[10].args, (std::vector<u32>{1, 28, 0x80540000u, 0xA000}));
  EXPECT_EQ(log[11].args, (std::vector<u32>{34, 27, 0x80550000u, 0xB000}));
}

// The title is that of page / 2 (two screen states a page), the timer label
// that of the timer state, each with its attribute word.
TEST_F(SequenceScreenTest, TitlesByPageAndTimerLabelsByState) {
  for (u32 page = 0; page < 8; ++page) {
    SCOPED_TRACE(page);
    // Timer states 1 and 2 alternate. Titles are printed before the handler runs, so an even page
    // that changes its page or timer in this frame still shows the values set here.
    const u32 timer = 1 + page % 2;
    state(page, timer);
    inputs(0);
    ASSERT_TRUE(frame());
    const auto prints = calls_of(kPrint);
    ASSERT_GE(prints.size(), 2u);
    EXPECT_EQ(prints[0].args, (std::vector<u32>{1, 28, 0x80540000u + page / 2, 0xA000u + page / 2}));
    EXPECT_EQ(prints[1].args, (std::vector<u32>{34, 27, 0x80550000u + timer, 0xB000u + timer}));
  }
}

// Drawing starts at 128 or the first model, whichever is higher. A first of -1 or a reversed range
// draws nothing. The last case crosses the signed 16-bit limit: the count goes on, but 0x8000
// reaches the draw as 0xFFFF8000.
TEST_F(SequenceScreenTest, TestModelRanges) {
  struct Case {
    s32 first, last;
    std::vector<u32> models;
  } cases[] = {{100, 130, {128, 129, 130}},
               {-1, 200, {}},
               {200, 150, {}},
               {128, 128, {128}},
               {0x7FFF, 0x8000, {0x7FFF, 0xFFFF8000u}}};
  for (const auto& c : cases) {
    // Page 9 has no handler, so the draws seen come from the frame step alone.
    state(9);
    poke32(kFirstModel, u32(c.first));
    poke32(kLastModel, u32(c.last));
    ASSERT_TRUE(frame());
    std::vector<u32> got;
    for (const auto& m : calls_of(kModelDraw)) got.push_back(m.args[0]);
    EXPECT_EQ(got, c.models) << c.first << " " << c.last;
  }
  // No model-group block: no group is drawn, whatever the word held.
  poke32(kGroupResult, 1);
  poke32(kModelGroup, 4);
  ASSERT_TRUE(frame());
  EXPECT_EQ(calls_of(kGroupDraw)[0].args[0], 0xFFFFFFFFu);
  EXPECT_EQ(s32(peek32(kModelGroup)), -1);
}

// A search result of 2 replaces the rest of the frame, object pass included, with two lines of
// text. Bit 3 of the frame counter picks the second one: 8 has it set, 7 and 16 do not, so the
// text alternates every 8 frames. Held keys are ignored; a new press sets top mode 3.
TEST_F(SequenceScreenTest, TheMessageScreenShowsAloneAndLeavesOnANewPress) {
  poke32(kSearchResult, 2);
  struct Case {
    u32 counter;
    u16 newly, held;
    u32 second, mode;
  } cases[] = {{8, 0, 0x300, 0x8011B3A4u, 0}, {7, 0, 0, 0x8011B3B0u, 0}, {16, 0x100, 0, 0x8011B3B0u, 3}};
  for (const auto& c : cases) {
    poke32(kTopMode, 0);
    poke32(kFrameCounter, c.counter);
    inputs(c.newly, c.held);
    ASSERT_TRUE(frame());
    EXPECT_EQ(routines(),
              (std::vector<u32>{kLightSetup, kSetViewOrigin, kViewRotation, kRotationSelect, kPrint, kPrint}));
    EXPECT_EQ(log[4].args, (std::vector<u32>{14, 14, 0x8011B398u, 0xD000}));
    EXPECT_EQ(log[5].args, (std::vector<u32>{14, 20, c.second, 0xF000}));
    EXPECT_EQ(peek32(kTopMode), c.mode);
  }
}

// At a pass's last frame a positive slot value a starts a wait of a * 60 frames in state 3, so 2
// gives 120. A negative value stops in state 1, and 0 runs on. The wait ends when the count drops
// below 0. Control starts as 0x55 to show where it is not written.
TEST_F(SequenceScreenTest, TheTimerStopsWaitsAndRuns) {
  struct Case {
    s32 timer, a, wait;
    u32 last;
    s32 want_timer, want_wait;
    u32 want_control;
  } cases[] = {
      {0, 2, 0, 1, 3, 120, 2}, {0, -1, 0, 1, 1, 0, 2},   {0, 0, 0, 1, 0, 0, 0x55}, {0, 2, 0, 0, 0, 0, 0x55},
      {3, 2, 0, 0, 0, -1, 0},  {3, 2, 5, 0, 3, 4, 0x55}, {1, 2, 7, 1, 1, 7, 0x55},
  };
  for (const auto& c : cases) {
    state(9, u32(c.timer));
    // The repeat count of -1 holds the slot, so the timer is tested without an advance mixed in.
    slots({0, s16(c.a)}, {}, {-1, -1});
    poke32(kSelectedSlot, 1);
    poke32(kLastFrame, c.last);
    poke32(kWait, u32(c.wait));
    poke32(kPlayControl, 0x55);
    ASSERT_TRUE(frame());
    EXPECT_EQ(s32(peek32(kTimerState)), c.want_timer) << c.timer << " " << c.a;
    EXPECT_EQ(s32(peek32(kWait)), c.want_wait) << c.timer << " " << c.a;
    EXPECT_EQ(peek32(kPlayControl), c.want_control) << c.timer << " " << c.a;
  }
  // A wait of 2 seconds runs 121 frames after the frame that started it.
  state(9, 0);
  slots({2}, {}, {-1});
  poke32(kSelectedSlot, 0);
  poke32(kLastFrame, 1);
  ASSERT_TRUE(frame());
  poke32(kLastFrame, 0);
  int frames = 0;
  // The count goes from 120 down to -1, which is 121 steps. The limit of 500 ends the loop if the
  // state fails to change.
  while (peek32(kTimerState) == 3 && frames < 500) {
    ASSERT_TRUE(frame());
    ++frames;
  }
  EXPECT_EQ(frames, 121);
}

// With every a at 0 there are no waits. The slot that ends supplies the list to spawn through its
// b, and the slot that begins supplies the new countdown through its c. From slot 0 that means
// list 1 at 0x80570100 and a countdown of 2.
TEST_F(SequenceScreenTest, TheSlotSequenceAdvancesAndHandsOver) {
  state(9, 0);
  slots({0, 0, 0}, {1, 0, 7}, {0, 2, 1});
  poke32(kSelectedSlot, 0);
  poke32(kRepeatCountdown, 0);
  poke32(kLastFrame, 1);
  const u32 old = object_pool::record(5);
  // The new leader as the stubbed spawner leaves it: leftovers in every
  // field; the hand-over stores the frame, the frame count, the position
  // and the angles, and every other byte keeps its leftover.
  fixture::stale_record(20);
  fixture::record_image fresh(20);
  // The old leader gets a different value in each field to be handed over, so a swapped or missed
  // copy fails the image check.
  poke16(old + 8, 0x0003);
  poke16(old + 286, 0x0042);
  poke16(old + 288, 0x0043);
  poke32(old + 204, 0x11111111u);
  poke32(old + 208, 0x22222222u);
  poke32(old + 212, 0x33333333u);
  poke16(old + 254, 0x0101);
  poke16(old + 256, 0x0202);
  poke16(old + 258, 0x0303);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kSelectedSlot), 1u);
  EXPECT_EQ(peek32(kRepeatCountdown), 2u);
  EXPECT_EQ(peek32(kSlotReload), 1u);  // slot 0's value at the advance
  EXPECT_EQ(peek16(kLeader), 20u);
  EXPECT_EQ(calls_of(kSpawnGroup)[0].args[0], 0x80570100u);
  fresh.w16(286, 0x0042).w16(288, 0x0043);
  fresh.w32(204, 0x11111111u).w32(208, 0x22222222u).w32(212, 0x33333333u);
  fresh.w16(254, 0x0101).w16(256, 0x0202).w16(258, 0x0303);
  fresh.check();
  // The old record stays in the pool with bit 0x8000 added to its flags: 0x0003 becomes 0x8003.
  EXPECT_EQ(peek16(old + 8), 0x8003u);
  // The spawner runs before the pool pass.
  const auto r = routines();
  EXPECT_LT(std::find(r.begin(), r.end(), kSpawnGroup) - r.begin(),
            std::find(r.begin(), r.end(), kObjectPass) - r.begin());

  // Slot 1 (c = 2) plays three passes; then slot 2, then back to slot 0.
  std::vector<u32> seen;
  // The last-frame word stays 1, so each frame counts as the end of a pass. Slot 1 goes 2, 1, 0
  // and then hands over; slot 2 starts at 1, reaches 0, and the next pass wraps to slot 0.
  for (int i = 0; i < 5; ++i) {
    next_leader = 30 + i;
    ASSERT_TRUE(frame());
    seen.push_back(peek32(kSelectedSlot));
  }
  EXPECT_EQ(seen, (std::vector<u32>{1, 1, 2, 2, 0}));
  EXPECT_EQ(peek32(kSlotReload), 7u);  // slot 2's value when it ended

  // A negative repeat count never advances; a stopped timer counts only on
  // a single step.
  slots({}, {}, {-1});
  poke32(kSelectedSlot, 0);
  poke32(kRepeatCountdown, u32(-1));
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kSelectedSlot), 0u);
  EXPECT_EQ(s32(peek32(kRepeatCountdown)), -1);
  slots({}, {}, {0});
  poke32(kRepeatCountdown, 1);
  state(9, 1);
  // Control 2 is plain stopped; bit 2 added, giving 6, is the single step that lets the countdown
  // move.
  poke32(kPlayControl, 2);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kRepeatCountdown), 1u);
  poke32(kPlayControl, 6);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kRepeatCountdown), 0u);
}

// A failed spawn (-1) or no running group: nothing outside the pool is
// copied or marked; the next frame shows the message screen.
TEST_F(SequenceScreenTest, AHandOverWithoutARecordStaysInThePool) {
  state(9, 0);
  slots({0, 0}, {0, 0}, {0, 0});
  poke32(kSelectedSlot, 0);
  poke32(kRepeatCountdown, 0);
  poke32(kLastFrame, 1);
  // Record index -1 would address the bytes just below the pool, so this area is filled with
  // canaries to show a stray read-modify-write or copy.
  fill(object_pool::record(0) - 0x400, 0x400, 0xEE);
  poke16(object_pool::record(5) + object_record::REC_FLAGS, 0);
  next_leader = -1;
  // This stub also reports the failure as a search result of 2, which would make the following
  // frame a message screen.
  stub(kSpawnGroup, [this](u32) {
    poke32(kSearchResult, 2);
    g::r(g::V0, u32(next_leader));
  });
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek16(kLeader), 0xFFFFu);
  // The old group is still marked, although no new one took its place.
  EXPECT_EQ(peek16(object_pool::record(5) + object_record::REC_FLAGS), 0x8000u);
  for (u32 a = object_pool::record(0) - 0x400; a < object_pool::record(0); a += 4) EXPECT_EQ(peek32(a), 0xEEEEEEEEu);
  // Again with no group running: the new group is not handed anything.
  poke32(kSearchResult, 0);
  poke32(kRepeatCountdown, 0);
  next_leader = 9;
  fixture::stale_record(9);
  const fixture::record_image untouched(9);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek16(kLeader), 9u);
  untouched.check();
  for (u32 a = object_pool::record(0) - 0x400; a < object_pool::record(0); a += 4) EXPECT_EQ(peek32(a), 0xEEEEEEEEu);
}

// Page 7 goes to 0, as does the out-of-range 9. From 3 the result is 4 and not 5, so the page key
// acts after the handler: page 4's handler would have moved on at once. Exit needs bits 0x100 and
// 0x200 held together; 0x100 alone does nothing.
TEST_F(SequenceScreenTest, PageAndExitKeys) {
  struct Case {
    u32 page;
    u16 newly, held;
    u32 want_page, mode;
  } cases[] = {{7, 0x200, 0, 0, 0}, {9, 0x200, 0, 0, 0}, {3, 0x200, 0x300, 4, 3}, {3, 0, 0x100, 3, 0}};
  for (const auto& c : cases) {
    poke32(kTopMode, 0);
    state(c.page, 0);
    inputs(c.newly, c.held);
    ASSERT_TRUE(frame());
    EXPECT_EQ(peek32(kToolPage), c.want_page) << c.page;
    EXPECT_EQ(peek32(kTopMode), c.mode) << c.page;
    EXPECT_EQ(routines().back(), kObjectPass);
  }
  // Page 9 runs no handler.
  state(9);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(calls_of(kSteppedView).empty());
  EXPECT_TRUE(calls_of(kCursorUpdate).empty());
}

// Key 0x100 cycles through three views: the loaded one, the fixed default and the one in use
// before the cycle began, which the first press keeps. The recall word counts 0, 1, 2 and returns
// to 0. Page 0's setup and page 1's work happen in the same frame, so the first press already
// takes effect.
TEST_F(SequenceScreenTest, TheViewPageRecallsFliesAndAims) {
  state(0, 3);
  poke32(kPlayControl, 0x55);
  placed(kToolViewOrigin, kToolViewAngles, {10, 20, 30, 40, 50, 60});
  placed(kViewLoaded, kViewAnglesLoaded, {1, 2, 3, 4, 5, 6});
  poke32(kViewRecall, 0);
  inputs(0x100);
  ASSERT_TRUE(frame());
  EXPECT_EQ(calls_of(kClearRect)[0].args, (std::vector<u32>{1, 1, 20, 14}));
  EXPECT_EQ(peek32(kToolPage), 1u);
  EXPECT_EQ(peek32(kTimerState), 0u);
  EXPECT_EQ(placed_at(kToolViewOrigin, kToolViewAngles), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(placed_at(kViewKeep, kViewAnglesKeep), (std::vector<u32>{10, 20, 30, 40, 50, 60}));
  ASSERT_TRUE(frame());
  EXPECT_EQ(placed_at(kToolViewOrigin, kToolViewAngles), (std::vector<u32>{0, 4800, 64000, 0, 0, 0}));
  ASSERT_TRUE(frame());
  EXPECT_EQ(placed_at(kToolViewOrigin, kToolViewAngles), (std::vector<u32>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(peek32(kViewRecall), 0u);
  // Another press between restarts the cycle.
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kViewRecall), 1u);
  // Any key within 0xEFF puts the cycle back to its start; 0x100 itself is left out of that mask.
  // The next recall therefore loads the first view again.
  inputs(0x001);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kViewRecall), 0u);
  inputs(0x100);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kViewRecall), 1u);
  EXPECT_EQ(placed_at(kToolViewOrigin, kToolViewAngles), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  // A press above the restart bits 0xEFF leaves the step; 0x800, its top
  // bit, restarts it.
  inputs(0x1000);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kViewRecall), 1u);
  inputs(0x800);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kViewRecall), 0u);

  // Movement and read-out; the aim bit only while 0x004 and 0x400 are held.
  struct Case {
    s32 step;
    u16 held;
    u32 vertical, control;
  } cases[] = {{1, 0x404, 1, 0x155}, {1024, 0x004, 512, 0x055}, {3, 0xC04, 1, 0x155}};
  for (const auto& c : cases) {
    poke32(kStepSize, u32(c.step));
    // The aim bit starts clear (0x055), so finding it set afterwards proves this frame set it.
    poke32(kPlayControl, 0x155 ^ 0x100);
    poke8(kTapCounters, 0x7F);
    inputs(0, c.held);
    ASSERT_TRUE(frame());
    EXPECT_EQ(calls_of(kSteppedView)[0].args,
              (std::vector<u32>{c.held, c.vertical, u32(c.step), u32(c.step), 0x80, 0x100, 0x802D0750u, 0x802D0754u,
                                0x802D0758u, 0x802D075Cu, 0x802D075Eu}));
    EXPECT_EQ(peek32(kPlayControl), c.control) << c.step;
    EXPECT_EQ(peek8(kTapCounters), (c.control & 0x100) ? 0u : 0x7Fu) << c.step;
    EXPECT_EQ(calls_of(kPositionReadout)[0].args, (std::vector<u32>{30, 1, 0x802D0750u, 0x802D075Cu, 3}));
  }
}

// The point page has the same three-step recall as the view page, but its middle position is all
// zeros. It also forces timer state 2 and control 1, so the aim bit set beforehand is gone even
// with 0x404 held. The two horizontal steps are negated here, the vertical one is not.
TEST_F(SequenceScreenTest, ThePointPageHoldsTheTracksAndMovesPointP) {
  state(2, 0);
  poke32(kPlayControl, 0x100);
  placed(kPointP, kPointAngles, {7, 8, 9, 10, 11, 12});
  placed(kPointLoaded, kPointAnglesLoaded, {1, 2, 3, 4, 5, 6});
  inputs(0x100, 0x404);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kToolPage), 3u);
  EXPECT_EQ(peek32(kTimerState), 2u);
  EXPECT_EQ(peek32(kPlayControl), 1u);  // no aim step on this page
  EXPECT_EQ(placed_at(kPointP, kPointAngles), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(placed_at(kPointKeep, kPointAnglesKeep), (std::vector<u32>{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(calls_of(kSteppedView)[0].args,
            (std::vector<u32>{0x404, 512, neg(-1024), neg(-1024), 0x80, 0x100, 0x802D0638u, 0x802D063Cu, 0x802D0640u,
                              0x802D0644u, 0x802D0646u}));
  EXPECT_EQ(calls_of(kPositionReadout)[0].args, (std::vector<u32>{30, 1, 0x802D0638u, 0x802D0644u, 2}));
  ASSERT_TRUE(frame());
  EXPECT_EQ(placed_at(kPointP, kPointAngles), (std::vector<u32>{0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(frame());
  EXPECT_EQ(placed_at(kPointP, kPointAngles), (std::vector<u32>{7, 8, 9, 10, 11, 12}));
}

// Entry draws the slot digits 0 to 2 three rows apart and the full menu, then steps the cursor in
// the same frame. Auto-repeat 0x40 and 0x80 give the first direction +1 and -1, 0x20 and 0x10 the
// last one.
TEST_F(SequenceScreenTest, TheSlotPageEntryDrawsTheMenuAndEdits) {
  state(4, 0);
  inputs(0, 0, 0x60);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kToolPage), 5u);
  EXPECT_EQ(peek32(kTimerState), 2u);
  EXPECT_EQ(peek32(kPlayControl), 1u);
  EXPECT_EQ(peek32(kBankRequest), 0u);
  const std::vector<tool_call> want = {
      {kPutTile, {1, 1, 0x30, 0xC000}},
      {kPutTile, {1, 4, 0x31, 0xC000}},
      {kPutTile, {1, 7, 0x32, 0xC000}},
      {kFullDraw, {2, 1, 20, 9, 0x8022FEACu}},
      {kCursorUpdate, {2, 1, 20, 9, 0x8022FEACu, 1, 0, 1}},
  };
  // The frame's titles and read-outs are left out, so the comparison covers the menu's own calls
  // in their order.
  std::vector<tool_call> got;
  for (const auto& c : log)
    if (c.addr == kPutTile || c.addr == kFullDraw || c.addr == kCursorUpdate) got.push_back(c);
  EXPECT_EQ(got, want);
  // The next frame only steps the cursor.
  inputs(0, 0, 0x90);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(calls_of(kPutTile).empty());
  EXPECT_EQ(calls_of(kCursorUpdate)[0].args, (std::vector<u32>{2, 1, 20, 9, 0x8022FEACu, neg(-1), 0, neg(-1)}));

  // Running again reloads the selected slot's countdowns.
  slots({4, 5}, {6, 7}, {8, 9});
  poke32(kSelectedSlot, 1);
  // Key 0x004 leaves editing and starts slot 1 afresh: a = 5 becomes a wait of 5 * 60 = 300, b = 7
  // the reload value and c = 9 the countdown.
  inputs(0x004);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kTimerState), 0u);
  EXPECT_EQ(peek32(kPlayControl), 0u);
  EXPECT_EQ(peek32(kWait), 300u);
  EXPECT_EQ(peek32(kSlotReload), 7u);
  EXPECT_EQ(peek32(kRepeatCountdown), 9u);
}

// Key 0x004 switches between running and stopped or cuts a wait short, 0x800 enters editing and
// wins when both are pressed, and auto-repeated 0x008 steps once while stopped. Control follows
// the resulting state: 0 running, 2 stopped or waiting, 6 for a step, 1 editing. An unknown state
// changes nothing.
TEST_F(SequenceScreenTest, TheSlotPageTimerKeys) {
  struct Case {
    const char* what;
    u32 timer;
    u16 newly, autorep;
    u32 want_timer, want_control;
    bool blanked;
  } cases[] = {
      {"running", 0, 0, 0, 0, 0, true},
      {"running, stop", 0, 0x004, 0, 1, 2, true},
      {"running, stop and edit", 0, 0x804, 0, 2, 1, true},
      {"stopped", 1, 0, 0, 1, 2, false},
      {"stopped, single step", 1, 0, 0x008, 1, 6, false},
      {"stopped, run", 1, 0x004, 0, 0, 0, false},
      {"waiting", 3, 0, 0, 3, 2, false},
      {"waiting, cut short", 3, 0x004, 0, 0, 0, false},
      {"waiting, edit", 3, 0x800, 0, 2, 1, false},
      {"unknown", 7, 0x804, 0, 7, 0x55, false},
  };
  for (const auto& c : cases) {
    state(5, c.timer);
    poke32(kPlayControl, 0x55);
    poke32(kBankRequest, 0);
    // The long wait keeps state 3 from running out by itself, so a change of state comes from the
    // keys.
    poke32(kWait, 1000);
    inputs(c.newly, 0, c.autorep);
    ASSERT_TRUE(frame()) << c.what;
    EXPECT_EQ(peek32(kTimerState), c.want_timer) << c.what;
    EXPECT_EQ(peek32(kPlayControl), c.want_control) << c.what;
    EXPECT_EQ(peek32(kBankRequest), c.want_timer == 2 && c.timer != 7 ? 1u : 0u) << c.what;
    // The menu area is cleared on frames that begin in the running state, even if a key stops it
    // in that same frame.
    EXPECT_EQ(calls_of(kClearRect).size(), c.blanked ? 1u : 0u) << c.what;
    if (c.blanked) {
      EXPECT_EQ(calls_of(kClearRect)[0].args, (std::vector<u32>{1, 1, 21, 9})) << c.what;
    }
    // The frame that enters editing does not move the cursor yet.
    EXPECT_TRUE(calls_of(kCursorUpdate).empty()) << c.what;
  }
}

// With the toggle at 1, key 0x100 copies the three tables away and fills the slots with a = 0, b =
// 1, c = 0; at 0 it copies them back. All eight entries take part, although the slot count is 3.
// The press stays set, so the second frame undoes the first.
TEST_F(SequenceScreenTest, TheTableToggleKeepsAndBringsBackTheSlotTables) {
  state(5, 2);
  poke16(kTableToggle, 1);
  slots({3, 3, 3, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2, 2, 2});
  inputs(0x100);
  ASSERT_TRUE(frame());
  for (u32 k = 0; k < 8; ++k) {
    EXPECT_EQ(peek16(kSlotA + 2 * k), 0u);
    EXPECT_EQ(peek16(kSlotB + 2 * k), 1u);
    EXPECT_EQ(peek16(kSlotC + 2 * k), 0u);
    EXPECT_EQ(peek16(kCopyA + 2 * k), 3u);
  }
  EXPECT_EQ(peek16(kTableToggle), 0u);
  EXPECT_EQ(calls_of(kFullDraw)[0].args, (std::vector<u32>{2, 1, 20, 9, 0x8022FEACu}));
  ASSERT_TRUE(frame());
  for (u32 k = 0; k < 8; ++k) {
    EXPECT_EQ(peek16(kSlotA + 2 * k), 3u);
    EXPECT_EQ(peek16(kSlotB + 2 * k), 0u);
    EXPECT_EQ(peek16(kSlotC + 2 * k), 2u);
  }
  EXPECT_EQ(peek16(kTableToggle), 1u);
}

// Entering this page redraws the menu but leaves the timer state alone, unlike the point and slot
// pages. A new press of 0x008 reaches the cursor routine as 8, its seventh argument. The second
// frame runs page 7, which updates the cursor without a full redraw.
TEST_F(SequenceScreenTest, TheSettingsPage) {
  state(6, 1);
  inputs(0x008, 0, 0x40);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kToolPage), 7u);
  EXPECT_EQ(peek32(kTimerState), 1u);
  EXPECT_EQ(calls_of(kClearRect)[0].args, (std::vector<u32>{1, 1, 21, 9}));
  EXPECT_EQ(calls_of(kFullDraw)[0].args, (std::vector<u32>{1, 1, 20, 14, 0x8023014Cu}));
  EXPECT_EQ(calls_of(kCursorUpdate)[0].args, (std::vector<u32>{1, 1, 20, 14, 0x8023014Cu, 1, 8, 0}));
  inputs(0, 0, 0x10);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(calls_of(kFullDraw).empty());
  EXPECT_EQ(calls_of(kCursorUpdate)[0].args, (std::vector<u32>{1, 1, 20, 14, 0x8023014Cu, 0, 0, neg(-1)}));
}

// The suite name ends in DeathTest because GoogleTest runs such suites before the others.
// EXPECT_EXIT runs the frame in a child process, so the trap ends that process and not the test
// run.
TEST_F(SequenceScreenDeathTest, AJumpTableWordThatNamesNoHandlerTraps) {
  // Entry 3 of the jump table is overwritten, and page 3 then makes the frame step jump through
  // it.
  poke32(0x8011B3C0u + 4 * 3, 0x00C0FFECu);
  state(3);
  EXPECT_EXIT(frame(), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00C0FFEC: jump to an address that is no known instruction");
}
