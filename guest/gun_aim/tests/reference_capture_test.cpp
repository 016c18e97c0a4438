// The gun reference capture: its screen, the capture of the reference shot
// (and what it refuses), the cursor of the showing state with its restart,
// the per-frame routine of its mode, and one capture through the real aim
// routines.
#include <gtest/gtest.h>

#include "guest/gun_aim/tests/gun_test.h"

using namespace gun_aim;

namespace {

// Drawing, scrolling and saving are stubbed for every test, but the aim step is not: a test that
// wants to choose its result calls stub_aim_step, and the last test runs the real one.
class ReferenceCaptureTest : public GunTest {
 protected:
  u32 step_result = 0;
  void SetUp() override {
    GunTest::SetUp();
    step_result = 0;
    stub_args(kClearPage, 0);
    stub_args(kXScrollWord, 1);
    stub_args(kYScrollWord, 1);
    stub_args(kSetTextMode, 1);
    stub_args(kPanelDraw, 3);
    stub_args(kPutTile);
    stub_args(kBackdrop, 1);
    stub_args(kSaveSettings, 0);
    stub_args(kModelDrawPrefixed, 4, 4);
  }
  void stub_aim_step() {
    // The result is read when the stub is called, so a test may set step_result after installing
    // it.
    stub_args(kAimStep, 1, 0, [this] { g::r(g::V0, step_result); });
  }
  bool capture_step(u32 restart) {
    mark_saved();
    args(restart);
    const bool ok = run(kCaptureStep);
    expect_saved();
    return ok;
  }
};

}  // namespace

TEST_F(ReferenceCaptureTest, ScreenDrawsTheTargetAroundTheCentre) {
  // Rows are 20 bytes, ten halfwords each. The value 100 * r + c differs in every cell, so swapped
  // rows and columns would show, and the last cell has its top bit set to prove that tiles are
  // passed sign-extended.
  for (u32 r = 0; r < 8; ++r)
    for (u32 c = 0; c < 10; ++c) poke16(kTargetPicture + 20 * r + 2 * c, u16(r == 7 && c == 9 ? 0x8001 : 100 * r + c));
  // Both routines must draw the same screen and set the state to 1; only kCaptureEnter also
  // changes the top mode, so the 5 survives the other.
  for (u32 routine : {kCaptureScreen, kCaptureEnter}) {
    records.clear();
    poke32(kTopMode, 5);
    poke16(kCaptureState, 0);
    mark_saved();
    ASSERT_TRUE(run(routine));
    expect_saved();
    std::vector<arg_record> want = {rec(kClearPage),       rec(kXScrollWord, 0),      rec(kYScrollWord, 0),
                                    rec(kSetTextMode, 22), rec(kPanelDraw, 3, 6, 29), rec(kPanelDraw, 2, 23, 30)};
    for (u32 r = 0; r < 8; ++r)
      for (u32 c = 0; c < 10; ++c)
        want.push_back(rec(kPutTile, 15 + c, 11 + r, r == 7 && c == 9 ? 0xFFFF8001u : 100 * r + c, 0xD000));
    EXPECT_EQ(records, want);
    EXPECT_EQ(half(kCaptureState), 1);
    EXPECT_EQ(word(kTopMode), routine == kCaptureEnter ? kCaptureMode : 5);
  }
}

// State 0 waits for a nonzero aim result. Raw y is then cut to its low 14 bits in place, even if
// the capture is refused, and a raw x above 1 is stored with twice that y: 0x8050 becomes 0x0050
// and the y setting 0x00A0. Both scales become 98, the settings are saved once and the state goes
// to 1.
TEST_F(ReferenceCaptureTest, WaitingStateCapturesTheRawReadingOfAShot) {
  struct Case {
    const char* what;
    u32 result;
    u16 rx, ry;
    bool captured;
    u16 ry_after;
  } cases[] = {
      {"no shot", 0, 0x0123, 0x8050, false, 0x8050},
      {"a shot", 1, 0x0123, 0x8050, true, 0x0050},
      {"an unusable shot still captures", 2, 2, 0x4033, true, 0x0033},
      {"raw x 1: nothing, y still cleaned", 1, 1, 0xC050, false, 0x0050},
      {"raw x 0", 2, 0, 0x0010, false, 0x0010},
      {"raw x compared unsigned", 1, 0x8000, 0x0001, true, 0x0001},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_aim_step();
    step_result = c.result;
    settings(-5, -6, 50, 60);
    raw(c.rx, c.ry);
    ASSERT_TRUE(capture_step(0x80));  // the restart flag does not matter here
    std::vector<arg_record> want = {rec(kBackdrop, 0), rec(kAimStep, u32(-1))};
    if (c.captured) want.push_back(rec(kSaveSettings));
    EXPECT_EQ(records, want) << c.what;
    EXPECT_EQ(peek16(kRawGunY), c.ry_after) << c.what;
    EXPECT_EQ(half(kCaptureState), c.captured ? 1 : 0) << c.what;
    if (c.captured) {
      EXPECT_EQ(peek16(kRefXSetting), c.rx) << c.what;
      EXPECT_EQ(peek16(kRefYSetting), u16(2 * c.ry_after)) << c.what;
      EXPECT_EQ(half(kScaleUpper), 98);
      EXPECT_EQ(half(kScaleLower), 98);
    } else {
      EXPECT_EQ(half(kRefXSetting), -5) << c.what;
      EXPECT_EQ(half(kRefYSetting), -6);
      EXPECT_EQ(half(kScaleUpper), 50);
      EXPECT_EQ(half(kScaleLower), 60);
    }
    TearDown();
  }
}

// A nonzero state shows the cursor at x - 320 and 240 - y, also for a point outside the picture: x
// -1 and y 500 give -321 and -260. The restart flag takes effect only after this frame's drawing,
// by setting the state back to 0.
TEST_F(ReferenceCaptureTest, ShowingStateDrawsTheCursorThenRestarts) {
  for (u32 restart : {0u, 0x80u}) {
    SetUp();
    stub_aim_step();
    poke16(kCaptureState, 3);
    poke32(kAimX, 0xFFFFFFFFu);
    poke32(kAimY, 500);
    ASSERT_TRUE(capture_step(restart));
    EXPECT_EQ(records,
              (std::vector<arg_record>{rec(kBackdrop, 0x00D0D0D0u), rec(kAimStep, 1),
                                       rec(kModelDrawPrefixed, 0x0DC8, u32(-321), u32(-260), u32(-772), 0, 0, 0, 96)}));
    EXPECT_EQ(half(kCaptureState), restart ? 0 : 3);
    TearDown();
  }
}

// Bit 0x80 of the new switches is handed on as the restart flag, and bit 0x0100 of player one's
// new buttons leaves. The words 0xFF7F and 0xFEFF set every other bit to show that those do not
// count. The step still runs in the frame that leaves.
TEST_F(ReferenceCaptureTest, ModeRoutineRunsTheStepAndLeavesOnPlayerOnesButton) {
  struct Case {
    u16 sw, p1;
    u32 restart;
    bool leave;
  } cases[] = {{0xFFFF, 0x0000, 0x80, false}, {0xFF7F, 0xFEFF, 0, false}, {0x0080, 0x0100, 0x80, true}};
  for (const auto& c : cases) {
    SetUp();
    stub_args(kCaptureStep, 1);
    poke16(kSwitchNew, c.sw);
    poke16(kP1New, c.p1);
    poke32(kTopMode, 72);
    mark_saved();
    ASSERT_TRUE(run(kCaptureFrame));
    expect_saved();
    std::vector<arg_record> want = {rec(kCaptureStep, c.restart)};
    if (c.leave) {
      want.push_back(rec(kXScrollWord, 0));
      want.push_back(rec(kYScrollWord, 0));
    }
    EXPECT_EQ(records, want);
    EXPECT_EQ(word(kTopMode), c.leave ? 3 : 72);
    TearDown();
  }
}

TEST_F(ReferenceCaptureTest, CaptureSwitchesTheAimToTheGunWithTheOldWorkingReference) {
  // The real aim step and aim reading; the flash, output and drawing stubbed.
  stub_args(kOverride);
  stub_args(kSoundFlags);
  stub_args(kViewRay);
  settings(0, 0);
  // The capture writes only the settings, not these working references. Had it copied them too,
  // the same reading would land on the centre and the offsets checked at the end would be 0.
  working(100, 200);
  poke32(kCursorX, 50);
  poke32(kCursorY, 60);
  // Frame 0: the trigger is pressed (flash); frames 1 and 2: the shot
  // completes with the reading of frame 2 and is captured.
  for (u32 n = 0; n < 3; ++n) {
    poke16(kSwitchHeld, kTrigger);
    raw(0x0200, 0x8000 | 0x0070);
    ASSERT_TRUE(capture_step(0));
  }
  EXPECT_EQ(records_of(kOverride).size(), 1u);
  EXPECT_EQ(records_of(kSaveSettings).size(), 1u);
  EXPECT_EQ(half(kCaptureState), 1);
  EXPECT_EQ(peek16(kRefXSetting), 0x0200u);
  EXPECT_EQ(peek16(kRefYSetting), 0x00E0u);
  // The cursor model follows the gun, converted with the working reference.
  records.clear();
  // The capture cleared bit 15 of raw y, so the reading is stored afresh. Without the bit Y would
  // be 25 instead of 24, and 25 * 98 / 100 = 24 instead of 23.
  raw(0x0200, 0x8000 | 0x0070);
  ASSERT_TRUE(capture_step(0));
  const auto draws = records_of(kModelDrawPrefixed);
  // Shots in aim mode -1 start no mark, so the cursor is the only model drawn.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(s32(draws[0].a[1]), (88 * (0x200 - 100)) / 100);
  EXPECT_EQ(s32(draws[0].a[2]), -((0xE0 - 200) * 98) / 100);
}
