// The follower spawner: the new record's header and start pose, the linked
// record its root names, the printed angle and the track chosen by its
// quarter, and nothing at all when the pool is full.
#include "guest/linked_track_followers/linked_track_followers.h"
#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace spt;
namespace ltf = linked_track_followers;

namespace {

constexpr u32 kSpawner = 0x800EFE18u;
constexpr s32 kNewIndex = 33;
const u32 kNew = object_pool::record(kNewIndex);

class FollowerSpawnerTest : public SpinningTest {
 protected:
  void SetUp() override {
    SpinningTest::SetUp();
    fill(kNew, 696, 0xEE);
    stub_ret(ltf::kAlloc, kNewIndex);
    stub(ltf::kWindowHex);
    stub(ltf::kOpenById);
    poke16(kRoot + ltf::OBJ_PARENT_INDEX, 5);
    poke16(kRoot + ltf::OBJ_PARENT_PART, 0xFFFF);
  }
  void spawn() {
    g::r(g::A1, kRoot);
    g::r(g::A2, kMount);
    run_part(kSpawner);
  }
};

TEST_F(FollowerSpawnerTest, TrackIdByTheQuarterOfTheRootAngle) {
  struct id_case {
    u16 h;
    u32 id;
  };
  const id_case cases[] = {
      {0x0FFF, 0x1AB}, {0x1000, 0x1AD}, {0x4FFF, 0x1AD}, {0x5000, 0x1AA}, {0x8FFF, 0x1AA},
      {0x9000, 0x1AC}, {0xCFFF, 0x1AC}, {0xD000, 0x1AB}, {0xFFFF, 0x1AB}, {0x0000, 0x1AB},
  };
  for (const id_case& c : cases) {
    SetUp();
    poke16(kRoot + ltf::OBJ_LOCAL_ANGLE_Y, c.h);
    spawn();
    ASSERT_EQ(called_addrs(), (std::vector<u32>{ltf::kAlloc, ltf::kWindowHex, ltf::kOpenById}));
    EXPECT_EQ(calls()[1].a[0], u32(c.h));
    EXPECT_EQ(calls()[1].a[1], 4u);
    const auto& t = calls()[2];
    EXPECT_EQ(t.a[0], c.id) << std::hex << c.h;
    EXPECT_EQ(t.a[1], 1u);
    EXPECT_EQ(t.a[2], kNew + ltf::PART_TRACK_STATE);
    EXPECT_LT(t.a[3], kStackTop);  // a scratch halfword in the spawner's frame
    EXPECT_GE(t.a[3], kStackTop - 64);
    TearDown();
  }
}

TEST_F(FollowerSpawnerTest, LinkedRecordFromTheRootsAssociates) {
  struct link_case {
    s16 a, b, link;
  };
  // B = 0 is a record (B >= 0), A = 0 as well.
  const link_case cases[] = {{5, -1, 5}, {5, 7, 7}, {5, 5, 5}, {-1, 7, -1}, {0, 7, 7}, {5, 0, 0}, {0, 0, 0}};
  for (const link_case& c : cases) {
    SetUp();
    poke16(kRoot + ltf::OBJ_PARENT_INDEX, u16(c.a));
    poke16(kRoot + ltf::OBJ_PARENT_PART, u16(c.b));
    spawn();
    EXPECT_EQ(s16(peek16(kNew + ltf::PART_OWNER)), c.link) << c.a << " " << c.b;
    TearDown();
  }
}

TEST_F(FollowerSpawnerTest, NewRecordStartsFromThePartsPose) {
  poke32(kPart + ltf::PART_SPAWN_MODEL, 0x00012345u);
  set_pos(kPart + PART_POS, {-11, 22, -33});
  set_mat(kPart + PART_MATRIX, {1, -2, 3, -4, 5, -6, 7, -8, 9});
  // The record as the pool hands it out: the last object's leftovers in
  // every field but the links. Every field the spawner stores is named,
  // zeros included; the rest (the pose itself is the follower's to write,
  // the track state the stubbed opener's) keeps its leftover.
  fixture::stale_record(kNewIndex);
  fixture::record_image want(kNewIndex);
  spawn();
  want.w32(ltf::REC_HANDLER, 0x800EF4ACu).w16(ltf::REC_FLAGS, 0x4000).w16(ltf::REC_KIND, 3);
  want.w16(ltf::REC_INDEX, kNewIndex);
  for (u32 k = 0; k < 4; ++k) want.w16(ltf::FOLLOWER_FRAME + 2 * k, 0);
  want.w16(ltf::PART_OWNER, 5).w16(ltf::PART_MODEL, 0x2345);
  want.w32(ltf::FOLLOWER_START_POS, u32(-11)).w32(ltf::FOLLOWER_START_POS + 4, 22);
  want.w32(ltf::FOLLOWER_START_POS + 8, u32(-33));
  const s16 m[9] = {1, -2, 3, -4, 5, -6, 7, -8, 9};
  for (u32 k = 0; k < 9; ++k) want.w16(ltf::FOLLOWER_START_MATRIX + 2 * k, u16(m[k]));
  want.check();
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record becomes the follower; an answer past the pool, or below 0 other than
// -1, is a full pool: nothing made.
TEST_F(FollowerSpawnerTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(object_pool::record(399), 16, 0xEE);
    stub_ret(ltf::kAlloc, u32(s32(edge.index)));
    spawn();
    EXPECT_EQ(s16(peek16(object_pool::record(399) + object_pool::REC_INDEX)), edge.in_pool ? s16(399) : s16(-4370))
        << edge.index;
    EXPECT_EQ(peek32(object_pool::record(400) + object_pool::REC_INDEX), 0x01010101u) << edge.index;
    if (!edge.in_pool) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{ltf::kAlloc})) << edge.index;
    }
    TearDown();
  }
}

TEST_F(FollowerSpawnerTest, FullPoolMakesNothing) {
  stub_ret(ltf::kAlloc, 0xFFFFFFFFu);
  spawn();
  EXPECT_EQ(called_addrs(), (std::vector<u32>{ltf::kAlloc}));
  EXPECT_EQ(peek32(kNew), 0xEEEEEEEEu);
}

}  // namespace
