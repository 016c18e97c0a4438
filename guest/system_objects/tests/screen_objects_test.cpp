// The screen objects: the scrolling-text object's start, step and clear under
// pause, game state 22 and its end; the bar pair's count and the places of
// its two copies (signed and unsigned quotients, a zero duration reported
// and drawn on); the sliding model's set-up, its path from start to end x,
// the pause copy and the release with its root.
#include <gtest/gtest.h>

#include <string>

#include "guest/system_objects/tests/objects_test.h"

using namespace system_objects;

namespace {

// Runs three guest routines over a record in emulated memory and compares the calls they make, in
// order, with expected lists. ScreenObjectsTest prepares the record and records the routines'
// outgoing calls, so a draw appears as an entry in made; SlidingModelTest adds a root and a parent
// record on top. The table tests poke one row's inputs, run the handler once, then check calls and
// record fields. SetUp has to come before a row's own pokes, because it writes defaults into the
// same fields.
constexpr u32 kScrollText = 0x8010EE90u;
constexpr u32 kBarPair = 0x8010EFF0u;
constexpr u32 kSliding = 0x8010F198u;

// Builds the expected entry for one model draw: model and position in the four argument registers,
// then four further words that are the same for every draw expected here. Coordinates are compared
// as 32-bit patterns, so negative ones need the cast.
obj_call drawn(u32 model, s32 x, s32 y, s32 z) {
  return {kModelDrawPrefixed, model, u32(x), u32(y), u32(z), {0, 0, 0, 0x4000}};
}

class ScreenObjectsTest : public ObjectsTest {
 protected:
  const u32 r = rec(40);
  // b is the address of the object flag word; the update routine is expected to receive b, while
  // the handlers under test receive r.
  const u32 b = r + REC_BLOCK;

  void SetUp() override {
    ObjectsTest::SetUp();
    // The pattern reaches eight bytes past the record at both ends and stays in every field not
    // poked below, so a read of an unset field yields 0xCCCC rather than a plausible 0.
    fill(r - 8, kRecordSize + 16, 0xCC);
    poke16(r + REC_FLAGS, 0x0001);
    poke16(r + SYSTEM_SET_UP, 0);
    poke16(r + SYSTEM_COUNT, 0);
    poke32(b, 0x00010000u);
    // A nonzero descriptor lets the handler call the object update; the zero-duration test sets it
    // to 0 to keep that call out of its list.
    poke32(r + REC_DESCRIPTOR, 1);
    poke16(r + OBJ_SKIP_UPDATE, 0);
    poke16(r + SCREEN_PARAM, 0);
    poke16(r + OBJ_MODEL, 0x0321);
    poke16(kPause, 0);
    poke32(kPauseCopy, 0);
    poke32(kTopMode, 5);
    keep(kObjectUpdate);
    keep(kScrollStart);
    keep_bare(kScrollStep);
    keep_bare(kScrollClear);
    keep(kModelDrawPrefixed, true);
  }
};

TEST_F(ScreenObjectsTest, ScrollingTextStartsStepsAndClears) {
  const obj_call update = call_of(kObjectUpdate, b);
  const obj_call start = call_of(kScrollStart, 3);
  const obj_call step = call_of(kScrollStep);
  const obj_call clear = call_of(kScrollClear);
  const obj_call top = drawn(0x0DA7, 0, 22528, -57344), bottom = drawn(0x0DA7, 0, -22528, -57344);
  // The start needs a set-up flag of 0 and a speed above 0, and it sets the flag to 1. The step
  // needs the flag and is held back by pause and by state 22, while both copies are drawn even if
  // nothing has started. Pause also defers the end. Once the end is acted on nothing is drawn, and
  // the clear is called only if the flag was already 1.
  struct Case {
    const char* what;
    bool paused, ended;
    u32 setup, skip, state;
    s16 speed;
    std::vector<obj_call> want;
    u32 want_setup;
    bool released;
  } cases[] = {
      {"first frame", false, false, 0, 0, 5, 3, {update, start, step, top, bottom}, 1, false},
      {"running", false, false, 1, 0, 5, 3, {update, step, top, bottom}, 1, false},
      {"skip flag", false, false, 1, 4, 5, 3, {step, top, bottom}, 1, false},
      {"speed 0", false, false, 0, 0, 5, 0, {update, top, bottom}, 0, false},
      {"negative speed", false, false, 0, 0, 5, -2, {update, top, bottom}, 0, false},
      {"paused: started, not stepped", true, true, 0, 4, 5, 3, {start, top, bottom}, 1, false},
      {"game state 22", false, false, 0, 0, 22, 3, {update, start, top, bottom}, 1, false},
      {"ended after the start", false, true, 1, 0, 5, 3, {update, clear}, 1, true},
      {"ended before the start", false, true, 0, 0, 5, 3, {update}, 0, true},
  };
  for (const auto& c : cases) {
    SetUp();
    // Only the upper byte of the halfword is set, so a handler that tested the low byte alone
    // would miss the pause.
    poke16(kPause, c.paused ? 0x0100 : 0);
    poke32(b, 0x00010000u | (c.ended ? u32(OBJF_REMOVE) : 0u));
    poke16(r + SYSTEM_SET_UP, u16(c.setup));
    poke16(r + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(kTopMode, c.state);
    poke16(r + SCREEN_PARAM, u16(c.speed));
    ASSERT_TRUE(run_with(kScrollText, r)) << c.what;
    EXPECT_EQ(made, c.want) << c.what;
    EXPECT_EQ(peek16(r + SYSTEM_SET_UP), c.want_setup) << c.what;
    EXPECT_EQ(peek16(r + REC_FLAGS), c.released ? 0x8001u : 0x0001u) << c.what;
    EXPECT_EQ(peek32(b) & OBJF_ONE_FRAME, c.paused ? u32(OBJF_ONE_FRAME) : 0u) << c.what;
    // An unpaused frame uses up the skip flag, which suppresses one update and returns to 0; a
    // paused frame leaves it for later.
    EXPECT_EQ(peek16(r + OBJ_SKIP_UPDATE), c.paused ? c.skip : 0u) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.what;
    TearDown();
  }
}

TEST_F(ScreenObjectsTest, BarPairCountsDownAndDrawsTwoCopies) {
  // The count is lowered first, then places both copies: upper y is 18944 + 1280 * count /
  // duration, lower y is -17920 - 4608 * count / duration. With 59 of 60 left that is 18944 + 1258
  // = 20202 and -17920 - 4531 = -22451. At duration -60 the count starts at -60 and is not
  // lowered: the signed quotient gives the full 1280, the unsigned one 0.
  struct Case {
    const char* what;
    u32 pause_copy, setup;
    s16 count, duration, model;
    std::vector<obj_call> want;
    u32 want_setup;
    s16 want_count;
    bool updated;
  } cases[] = {
      {"duration 60, first frame",
       0,
       0,
       0,
       60,
       0x321,
       {drawn(0x321, 0, 20202, -57344), drawn(0x321, 0, -22451, -57344)},
       1,
       59,
       true},
      {"duration 0 never starts", 0, 0, 7, 0, 0x321, {}, 0, 7, true},
      {"negative model counts only", 0, 1, 10, 60, -1, {}, 1, 9, true},
      {"pause copy set",
       1,
       1,
       30,
       60,
       0x321,
       {drawn(0x321, 0, 19584, -57344), drawn(0x321, 0, -20224, -57344)},
       1,
       30,
       false},
      {"count run out",
       0,
       1,
       0,
       60,
       0x321,
       {drawn(0x321, 0, 18944, -57344), drawn(0x321, 0, -17920, -57344)},
       1,
       0,
       true},
      {"negative duration: the lower quotient is unsigned",
       0,
       0,
       0,
       -60,
       0x321,
       {drawn(0x321, 0, 20224, -57344), drawn(0x321, 0, -17920, -57344)},
       1,
       -60,
       true},
      {"set-up flag other than 1", 0, 2, 10, 60, 0x321, {}, 2, 10, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPauseCopy, c.pause_copy);
    poke16(r + SYSTEM_SET_UP, u16(c.setup));
    poke16(r + SYSTEM_COUNT, u16(c.count));
    poke16(r + SCREEN_PARAM, u16(c.duration));
    poke16(r + OBJ_MODEL, u16(c.model));
    poke16(kPause, 1);  // the bar pair minds the pause copy only
    ASSERT_TRUE(run_with(kBarPair, r)) << c.what;
    std::vector<obj_call> want = c.want;
    // The update comes before both draws, and made is compared in order.
    if (c.updated) want.insert(want.begin(), call_of(kObjectUpdate, b));
    EXPECT_EQ(made, want) << c.what;
    EXPECT_EQ(peek16(r + SYSTEM_SET_UP), c.want_setup) << c.what;
    EXPECT_EQ(s16(peek16(r + SYSTEM_COUNT)), c.want_count) << c.what;
    EXPECT_EQ(peek32(b) & OBJF_ONE_FRAME, c.updated ? 0u : u32(OBJF_ONE_FRAME)) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.what;
    TearDown();
  }
}

// The end is acted on after the update but before the countdown, so the count stays at 5 and
// neither copy is drawn although the set-up flag is 1.
TEST_F(ScreenObjectsTest, BarPairEndsAndReportsAZeroDuration) {
  poke32(b, OBJF_REMOVE);
  poke16(r + SYSTEM_SET_UP, 1);
  poke16(r + SYSTEM_COUNT, 5);
  poke16(r + SCREEN_PARAM, 60);
  ASSERT_TRUE(run_with(kBarPair, r));
  EXPECT_EQ(made, (std::vector<obj_call>{call_of(kObjectUpdate, b)}));
  EXPECT_EQ(peek16(r + REC_FLAGS), 0x8001u);
  EXPECT_EQ(peek16(r + SYSTEM_COUNT), 5u);

  // A duration set to 0 after the start: both divisions are reported, both
  // quotients are 0, and the copies are drawn.
  SetUp();
  poke16(r + SYSTEM_SET_UP, 1);
  poke16(r + SYSTEM_COUNT, 5);
  poke16(r + SCREEN_PARAM, 0);
  poke32(r + REC_DESCRIPTOR, 0);
  expect_reports(2, 4);  // two reports and a break 7 for each division
  const u32 before = kq_n_traps;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run_with(kBarPair, r));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kq_n_traps - before, 2u);
  EXPECT_NE(err.find("-> 0x00001C00: trap instruction"), std::string::npos) << err;
  EXPECT_EQ(made, (std::vector<obj_call>{drawn(0x321, 0, 18944, -57344), drawn(0x321, 0, -17920, -57344)}));
  EXPECT_EQ(peek16(r + SYSTEM_COUNT), 4u);
}

class SlidingModelTest : public ScreenObjectsTest {
 protected:
  // PART_OWNER and PART_PARENT hold record numbers, not addresses, so the 3 and 8 poked in SetUp
  // must match rec(3) and rec(8).
  const u32 part = rec(50), root = rec(3), parent = rec(8);
  void SetUp() override {
    ScreenObjectsTest::SetUp();
    fill(part - 8, kRecordSize + 16, 0xCC);
    poke16(part + REC_FLAGS, 0x0001);
    poke16(part + SYSTEM_SET_UP, 0);
    poke16(part + SYSTEM_COUNT, 0);
    poke16(part + PART_OWNER, 3);
    poke16(part + PART_PARENT, 8);
    poke16(root + REC_FLAGS, 0x0001);
    poke16(parent + REC_FLAGS, 0x0001);
    poke32(root + SLIDER_START_X, 0);
    poke32(root + SLIDER_Y, u32(-4321));
    poke32(root + SLIDER_END_X, 1000);
    poke16(root + SLIDER_DURATION, 10);
    poke16(root + SLIDER_MODEL, 0x0456);
  }
  // Runs the handler once per frame and collects the x of each draw. The part must already be set
  // up, since the set-up run draws nothing and would fail the size check.
  std::vector<s32> xs(int frames) {
    std::vector<s32> v;
    for (int i = 0; i < frames; ++i) {
      made.clear();
      EXPECT_TRUE(run_with(kSliding, part));
      EXPECT_EQ(made.size(), 1u);
      // EXPECT_EQ does not stop the function, so this return keeps made[0] from being read on an
      // empty list.
      if (made.empty()) return v;
      // The expected x is copied from the recorded call, so this checks the other arguments and
      // leaves x to the caller.
      EXPECT_EQ(made[0], drawn(0x456, s32(made[0].a1), -4321, -773));
      v.push_back(s32(made[0].a1));
    }
    return v;
  }
};

TEST_F(SlidingModelTest, WaitsForTheRootsModelThenSetsUpWithoutDrawing) {
  poke16(root + SLIDER_MODEL, 0);
  ASSERT_TRUE(run_with(kSliding, part));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(peek16(part + SYSTEM_SET_UP), 0u);
  EXPECT_EQ(peek16(part + SYSTEM_COUNT), 0u);

  poke16(root + SLIDER_MODEL, 0x0456);
  ASSERT_TRUE(run_with(kSliding, part));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(peek16(part + SYSTEM_SET_UP), 1u);
  EXPECT_EQ(peek16(part + SYSTEM_COUNT), 10u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SlidingModelTest, SlidesFromStartToEndAndStays) {
  ASSERT_TRUE(run_with(kSliding, part));  // set-up
  // x is end + (start - end) * count / duration, with the count already lowered: the first frame
  // gives 1000 - 1000 * 9 / 10 = 100. The count reaches 0 on the tenth frame and stays there,
  // which holds x at 1000.
  EXPECT_EQ(xs(12), (std::vector<s32>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1000, 1000}));

  // Under the pause copy the count stays 6, giving 1000 - 600 = 400. In the wrapping row
  // 0x40000000 * 5 overflows back to 0x40000000, and a tenth of that is 107374182. The backward
  // slide is 2000 * 2 / 3 - 1000 = 333.
  struct Case {
    const char* what;
    u32 pause_copy;
    s16 count, duration;
    s32 start, end;
    s32 want_x;
    s16 want_count;
  } cases[] = {
      {"pause copy holds the count", 1, 6, 10, 0, 1000, 400, 6},
      {"duration 0: the end at once", 0, 6, 0, 0, 1000, 1000, 5},
      {"negative duration", 0, 6, -3, 0, 1000, 1000, 5},
      {"the product wraps at 32 bits", 0, 6, 10, 0x40000000, 0, 107374182, 5},
      {"a backward slide", 0, 3, 3, 1000, -1000, 333, 2},
      {"the quotient truncates toward zero", 0, 3, 3, -1000, 0, -666, 2},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(part + SYSTEM_SET_UP, 1);
    poke32(kPauseCopy, c.pause_copy);
    poke16(part + SYSTEM_COUNT, u16(c.count));
    poke16(root + SLIDER_DURATION, u16(c.duration));
    poke32(root + SLIDER_START_X, u32(c.start));
    poke32(root + SLIDER_END_X, u32(c.end));
    const u32 traps = kq_n_traps;  // a duration of 0 or less is never divided by
    EXPECT_EQ(xs(1), (std::vector<s32>{c.want_x})) << c.what;
    EXPECT_EQ(kq_n_traps, traps) << c.what;
    EXPECT_EQ(s16(peek16(part + SYSTEM_COUNT)), c.want_count) << c.what;
    TearDown();
  }
}

// Only the root carries the release bit, the parent does not. The part takes the bit over and
// returns before its countdown and draw.
TEST_F(SlidingModelTest, EndsWithItsRoot) {
  poke16(part + SYSTEM_SET_UP, 1);
  poke16(part + SYSTEM_COUNT, 4);
  poke16(root + REC_FLAGS, 0x8001);
  ASSERT_TRUE(run_with(kSliding, part));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(peek16(part + REC_FLAGS), 0x8001u);
  EXPECT_EQ(peek16(part + SYSTEM_COUNT), 4u);
}

}  // namespace
