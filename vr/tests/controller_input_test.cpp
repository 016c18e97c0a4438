// The controller step on hand-made action readings: trigger pulls with their
// hysteresis and weapon-hand switches, the fire sequence as the game's input
// word shows it, untracked and broken poses, buttons and their edges, cover
// calibration, focus loss and the gun pose relative to the play-space origin.
#include "vr/controller_input.h"

#include <cmath>
#include <limits>

#include "core/inputs.h"
#include "vr/input_word.h"
#include "vr/pause.h"
#include "vr/tests/front_end_fixture.h"
#include "vr/xr_state.h"

namespace {

using fe_test::calls;
using fe_test::FrontEndTest;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class Controllers : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    xr_state_reset();
    xr.origin_rotation[3] = 1.0f;
    xr.origin_set = 1;
    play();
    f = ci_frame{};
    f.synced = 1;
    for (int h = 0; h < 2; ++h) {
      f.trigger[h] = ci_value{1, 1, 0.0f, 100};
      f.grip[h] = ci_value{1, 1, 0.0f, 100};
      f.lower[h] = f.upper[h] = ci_button{1, 1, 0};
      f.aim[h] = ci_pose{1, {0, 0, 0, 1}, {h == 0 ? -0.2f : 0.2f, 1.2f, -0.3f}};
    }
    f.pause = f.stick_left = f.stick_right = ci_button{1, 1, 0};
  }
  void TearDown() override {
    xr_state_reset();
    FrontEndTest::TearDown();
  }
  // One headset frame with the trigger of hand h at value v (changed at time t).
  void trigger(int h, float v, s64 t = 100) {
    f.trigger[h].value = v;
    f.trigger[h].last_change = t;
  }
  std::string step() {
    return logged([&] { controller_step(&f); });
  }
  // One emulated frame: the fire bit of the word written.
  bool fires() {
    pz31_input_update();
    return (vdl_inputs & IN_TRIGGER) != 0;
  }
  ci_frame f;
};

TEST_F(Controllers, OffHandPullFiresAtOnceAndTakesTheGun) {
  step();  // both triggers seen released: armed
  trigger(0, 0.9f);
  const std::string log = step();
  EXPECT_NE(log.find("[INPUT] weapon hand LEFT (trigger)\n"), std::string::npos);
  EXPECT_EQ(fe.active_weapon_hand, 0u);
  EXPECT_EQ(calls().stops, std::vector<u32>{1});  // the old hand's pulse stops
  EXPECT_EQ(fe.gun_tracked, 1);
  EXPECT_EQ(fe.trigger, 1.0f);
  EXPECT_TRUE(fires());
  // A pull that was released before the emulated frame still shows the shot.
  trigger(0, 0.0f);
  step();
  EXPECT_FALSE(fires());
  trigger(0, 0.9f);
  step();
  trigger(0, 0.1f);
  step();
  EXPECT_TRUE(fires());
  EXPECT_FALSE(fires());
}

TEST_F(Controllers, HeldTriggerKeepsFiringAndASecondHandInsertsOneReleasedFrame) {
  step();
  trigger(1, 0.9f, 200);
  step();
  EXPECT_TRUE(fires());
  for (int i = 0; i < 3; ++i) {
    trigger(1, 0.4f, 300);  // between the thresholds: still held
    step();
    EXPECT_TRUE(fires()) << i;
  }
  trigger(0, 0.9f, 400);  // the other hand pulls while the bit is down
  step();
  EXPECT_EQ(fe.active_weapon_hand, 0u);
  EXPECT_FALSE(fires());
  EXPECT_TRUE(fires());
}

TEST_F(Controllers, BothHandsInOneFrameGoToTheLaterChangeOrStay) {
  struct Case {
    s64 left, right;
    u32 hand;
  } cases[] = {{500, 400, 0}, {400, 500, 1}, {450, 450, 1}};
  for (const Case& c : cases) {
    fe_state_reset();
    play();
    trigger(0, 0.0f), trigger(1, 0.0f);
    step();
    trigger(0, 0.9f, c.left);
    trigger(1, 0.9f, c.right);
    step();
    EXPECT_EQ(fe.active_weapon_hand, c.hand) << c.left << " " << c.right;
    EXPECT_EQ(fe.shot_pending, 1);
  }
}

TEST_F(Controllers, TriggerHeldWhenTheMenuClosesMustDropFirst) {
  step();
  set_paused(1, -1);
  trigger(1, 0.9f);
  step();
  EXPECT_EQ(fe.trigger, 0.0f);
  set_paused(0, -1);
  step();
  EXPECT_EQ(fe.trigger, 0.0f);
  EXPECT_FALSE(fires());
  trigger(1, 0.1f);
  step();
  trigger(1, 0.9f);
  step();
  EXPECT_TRUE(fires());
}

TEST_F(Controllers, UntrackedOrBrokenWeaponPoseDropsShotsAndTurnsTheGunOff) {
  struct Case {
    const char* name;
    ci_pose pose;
  } cases[] = {
      {"not located", {0, {0, 0, 0, 1}, {0, 1, 0}}},
      {"position NaN", {1, {0, 0, 0, 1}, {kNan, 1, 0}}},
      {"orientation infinite", {1, {0, kInf, 0, 1}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    fe_state_reset();
    play();
    fe.aim_valid = 1;
    fe.nx = fe.ny = 0.5f;
    trigger(1, 0.0f);
    step();
    trigger(1, 0.9f);
    step();
    ASSERT_EQ(fe.shot_pending, 1) << c.name;
    f.aim[1] = c.pose;
    step();
    EXPECT_EQ(fe.gun_tracked, 0) << c.name;
    EXPECT_EQ(fe.shot_pending, 0) << c.name;
    EXPECT_EQ(fe.trigger, 0.0f) << c.name;
    EXPECT_FALSE(fires()) << c.name;
    EXPECT_EQ(g_pz31_gun_off, 1) << c.name;
    EXPECT_GE(g_pz31_gun_x, 91) << c.name;
    EXPECT_LE(g_pz31_gun_x, 824) << c.name;
    f.aim[1] = ci_pose{1, {0, 0, 0, 1}, {0.2f, 1.2f, -0.3f}};
  }
}

TEST_F(Controllers, FaceButtonsCountPressesOnlyAfterAValidRelease) {
  f.lower[1].down = 1;  // held from before: the first sample is no press
  step();
  EXPECT_EQ(fe.coin_frames, 0);
  f.lower[1].down = 0;
  step();
  f.lower[1].down = 1;
  step();
  EXPECT_EQ(fe.coin_frames, 48);
  // A failed read in between: the next valid down is no press.
  f.lower[1] = ci_button{1, 1, 0};
  step();
  f.lower[1] = ci_button{0, 0, 0};
  step();
  fe.coin_frames = 0;
  f.lower[1] = ci_button{1, 1, 1};
  step();
  EXPECT_EQ(fe.coin_frames, 0);
  // The other hand's lower button recentres.
  f.lower[0].down = 1;
  step();
  EXPECT_EQ(fe.recenter_requested, 1);
}

TEST_F(Controllers, LeftHandedPlayersHaveCoinOnTheLeft) {
  fe.options.left_handed = 1;
  step();
  f.lower[0].down = 1;
  step();
  EXPECT_EQ(fe.coin_frames, 48);
  EXPECT_EQ(fe.recenter_requested, 0);
}

TEST_F(Controllers, AimingButtonStepsOffTracerLaserAndSaves) {
  fe.options.laser_enabled = fe.options.tracer_enabled = 0;
  const char* expected[] = {"TRACER", "LASER", "OFF"};
  for (const char* name : expected) {
    f.upper[1].down = 0;
    step();
    f.upper[1].down = 1;
    const std::string log = step();
    EXPECT_NE(log.find(std::string("[OPTIONS] aiming ") + name + "; saved 1\n"), std::string::npos) << log;
  }
  EXPECT_EQ(fe.options.laser_enabled, 0);
  EXPECT_EQ(fe.options.tracer_enabled, 0);
  EXPECT_FALSE(slurp(FE_OPTIONS_FILE).empty());
}

TEST_F(Controllers, PauseButtonTogglesTheMenu) {
  step();
  f.pause.down = 1;
  step();
  EXPECT_EQ(fe.paused, 1);
  step();  // still held
  EXPECT_EQ(fe.paused, 1);
  f.pause.down = 0;
  step();
  f.pause.down = 1;
  step();
  EXPECT_EQ(fe.paused, 0);
}

TEST_F(Controllers, FocusLossAndFailedSyncForgetEveryEdge) {
  for (int lose_focus = 0; lose_focus < 2; ++lose_focus) {
    fe_state_reset();
    play();
    trigger(1, 0.0f);
    f.lower[1].down = 0;
    step();
    trigger(1, 0.9f);
    step();
    ASSERT_EQ(fe.shot_pending, 1);
    if (lose_focus)
      fe.focused = 0;
    else
      f.synced = 0;
    step();
    EXPECT_EQ(fe.shot_pending, 0);
    EXPECT_EQ(fe.fire_triggers[1][0] | fe.fire_triggers[1][1], 0);
    EXPECT_EQ(fe.coin_button.valid, 0);
    EXPECT_EQ(fe.gun_tracked, 0);
    // Back: a button held all along is no press, the held trigger no pull.
    fe.focused = 1;
    f.synced = 1;
    f.lower[1].down = 1;
    step();
    step();
    EXPECT_EQ(fe.coin_frames, 0);
    EXPECT_EQ(fe.trigger, 0.0f);
  }
}

TEST_F(Controllers, GripIsThePedalUnlessCoverIsPhysical) {
  fe.options.physical_crouch = 0;
  f.grip[0].value = kNan;
  f.grip[1].value = 0.8f;
  step();
  EXPECT_FLOAT_EQ(fe.pedal, 0.8f);
  f.grip[0] = ci_value{0, 0, 0.0f, 0};
  f.grip[1].value = 0.3f;
  step();
  EXPECT_FLOAT_EQ(fe.pedal, 0.3f);
}

TEST_F(Controllers, PhysicalCoverWaitsForTheUprightHeightAndRetakesItAfterRecentering) {
  fe.options.physical_crouch = 1;
  f.head_tracked = 0;
  f.head_height = 1.7f;
  f.grip[1].value = 1.0f;
  step();
  EXPECT_EQ(fe.pedal, 0.0f);  // in cover until the height is known
  f.head_tracked = 1;
  const std::string log = step();
  EXPECT_NE(log.find("[COVER] upright height 1.700 m\n"), std::string::npos);
  EXPECT_EQ(fe.pedal, 1.0f);
  f.head_height = 1.4f;  // ducked
  step();
  EXPECT_EQ(fe.pedal, 0.0f);
  fe.cover_calibration_pending = 0;  // a recentering asks for the height again
  const std::string again = step();
  EXPECT_NE(again.find("[COVER] upright height 1.400 m\n"), std::string::npos);
  EXPECT_EQ(fe.pedal, 1.0f);
}

// Below 0.2 re-arms, above 0.55 fires: a trigger on either value does
// neither, just past it does.
TEST_F(Controllers, TriggerThresholdsAreStrict) {
  step();  // released: armed
  trigger(1, 0.55f);
  step();
  EXPECT_EQ(fe.trigger, 0.0f) << "0.55 does not fire";
  trigger(1, 0.56f);
  step();
  EXPECT_EQ(fe.trigger, 1.0f);
  trigger(1, 0.2f);
  step();
  EXPECT_EQ(fe.trigger, 1.0f) << "0.2 still holds";
  trigger(1, 0.19f);
  step();
  EXPECT_EQ(fe.trigger, 0.0f);
  trigger(1, 0.56f);
  step();
  EXPECT_EQ(fe.trigger, 1.0f) << "re-armed";
}

// A hand turned 90 degrees about y from the origin's facing: its +z offset
// turns to +x ((x, y, z) becomes (z, y, -x)), so offsets of 100 mm up and
// 200 mm forward put the gun at (0.3 + 0.2, 1.0 + 0.1, -0.4 - 0). With a pitch
// of 30 degrees (half-angle a = 15 degrees) the rotation is the hand's
// (0, s, 0, s) times (sin a, 0, 0, cos a) = (s sin a, s cos a, -s sin a, s cos a).
TEST_F(Controllers, GunOffsetsTurnWithTheHandAndThePitchAfterIt) {
  const float s = std::sqrt(0.5f);
  f.aim[1] = ci_pose{1, {0, s, 0, s}, {0.3f, 1.0f, -0.4f}};
  fe.options.gun_pitch = 30;
  fe.options.gun_offset_y_mm = 100;
  fe.options.gun_offset_z_mm = 200;
  step();
  ASSERT_EQ(fe.gun_tracked, 1);
  EXPECT_NEAR(fe.gun_position[0], 0.5f, 1e-5f);
  EXPECT_NEAR(fe.gun_position[1], 1.1f, 1e-5f);
  EXPECT_NEAR(fe.gun_position[2], -0.4f, 1e-5f);
  const float sa = std::sin(0.2617994f), ca = std::cos(0.2617994f);
  EXPECT_NEAR(fe.gun_rotation[0], s * sa, 1e-5f);
  EXPECT_NEAR(fe.gun_rotation[1], s * ca, 1e-5f);
  EXPECT_NEAR(fe.gun_rotation[2], -s * sa, 1e-5f);
  EXPECT_NEAR(fe.gun_rotation[3], s * ca, 1e-5f);
}

TEST_F(Controllers, GunPoseIsRelativeToTheOriginWithPitchAndOffsets) {
  // Origin turned 90 degrees to the left, 1 m forward of LOCAL zero.
  const float s = std::sqrt(0.5f);
  xr.origin_rotation[1] = s, xr.origin_rotation[3] = s;
  xr.origin[2] = -1.0f;
  // The hand points the way the origin faces, 0.5 m along LOCAL +z from it:
  // that is 0.5 m to the origin's left.
  f.aim[1] = ci_pose{1, {0, s, 0, s}, {0.0f, 1.0f, -0.5f}};
  fe.options.gun_pitch = 0;
  fe.options.gun_offset_y_mm = 100;
  fe.options.gun_offset_z_mm = 0;
  step();
  ASSERT_EQ(fe.gun_tracked, 1);
  EXPECT_NEAR(fe.gun_position[0], -0.5f, 1e-5f);
  EXPECT_NEAR(fe.gun_position[1], 1.1f, 1e-5f);
  EXPECT_NEAR(fe.gun_position[2], 0.0f, 1e-5f);
  EXPECT_NEAR(fe.gun_rotation[3], 1.0f, 1e-5f);
  fe.options.gun_pitch = 30;  // raises the barrel, not the offset
  step();
  EXPECT_NEAR(fe.gun_rotation[0], std::sin(30 * 0.008726646f), 1e-5f);
  EXPECT_NEAR(fe.gun_position[1], 1.1f, 1e-5f);
  // On a miss the ray ends 2.5 m along the barrel.
  if (!fe.aim_valid) {
    EXPECT_NEAR(fe.gun_hit[1] - fe.gun_origin[1], 2.5f * std::sin(30 * 0.017453292f), 1e-4f);
  }
}

}  // namespace
