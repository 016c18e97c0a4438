// The gun adjustment screen: its opening, the timer and its time-out, the
// centre shot's distance limit, the exit box, re-centring, the closing
// count, and the timer digits and colour cycling of each frame.
#include <gtest/gtest.h>

#include <array>

#include "guest/gun_aim/tests/gun_test.h"

using namespace gun_aim;

namespace {

using block = std::array<u32, 5>;

// Each test sets phase, frame and timer in guest memory, runs the opening or one step of the
// screen, and compares the recorded calls and the state words left behind. The routines the screen
// calls are stubbed, so the order of the records is the order of the guest's calls.
class AdjustScreenTest : public GunTest {
 protected:
  // What the stubbed aim step hands back. SetUp clears these, so a test has to set them after
  // calling it.
  u32 step_result = 0;
  s32 shot_x = 0, shot_y = 0;
  // Prompt blocks A and B of setting 1.
  const block a = {4, 20, 0x2A00, 9, 2};
  const block b = {5, 22, 0x2B00, 11, 3};

  void SetUp() override {
    GunTest::SetUp();
    step_result = 0;
    shot_x = shot_y = 0;
    stub_args(kSetTextMode, 1);
    stub_args(kBackdrop, 1);
    stub_args(kTileBlock, 4, 1);
    stub_args(kFillTile, 4, 1);
    stub_args(kFadeUp, 2);
    stub_args(kFadeStop, 0);
    stub_args(kClearPage, 0);
    stub_args(kPaletteRotate, 3);
    stub_args(kColourToEntry, 2);
    // The lambda reads the members when the guest calls it, not when it is installed. It leaves
    // the raw gun words alone; the centre shot is judged by those, the exit box by kAimX and
    // kAimY.
    stub_args(kAimStep, 1, 0, [this] {
      g::r(g::V0, step_result);
      poke32(kAimX, u32(shot_x));
      poke32(kAimY, u32(shot_y));
    });
    // Setting 1 selects the second record of each table, 20 bytes into the block tables. Record 0
    // is filled with ones or twos, so reading the wrong record shows up in the drawn block.
    poke8(kScreenSetting, 1);
    put_block(kAdjustPromptA, {1, 1, 1, 1, 1});
    put_block(kAdjustPromptA + kBlockSize, a);
    put_block(kAdjustPromptB, {2, 2, 2, 2, 2});
    put_block(kAdjustPromptB + kBlockSize, b);
    // Stored and working references differ on purpose: 7 and 9 still in the working pair prove
    // that nothing was copied or captured.
    settings(0x300, 0x200);
    working(7, 9);
  }
  void put_block(u32 at, const block& v) {
    for (u32 i = 0; i < 5; ++i) poke32(at + 4 * i, v[i]);
  }
  // The timer given here is the value before the step counts it, so an unpaused step from 1000
  // works with 999.
  void state(s32 phase, s32 frame, s32 timer, bool paused = false) {
    poke32(kAdjustPhase, u32(phase));
    poke32(kAdjustFrame, u32(frame));
    poke32(kAdjustTimer, u32(timer));
    poke16(kPause, paused ? 1 : 0);
  }
  // Runs one frame and returns v0 as signed, so that the closed result compares as -1. Old records
  // are dropped first, which lets each check see a single frame's calls.
  s32 step() {
    records.clear();
    mark_saved();
    EXPECT_TRUE(run(kAdjustStep));
    expect_saved();
    return s32(g::r(g::V0));
  }
  static arg_record draw(const block& v) { return rec(kTileBlock, v[0], v[1], v[2], v[3], v[4]); }
  static arg_record blank(const block& v) { return rec(kFillTile, v[0], v[1], 32, v[3], v[4]); }
  // Covers both timer digits, each 3 columns wide, at columns 32 and 35.
  static arg_record blank_timer() { return rec(kFillTile, 32, 17, 32, 6, 4); }
  static arg_record blank_exit() { return rec(kFillTile, 33, 8, 32, 5, 5); }
  static arg_record exit_box() { return rec(kTileBlock, 33, 8, 0x2F3F, 5, 5); }
  // The calls up to (not including) the timer digits.
  std::vector<arg_record> before_digits() const {
    std::vector<arg_record> v;
    for (const auto& r : records) {
      // The address has to be tested as well as the position, because blanking the timer is a
      // kFillTile call at the same column and row.
      if (r.addr == kTileBlock && r.a[0] == 32 && r.a[1] == 17) break;
      v.push_back(r);
    }
    return v;
  }
};

}  // namespace

TEST_F(AdjustScreenTest, OpeningDrawsTheScreenAndTakesTheStoredReference) {
  poke32(kAdjustModes + 4, 17);
  put_block(kAdjustFixedA + 20, {1, 2, 0x1000, 3, 4});
  put_block(kAdjustFixedB + 20, {5, 6, 0x2000, 7, 8});
  // Starts from leftover values, so the zeros and the 1800 checked below must have been written by
  // the opening.
  state(3, 99, 5);
  mark_saved();
  ASSERT_TRUE(run(kAdjustOpen));
  expect_saved();
  EXPECT_EQ(records, (std::vector<arg_record>{rec(kSetTextMode, 17), rec(kBackdrop, 0), draw({1, 2, 0x1000, 3, 4}),
                                              draw({5, 6, 0x2000, 7, 8}), draw({12, 9, 0x2F71, 16, 12})}));
  EXPECT_EQ(word(kAdjustPhase), 0);
  EXPECT_EQ(word(kAdjustFrame), 0);
  EXPECT_EQ(word(kAdjustTimer), 1800);
  EXPECT_EQ(half(kRefX), 0x300);
  EXPECT_EQ(half(kRefY), 0x200);
}

TEST_F(AdjustScreenTest, TimerCountsDownUnlessPaused) {
  state(0, 0, 1800);
  EXPECT_EQ(step(), 1799);
  EXPECT_EQ(step(), 1798);
  poke16(kPause, 1);
  EXPECT_EQ(step(), 1798);
  // Three steps ran but the frame count is 2: a pause holds the frame as well as the timer.
  EXPECT_EQ(word(kAdjustFrame), 2);
  EXPECT_EQ(word(kAdjustPhase), 0);
}

TEST_F(AdjustScreenTest, TimeOutBlanksAndStartsTheClosing) {
  struct Case {
    s32 phase, timer;
    bool paused;
    bool timeout;
    s32 phase_after, v0;
  } cases[] = {
      {0, 1, false, true, 3, 0},   // closing counted in the same frame
      {1, 1, true, false, 1, 1},   // paused at 1: no time-out
      {1, 0, true, true, 2, 0},    // paused at 0: the time-out again
      {30, 0, true, true, 2, 0},   // ... also while closing: back to 2
      {0, 0, false, false, 0, 0},  // -1 now: returns 0
  };
  for (const auto& c : cases) {
    SetUp();
    state(c.phase, 12, c.timer, c.paused);
    EXPECT_EQ(step(), c.v0) << c.phase << " " << c.timer;
    const std::vector<arg_record> timeout = {blank_timer(), blank_exit(), blank(a), blank(b),
                                             rec(kFadeUp, kCloseFade, 30)};
    const auto got = before_digits();
    // The size test must come first, since this form of std::equal reads as many elements from got
    // as timeout holds.
    const bool seen = got.size() >= 5 && std::equal(timeout.begin(), timeout.end(), got.begin());
    EXPECT_EQ(seen, c.timeout) << c.phase << " " << c.timer;
    EXPECT_EQ(word(kAdjustPhase), c.phase_after) << c.phase << " " << c.timer;
    if (c.timeout) {
      // The time-out sets the frame to 0, and the same step then counts it to 1 unless paused.
      EXPECT_EQ(word(kAdjustFrame), c.paused ? 0 : 1);
    }
    TearDown();
  }
}

// A shot is taken when 6 x |dx| + 8 x |dy| is below 768, with dx the raw x less the stored x, and
// dy twice the low 14 bits of raw y less the stored y. For 0x8100 that is 2 x 0x100 - 0x200 = 0.
TEST_F(AdjustScreenTest, CentreShotWithinTheLimitBecomesTheWorkingReference) {
  struct Case {
    u32 result;
    u16 rx, ry;
    bool taken;
    s16 ref_x = 0x300, ref_y = 0x200;  // the stored reference
  } cases[] = {
      {1, 0x300 + 127, 0x8100, true},   // 6 x 127 = 762
      {1, 0x300 + 128, 0x8100, false},  // 768
      {1, 0x300 - 127, 0x8100, true},
      {2, 0x300, 0x8100 + 47, true},        // dy 94: 752 (an unusable point is judged by its raw reading)
      {1, 0x300, 0x8100 + 48, false},       // dy 96: 768
      {1, 0x300, 0x40FF, true},             // dy -2, bit 14 dropped
      {1, 0x300 + 20, 0x8100 + 44, false},  // 120 + 704 = 824
      {1, 0x300 - 5, 0x8100 - 46, true},    // dx -5, dy -92: 30 + 736 = 766, the largest sum below
      {0, 0x300, 0x8100, false},            // no shot
      {1, 1, 0x8100, false},                // raw x 1 is ignored
      // Raw x and the stored references are signed: dx = -8 - -5 = -3,
      // dy = 0 - -40 = 40: 18 + 320 = 338.
      {1, 0xFFF8, 0x8000, true, -5, -40},
  };
  for (const auto& c : cases) {
    SetUp();
    settings(c.ref_x, c.ref_y);
    state(0, 0, 1000);
    step_result = c.result;
    raw(c.rx, c.ry);
    step();
    std::vector<arg_record> want = {draw(a), rec(kAimStep, u32(-1))};
    if (c.taken) {
      want.push_back(blank(a));
      want.push_back(exit_box());
    }
    EXPECT_EQ(before_digits(), want) << std::hex << c.rx << " " << c.ry;
    EXPECT_EQ(word(kAdjustPhase), c.taken ? 1 : 0);
    // The masked y is written back for any reported shot with raw x of 2 or more, even one that is
    // then refused for its distance. The comparison is unsigned, so 0xFFF8 passes.
    const u16 clean = (c.result != 0 && c.rx >= 2) ? u16(c.ry & 0x3FFF) : c.ry;
    EXPECT_EQ(peek16(kRawGunY), clean);
    EXPECT_EQ(half(kRefX), c.taken ? s16(c.rx) : 7);
    EXPECT_EQ(half(kRefY), c.taken ? s16(2 * (c.ry & 0x3FFF)) : 9);
    EXPECT_EQ(half(kRefXSetting), c.ref_x);  // the stored reference stays
    TearDown();
  }
}

TEST_F(AdjustScreenTest, PromptBlinksSixteenFramesEach) {
  // The values sit on both sides of each change of bit 4 of the frame: 0 to 15 draw, 16 to 31
  // blank, 32 draws again.
  for (s32 f : {0, 15, 16, 31, 32}) {
    SetUp();
    state(0, f, 1000);
    step();
    EXPECT_EQ(records.front(), (f & 16) ? blank(a) : draw(a)) << f;
    TearDown();
  }
}

// The box limits are inclusive, x 536 to 600 and y 136 to 200. A point inside does not close the
// screen when the shot result is 0.
TEST_F(AdjustScreenTest, ExitBoxShotClosesTheScreen) {
  struct Case {
    u32 result;
    s32 x, y;
    bool closes;
  } cases[] = {
      {1, 536, 136, true},  {1, 600, 200, true},  {1, 535, 150, false}, {1, 601, 150, false},
      {1, 550, 135, false}, {1, 550, 201, false}, {2, -1, -1, false},   {0, 560, 160, false},
  };
  for (const auto& c : cases) {
    SetUp();
    state(1, 20, 1000);
    step_result = c.result;
    shot_x = c.x;
    shot_y = c.y;
    step();
    std::vector<arg_record> want = {draw(b), rec(kAimStep, u32(-2))};
    if (c.closes) {
      for (const auto& r : {blank_timer(), blank_exit(), blank(b), rec(kFadeUp, kCloseFade, 30)}) want.push_back(r);
    }
    EXPECT_EQ(before_digits(), want) << c.x << "," << c.y;
    // Unlike an unpaused time-out, which reaches phase 3 in its own frame, a shot at the exit box
    // leaves phase 2, and the closing count starts with the next step.
    EXPECT_EQ(word(kAdjustPhase), c.closes ? 2 : 1);
    EXPECT_EQ(word(kAdjustFrame), c.closes ? 1 : 21);
    TearDown();
  }
}

TEST_F(AdjustScreenTest, RecentreRestoresTheStoredReferenceAndStillReads) {
  state(1, 20, 1000);
  poke16(kSwitchNew, 0x0080);
  step();
  // The prompt is drawn before the switch is examined, so it is drawn and blanked in one frame.
  // The aim step still runs with -2, the mode of the phase just left.
  EXPECT_EQ(before_digits(), (std::vector<arg_record>{draw(b), blank(b), blank_exit(), rec(kAimStep, u32(-2))}));
  EXPECT_EQ(word(kAdjustPhase), 0);
  EXPECT_EQ(word(kAdjustFrame), 1);
  EXPECT_EQ(half(kRefX), 0x300);
  EXPECT_EQ(half(kRefY), 0x200);
  // Every other switch bit newly set: no re-centring, the working
  // references stay.
  SetUp();
  state(1, 20, 1000);
  poke16(kSwitchNew, 0xFF7F);
  step();
  EXPECT_EQ(before_digits(), (std::vector<arg_record>{draw(b), rec(kAimStep, u32(-2))}));
  EXPECT_EQ(word(kAdjustPhase), 1);
  EXPECT_EQ(word(kAdjustFrame), 21);
  EXPECT_EQ(half(kRefX), 7);
  EXPECT_EQ(half(kRefY), 9);
}

// From phase 2, 39 unpaused steps reach 41, the closed phase. A pause holds the count at 40, but a
// phase already past 41 reports -1 even while paused.
TEST_F(AdjustScreenTest, ClosingCountsThirtyNineFramesThenCloses) {
  struct Case {
    s32 phase;
    bool paused;
    s32 v0, phase_after;
  } cases[] = {{2, false, 500, 3}, {39, false, 500, 40}, {40, true, 500, 40}, {40, false, -1, 41}, {77, true, -1, 77}};
  for (const auto& c : cases) {
    SetUp();
    state(c.phase, 5, 501, c.paused);
    // An unpaused step counts 501 down to 500; a paused one does not count, so it starts at 500 to
    // return the same value.
    if (c.paused) poke32(kAdjustTimer, 500);
    EXPECT_EQ(step(), c.v0) << c.phase;
    EXPECT_EQ(word(kAdjustPhase), c.phase_after);
    EXPECT_EQ(records.front(), rec(kAimStep, 0));
    if (c.v0 == -1) {
      // The whole list is compared here: the closing frame draws no digits and cycles no colours,
      // and its frame count stays at 5.
      EXPECT_EQ(records, (std::vector<arg_record>{rec(kAimStep, 0), rec(kClearPage), rec(kFadeStop)}));
      EXPECT_EQ(word(kAdjustFrame), 5);
    }
    TearDown();
  }
}

// The digits show the timer divided by 60, rounded down: 1799 gives 29, and 59 gives 00. In these
// rows f8 is the frame divided by 8, so frame 100 gives 12, and f10 in phase 0 is the frame
// divided by 10.
TEST_F(AdjustScreenTest, DigitsAndColoursFollowTimerAndFrame) {
  struct Case {
    s32 phase, frame, timer;  // the timer after this frame's count
    u32 tens, units;
    u32 f8, f10, colour;
  } cases[] = {
      {0, 13, 1799, 2, 9, 1, 1, 55}, {0, 100, 600, 1, 0, 12, 10, 51}, {0, 59, 59, 0, 0, 7, 5, 48},
      {0, 60, 1200, 2, 0, 7, 6, 57}, {1, 100, 659, 1, 0, 12, 0, 51},  {2, 3, 5, 0, 0, 0, 0, 51},
  };
  for (const auto& c : cases) {
    SetUp();
    // One is added because the step counts the timer down before it draws the digits.
    state(c.phase, c.frame, c.timer + 1);
    step();
    std::vector<arg_record> tail;
    bool in_tail = false;
    for (const auto& r : records) {
      if (r.addr == kTileBlock && r.a[0] == 32 && r.a[1] == 17) in_tail = true;
      if (in_tail) tail.push_back(r);
    }
    std::vector<arg_record> want = {rec(kTileBlock, 32, 17, 0x3031 + 12 * c.tens, 3, 4),
                                    rec(kTileBlock, 35, 17, 0x3031 + 12 * c.units, 3, 4),
                                    rec(kPaletteRotate, 2, 5, c.f8),
                                    rec(kPaletteRotate, 6, 11, c.f8),
                                    rec(kPaletteRotate, 18, 21, c.f8),
                                    rec(kPaletteRotate, 22, 27, c.f8)};
    // Entries 60 and 61 are rotated in phase 0 only, so f10 is not used by the rows of other
    // phases.
    if (c.phase == 0) want.push_back(rec(kPaletteRotate, 60, 61, c.f10));
    for (u32 i = 48; i <= 59; ++i) want.push_back(rec(kColourToEntry, i, c.colour));
    EXPECT_EQ(tail, want) << c.timer << " " << c.frame;
    EXPECT_EQ(word(kAdjustFrame), c.frame + 1);
    TearDown();
  }
}
