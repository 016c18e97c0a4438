// The input-backend entry points: the neutral step (the gun stays), the
// replay switch from the environment, the aim query, and the rumble's
// amplitude, length, hand and conditions.
#include "vr/input_backend.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::calls;
using fe_test::FrontEndTest;

class InputBackend : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
  }
  // The environment belongs to the whole process, so switches set by one test would still be there
  // for the next.
  void TearDown() override {
    unsetenv("VDL_REPLAY");
    unsetenv("VDL_PRESS");
    FrontEndTest::TearDown();
  }
};

TEST_F(InputBackend, NeutralClearsTheInputsButNotTheGun) {
  for (u8 replay : {0, 1}) {
    fe.replay_input = replay;
    fe.trigger = fe.pedal = 1.0f;
    // Everything starts nonzero, so a field the neutral step fails to clear shows up in the sums
    // and comparisons below.
    fe.fire_output_down = fe.shot_needs_release = fe.shot_pending = 1;
    vdl_inputs = 0x31;
    g_pz31_gun_x = 500;
    g_pz31_gun_off = 1;
    pz31_input_neutral();
    EXPECT_EQ(fe.trigger, 0.0f);
    EXPECT_EQ(fe.pedal, 0.0f);
    EXPECT_EQ(fe.fire_output_down + fe.shot_needs_release + fe.shot_pending, 0);
    EXPECT_EQ(vdl_inputs, replay ? 0x31 : 0) << int(replay);  // a replay's word is the recording's
    EXPECT_EQ(g_pz31_gun_x, 500);
    EXPECT_EQ(g_pz31_gun_off, 1);
  }
}

// A replay or scripted inputs give the game its inputs; either one set (an
// empty value counts) keeps the front end from writing them.
TEST_F(InputBackend, InitReadsTheReplayAndScriptedInputSwitches) {
  struct Case {
    const char* replay;  // nullptr: not set
    const char* press;
    int expected;
  };
  const Case cases[] = {{nullptr, nullptr, 0}, {"", nullptr, 1},     {"session.rec", nullptr, 1},
                        {nullptr, "", 1},      {nullptr, "1@60", 1}, {"session.rec", "10@5+3", 1}};
  for (const Case& c : cases) {
    // Both variables are set or removed for each case. Otherwise "session.rec" from the third case
    // would still be set in the fourth, which is meant to show that VDL_PRESS alone is enough.
    for (auto [name, value] : {std::pair{"VDL_REPLAY", c.replay}, std::pair{"VDL_PRESS", c.press}}) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    // Starts at the opposite of the expected value, so the check passes only if init writes the
    // flag, to 0 as well as to 1.
    fe.replay_input = 1 - c.expected;
    EXPECT_EQ(pz31_input_init(), c.expected) << (c.replay ? c.replay : "unset") << " " << (c.press ? c.press : "unset");
    EXPECT_EQ(fe.replay_input, c.expected);
  }
}

TEST_F(InputBackend, PageAndHooksChangeNothing) {
  fe.nx = 0.3f;
  fe.coin_frames = 7;
  vdl_inputs = 0x10;
  front_end_state before;
  std::memcpy(&before, &fe, sizeof fe);
  EXPECT_EQ(pz31_input_page(), 0);
  int event = 5;
  pz31_input_event(&event);
  pz31_input_event(nullptr);
  // A full-strength motor call must not reach the controllers: the vibration list is checked to be
  // empty below.
  pz31_input_motor(0, 255);
  pz31_input_close();
  EXPECT_EQ(std::memcmp(&before, &fe, sizeof fe), 0);
  EXPECT_EQ(vdl_inputs, 0x10);
  EXPECT_TRUE(calls().vibrations.empty());
}

TEST_F(InputBackend, AimQueryGivesThePointAndWhetherItIsOnThePicture) {
  fe.nx = 0.25f;
  fe.ny = 0.75f;
  for (u8 valid : {0, 1}) {
    fe.aim_valid = valid;
    // The point is written even when the return value is 0, so callers must use the return value,
    // not the coordinates, to tell whether the aim is on the picture.
    float x = -1, y = -1;
    EXPECT_EQ(pz31_input_aim(&x, &y), valid);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.75f);
  }
  // aim_valid is still 1 from the last pass, so the query returns 1 with no outputs to fill.
  EXPECT_EQ(pz31_input_aim(nullptr, nullptr), 1);
}

TEST_F(InputBackend, RumbleOnTheWeaponHand) {
  struct Case {
    u16 strength;
    u32 ms;
    u32 hand;
    float amplitude;
    s64 ns;
  };
  // 32768 / 65535 = 0.50000763; 4294967295 ms does not fit 32 bits as ns.
  const Case cases[] = {{65535, 20, 1, 1.0f, 20000000},
                        {32768, 1, 0, 0.50000763f, 1000000},
                        {0, 0, 1, 0.0f, 0},
                        {1, 4294967295u, 1, 1.5259022e-05f, 4294967295000000}};
  for (const Case& c : cases) {
    calls().vibrations.clear();
    fe.active_weapon_hand = c.hand;
    pz31_input_rumble(c.strength, c.ms);
    // Stops the test here if nothing was recorded, since the lines below read element 0.
    ASSERT_EQ(calls().vibrations.size(), 1u) << c.strength;
    EXPECT_EQ(calls().vibrations[0].hand, c.hand);
    EXPECT_FLOAT_EQ(calls().vibrations[0].amplitude, c.amplitude);
    EXPECT_EQ(calls().vibrations[0].duration_ns, c.ns);
  }
}

TEST_F(InputBackend, NoRumbleWithoutFocusOrARunningSession) {
  // The pair with both set is left out because that is the state in which the rumble does play.
  const u8 states[][2] = {{0, 1}, {1, 0}, {0, 0}};  // focused, running
  for (const auto& s : states) {
    fe.focused = s[0];
    fe.running = s[1];
    pz31_input_rumble(65535, 100);
  }
  // Checked once after the loop: the list is not cleared between states, so a call made in any of
  // the three would still be in it.
  EXPECT_TRUE(calls().vibrations.empty());
  EXPECT_TRUE(calls().pulses.empty());
}

}  // namespace
