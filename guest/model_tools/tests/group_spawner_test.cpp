// The group spawner: both list formats (leader and part fields, parents by
// member number, track entries, the track bank after the list), a lone
// leader, the count limits and the allocator's refusals, and what it leaves
// untouched.
#include <gtest/gtest.h>

#include "guest/model_tools/tests/tool_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace model_tools;

namespace {

constexpr u32 kList = 0x80610000u;

class GroupSpawnerTest : public ToolTest {
 protected:
  std::vector<s32> free_list;  // what the stubbed allocator hands out, in order
  int chain_calls = 0;
  u32 init_at = 0;
  u16 control_at_init = 0;

  void SetUp() override {
    ToolTest::SetUp();
    free_list.clear();
    chain_calls = 0;
    init_at = 0;
    // Canaries over the pool so that fields not written show.
    fill(kPool, object_pool::kRecordSize * 20, 0xEE);
    stub(kAllocChain, [this](u32) {
      ++chain_calls;
      const s32 n = g::rs(g::A0);
      if (n <= 0 || size_t(n) > free_list.size()) {
        g::r(g::V0, u32(-1));
        return;
      }
      for (s32 j = 0; j < n; ++j)
        g::wr16(object_pool::record(free_list[j]) + object_record::REC_NEXT, u16(j + 1 < n ? free_list[j + 1] : -1));
      g::r(g::V0, u32(free_list[0]));
    });
    stub(kInitBody, [this](u32) {
      init_at = g::r(g::A0);
      const u32 lead = init_at - 24;
      EXPECT_EQ(peek32(lead + 32), 0u);  // stored before the call
      control_at_init = peek16(lead + 652);
      poke16(lead + 652, 0x5555);
      poke16(lead + 644, 0x5555);
    });
  }
  void list(std::vector<u16> v, u32 at = kList) {
    for (size_t i = 0; i < v.size(); ++i) poke16(at + 2 * u32(i), v[i]);
  }
  s32 spawn(u32 at = kList) {
    g::r(g::A0, at);
    EXPECT_TRUE(run(kSpawnGroup));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
  u16 h(s32 rec, u32 off) { return peek16(object_pool::record(rec) + off); }
  u32 w(s32 rec, u32 off) { return peek32(object_pool::record(rec) + off); }
};

}  // namespace

// Each record of the chain with the last object's leftovers in every field
// but its links; the image names every field the spawner stores, zeros
// included, and the next index the stubbed allocator sets. Every other byte
// keeps its leftover (the leader's state block is the stubbed
// initialisation's, which writes none of it).
namespace {
struct group_images {
  fixture::record_set recs;
  std::vector<s32> chain;
  explicit group_images(const std::vector<s32>& members) : chain(members) {
    for (s32 i : chain) recs.stale(i, u8(0xA5 + 11 * i));
    for (size_t j = 0; j < chain.size(); ++j) {
      member(j).w16(object_record::REC_NEXT, u16(j + 1 < chain.size() ? chain[j + 1] : -1));
    }
  }
  // The image of the chain's member j (0: the leader).
  fixture::record_image& member(size_t j) { return recs.at(chain[j]); }
  void check() const { recs.check(); }
};
}  // namespace

TEST_F(GroupSpawnerTest, SecondFormatThreeRecords) {
  free_list = {7, 3, 12};
  group_images want(free_list);
  list({0xFFFF, 3, 0x0120, 5, 0, 0x0130, 7, 1, 0x0131, 9});
  g::r(g::S0, 0x1000);
  g::r(g::S4, 0x1004);
  g::r(g::FP, 0x1008);
  EXPECT_EQ(spawn(), 7);
  EXPECT_EQ(g::r(g::S0), 0x1000u);
  EXPECT_EQ(g::r(g::S4), 0x1004u);
  EXPECT_EQ(g::r(g::FP), 0x1008u);
  EXPECT_EQ(init_at, object_pool::record(7) + object_record::REC_BLOCK);
  // +652 is stored after the call: at the call it still holds its leftover.
  EXPECT_EQ(control_at_init, u16(want.member(0).before[652] << 8 | want.member(0).before[653]));
  // Leader: fields 14 to 20 cleared in this format.
  want.member(0).w32(0, kTrackObject).w16(8, 0).w16(10, 1).w16(12, 7);
  for (u32 o = 14; o <= 20; o += 2) want.member(0).w16(o, 0);
  want.member(0).w32(32, 0).w16(286, 0xFF00).w16(288, 0xFE00).w32(636, kList + 20);
  want.member(0).w16(640, 0x0120).w16(644, 0).w16(646, 3).w16(648, 5).w16(650, 5).w16(652, 0).w16(668, 0);
  // Parts: member 1 is record 3, member 2 record 12; no state-block
  // initialisation.
  struct Part {
    size_t member;
    s32 rec, parent;
    u16 model, track;
  } parts[] = {{1, 3, 7, 0x0130, 7}, {2, 12, 3, 0x0131, 9}};
  for (const auto& p : parts) {
    auto& r = want.member(p.member);
    r.w32(0, kPartRoutine).w16(8, 0).w16(10, 2).w16(12, u16(p.rec));
    for (u32 o = 14; o <= 20; o += 2) r.w16(o, 0);
    for (u32 o = 80; o <= 92; o += 4) r.w32(o, 0);
    r.w16(96, 7).w16(98, u16(p.parent)).w16(100, p.model).w16(108, 0).w16(288, p.track).w16(290, p.track);
  }
  want.check();
  EXPECT_EQ(chain_calls, 1);
  EXPECT_EQ(calls()[0].a[0], 3u);
}

TEST_F(GroupSpawnerTest, FirstFormatNumbersThePartsTracksAndKeepsFields14To20) {
  free_list = {4, 9, 2};
  group_images want(free_list);
  list({3, 0xBEEF, 0x0120, 0, 0x0130, 1, 0x0131});
  EXPECT_EQ(spawn(), 4);
  // Leader: fields 14 to 20 keep their leftovers in this format, the track
  // entries are 0.
  want.member(0).w32(0, kTrackObject).w16(8, 0).w16(10, 1).w16(12, 4);
  want.member(0).w32(32, 0).w16(286, 0xFF00).w16(288, 0xFE00).w32(636, kList + 14);
  want.member(0).w16(640, 0x0120).w16(644, 0).w16(646, 3).w16(648, 0).w16(650, 0).w16(652, 0).w16(668, 0);
  // Parts: each part's track is its member number; fields 14 to 20 kept.
  struct Part {
    size_t member;
    s32 rec, parent;
    u16 model;
  } parts[] = {{1, 9, 4, 0x0130}, {2, 2, 9, 0x0131}};
  for (const auto& p : parts) {
    auto& r = want.member(p.member);
    r.w32(0, kPartRoutine).w16(8, 0).w16(10, 2).w16(12, u16(p.rec));
    for (u32 o = 80; o <= 92; o += 4) r.w32(o, 0);
    r.w16(96, 4).w16(98, u16(p.parent)).w16(100, p.model).w16(108, 0);
    r.w16(288, u16(p.member)).w16(290, u16(p.member));
  }
  want.check();
}

// A part may name a parent later in the list: the chain is collected first.
TEST_F(GroupSpawnerTest, AParentLaterInTheListIsFound) {
  free_list = {5, 6, 1};
  list({0xFFFF, 3, 0x10, 0, 2, 0x11, 0, 0, 0x12, 0});
  EXPECT_EQ(spawn(), 5);
  EXPECT_EQ(h(6, 98), 1u);
  EXPECT_EQ(h(1, 98), 5u);
}

TEST_F(GroupSpawnerTest, ALoneLeaderAndAListInTheDataRom) {
  free_list = {11};
  list({1, 0xBEEF, 0x0140});
  EXPECT_EQ(spawn(), 11);
  EXPECT_EQ(w(11, 636), kList + 6);
  EXPECT_EQ(h(11, 640), 0x0140u);
  EXPECT_EQ(h(11, 646), 1u);

  const u32 rom_list = 0xA8001000u;
  const u16 words[] = {0xFFFF, 1, 0x0141, 3};
  for (u32 i = 0; i < 4; ++i) rom16(rom_list + 2 * i, words[i]);
  free_list = {13};
  EXPECT_EQ(spawn(rom_list), 13);
  EXPECT_EQ(w(13, 636), rom_list + 8);
  EXPECT_EQ(h(13, 640), 0x0141u);
  EXPECT_EQ(h(13, 648), 3u);
}

TEST_F(GroupSpawnerTest, CountLimitsAndRefusalsReportAFailure) {
  struct Case {
    const char* what;
    std::vector<u16> head;
    size_t free;
    int chain_calls;
  } cases[] = {
      {"first format 256", {256, 0, 0x10}, 300, 0},
      {"first format 0", {0, 0, 0x10}, 5, 1},
      {"second format 0", {0xFFFF, 0, 0x10, 0}, 5, 1},
      {"three of two free", {3, 0, 0x10, 0, 0x11, 0, 0x12}, 2, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    free_list.clear();
    for (size_t i = 0; i < c.free; ++i) free_list.push_back(s32(i));
    list(c.head);
    poke32(kSearchResult, 0);
    EXPECT_EQ(spawn(), -1) << c.what;
    EXPECT_EQ(peek32(kSearchResult), 2u) << c.what;
    EXPECT_EQ(chain_calls, c.chain_calls) << c.what;
    EXPECT_EQ(init_at, 0u) << c.what;
    for (s32 i = 0; i < 20; ++i) EXPECT_EQ(w(i, 0), 0xEEEEEEEEu) << c.what;
    TearDown();
  }
}

// The chain allocation's answer on both sides of the pool's end, for a lone
// leader: the pool's last record leads the group; an answer past the pool,
// or below 0 other than -1, is a refusal: a failure, nothing written there.
TEST_F(GroupSpawnerTest, ChainIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kAllocChain, u32(s32(e.index)));
    fill(object_pool::record(399), object_pool::kRecordSize, 0xCC);
    poke16(object_pool::record(399) + object_record::REC_NEXT, 0xFFFF);
    pool_bounds::fill_past_pool();
    list({1, 0, 0x10});
    poke32(kSearchResult, 0);
    const s32 v = spawn();
    EXPECT_EQ(init_at, e.in_pool ? object_pool::record(399) + 24 : 0u);
    if (!e.in_pool) {
      EXPECT_EQ(v, -1);
      EXPECT_EQ(peek32(kSearchResult), 2u);
    }
    for (u32 o = 0; o < object_pool::kRecordSize; o += 4) ASSERT_EQ(peek32(object_pool::record(400) + o), 0x01010101u);
    TearDown();
  }
}

TEST_F(GroupSpawnerTest, TheLargestFirstFormatGroupIsAccepted) {
  for (s32 i = 0; i < 255; ++i) free_list.push_back(i);
  fill(kPool, object_pool::kRecordSize * 255, 0);
  std::vector<u16> v = {255, 0, 0x0100};
  for (u32 j = 1; j < 255; ++j) {
    v.push_back(u16(j - 1));
    v.push_back(u16(0x200 + j));
  }
  list(v);
  poke32(kSearchResult, 0);
  EXPECT_EQ(spawn(), 0);
  EXPECT_EQ(peek32(kSearchResult), 0u);
  EXPECT_EQ(w(0, 636), kList + 2 * u32(v.size()));
  EXPECT_EQ(h(254, 98), 253u);
  EXPECT_EQ(h(254, 100), 0x200u + 254);
  EXPECT_EQ(h(254, 288), 254u);
}
