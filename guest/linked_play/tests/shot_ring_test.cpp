#include <vector>

#include "guest/linked_play/linked_play.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace linked_play;

class ShotRingTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kAddPoints);
    stub(kShowBonus);
    poke32(kLocalIndex, 1);
    // Chain 2 -> 100, 5 -> -7, 8 -> 300, then every 4 past 8 -> 4.
    const std::vector<s32> t = {2, 100, 5, -7, 8, 300, 99, 4, -1, 0};
    for (size_t k = 0; k < t.size(); ++k) poke32(kChainBonus + 4 * u32(k), u32(t[k]));
  }
  u32 lookup(s32 n) {
    g::r(g::A0, u32(n));
    EXPECT_TRUE(run(0x800B3100u));
    return g::r(g::V0);
  }
  void step() { ASSERT_TRUE(run(0x800B3490u)); }
  u32 pending() {
    EXPECT_TRUE(run(0x800B3368u));
    return g::r(g::V0);
  }
  void miss() {
    g::r(g::A0, 0x100);  // only the low byte counts
    ASSERT_TRUE(run(0x800B331Cu));
  }
};

TEST_F(ShotRingTest, ChainBonusLookup) {
  const std::vector<std::pair<s32, s32>> cases = {{0, 0},   {1, 0}, {2, 100}, {3, 0},  {5, -7}, {6, 0},
                                                  {8, 300}, {9, 0}, {12, 4},  {16, 4}, {13, 0}, {-3, 0}};
  for (auto [n, v] : cases) EXPECT_EQ(s32(lookup(n)), v) << n;
  // A period of 0: the division's two reports and the program's break 7; no
  // bonus.
  expect_reports(1, 2);
  poke32(kChainBonus + 28, 0);
  EXPECT_EQ(lookup(12), 0u);
}

// A period of 3 that the last key 8 is no multiple of: the lengths 11 and 14
// (8 + 3, 8 + 6) earn it, 9, 10 and 12 (multiples of 3 counted from 0, not
// from the last key) do not.
TEST_F(ShotRingTest, TheRepeatCountsFromTheLastKey) {
  poke32(kChainBonus + 28, 3);
  const std::vector<std::pair<s32, s32>> cases = {{8, 300}, {9, 0}, {10, 0}, {11, 3}, {12, 0}, {14, 3}, {15, 0}};
  for (auto [n, v] : cases) EXPECT_EQ(s32(lookup(n)), v) << n;
}

TEST_F(ShotRingTest, OneOutcomePerFrameAndRefusedWhileFlagged) {
  miss();
  miss();
  EXPECT_EQ(peek32(kRingWrite), 1u);
  const u32 t = pending();  // dropped, but the tag steps
  EXPECT_EQ(t, 0x40u);
  EXPECT_EQ(peek32(kRingWrite), 1u);
  step();
  poke8(kGameFlags, FLAG_NO_SCORE);
  EXPECT_EQ(pending(), 0x80u);
  EXPECT_EQ(peek32(kRingWrite), 1u);
  poke8(kGameFlags, 0);
  EXPECT_EQ(pending(), 0xC0u);
  EXPECT_EQ(peek8(kRing + 1), 0xDF);
  EXPECT_EQ(pending(), 0x00u);  // dropped again; the tag wraps to 0
  EXPECT_EQ(peek32(kRingWrite), 2u);
}

TEST_F(ShotRingTest, PendingEntryHoldsTheReadIndexUntilConfirmedOrExpired) {
  // Frame 1: a pending shot (tag 0x40); frames 2-3: hits queued directly.
  EXPECT_EQ(pending(), 0x40u);
  step();
  poke32(kChain, 1);
  g::r(g::A0, 0xFF);
  ASSERT_TRUE(run(0x800B331Cu));
  step();
  EXPECT_EQ(peek32(kRingRead), 0u);  // held back
  EXPECT_EQ(peek8(kRing), 0x40 | 29);
  // Confirming another tag does nothing; the right tag makes it a hit.
  g::r(g::A0, 0x80);
  ASSERT_TRUE(run(0x800B33D0u));
  EXPECT_EQ(peek8(kRing), 0x40 | 29);
  g::r(g::A0, 0x40);
  ASSERT_TRUE(run(0x800B33D0u));
  EXPECT_EQ(peek8(kRing), 0xFF);
  step();  // chain 2: bonus 100 for this cabinet's record (index 1)
  EXPECT_EQ(peek32(kChain), 2u);
  ASSERT_EQ(count(kAddPoints), 1);
  EXPECT_EQ(calls_of(kAddPoints)[0].a[0], kRecords + kRecordSize);
  EXPECT_EQ(calls_of(kAddPoints)[0].a[1], 100u);
  EXPECT_EQ(calls_of(kShowBonus)[0].a[0], 100u);
  step();  // chain 3: no bonus
  EXPECT_EQ(peek32(kChain), 3u);
  EXPECT_EQ(count(kAddPoints), 1);
  EXPECT_EQ(peek32(kRingRead), 2u);

  // An unconfirmed pending entry is a miss after 31 ring steps.
  EXPECT_EQ(pending(), 0x80u);
  for (int f = 0; f < 30; ++f) step();
  EXPECT_EQ(peek32(kRingRead), 2u);
  step();
  EXPECT_EQ(peek32(kRingRead), 3u);
  EXPECT_EQ(peek32(kChain), 0u);
}

// Both ring indices run over 32 slots: each from 31 to 0 and from 15 to 16.
TEST_F(ShotRingTest, IndicesWrapAtThirtyTwoSlots) {
  poke32(kRingWrite, 31);
  poke32(kRingRead, 31);
  g::r(g::A0, OUT_HIT);
  ASSERT_TRUE(run(0x800B331Cu));
  EXPECT_EQ(peek8(kRing + 31), OUT_HIT);
  EXPECT_EQ(peek32(kRingWrite), 0u);
  step();  // the hit at 31 resolves: chain 1
  EXPECT_EQ(peek32(kChain), 1u);
  EXPECT_EQ(peek32(kRingRead), 0u);

  poke32(kRingRead, 15);
  poke32(kRingWrite, 17);
  poke8(kRing + 15, OUT_HIT);
  step();  // chain 2: bonus 100
  EXPECT_EQ(peek32(kChain), 2u);
  EXPECT_EQ(peek32(kRingRead), 16u);
  EXPECT_EQ(count(kAddPoints), 1);
  poke32(kRingWrite, 15);
  miss();
  EXPECT_EQ(peek8(kRing + 15), OUT_MISS);
  EXPECT_EQ(peek32(kRingWrite), 16u);
}

// Confirming tag 0 over the entries from the read index up to the write
// index, across the wrap (30, 31, 0, 1): the pending entries of tag 0 become
// hits; a miss (0x00, whose tag bits are 0 too), another tag's entry and
// the entries outside the span stay.
TEST_F(ShotRingTest, ConfirmingTagZeroLeavesMissesAndOtherEntries) {
  poke32(kRingRead, 30);
  poke32(kRingWrite, 2);
  const std::vector<std::pair<u32, u8>> before = {{29, 0x05}, {30, 0x05}, {31, OUT_MISS},
                                                  {0, 0x45},  {1, 0x1F},  {2, 0x05}};
  for (auto [k, v] : before) poke8(kRing + k, v);
  g::r(g::A0, 0x100);  // only the low byte counts
  ASSERT_TRUE(run(0x800B33D0u));
  const std::vector<std::pair<u32, u8>> after = {{29, 0x05}, {30, OUT_HIT}, {31, OUT_MISS},
                                                 {0, 0x45},  {1, OUT_HIT},  {2, 0x05}};
  for (auto [k, v] : after) EXPECT_EQ(peek8(kRing + k), v) << k;
}

TEST_F(ShotRingTest, PauseAndComboTimeout) {
  poke32(kComboCountdown, 0);
  poke32(kComboRow, 3);
  poke32(kCombo, 0x85);
  poke16(kPause, 1);
  poke32(kQueuedNow, 1);
  step();
  EXPECT_EQ(peek32(kComboCountdown), 0u);
  EXPECT_EQ(peek32(kQueuedNow), 1u);
  poke16(kPause, 0);
  step();
  EXPECT_EQ(peek32(kComboRow), 0u);
  EXPECT_EQ(peek32(kCombo), 0x80u);
  EXPECT_EQ(peek32(kComboCountdown), 0u);
  EXPECT_EQ(peek32(kQueuedNow), 0u);
  poke32(kComboCountdown, 5);
  poke32(kComboRow, 3);
  step();
  EXPECT_EQ(peek32(kComboCountdown), 4u);
  EXPECT_EQ(peek32(kComboRow), 3u);
}

TEST_F(ShotRingTest, ResetKeepsTagAndShownCombo) {
  for (u32 a : {kComboRow, kCombo, kComboCountdown, kShownSum, kShownCombo, kChain, kRingWrite, kRingRead, kQueuedNow})
    poke32(a, 7);
  for (u32 a : {kOwnEvents, kPeerEvents, kOwnShots, kPeerShots}) poke16(a, 7);
  fill(kRing - 4, 40, 0x5A);
  poke8(kShotTag, 0x80);
  ASSERT_TRUE(run(0x800B3434u));
  for (u32 a : {kComboRow, kCombo, kComboCountdown, kShownSum, kChain, kRingWrite, kRingRead, kQueuedNow})
    EXPECT_EQ(peek32(a), 0u) << std::hex << a;
  for (u32 a : {kOwnEvents, kPeerEvents, kOwnShots, kPeerShots}) EXPECT_EQ(peek16(a), 0u);
  for (u32 k = 0; k < 32; ++k) EXPECT_EQ(peek8(kRing + k), 0);
  EXPECT_EQ(peek8(kRing - 1), 0x5A);
  EXPECT_EQ(peek8(kRing + 32), 0x5A);
  EXPECT_EQ(peek32(kShownCombo), 7u);
  EXPECT_EQ(peek8(kShotTag), 0x80);
}

}  // namespace
