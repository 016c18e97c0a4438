// The game input word and the gun coordinates: the fire sequence with its
// released frame and pending shot, the coin sequence, clamping of the aim
// point (also for values that are no numbers), pause and replay.
#include "vr/input_word.h"

#include <cmath>
#include <limits>
#include <vector>

#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::FrontEndTest;

class InputWord : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
  }
  u16 frame() {
    pz31_input_update();
    return vdl_inputs;
  }
};

TEST_F(InputWord, HeldTriggerFiresEveryFrameAndASecondPullShowsOneReleasedFrame) {
  fe.trigger = 1.0f;
  EXPECT_EQ(frame(), IN_TRIGGER);
  EXPECT_EQ(frame(), IN_TRIGGER);
  EXPECT_EQ(fe.fire_output_down, 1);
  // A pull of the other hand while the bit is down (as the controller step
  // records it): released, then the new shot, then held.
  fe.shot_pending = 1;
  fe.shot_needs_release = fe.fire_output_down;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(fe.fire_output_down, 0);
  EXPECT_EQ(frame(), IN_TRIGGER);
  EXPECT_EQ(frame(), IN_TRIGGER);
  fe.trigger = 0.0f;
  EXPECT_EQ(frame(), 0);
}

TEST_F(InputWord, APullReleasedBeforeTheFrameStillShowsTheShot) {
  fe.shot_pending = 1;
  fe.trigger = 0.0f;
  EXPECT_EQ(frame(), IN_TRIGGER);
  EXPECT_EQ(frame(), 0);
}

TEST_F(InputWord, PedalAboveThreshold) {
  fe.pedal = 0.55f;
  EXPECT_EQ(frame(), 0);
  fe.pedal = 0.56f;
  EXPECT_EQ(frame(), IN_PEDAL);
  // The trigger has the same threshold.
  fe.pedal = 0.0f;
  fe.trigger = 0.55f;
  EXPECT_EQ(frame(), 0);
  fe.trigger = 0.56f;
  EXPECT_EQ(frame(), IN_TRIGGER);
}

TEST_F(InputWord, CoinClosesFourTimesSixFramesEachWithOpenFramesBetween) {
  fe.coin_frames = 48;
  std::vector<int> closed;
  for (int i = 0; i < 60; ++i)
    if (frame() & IN_COIN) closed.push_back(48 - i);  // the count before the frame
  const std::vector<int> expected = {47, 46, 45, 44, 43, 42, 35, 34, 33, 32, 31, 30,
                                     23, 22, 21, 20, 19, 18, 11, 10, 9,  8,  7,  6};
  EXPECT_EQ(closed, expected);
  EXPECT_EQ(fe.coin_frames, 0);
}

TEST_F(InputWord, PausedOrUnfocusedTheWordIsZeroAndTheCoinCountWaits) {
  fe.trigger = 1.0f;
  fe.pedal = 1.0f;
  fe.coin_frames = 47;
  fe.paused = 1;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(fe.coin_frames, 47);
  fe.paused = 0;
  fe.focused = 0;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(fe.coin_frames, 47);
  fe.focused = 1;
  EXPECT_EQ(frame(), IN_TRIGGER | IN_PEDAL | IN_COIN);
  EXPECT_EQ(fe.coin_frames, 46);
}

TEST_F(InputWord, GunCoordinatesFollowTheClampedAimPoint) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Case {
    float nx, ny;
    u16 x, y;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 91, 38}, {1.0f, 1.0f, 824, 285}, {0.5f, 0.5f, 457, 161},   {-0.5f, 2.0f, 91, 285},
      {nan, nan, 91, 38},   {inf, -inf, 824, 38},   {1e30f, -1e30f, 824, 38}, {0.25f, 0.75f, 274, 223},
  };
  for (const Case& c : cases) {
    fe.nx = c.nx;
    fe.ny = c.ny;
    fe.aim_valid = 1;
    frame();
    EXPECT_EQ(g_pz31_gun_x, c.x) << c.nx;
    EXPECT_EQ(g_pz31_gun_y, c.y) << c.ny;
    EXPECT_EQ(g_pz31_gun_off, 0);
  }
}

TEST_F(InputWord, OffThePictureTheCoordinatesKeepTheLastAim) {
  fe.nx = 1.2f;
  fe.ny = 0.5f;
  fe.aim_valid = 0;
  frame();
  EXPECT_EQ(g_pz31_gun_off, 1);
  EXPECT_EQ(g_pz31_gun_x, 824);
  EXPECT_EQ(g_pz31_gun_y, 161);
}

TEST_F(InputWord, ReplayWritesNothing) {
  fe.replay_input = 1;
  fe.trigger = 1.0f;
  fe.nx = fe.ny = 0.0f;
  vdl_inputs = 0x1234;
  frame();
  EXPECT_EQ(vdl_inputs, 0x1234);
  EXPECT_EQ(g_pz31_gun_x, 457);
  EXPECT_EQ(g_pz31_gun_y, 161);
  EXPECT_EQ(g_pz31_gun_off, 0);
  fe_inputs_neutral();
  EXPECT_EQ(vdl_inputs, 0x1234);
  EXPECT_EQ(fe.trigger, 0.0f);
}

}  // namespace
