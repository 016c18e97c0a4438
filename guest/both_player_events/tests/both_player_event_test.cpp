// The two-player offer of event 0x67: player 0 then player 1, each offered
// whatever the first gave, v0 the second offer's result.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"

namespace {

class BothPlayerEventTest : public GuestRoutineTest {};

TEST_F(BothPlayerEventTest, OffersBothInOrder) {
  struct Case {
    u32 first, second;
  } cases[] = {{1, 1}, {0, 0}, {1, 0}, {0, 1}};
  for (const auto& c : cases) {
    SetUp();
    stub_seq(0x800E9EDCu, {c.first, c.second});
    const u32 sp = g::r(g::SP);
    ASSERT_TRUE(run(0x800E4220u));
    const auto offers = calls_of(0x800E9EDCu);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].a[0], 0u);
    EXPECT_EQ(offers[1].a[0], 1u);
    EXPECT_EQ(g::r(g::V0), c.second);
    EXPECT_EQ(g::r(g::SP), sp);
    TearDown();
  }
}

}  // namespace
