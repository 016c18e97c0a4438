// The page machine of the system test pages: the entry, the loop's frame
// (line wait, vertical-blank wait, inputs, sound exchange, one handler
// through the table) and its way out, the test menu, and the starters and
// runners of menu items 0 and 1.
#include <gtest/gtest.h>

#include "core/stop.h"
#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kMenu = 0x801113B4u;
constexpr u32 kDeviceRunner = 0x80111518u;

class PageLoopTest : public SystemPageTest {
 protected:
  struct seen {
    u32 tick, frame_word, state;
    bool operator==(const seen& o) const { return tick == o.tick && frame_word == o.frame_word && state == o.state; }
  };
  std::vector<seen> handler_saw;

  void SetUp() override {
    SystemPageTest::SetUp();
    handler_saw.clear();
    // Addresses past the end of the program: no routines, so they trap.
    for (u32 k = 0; k < 10; ++k) poke32(kPageTable + 4 * k, 0x80200000u + 4 * k);
    poke32(kPageTable + 4, kMenu);
    poke32(kPageTable + 12, kDeviceRunner);
  }
  // A handler stub that records what it sees, clears the frame word and the
  // sound status, may write a state and answers v0.
  void handler(u32 addr, u32 v0, s32 next_state = -1) {
    stub(addr, [this, v0, next_state](u32) {
      handler_saw.push_back({g::rd32(kTestTick), g::rd16(kSoundFrameWord), g::rd32(kPageState)});
      g::wr16(kSoundFrameWord, 0);
      g::wr16(kSoundStatus, 0);
      if (next_state >= 0) g::wr32(kPageState, u32(next_state));
      g::r(g::V0, v0);
    });
  }
};

using PageLoopDeathTest = PageLoopTest;

}  // namespace

TEST_F(PageLoopTest, EntrySetsUpTheChipsAndOpensTheMenuThenTheFirstHandlerSeesTick1) {
  poke32(kTestTick, 99);
  poke32(kPageState, 7);
  g::r(g::V0, 0x77);
  ASSERT_TRUE(run(kSystemPagesEnter));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(peek32(kTestTick), 0u);
  EXPECT_EQ(peek32(kPageState), 1u);
  EXPECT_EQ(calls_of({kK5m1Setup, kTextStartup, kProbePorts, kClearText, kPrintRecords}),
            (std::vector<page_call>{{kK5m1Setup, 0, 0, 0, 0},
                                    {kTextStartup, 0, 0, 0, 0},
                                    {kProbePorts, 0, 0, 0, 0},
                                    {kClearText, 0, 0, 0, 0},
                                    {kPrintRecords, 3, kTitleRecords, 0, 0}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);

  handler(kMenu, 1);
  ASSERT_TRUE(run(kSystemPagesRun));
  EXPECT_EQ(g::r(g::V0), 1u);
  ASSERT_EQ(handler_saw.size(), 1u);
  EXPECT_EQ(handler_saw[0].tick, 1u);
}

TEST_F(PageLoopTest, OneHandlerAFrameAfterTheWaitsInputsAndSoundExchangeUntilOneAnswersNonZero) {
  poke32(kPageState, 1);
  poke32(kTestTick, 0);
  g::wr16(kSoundStatus, 0x0040);
  handler(kMenu, 0, 3);
  handler(kDeviceRunner, 7);
  // The line register: two values below 520 (as 16 bits) before it is reached.
  auto lines = std::make_shared<std::vector<u32>>(std::vector<u32>{0xFFFF0207u, 0x00020000u, 0x00000208u});
  stub(kStableLine, [lines](u32) {
    g::r(g::V0, lines->front());
    if (lines->size() > 1) lines->erase(lines->begin());
  });
  const s32 budget = kq_budget;
  ASSERT_TRUE(run(kSystemPagesRun));
  const s32 spent = budget - kq_budget;

  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFrameEnd, kStableLine, kStableLine, kStableLine, kK8w2Write,  //
                                              kWaitBlankEnd, kReadInputs, kMenu,                             //
                                              kWaitBlankEnd, kReadInputs, kDeviceRunner,                     //
                                              kWaitBlankEnd, kFrameStart}));
  // Each handler saw its frame's tick and the frame word written before it;
  // the sound control follows bit 0x40 of the sound status in each frame.
  EXPECT_EQ(handler_saw, (std::vector<seen>{{1, kSoundFrameCode, 1}, {2, kSoundFrameCode, 3}}));
  EXPECT_EQ(writes_to(kControlRegister), (std::vector<u32>{3, 1}));
  EXPECT_EQ(peek32(kTestTick), 2u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The two busy loops of 327,680 instructions each, and little else.
  EXPECT_GE(spent, 2 * 327680);
  EXPECT_LT(spent, 2 * 327680 + 1000);
}

TEST_F(PageLoopDeathTest, AHandlerWordThatNamesNoCodeStopsAtTheCoresTrap) {
  poke32(kPageState, 2);
  EXPECT_EXIT(run(kSystemPagesRun), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x80200008: jump to an address that is no known instruction");
}

TEST_F(PageLoopTest, MenuMovesChoosesOrDrawsThenRunsTheChipFrameAndAnswersTheLeaveTest) {
  struct menu_case {
    s32 cursor;
    u32 fresh, held;
    s32 after;
    s32 state;  // 1: not chosen
    u32 v0;
  } cases[] = {
      {0, KEY_NEXT, 0, 1, 1, 0},
      {3, KEY_NEXT, 0, 0, 1, 0},
      {0, KEY_PREVIOUS, 0, 3, 1, 0},
      {1, KEY_PREVIOUS, 0, 0, 1, 0},  // down to 0: no wrap yet
      {2, KEY_NEXT | KEY_PREVIOUS, 0, 3, 1, 0},
      {2, KEY_SELECT, 0, 2, 6, 0},
      {3, KEY_NEXT | KEY_SELECT, 0, 0, 2, 0},
      {0, KEY_PREVIOUS | KEY_SELECT, 0, 3, 8, 0},
      {1, KEY_SELECT, KEY_MODIFIER, 1, 1, 1},
      {1, KEY_MODIFIER, KEY_SELECT | KEY_MODIFIER, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPageState, 1);
    poke32(kMenuCursor, u32(c.cursor));
    keys(c.fresh, c.held);
    ASSERT_TRUE(run(kMenu));
    EXPECT_EQ(s32(peek32(kMenuCursor)), c.after) << c.cursor << std::hex << " " << c.fresh;
    EXPECT_EQ(s32(peek32(kPageState)), c.state) << c.cursor << std::hex << " " << c.fresh;
    EXPECT_EQ(g::r(g::V0), c.v0);
    std::vector<u32> expected;
    if (c.state == 1) expected.push_back(kPrintBlinking);
    for (u32 a : {kFrameStart, kFrameEnd, kStableLine, kK8w2Write}) expected.push_back(a);
    EXPECT_EQ(called_addrs(), expected) << c.cursor << std::hex << " " << c.fresh;
    if (c.state == 1) {
      EXPECT_EQ(calls_of({kPrintBlinking}),
                (std::vector<page_call>{{kPrintBlinking, 4, u32(c.after), 0x2000, kMenuRecords}}));
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PageLoopTest, StartersHandOverToTheirRunnersAndRunnersReturnToTheMenuWhenTheirPageEnds) {
  struct handover_case {
    u32 routine, callee, callee_v0;
    s32 state_after;
    bool back_to_menu;
  } cases[] = {
      {0x801114ECu, kDevicePageSetup, 0, 3, false}, {0x80111568u, kPatternStart, 0, 5, false},
      {0x80111518u, kDevicePageStep, 0, -1, false}, {0x80111518u, kDevicePageStep, 0x80000000u, 1, true},
      {0x80111594u, kPatternStep, 0, -1, false},    {0x80111594u, kPatternStep, 2, 1, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPageState, 0xFFFFFFFFu);
    stub_ret(c.callee, c.callee_v0);
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(s32(peek32(kPageState)), c.state_after) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(called_addrs().front(), c.callee);
    EXPECT_EQ(text_calls(), c.back_to_menu ? test_menu_calls() : std::vector<page_call>{}) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
