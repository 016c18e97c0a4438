// Driving the ranking display: the setter, the start (once), the poll, the
// end and the status row.
#include <gtest/gtest.h>

#include "guest/ranking_display/tests/display_test.h"
#include "guest/testing/pool_bounds.h"

using namespace ranking_display;

namespace {
// Guest entry addresses, run directly with arguments poked into the argument registers and results
// read back from guest memory, v0 and the call log.
constexpr u32 kSet = 0x80025434u, kStart = 0x80025444u, kPoll = 0x800255CCu, kEnd = 0x800255A0u,
              kStatusRow = 0x80024840u;
}

// Logs the routines the start, poll and end call, so a test can compare the whole ordered call
// list; the vertical scroll, light and model calls are already logged by the base fixture.
class DisplayControlTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    for (u32 a : {rankings::kClearReceived, kDisplayBits, kRasterSplit, kBackdrop, kXScrollWord, kSetTextMode,
                  kDisplayReset, kPoolReset, kPoolPass})
      logged(a);
  }
};

TEST_F(DisplayControlTest, StartSetsUpTheScreenAndTheDirectorOnce) {
  // A phase other than 0 beforehand, so that the 0 checked below must have been written by the
  // start.
  poke32(kPhase, 3);
  // The allocator answers 11, which makes the director land on the fixture's zeroed `rec`.
  stub_ret(kPoolAlloc, u32(kIndex));
  g::r(g::A0, 1);
  g::r(g::A1, 17);
  ASSERT_TRUE(run(kSet));
  EXPECT_EQ(peek32(kShown), 1u);
  EXPECT_EQ(peek32(kHighlight), 17u);
  ASSERT_TRUE(run(kStart));
  // The clear's arguments are copied from the log itself, so only its place in the order is
  // checked; the same goes for entries 71 and 74. The indices follow from the list: 6 calls, 64
  // blanked rows (6 to 69), the text mode at 70, then the reset at 71.
  std::vector<logged_call> want = {{rankings::kClearReceived, log[0].a}, {kDisplayBits, {0, 0, 0, 0}},
                                   {kRasterSplit, {u32(-1), 0, 0, 0}},   {kBackdrop, {0, 0, 0, 0}},
                                   {kXScrollWord, {0, 0, 0, 0}},         {kYScrollWord, {0, 0, 0, 0}}};
  for (s32 r = 63; r >= 0; --r) want.push_back(blank_row(r));
  want.push_back({kSetTextMode, {0x17, 0, 0, 0}});
  want.push_back({kDisplayReset, log[71].a});
  want.push_back(rotation());
  want.push_back(model(0x0D97, 0, 0, u32(-256)));
  want.push_back({kPoolReset, log[74].a});
  EXPECT_EQ(log, want);
  EXPECT_EQ(peek32(kRunning), 1u);
  EXPECT_EQ(peek32(kPhase), 0u);
  EXPECT_EQ(peek32(rec), kDirector);
  EXPECT_EQ(peek16(rec + REC_INDEX), u16(kIndex));
  log.clear();
  ASSERT_TRUE(run(kStart));  // running: nothing
  EXPECT_TRUE(log.empty());
  // The count survives `log.clear()`, so 1 covers both starts: the second one allocated no further
  // director.
  EXPECT_EQ(count(kPoolAlloc), 1);
}

// The allocator's answer for the director on both sides of the pool's end:
// the pool's last record becomes the director; an answer past the pool, or
// below 0 other than -1, is a full pool and nothing is written there.
TEST_F(DisplayControlTest, DirectorIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    // Each edge needs a fresh set-up, since a start leaves the running word at 1 and the next
    // start would then return without allocating.
    SetUp();
    poke32(kPhase, 3);
    stub_ret(kPoolAlloc, u32(s32(e.index)));
    pool_bounds::fill_past_pool();
    // Marks the last record and the one at -2 with a known pattern, so that a write to either
    // shows up below.
    fill(record(399), kRecordSize, 0x44);
    fill(record(-2), kRecordSize, 0x44);
    ASSERT_TRUE(run(kStart));
    EXPECT_EQ(peek32(record(399)), e.in_pool ? kDirector : 0x44444444u);
    EXPECT_EQ(peek32(record(-2)), 0x44444444u);
    for (u32 o = 0; o < kRecordSize; o += 4) ASSERT_EQ(peek32(record(400) + o), 0x01010101u);
    TearDown();
  }
}

TEST_F(DisplayControlTest, PollRunsThePassOnlyWhileRunningAndEndStopsIt) {
  // When not running, v0 is -1 and no pass is made. When running, one pass is made and v0 is 1 at
  // phase 3, 0 at phases 0 and 2.
  struct Case {
    u32 running;
    s32 phase;
    u32 v0;
    int passes;
  } cases[] = {{0, 3, 0xFFFFFFFFu, 0}, {1, 0, 0, 1}, {1, 2, 0, 1}, {1, 3, 1, 1}};
  for (const auto& c : cases) {
    log.clear();
    poke32(kRunning, c.running);
    poke32(kPhase, u32(c.phase));
    ASSERT_TRUE(run(kPoll));
    EXPECT_EQ(g::r(g::V0), c.v0);
    EXPECT_EQ(int(log_of(kPoolPass).size()), c.passes);
  }
  log.clear();
  ASSERT_TRUE(run(kEnd));
  EXPECT_EQ(peek32(kRunning), 0u);
  EXPECT_EQ(peek32(kPhase), 3u);
  EXPECT_EQ(log, (std::vector<logged_call>{{kXScrollWord, {0, 0, 0, 0}}, {kYScrollWord, {0, 0, 0, 0}}}));
}

// The row is the scroll in 16-unit text rows plus 28, wrapped to the 64-row layer: 480 gives 30 +
// 28 = 58, and -80 gives -5 + 28 = 23. Below phase 2 the answer is -1; the phase of -1 shows that
// the comparison is signed.
TEST_F(DisplayControlTest, StatusRowFollowsTheWindowFromPhaseTwo) {
  struct Case {
    s32 phase, scroll;
    u32 row;
  } cases[] = {{1, 480, 0xFFFFFFFFu}, {-1, 0, 0xFFFFFFFFu}, {2, -80, 23}, {2, 480, 58}, {3, 1520, 59}, {2, 0x3FF, 27}};
  for (const auto& c : cases) {
    poke32(kPhase, u32(c.phase));
    poke32(kScroll, u32(c.scroll));
    ASSERT_TRUE(run(kStatusRow));
    EXPECT_EQ(g::r(g::V0), c.row) << c.phase << " " << c.scroll;
  }
}
