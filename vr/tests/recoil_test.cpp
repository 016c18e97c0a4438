// Recoil, tracer and haptic pulse: one of each per rising recoil bit, the
// tracer only with the tracer aid and a tracked aim, the pulse only with a
// running session, and the animation values over time.
#include "vr/recoil.h"

#include <cmath>

#include "vr/front_end.h"
#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::calls;
using fe_test::FrontEndTest;

// The fixture starts from the state in which a shot draws a tracer: tracer aid on, laser off, gun
// tracked, aim valid. Origin (0, 1, 2) and hit (10, 11, 12) differ in each component, so a swapped
// axis or endpoint shows up.
class Recoil : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
    fe.options.laser_enabled = 0;
    fe.options.tracer_enabled = 1;
    fe.gun_tracked = 1;
    fe.aim_valid = 1;
    for (int i = 0; i < 3; ++i) {
      fe.gun_origin[i] = float(i);
      fe.gun_hit[i] = float(10 + i);
    }
  }
};

TEST_F(Recoil, AHeldBitStartsOneRecoilTracerAndPulse) {
  calls().ms = 1000;
  // Bit 1 (value 2) is the recoil bit. The polls 2, 2, 3 keep it set, so the start time stays at
  // 1000; the later 1 clears it and the next 2 is a new rising edge.
  pz31_out_poll(2);
  calls().ms = 1016;
  pz31_out_poll(2);
  pz31_out_poll(3);
  EXPECT_EQ(fe.recoil_started, 1000u);
  EXPECT_EQ(fe.tracer.active, 1);
  EXPECT_EQ(fe.tracer.time, 1000u);
  EXPECT_EQ(fe.tracer.from[2], 2.0f);
  EXPECT_EQ(fe.tracer.to[0], 10.0f);
  EXPECT_EQ(calls().pulses, std::vector<u32>{1});
  pz31_out_poll(1);
  calls().ms = 1100;
  // The recorded pulse is the hand it went to, so changing the active hand turns the second entry
  // into 0.
  fe.active_weapon_hand = 0;
  pz31_out_poll(2);
  EXPECT_EQ(fe.recoil_started, 1100u);
  EXPECT_EQ(calls().pulses, (std::vector<u32>{1, 0}));
}

TEST_F(Recoil, TracerNeedsTheTracerAidAndATrackedAim) {
  struct Case {
    u8 laser, tracer, focused, paused, tracked, valid;
  };
  // Each row differs in one field from the accepted {0, 1, 1, 0, 1, 1}. The first has both aids
  // on: the laser rules the tracer out.
  const Case refused[] = {{1, 1, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1},
                          {0, 1, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 1}, {0, 1, 1, 0, 1, 0}};
  for (const Case& c : refused) {
    fe.tracer.active = 0;
    // Forgetting the last output makes the 2 below a rising edge again; otherwise later rows would
    // start no recoil and their tracer check would prove nothing.
    fe.out_previous = 0;
    fe.options.laser_enabled = c.laser;
    fe.options.tracer_enabled = c.tracer;
    fe.focused = c.focused;
    fe.paused = c.paused;
    fe.gun_tracked = c.tracked;
    fe.aim_valid = c.valid;
    pz31_out_poll(2);
    EXPECT_EQ(fe.tracer.active, 0);
    EXPECT_EQ(fe.recoil_started, calls().ms);  // the recoil starts all the same
  }
}

TEST_F(Recoil, NoPulseWithoutARunningSession) {
  fe.running = 0;
  pz31_out_poll(2);
  EXPECT_EQ(fe.recoil_started, calls().ms);
  EXPECT_TRUE(calls().pulses.empty());
}

TEST_F(Recoil, AnimationValuesOverTime) {
  fe.out_previous = 0;
  calls().ms = 2000;
  pz31_out_poll(2);
  // After the quarter sine the kick falls smoothly to 0 at 150 ms.
  auto fall = [](float age) {
    // m runs from 0 at 18 ms to 1 at 150 ms. At 84 ms it is 66 / 132 = 0.5, giving 1 - 0.25 x 2 =
    // 0.5, the value in the table.
    const float m = (age - 18) / 132.0f;
    return 1 - m * m * (3 - 2 * m);
  };
  struct Case {
    u64 age;
    float kick, flash, tracer;
  };
  // The ages sit on both sides of each change: the sine (0.08726647 is a quarter turn / 18) peaks
  // at 18 ms, the squared flash ends at 42, the linear tracer at 65 and the kick at 150.
  const Case cases[] = {
      {0, 0.0f, 1.0f, 1.0f},
      {9, std::sin(9 * 0.08726647f), (1 - 9 / 42.0f) * (1 - 9 / 42.0f), 1 - 9 / 65.0f},
      {17, std::sin(17 * 0.08726647f), (1 - 17 / 42.0f) * (1 - 17 / 42.0f), 1 - 17 / 65.0f},
      {18, 1.0f, (1 - 18 / 42.0f) * (1 - 18 / 42.0f), 1 - 18 / 65.0f},
      {41, fall(41), (1 / 42.0f) * (1 / 42.0f), 1 - 41 / 65.0f},
      {42, fall(42), 0.0f, 1 - 42 / 65.0f},
      {64, fall(64), 0.0f, 1 - 64 / 65.0f},
      {65, fall(65), 0.0f, 0.0f},
      {84, 0.5f, 0.0f, 0.0f},
      {149, fall(149), 0.0f, 0.0f},
      {150, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const recoil_values r = recoil_frame(2000 + c.age);
    EXPECT_NEAR(r.kick, c.kick, 1e-6f) << c.age;
    EXPECT_NEAR(r.flash, c.flash, 1e-6f) << c.age;
    EXPECT_NEAR(r.tracer, c.tracer, 1e-6f) << c.age;
  }
  EXPECT_GT(recoil_frame(2149).kick, 0.0f);
  // At 5 ms the flash would be (1 - 5 / 42)² = 0.776; the pause hides it.
  fe.paused = 1;
  EXPECT_EQ(recoil_frame(2005).flash, 0.0f);
  fe.recoil_started = 0;
  fe.tracer.active = 0;
  const recoil_values none = recoil_frame(2005);
  EXPECT_EQ(none.kick + none.flash + none.tracer, 0.0f);
}

}  // namespace
