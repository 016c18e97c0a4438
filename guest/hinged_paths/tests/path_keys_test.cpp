// The path key evaluator: players' points, player offsets and frames, and
// the owner's parent or part frame with the link broken on a finished parent.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"
#include "guest/player_record.h"
#include "guest/testing/pool_bounds.h"

using namespace hinged_paths;

namespace {

constexpr u32 kEval = 0x8006EF9Cu;
constexpr u32 kKey = 0x80230000u, kOut = 0x80230100u;

class PathKeysTest : public HingedTest {
 protected:
  static constexpr s32 kOwner = 12, kParent = 5, kPart = 7;
  const u32 owner = record(kOwner);
  const u32 p0 = player_record::record(0), p1 = player_record::record(1);
  void SetUp() override {
    HingedTest::SetUp();
    // Each scale constant its own factor: 1..5 times 1/16384.
    for (u32 i = 0; i < 5; ++i) pokef(0x802C0B6Cu + 4 * i, float(i + 1) / 16384.0f);
    poke16(owner + OBJ_PARENT_INDEX, 0xFFFFu);
    poke16(owner + OBJ_PARENT_PART, 0xFFFFu);
    write(record(kParent) + OBJ_WORLD_MATRIX, kIdentity);
    put(record(kParent) + OBJ_WORLD_POS, {1000, 2000, 3000});
    write(record(kPart) + PART_MATRIX, kIdentity);
    put(record(kPart) + PART_POS, {-500, -600, -700});
    poke16(record(kPart) + REC_KIND, 2);
    put(p0, {100, 200, 300});
    put(p1, {0x7FFFFFFF, -5, 6});
    put(p0 + 60, {11, 12, 13});
    put(p1 + 60, {21, 22, 23});
    stub(kAngleMatrix, [](u32) { write(g::r(g::A3), kIdentity); });
  }
  u32 eval(s32 kind, const vec& key) {
    put(kKey, key);
    fill(kOut - 4, 20, 0xEE);
    g::r(g::A0, u32(kind));
    g::r(g::A1, kKey);
    g::r(g::A2, owner);
    g::r(g::A3, kOut);
    EXPECT_TRUE(run(kEval));
    EXPECT_EQ(peek32(kOut - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kOut + 12), 0xEEEEEEEEu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

TEST_F(PathKeysTest, PlayersPoint) {
  struct point_case {
    const char* name;
    u32 f0, f1, local;
    vec key;
    u32 result;
    vec out;  // with kind 0 and no link, the key itself when no player is chosen
  };
  const u32 A = 0x01000000u, B = 0x02000000u, Q = 0x8000u;
  const point_case cases[] = {
      {"record 0, local", A | Q, 0, 0, {0, 0, 1}, 1, {11, 12, 13}},
      {"record 0, other", A | Q, B | Q, 1, {0, 0, 1}, 2, {11, 12, 13}},
      {"both qualify", B | Q, B | Q, 0, {0, 0, 2}, 0, {0, 0, 2}},
      {"record 0 without 0x8000", A, A | Q, 1, {0, 0, 1}, 1, {21, 22, 23}},
      {"key (0, 0, 3)", A | Q, A | Q, 0, {0, 0, 3}, 0, {0, 0, 3}},
      {"key (1, 0, 1)", A | Q, 0, 0, {1, 0, 1}, 0, {1, 0, 1}},
      {"key (0, 1, 1)", A | Q, 0, 0, {0, 1, 1}, 0, {0, 1, 1}},
      {"key (0, 0, 0)", B | Q, 0, 0, {0, 0, 0}, 0, {0, 0, 0}},  // code 0 names no player
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(p0 + 880, c.f0);
    poke32(p1 + 880, c.f1);
    poke32(player_record::kLocalIndex, c.local);
    EXPECT_EQ(eval(0, c.key), c.result) << c.name;
    EXPECT_EQ(get(kOut), c.out) << c.name;
    TearDown();
  }
}

TEST_F(PathKeysTest, PlayerOffsetsAndFrames) {
  poke32(p1 + 880, 0x02008000u);
  EXPECT_EQ(eval(2, {5, 6, 7}), 0u);
  EXPECT_EQ(get(kOut), (vec{s32(0x80000004u), 1, 13}));  // integer sums that wrap
  EXPECT_EQ(count(kAngleMatrix), 0);

  poke16(p1 + 12, 0x1234);
  poke16(p1 + 14, 0xFFFF);
  poke16(p1 + 16, 0x8000);
  put(p1, {1000, 2000, 3000});
  EXPECT_EQ(eval(4, {5, 6, 7}), 0u);
  const auto& m = calls_of(kAngleMatrix);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].a[0], 0x1234u);
  EXPECT_EQ(m[0].a[1], 0xFFFFFFFFu);
  EXPECT_EQ(m[0].a[2], 0xFFFF8000u);
  EXPECT_EQ(m[0].a[3], kStackTop - 56 + 16);
  EXPECT_EQ(get(kOut), (vec{1010, 2012, 3014}));  // the player's frame, factor 2
}

TEST_F(PathKeysTest, LinkFramesAndTheirScales) {
  struct link_case {
    const char* name;
    s32 kind;
    s16 parent, part;
    vec out;
  };
  const link_case cases[] = {
      {"kind 1 without player", 1, kParent, -1, {1010, 2020, 3030}},
      {"kind 4 without player", 4, kParent, kParent, {1030, 2060, 3090}},
      {"kind 0", 0, kParent, -1, {1040, 2080, 3120}},
      {"kind 5", 5, kParent, kParent, {1040, 2080, 3120}},
      {"kind -1", -1, kParent, -1, {1040, 2080, 3120}},
      {"part frame", 0, kParent, kPart, {-450, -500, -550}},
      {"no parent", 0, -1, kPart, {10, 20, 30}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(owner + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(owner + OBJ_PARENT_PART, u16(c.part));
    EXPECT_EQ(eval(c.kind, {10, 20, 30}), 0u) << c.name;
    EXPECT_EQ(get(kOut), c.out) << c.name;
    EXPECT_EQ(s16(peek16(owner + OBJ_PARENT_INDEX)), c.parent) << c.name;
    EXPECT_EQ(count(kAngleMatrix), 0) << c.name;
    TearDown();
  }
}

// The owner's parent and part indices on both sides of the pool's end: the
// pool's last record is the frame, as parent or as its part; an index past
// the pool, or below 0 other than -1, is none: no parent leaves the key as it
// is, no part leaves the parent's frame; the link stays as it was. The bytes
// past the pool would be read as a frame or break the link.
TEST_F(PathKeysTest, LinkIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      pool_bounds::copy_record(as_part ? kPart : kParent, 399);
      pool_bounds::fill_past_pool();
      poke16(owner + OBJ_PARENT_INDEX, as_part ? u16(kParent) : u16(edge.index));
      poke16(owner + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
      EXPECT_EQ(eval(0, {10, 20, 30}), 0u);
      vec want = {10, 20, 30};
      if (as_part)
        want = edge.in_pool ? vec{-450, -500, -550} : vec{1040, 2080, 3120};
      else if (edge.in_pool)
        want = {1040, 2080, 3120};
      EXPECT_EQ(get(kOut), want) << edge.index << " " << as_part;
      EXPECT_EQ(s16(peek16(owner + OBJ_PARENT_INDEX)), as_part ? kParent : edge.index) << edge.index;
      EXPECT_EQ(s16(peek16(owner + OBJ_PARENT_PART)), as_part ? edge.index : -1) << edge.index;
      TearDown();
    }
  }
}

TEST_F(PathKeysTest, FinishedParentOrWrongPartBreaksTheLink) {
  for (int which = 0; which < 2; ++which) {
    SetUp();
    poke16(owner + OBJ_PARENT_INDEX, kParent);
    poke16(owner + OBJ_PARENT_PART, which == 0 ? u16(kParent) : u16(kPart));
    if (which == 0) {
      poke32(record(kParent) + OBJ_STATE_FLAGS, OBJF_REMOVE);
    } else {
      poke16(record(kPart) + REC_KIND, 1);
    }
    EXPECT_EQ(eval(0, {10, -20, 30}), 0u);
    EXPECT_EQ(get(kOut), (vec{10, -20, 30}));
    EXPECT_EQ(s16(peek16(owner + OBJ_PARENT_INDEX)), -1);
    EXPECT_EQ(s16(peek16(owner + OBJ_PARENT_PART)), -1);
    TearDown();
  }
}

}  // namespace
