// The chain spawner: its previous position, and the one-time chain of
// followers (count, list order, followed records, partners, the fields each
// follower starts with, a failed allocation, when the spawn runs).
#include "guest/carrier_placed_objects/tests/carrier_test.h"
#include "guest/testing/stale_records.h"
#include "guest/chain_followers/chain_followers.h"
#include "guest/testing/pool_bounds.h"

using namespace carrier_test;
namespace cf = chain_followers;

namespace {

// The free list's order: records 50, 53, 51, 60, 62, 64, then 70.
const std::vector<s16> kOrder{50, 53, 51, 60, 62, 64, 70};

class ChainSpawningCarrierTest : public CarrierTest {
 protected:
  void SetUp() override {
    CarrierTest::SetUp();
    setup(kHandlers[0]);
    poke16(kRec + REC_INDEX, kRecIdx);
    poke16(kRec + REC_ID, 0x0ABC);
    for (u32 i = 0; i < kOrder.size(); ++i) {
      const u32 c = object_pool::record(kOrder[i]);
      fill(c, 696, 0xEE);
      poke16(c + REC_PREV, u16(i ? kOrder[i - 1] : 5));
      poke16(c + REC_NEXT, u16(i + 1 < kOrder.size() ? kOrder[i + 1] : -1));
    }
  }
  // The chain not spawned yet; the allocation answers `first`.
  void unspawned(u8 extra, u32 first) {
    poke16(kRec + CHAIN_SPAWN_DONE, 0);
    poke8(kRec + CHAIN_EXTRA, extra);
    stub_ret(object_pool::kAllocChain, first);
  }
};

TEST_F(ChainSpawningCarrierTest, PreviousPositionBeforeTheUpdate) {
  struct Case {
    const char* what;
    s16 pause;
    bool update_removes;
    std::vector<s32> prev;
  } cases[] = {
      {"running", 0, false, {1, 2, 3}},
      {"removed by the update", 0, true, {1, 2, 3}},
      {"paused", 1, false, {-9, -9, -9}},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    update_removes = c.update_removes;
    go(kChainSpawner);
    EXPECT_EQ(words_at(kRec + PLACED_PREV_POS), c.prev) << c.what;
    TearDown();
  }
}

TEST_F(ChainSpawningCarrierTest, ChainOfPairs) {
  // Placed through the parent at (80, 210, 330) this frame; random bytes
  // give the key frames 2, 7, 3, 0, 1, 6.
  struct Case {
    u8 extra;
    std::vector<s16> followed, partner;
  } cases[] = {
      {0, {kRecIdx, kRecIdx}, {53, 50}},
      {1, {kRecIdx, kRecIdx, 50}, {53, 50, 60}},
      {4, {kRecIdx, kRecIdx, 50, 50, 53, 53}, {53, 50, 60, 51, 64, 62}},
  };
  const std::vector<u16> keys{2, 7, 3, 0, 1, 6};
  for (const Case& c : cases) {
    SetUp();
    unspawned(c.extra, 50);
    stub_seq(prog::kRandomByte, {0x0A, 0xFF, 0x13, 0x08, 0x21, 0x3E});
    poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
    // The chain's records as the pool hands them out: the last objects'
    // leftovers in every field but the links, each record its own pattern.
    std::vector<fixture::record_image> want;
    for (u32 i = 0; i < kOrder.size(); ++i) {
      fixture::stale_record(kOrder[i], u8(0x31 + 16 * i));
      want.emplace_back(kOrder[i]);
    }
    go(kChainSpawner);
    const u32 n = c.extra + 2u;
    EXPECT_EQ(peek16(kRec + CHAIN_SPAWN_DONE), 1u);
    const auto a = calls_of(object_pool::kAllocChain);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].a[0], n);
    EXPECT_EQ(count(prog::kRandomByte), int(n));
    for (u32 i = 0; i < n; ++i) {
      const std::string at = "extra " + std::to_string(c.extra) + " member " + std::to_string(i);
      SCOPED_TRACE(at);
      // Every field the spawn stores, zeros included; the rest (the links
      // among them) keeps what the record held.
      want[i].w32(REC_HANDLER, cf::kStart).w16(REC_FLAGS, 0).w16(REC_KIND, 14).w16(REC_INDEX, u16(kOrder[i]));
      want[i].w16(REC_WORK, 0).w16(cf::FOLLOWER_FRAME_TICK, 0).w16(cf::FOLLOWER_SPAWNER_ID, 0x0ABC);
      want[i].w16(cf::FOLLOWER_MEMBER, i).w16(PART_OWNER, u16(kRecIdx)).w16(PART_PARENT, u16(c.followed[i]));
      want[i].w16(PART_MODEL, 200).w16(cf::FOLLOWER_KEY_FRAME, keys[i]);
      want[i].w32(cf::FOLLOWER_WORK_POS, 80).w32(cf::FOLLOWER_WORK_POS + 4, 210).w32(cf::FOLLOWER_WORK_POS + 8, 330);
      want[i].w16(cf::FOLLOWER_PARTNER, u16(c.partner[i]));
      want[i].check();
    }
    // The record after the chain is not touched.
    want[n].check();
    TearDown();
  }
}

TEST_F(ChainSpawningCarrierTest, SpawnOnceWhateverTheAllocationGives) {
  struct Case {
    const char* what;
    s16 spawn_done;
    u8 extra;
    u32 first;
    s16 pause;
    bool removed;
    int allocs, randoms;
  } cases[] = {
      {"spawned before", 1, 0, 50, 0, false, 0, 0},
      {"257 records asked, none given", 0, 255, 0xFFFFFFFFu, 0, false, 1, 0},
      {"a negative low half is a failure", 0, 0, 0x0000FFFFu, 0, false, 1, 0},
      {"paused: spawns all the same", 0, 0, 50, 1, false, 1, 2},
      {"removed: no spawn", 0, 0, 50, 0, true, 0, 0},
      // The first index on both sides of the pool's ends.
      {"record 0 is a record", 0, 0, 0, 0, false, 1, 2},
      {"the pool's last record", 0, 0, 399, 0, false, 1, 2},
      {"one past the pool's end", 0, 0, 400, 0, false, 1, 0},
      {"the largest halfword", 0, 0, 0x7FFF, 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    pool_bounds::fill_past_pool();
    // A first record at the pool's ends links on to record 53.
    for (s32 e : {0, 399}) poke16(object_pool::record(e) + REC_NEXT, 53);
    unspawned(c.extra, c.first);
    poke16(kRec + CHAIN_SPAWN_DONE, u16(c.spawn_done));
    poke16(prog::kPause, u16(c.pause));
    update_removes = c.removed;
    go(kChainSpawner);
    const auto a = calls_of(object_pool::kAllocChain);
    ASSERT_EQ(int(a.size()), c.allocs) << c.what;
    if (c.allocs) {
      EXPECT_EQ(a[0].a[0], c.extra + 2u) << c.what;
    }
    EXPECT_EQ(count(prog::kRandomByte), c.randoms) << c.what;
    EXPECT_EQ(peek16(kRec + CHAIN_SPAWN_DONE), c.removed ? 0u : 1u) << c.what;
    if (!c.randoms) {
      EXPECT_EQ(peek32(object_pool::record(50) + REC_HANDLER), 0xEEEEEEEEu) << c.what;
    }
    const s32 first = s16(u16(c.first));
    if (c.randoms && first != 50) {
      EXPECT_EQ(peek32(object_pool::record(first) + REC_HANDLER), cf::kStart) << c.what;
      EXPECT_EQ(s16(peek16(object_pool::record(first) + REC_INDEX)), first) << c.what;
      EXPECT_EQ(peek16(object_pool::record(53) + cf::FOLLOWER_MEMBER), 1u) << c.what;
    }
    EXPECT_EQ(peek32(object_pool::record(400) + REC_HANDLER), 0x01010101u) << c.what;
    TearDown();
  }
}

TEST_F(ChainSpawningCarrierTest, DetachedRecordStillSpawns) {
  unspawned(0, 50);
  poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
  poke32(kParent + OBJ_STATE_FLAGS, OBJF_REMOVE);
  words(kRec + OBJ_WORLD_POS, {4, 5, 6});
  go(kChainSpawner);
  EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), -1);
  EXPECT_EQ(count(object_pool::kAllocChain), 1);
  EXPECT_EQ(words_at(object_pool::record(50) + cf::FOLLOWER_WORK_POS), (std::vector<s32>{4, 5, 6}));
}

}  // namespace
