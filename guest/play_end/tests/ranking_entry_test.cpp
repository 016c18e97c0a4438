// The end-of-game ranking entry: the entry built from the player record or
// from both slots, the table chosen, the name entry started on a place, the
// mode selected, and the records and link modes that make no entry.
#include <gtest/gtest.h>

#include <array>

#include "guest/play_end/play_end.h"
#include "guest/testing/routine_test.h"

using namespace play_end;

namespace {

// Runs the ranking entry with its three callees stubbed, so a test sees the arguments they get and
// the words left in memory. The row loops call SetUp and TearDown again on the same object, which
// is why SetUp also resets entries and place, and why a test sets its own values after SetUp.
class RankingEntryTest : public GuestRoutineTest {
 protected:
  std::vector<std::array<u8, 20>> entries;  // the entry as the insertion saw it
  u32 place = 21;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    entries.clear();
    place = 21;
    // The entry is built in stack memory, so its 20 bytes are copied while the call is in
    // progress. V0 then hands the chosen place back to the routine.
    stub(kRankInsert, [this](u32) {
      std::array<u8, 20> e;
      for (u32 k = 0; k < 20; ++k) e[k] = g::rd8(g::r(g::A0) + k);
      entries.push_back(e);
      g::r(g::V0, place);
    });
    stub(kNameEntrySet);
    stub(kSequenceParams);
    // Start values that differ from what the routine writes, so a word left alone can be told from
    // one set: the mode goes to 17 or 23, the name entry word to 0 or 1, the timer to 0.
    poke32(kTopMode, 16);
    poke32(kNameEntry, 0x77);
    poke32(kStateTimer, 0x55);
    poke32(kSlotTime0, 600);
    poke32(kSlotTime1, 1200);
    poke32(kSlotScore0, 1000);
    poke32(kSlotScore1, 234);
    // Differs from the slots' sum, 1000 + 234 = 1234, so the score shows which source was read.
    poke32(record(0) + PR_SCORE, 4321);
    // Stale bytes where the entry is built.
    fill(kStackTop - 128, 128, 0xA5);
  }
  static u32 be32(const std::array<u8, 20>& e, int at) {
    return u32(e[at]) << 24 | u32(e[at + 1]) << 16 | u32(e[at + 2]) << 8 | e[at + 3];
  }
};

}  // namespace

TEST_F(RankingEntryTest, EntryComesFromTheRecordOrFromBothSlots) {
  struct row {
    u32 mode;
    u32 flags;
    u16 result, result0, result1;
    s32 time0, time1;
    u32 table, score, time;
    u8 bits;
  };
  // Mode 1 takes score and result from the record, and kSecondSetBit picks the slot's time; modes
  // 2 and 3 add the slot scores and take the larger time. The time is frames x 100 / 60: 59 gives
  // 5900 / 60 = 98. With 0x1000 and 0x2000 both clear, slot 0's result (or the record's) gives
  // 0x21 and slot 1's 0x11; both together add up to 0x32.
  const row rows[] = {
      {1, 0, 0x0000, 0, 0, 600, 1200, 0, 4321, 1000, 0x21},
      {1, kSecondSetBit, 0x0FFF, 0, 0, 600, 1200, 0, 4321, 2000, 0x21},  // slot 1's time
      {1, 0, 0x1000, 0, 0, 59, 0, 0, 4321, 98, 0x00},
      {1, 0, 0x2000, 0x3000, 0x3000, 359999, 0, 0, 4321, 599998, 0x00},
      {2, kSecondSetBit, 0x3000, 0, 0, 600, 1200, 1, 1234, 2000, 0x32},  // the larger time
      {2, 0, 0, 0x1000, 0, 900, 300, 1, 1234, 1500, 0x11},
      {2, 0, 0, 0, 0x2000, -5, -10, 1, 1234, u32(-8), 0x21},  // signed, toward zero
      {2, 0, 0, 0, 0, -60, 120, 1, 1234, 200, 0x32},          // signed: 120 above -60
      {2, 0, 0, 0x3000, 0x1000, 0, 0, 1, 1234, 0, 0x00},
      {3, 0, 0, 0x0FFF, 0xCFFF, 0, 0, 1, 1234, 0, 0x32},
      // 0x7FFFFFFF x 100 = 50 x 2^32 - 100: the 32-bit product is -100, and -100 / 60 = -1.
      {1, 0, 0, 0, 0, 0x7FFFFFFF, 0, 0, 4321, 0xFFFFFFFFu, 0x21},
  };
  for (const row& r : rows) {
    SetUp();
    const u32 rec = record(0);
    poke32(kLinkMode, r.mode);
    poke32(rec + PR_FLAGS, r.flags);
    poke16(rec + PR_RESULT, r.result);
    poke16(kSlotResult0, r.result0);
    poke16(kSlotResult1, r.result1);
    poke32(kSlotTime0, u32(r.time0));
    poke32(kSlotTime1, u32(r.time1));
    g::r(g::A0, rec);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x6060);
    // The counters are running totals, so each row compares differences.
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kRankingEntry));
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.time0 << " " << r.result);
    // The time's division by 60 (its product by 100 is shifts and adds).
    EXPECT_EQ(kq_n_divides - divides, 1u);
    EXPECT_EQ(kq_n_mults - mults, 0u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(calls_of(kRankInsert)[0].a[1], r.table);
    const auto& e = entries[0];
    // The stack was filled with 0xA5, so zeros here and in bytes 17 to 19 must have been written
    // by the routine.
    EXPECT_EQ(be32(e, 0), 0u);
    EXPECT_EQ(be32(e, 4), 0u);
    EXPECT_EQ(be32(e, 8), r.score);
    EXPECT_EQ(be32(e, 12), r.time);
    EXPECT_EQ(e[16], r.bits);
    EXPECT_EQ(e[17] | e[18] | e[19], 0);
    EXPECT_EQ(peek32(kStateTimer), 0x55u);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x6060u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(RankingEntryTest, PlaceStartsTheNameEntryElseTheWordScreen) {
  struct row {
    u32 mode, place;
    bool ranks;
  };
  // Both ends of the ranking range, 1 and 20, and the values just outside it. 0xFFFFFFFF must fail
  // too, whether taken as -1 or as a huge place.
  const row rows[] = {{1, 1, true},   {1, 20, true}, {2, 7, true},
                      {1, 21, false}, {2, 0, false}, {2, 0xFFFFFFFFu, false}};
  for (const row& r : rows) {
    SetUp();
    place = r.place;
    poke32(kLinkMode, r.mode);
    g::r(g::A0, record(0));
    ASSERT_TRUE(run(kRankingEntry));
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.place);
    if (r.ranks) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kRankInsert, kNameEntrySet, kSequenceParams}));
      const u32 table = r.mode != 1 ? 1u : 0u;
      EXPECT_EQ(calls_of(kNameEntrySet)[0].a[0], table);
      EXPECT_EQ(calls_of(kNameEntrySet)[0].a[1], r.place);
      EXPECT_EQ(calls_of(kSequenceParams)[0].a[0], table);
      EXPECT_EQ(calls_of(kSequenceParams)[0].a[1], r.place);
      EXPECT_EQ(peek32(kTopMode), 23u);
      EXPECT_EQ(peek32(kNameEntry), 1u);
    } else {
      EXPECT_EQ(called_addrs(), std::vector<u32>{kRankInsert});
      EXPECT_EQ(peek32(kTopMode), 17u);
      EXPECT_EQ(peek32(kNameEntry), 0u);
    }
    TearDown();
  }
}

TEST_F(RankingEntryTest, NameEntryCallsReadTheLinkModeAgain) {
  place = 3;
  poke32(kLinkMode, 2);
  // Changes the link mode between the two name entry calls: the first still gets table 1 from mode
  // 2, the second must get table 0 from mode 1, with place 3 unchanged.
  stub(kNameEntrySet, [](u32) { g::wr32(kLinkMode, 1); });
  g::r(g::A0, record(0));
  ASSERT_TRUE(run(kRankingEntry));
  EXPECT_EQ(calls_of(kRankInsert)[0].a[1], 1u);
  EXPECT_EQ(calls_of(kNameEntrySet)[0].a[0], 1u);
  EXPECT_EQ(calls_of(kSequenceParams)[0].a[0], 0u);
  EXPECT_EQ(calls_of(kSequenceParams)[0].a[1], 3u);
}

TEST_F(RankingEntryTest, RecordOneOrNoLinkModeMakesNoEntry) {
  struct row {
    u32 rec, flags, mode;
    u32 counter;
  };
  // The side bit alone ends the call, even on record 0's address, and leaves the timer at 0x55.
  // Without it, link mode 0 makes no entry but clears the timer.
  const row rows[] = {
      {record(1), kSideBit, 1, 0x55},
      {record(1), kSideBit, 0, 0x55},
      {record(0), kSideBit | kSecondSetBit, 2, 0x55},
      {record(0), 0, 0, 0},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(r.rec + PR_FLAGS, r.flags);
    poke32(kLinkMode, r.mode);
    g::r(g::A0, r.rec);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kRankingEntry));
    EXPECT_EQ(kq_n_divides - divides, 0u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kTopMode), 16u);
    EXPECT_EQ(peek32(kNameEntry), 0x77u);
    EXPECT_EQ(peek32(kStateTimer), r.counter);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
