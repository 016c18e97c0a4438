// Shared view mode: the range test, the unsigned maximum of the player
// times, the link message before the local change, and the two hooks.
#include <gtest/gtest.h>

#include "guest/script_steps/script_steps.h"
#include "guest/testing/routine_test.h"

using namespace script_steps;

namespace {

// Checks a step that takes a mode in A1, offers a message block to the link queue and, if the
// queue accepts it, sets the mode locally with the same stamp. The queue stub supplies the answer
// and reads the block during the call, so the checks do not depend on what that memory holds once
// the step has returned.
class SharedViewModeTest : public GuestRoutineTest {
 protected:
  u8 block_mode = 0;
  u32 block_stamp = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kSetMode);
  }
  // The block holds the mode in its first byte and the stamp in the word at offset 4. The answer
  // is captured by copy because the stub runs after this method has returned.
  void queue_answers(u32 v0) {
    stub(kLinkQueue, [this, v0](u32) {
      block_mode = peek8(g::r(g::A1));
      block_stamp = peek32(g::r(g::A1) + 4);
      g::r(g::V0, v0);
    });
  }
};

}  // namespace

TEST_F(SharedViewModeTest, ModesFromFourUpDoNothing) {
  // 0xFFFFFFFF shows that the range test is unsigned; as a signed -1 it would pass as below 4.
  for (u32 m : {4u, 5u, 0xFFFFFFFFu}) {
    SetUp();
    queue_answers(0);
    g::r(g::A1, m);
    ASSERT_TRUE(run(0x800CB484u));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// In the first two rows a signed comparison would pick 5 over 0x80000000; swapping the times shows
// that either slot can win.
TEST_F(SharedViewModeTest, SendsThenAppliesTheModeWithTheLaterTimeUnsigned) {
  struct Case {
    u32 mode, t0, t1, stamp;
    u32 answer;  // the queue's answer: 0 and up is queued
  } cases[] = {{2, 0x80000000u, 5, 0x80000000u, 0}, {0, 5, 0x80000000u, 0x80000000u, 3}, {3, 9, 7, 9, 0x7FFFFFFFu}};
  for (const auto& c : cases) {
    SetUp();
    queue_answers(c.answer);
    poke32(kPlayerTime0, c.t0);
    poke32(kPlayerTime1, c.t1);
    g::r(g::A1, c.mode);
    ASSERT_TRUE(run(0x800CB484u));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue, kSetMode}));
    const auto q = calls_of(kLinkQueue)[0];
    EXPECT_EQ(q.a[0], kEncodeViewMode);
    EXPECT_EQ(q.a[2], 0u);
    EXPECT_EQ(q.a[3], 0x01000020u);
    EXPECT_EQ(block_mode, c.mode);
    EXPECT_EQ(block_stamp, c.stamp);
    const auto s = calls_of(kSetMode)[0];
    EXPECT_EQ(s.a[0], c.mode);
    EXPECT_EQ(s.a[1], c.stamp);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SharedViewModeTest, RefusedMessageHoldsTheStepAndChangesNothing) {
  // Both answers are negative, and the sign alone refuses the message. V0 = 0 reports the step as
  // not finished.
  for (u32 answer : {0xFFFFFFFFu, 0x80000000u}) {
    SetUp();
    queue_answers(answer);
    g::r(g::A1, 1);
    ASSERT_TRUE(run(0x800CB484u));
    EXPECT_EQ(g::r(g::V0), 0u) << answer;
    EXPECT_EQ(count(kSetMode), 0) << answer;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SharedViewModeTest, HookPassesModeAndStampOnAndTheOtherDoesNothing) {
  g::r(g::A0, 3);
  g::r(g::A1, 0x12345678u);
  ASSERT_TRUE(run(0x800CB464u));
  ASSERT_EQ(count(kSetMode), 1);
  EXPECT_EQ(calls_of(kSetMode)[0].a[0], 3u);
  EXPECT_EQ(calls_of(kSetMode)[0].a[1], 0x12345678u);
  // V0 is preset so that an empty routine can be told from one that returns a value.
  g::r(g::V0, 0x55);
  ASSERT_TRUE(run(0x800CB53Cu));
  EXPECT_EQ(g::r(g::V0), 0x55u);
  EXPECT_EQ(count(kSetMode), 1);
}
