// Amount popups: which amounts and states create one and how its record
// starts, the gain's spring and drift, the loss's slide and its flag, the
// draw's view-space position, matrix and height scale, and the countdown.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "guest/amount_popups/amount_popups.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

using namespace amount_popups;

namespace {

constexpr u32 kIndex = 5;
constexpr u32 kRec = 0x802F4DB0u + 696u * kIndex;
constexpr u32 kPoint = 0x80200000u;
// The view matrix the stubbed builder writes: no 0, no 1.0, no symmetric
// pair, so a row read for a column or a scaled element out of 3-5 shows.
constexpr fixture::q14_matrix kMatrix = fixture::kFrameA;

// The spring's two divisors, and each sign's draw constants (S, K_steady,
// K_grow, K_dip, K_base): all distinct, none a power of two, so that one
// sign's constant read on the other's path changes the result.
constexpr float kDistance = 2.5f, kDamping = 1.25f;
struct draw_values {
  float scale, steady, grow, dip, base;
};
constexpr draw_values kGain{0x1.8p-14f, 0.75f, 2.5f, 6.25f, 1.75f};
constexpr draw_values kLoss{0x1.4p-13f, 1.25f, 3.5f, 5.5f, 2.25f};

// The damped spring on x, in the routine's described order: velocity and
// float x after one unpaused run.
struct spring_result {
  float vel, x;
};
spring_result spring(float x, float target, float vel) {
  float t = target - x;
  t = t / kDistance;
  const float u = vel / kDamping;
  t = t - u;
  const float v = vel + t;
  return {v, x + v};
}

// Which height scale a number of frames left takes: steady at 30 and
// below, the dip from 31 to 35, the growth from 36.
enum class height { steady, dip, grow };
float height_scale(const draw_values& k, height h, s32 c) {
  switch (h) {
    case height::steady:
      return k.steady;
    case height::dip:
      return k.base - float(2 * (40 - c)) / k.dip;
    case height::grow:
      break;
  }
  return float(40 - c) / k.grow;
}

// The draw's expectations: the view-space vector -(p << 17) / 773 toward
// zero, the world position through the unscaled matrix (the factors first,
// then the three products and sums, then the view origin), and the matrix
// with elements 3-5 scaled by f and truncated.
constexpr std::array<s32, 3> kOrigin = {1000, -2000, 300};
std::array<s32, 3> drawn_position(const std::array<s32, 3>& p, const draw_values& k) {
  std::array<s32, 3> v{};
  for (size_t i = 0; i < 3; ++i) v[i] = s32(0u - (u32(p[i]) << 17)) / 773;
  std::array<s32, 3> out{};
  for (size_t j = 0; j < 3; ++j) {
    float a = float(kMatrix[j]) * k.scale;
    float b = float(kMatrix[3 + j]) * k.scale;
    const float d = float(kMatrix[6 + j]) * k.scale;
    a = float(v[0]) * a;
    b = float(v[1]) * b;
    a = a + b;
    b = float(v[2]) * d;
    a = a + b;
    a = a + float(kOrigin[j]);
    out[j] = s32(a);
  }
  return out;
}
fixture::q14_matrix drawn_matrix(float f) {
  fixture::q14_matrix m = kMatrix;
  for (size_t k = 3; k < 6; ++k) m[k] = s16(s32(float(m[k]) * f));
  return m;
}

struct drawn {
  int packets = 0;
  u32 model = 0, pos_addr = 0, matrix_addr = 0;
  std::array<s32, 3> pos{};
  std::array<s16, 9> m{};
  std::array<u32, 4> angle_args{};
};

class PopupsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen = std::make_shared<drawn>();
    stub_ret(kAlloc, kIndex);
    auto d = seen;
    stub(kAngleMatrix, [d](u32) {
      for (int i = 0; i < 4; ++i) d->angle_args[i] = g::r(g::A0 + i);
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kMatrix[i]));
      g::r(g::V0, g::r(g::A3));
    });
    stub(kModelPacket, [d](u32) {
      ++d->packets;
      d->model = g::r(g::A0);
      d->pos_addr = g::r(g::A1);
      d->matrix_addr = g::r(g::A2);
      for (u32 i = 0; i < 3; ++i) d->pos[i] = g::rds32(d->pos_addr + 4 * i);
      for (u32 i = 0; i < 9; ++i) d->m[i] = g::rds16(d->matrix_addr + 2 * i);
    });
    poke32(kLinkMode, 1);
    pokef(kSpringDistance, kDistance);
    pokef(kSpringDamping, kDamping);
    const std::pair<const draw_constants*, draw_values> sets[2] = {{&kPositiveDraw, kGain}, {&kNegativeDraw, kLoss}};
    for (const auto& [at, k] : sets) {
      pokef(at->scale, k.scale);
      pokef(at->steady, k.steady);
      pokef(at->grow, k.grow);
      pokef(at->dip, k.dip);
      pokef(at->base, k.base);
    }
    pokef(kTargetLeft, 11.5f);
    pokef(kTargetRight, -22.25f);
    pokef(kTargetUp, 33.0f);
    poke16(kViewAngles, 0x1234);
    poke16(kViewAngles + 2, 0x8000);
    poke16(kViewAngles + 4, 0x0001);
    for (u32 j = 0; j < 3; ++j) poke32(kCameraOrigin + 4 * j, u32(kOrigin[j]));
  }
  bool create(s32 x, s32 y, s32 amount) {
    poke32(kPoint, u32(x));
    poke32(kPoint + 4, u32(y));
    g::r(g::A0, kPoint);
    g::r(g::A1, u32(amount));
    g::r(g::S0, 0x5150);
    g::r(g::S1, 0x5151);
    const bool ok = run(kPointDisplay);
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  // A popup record as the creator leaves it, then changed by the case.
  void popup(s32 x, s32 y, s32 depth, s16 frames, float fx, float target_x, float target_y, float vel,
             s16 model = 2554) {
    poke16(kRec + REC_FLAGS, 0);
    poke16(kRec + POP_FRAMES, u16(frames));
    poke32(kRec + POP_POS, u32(x));
    poke32(kRec + POP_POS + 4, u32(y));
    poke32(kRec + POP_POS + 8, u32(depth));
    pokef(kRec + POP_X, fx);
    pokef(kRec + POP_TARGET_X, target_x);
    pokef(kRec + POP_TARGET_Y, target_y);
    pokef(kRec + POP_VELOCITY, vel);
    poke16(kRec + POP_MODEL, u16(model));
  }
  void frame(u32 routine) {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5150);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::shared_ptr<drawn> seen;
};

TEST_F(PopupsTest, OnlyWholeThousandsUpToTenThousandInAnOpenStateCreate) {
  struct reject_case {
    s32 amount;
    s32 link;
    u32 latch;
    u8 game_flags;
    s32 alloc;
    bool allocates, created;
  };
  const reject_case cases[] = {
      {0, 1, 0, 0, 5, false, false},
      {999, 1, 0, 0, 5, false, false},
      {1500, 1, 0, 0, 5, false, false},
      {-1500, 1, 0, 0, 5, false, false},
      {11000, 1, 0, 0, 5, false, false},
      {-11000, 1, 0, 0, 5, false, false},
      {s32(0x80000000u), 1, 0, 0, 5, false, false},
      {10000, 1, 0, 0, 5, true, true},
      {-10000, 1, 0, 0, 5, true, true},
      {1000, 0, 1, 0, 5, false, false},  // unlinked with the latch set
      {1000, 0, 0, 0, 5, true, true},
      {1000, 2, 1, 0, 5, true, true},       // the latch counts only unlinked
      {1000, 1, 0, 0x08, 5, false, false},  // blocked by the game flags
      {1000, 1, 0, 0xF7, 5, true, true},
      {1000, 1, 0, 0, -1, true, false},   // pool full
      {1000, 1, 0, 0, 400, true, false},  // no such record
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kLinkMode, u32(c.link));
    poke32(kStateLatch, c.latch);
    poke8(kGameFlags, c.game_flags);
    stub_ret(kAlloc, u32(c.alloc));
    fill(kRec, 696, 0xEE);
    ASSERT_TRUE(create(0, 0, c.amount));
    EXPECT_EQ(count(kAlloc), c.allocates ? 1 : 0) << c.amount << " " << c.link << " " << int(c.game_flags);
    EXPECT_EQ(peek16(kRec + REC_KIND), c.created ? 13u : 0xEEEEu);
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end, and -1: the
// pool's last record is filled in as a popup; an answer past the pool or
// below 0 is a full pool, and nothing is written there.
TEST_F(PopupsTest, AllocatorAnswerOnBothSidesOfThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke32(kLinkMode, 1);
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(create(0, 0, 1000));
    pool_bounds::expect_allocation_edges(e);
    EXPECT_EQ(peek16(0x802F4DB0u + 696u * 399 + REC_KIND), e.in_pool ? 13u : 0xCCCCu);
    TearDown();
  }
}

TEST_F(PopupsTest, CreatedRecordByAmountAndPlace) {
  struct create_case {
    s32 amount, x, y;
    u16 model;
    u32 routine;
    float target_x, target_y;
    u16 flag_after;  // the loss flag, 7 before
  };
  const create_case cases[] = {
      {1000, 200, 120, 2554, kPositive, 0.0f, 33.0f, 7},    {10000, -160, 121, 2563, kPositive, -160.0f, 0.0f, 7},
      {2000, 160, -5, 2555, kPositive, 160.0f, 33.0f, 7},   {4000, -161, 121, 2557, kPositive, 0.0f, 0.0f, 7},
      {-1000, -1, 0, 2544, kNegative, 11.5f, 33.0f, 0},     {-10000, 0, 121, 2553, kNegative, -22.25f, 0.0f, 0},
      {-3000, 160, 500, 2546, kNegative, -22.25f, 0.0f, 0}, {-1000, 161, 0, 2544, kNegative, 0.0f, 33.0f, 0},
      {-1000, -161, 0, 2544, kNegative, 0.0f, 33.0f, 0},    {-1000, -160, 0, 2544, kNegative, 11.5f, 33.0f, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    // The record as the pool hands it out: the last object's leftovers in
    // every field but the links. Every field the creator stores is named,
    // zeros included; every other byte keeps its leftover.
    fixture::stale_record(kIndex);
    fixture::record_image want(kIndex);
    poke16(kNegativeFlag, 7);
    ASSERT_TRUE(create(c.x, c.y, c.amount));
    SCOPED_TRACE(testing::Message() << c.amount << " " << c.x << " " << c.y);
    want.w32(REC_HANDLER, c.routine).w16(REC_FLAGS, 0).w16(REC_KIND, 13).w16(REC_INDEX, kIndex);
    want.w16(REC_WORK, 0).w16(REC_WORK + 2, 0).w16(REC_WORK + 4, 0).w16(POP_FRAMES, 40);
    want.w32(POP_VELOCITY, 0).w32(POP_X, f32_bits(float(c.x)));
    want.w32(POP_TARGET_X, f32_bits(c.target_x)).w32(POP_TARGET_Y, f32_bits(c.target_y));
    want.w16(POP_MODEL, c.model);
    want.w32(POP_POS, u32(c.x)).w32(POP_POS + 4, u32(c.y)).w32(POP_POS + 8, 0xFFFFFCFBu);
    want.check();
    EXPECT_EQ(peek16(kNegativeFlag), c.flag_after);
    TearDown();
  }
}

TEST_F(PopupsTest, GainDrawnInFrontOfTheView) {
  // x 10 but float x 12.75, y 20, depth -773, 33 frames left, spring target 2.
  popup(10, 20, -773, 33, 12.75f, 2.0f, 99.0f, 0.0f);
  frame(kPositive);
  EXPECT_EQ(s32(peek32(kRec + POP_POS)), 12);      // the float x truncated, before the spring
  EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), 22);  // + 33 / 16
  EXPECT_EQ(s32(peek32(kRec + POP_POS + 8)), -774);
  // (2 - 12.75) / 2.5 - 0 / 1.25 = -4.3; x 12.75 - 4.3.
  const spring_result sp = spring(12.75f, 2.0f, 0.0f);
  EXPECT_EQ(sp.vel, -4.3f);
  EXPECT_EQ(peekf(kRec + POP_VELOCITY), sp.vel);
  EXPECT_EQ(peekf(kRec + POP_X), sp.x);
  EXPECT_EQ(seen->angle_args, (std::array<u32, 4>{0x1234u, 0xFFFF8000u, 1u, seen->matrix_addr}));
  ASSERT_EQ(seen->packets, 1);
  EXPECT_EQ(seen->model, 2554u);
  // View space: x -2034, y -3730, depth 131241 (each -(p << 17) / 773 toward
  // zero), through the gain's scale.
  EXPECT_EQ(seen->pos, drawn_position({12, 22, -774}, kGain));
  // Height scale 1.75 - 14 / 6.25 = -0.49 on elements 3-5 only.
  EXPECT_EQ(seen->m, drawn_matrix(height_scale(kGain, height::dip, 33)));
  EXPECT_EQ(seen->m[4], s16(s32(11003.0f * (1.75f - 14.0f / 6.25f))));
  EXPECT_EQ(peek16(kRec + POP_FRAMES), 32u);
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0u);
}

TEST_F(PopupsTest, LossDrawnWithItsOwnConstants) {
  // x 85, y 20 sliding to y 0 by 10 / 8 = 1, depth -773 unchanged.
  popup(85, 20, -773, 10, 0.0f, 0.0f, 0.0f, 0.0f, 2544);
  poke16(kRec + POP_REGISTERED, 1);
  poke16(kNegativeFlag, 1);
  frame(kNegative);
  EXPECT_EQ(s32(peek32(kRec + POP_POS)), 85);
  EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), 19);
  EXPECT_EQ(s32(peek32(kRec + POP_POS + 8)), -773);
  ASSERT_EQ(seen->packets, 1);
  EXPECT_EQ(seen->model, 2544u);
  // View space: x -14412, y -3221, depth 131072, through the loss's scale.
  EXPECT_EQ(seen->pos, drawn_position({85, 19, -773}, kLoss));
  EXPECT_EQ(seen->m, drawn_matrix(kLoss.steady));
  EXPECT_EQ(peek16(kRec + POP_FRAMES), 9u);
}

TEST_F(PopupsTest, GainMotionScaleAndCountdown) {
  struct gain_case {
    s16 pause;
    u16 flags;
    s16 frames;
    float vel;
    s16 model;
    bool moved;
    s32 y_after;
    int packets;
    height scale;  // the height scale the frames left take
    s16 frames_after;
    u16 flags_after;
  };
  const gain_case cases[] = {
      {0, 0, 40, 1.0f, 2554, true, 22, 1, height::grow, 39, 0},    // first run: scale 0
      {0, 0, 36, 0.0f, 2554, true, 22, 1, height::grow, 35, 0},    // 4 / 2.5
      {0, 0, 35, 0.0f, 2554, true, 22, 1, height::dip, 34, 0},     // 1.75 - 10 / 6.25
      {0, 0, 31, 0.0f, 2554, true, 21, 1, height::dip, 30, 0},     // 1.75 - 18 / 6.25
      {0, 0, 30, 0.0f, 2554, true, 21, 1, height::steady, 29, 0},  // steady 0.75
      {0, 0, 16, 0.0f, 2554, true, 21, 1, height::steady, 15, 0},
      {0, 0, 15, 0.0f, 2554, true, 20, 1, height::steady, 14, 0},
      {0, 0, 1, 0.0f, 2554, true, 20, 1, height::steady, 0, 0x8000},  // last drawn run
      {0, 0, 5, 0.0f, 0, true, 20, 0, height::steady, 4, 0},          // model 0: counted, not drawn
      {0, 0, 5, 0.0f, -3, true, 20, 0, height::steady, 4, 0},
      {1, 0, 40, 1.0f, 2554, false, 20, 1, height::grow, 40, 0},              // paused: frozen, drawn
      {1, 0x8000, 1, 0.0f, 2554, false, 20, 1, height::steady, 1, 0x8000},    // paused ignores the mark
      {0, 0x8000, 20, 0.0f, 2554, false, 20, 0, height::steady, 20, 0x8000},  // marked: nothing
  };
  for (const auto& c : cases) {
    SetUp();
    popup(10, 20, -773, c.frames, 10.0f, 2.0f, 0.0f, c.vel, c.model);
    poke16(kRec + REC_FLAGS, c.flags);
    poke16(kPause, u16(c.pause));
    frame(kPositive);
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), c.y_after) << c.pause << " " << c.frames;
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 8)), c.moved ? -774 : -773);
    const spring_result sp = c.moved ? spring(10.0f, 2.0f, c.vel) : spring_result{c.vel, 10.0f};
    EXPECT_EQ(peekf(kRec + POP_VELOCITY), sp.vel);
    EXPECT_EQ(peekf(kRec + POP_X), sp.x);
    EXPECT_EQ(seen->packets, c.packets);
    if (c.packets) {
      EXPECT_EQ(seen->m, drawn_matrix(height_scale(kGain, c.scale, c.frames))) << c.frames;
      EXPECT_EQ(seen->pos, drawn_position({10, c.y_after, c.moved ? -774 : -773}, kGain));
    }
    EXPECT_EQ(s16(peek16(kRec + POP_FRAMES)), c.frames_after);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.flags_after);
    TearDown();
  }
}

// The loss's own height scales on each side of 30 and 36, and its own
// position scale.
TEST_F(PopupsTest, LossHeightScaleByFramesLeft) {
  const std::pair<s16, height> cases[] = {
      {40, height::grow}, {37, height::grow},   {36, height::grow},   {35, height::dip},
      {31, height::dip},  {30, height::steady}, {29, height::steady},
  };
  for (const auto& [frames, scale] : cases) {
    SetUp();
    popup(40, 20, -773, frames, 0.0f, 40.0f, 20.0f, 0.0f, 2544);
    poke16(kRec + POP_REGISTERED, 1);
    poke16(kNegativeFlag, 1);
    poke16(kPause, 1);  // frozen, so that the drawn position is the one set
    frame(kNegative);
    ASSERT_EQ(seen->packets, 1) << frames;
    EXPECT_EQ(seen->m, drawn_matrix(height_scale(kLoss, scale, frames))) << frames;
    EXPECT_EQ(seen->pos, drawn_position({40, 20, -773}, kLoss)) << frames;
    TearDown();
  }
}

TEST_F(PopupsTest, LossSlideAndFlag) {
  struct loss_case {
    s16 pause;
    s16 registered, flag;
    s16 frames;
    s32 x, y;
    float tx, ty;
    s32 x_after, y_after;
    int packets;
    s16 flag_after;
    u16 flags_after;
    s16 frames_after;
  };
  const loss_case cases[] = {
      {0, 0, 0, 40, 100, 20, 0.0f, 0.0f, 85, 20, 1, 1, 0, 39},     // first run claims the flag
      {0, 1, 1, 40, 100, 20, 100.0f, 0.0f, 115, 20, 1, 1, 0, 39},  // equal target: up
      {0, 1, 1, 31, 40, 20, 50.0f, 0.0f, 41, 20, 1, 1, 0, 30},     // 3 x 1 / 2 = 1
      {0, 1, 1, 30, 40, 20, 50.0f, 0.0f, 40, 20, 1, 1, 0, 29},     // step 0
      {0, 1, 1, 29, 40, 20, 50.0f, 10.0f, 40, 17, 1, 1, 0, 28},    // then y by 29 / 8
      {0, 1, 1, 16, 40, 20, 50.0f, 30.0f, 40, 22, 1, 1, 0, 15},
      {0, 1, 1, 7, 40, 20, 50.0f, 30.0f, 40, 20, 1, 1, 0, 6},
      {0, 1, 1, 8, 40, 20, 50.0f, 19.5f, 40, 19, 1, 1, 0, 7},
      {0, 1, 0, 20, 40, 20, 50.0f, 30.0f, 40, 20, 0, 0, 0x8000, 20},  // a newer loss ended it
      {1, 1, 0, 20, 40, 20, 50.0f, 30.0f, 40, 20, 1, 0, 0x8000, 20},  // paused: ended, still drawn
      {1, 0, 0, 40, 100, 20, 0.0f, 0.0f, 100, 20, 1, 1, 0, 40},       // paused first run
      {0, 1, 1, 1, 40, 20, 50.0f, 30.0f, 40, 20, 1, 1, 0x8000, 0},    // last drawn run
  };
  for (const auto& c : cases) {
    SetUp();
    popup(c.x, c.y, -773, c.frames, 0.0f, c.tx, c.ty, 0.0f, 2544);
    poke16(kRec + POP_REGISTERED, u16(c.registered));
    poke16(kNegativeFlag, u16(c.flag));
    poke16(kPause, u16(c.pause));
    frame(kNegative);
    EXPECT_EQ(s32(peek32(kRec + POP_POS)), c.x_after) << c.pause << " " << c.frames << " " << c.registered;
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), c.y_after);
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 8)), -773);
    EXPECT_EQ(seen->packets, c.packets);
    EXPECT_EQ(peek16(kNegativeFlag), u16(c.flag_after));
    EXPECT_EQ(peek16(kRec + POP_REGISTERED), 1u);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.flags_after);
    EXPECT_EQ(s16(peek16(kRec + POP_FRAMES)), c.frames_after);
    TearDown();
  }
}

}  // namespace
