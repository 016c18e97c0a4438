// The page dispatcher: the current page's handler from the table, then the
// idle counter cleared by a step or confirm switch, else counted (wrapping).
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

TEST_F(PageTest, DispatcherRunsThePageThenStepsTheIdleCounter) {
  struct Case {
    u16 repeat, idle, after;
  } cases[] = {
      {0, 5, 6}, {0, 0xFFFF, 0}, {0x1000, 9, 0}, {0x2000, 9, 0}, {0x0200, 9, 0}, {0x4000, 9, 10},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPageTable + 4 * 3, 0x80123450u);
    poke32(kPageTable + 4 * 4, 0x80123460u);
    u16 idle_seen = 0xABCD;
    stub(0x80123460u, [&](u32) { idle_seen = peek16(kIdle); });
    stub(0x80123450u);
    poke16(kTestPage, 4);
    keys(c.repeat, 0, c.idle);
    ASSERT_TRUE(run(0x8000FE58u));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{0x80123460u}));
    EXPECT_EQ(idle_seen, c.idle);  // the page ran before the step
    EXPECT_EQ(peek16(kIdle), c.after) << std::hex << c.repeat;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // The switch word is read when the page has returned: a page that changes
  // it decides the step.
  for (const auto& c : {Case{0x2000, 9, 10}, Case{0, 9, 0}}) {
    SetUp();
    poke32(kPageTable + 4 * 4, 0x80123460u);
    const u16 written = c.repeat == 0 ? 0x0200 : 0;
    stub(0x80123460u, [written](u32) { g::wr16(kSwitchRepeat, written); });
    poke16(kTestPage, 4);
    keys(c.repeat, 0, c.idle);
    ASSERT_TRUE(run(0x8000FE58u));
    EXPECT_EQ(peek16(kIdle), c.after) << std::hex << c.repeat;
    TearDown();
  }
}
