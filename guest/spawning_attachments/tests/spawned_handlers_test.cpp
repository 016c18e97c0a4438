// Handlers of spawned records: the counterpart lookup, the bouncing object
// (count-down, movement, bounce, periodic spawn, blink) and the
// camera-facing animated object (frame table, sway, drift, growth, blink).
#include <gtest/gtest.h>

#include "guest/spawning_attachments/tests/attachment_test.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/pool_bounds.h"

using namespace spawning_attachments;

namespace {

constexpr s32 kSelf = 40, kNew = 41;

// ---- counterpart lookup ------------------------------------------------------------------------------

class CounterpartTest : public AttachmentTest {};

TEST_F(CounterpartTest, KeysMapToTheirCounterpartsAndAnythingElseToItself) {
  const std::pair<u32, u32> cases[] = {
      {0x8008778Cu, 0x8008900Cu}, {0x80087E34u, 0x80089530u},
      {0x80088180u, 0x80089A70u}, {0x800881D8u, 0x80089AC8u},
      {0x80088388u, 0x80089B58u}, {0x80088538u, 0x80089BE8u},
      {0x80088208u, 0x80089AF8u}, {0x800883B8u, 0x80089B88u},
      {0x80088568u, 0x80089C18u}, {0x80088238u, 0x80089B28u},
      {0x800883E8u, 0x80089BB8u}, {0x80088598u, 0x80089C48u},
      {0x8008900Cu, 0x8008900Cu}, {0u, 0u},
      {0x8006A0A8u, 0x8006A0A8u}, {0x8008778Du, 0x8008778Du},
  };
  for (const auto& [key, value] : cases) {
    SetUp();
    g::r(g::A0, key);
    g::r(g::A1, 0x1111);
    ASSERT_TRUE(run(kCounterpart));
    EXPECT_EQ(g::r64(g::V0), u64(s64(s32(value)))) << std::hex << key;
    EXPECT_EQ(g::r(g::A0), key);
    EXPECT_EQ(g::r(g::A1), 0x1111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// ---- bouncing object ------------------------------------------------------------------------------------

constexpr u32 kDrag = 0x802C0A10u;

class BouncingObjectTest : public AttachmentTest {
 protected:
  const u32 self = rec(kSelf);
  const u32 fresh = rec(kNew);
  void SetUp() override {
    AttachmentTest::SetUp();
    pokef(kDrag, 0.5f);
    stub(kRotationSelect);
    stub(kModelDraw);
    stub_ret(kAlloc, u32(kNew));
    poke16(self + REC_FLAGS, 0x0040);
    poke16(self + SEQ_FRAME, 50);
    poke32(self + SEQ_PARAM, 0xC0DE);
    put(self + SEQ_POS, vec{1000, 500, -300});
    put(self + EMITTED_TUMBLE, angles{0x100, -0x200, 0x300});
    poke16(self + EMITTED_BLINK, 0);
    poke32(self + EMITTED_FLOOR, 0);
    poke32(self + EMITTED_GRAVITY, 5);
    put(self + EMITTED_VEL, vec{21, 10, -7});
    put(self + EMITTED_SPIN, angles{0x10, -0x20, 0x7FF0});
    poke16(self + EMITTED_MODEL, 200);
    poke16(self + EMITTED_LIFE, 4);
    poke32(self + EMITTED_TRAIL, 0);
  }
  bool go() {
    g::r(g::A0, self);
    return run(kBouncingObject);
  }
};

TEST_F(BouncingObjectTest, MovesSpinsFallsAndDrags) {
  pokef(kDrag, 0.75f);  // no halving: 21 x 0.75 = 15.75, -7 x 0.75 = -5.25
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(self + SEQ_FRAME), 49u);
  EXPECT_EQ(get_angles(self + EMITTED_TUMBLE), (angles{0x110, -0x220, s16(0x300 + 0x7FF0)}));
  EXPECT_EQ(get(self + SEQ_POS), (vec{1021, 510, -307}));
  EXPECT_EQ(get(self + EMITTED_VEL), (vec{15, 5, -5}));  // x and z dragged toward zero, y less gravity
  EXPECT_EQ(get_angles(self + EMITTED_SPIN), (angles{0x10, -0x20, 0x7FF0}));
  // Drawn with matrix builder 1: the model at the position, the angles on the stack.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRotationSelect, kModelDraw}));
  EXPECT_EQ(calls_of(kRotationSelect)[0].a[0], 1u);
  const auto d = calls_of(kModelDraw)[0];
  EXPECT_EQ(d.a[0], 200u);
  EXPECT_EQ(d.a[1], 1021u);
  EXPECT_EQ(d.a[2], 510u);
  EXPECT_EQ(d.a[3], u32(-307));
  EXPECT_EQ(peek32(d.sp + 16), 0x110u);
  EXPECT_EQ(peek32(d.sp + 20), u32(-0x220));
  EXPECT_EQ(peek32(d.sp + 24), u32(s32(s16(0x300 + 0x7FF0))));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BouncingObjectTest, BouncesAtOrBelowTheFloor) {
  struct bounce_case {
    s32 y, vy;  // before the frame (vy before gravity 5)
    s32 vx;     // before the drag (0.5)
    s16 spin;
    bool bounces;
    s32 vy_after, vx_after;
    s16 spin_after;
  };
  // The floor at -250: a height above it on the other side of 0 tells a
  // signed compare from an unsigned one.
  constexpr s32 kFloor = -250;
  const bounce_case cases[] = {
      {100, 0, 7, -1, false, -5, 3, -1},  {-244, -5, 7, -1, false, -10, 3, -1},  // -249: one above the floor
      {-245, -5, 7, -1, true, 2, 1, 0},    // lands exactly on the floor: -10 becomes 2
      {-247, -4, -6, 5, true, 2, -1, 2},   // -251: -9 becomes 2; -3 halves to -1
      {-260, 10, 1, -3, true, -1, 0, -1},  // still rising at the floor: 5 becomes -1
      {-262, 12, 1, -3, true, -1, 0, -1},  // 7 becomes -1 (-1.75 toward zero)
      {-263, 13, 1, -3, true, -2, 0, -1},  // 8 becomes -2 exactly
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(self + SEQ_POS + 4, u32(c.y));
    put(self + EMITTED_VEL, vec{c.vx, c.vy, c.vx});
    put(self + EMITTED_SPIN, angles{c.spin, c.spin, c.spin});
    poke32(self + EMITTED_FLOOR, u32(kFloor));
    ASSERT_TRUE(go());
    EXPECT_EQ(get(self + EMITTED_VEL), (vec{c.vx_after, c.vy_after, c.vx_after})) << c.y;
    EXPECT_EQ(get_angles(self + EMITTED_SPIN), (angles{c.spin_after, c.spin_after, c.spin_after})) << c.y;
    if (c.bounces) {
      EXPECT_EQ(s32(peek32(self + SEQ_POS + 4)), kFloor) << c.y;
      EXPECT_EQ(peek16(self + EMITTED_TUMBLE + 4), 0x4000u) << c.y;
    } else {
      EXPECT_EQ(s32(peek32(self + SEQ_POS + 4)), c.y + c.vy) << c.y;
    }
    TearDown();
  }
}

TEST_F(BouncingObjectTest, SpawnsOnThePeriodFromTheKindTable) {
  struct spawn_case {
    s32 kind;
    u16 count;  // before the decrement
    s16 period;
    u32 handler;
    bool spawns;
  };
  const spawn_case cases[] = {
      {0, 9, 4, 0x80120000u, false}, {-1, 9, 4, 0x80120000u, false}, {462, 9, 4, 0x80120000u, false},
      {1, 9, 4, 0x80120000u, true},  {461, 9, 4, 0x80120000u, true}, {7, 10, 4, 0x80120000u, false},
      {7, 9, -4, 0x80120000u, true}, {7, 1, 5, 0x80120000u, true},   {7, 9, 4, 0u, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(self + EMITTED_TRAIL, u32(c.kind));
    poke16(self + SEQ_FRAME, c.count);
    poke16(self + EMITTED_LIFE, u16(c.period));
    const u32 e = kKindTable + 8 * u32(c.kind);
    poke32(e, 0xDA7A0000u + u32(c.kind));
    poke32(e + 4, c.handler);
    // The new record with the last object's leftovers in every field but
    // the links, and a canary record after it.
    fill(rec(kNew + 1), 700, 0x5A);
    fixture::stale_record(kNew);
    fixture::record_image want(kNew);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kAlloc), c.spawns ? 1 : 0) << c.kind << " " << c.count;
    if (c.spawns) {
      SCOPED_TRACE(c.kind);
      // Every field the spawn stores, zeros included; the rest keeps its
      // leftover.
      want.w32(REC_HANDLER, c.handler ? c.handler : 0x8008778Cu);
      want.w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5).w16(REC_INDEX, u16(kNew));
      for (u32 o = 14; o <= 20; o += 2) want.w16(o, 0);
      want.w16(SEQ_PARENT, 0xFFFF).w16(SEQ_FRAME, 0);
      want.w32(SEQ_TABLE, 0xDA7A0000u + u32(c.kind)).w32(SEQ_PARAM, 0xC0DEu);
      const vec at = get(self + SEQ_POS);
      want.w32(SEQ_POS, u32(at[0])).w32(SEQ_POS + 4, u32(at[1])).w32(SEQ_POS + 8, u32(at[2]));
      want.check();
      EXPECT_EQ(peek32(rec(kNew + 1)), 0x5A5A5A5Au);
    }
    TearDown();
  }
  // A full pool: nothing spawned, still drawn.
  SetUp();
  poke32(self + EMITTED_TRAIL, 7);
  poke16(self + SEQ_FRAME, 9);
  stub_ret(kAlloc, 0xFFFFFFFFu);
  fill(fresh, 700, 0x5A);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(fresh), 0x5A5A5A5Au);
  EXPECT_EQ(count(kModelDraw), 1);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is spawned; an answer past the pool, or below 0 other than -1, is a
// full pool: nothing spawned, still drawn.
TEST_F(BouncingObjectTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    poke32(self + EMITTED_TRAIL, 7);
    poke16(self + SEQ_FRAME, 9);
    pool_bounds::fill_past_pool();
    fill(rec(399), 16, 0xEE);
    stub_ret(kAlloc, u32(s32(edge.index)));
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(rec(399) + REC_INDEX)), edge.in_pool ? s16(399) : s16(-4370)) << edge.index;
    EXPECT_EQ(peek32(rec(400) + REC_INDEX), 0x01010101u) << edge.index;
    EXPECT_EQ(count(kModelDraw), 1);
    TearDown();
  }
}

TEST_F(BouncingObjectTest, ZeroPeriodIsReportedAndSpawnsEveryFrame) {
  poke32(self + EMITTED_TRAIL, 7);
  poke16(self + SEQ_FRAME, 10);
  poke16(self + EMITTED_LIFE, 0);
  kq_n_div0 = 0;
  kq_n_traps = 0;
  expect_reports(1, 2);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(go());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(kq_n_div0, 2u);   // quotient and remainder
  EXPECT_EQ(kq_n_traps, 1u);  // the break after the divide
  EXPECT_EQ(count(kAlloc), 1);
}

TEST_F(BouncingObjectTest, CountDownEndsBlinksAndPauseFreezes) {
  // Out of frames: released, nothing moved or drawn.
  poke16(self + SEQ_FRAME, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(self + SEQ_FRAME), 0xFFFFu);
  EXPECT_EQ(peek16(self + REC_FLAGS), 0x8040u);
  EXPECT_EQ(get(self + SEQ_POS), (vec{1000, 500, -300}));
  EXPECT_TRUE(calls().empty());
  TearDown();

  struct draw_case {
    s16 pause;
    u16 count;  // before the frame
    s16 blink, model;
    bool drawn;
  };
  const draw_case cases[] = {
      {0, 12, 10, 200, true}, {0, 11, 10, 200, false},  {0, 10, 10, 200, true},  {0, 1, -1, 200, true},
      {0, 1, 0, 200, false},  {0, 50, 0, 127, false},   {0, 50, 0, 128, true},   {1, 10, 10, 200, false},
      {1, 11, 10, 200, true}, {-1, 10, 10, 200, false}, {-1, 11, 10, 200, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, u16(c.pause));
    poke16(self + SEQ_FRAME, c.count);
    poke16(self + EMITTED_BLINK, u16(c.blink));
    poke16(self + EMITTED_MODEL, u16(c.model));
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kModelDraw), c.drawn ? 1 : 0) << c.pause << " " << c.count << " " << c.model;
    if (c.pause) {
      EXPECT_EQ(peek16(self + SEQ_FRAME), c.count);
      EXPECT_EQ(get(self + SEQ_POS), (vec{1000, 500, -300}));
      EXPECT_EQ(get(self + EMITTED_VEL), (vec{21, 10, -7}));
      EXPECT_EQ(get_angles(self + EMITTED_TUMBLE), (angles{0x100, -0x200, 0x300}));
    }
    TearDown();
  }
}

// ---- camera-facing animated object ----------------------------------------------------------------------------

constexpr u32 kGrowth = 0x802C0A14u;
constexpr u32 kTable = 0x80300000u;

class FacingObjectTest : public AttachmentTest {
 protected:
  const u32 self = rec(kSelf);
  struct drawn {
    s32 model;
    vec pos;
    matrix m;
  };
  std::vector<drawn> draws;
  const matrix view = {16383, -3, 5, -7, 9999, -11, 13, 15, -17};

  void SetUp() override {
    AttachmentTest::SetUp();
    sine_table();
    draws.clear();
    pokef(kGrowth, 0.5f);
    write(kViewMatrix, view);
    stub(kModelPacket, [this](u32) {
      const u32 p = g::r(g::A1);
      draws.push_back({g::rs(g::A0), {g::rds32(p), g::rds32(p + 4), g::rds32(p + 8)}, read(g::r(g::A2))});
    });
    table({{0, 100}, {5, 101}, {10, -1}});
    poke32(self + SEQ_TABLE, kTable);
    poke16(self + REC_FLAGS, 0x0040);
    poke32(self + EMITTED_SCALE_H, 0x400000);
    poke32(self + EMITTED_SCALE_V, 0x200000);
    poke32(self + EMITTED_FACTOR_H, 2);
    poke32(self + EMITTED_FACTOR_V, 3);
    put(self + SEQ_POS, vec{1000, 2000, 3000});
    put(self + EMITTED_VEL, vec{1, -2, 3});
    poke16(self + EMITTED_LIFE, 100);
    poke16(self + EMITTED_PERIOD, 64);
  }
  void table(std::vector<std::pair<s16, s16>> entries) {
    for (u32 i = 0; i < entries.size(); ++i) {
      poke16(kTable + 4 * i, u16(entries[i].first));
      poke16(kTable + 4 * i + 2, u16(entries[i].second));
    }
  }
  bool go() {
    g::r(g::A0, self);
    return run(kFacingObject);
  }
  // Calls from the frame count `from` on: the model drawn by each (-1 none)
  // and the frame count after it.
  std::vector<std::pair<s32, s32>> play(s16 from, int calls) {
    poke16(self + SEQ_FRAME, u16(from));
    std::vector<std::pair<s32, s32>> out;
    for (int i = 0; i < calls; ++i) {
      draws.clear();
      EXPECT_TRUE(go());
      out.push_back({draws.empty() ? -1 : draws[0].model, s16(peek16(self + SEQ_FRAME))});
    }
    return out;
  }
};

TEST_F(FacingObjectTest, FrameTableChoosesTheModelAndStartsOver) {
  using seq = std::vector<std::pair<s32, s32>>;
  EXPECT_EQ(play(3, 3), (seq{{100, 4}, {100, 5}, {101, 6}}));
  EXPECT_EQ(play(9, 2), (seq{{101, 10}, {100, 1}}));  // at 10 the table starts over in the same call
  TearDown();

  // A delay of three frames before the first entry, again at every loop.
  SetUp();
  table({{3, 100}, {6, -1}});
  EXPECT_EQ(play(0, 9), (seq{{-1, 1}, {-1, 2}, {-1, 3}, {100, 4}, {100, 5}, {100, 6}, {-1, 1}, {-1, 2}, {-1, 3}}));
  // In the delay nothing moves and the life does not run down.
  EXPECT_EQ(peek16(self + EMITTED_LIFE), 97u);
  EXPECT_EQ(get(self + SEQ_POS), (vec{1003, 1994, 3009}));
}

// Paused (1 or -1), the delay does not count: in it the count stays, and at
// the end entry the count starts over at 0 rather than 1.
TEST_F(FacingObjectTest, PauseHoldsTheDelayCount) {
  for (s16 pause : {1, -1}) {
    for (s16 from : {0, 2, 6}) {
      SetUp();
      table({{3, 100}, {6, -1}});
      poke16(kPause, u16(pause));
      poke16(self + SEQ_FRAME, u16(from));
      ASSERT_TRUE(go());
      EXPECT_TRUE(draws.empty()) << pause << " " << from;
      EXPECT_EQ(peek16(self + SEQ_FRAME), from == 6 ? 0u : u16(from)) << pause << " " << from;
      EXPECT_EQ(peek16(self + EMITTED_LIFE), 100u);
      TearDown();
    }
  }
}

TEST_F(FacingObjectTest, MatrixIsTheViewWithScaledRows) {
  struct scale_case {
    s32 scale0, scale1;
    s32 s0, s1;
  };
  const scale_case cases[] = {{0x400000, 0x200000, 0x4000, 0x2000},
                              {0x1000000, 0x200000, 0, 0x2000},
                              {0x200000, -0x400000, 0x2000, -0x4000},
                              // no power of two: -0xABCDE / 256 = -2748.87, floored to -2749
                              {0x123456, -0xABCDE, 0x1234, -2749}};
  for (const auto& c : cases) {
    SetUp();
    poke32(self + EMITTED_SCALE_H, u32(c.scale0));
    poke32(self + EMITTED_SCALE_V, u32(c.scale1));
    ASSERT_TRUE(go());
    ASSERT_EQ(draws.size(), 1u);
    matrix m{};
    for (int i = 0; i < 3; ++i) m[i] = s16(q(c.s0, view[i]));
    for (int i = 3; i < 6; ++i) m[i] = s16(q(c.s1, view[i]));
    for (int i = 6; i < 9; ++i) m[i] = view[i];
    EXPECT_EQ(draws[0].m, m) << c.scale0;
    TearDown();
  }
  // Halving floors: the odd negative element of row 1 comes out rounded down.
  SetUp();
  ASSERT_TRUE(go());
  EXPECT_EQ(draws[0].m[3], -4);
  EXPECT_EQ(draws[0].m[5], -6);
}

TEST_F(FacingObjectTest, SwayAlongTheSine) {
  struct sway_case {
    u16 sway;
    s16 period;
    s32 amp;
    s32 dx;
    u32 traps = 0, div0 = 0;  // the program's break, the divide's own reports
  };
  const sway_case cases[] = {
      {16, 64, 1001, 1001},       // a quarter turn
      {64, 64, 1001, 0},          // a whole period: angle 0
      {0xFFF0, 64, 1001, -1001},  // -16: three quarters
      {0xFFFE, 64, 7, -1},        // sin(-1/32 turn) x 7 = -1.37: toward zero
      {2, 64, 7, 1},
      {16, 0, 1001, 0, 1, 2},    // no period: reported (break 7), angle 0
      {0x8000, -1, 1001, 0, 1},  // the overflowing quotient: reported (break 6), angle 0
  };
  for (const auto& c : cases) {
    SetUp();
    expect_reports(c.traps, c.div0);
    poke16(self + EMITTED_PHASE, c.sway);
    poke16(self + EMITTED_PERIOD, u16(c.period));
    poke32(self + EMITTED_SWAY, u32(c.amp));
    poke32(self + EMITTED_SWAY + 4, u32(-c.amp));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(go());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].pos, (vec{1000 + c.dx, 2000, 3000 - c.dx})) << c.sway;
    EXPECT_EQ(peek16(self + EMITTED_PHASE), u16(c.sway + 1));
    TearDown();
  }
}

TEST_F(FacingObjectTest, MovesGrowsCountsAndEnds) {
  pokef(kGrowth, 0.375f);
  poke32(self + EMITTED_SCALE_V, 1000);
  poke32(self + EMITTED_FACTOR_V, 3);
  poke32(self + EMITTED_SCALE_H, u32(-1001));
  poke32(self + EMITTED_FACTOR_H, 5);
  ASSERT_TRUE(go());
  EXPECT_EQ(get(self + SEQ_POS), (vec{1001, 1998, 3003}));
  EXPECT_EQ(s32(peek32(self + EMITTED_SCALE_V)), 1125);   // 1000 x 3 x 0.375
  EXPECT_EQ(s32(peek32(self + EMITTED_SCALE_H)), -1876);  // -1001 x 5 x 0.375 = -1876.875 toward zero
  EXPECT_EQ(peek16(self + EMITTED_LIFE), 99u);
  EXPECT_EQ(peek16(self + REC_FLAGS), 0x0040u);
  TearDown();

  struct blink_case {
    s16 pause;
    u16 life;
    s16 blink;
    bool drawn;
  };
  // At or below the threshold only odd lives draw: 7, 5, 3, 1 do, 6 and 2
  // (bit 1 set, bit 0 clear) do not.
  const blink_case cases[] = {{0, 9, 8, true}, {0, 8, 8, false}, {0, 7, 8, true},  {0, 6, 8, false}, {0, 5, 8, true},
                              {0, 3, 8, true}, {0, 2, 8, false}, {0, 1, 8, true},  {0, 0, 0, false}, {1, 8, 8, false},
                              {1, 7, 8, true}, {1, 5, 8, true},  {1, 6, 8, false}, {-1, 7, 8, true}, {-1, 6, 8, false}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, u16(c.pause));
    poke16(self + EMITTED_LIFE, c.life);
    poke16(self + EMITTED_BLINK, u16(c.blink));
    poke16(self + SEQ_FRAME, 2);
    ASSERT_TRUE(go());
    EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.pause << " " << c.life;
    if (c.pause) {
      EXPECT_EQ(peek16(self + EMITTED_LIFE), c.life);
      EXPECT_EQ(peek16(self + SEQ_FRAME), 2u);
      EXPECT_EQ(get(self + SEQ_POS), (vec{1000, 2000, 3000}));
    } else {
      EXPECT_EQ(peek16(self + EMITTED_LIFE), u16(c.life - 1));
      EXPECT_EQ(peek16(self + REC_FLAGS), c.life == 0 ? 0x8040u : 0x0040u);
    }
    TearDown();
  }
}

}  // namespace
