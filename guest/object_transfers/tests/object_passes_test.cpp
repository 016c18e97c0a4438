// The id table and the three senders against a small synthetic pool: which
// records enter the table, the overflow message, the encoders chosen by state
// class, retries on a full queue, the pause, and the player block's layout.
#include <gtest/gtest.h>

#include <map>

#include "guest/object_pool/object_pool.h"
#include "guest/object_transfers/object_transfers.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace object_transfers;

namespace {

u32 rec(u32 i) { return object_pool::kPool + object_pool::kRecordSize * i; }
u32 body(u32 i) { return rec(i) + 0x18; }

class ObjectPassesTest : public GuestRoutineTest {
 protected:
  std::map<u32, u32> bodies;                // id -> block address
  std::vector<s32> answers;                 // queue answers in order; the last repeats
  std::vector<std::pair<u32, u32>> queued;  // encoder, argument
  std::vector<u16> block;                   // the player block as the encoder saw it

  void SetUp() override {
    GuestRoutineTest::SetUp();
    bodies.clear();
    answers = {0};
    queued.clear();
    stub(prog::kFindBody, [this](u32) {
      const u32 id = g::r(g::A0);
      auto it = bodies.find(id);
      g::r(g::V0, it == bodies.end() ? 0xFFFFFFFFu : it->second);
    });
    stub(prog::kLinkQueue, [this](u32) {
      EXPECT_EQ(g::r(g::A2), 0u);
      EXPECT_EQ(g::r(g::A3), kQueueFlags);
      queued.push_back({g::r(g::A0), g::r(g::A1)});
      const size_t k = std::min(queued.size() - 1, answers.size() - 1);
      if (g::r(g::A0) == kEncPlayers) {
        block.clear();
        for (u32 o = 0; o < 56; o += 2) block.push_back(g::rd16(g::r(g::A1) + o));
      }
      g::r(g::V0, u32(answers[k]));
    });
    stub(kWindowAttr);
    stub(kWindowPrint);
  }
  // Links records in the order given as the active list.
  void chain(const std::vector<u32>& order) {
    poke16(object_pool::kActiveHead, order.empty() ? 0xFFFF : u16(order[0]));
    for (size_t k = 0; k < order.size(); ++k)
      poke16(rec(order[k]) + 6, k + 1 < order.size() ? u16(order[k + 1]) : 0xFFFF);
  }
  void object(u32 i, u16 flags8, u32 flags18, u16 id) {
    poke16(rec(i) + 8, flags8);
    poke32(rec(i) + 0x18, flags18);
    poke16(rec(i) + 0x9A, id);
    bodies[id] = body(i);
  }
  void table(const std::vector<u16>& ids) {
    for (size_t k = 0; k < ids.size(); ++k) poke16(kIdTable + 2 * u32(k), ids[k]);
    poke32(kIdCount, u32(ids.size()));
    poke32(kIdPos, 0);
  }
};

}  // namespace

TEST_F(ObjectPassesTest, TableTakesLiveObjectsNotHeldOutInListOrder) {
  poke16(player_record::kRecords + PR_NODE_ID, 0x1357);
  poke16(player_record::kRecords + player_record::kRecordSize + PR_NODE_ID, 0x2468);
  poke32(kIdPos, 9);
  poke32(kPassPause, 9);
  object(5, 0x0001, 0x00000010, 0x0105);
  object(2, 0x8001, 0x00000000, 0x0102);  // bit 15: not live
  object(7, 0x0000, 0x00000000, 0x0107);  // bit 0 clear
  object(3, 0x0003, 0x80000000, 0x0103);  // held out
  object(9, 0x7FFF, 0x7FFFFFFF, 0x0109);  // every flag bit but 15: live
  chain({5, 2, 7, 3, 9});
  poke16(kIdTable + 4, 0xEEEE);
  ASSERT_TRUE(run(kFillIds));
  EXPECT_EQ(peek32(kIdCount), 2u);
  EXPECT_EQ(peek16(kIdTable), 0x0105);
  EXPECT_EQ(peek16(kIdTable + 2), 0x0109);
  EXPECT_EQ(peek16(kIdTable + 4), 0xEEEE);
  EXPECT_EQ(peek32(kIdPos), 0u);
  EXPECT_EQ(peek32(kPassPause), 0u);
  EXPECT_EQ(peek16(kStartKeys), 0x1357);
  EXPECT_EQ(peek16(kSaved35C1), 0x2468);
  EXPECT_EQ(count(kWindowPrint), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The table's walk with a next index on both sides of the pool's end, after a
// live record and after one that is not live: the pool's last record, live,
// enters the table; an index past the pool, or below 0 other than -1, ends
// the walk as the end marker does, though the record past the pool is live.
TEST_F(ObjectPassesTest, TableWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const u16 first_flags : {u16(0x0001), u16(0x8001)}) {
      SCOPED_TRACE(testing::Message() << e.index << " " << first_flags);
      SetUp();
      object(5, first_flags, 0x00000010, 0x0105);
      object(399, 0x0001, 0x00000010, 0x0399);
      chain({5, 399});
      pool_bounds::copy_record(399, 400);
      poke16(rec(5) + object_pool::REC_NEXT, u16(e.index));
      ASSERT_TRUE(run(kFillIds));
      const u32 first = first_flags == 1 ? 1u : 0u;
      EXPECT_EQ(peek32(kIdCount), first + (e.in_pool ? 1u : 0u));
      if (e.in_pool) {
        EXPECT_EQ(peek16(kIdTable + 2 * first), 0x0399);
      }
      TearDown();
    }
  }
}

TEST_F(ObjectPassesTest, TableStopsAtCapacityWithTheOverflowMessage) {
  // 128 live objects, then one held out: the held-out one still reports.
  std::vector<u32> order;
  for (u32 i = 0; i < 129; ++i) {
    object(i, 1, i == 128 ? 0x80000000u : 0u, u16(0x4000 + i));
    order.push_back(i);
  }
  chain(order);
  ASSERT_TRUE(run(kFillIds));
  EXPECT_EQ(peek32(kIdCount), 128u);
  EXPECT_EQ(peek16(kIdTable + 2 * 127), 0x407F);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kWindowAttr, kWindowPrint, kWindowAttr}));
  EXPECT_EQ(calls()[0].a[0], 0xD000u);
  EXPECT_EQ(calls()[1].a[0], kOverflowText);
  EXPECT_EQ(calls()[2].a[0], 0xF000u);
}

TEST_F(ObjectPassesTest, StatePassPicksTheEncoderByClassAndPausesAfterABurst) {
  object(1, 1, 0x00800030, 0x11);               // class 2 (bit 23 first)
  object(2, 1, 0x00000020, 0x12);               // class 0
  object(3, 1, 0x00000030, 0x13);               // class 1
  object(4, 1, 0x00000010, 0x14);               // class 3
  object(5, 1, 0x00080010, 0x15);               // class 3, not sent
  table({0x11, 0x77, 0x12, 0x13, 0x14, 0x15});  // 0x77 is gone
  poke32(kSendState, 4);
  ASSERT_TRUE(run(kStatePass));
  EXPECT_EQ(queued,
            (std::vector<std::pair<u32, u32>>{{kEncClass2, body(1)}, {kEncClass0, body(2)}, {kEncClass1, body(3)}}));
  EXPECT_EQ(peek32(kIdPos), 4u);
  EXPECT_EQ(peek32(kPassPause), 1u);
  ASSERT_TRUE(run(kStatePass));  // the pause call
  EXPECT_EQ(queued.size(), 3u);
  EXPECT_EQ(peek32(kPassPause), 0u);
  ASSERT_TRUE(run(kStatePass));
  EXPECT_EQ(queued.back(), (std::pair<u32, u32>{kEncClass3, body(4)}));
  EXPECT_EQ(queued.size(), 4u);
  EXPECT_EQ(peek32(kIdPos), 0u);
  EXPECT_EQ(peek32(kSendState), 5u);
}

// The end test after the fourth pass: a table the four passes use up ends the
// call with the state moved on and the position rewound, as the test before
// a pass does; one id more leaves both for the next call.
TEST_F(ObjectPassesTest, StatePassEndsAfterItsFourthPassWhenTheTableIsUsedUp) {
  for (const bool one_more : {false, true}) {
    SetUp();
    object(1, 1, 0x00800030, 0x11);                   // class 2
    std::vector<u16> ids = {0x77, 0x78, 0x79, 0x11};  // three ids no object carries
    if (one_more) ids.push_back(0x7A);
    table(ids);
    poke32(kSendState, 4);
    ASSERT_TRUE(run(kStatePass));
    EXPECT_EQ(queued, (std::vector<std::pair<u32, u32>>{{kEncClass2, body(1)}})) << one_more;
    EXPECT_EQ(count(prog::kFindBody), 4) << one_more;
    EXPECT_EQ(peek32(kIdPos), one_more ? 4u : 0u) << one_more;
    EXPECT_EQ(peek32(kSendState), one_more ? 4u : 5u) << one_more;
    EXPECT_EQ(peek32(kPassPause), 1u) << one_more;
    TearDown();
  }
}

TEST_F(ObjectPassesTest, PassesRetryTheSameObjectWhileTheQueueRefuses) {
  object(1, 1, 0x00000030, 0x21);
  poke32(rec(1) + 0x134, 1);
  table({0x21});
  answers = {-1};
  for (u32 pass : {kStatePass, kExtraPass}) {
    queued.clear();
    poke32(kSendState, 2);
    ASSERT_TRUE(run(pass));
    EXPECT_EQ(queued.size(), 4u);
    EXPECT_EQ(count(prog::kFindBody), pass == kStatePass ? 4 : 8);
    EXPECT_EQ(peek32(kIdPos), 0u);
    EXPECT_EQ(peek32(kPassPause), 0u);
    EXPECT_EQ(peek32(kSendState), 2u);
  }
  // An empty table finishes at once; only the state pass rewinds.
  table({});
  poke32(kIdPos, 3);
  poke32(kSendState, 0);
  ASSERT_TRUE(run(kExtraPass));
  EXPECT_EQ(peek32(kSendState), 1u);
  EXPECT_EQ(peek32(kIdPos), 3u);
  ASSERT_TRUE(run(kStatePass));
  EXPECT_EQ(peek32(kSendState), 2u);
  EXPECT_EQ(peek32(kIdPos), 0u);
}

TEST_F(ObjectPassesTest, ExtraPassSendsMovingKindsWithExtraState) {
  object(1, 1, 0x00800000, 0x31);  // class 2, +0x134 and +0x138 zero
  object(2, 1, 0x00000030, 0x32);  // class 1 with +0x138
  poke32(rec(2) + 0x138, 5);
  object(3, 1, 0x00000000, 0x33);  // class 0 with extra words: no message
  poke32(rec(3) + 0x134, 5);
  object(4, 1, 0x00800000, 0x34);  // class 2 with +0x134
  poke32(rec(4) + 0x134, 5);
  table({0x31, 0x32, 0x33, 0x34});
  poke32(kSendState, 7);
  ASSERT_TRUE(run(kExtraPass));
  EXPECT_EQ(queued, (std::vector<std::pair<u32, u32>>{{kEncExtra, body(2)}, {kEncExtra, body(4)}}));
  EXPECT_EQ(peek32(kIdPos), 4u);
  EXPECT_EQ(peek32(kSendState), 8u);
}

TEST_F(ObjectPassesTest, PlayerBlockCarriesBothRecordsAndTheLocalWords) {
  for (u32 k = 0; k < 2; ++k) {
    const u32 r = player_record::kRecords + player_record::kRecordSize * k;
    poke16(r + PR_NODE_ID, u16(0xA000 + k));
    poke32(r + PR_FLAGS, 0xB0B0B0B0u + k);
    poke32(r + PR_STATE, k == 1 ? 1u : 8u);
    poke16(r + PR_TRACK_POS, u16(0xC000 + k));
    poke16(r + PR_MARK_A, u16(0xD000 + k));
    poke16(r + PR_MARK_B, u16(0xE000 + k));
    poke8(r + PR_PROGRESS, u8(0x60 + k));
    poke32(r + PR_TIME_A, 0x39000000u + k);
    poke32(r + PR_TIME_B, 0x39400000u + k);
    poke32(r + PR_SEG_FRAMES, 0x39800000u + k);
  }
  poke16(kStartKeys, 0x5A00);
  poke16(kSaved35C1, 0x5A01);
  poke32(player_record::kLocalIndex, 1);
  poke32(kSendState, 3);
  ASSERT_TRUE(run(kPlayerBlock));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].second, kStackTop - 80 + 16);
  const std::vector<u16> want0 = {0xA000, 0x5A00, 0xB0B0, 0xB0B0, 0xC000, 0xD000, 0xE000,
                                  0x6000, 0x3900, 0x0001, 0x3940, 0x0001, 0x3980, 0x0000};
  const std::vector<u16> want1 = {0xA001, 0x5A01, 0xB0B0, 0xB0B1, 0xFFFE, 0xD001, 0xE001,
                                  0x6100, 0x3900, 0x0001, 0x3940, 0x0001, 0x3980, 0x0001};
  for (size_t k = 0; k < 14; ++k) {
    if (k == 7) {
      EXPECT_EQ(block[k] >> 8, want0[k] >> 8);
      EXPECT_EQ(block[14 + k] >> 8, want1[k] >> 8);
      continue;
    }
    EXPECT_EQ(block[k], want0[k]) << k;
    EXPECT_EQ(block[14 + k], want1[k]) << k;
  }
  EXPECT_EQ(peek32(kSendState), 4u);
  answers = {-3};
  ASSERT_TRUE(run(kPlayerBlock));
  EXPECT_EQ(peek32(kSendState), 4u);
}
