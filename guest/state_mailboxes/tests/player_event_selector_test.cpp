// The selector word names the players whose event test runs: 3 player 0,
// 4 player 1, 2 both in the order 0, 1; v0 is the last test's result or
// the last constant compared.
#include <gtest/gtest.h>

#include "guest/state_mailboxes/state_mailboxes.h"
#include "guest/testing/routine_test.h"

using namespace state_mailboxes;

namespace {

using PlayerEventSelectorTest = GuestRoutineTest;

constexpr u32 kRec = 0x802F4DB0u + 696u * 3u;

TEST_F(PlayerEventSelectorTest, TheSelectorChoosesThePlayersTested) {
  struct row {
    s32 selector;
    std::vector<u32> players;
    u32 v0;
  };
  // Player 0's test answers 1, player 1's 0x20 (distinct results).
  const row rows[] = {
      {3, {0}, 1}, {4, {1}, 0x20}, {2, {0, 1}, 0x20},  // v0 from player 1 though player 0 raised it
      {0, {}, 2},  {1, {}, 2},     {-1, {}, 2},       {-0x10000, {}, 2}, {5, {}, 4}, {0x7FFFFFFF, {}, 4},
  };
  for (const auto& c : rows) {
    SetUp();
    poke32(kRec + PLAYER_CHOICE, u32(c.selector));
    stub(kOfferEvent67, [](u32) { g::r(g::V0, g::r(g::A0) == 0 ? 1u : 0x20u); });
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x800F4D00u));
    std::vector<u32> seen;
    for (const auto& k : calls_of(kOfferEvent67)) seen.push_back(k.a[0]);
    EXPECT_EQ(seen, c.players) << c.selector;
    EXPECT_EQ(g::r(g::V0), c.v0) << c.selector;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
