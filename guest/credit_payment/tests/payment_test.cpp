// Paying starts and continues from the two pools, the once-a-frame refresh
// of prices and credit total with its credits-rose flag and its limit of
// 255, and the forced refresh. The pools are modelled by stubs that behave
// like the coin handler's four routines.
#include <gtest/gtest.h>

#include <utility>

#include "guest/credit_payment/credit_payment.h"
#include "guest/testing/routine_test.h"

using namespace credit_payment;

namespace {

class PaymentTest : public GuestRoutineTest {
 protected:
  // (routine, a0) of every use of the pools, in order.
  std::vector<std::pair<u32, s32>> uses;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    uses.clear();
    stub(kCoins, [this](u32) { g::r(g::V0, peek32(kPendingCoins)); });
    stub(kReadCredits, [this](u32) { g::r(g::V0, peek32(kServiceCredits)); });
    stub(kSpendCoins, [this](u32) {
      uses.push_back({kSpendCoins, g::rs(g::A0)});
      poke32(kPendingCoins, peek32(kPendingCoins) - g::r(g::A0));
    });
    stub(kSpendCredits, [this](u32) {
      uses.push_back({kSpendCredits, g::rs(g::A0)});
      const s32 left = s32(peek32(kServiceCredits) - g::r(g::A0));
      poke32(kServiceCredits, u32(left < 0 ? 0 : left));
    });
    poke32(kCoinsUsed, 1000);
    poke32(kCreditsUsed, 2000);
    poke32(kCoinsUsed - 4, 0xC0FFEEu);  // the words around must not move
    poke32(kCreditsUsed + 4, 0xBEEFu);
  }
  void pools(s32 coins, s32 credits) {
    poke32(kPendingCoins, u32(coins));
    poke32(kServiceCredits, u32(credits));
  }
  bool pay(s32 n, s32 order) {
    g::r(g::A0, u32(n));
    g::r(g::A1, u32(order));
    g::r(g::V0, 0x5555u);
    return run(kPayCredits);
  }
  void settings(u8 start, u8 cont, u8 free) {
    poke8(kSettings, start);
    poke8(kSetContinuePrice, cont);
    poke8(kSetFreePlay, free);
  }
  void next_frame() { poke32(kFrameCounter, peek32(kFrameCounter) + 1); }
};

}  // namespace

TEST_F(PaymentTest, PaymentTakesFromThePoolsInTheOrderAsked) {
  struct Case {
    s32 coins, credits, n, order;
    s32 coins_after, credits_after, booked_coins, booked_credits;
    u32 v0;
    std::vector<std::pair<u32, s32>> uses;
  } cases[] = {
      // Coins first, booked.
      {3, 5, 2, 0, 1, 5, 2, 0, 0, {{kSpendCoins, 2}}},
      {2, 5, 2, 0, 0, 5, 2, 0, 0, {{kSpendCoins, 2}}},  // coins just enough
      {1, 5, 2, 0, 0, 4, 1, 1, 0, {{kSpendCoins, 1}, {kSpendCredits, 1}}},
      {1, 5, 2, 1, 0, 4, 1, 1, 0, {{kSpendCoins, 1}, {kSpendCredits, 1}}},
      {1, 2, 3, 1, 0, 0, 1, 2, 0, {{kSpendCoins, 1}, {kSpendCredits, 2}}},  // both pools just enough
      {1, 0, 2, 0, 0, 0, 1, 0, 0xFFFFFFFFu, {{kSpendCoins, 1}, {kSpendCredits, 0}}},
      {0, 1, 3, 1, 0, 0, 0, 1, 0xFFFFFFFFu, {{kSpendCoins, 0}, {kSpendCredits, 1}}},
      // Credits first, unbooked; every order but 0 and 1.
      {1, 5, 2, 2, 1, 3, 0, 0, 0, {{kSpendCredits, 2}}},
      {4, 3, 3, 2, 4, 0, 0, 0, 0, {{kSpendCredits, 3}}},                    // credits just enough
      {2, 1, 3, 2, 0, 0, 0, 0, 0, {{kSpendCredits, 1}, {kSpendCoins, 2}}},  // both pools just enough
      {4, 1, 3, 2, 2, 0, 0, 0, 0, {{kSpendCredits, 1}, {kSpendCoins, 2}}},
      {4, 1, 3, -1, 2, 0, 0, 0, 0, {{kSpendCredits, 1}, {kSpendCoins, 2}}},
      {1, 1, 3, 7, 0, 0, 0, 0, 0xFFFFFFFFu, {{kSpendCredits, 1}, {kSpendCoins, 1}}},
  };
  for (const auto& c : cases) {
    SetUp();
    pools(c.coins, c.credits);
    ASSERT_TRUE(pay(c.n, c.order));
    const std::string at = std::to_string(c.coins) + "," + std::to_string(c.credits) + " pay " + std::to_string(c.n) +
                           " order " + std::to_string(c.order);
    EXPECT_EQ(uses, c.uses) << at;
    EXPECT_EQ(s32(peek32(kPendingCoins)), c.coins_after) << at;
    EXPECT_EQ(s32(peek32(kServiceCredits)), c.credits_after) << at;
    EXPECT_EQ(peek32(kCoinsUsed), 1000u + u32(c.booked_coins)) << at;
    EXPECT_EQ(peek32(kCreditsUsed), 2000u + u32(c.booked_credits)) << at;
    EXPECT_EQ(g::r(g::V0), c.v0) << at;
    EXPECT_EQ(peek32(kCoinsUsed - 4), 0xC0FFEEu);
    EXPECT_EQ(peek32(kCreditsUsed + 4), 0xBEEFu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PaymentTest, NothingToPayChangesNothing) {
  for (s32 n : {0, -1, s32(0x80000000u)}) {
    pools(2, 2);
    ASSERT_TRUE(pay(n, 0));
    EXPECT_TRUE(calls().empty()) << n;
    EXPECT_EQ(g::r(g::V0), 0x5555u);  // left as it was
    EXPECT_EQ(peek32(kCoinsUsed), 1000u);
  }
}

TEST_F(PaymentTest, RefreshSetsPricesFromTheSettings) {
  struct Case {
    u8 start, cont, free;
    u32 start_price, cont_price;
  } cases[] = {{3, 2, 0, 3, 2},     {0, 0, 0, 2, 1}, {9, 10, 0, 9, 1},  {1, 9, 0, 1, 9},
               {255, 200, 0, 2, 1}, {3, 2, 1, 0, 0}, {0, 0, 0x80, 0, 0}};
  for (const auto& c : cases) {
    SetUp();
    settings(c.start, c.cont, c.free);
    poke32(kFrameCounter, 7);
    ASSERT_TRUE(run(kCoinsToCredits));
    EXPECT_EQ(peek32(kStartPrice), c.start_price) << int(c.start) << " " << int(c.free);
    EXPECT_EQ(peek32(kContinuePrice), c.cont_price) << int(c.cont) << " " << int(c.free);
    EXPECT_EQ(peek32(kRefreshFrame), 7u);
    TearDown();
  }
}

TEST_F(PaymentTest, RefreshRunsOnceAFrameAndFlagsARisingTotal) {
  settings(2, 1, 0);
  poke32(kFrameCounter, 100);
  poke32(kRefreshFrame, 99);
  poke32(kCredits, 3);
  pools(2, 2);
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 4u);
  EXPECT_EQ(peek32(kCreditAdded), 1u);

  // A coin in the same frame: the second refresh does nothing.
  pools(3, 2);
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 4u);
  EXPECT_EQ(peek32(kCreditAdded), 1u);

  next_frame();
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 5u);
  EXPECT_EQ(peek32(kCreditAdded), 1u);
  next_frame();
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCreditAdded), 0u);
  // A falling total raises nothing.
  pools(1, 0);
  next_frame();
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 1u);
  EXPECT_EQ(peek32(kCreditAdded), 0u);

  // The forced refresh runs in the same frame and raises no flag.
  pools(6, 3);
  ASSERT_TRUE(run(kForcedRefresh));
  EXPECT_EQ(peek32(kCredits), 9u);
  EXPECT_EQ(peek32(kCreditAdded), 0u);
  EXPECT_EQ(peek32(kRefreshFrame), peek32(kFrameCounter));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PaymentTest, RisingFlagNeedsAnOldTotalBelow256) {
  struct Case {
    u32 old;
    u32 flag;
  } cases[] = {{255, 1}, {256, 0}, {0x80000000u, 0}};  // the last is below any total as a signed word
  for (const auto& c : cases) {
    SetUp();
    settings(2, 1, 0);
    poke32(kFrameCounter, 10);
    poke32(kCredits, c.old);
    pools(250, 10);
    ASSERT_TRUE(run(kCoinsToCredits));
    EXPECT_EQ(peek32(kCreditAdded), c.flag) << c.old;
    EXPECT_EQ(peek32(kCredits), 255u);
    TearDown();
  }
}

TEST_F(PaymentTest, TotalIsHeldAt255ByPayingTheExcessCreditsFirst) {
  settings(2, 1, 0);
  poke32(kFrameCounter, 10);
  poke32(kCredits, 255);
  pools(200, 100);
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 255u);
  EXPECT_EQ(peek32(kCreditAdded), 1u);
  EXPECT_EQ(uses, (std::vector<std::pair<u32, s32>>{{kSpendCredits, 45}}));
  EXPECT_EQ(peek32(kServiceCredits), 55u);
  EXPECT_EQ(peek32(kPendingCoins), 200u);
  EXPECT_EQ(peek32(kCoinsUsed), 1000u);  // unbooked
  EXPECT_EQ(peek32(kCreditsUsed), 2000u);

  // At 255 a further coin with no credits left is taken back at once.
  uses.clear();
  pools(256, 0);
  next_frame();
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 255u);
  EXPECT_EQ(peek32(kCreditAdded), 1u);
  EXPECT_EQ(uses, (std::vector<std::pair<u32, s32>>{{kSpendCredits, 0}, {kSpendCoins, 1}}));
  EXPECT_EQ(peek32(kPendingCoins), 255u);

  // A negative sum shows as 0.
  pools(-5, 2);
  next_frame();
  ASSERT_TRUE(run(kCoinsToCredits));
  EXPECT_EQ(peek32(kCredits), 0u);
}

TEST_F(PaymentTest, EmptyRoutineReturnsAtOnce) {
  g::r(g::V0, 0x1234u);
  ASSERT_TRUE(run(kEmpty));
  EXPECT_EQ(g::r(g::V0), 0x1234u);
  EXPECT_TRUE(calls().empty());
}
