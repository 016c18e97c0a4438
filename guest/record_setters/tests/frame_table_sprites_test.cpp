// Looping sprites (set-up, the frame table in order and over again, the age
// limit, pause) and the one-shot sprite on a parent (facing matrix, pacing,
// following and letting go, the end of its table).
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"
#include "guest/testing/pool_bounds.h"

using namespace record_setters;

namespace {

constexpr u32 kTable = 0x80150000u;
constexpr s16 kA = 0x120, kB = 0x345;

class SpriteTest : public RecordTest {
 protected:
  const u32 self = rec(7);
  std::vector<s32> drawn;  // model of every draw
  std::vector<vec> drawn_at;
  void SetUp() override {
    RecordTest::SetUp();
    drawn.clear();
    drawn_at.clear();
    stub(kModelPacketParam, [this](u32) {
      drawn.push_back(g::rs(g::A0));
      drawn_at.push_back(get_vec(g::r(g::A1)));
    });
    poke32(self + SEQ_TABLE, kTable);
    poke16(self + (SEQ_PARAM + 2), 0x8123);
    put(self + SEQ_POS, vec{100, -200, 300});
  }
  bool go(u32 routine) {
    g::r(g::A0, self);
    return run(routine);
  }
};

// ---- looping sprite -------------------------------------------------------------------------

TEST_F(SpriteTest, LoopingSpriteShowsEachSpanThenStartsOver) {
  put_table(kTable, {{0, kA}, {4, kB}, {8, -1}});
  std::vector<s32> counters;
  for (int i = 0; i < 18; ++i) {
    ASSERT_TRUE(go(kLoopingSprite));
    counters.push_back(s16(peek16(self + SEQ_FRAME)));
  }
  EXPECT_EQ(drawn, (std::vector<s32>{kA, kA, kA, kA, kB, kB, kB, kB, kA, kA, kA, kA, kB, kB, kB, kB, kA, kA}));
  EXPECT_EQ(counters, (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
  // Drawn with the record's own matrix and the sign-extended parameter.
  const auto d = calls_of(kModelPacketParam)[0];
  EXPECT_EQ(d.a[1], self + SEQ_POS);
  EXPECT_EQ(d.a[2], self + SEQ_MATRIX);
  EXPECT_EQ(d.a[3], 0xFFFF8123u);
  EXPECT_EQ(peek16(self + REC_FLAGS) & kRelease, 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SpriteTest, LoopingSpriteShowsNothingInItsPreRollEveryRound) {
  put_table(kTable, {{3, kA}, {4, kB}, {8, -1}});
  std::vector<s32> per_frame;
  for (int i = 0; i < 16; ++i) {
    const size_t before = drawn.size();
    ASSERT_TRUE(go(kLoopingSprite));
    per_frame.push_back(drawn.size() > before ? drawn.back() : 0);
  }
  // Counters 0-2 blank, 3 A, 4-7 B, the wrap frame (8) blank, then 1, 2 blank.
  EXPECT_EQ(per_frame, (std::vector<s32>{0, 0, 0, kA, kB, kB, kB, kB, 0, 0, 0, kA, kB, kB, kB, kB}));
}

TEST_F(SpriteTest, PausedSpritesDrawTheSameModelWithoutCounting) {
  put_table(kTable, {{0, kA}, {4, kB}, {8, -1}});
  poke16(kPause, 1);
  poke16(self + SEQ_FRAME, 5);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(go(kLoopingSprite));
  EXPECT_EQ(drawn, (std::vector<s32>{kB, kB, kB}));
  EXPECT_EQ(peek16(self + SEQ_FRAME), 5u);
  // In the pre-roll too the counter stands.
  put_table(kTable, {{3, kA}, {8, -1}});
  poke16(self + SEQ_FRAME, 1);
  ASSERT_TRUE(go(kLoopingSprite));
  EXPECT_EQ(peek16(self + SEQ_FRAME), 1u);
  EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(SpriteTest, LoopingSpriteReleasesItselfAtAge49EvenWhilePaused) {
  struct age_case {
    u16 number, counter, pause;
    bool released;
  };
  const age_case cases[] = {
      {0xFFFF, 0x0030, 0, true}, {0xFFFF, 0x002F, 0, false}, {100, 149, 1, true},
      {100, 148, 1, false},      {100, 100, 0, false},       {100, 99, 0, false},  // a newer number
  };
  for (const auto& c : cases) {
    SetUp();
    put_table(kTable, {{0, kA}, {8, -1}});
    poke16(self + SEQ_COUNTDOWN, c.number);
    poke16(kCreationCounter, c.counter);
    poke16(kPause, c.pause);
    poke16(self + REC_FLAGS, 0x4000);
    poke16(self + SEQ_FRAME, 2);
    ASSERT_TRUE(go(kLoopingSprite));
    EXPECT_EQ(peek16(self + REC_FLAGS), c.released ? 0xC000u : 0x4000u) << c.number << " " << c.counter;
    EXPECT_EQ(drawn.size(), c.released ? 0u : 1u);
    EXPECT_EQ(peek16(self + SEQ_FRAME), c.released || c.pause ? 2u : 3u);
    TearDown();
  }
}

TEST_F(SpriteTest, TableWithNothingAtFrameZeroReleasesTheSpriteInsteadOfScanningForEver) {
  const entries tables[] = {{{0, -1}}, {{-3, kA}, {-1, -1}}, {{-2, kA}, {-1, kB}, {0, -1}}};
  for (const auto& t : tables) {
    SetUp();
    put_table(kTable, t);
    poke16(self + SEQ_FRAME, 2);
    poke16(self + REC_FLAGS, 0);
    ASSERT_TRUE(go(kLoopingSprite));
    EXPECT_EQ(peek16(self + REC_FLAGS), kRelease);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SpriteTest, SetUpNumbersTheSpriteGivesItAParameterAndDrawsItAtOnce) {
  struct setup_case {
    u16 counter;
    u32 random;
    u16 number;
    u32 word;
  };
  const setup_case cases[] = {{0xFFFF, 0x00, 0, 1296},
                              {0x0041, 0xFF, 0x42, 1551},
                              {7, 0x1280, 8, 1296 + 0x80},
                              {0x0100, 0x37F, 0x101, 1296 + 0x7F}};  // bits 8 and 9 set over 0x7F
  for (const auto& c : cases) {
    SetUp();
    put_table(kTable, {{0, kA}, {8, -1}});
    stub_ret(kRandomByte, c.random);
    poke16(kCreationCounter, c.counter);
    poke32(self + SEQ_PARAM, 0xDEADBEEF);
    ASSERT_TRUE(go(kLoopingSetup));
    EXPECT_EQ(peek16(kCreationCounter), c.number);
    EXPECT_EQ(peek16(self + SEQ_COUNTDOWN), c.number);
    EXPECT_EQ(peek32(self + SEQ_PARAM), c.word);
    EXPECT_EQ(peek32(self + REC_HANDLER), kLoopingSprite);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kModelPacketParam}));
    EXPECT_EQ(calls_of(kModelPacketParam)[0].a[3], c.word);
    EXPECT_EQ(peek16(self + SEQ_FRAME), 1u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SpriteTest, FiftySetUpsInARowReleaseTheFirstAtTheNextPass) {
  put_table(kTable, {{0, kA}, {8, -1}});
  stub_ret(kRandomByte, 3);
  poke16(kCreationCounter, 0xFFF0);
  for (s32 i = 0; i < 50; ++i) {
    poke32(rec(i) + SEQ_TABLE, kTable);
    g::r(g::A0, rec(i));
    ASSERT_TRUE(run(kLoopingSetup));
  }
  drawn.clear();
  for (s32 i = 0; i < 50; ++i) {
    g::r(g::A0, rec(i));
    ASSERT_TRUE(run(kLoopingSprite));
    EXPECT_EQ(peek16(rec(i) + REC_FLAGS), i == 0 ? kRelease : 0u) << i;
  }
  EXPECT_EQ(drawn.size(), 49u);
}

// ---- one-shot sprite on a parent ------------------------------------------------------------------

class OneShotTest : public SpriteTest {
 protected:
  const u32 parent = rec(20);
  const u32 owner = rec(21);
  static constexpr matrix kTurn = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  static constexpr matrix kOdd = {12000, -5000, 300, 4000, 9000, -7000, -2500, 6000, 11000};
  void SetUp() override {
    SpriteTest::SetUp();
    stub(kMatrixProduct);
    pokef(kOneShotScale, 1.0f / 16384.0f);
    put_table(kTable, {{0, kA}, {1000, -1}});
    poke16(self + SEQ_PARENT, -1);
    put(self + SEQ_OFFSET, vec{50, -20, 7});
  }
};

TEST_F(OneShotTest, FacesTheCameraAndAdvancesOncePerReloadPlusOneFrames) {
  for (u16 reload : {u16(2), u16(0)}) {
    SetUp();
    poke16(self + SEQ_PERIOD, reload);
    poke16(self + SEQ_COUNTDOWN, 0);
    std::vector<s32> counters;
    for (int i = 0; i < 7; ++i) {
      ASSERT_TRUE(go(kOneShotSprite));
      counters.push_back(s16(peek16(self + SEQ_FRAME)));
    }
    if (reload == 2)
      EXPECT_EQ(counters, (std::vector<s32>{1, 1, 1, 2, 2, 2, 3}));
    else
      EXPECT_EQ(counters, (std::vector<s32>{1, 2, 3, 4, 5, 6, 7}));
    // Facing matrix F x V into the frame's buffer, which the draw gets.
    const auto p = calls_of(kMatrixProduct)[0];
    EXPECT_EQ(p.a[0], kViewMatrix);
    EXPECT_EQ(p.a[1], kFacingMatrix);
    EXPECT_EQ(calls_of(kModelPacketParam)[0].a[2], p.a[2]);
    EXPECT_EQ(calls_of(kModelPacketParam)[0].a[3], 0xFFFF8123u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(OneShotTest, PreRollCountsEveryFrameAndPauseFreezesTheCountdown) {
  put_table(kTable, {{2, kA}, {10, -1}});
  poke16(self + SEQ_PERIOD, 5);
  poke16(self + SEQ_COUNTDOWN, 5);
  ASSERT_TRUE(go(kOneShotSprite));
  EXPECT_EQ(peek16(self + SEQ_FRAME), 1u);
  EXPECT_TRUE(calls().empty());  // no matrix, no draw
  poke16(self + SEQ_FRAME, 4);
  poke16(kPause, 1);
  ASSERT_TRUE(go(kOneShotSprite));
  EXPECT_EQ(peek16(self + SEQ_FRAME), 4u);
  EXPECT_EQ(peek16(self + SEQ_COUNTDOWN), 5u);
  EXPECT_EQ(drawn, (std::vector<s32>{kA}));
}

TEST_F(OneShotTest, AtTheTableEndNothingIsDrawnAndTheSpriteIsReleased) {
  put_table(kTable, {{0, kA}, {3, kB}, {5, -1}});
  poke16(self + SEQ_FRAME, 5);
  poke16(self + REC_FLAGS, 0x0040);
  ASSERT_TRUE(go(kOneShotSprite));
  EXPECT_EQ(peek16(self + REC_FLAGS), 0x8040u);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(OneShotTest, FollowsAParentUntilItGoesAndThenStaysForGood) {
  struct parent_case {
    const char* name;
    s16 kind;
    u16 flags;
    u32 state, owner_state;
    bool follows;
  };
  const parent_case cases[] = {
      {"object", 1, 0, 0xF7FFFFFFu, 0x08000000u, true},
      {"object asking to be left", 1, 0, 0x08000000u, 0, false},
      {"part", 2, 0, 0x08000000u, 0xF7FFFFFFu, true},
      {"part whose owner asks", 2, 0, 0, 0x08000000u, false},
      {"released", 1, 0x8000, 0, 0, false},
      {"other kind", 5, 0, 0, 0, false},
  };
  const vec where{1000, -2000, 30000};
  const float k = 1.0f / 16384.0f;
  for (const auto& c : cases) {
    SetUp();
    poke16(self + SEQ_PARENT, 20);
    poke16(parent + REC_FLAGS, c.flags);
    poke16(parent + REC_KIND, u16(c.kind));
    poke32(parent + OBJ_STATE_FLAGS, c.state);
    poke16(parent + PART_OWNER, 21);
    poke32(owner + OBJ_STATE_FLAGS, c.owner_state);
    const u32 pos = c.kind == 2 ? PART_POS : OBJ_WORLD_POS;
    const u32 mat = c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX;
    put(parent + pos, where);
    put(parent + mat, kOdd);
    ASSERT_TRUE(go(kOneShotSprite));
    const vec off{50, -20, 7};
    const vec expect = c.follows ? vec{carry(kOdd, 0, off, where[0], k), carry(kOdd, 1, off, where[1], k),
                                       carry(kOdd, 2, off, where[2], k)}
                                 : vec{100, -200, 300};
    EXPECT_EQ(get_vec(self + SEQ_POS), expect) << c.name;
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), c.follows ? 20 : -1) << c.name;
    ASSERT_EQ(drawn_at.size(), 1u);
    EXPECT_EQ(drawn_at[0], expect) << c.name;  // placed before the draw
    TearDown();
  }
}

// The parent index on both sides of the pool's end: the pool's last record
// carries the sprite; an index past the pool, or below 0 other than -1, is
// no parent: the sprite stays where it is, its index as it was. The record
// past the pool would carry it too.
TEST_F(OneShotTest, ParentIndexAtThePoolsEnd) {
  const vec where{1000, -2000, 30000};
  const vec off{50, -20, 7};
  const float k = 1.0f / 16384.0f;
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    poke16(parent + REC_KIND, 1);
    put(parent + OBJ_WORLD_POS, where);
    put(parent + OBJ_WORLD_MATRIX, kOdd);
    pool_bounds::copy_record(20, 399);
    pool_bounds::copy_record(20, 400);
    poke16(self + SEQ_PARENT, u16(edge.index));
    ASSERT_TRUE(go(kOneShotSprite));
    const vec expect = edge.in_pool ? vec{carry(kOdd, 0, off, where[0], k), carry(kOdd, 1, off, where[1], k),
                                          carry(kOdd, 2, off, where[2], k)}
                                    : vec{100, -200, 300};
    EXPECT_EQ(get_vec(self + SEQ_POS), expect) << edge.index;
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), edge.index);
    TearDown();
  }
}

// A part parent's owner on both sides of the pool's end: the pool's last
// record is tested for the detach bit as any other (clear here: the sprite
// follows the part); an owner past the pool or below it (-1 included) names
// no record, the part hangs on nothing, and the sprite neither follows nor
// lets go: it stays where it is, its parent index kept, and is drawn there.
// The records there have the bit clear too.
TEST_F(OneShotTest, APartParentsOwnerOutsideThePoolIsNeitherFollowedNorLetGo) {
  const vec where{1000, -2000, 30000};
  const vec off{50, -20, 7};
  const float k = 1.0f / 16384.0f;
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke16(self + SEQ_PARENT, 20);
    poke16(parent + REC_KIND, 2);
    poke16(parent + PART_OWNER, u16(o));
    put(parent + PART_POS, where);
    put(parent + PART_MATRIX, kOdd);
    for (s32 i : {399, 400, -1, -2}) poke32(rec(i) + OBJ_STATE_FLAGS, 0xF7FFFFFFu);  // 0x7FFF lies past RAM
    ASSERT_TRUE(go(kOneShotSprite));
    const bool in_pool = o == 399;
    const vec expect = in_pool ? vec{carry(kOdd, 0, off, where[0], k), carry(kOdd, 1, off, where[1], k),
                                     carry(kOdd, 2, off, where[2], k)}
                               : vec{100, -200, 300};
    EXPECT_EQ(get_vec(self + SEQ_POS), expect) << o;
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), 20) << o;
    ASSERT_EQ(drawn_at.size(), 1u);
    EXPECT_EQ(drawn_at[0], expect) << o;
    TearDown();
  }
}

TEST_F(OneShotTest, ParentRotationCarriesTheOffsetAndALetGoIsNotTakenBack) {
  poke16(self + SEQ_PARENT, 20);
  poke16(parent + REC_KIND, 1);
  put(parent + OBJ_WORLD_POS, vec{0, 0, 0});
  put(parent + OBJ_WORLD_MATRIX, kTurn);
  put(self + SEQ_OFFSET, vec{50, 0, 0});
  ASSERT_TRUE(go(kOneShotSprite));
  EXPECT_EQ(get_vec(self + SEQ_POS), (vec{0, 50, 0}));
  // Released parent: let go; a new record at the same index is not followed.
  poke16(parent + REC_FLAGS, kRelease);
  ASSERT_TRUE(go(kOneShotSprite));
  poke16(parent + REC_FLAGS, 0);
  put(parent + OBJ_WORLD_POS, vec{9, 9, 9});
  ASSERT_TRUE(go(kOneShotSprite));
  EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), -1);
  EXPECT_EQ(get_vec(self + SEQ_POS), (vec{0, 50, 0}));
  EXPECT_EQ(drawn.size(), 3u);
}

}  // namespace
