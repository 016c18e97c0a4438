// The device-test page: set-up, step dispatcher through the step table, the
// menu step, the run routines that wait for the return, test 3's set-up, and
// the page driven frame by frame through the page machine's runner.
#include <gtest/gtest.h>

#include "core/stop.h"
#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kSetup = 0x80111EB0u, kSetupTwin = 0x80111F24u, kMenuStep = 0x80111F60u;
constexpr u32 kTest3Setup = 0x80112934u, kTest3Run = 0x80112998u, kTest2Run = 0x8011257Cu;

// The step table as the stored steps require: entry 0 the set-up's twin,
// entry 1 the menu, then {set-up, run} of tests 0-5.
constexpr u32 kSteps[14] = {kSetupTwin, kMenuStep,   0x80111FD8u, 0x8011201Cu, 0x801122D8u, 0x80112348u, 0x801123A4u,
                            kTest2Run,  kTest3Setup, kTest3Run,   0x801129E4u, 0x80112AC0u, 0x80112C3Cu, 0x80112C80u};

class DeviceTestPageTest : public SystemPageTest {
 protected:
  void SetUp() override {
    SystemPageTest::SetUp();
    for (u32 n = 0; n < 14; ++n) poke32(kStepTable + 4 * n, kSteps[n]);
    // The header's first record follows the table: column 2, row 3.
    poke32(kHeaderRecords, 2);
    poke32(kHeaderRecords + 4, 3);
  }
};

using DeviceTestPageDeathTest = DeviceTestPageTest;

}  // namespace

TEST_F(DeviceTestPageTest, SetUpAndItsTwinPrintTheHeaderAndStartAtTheMenu) {
  for (u32 routine : {kSetup, kSetupTwin}) {
    SetUp();
    poke32(kDeviceStep, 9);
    poke32(kSelection, 4);
    g::r(g::V0, 0x99);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(peek32(kDeviceStep), 1u);
    EXPECT_EQ(peek32(kSelection), 4u);
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(text_calls(), device_menu_calls());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DeviceTestPageTest, DispatcherCallsTheStepsRoutineAndPassesItsResultOn) {
  for (u32 step : {1u, 3u, 9u}) {
    SetUp();
    stub_ret(kSteps[step], 0x5A000000u + step);
    poke32(kDeviceStep, step);
    ASSERT_TRUE(run(kDevicePageStep));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSteps[step]}));
    EXPECT_EQ(g::r(g::V0), 0x5A000000u + step);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DeviceTestPageDeathTest, StepFifteenIndexesPastTheTableIntoTheHeaderAndStopsAtTheTrap) {
  poke32(kDeviceStep, 15);
  EXPECT_EXIT(run(kDevicePageStep), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00000002: jump to an address that is no known instruction");
}

TEST_F(DeviceTestPageTest, MenuStepChoosesAndRunsTheSetUpOrDrawsTheMenuThenAnswersTheLeaveTest) {
  struct menu_case {
    s32 selection;
    u32 fresh, held;
    s32 after;
    bool chosen;
    u32 v0;
  } cases[] = {
      {2, 0, 0, 2, false, 0},
      {5, KEY_NEXT, 0, 0, false, 0},
      {0, KEY_PREVIOUS, 0, 5, false, 0},
      {2, KEY_SELECT, 0, 2, true, 0},
      {0, KEY_PREVIOUS | KEY_SELECT, 0, 5, true, 0},
      {1, KEY_SELECT, KEY_MODIFIER, 1, false, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    for (s32 k = 0; k < 6; ++k) stub(kSteps[2 * k + 2]);
    poke32(kSelection, u32(c.selection));
    poke32(kDeviceStep, 1);
    keys(c.fresh, c.held);
    ASSERT_TRUE(run(kMenuStep));
    EXPECT_EQ(s32(peek32(kSelection)), c.after);
    EXPECT_EQ(g::r(g::V0), c.v0);
    if (c.chosen) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kSteps[2 * c.after + 2]})) << c.selection;
    } else {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kPrintBlinking}));
      EXPECT_EQ(calls_of({kPrintBlinking}),
                (std::vector<page_call>{{kPrintBlinking, 6, u32(c.after), 0x2000, kDeviceMenuRecords}}));
    }
    EXPECT_EQ(peek32(kDeviceStep), 1u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DeviceTestPageTest, RunRoutinesOfTests2And3OnlyWaitForTheReturn) {
  for (u32 routine : {kTest2Run, kTest3Run}) {
    for (bool leave : {false, true}) {
      SetUp();
      poke32(kDeviceStep, 7);
      keys(KEY_SELECT, leave ? u32(KEY_MODIFIER) : 0u);
      g::r(g::V0, 0x99);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(g::r(g::V0), 0u);
      EXPECT_EQ(peek32(kDeviceStep), leave ? 1u : 7u);
      EXPECT_EQ(text_calls(), leave ? device_menu_calls() : std::vector<page_call>{});
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// The return path runs every word up to the next routine: 19, with the
// leave test and the return path's two calls.
TEST_F(DeviceTestPageTest, RunRoutinesOfTests2And3RunTheirWholeRangeOnTheReturnPath) {
  for (u32 routine : {kTest2Run, kTest3Run}) {
    SetUp();
    stub_ret(kLeaveTest, 1);
    EXPECT_EQ(spent(routine), cost(19, 3)) << std::hex << routine;
    TearDown();
  }
}

TEST_F(DeviceTestPageTest, Test3SetUpStoresItsStepThenSendsTheFiveBlocksInOrder) {
  std::vector<u32> step_seen;
  for (u32 a : {kK3p7Status1, kK3p7Status2, kK3p7Status3, kK3p7Status4, kK3p7Status5})
    stub(a, [&step_seen](u32) {
      step_seen.push_back(g::rd32(kDeviceStep));
      g::r(g::V0, 0x5A5Au);  // what the blocks leave in v0 is not the set-up's answer
    });
  poke32(kDeviceStep, 1);
  ASSERT_TRUE(run(kTest3Setup));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kClearText, kPrintRecords, kK3p7Status1, kK3p7Status2, kK3p7Status3,
                                              kK3p7Status4, kK3p7Status5}));
  EXPECT_EQ(calls_of({kPrintRecords}), (std::vector<page_call>{{kPrintRecords, 2, kTest3Records, 0, 0}}));
  EXPECT_EQ(step_seen, (std::vector<u32>(5, 9)));
  EXPECT_EQ(g::r(g::V0), 0u);
}

TEST_F(DeviceTestPageTest, ThePageFrameByFrameThroughThePageMachine) {
  const u32 starter = 0x801114ECu, runner = 0x80111518u;
  poke32(kSelection, 3);
  ASSERT_TRUE(run(starter));
  EXPECT_EQ(peek32(kPageState), 3u);
  EXPECT_EQ(peek32(kDeviceStep), 1u);
  struct frame {
    u32 fresh, held;
    u32 step_after;
    u32 state_after;
  } frames[] = {
      {0, 0, 1, 3},                      // the menu drawn
      {KEY_SELECT, 0, 9, 3},             // test 3 chosen: its set-up ran
      {0, 0, 9, 3},                      // test 3 waits
      {KEY_SELECT, KEY_MODIFIER, 1, 3},  // back to the device menu
      {KEY_SELECT, KEY_MODIFIER, 1, 1},  // the menu ends the page: back to the test menu
  };
  for (const auto& f : frames) {
    keys(f.fresh, f.held);
    ASSERT_TRUE(run(runner));
    EXPECT_EQ(peek32(kDeviceStep), f.step_after);
    EXPECT_EQ(peek32(kPageState), f.state_after);
    EXPECT_EQ(g::r(g::V0), 0u);
  }
  EXPECT_EQ(count(kK3p7Status5), 1);
  EXPECT_EQ(peek32(kSelection), 3u);
  EXPECT_EQ(calls_of({kPrintRecords}).back(), (page_call{kPrintRecords, 3, kTitleRecords, 0, 0}));
}
