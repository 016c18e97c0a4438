// The blink timer step (its start and stop, the period from level and
// threshold, the countdown and the view model), and the short handlers that
// run the track object before it or draw their own model.
#include <gtest/gtest.h>

#include "guest/carried_objects/tests/carried_test.h"

using namespace carried_test;

namespace {

constexpr u32 kTimer = 0x80200000u;  // a timer outside the record

// The fields mirror four consecutive signed halfwords in guest memory, at offsets 0, 2, 4 and 6 in
// this order.
struct timer {
  s16 on, seen, count, period;
  bool operator==(const timer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const timer& t) {
  return os << "{" << t.on << ", " << t.seen << ", " << t.count << ", " << t.period << "}";
}

class BlinkTest : public CarriedTest {
 protected:
  void set_timer(u32 at, timer t) {
    poke16(at, u16(t.on));
    poke16(at + 2, u16(t.seen));
    poke16(at + 4, u16(t.count));
    poke16(at + 6, u16(t.period));
  }
  timer get_timer(u32 at) { return {s16(peek16(at)), s16(peek16(at + 2)), s16(peek16(at + 4)), s16(peek16(at + 6))}; }
  bool phase() { return (peek16(rec + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) != 0; }
  // The blink's own model is placed by the camera origin and the view matrix, not by the record's
  // world placement.
  const draw_call kView{kModelPacket, kBlinkModel, kCameraOrigin, kViewMatrix, 0, 0};
};

}  // namespace

// A start can only shorten the period: the candidate 8 replaces 20 but leaves 6 alone. Only the
// low half of the level counts, so 0x18000 reads as -32768 and stops the blink. A stop keeps the
// count and the period. Flag 0x200 reloads the count at once, from 3 to 9, and draws nothing.
TEST_F(BlinkTest, OneStepOfTheTimer) {
  struct Case {
    timer before;
    s32 level, threshold;
    u32 mode;
    u16 flags2;
    bool paused;
    timer after;
    bool phase, drawn;
  } cases[] = {
      // Peer-driven: only the period default; the phase bit stays.
      {{0, 0, 5, 0}, 3, 1, OBJF_LINK_FED, 0, false, {0, 0, 5, 20}, true, false},
      {{0, 0, 5, -5}, 3, 1, OBJF_LINK_FED, 0, false, {0, 0, 5, 20}, true, false},
      // Start with the candidate period.
      {{0, 0, 5, 20}, 1, 1, 0, 0, false, {1, 1, 4, 7}, false, false},
      {{0, 0, 5, 20}, 2, 2, 0, 0, false, {1, 2, 4, 20}, false, false},
      {{0, 0, 5, 20}, 100, 10, 0, 0, false, {1, 100, 4, 8}, false, false},
      {{0, 0, 5, 6}, 100, 10, 0, 0, false, {1, 100, 4, 6}, false, false},
      // Below the threshold: a running blink goes on, a stopped one stays.
      {{1, 9, 5, 8}, 5, 10, 0, 0, false, {1, 5, 4, 8}, false, false},
      {{0, 9, 5, 8}, 5, 10, 0, 0, false, {0, 5, 5, 8}, false, false},
      // Level or threshold not positive: stop.
      {{1, 9, 5, 8}, 0x18000, 10, 0, 0, false, {0, -32768, 5, 8}, false, false},
      {{1, 9, 5, 8}, 50, 0, 0, 0, false, {0, 50, 5, 8}, false, false},
      // The countdown: -1 draws, -2 reloads.
      {{0, 0, 0, 20}, 5, 1, 0, 0, false, {1, 5, -1, 7}, true, true},
      {{1, 5, -1, 9}, 5, 5, 0, 0, false, {1, 5, 9, 9}, false, false},
      {{1, 5, -1, 9}, 5, 5, 0, 0, true, {1, 5, -1, 9}, true, true},
      {{1, 5, 3, 9}, 5, 5, 0, 0x200, false, {1, 5, 9, 9}, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    set_timer(kTimer, c.before);
    // The record's own timer is a decoy: the step must work on the address passed as its second
    // argument and leave these four values untouched.
    set_timer(rec + TRACK_BLINK, {11, 12, 13, 14});
    poke32(rec + TRACK_BLINK_LEVEL, u32(c.level));
    poke32(rec + TRACK_BLINK_THRESHOLD, u32(c.threshold));
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    poke16(rec + OBJ_DRAW_FLAGS, c.flags2);
    // The phase bit starts set so that clearing it can be seen, and 0x2000 stands for the
    // neighbouring bits that must survive.
    poke16(rec + OBJ_TRACK_SELECT, 0x2000 | TRACKSEL_THIRD_BUILDER);
    poke16(kPause, c.paused);
    ASSERT_TRUE(run_handler(kBlinkTimer, kTimer));
    EXPECT_EQ(get_timer(kTimer), c.after) << c.before << " " << c.level << " " << c.threshold;
    EXPECT_EQ(get_timer(rec + TRACK_BLINK), (timer{11, 12, 13, 14}));
    EXPECT_EQ(phase(), c.phase);
    EXPECT_EQ(peek16(rec + OBJ_TRACK_SELECT) & 0x2000, 0x2000);
    EXPECT_EQ(draws, c.drawn ? std::vector<draw_call>{kView} : std::vector<draw_call>{});
    EXPECT_EQ(count(kObjectStep), 0);
    TearDown();
  }
}

// From 3 the count runs 2, 1, 0, then -1 on frame 3, which draws. Frame 4 would reach -2 and
// reloads 3 instead, so the next showing is frame 8 and the one after it, frame 13, lies past the
// loop. The seen value already equals the level, so the period stays at 3.
TEST_F(BlinkTest, ViewModelShowsOnceEveryPeriodPlusTwoFrames) {
  set_timer(kTimer, {1, 5, 3, 3});
  poke32(rec + TRACK_BLINK_LEVEL, 5);
  poke32(rec + TRACK_BLINK_THRESHOLD, 1);
  std::vector<int> shown;
  for (int frame = 0; frame < 12; ++frame) {
    draws.clear();
    ASSERT_TRUE(run_handler(kBlinkTimer, kTimer));
    if (!draws.empty()) shown.push_back(frame);
    EXPECT_EQ(phase(), !draws.empty());
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 8}));
}

TEST_F(BlinkTest, BlinkHandlersRunTheTrackObjectFirst) {
  struct Case {
    u32 routine;
    s32 screen_mode;
    s32 level_after;
    bool on;
  } cases[] = {
      {kBlinkObject, 3, 5, true},
      {kBlinkScreenObject, 2, 5, true},
      {kBlinkScreenObject, 3, -1, false},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_core();
    // Nothing may be drawn yet when the track object runs, which fixes the order of the two steps.
    on_core = [this] { EXPECT_TRUE(draws.empty()); };
    // A count of 0 falls to -1 on the first step, so a blink that starts draws within the same
    // call.
    set_timer(rec + TRACK_BLINK, {0, 0, 0, 20});
    poke32(kScreenMode, u32(c.screen_mode));
    poke32(rec + TRACK_BLINK_LEVEL, 5);
    poke32(rec + TRACK_BLINK_THRESHOLD, 1);
    ASSERT_TRUE(run_handler(c.routine));
    EXPECT_EQ(core_calls, 1);
    // In screen mode 3 the screen variant overwrites the level with -1, and a level that is not
    // positive keeps the blink off. The plain variant blinks in that same mode.
    EXPECT_EQ(s32(peek32(rec + TRACK_BLINK_LEVEL)), c.level_after);
    EXPECT_EQ(get_timer(rec + TRACK_BLINK).on, c.on ? 1 : 0);
    EXPECT_EQ(draws, c.on ? std::vector<draw_call>{kView} : std::vector<draw_call>{});
    TearDown();
  }
}

TEST_F(BlinkTest, ModelObjectDrawsWhileItsTrackShows) {
  struct Case {
    s16 status, model;
    bool drawn;
  } cases[] = {{2, 128, true}, {1, 300, true}, {0, 300, false}, {2, 127, false}, {2, -1, false}};
  for (const auto& c : cases) {
    SetUp();
    stub_core();
    // The status is written while the track object runs, so the handler has to read it afterwards.
    // Status 1 and 2 both draw, and 0 hides even a valid model.
    on_core = [this, c] { poke16(rec + OBJ_FRAME_STATE, u16(c.status)); };
    poke16(rec + OBJ_MODEL, u16(c.model));
    ASSERT_TRUE(run_handler(kModelObject));
    EXPECT_EQ(core_calls, 1);
    const std::vector<draw_call> want = {
        {kModelPacket, u32(s32(c.model)), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX, 0, 0}};
    EXPECT_EQ(draws, c.drawn ? want : std::vector<draw_call>{}) << c.status << " " << c.model;
    TearDown();
  }
}
