// The blocks that configure the emitter's new record: ballistic fragments,
// the swaying billboard, spawn groups and the kind choice with its finish.
#include <gtest/gtest.h>

#include "guest/emitters/tests/emitter_test.h"
#include "guest/testing/pool_bounds.h"

using namespace emitters;

namespace {

class KindBlocksTest : public EmitterTest {
 protected:
  // Kind 1 of the emitter leads through the second table to `block`.
  void block(u32 entry) {
    kind(1);
    poke32(kSecondTable, entry);
  }
};

// ---- ballistic fragments ------------------------------------------------------------------------

TEST_F(KindBlocksTest, LevelFragmentTakesItsList) {
  for (bool high_floor : {false, true}) {
    SetUp();
    block(kLevelScatter);
    put(em + OBJ_LOCAL_POS, {100, 200, 300});
    poke32(em + EMITTER_FLOOR, u32(-77));
    poke16(em + OBJ_DRAW_FLAGS, high_floor ? 0x0020 : 0xFFDF);
    params({10, 20, 30, 1000, -50, 0, 0x1000, 0x3000, 90, 15, 200, 4, 461, 7200});
    stub_seq(kRandomByte, {0x1FF, 7, 201});
    fresh();
    ASSERT_TRUE(go());
    EXPECT_EQ(peek32(nr + REC_HANDLER), kBouncingObject);
    EXPECT_EQ(s32(peek32(nr + EMITTED_FLOOR)), high_floor ? -77 : 200);
    EXPECT_EQ(get(nr + SEQ_POS), (vec{110, 220, 330}));
    // r1 = 255 gives the end of the range, 0x3000.
    EXPECT_EQ(get(nr + EMITTED_VEL), (vec{(1000 * cosine(0x3000)) >> 14, -50, (-1000 * sine(0x3000)) >> 14}));
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(nr + EMITTED_TUMBLE + 2 * i), 0u);
    EXPECT_EQ(peek16(nr + EMITTED_SPIN), 1031u);
    EXPECT_EQ(peek16(nr + EMITTED_SPIN + 2), 462u);
    EXPECT_EQ(peek16(nr + EMITTED_SPIN + 4), 0u);
    EXPECT_EQ(peek16(nr + SEQ_FRAME), 90u);
    EXPECT_EQ(peek16(nr + EMITTED_BLINK), 15u);
    EXPECT_EQ(peek16(nr + EMITTED_MODEL), 200u);
    EXPECT_EQ(peek16(nr + EMITTED_LIFE), 4u);
    EXPECT_EQ(peek32(nr + EMITTED_TRAIL), 461u);
    EXPECT_EQ(peek32(nr + EMITTED_GRAVITY), 2u);
    // The whole record: the common set-up, then every field of the
    // fragment's block (its frame counter from the list), over the leftovers.
    fixture::record_image& w = spawned(0x4000, {110, 220, 330}, {0, 0, 0});
    w.w32(REC_HANDLER, kBouncingObject).w32(EMITTED_FLOOR, u32(high_floor ? -77 : 200)).w32(EMITTED_TRAIL, 461);
    w.w32(EMITTED_VEL, u32((1000 * cosine(0x3000)) >> 14)).w32(EMITTED_VEL + 4, u32(-50));
    w.w32(EMITTED_VEL + 8, u32((-1000 * sine(0x3000)) >> 14));
    for (u32 i = 0; i < 3; ++i) w.w16(EMITTED_TUMBLE + 2 * i, 0);
    w.w16(EMITTED_SPIN, 1031).w16(EMITTED_SPIN + 2, 462).w16(EMITTED_SPIN + 4, 0).w16(SEQ_FRAME, 90);
    w.w16(EMITTED_BLINK, 15).w16(EMITTED_MODEL, 200).w16(EMITTED_LIFE, 4).w32(EMITTED_GRAVITY, 2);
    SCOPED_TRACE(high_floor);
    w.check();
    EXPECT_EQ(count(kRandomByte), 3);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(KindBlocksTest, FragmentHeadingLiesInTheRange) {
  struct heading_case {
    s32 from, to;
    u32 r1;
    u32 heading;
  };
  const heading_case cases[] = {
      {0x1000, 0x3000, 0, 0x1000},
      {0x1000, 0x3000, 255, 0x3000},
      {0x1000, 0x3000, 128, 0x1000 + 0x2000 * 128 / 255},
      {0x3000, 0x1000, 128, 0x3000 - 0x2000 * 128 / 255},  // a range that runs backwards
      {0x7000, -0x7000, 255, 0x9000},                      // signed low halves
      // Only the low halves span the range, read as signed (0x7000 to -0x7000):
      // q = (-0xE000 x 128) / 255 = -28784, and (0x57000 - 28784) & 0xFFFF = 0xFF90.
      {0x00057000, 0x00009000, 128, 0xFF90},
      {0x2000, 0x2000, 77, 0x2000},
  };
  for (const auto& c : cases) {
    SetUp();
    block(kLevelScatter);
    params({0, 0, 0, 3000, 0, 500, c.from, c.to, 1, 1, 1, 0});
    stub_seq(kRandomByte, {c.r1, 0, 0});
    ASSERT_TRUE(go());
    const s32 co = cosine(s32(c.heading)), si = sine(s32(c.heading));
    EXPECT_EQ(get(nr + EMITTED_VEL), (vec{(3000 * co + 500 * si) >> 14, 0, (500 * co - 3000 * si) >> 14})) << c.heading;
    TearDown();
  }
}

TEST_F(KindBlocksTest, FragmentTrailAndGravityLimits) {
  struct tail_case {
    s32 interval, trail, gravity;
    u16 life;
    s32 trail_kind;
    u32 grav;
  };
  const tail_case cases[] = {
      {0x10000, 0, -1, 1, -1, 46},
      {0xFFFF, 462, 3599, 1, -1, 0},
      {7, 1, 0, 7, 1, 0},
      {0, 461, 7200, 0xEEEE, -1, 0xEEEEEEEEu},  // ends early: +164 and +132 as they were
  };
  for (const auto& c : cases) {
    SetUp();
    block(kLevelScatter);
    fill(nr, 696, 0xEE);
    params({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, c.interval, c.trail, c.gravity});
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(nr + EMITTED_LIFE), c.life) << c.interval;
    EXPECT_EQ(s32(peek32(nr + EMITTED_TRAIL)), c.trail_kind) << c.interval;
    EXPECT_EQ(peek32(nr + EMITTED_GRAVITY), c.grav) << c.interval;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(KindBlocksTest, OrientedFragmentTurnsOffsetAndSpeed) {
  // The identity gives the level block's record; a quarter turn takes
  // (x, y, z) to (-z, y, x). Pass 3 enters at the empty word before the
  // oriented block, which runs on into it.
  const matrix turn = {0, 0, 16384, 0, 16384, 0, -16384, 0, 0};
  vec level_vel{}, level_pos{};
  for (int pass = 0; pass < 4; ++pass) {
    SetUp();
    block(pass == 0 ? kLevelScatter : pass == 3 ? kOrientedPad : kOriented);
    const matrix m = pass == 2 ? turn : kIdentity;
    stub(kAngleMatrix, [m](u32) { write(g::r(g::A3), m); });
    put(em + OBJ_LOCAL_POS, {100, 200, 300});
    params({10, 20, 30, 1000, -50, 400, 0x1000, 0x3000, 90, 15, 200, 4, 12, 360});
    stub_seq(kRandomByte, {100, 7, 201});
    fresh();
    ASSERT_TRUE(go());
    const vec pos = get(nr + SEQ_POS), vel = get(nr + EMITTED_VEL);
    if (pass == 0) {
      level_pos = pos;
      level_vel = vel;
    } else if (pass != 2) {
      EXPECT_EQ(pos, level_pos);
      EXPECT_EQ(vel, level_vel);
      EXPECT_EQ(get(kStackTop - kFrame + kScratch), (vec{level_vel[0], -50, level_vel[2]}));
    } else {
      EXPECT_EQ(pos, (vec{70, 220, 310}));
      EXPECT_EQ(vel, (vec{-level_vel[2], -50, level_vel[0]}));
    }
    EXPECT_EQ(peek16(nr + EMITTED_SPIN), 1031u);
    EXPECT_EQ(peek16(nr + EMITTED_SPIN + 2), 462u);
    EXPECT_EQ(peek32(nr + EMITTED_GRAVITY), 0u);
    EXPECT_EQ(peek32(nr + EMITTED_TRAIL), 12u);
    EXPECT_EQ(count(kRowTimes), pass == 0 ? 0 : 2);
    // The whole record over its leftovers: the common set-up with the
    // stub's matrix, then every field of the fragment's block.
    fixture::record_image& w = spawned(0x4000, pos, {0, 0, 0});
    for (u32 i = 0; i < 9; ++i) w.w16(SEQ_MATRIX + 2 * i, u16(m[i]));
    w.w32(REC_HANDLER, kBouncingObject).w32(EMITTED_FLOOR, 200).w32(EMITTED_TRAIL, 12).w32(EMITTED_GRAVITY, 0);
    for (u32 i = 0; i < 3; ++i) w.w32(EMITTED_VEL + 4 * i, u32(vel[i])).w16(EMITTED_TUMBLE + 2 * i, 0);
    w.w16(EMITTED_SPIN, 1031).w16(EMITTED_SPIN + 2, 462).w16(EMITTED_SPIN + 4, 0).w16(SEQ_FRAME, 90);
    w.w16(EMITTED_BLINK, 15).w16(EMITTED_MODEL, 200).w16(EMITTED_LIFE, 4);
    SCOPED_TRACE(pass);
    w.check();
    TearDown();
  }
}

// ---- swaying billboard ---------------------------------------------------------------------------

TEST_F(KindBlocksTest, BillboardSwaysAcrossTheView) {
  struct board_case {
    s16 view;
    s32 kind;
    bool kept;
  };
  for (const board_case c :
       {board_case{0x4000, 5, true}, {0, 461, true}, {0x1234, 1, true}, {0x1234, 0, false}, {-0x2000, 462, false}}) {
    SetUp();
    block(kBillboard);
    poke16(em + EMITTER_NEW_KEY, 0x1234);
    poke16(kViewAngleY, u16(c.view));
    params({300, 40, 1, -2, 3, 0x11, 0x22, 64, 1000, c.kind});
    fresh();
    ASSERT_TRUE(go());
    EXPECT_EQ(peek32(nr + REC_HANDLER), c.kept ? kFacingObject : kEmptyHandler);
    EXPECT_EQ(peek16(nr + REC_FLAGS), c.kept ? 0x4000u : 0xC000u);
    if (c.kept) {
      EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xDA000000u + u32(c.kind));
    }
    EXPECT_EQ(peek16(nr + EMITTED_LIFE), 300u);
    EXPECT_EQ(peek16(nr + EMITTED_BLINK), 40u);
    EXPECT_EQ(get(nr + EMITTED_VEL), (vec{1, -2, 3}));
    EXPECT_EQ(peek32(nr + SEQ_PARAM), 0x123400u);
    EXPECT_EQ(peek32(nr + EMITTED_SCALE_H), 0x123400u);
    EXPECT_EQ(peek32(nr + EMITTED_FACTOR_V), 0x11u);
    EXPECT_EQ(peek32(nr + EMITTED_FACTOR_H), 0x22u);
    EXPECT_EQ(peek16(nr + EMITTED_PERIOD), 64u);
    EXPECT_EQ(peek16(nr + EMITTED_PHASE), 0u);
    EXPECT_EQ(s32(peek32(nr + EMITTED_SWAY)), (1000 * cosine(c.view)) >> 14);
    EXPECT_EQ(s32(peek32(nr + EMITTED_SWAY + 4)), (1000 * -sine(c.view)) >> 14);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    // The whole record over its leftovers: the common set-up (its scale
    // taken up by the block), every field of the billboard, and the kind's
    // sequence word or the release, which leaves the word's leftover.
    fixture::record_image& w = spawned(0x123400, {0, 0, 0}, {0, 0, 0});
    w.w32(REC_HANDLER, c.kept ? kFacingObject : kEmptyHandler).w16(REC_FLAGS, c.kept ? 0x4000 : 0xC000);
    if (c.kept) w.w32(SEQ_TABLE, 0xDA000000u + u32(c.kind));
    w.w16(EMITTED_LIFE, 300)
        .w16(EMITTED_BLINK, 40)
        .w32(EMITTED_VEL, 1)
        .w32(EMITTED_VEL + 4, u32(-2))
        .w32(EMITTED_VEL + 8, 3);
    w.w32(EMITTED_SCALE_H, 0x123400).w32(EMITTED_FACTOR_V, 0x11).w32(EMITTED_FACTOR_H, 0x22);
    w.w16(EMITTED_PERIOD, 64).w16(EMITTED_PHASE, 0);
    w.w32(EMITTED_SWAY, u32((1000 * cosine(c.view)) >> 14)).w32(EMITTED_SWAY + 4, u32((1000 * -sine(c.view)) >> 14));
    SCOPED_TRACE(c.kind);
    w.check();
    TearDown();
  }
}

// ---- spawn groups --------------------------------------------------------------------------------

TEST_F(KindBlocksTest, GroupMakesChildrenAroundTheNewRecord) {
  for (u32 level = 1; level <= 4; ++level) {
    SetUp();
    block(kGroup1 + kGroupStride * (level - 1));
    put(em + OBJ_LOCAL_POS, {100, 200, 300});
    poke32(kind_entry(31) + 4, 0);                   // no handler: the default one, mapped
    params({30, 0,   5, 0, 0x3FFF, 1, 2, 3, 0x9000,  //
            31, 10,  0, 0, 0,      4, 5, 6, 1,       //
            32, -10, 0, 0, 0x4000, 7, 8, 9, 2,       //
            462});
    stub_seq(kAlloc, {u32(kNew), 21, 22});
    const u32 c1 = record(21), c2 = record(22);
    fresh();
    fixture::stale_record(21, 0x3C);
    fixture::stale_record(22, 0x71);
    fixture::record_image w1(21), w2(22);
    ASSERT_TRUE(go());
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kObjectUpdate, kAlloc, kAngleMatrix, kCounterpart, kAlloc, kCounterpart,
                                                kAlloc, kCounterpart}));
    EXPECT_EQ(calls_of(kCounterpart)[1].a[0], kViewSequence);
    EXPECT_EQ(peek32(nr + REC_HANDLER), 0xC0000000u + 30 + 0x100);
    EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xDA000000u + 30);
    EXPECT_EQ(get(nr + SEQ_POS), (vec{100, 205, 300}));
    EXPECT_EQ(peek32(nr + SEQ_PARAM), 0x7FFEu);
    EXPECT_EQ(get(nr + EMITTED_VEL), (vec{1, 2, 3}));
    EXPECT_EQ(peek16(nr + EMITTED_GROUP_W), 0x2000u);
    EXPECT_EQ(peek16(nr + EMITTED_GROUP_A), level);
    EXPECT_EQ(peek16(nr + EMITTED_GROUP_B), level);
    // Children: header, copy, own kind and values.
    EXPECT_EQ(peek16(c1 + REC_INDEX), 21u);
    EXPECT_EQ(peek16(c1 + REC_FLAGS), 0x4000u);
    EXPECT_EQ(peek16(c1 + REC_KIND), 5u);
    for (u32 o : {14u, 16u, 18u, 20u}) EXPECT_EQ(peek16(c1 + o), 0u) << o;  // cleared, not copied
    EXPECT_EQ(peek16(c1 + SEQ_PARENT), 0xFFFFu);
    EXPECT_EQ(read(c1 + SEQ_MATRIX), read(nr + SEQ_MATRIX));
    EXPECT_EQ(peek32(c1 + EMITTED_PARAMS), kParams);
    EXPECT_EQ(peek32(c1 + REC_HANDLER), kViewSequence + 0x100);
    EXPECT_EQ(peek32(c1 + SEQ_TABLE), 0xDA000000u + 31);
    EXPECT_EQ(get(c1 + SEQ_POS), (vec{110, 200, 300}));
    EXPECT_EQ(get(c2 + SEQ_POS), (vec{90, 200, 300}));
    EXPECT_EQ(peek32(c1 + SEQ_PARAM), 0x4000u);
    EXPECT_EQ(peek32(c2 + SEQ_PARAM), 0x7FFFu);
    EXPECT_EQ(get(c2 + EMITTED_VEL), (vec{7, 8, 9}));
    EXPECT_EQ(peek16(c2 + EMITTED_GROUP_W), 4u);
    EXPECT_EQ(peek16(c2 + EMITTED_GROUP_A), level);
    // The three records whole over their leftovers: the new record with
    // the group's first entry and the group offset; each child with its
    // header, the new record's bytes +24 to +175 as they were before the
    // offset, and its own kind, position and values.
    SCOPED_TRACE(level);
    fixture::record_image& w = spawned(0x7FFE, {100, 205, 300}, {0, 0, 0});
    w.w32(REC_HANDLER, 0xC0000000u + 30 + 0x100).w32(SEQ_TABLE, 0xDA000000u + 30);
    for (u32 i = 0; i < 3; ++i) w.w32(EMITTED_VEL + 4 * i, 1 + i);
    w.w16(EMITTED_GROUP_W, 0x2000).w16(EMITTED_GROUP_A, level).w16(EMITTED_GROUP_B, level);
    w.check();
    struct child {
      fixture::record_image& want;
      s32 index;
      u32 handler, table, param, vel0, width;
      vec pos;
    } children[] = {{w1, 21, kViewSequence + 0x100, 0xDA000000u + 31, 0x4000, 4, 2, {110, 200, 300}},
                    {w2, 22, 0xC0000000u + 32 + 0x100, 0xDA000000u + 32, 0x7FFF, 7, 4, {90, 200, 300}}};
    for (auto& ch : children) {
      fixture::record_image& cw = ch.want;
      cw.w16(REC_INDEX, u32(ch.index)).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5);
      for (u32 o = 14; o <= 20; o += 2) cw.w16(o, 0);
      const auto own = [](u32 o) {
        return (o >= SEQ_TABLE && o < SEQ_PARAM + 4) || (o >= SEQ_POS && o < SEQ_POS + 12) ||
               (o >= EMITTED_VEL && o < EMITTED_VEL + 12) || o >= EMITTED_GROUP_W;
      };
      for (u32 o = 24; o < 176; ++o) {
        if (!own(o)) cw.w8(o, peek8(nr + o));
      }
      cw.w32(REC_HANDLER, ch.handler).w32(SEQ_TABLE, ch.table).w32(SEQ_PARAM, ch.param);
      for (u32 i = 0; i < 3; ++i) cw.w32(SEQ_POS + 4 * i, u32(ch.pos[i])).w32(EMITTED_VEL + 4 * i, ch.vel0 + i);
      cw.w16(EMITTED_GROUP_W, ch.width).w16(EMITTED_GROUP_A, level).w16(EMITTED_GROUP_B, level);
      SCOPED_TRACE(ch.index);
      cw.check();
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(KindBlocksTest, GroupStopsAtAFullPool) {
  block(kGroup1);
  put(em + OBJ_LOCAL_POS, {100, 200, 300});
  params({30, 1,  1, 1, 0x40000000, 0, 0, 0, 0,  //
          31, 10, 0, 0, 0,          0, 0, 0, 0,  //
          32, 20, 0, 0, 0,          0, 0, 0, 0,  //
          33, 30, 0, 0, 0,          0, 0, 0, 0,  //
          0});
  stub_seq(kAlloc, {u32(kNew), 21, 22, 0xFFFFFFFFu});
  ASSERT_TRUE(go());
  EXPECT_EQ(count(kAlloc), 4);
  EXPECT_EQ(count(kCounterpart), 3);
  EXPECT_EQ(peek32(nr + SEQ_PARAM), 0x4000u);  // the doubled word wraps negative
  EXPECT_EQ(get(nr + SEQ_POS), (vec{101, 201, 301}));
  EXPECT_EQ(get(record(22) + SEQ_POS), (vec{120, 200, 300}));
}

// The allocator's answer on both sides of the pool's end, for a group's
// second record: the pool's last record joins the group; an answer past the
// pool, or below 0 other than -1, is a full pool: the group stops there.
TEST_F(KindBlocksTest, GroupAllocationAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(record(399), 16, 0xEE);
    block(kGroup1);
    put(em + OBJ_LOCAL_POS, {100, 200, 300});
    params({30, 1,  1, 1, 0x40000000, 0, 0, 0, 0,  //
            31, 10, 0, 0, 0,          0, 0, 0, 0,  //
            32, 20, 0, 0, 0,          0, 0, 0, 0,  //
            0});
    stub_seq(kAlloc, {u32(kNew), u32(s32(edge.index)), 22});
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kAlloc), edge.in_pool ? 3 : 2) << edge.index;
    EXPECT_EQ(peek16(record(399) + REC_INDEX), edge.in_pool ? 399u : 0xEEEEu) << edge.index;
    EXPECT_EQ(peek32(record(400) + REC_INDEX), 0x01010101u) << edge.index;
    TearDown();
  }
}

TEST_F(KindBlocksTest, GroupWithAnInvalidFirstKindReleasesTheNewRecord) {
  for (s32 k : {0, -1, 462}) {
    SetUp();
    block(kGroup1 + kGroupStride);
    put(em + OBJ_LOCAL_POS, {100, 200, 300});
    params({k, 1, 1, 1, 5, 0, 0, 0, 0, 31});
    fill(nr + SEQ_TABLE, 8, 0xEE);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(nr + REC_FLAGS), 0xC000u);
    EXPECT_EQ(peek32(nr + REC_HANDLER), kEmptyHandler);
    EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xEEEEEEEEu);
    EXPECT_EQ(get(nr + SEQ_POS), (vec{100, 200, 300}));
    EXPECT_EQ(count(kCounterpart), 0);
    EXPECT_EQ(count(kAlloc), 1);
    TearDown();
  }
}

// ---- kind choice and finish ----------------------------------------------------------------------

TEST_F(KindBlocksTest, FirstWordGivesTheKindAndTheLink) {
  struct first_case {
    s16 parent;
    s32 word;
    u16 link;
    bool kept;
  };
  for (const first_case c : {first_case{-1, 461, 0xFFFF, true},
                             {12, 7, 12, true},
                             {-1, 462, 0xFFFF, false},
                             {12, 0, 12, false},
                             {-1, -5, 0xFFFF, false}}) {
    SetUp();
    block(kFirstWord);
    poke32(kFirstTable, kLinkSelect);
    poke16(em + OBJ_PARENT_INDEX, u16(c.parent));
    put(em + OBJ_LOCAL_POS, {-4, 5, 6});
    params({c.word});
    fresh();
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(nr + SEQ_PARENT), c.link);
    EXPECT_EQ(get(nr + SEQ_OFFSET), (vec{-4, 5, 6}));
    EXPECT_EQ(peek32(nr + REC_HANDLER), c.kept ? 0xC0000000u + u32(c.word) : kEmptyHandler);
    EXPECT_EQ(peek16(nr + REC_FLAGS), c.kept ? 0x4000u : 0xC000u);
    // The whole record: the common set-up, the link and the offset, and the
    // kind's entry or the release (which leaves the sequence word).
    fixture::record_image& w = spawned(0x4000, {-4, 5, 6}, {0, 0, 0});
    w.w16(SEQ_PARENT, c.link).w32(SEQ_OFFSET, u32(-4)).w32(SEQ_OFFSET + 4, 5).w32(SEQ_OFFSET + 8, 6);
    kind_or_release(w, c.kept ? c.word : 0);
    SCOPED_TRACE(c.word);
    w.check();
    TearDown();
  }
}

TEST_F(KindBlocksTest, DistanceBandsChooseTheKind) {
  struct band_case {
    const char* name;
    std::vector<s32> bands;
    vec pos;
    s32 kind;  // 0 = released
  };
  const band_case cases[] = {
      {"first band", {0, 20, 1000, 21, 5000, 22, -1}, {999, 0, 0}, 20},
      {"equal qualifies", {0, 20, 1000, 21, 5000, 22, -1}, {600, 0, 800}, 21},
      {"last band", {0, 20, 1000, 21, 5000, 22, -1}, {0, 7000, 0}, 22},
      {"later band of kind 0", {0, 20, 1000, 0, -1}, {2000, 0, 0}, 0},
      {"descending", {5000, 22, 0, 20, -1}, {7000, 0, 0}, 20},
      {"no band", {-1, 20}, {0, 0, 0}, 0},
      {"24-bit difference", {16, 41, 17, 42, -1}, {0x01000010, 0, 0}, 41},
  };
  for (const auto& c : cases) {
    SetUp();
    block(kByDistance);
    put(kCameraOrigin, {0, 0, 0});
    put(em + OBJ_LOCAL_POS, c.pos);
    params(c.bands);
    fresh();
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(peek32(nr + REC_HANDLER), c.kind ? 0xC0000000u + u32(c.kind) : kEmptyHandler) << c.name;
    // The whole record over its leftovers: the common set-up and the band's
    // kind entry, or the release.
    fixture::record_image& w = spawned(0x4000, c.pos, {0, 0, 0});
    kind_or_release(w, c.kind);
    SCOPED_TRACE(c.name);
    w.check();
    TearDown();
  }
  // Measured from the view origin, each axis wrapped to 24 bits.
  SetUp();
  block(kByDistance);
  put(kCameraOrigin, {-1, 0, 0});
  put(em + OBJ_LOCAL_POS, {0x7FFFFF, 0, 0});
  params({8388608, 43, -1});
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(nr + REC_HANDLER), 0xC0000000u + 43);
}

TEST_F(KindBlocksTest, KindFinishSwapsKindsByTheDipSwitch) {
  struct dip_case {
    u32 dip;
    u32 kind, taken;
  };
  const dip_case cases[] = {{0x00FF, 11, 11},   {0x00BF, 11, 13}, {0x04BF, 11, 13}, {0x00BF, 403, 405},
                            {0x00FF, 403, 403}, {0x00BF, 12, 12}, {0x00BF, 13, 13}, {0x00BF, 404, 404}};
  for (const auto& c : cases) {
    SetUp();
    kind(c.kind);
    script_read(kDipSwitches, {c.dip});
    ASSERT_TRUE(go());
    EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xDA000000u + c.taken) << c.kind;
    EXPECT_EQ(peek32(nr + REC_HANDLER), 0xC0000000u + c.taken) << c.kind;
    EXPECT_EQ(reads_of(kDipSwitches), 1);
    TearDown();
  }
  // A kind without a handler gets the default one, not mapped; kind 0 is released.
  SetUp();
  poke32(kind_entry(20) + 4, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(nr + REC_HANDLER), kViewSequence);
  SetUp();
  kind(0);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(nr + REC_HANDLER), kEmptyHandler);
  EXPECT_EQ(peek16(nr + REC_FLAGS), 0xC000u);
  EXPECT_EQ(reads_of(kDipSwitches), 0);
}

}  // namespace
