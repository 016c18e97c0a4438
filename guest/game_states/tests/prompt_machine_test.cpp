// The prompt machine's step: state clamping, the step counter (restarted by
// a change of state and by rising credits, frozen while paused), the state
// routine called through the table, and the fixed step of state 11.
#include <gtest/gtest.h>

#include "guest/game_states/game_states.h"
#include "guest/testing/routine_test.h"

using namespace game_states;

namespace {

constexpr u32 kRoutines = 0x80400000u;  // state s's routine at kRoutines + 0x100 s

class PromptMachineTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<u32, u32>> ran;  // (state routine, a0)
  std::vector<u32> counter_seen;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    ran.clear();
    counter_seen.clear();
    for (u32 s = 0; s < kStateCount; ++s) {
      const u32 r = kRoutines + 0x100 * s;
      poke32(kStateTable + 4 * s, r);
      stub(r, [this, r](u32) {
        ran.push_back({r, g::r(g::A0)});
        counter_seen.push_back(peek32(kStepCounter));
        g::r(g::V0, 0x600D0000u + (r - kRoutines) / 0x100);
      });
    }
    poke32(kStateTable + 4 * kStateCount, 0xDEADBEEFu);
    stub(credit_payment::kCreditLine, [this](u32) { counter_seen.push_back(peek32(kStepCounter)); });
  }
  bool step(u32 s) {
    g::r(g::A0, s);
    return run(kStateStep);
  }
  s32 counter() { return s32(peek32(kStepCounter)); }
  void pause(s16 p) { poke16(kPause, u16(p)); }
  void rose(u32 f) { poke32(credit_payment::kCreditAdded, f); }
};

}  // namespace

TEST_F(PromptMachineTest, RequestsOutsideTheTableRunState13) {
  for (u32 s : {0u, 5u, 13u, 14u, 255u, 0xFFFFFFFFu, 0x80000000u}) {
    SetUp();
    ASSERT_TRUE(step(s));
    const u32 used = s < 14 ? s : 13;
    EXPECT_EQ(ran, (std::vector<std::pair<u32, u32>>{{kRoutines + 0x100 * used, used}})) << s;
    EXPECT_EQ(peek32(kPromptState), used);
    EXPECT_EQ(g::r(g::V0), 0x600D0000u + used);  // the state routine's result
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PromptMachineTest, CounterCountsFramesOfAState) {
  // Frames: (request, pause, credits rose) -> counter the routine sees.
  struct Frame {
    u32 state;
    s16 pause;
    u32 rose;
    s32 counter;
  } frames[] = {
      {3, 0, 0, 1}, {3, 0, 0, 2},  {3, 0, 0, 3},  // counting
      {4, 0, 0, 1}, {3, 0, 0, 1},  {3, 0, 0, 2},  // a change and back restarts
      {3, 1, 0, 2}, {3, -1, 0, 2},                // paused: frozen
      {5, 1, 0, 0}, {5, 1, 0, 0},  {5, 0, 0, 1},  // change while paused
      {5, 0, 0, 2}, {5, 0, 1, 1},  {5, 0, 0, 2},  // credits rose: restart
      {5, 1, 1, 0}, {6, 0, 1, 1},
  };
  for (const auto& f : frames) {
    pause(f.pause);
    rose(f.rose);
    counter_seen.clear();
    ASSERT_TRUE(step(f.state));
    EXPECT_EQ(counter_seen, std::vector<u32>{u32(f.counter)}) << f.state << " " << f.pause << " " << f.rose;
    EXPECT_EQ(peek32(kPromptState), f.state);
  }
}

TEST_F(PromptMachineTest, State11StepDrawsTheCreditLineDirectly) {
  struct Case {
    u32 state_before;
    s32 counter_before;
    s16 pause;
    u32 rose;
    s32 counter;
  } cases[] = {{11, 6, 0, 0, 7}, {11, 6, 1, 0, 6}, {2, 6, 0, 0, 1},
               {2, 6, 1, 0, 0},  {11, 6, 0, 1, 1}, {11, 6, 1, 1, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kPromptState, c.state_before);
    poke32(kStepCounter, u32(c.counter_before));
    pause(c.pause);
    rose(c.rose);
    g::r(g::A0, 0xA0A0A0A0u);
    ASSERT_TRUE(run(kState11Step));
    EXPECT_EQ(called_addrs(), std::vector<u32>{credit_payment::kCreditLine});
    EXPECT_EQ(calls()[0].a[0], 0xA0A0A0A0u);  // a0 passed through
    EXPECT_EQ(counter_seen, std::vector<u32>{u32(c.counter)}) << c.state_before << " " << c.pause << " " << c.rose;
    EXPECT_EQ(peek32(kPromptState), 11u);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

using PromptMachineDeathTest = PromptMachineTest;

TEST_F(PromptMachineDeathTest, AnAddressInTheTableThatIsNoRoutineStopsAtTheCoresTrap) {
  poke32(kStateTable + 4 * 7, 0x80000002u);
  g::r(g::A0, 7);
  EXPECT_EXIT(run(kStateStep), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}
