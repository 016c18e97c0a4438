// Amount popups: which amounts and states create one and how its record
// starts, the gain's spring and drift, the loss's slide and its flag, the
// draw's view-space position, matrix and height scale, and the countdown.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "guest/amount_popups/amount_popups.h"
#include "guest/testing/routine_test.h"

using namespace amount_popups;

namespace {

constexpr u32 kIndex = 5;
constexpr u32 kRec = 0x802F4DB0u + 696u * kIndex;
constexpr u32 kPoint = 0x80200000u;
// Q14: elements 0, 3, 6 give x; 1, 4, 7 give y; 2, 5, 8 give z.
constexpr std::array<s16, 9> kMatrix{0, 16384, 0, 4096, -16384, 8192, -16384, 0, 0};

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
    // Spring 4 and 2; both signs scale Q14 by 2^-14. Gain: steady 0.5, growth
    // 4, dip 8 from 2. Loss: steady 2, growth 8, dip 4 from 1.
    pokef(kSpringDistance, 4.0f);
    pokef(kSpringDamping, 2.0f);
    const float k[2][5] = {{0x1p-14f, 0.5f, 4.0f, 8.0f, 2.0f}, {0x1p-14f, 2.0f, 8.0f, 4.0f, 1.0f}};
    const draw_constants* sets[2] = {&kPositiveDraw, &kNegativeDraw};
    for (int s = 0; s < 2; ++s) {
      pokef(sets[s]->scale, k[s][0]);
      pokef(sets[s]->steady, k[s][1]);
      pokef(sets[s]->grow, k[s][2]);
      pokef(sets[s]->dip, k[s][3]);
      pokef(sets[s]->base, k[s][4]);
    }
    pokef(kTargetLeft, 11.5f);
    pokef(kTargetRight, -22.25f);
    pokef(kTargetUp, 33.0f);
    poke16(kViewAngles, 0x1234);
    poke16(kViewAngles + 2, 0x8000);
    poke16(kViewAngles + 4, 0x0001);
    poke32(kCameraOrigin, 1000);
    poke32(kCameraOrigin + 4, u32(-2000));
    poke32(kCameraOrigin + 8, 300);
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
      {1000, 0, 1, 0, 5, false, false},     // unlinked with the latch set
      {1000, 0, 0, 0, 5, true, true},
      {1000, 2, 1, 0, 5, true, true},       // the latch counts only unlinked
      {1000, 1, 0, 0x08, 5, false, false},  // blocked by the game flags
      {1000, 1, 0, 0xF7, 5, true, true},
      {1000, 1, 0, 0, -1, true, false},     // pool full
      {1000, 1, 0, 0, 400, true, false},    // no such record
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

TEST_F(PopupsTest, CreatedRecordByAmountAndPlace) {
  struct create_case {
    s32 amount, x, y;
    u16 model;
    u32 routine;
    float target_x, target_y;
    u16 flag_after;  // the loss flag, 7 before
  };
  const create_case cases[] = {
      {1000, 200, 120, 2554, kPositive, 0.0f, 33.0f, 7},
      {10000, -160, 121, 2563, kPositive, -160.0f, 0.0f, 7},
      {2000, 160, -5, 2555, kPositive, 160.0f, 33.0f, 7},
      {-1000, -1, 0, 2544, kNegative, 11.5f, 33.0f, 0},
      {-10000, 0, 121, 2553, kNegative, -22.25f, 0.0f, 0},
      {-3000, 160, 500, 2546, kNegative, -22.25f, 0.0f, 0},
      {-1000, 161, 0, 2544, kNegative, 0.0f, 33.0f, 0},
      {-1000, -161, 0, 2544, kNegative, 0.0f, 33.0f, 0},
      {-1000, -160, 0, 2544, kNegative, 11.5f, 33.0f, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    fill(kRec, 696, 0xEE);
    poke16(kNegativeFlag, 7);
    ASSERT_TRUE(create(c.x, c.y, c.amount));
    EXPECT_EQ(peek32(kRec + REC_HANDLER), c.routine) << c.amount << " " << c.x << " " << c.y;
    EXPECT_EQ(peek16(kRec + POP_MODEL), c.model);
    EXPECT_EQ(peek16(kRec + REC_INDEX), kIndex);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0u);
    EXPECT_EQ(peek16(kRec + REC_KIND), 13u);
    for (u32 off : {14u, 16u, 18u}) EXPECT_EQ(peek16(kRec + off), 0u) << off;
    EXPECT_EQ(peek16(kRec + POP_FRAMES), 40u);
    EXPECT_EQ(peek32(kRec + POP_VELOCITY), 0u);
    EXPECT_EQ(peekf(kRec + POP_X), float(c.x));
    EXPECT_EQ(peek32(kRec + POP_TARGET_X), f32_bits(c.target_x));
    EXPECT_EQ(peek32(kRec + POP_TARGET_Y), f32_bits(c.target_y));
    EXPECT_EQ(s32(peek32(kRec + POP_POS)), c.x);
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), c.y);
    EXPECT_EQ(peek32(kRec + POP_POS + 8), 0xFFFFFCFBu);
    EXPECT_EQ(peek16(kNegativeFlag), c.flag_after);
    EXPECT_EQ(peek8(kRec + 0x2C), 0xEEu);  // beyond the y target: untouched
    TearDown();
  }
}

TEST_F(PopupsTest, GainDrawnInFrontOfTheView) {
  // x 10, y 20, depth -773, 33 frames left, spring target 2.
  popup(10, 20, -773, 33, 10.0f, 2.0f, 99.0f, 0.0f);
  frame(kPositive);
  EXPECT_EQ(s32(peek32(kRec + POP_POS)), 10);
  EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), 22);    // + 33 / 16
  EXPECT_EQ(s32(peek32(kRec + POP_POS + 8)), -774);
  EXPECT_EQ(peekf(kRec + POP_VELOCITY), -2.0f);       // (2 - 10) / 4 - 0 / 2
  EXPECT_EQ(peekf(kRec + POP_X), 8.0f);
  EXPECT_EQ(seen->angle_args, (std::array<u32, 4>{0x1234u, 0xFFFF8000u, 1u, seen->matrix_addr}));
  ASSERT_EQ(seen->packets, 1);
  EXPECT_EQ(seen->model, 2554u);
  // View space: x -1695, y -3730, depth 131241 (each -(p << 17) / 773 toward
  // zero); x = 0.25 y - z + 1000, y = x - y - 2000, z = 0.5 y + 300.
  EXPECT_EQ(seen->pos, (std::array<s32, 3>{-131173, 35, -1565}));
  // Height scale 2 - 14 / 8 = 0.25 on elements 3-5 only.
  EXPECT_EQ(seen->m, (std::array<s16, 9>{0, 16384, 0, 1024, -4096, 2048, -16384, 0, 0}));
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
  // View space: x -14412, y -3221, depth 131072.
  EXPECT_EQ(seen->pos, (std::array<s32, 3>{-130877, -13191, -1310}));
  EXPECT_EQ(seen->m, (std::array<s16, 9>{0, 16384, 0, 8192, -32768, 16384, -16384, 0, 0}));  // steady 2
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
    float vel_after, x_after;
    int packets;
    s16 m5;  // element 5 (8192) after the height scale
    s16 frames_after;
    u16 flags_after;
  };
  const gain_case cases[] = {
      {0, 0, 40, 1.0f, 2554, true, 22, -1.5f, 8.5f, 1, 0, 39, 0},        // first run: scale 0
      {0, 0, 36, 0.0f, 2554, true, 22, -2.0f, 8.0f, 1, 8192, 35, 0},     // 4 / 4
      {0, 0, 35, 0.0f, 2554, true, 22, -2.0f, 8.0f, 1, 6144, 34, 0},     // 2 - 10 / 8
      {0, 0, 31, 0.0f, 2554, true, 21, -2.0f, 8.0f, 1, -2048, 30, 0},    // 2 - 18 / 8
      {0, 0, 30, 0.0f, 2554, true, 21, -2.0f, 8.0f, 1, 4096, 29, 0},     // steady 0.5
      {0, 0, 16, 0.0f, 2554, true, 21, -2.0f, 8.0f, 1, 4096, 15, 0},
      {0, 0, 15, 0.0f, 2554, true, 20, -2.0f, 8.0f, 1, 4096, 14, 0},
      {0, 0, 1, 0.0f, 2554, true, 20, -2.0f, 8.0f, 1, 4096, 0, 0x8000},  // last drawn run
      {0, 0, 5, 0.0f, 0, true, 20, -2.0f, 8.0f, 0, 0, 4, 0},             // model 0: counted, not drawn
      {0, 0, 5, 0.0f, -3, true, 20, -2.0f, 8.0f, 0, 0, 4, 0},
      {1, 0, 40, 1.0f, 2554, false, 20, 1.0f, 10.0f, 1, 0, 40, 0},       // paused: frozen, drawn
      {1, 0x8000, 1, 0.0f, 2554, false, 20, 0.0f, 10.0f, 1, 4096, 1, 0x8000},  // paused ignores the mark
      {0, 0x8000, 20, 0.0f, 2554, false, 20, 0.0f, 10.0f, 0, 0, 20, 0x8000},   // marked: nothing
  };
  for (const auto& c : cases) {
    SetUp();
    popup(10, 20, -773, c.frames, 10.0f, 2.0f, 0.0f, c.vel, c.model);
    poke16(kRec + REC_FLAGS, c.flags);
    poke16(kPause, u16(c.pause));
    frame(kPositive);
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 4)), c.y_after) << c.pause << " " << c.frames;
    EXPECT_EQ(s32(peek32(kRec + POP_POS + 8)), c.moved ? -774 : -773);
    EXPECT_EQ(peekf(kRec + POP_VELOCITY), c.vel_after);
    EXPECT_EQ(peekf(kRec + POP_X), c.x_after);
    EXPECT_EQ(seen->packets, c.packets);
    if (c.packets) {
      EXPECT_EQ(seen->m[5], c.m5);
    }
    EXPECT_EQ(s16(peek16(kRec + POP_FRAMES)), c.frames_after);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.flags_after);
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
      {0, 0, 0, 40, 100, 20, 0.0f, 0.0f, 85, 20, 1, 1, 0, 39},           // first run claims the flag
      {0, 1, 1, 40, 100, 20, 100.0f, 0.0f, 115, 20, 1, 1, 0, 39},        // equal target: up
      {0, 1, 1, 31, 40, 20, 50.0f, 0.0f, 41, 20, 1, 1, 0, 30},           // 3 x 1 / 2 = 1
      {0, 1, 1, 30, 40, 20, 50.0f, 0.0f, 40, 20, 1, 1, 0, 29},           // step 0
      {0, 1, 1, 29, 40, 20, 50.0f, 10.0f, 40, 17, 1, 1, 0, 28},          // then y by 29 / 8
      {0, 1, 1, 16, 40, 20, 50.0f, 30.0f, 40, 22, 1, 1, 0, 15},
      {0, 1, 1, 7, 40, 20, 50.0f, 30.0f, 40, 20, 1, 1, 0, 6},
      {0, 1, 1, 8, 40, 20, 50.0f, 19.5f, 40, 19, 1, 1, 0, 7},
      {0, 1, 0, 20, 40, 20, 50.0f, 30.0f, 40, 20, 0, 0, 0x8000, 20},     // a newer loss ended it
      {1, 1, 0, 20, 40, 20, 50.0f, 30.0f, 40, 20, 1, 0, 0x8000, 20},     // paused: ended, still drawn
      {1, 0, 0, 40, 100, 20, 0.0f, 0.0f, 100, 20, 1, 1, 0, 40},          // paused first run
      {0, 1, 1, 1, 40, 20, 50.0f, 30.0f, 40, 20, 1, 1, 0x8000, 0},       // last drawn run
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
