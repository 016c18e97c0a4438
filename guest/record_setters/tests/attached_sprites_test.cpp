// Attached looping sprites: the two set-ups (companion spawn, creation
// number, state stamp, random parameter and turn, follow handler run at
// once) and the two follow handlers (placing on the parent, staying behind
// or being released when the parent goes).
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"
#include "guest/testing/pool_bounds.h"

using namespace record_setters;

namespace {

class AttachedTest : public RecordTest {
 protected:
  const u32 self = rec(12);
  const u32 parent = rec(30);
  const u32 owner = rec(31);
  static constexpr matrix kOdd = {12000, -5000, 300, 4000, 9000, -7000, -2500, 6000, 11000};
  static constexpr matrix kLocal = {100, 200, 300, 400, 500, 600, 700, 800, 900};
  void SetUp() override {
    RecordTest::SetUp();
    pokef(kFollowScale, 1.0f / 16384.0f);
    pokef(kStateFollowScale, 0.5f / 16384.0f);
    put(self + SEQ_POS, vec{11, 22, 33});
    put(self + SEQ_OFFSET, vec{-300, 40, 5000});
    put(self + SEQ_LOCAL_MATRIX, kLocal);
    put(parent + OBJ_WORLD_POS, vec{1000, 2000, -3000});
    put(parent + OBJ_WORLD_MATRIX, kOdd);
    poke16(parent + PART_OWNER, 31);
    poke16(self + SEQ_PARENT, 30);
  }
  bool go(u32 routine) {
    g::r(g::A0, self);
    return run(routine);
  }
  vec carried_by(const vec& origin, float k) {
    const vec off{-300, 40, 5000};
    return {carry(kOdd, 0, off, origin[0], k), carry(kOdd, 1, off, origin[1], k), carry(kOdd, 2, off, origin[2], k)};
  }
};

// ---- set-ups ---------------------------------------------------------------------------------

TEST_F(AttachedTest, SetUpsSpawnNumberTurnAndRunTheirFollowHandler) {
  struct setup_case {
    u32 routine, follow;
    u16 variant;
    u32 kind;
    s32 spawned;
    u32 state;
    u16 stamp;  // +16 after (0x5555 untouched)
  };
  const setup_case cases[] = {
      {kFollowSetup, kFollowSprite, 0x1E61, 0x1B, 40, 0xFFFFFFFFu, 0x5555},
      {kFollowSetup, kFollowSprite, 0x08AE, 0x1A, -1, 0, 0x5555},
      {kStateFollowSetup, kStateFollowSprite, 0x1234, 0x1A, 40, 0xFC300000u, 0x00C3},
      {kStateFollowSetup, kStateFollowSprite, 0x1E61, 0x1B, -1, 0x0B400000u, 0x00B0},
  };
  const matrix world = {1, -2, 3, -4, 5, -6, 7, -8, 9};
  const matrix built = {-16384, 1, 2, 3, 4, 5, 6, 7, 16383};
  for (const auto& c : cases) {
    SetUp();
    poke16(kSideTag, c.variant);
    poke16(kCreationCounter, 0xFFFF);
    poke32(kStateFields, c.state);
    poke16(self + SEQ_PERIOD, 0x5555);
    poke16(self + SEQ_PARENT, 0x8005);
    put(self + SEQ_MATRIX, world);
    fill(rec(40) + SEQ_MATRIX, 18, 0xAB);
    stub(kCreateByType, [&](u32) {
      // The angles passed by address are 0, 0, 0.
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(g::r(g::A2) + 2 * i), 0u);
      g::r(g::V0, u32(c.spawned));
    });
    // The parameter's draw, 0xC3 under a set bit 8, differs from every
    // angle's: 1408 + 0xC3 = 1603.
    stub_seq(kRandomByte, {0x1C3, 0x00, 0x80, 0xFF});
    stub(kAngleMatrix, [&](u32) { put(g::r(g::A3), built); });
    stub(c.follow);
    ASSERT_TRUE(go(c.routine));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kCreateByType, kRandomByte, kRandomByte, kRandomByte, kRandomByte,
                                                kAngleMatrix, c.follow}));
    const auto s = calls_of(kCreateByType)[0];
    EXPECT_EQ(s.a[0], c.kind);
    EXPECT_EQ(s.a[1], self + SEQ_POS);
    EXPECT_EQ(s.a[3], 0xFFFF8005u);
    // The companion takes the sprite's orientation of before the turn.
    matrix canary{};
    canary.fill(s16(0xABAB));
    EXPECT_EQ(get_matrix(rec(40) + SEQ_MATRIX), c.spawned >= 0 ? world : canary);
    EXPECT_EQ(peek16(kCreationCounter), 0u);
    EXPECT_EQ(peek16(self + SEQ_COUNTDOWN), 0u);
    EXPECT_EQ(peek16(self + SEQ_PERIOD), c.stamp);
    EXPECT_EQ(peek32(self + SEQ_PARAM), 1603u);
    const auto a = calls_of(kAngleMatrix)[0];
    EXPECT_EQ(a.a[0], 0u);
    EXPECT_EQ(a.a[1], 0xFFFF8000u);
    EXPECT_EQ(a.a[2], u32(-256));
    EXPECT_EQ(a.a[3], self + SEQ_MATRIX);
    EXPECT_EQ(get_matrix(self + SEQ_MATRIX), built);
    EXPECT_EQ(get_matrix(self + SEQ_LOCAL_MATRIX), built);
    EXPECT_EQ(peek32(self + REC_HANDLER), c.follow);
    EXPECT_EQ(calls_of(c.follow)[0].a[0], self);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The creator's answer on both sides of the pool's end, for both set-ups:
// the pool's last record, the companion, takes the sprite's orientation; an
// answer past the pool, or below 0 other than -1, is no companion and
// nothing is written there, the set-up going on as with -1.
TEST_F(AttachedTest, CompanionIndexAtThePoolsEnd) {
  const matrix world = {1, -2, 3, -4, 5, -6, 7, -8, 9};
  matrix canary{};
  canary.fill(s16(0xABAB));
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const u32 routine : {kFollowSetup, kStateFollowSetup}) {
      SCOPED_TRACE(testing::Message() << e.index << " " << std::hex << routine);
      SetUp();
      pool_bounds::fill_past_pool();
      put(self + SEQ_MATRIX, world);
      fill(rec(399) + SEQ_MATRIX, 18, 0xAB);
      fill(rec(-2) + SEQ_MATRIX, 18, 0xAB);
      stub_ret(kCreateByType, u32(s32(e.index)));
      stub_seq(kRandomByte, {0xFF, 0x00, 0x80, 0xFF});
      stub(kAngleMatrix);
      const u32 follow = routine == kFollowSetup ? kFollowSprite : kStateFollowSprite;
      stub(follow);
      ASSERT_TRUE(go(routine));
      EXPECT_EQ(get_matrix(rec(399) + SEQ_MATRIX), e.in_pool ? world : canary);
      EXPECT_EQ(get_matrix(rec(-2) + SEQ_MATRIX), canary);
      for (u32 o = 0; o < object_pool::kRecordSize; o += 4) ASSERT_EQ(peek32(rec(400) + o), 0x01010101u);
      EXPECT_EQ(count(follow), 1);
      TearDown();
    }
  }
}

// ---- follow handlers ------------------------------------------------------------------------------

TEST_F(AttachedTest, FollowHandlerPlacesOnTheParentOrStaysBehind) {
  struct follow_case {
    const char* name;
    s16 index, kind;
    u16 flags;
    u32 state, owner_state;
    bool follows;
  };
  const follow_case cases[] = {
      {"object", 30, 1, 0, 0xF7FFFFFFu, 0x08000000u, true},
      {"part", 30, 2, 0, 0x08000000u, 0, true},
      {"object asking to be left", 30, 1, 0, 0x08000000u, 0, false},
      {"part whose owner asks", 30, 2, 0, 0, 0x08000000u, false},
      {"released", 30, 1, 0x8000, 0, 0, false},
      {"other kind", 30, 5, 0, 0, 0, false},
      {"no parent", -1, 1, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kMatrixProduct);
    stub(kLoopingSprite);
    poke32(self + REC_HANDLER, kFollowSprite);
    poke16(self + SEQ_PARENT, u16(c.index));
    poke16(parent + REC_KIND, u16(c.kind));
    poke16(parent + REC_FLAGS, c.flags);
    poke32(parent + OBJ_STATE_FLAGS, c.state);
    poke32(owner + OBJ_STATE_FLAGS, c.owner_state);
    if (c.kind == 2) {  // the part's fields overlap the object's
      put(parent + PART_POS, vec{-7, 8, 9});
      put(parent + PART_MATRIX, kOdd);
    }
    ASSERT_TRUE(go(kFollowSprite));
    if (c.follows) {
      const vec origin = c.kind == 2 ? vec{-7, 8, 9} : vec{1000, 2000, -3000};
      EXPECT_EQ(get_vec(self + SEQ_POS), carried_by(origin, 1.0f / 16384.0f)) << c.name;
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kMatrixProduct, kLoopingSprite})) << c.name;
      const auto p = calls_of(kMatrixProduct)[0];
      EXPECT_EQ(p.a[0], parent + (c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX));
      EXPECT_EQ(p.a[1], self + SEQ_LOCAL_MATRIX);
      EXPECT_EQ(p.a[2], self + SEQ_MATRIX);
      EXPECT_EQ(peek32(self + REC_HANDLER), kFollowSprite);
      EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), 30);
    } else {
      EXPECT_EQ(get_vec(self + SEQ_POS), (vec{11, 22, 33})) << c.name;
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kLoopingSprite})) << c.name;
      EXPECT_EQ(peek32(self + REC_HANDLER), kLoopingSprite) << c.name;
      EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), -1) << c.name;
    }
    EXPECT_EQ(calls_of(kLoopingSprite)[0].a[0], self);
    EXPECT_EQ(peek16(self + REC_FLAGS), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// A part parent's owner on both sides of the pool's end: the pool's last
// record is tested for the detach bit as any other (clear: the sprite is
// placed on the part); an owner past the pool or below it (-1 included)
// names no record, and the sprite loops on where it is with its parent
// index kept, although the records there have the bit clear too.
TEST_F(AttachedTest, APartParentsOwnerOutsideThePoolIsNeitherFollowedNorLetGo) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    stub(kMatrixProduct);
    stub(kLoopingSprite);
    poke32(self + REC_HANDLER, kFollowSprite);
    poke16(parent + REC_KIND, 2);
    poke16(parent + PART_OWNER, u16(o));
    put(parent + PART_POS, vec{-7, 8, 9});
    put(parent + PART_MATRIX, kOdd);
    for (s32 i : {399, 400, -1, -2}) poke32(rec(i) + OBJ_STATE_FLAGS, 0xF7FFFFFFu);  // 0x7FFF lies past RAM
    ASSERT_TRUE(go(kFollowSprite));
    SCOPED_TRACE(o);
    const bool in_pool = o == 399;
    EXPECT_EQ(get_vec(self + SEQ_POS), (in_pool ? carried_by(vec{-7, 8, 9}, 1.0f / 16384.0f) : vec{11, 22, 33}));
    EXPECT_EQ(called_addrs(),
              in_pool ? (std::vector<u32>{kMatrixProduct, kLoopingSprite}) : (std::vector<u32>{kLoopingSprite}));
    EXPECT_EQ(peek32(self + REC_HANDLER), in_pool ? kFollowSprite : kLoopingSprite);
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), 30);
    TearDown();
  }
}

TEST_F(AttachedTest, StateFollowHandlerReleasesWhenParentOrStateGoes) {
  struct state_case {
    const char* name;
    s16 index, kind;
    u16 flags;
    u32 parent_state, game_state;
    u16 stamp;
    bool follows;
  };
  const state_case cases[] = {
      {"object, same state", 30, 1, 0, 0, 0xFCC00000u, 0xC0, true},
      {"stamp differs", 30, 1, 0, 0, 0xFCC00000u, 0x80, false},
      {"bits 20-21 set", 30, 1, 0, 0, 0x00100000u, 0x00, false},
      {"bits 24-25 set", 30, 1, 0, 0, 0x02000000u, 0x00, false},
      {"part parent", 30, 2, 0, 0, 0, 0, false},
      {"object asking to be left", 30, 1, 0, 0x08000000u, 0, 0, false},
      {"released parent", 30, 1, 0x8000, 0, 0, 0, false},
      {"no parent", -1, 1, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kMatrixProduct);
    stub(kLoopingSprite);
    poke32(self + REC_HANDLER, kStateFollowSprite);
    poke16(self + REC_FLAGS, 0x0004);
    poke16(self + SEQ_PARENT, u16(c.index));
    poke16(self + SEQ_PERIOD, c.stamp);
    poke32(kStateFields, c.game_state);
    poke16(parent + REC_KIND, u16(c.kind));
    poke16(parent + REC_FLAGS, c.flags);
    poke32(parent + OBJ_STATE_FLAGS, c.parent_state);
    ASSERT_TRUE(go(kStateFollowSprite));
    if (c.follows) {
      EXPECT_EQ(get_vec(self + SEQ_POS), carried_by(vec{1000, 2000, -3000}, 0.5f / 16384.0f)) << c.name;
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kMatrixProduct, kLoopingSprite})) << c.name;
      EXPECT_EQ(peek16(self + REC_FLAGS), 0x0004u);
    } else {
      EXPECT_TRUE(calls().empty()) << c.name;
      EXPECT_EQ(peek16(self + REC_FLAGS), 0x8004u) << c.name;
      EXPECT_EQ(get_vec(self + SEQ_POS), (vec{11, 22, 33})) << c.name;
    }
    EXPECT_EQ(peek32(self + REC_HANDLER), kStateFollowSprite);
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), c.index);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The parent index on both sides of the pool's end, for both follow
// handlers: the pool's last record carries the sprite; an index past the
// pool, or below 0 other than -1, is no parent: the sprite stays behind and
// loops on (its index as it was), or the state-tied one is released. The
// record past the pool would carry it too.
TEST_F(AttachedTest, ParentIndexAtThePoolsEnd) {
  for (bool state_tied : {false, true}) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      stub(kMatrixProduct);
      stub(kLoopingSprite);
      const u32 routine = state_tied ? kStateFollowSprite : kFollowSprite;
      poke32(self + REC_HANDLER, routine);
      poke16(self + REC_FLAGS, 0x0004);
      poke16(self + SEQ_PERIOD, 0xC0);
      poke32(kStateFields, 0xFCC00000u);
      poke16(parent + REC_KIND, 1);
      pool_bounds::copy_record(30, 399);
      pool_bounds::copy_record(30, 400);
      poke16(self + SEQ_PARENT, u16(edge.index));
      ASSERT_TRUE(go(routine));
      if (edge.in_pool) {
        EXPECT_EQ(called_addrs(), (std::vector<u32>{kMatrixProduct, kLoopingSprite})) << edge.index;
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], rec(399) + OBJ_WORLD_MATRIX);
        EXPECT_EQ(peek32(self + REC_HANDLER), routine);
        EXPECT_EQ(peek16(self + REC_FLAGS), 0x0004u);
      } else if (state_tied) {
        EXPECT_TRUE(calls().empty()) << edge.index;
        EXPECT_EQ(peek16(self + REC_FLAGS), 0x8004u) << edge.index;
      } else {
        EXPECT_EQ(called_addrs(), (std::vector<u32>{kLoopingSprite})) << edge.index;
        EXPECT_EQ(peek32(self + REC_HANDLER), kLoopingSprite) << edge.index;
      }
      if (!edge.in_pool) {
        EXPECT_EQ(get_vec(self + SEQ_POS), (vec{11, 22, 33})) << edge.index;
      }
      EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), edge.index);
      TearDown();
    }
  }
}

TEST_F(AttachedTest, IdentityParentGivesTheLocalTurnAndADetachedSpriteLoopsOn) {
  // With the matrix product itself: an identity parent leaves +76 = +96.
  stub(kLoopingSprite);
  poke16(parent + REC_KIND, 1);
  put(parent + OBJ_WORLD_MATRIX, kIdentity);
  ASSERT_TRUE(go(kFollowSprite));
  EXPECT_EQ(get_matrix(self + SEQ_MATRIX), kLocal);

  // Detached: the real looping handler takes over, keeps the last pose and
  // animates until the age limit.
  SetUp();
  constexpr u32 kTable = 0x80150000u;
  put_table(kTable, {{0, 0x55}, {2, 0x66}, {4, -1}});
  poke32(self + SEQ_TABLE, kTable);
  stub(kModelPacketParam);
  put(self + SEQ_MATRIX, kOdd);
  poke16(parent + REC_KIND, 1);
  poke16(parent + REC_FLAGS, kRelease);
  for (int i = 0; i < 3; ++i) {
    const u32 handler = peek32(self + REC_HANDLER);
    g::r(g::A0, self);
    ASSERT_TRUE(run(i == 0 ? kFollowSprite : handler));
  }
  EXPECT_EQ(peek32(self + REC_HANDLER), kLoopingSprite);
  EXPECT_EQ(get_vec(self + SEQ_POS), (vec{11, 22, 33}));
  EXPECT_EQ(get_matrix(self + SEQ_MATRIX), kOdd);
  std::vector<u32> models;
  for (const auto& d : calls_of(kModelPacketParam)) models.push_back(d.a[0]);
  EXPECT_EQ(models, (std::vector<u32>{0x55, 0x55, 0x66}));
  poke16(kCreationCounter, 49);
  g::r(g::A0, self);
  ASSERT_TRUE(run(kLoopingSprite));
  EXPECT_EQ(peek16(self + REC_FLAGS), kRelease);
}

}  // namespace
