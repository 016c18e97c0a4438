// The aimed spawn command: the anchor lookup, the three target modes (with
// the part search along the pool's list), the direction, the selector and
// its case table with the DIP-chosen kind, and v0 = 1 on every path.
#include <gtest/gtest.h>

#include <array>

#include "guest/aimed_spawn_command/aimed_spawn_command.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace aimed_spawn_command;

namespace {

constexpr u32 kBlock = 0x80200000u;
using vec3 = std::array<s32, 3>;
u32 rec(s32 i) { return object_pool::record(i); }

class AimedSpawnCommandTest : public GuestRoutineTest {
 protected:
  struct spawned {
    vec3 q;
    std::array<float, 3> d;
    u32 a2, owner, kind_a, kind_b;
  };
  std::vector<spawned> spawns;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    spawns.clear();
    stub_ret(kFindObject, 0x0000000Au);  // anchor index 10
    stub(kOrientedSpawner, [this](u32) {
      const u32 q = g::r(g::A0), d = g::r(g::A1), sp = g::r(g::SP);
      spawns.push_back({{g::rds32(q), g::rds32(q + 4), g::rds32(q + 8)},
                        {bits_f32(g::rd32(d)), bits_f32(g::rd32(d + 4)), bits_f32(g::rd32(d + 8))},
                        g::r(g::A2),
                        g::r(g::A3),
                        g::rd32(sp + 16),
                        g::rd32(sp + 20)});
    });
    for (u32 i = 0; i < 6; ++i) poke32(kCaseTable + 4 * i, kCases[5 - i]);  // selector i -> case 5 - i
    script_read(kDipSwitches, {0x00FF});
    poke16(rec(10) + REC_KIND, 1);
  }
  void block(vec3 from, u32 select, s16 id, s32 mode, vec3 args) {
    for (u32 i = 0; i < 3; ++i) {
      poke32(kBlock + 4 * i, u32(from[i]));
      poke32(kBlock + SC_ARGS + 4 * i, u32(args[i]));
    }
    poke32(kBlock + SC_SELECT, select);
    poke16(kBlock + SC_ANCHOR, u16(id));
    poke32(kBlock + SC_MODE, u32(mode));
  }
  void command() {
    g::r(g::A1, kBlock);
    g::r(g::V0, 0x55);
    ASSERT_TRUE(run(kSpawnCommand));
    EXPECT_EQ(g::r(g::V0), 1u);
  }
};

TEST_F(AimedSpawnCommandTest, TargetsAndDirection) {
  // Mode 1: anchor matrix rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) at scale 2^-14:
  // offset (3, 5, 7) -> (-5, 3, 7) plus the anchor's position.
  struct Case {
    s32 mode;
    vec3 args, want;
  } cases[] = {{0, {10, 20, 30}, {10, 20, 30}}, {0, {1, 2, 3}, {1, 2, 3}}, {1, {3, 5, 7}, {995, 2003, 3007}}};
  for (const auto& c : cases) {
    SetUp();
    pokef(kOffsetScale, 1.0f / 16384);
    const s16 m[9] = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
    for (u32 i = 0; i < 9; ++i) poke16(rec(10) + OBJ_WORLD_MATRIX + 2 * i, u16(m[i]));
    poke32(rec(10) + OBJ_WORLD_POS, 1000);
    poke32(rec(10) + OBJ_WORLD_POS + 4, 2000);
    poke32(rec(10) + OBJ_WORLD_POS + 8, 3000);
    block({1, 2, 3}, 3, -7, c.mode, c.args);
    command();
    ASSERT_EQ(calls_of(kFindObject).size(), 1u);
    EXPECT_EQ(calls_of(kFindObject)[0].a[0], 0xFFFFFFF9u);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].q, c.want);
    EXPECT_EQ(spawns[0].d, (std::array<float, 3>{float(c.want[0] - 1), float(c.want[1] - 2), float(c.want[2] - 3)}));
    EXPECT_EQ(spawns[0].a2, 0u);
    EXPECT_EQ(spawns[0].owner, rec(10));
    TearDown();
  }
}

// The direction is the 32-bit difference, wrapping, then converted: x wraps
// to -0x60000000, y to 0x7FFFFFFF (which rounds to 2^31).
TEST_F(AimedSpawnCommandTest, TheDirectionIsAWrappingDifference) {
  block({-0x50000000, 0x7FFFFFFF, 5}, 3, 1, 0, {0x50000000, -2, 7});
  command();
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].q, (vec3{0x50000000, -2, 7}));
  EXPECT_EQ(spawns[0].d, (std::array<float, 3>{-1610612736.0f, 2147483648.0f, 2.0f}));
}

// Mode 1 on a frame of primes with a scale that is no power of two, the
// anchor's part frame a decoy that differs in every element and value: every
// element of the owner frame, the offset and the origin shows.
TEST_F(AimedSpawnCommandTest, OffsetInTheAnchorsFrameEveryTermShows) {
  const vec3 kOffset = {1237, -2081, 733}, kOrigin = {5003, -7001, 9007}, kFrom = {-17, 29, 401};
  constexpr float kScale = 0.00006f;
  pokef(kOffsetScale, kScale);
  for (u32 i = 0; i < 9; ++i) {
    poke16(rec(10) + OBJ_WORLD_MATRIX + 2 * i, u16(fixture::kFrameA[i]));
    poke16(rec(10) + object_record::PART_MATRIX + 2 * i, u16(fixture::kFrameB[i]));
  }
  for (u32 i = 0; i < 3; ++i) {
    poke32(rec(10) + OBJ_WORLD_POS + 4 * i, u32(kOrigin[i]));
    poke32(rec(10) + PART_POS + 4 * i, u32(-3011 + 1000 * s32(i)));
  }
  block(kFrom, 3, 1, 1, kOffset);
  command();
  ASSERT_EQ(spawns.size(), 1u);
  const vec3 want = fixture::part_position(kOffset, fixture::kFrameA, kOrigin, kScale);
  EXPECT_EQ(spawns[0].q, want);
  EXPECT_EQ(spawns[0].d,
            (std::array<float, 3>{float(want[0] - kFrom[0]), float(want[1] - kFrom[1]), float(want[2] - kFrom[2])}));
}

TEST_F(AimedSpawnCommandTest, PartSearch) {
  // The anchor's object: 10 (kind 1), 11 part track 4, 12 kind 1, 13 part
  // track 6, 14 an object's first record (bit 0), 15 part track 8.
  struct Case {
    s16 anchor_kind;
    s32 n;
    bool found;
    s32 from;        // record whose point is the target
    s16 owner = 20;  // the kind-2 anchor's owner index
  } cases[] = {
      {1, 0, true, 10},     {1, 4, true, 11},      {1, 6, true, 13}, {1, 8, false, 0},
      {1, 5, false, 0},     {2, 0, true, 20},      {2, 6, true, 13}, {3, 0, false, 0},
      {2, 0, false, 0, -1}, {2, 0, false, 0, 400},  // an owner index outside the pool: no owner record
  };
  for (const auto& c : cases) {
    SetUp();
    const s16 kinds[6] = {1, 2, 1, 2, 1, 2};
    const s16 tracks[6] = {0, 4, 0, 6, 0, 8};
    for (s32 i = 0; i < 6; ++i) {
      poke16(rec(10 + i) + REC_KIND, u16(kinds[i]));
      poke16(rec(10 + i) + PART_NO, u16(tracks[i]));
      poke16(rec(10 + i) + REC_NEXT, u16(i == 5 ? -1 : 11 + i));
      poke16(rec(10 + i) + REC_FLAGS, i == 4 ? 1 : 0);
      for (u32 k = 0; k < 3; ++k) poke32(rec(10 + i) + PART_POS + 4 * k, u32(1000 * (10 + i) + k));
    }
    poke16(rec(10) + REC_FLAGS, 1);  // the anchor's own bit 0 is not tested
    if (c.anchor_kind != 1) {
      // The anchor is record 21, a part of the object whose first record is 20.
      stub_ret(kFindObject, 21);
      poke16(rec(21) + REC_KIND, u16(c.anchor_kind));
      poke16(rec(21) + PART_OWNER, u16(c.owner));
      poke16(rec(20) + REC_KIND, 1);
      poke16(rec(20) + REC_NEXT, 11);
      for (u32 k = 0; k < 3; ++k) poke32(rec(20) + PART_POS + 4 * k, 20000 + k);
    }
    block({0, 0, 0}, 2, 1, 2, {c.n, 99, 99});
    command();
    ASSERT_EQ(spawns.size(), c.found ? 1u : 0u) << c.anchor_kind << " " << c.n << " " << c.owner;
    if (c.found) {
      EXPECT_EQ(spawns[0].q, (vec3{1000 * c.from, 1000 * c.from + 1, 1000 * c.from + 2}));
    }
    TearDown();
  }
}

TEST_F(AimedSpawnCommandTest, SelectorsAndKinds) {
  struct Case {
    u32 select;
    u16 dip;
    bool spawns;
    u32 kind_a, kind_b;
  } cases[] = {
      {5, 0x00FF, true, 11, 18}, {5, 0x00BF, true, 13, 18}, {4, 0x00BF, true, 12, 19},
      {3, 0, true, 44, 44},      {2, 0, true, 45, 45},      {1, 0, true, 46, 46},
      {0, 0, true, 47, 47},      {6, 0, false, 0, 0},       {0xFFFFFFFFu, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kDipSwitches, {c.dip});
    block({0, 0, 0}, c.select, 1, 0, {1, 1, 1});
    command();
    ASSERT_EQ(spawns.size(), c.spawns ? 1u : 0u) << c.select;
    if (c.spawns) {
      EXPECT_EQ(spawns[0].kind_a, c.kind_a) << c.select;
      EXPECT_EQ(spawns[0].kind_b, c.kind_b) << c.select;
    }
    TearDown();
  }
}

TEST_F(AimedSpawnCommandTest, NothingSpawned) {
  struct Case {
    u32 found;
    s32 mode;
  } cases[] = {{0xFFFF, 0}, {0x1FFFF, 0}, {10, 3}, {10, -1}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kFindObject, c.found);
    block({0, 0, 0}, 0, 1, c.mode, {1, 1, 1});
    command();
    EXPECT_TRUE(spawns.empty());
    EXPECT_EQ(count(kFindObject), 1);
    TearDown();
  }
}

}  // namespace

namespace {

using AimedSpawnCommandDeathTest = AimedSpawnCommandTest;

TEST_F(AimedSpawnCommandDeathTest, CaseWordThatNamesNoCodeStopsAtTheCoresTrap) {
  poke32(kCaseTable + 4 * 2, 0x00001230u);
  block({0, 0, 0}, 2, 1, 0, {1, 1, 1});
  g::r(g::A1, kBlock);
  EXPECT_EXIT(run(kSpawnCommand), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

}  // namespace
