// The swing angle limiter: orientation and wrapping of the range, the clamp,
// the report-only modes, the kicks, the decay and the two rests.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"

namespace {

constexpr u32 kLimiter = 0x8006ED84u;
constexpr u32 kAngle = 0x80230010u, kRate = 0x80230020u;

class SwingLimiterTest : public HingedTest {
 protected:
  struct outcome {
    u32 result;
    s16 angle, rate;
    u32 divides;  // formed by the call
  };
  outcome limit(s16 angle, s16 rate, s32 a2, s32 a3, s32 mode) {
    poke16(kAngle, u16(angle));
    poke16(kRate, u16(rate));
    poke16(kAngle - 2, 0xCAFE);
    poke16(kAngle + 2, 0xCAFE);
    poke16(kRate + 2, 0xCAFE);
    poke32(kStackTop + 16, u32(mode));
    g::r(g::A0, kAngle);
    g::r(g::A1, kRate);
    g::r(g::A2, u32(a2));
    g::r(g::A3, u32(a3));
    const u32 divides = kq_n_divides;
    EXPECT_TRUE(run(kLimiter));
    EXPECT_EQ(peek16(kAngle - 2), 0xCAFEu);
    EXPECT_EQ(peek16(kAngle + 2), 0xCAFEu);
    EXPECT_EQ(peek16(kRate + 2), 0xCAFEu);
    return {g::r(g::V0), s16(peek16(kAngle)), s16(peek16(kRate)), kq_n_divides - divides};
  }
};

TEST_F(SwingLimiterTest, Cases) {
  struct limit_case {
    const char* name;
    s16 angle, rate;
    s32 a2, a3, mode;
    u32 result;
    s16 angle_after, rate_after;
  };
  const limit_case cases[] = {
      // Orientation, wrapping and report-only modes.
      {"reversed range at U", -0x2000, 0, -0x2000, 0, 1, 4, -0x2000, 0},
      {"reversed range at L", 0, 0, -0x2000, 0, 2, 1, 0, 0},
      {"wrapped inside", -0x7000, 7, 0xBC72, 0x8000, 0, 0, -0x7000, 7},
      {"report at L", 0x100, 7, 0x200, 0x100, 3, 1, 0x100, 7},
      {"report at U", 0x200, 7, 0x200, 0x100, -1, 4, 0x200, 7},
      {"equal bounds, mode 2", 0x100, 0, 0x100, 0x100, 2, 1, 0x100, 0},
      {"equal bounds, mode 1", 0x100, 0, 0x100, 0x100, 1, 4, 0x100, 0},
      // The clamp of an angle outside the range (U = 0x1000, L = 0).
      {"overshoot 0x4000, falling", 0x5000, -1, 0x1000, 0, 0, 0, 0x5000, -1},
      {"overshoot 0x4001, falling", 0x5001, -1, 0x1000, 0, 0, 4, 0x1000, -1},
      {"overshoot 0x7FFF", s16(0x8FFF), 1, 0x1000, 0, 0, 4, 0x1000, 1},
      {"overshoot 0x8000", s16(0x9000), 1, 0x1000, 0, 0, 1, 0, 1},
      // Swing mode 1 (rest at U).
      {"kick at L, wide", 0, 0, 0x1000, 0, 1, 2, 0x580, 1315},
      {"kick at L, snaps", 0, 0, 0x400, 0, 1, 3, 0x400, 1315},
      {"kick at L, bounces", 0, 0, 0x200, 0, 1, 2, 0x580, -328},
      {"overshoot bounces", 0x1000 - 0x10, 0x400, 0x1000, 0, 1, 2, 0x1000 + 0x3F0, -239},
      {"falling back below U", 0x0E00, -30, 0x1000, 0, 1, 3, 0x1000, -28},
      {"falling far below U", 0x0800, -30, 0x1000, 0, 1, 2, 0x0800 - 30, 7},
      {"small rate", 0x0100, 4, 0x1000, 0, 1, 2, 0x0104, 4},
      {"rate 14", 0x0100, 14, 0x1000, 0, 1, 2, 0x010E, 13},
      // Swing mode 2 (rest at L).
      {"kick at U", 0x1000, 0, 0x1000, 0, 2, 5, 0x1000 - 0x480, -0x480 + 76},
      {"falls to L", 0x0010, -30, 0x1000, 0, 2, 6, 0, -28},
      {"rate -5", 0x0800, -5, 0x1000, 0, 2, 5, 0x07FB, -4},
      {"rate -15", 0x0800, -15, 0x1000, 0, 2, 5, 0x07F1, -14},
  };
  for (const auto& c : cases) {
    SetUp();
    const outcome o = limit(c.angle, c.rate, c.a2, c.a3, c.mode);
    EXPECT_EQ(o.result, c.result) << c.name;
    EXPECT_EQ(o.angle, c.angle_after) << c.name;
    EXPECT_EQ(o.rate, c.rate_after) << c.name;
    // The decay's r / 15 is a divide, on the swing step alone (results 2,
    // 3, 5 and 6); the clamp and the report-only modes divide nothing.
    const bool swung = c.result == 2 || c.result == 3 || c.result == 5 || c.result == 6;
    EXPECT_EQ(o.divides, swung ? 1u : 0u) << c.name;
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.name;
    TearDown();
  }
}

TEST_F(SwingLimiterTest, PausedKeepsTheKickButDoesNotMove) {
  poke16(prog::kPause, 1);
  const outcome at_l = limit(0, 0, 0x1000, 0, 1);
  EXPECT_EQ(at_l.result, 2u);
  EXPECT_EQ(at_l.angle, 0);
  EXPECT_EQ(at_l.rate, 0x580);
  EXPECT_EQ(at_l.divides, 0u);  // no decay while paused
  const outcome clamped = limit(0x5001, -1, 0x1000, 0, 2);
  EXPECT_EQ(clamped.result, 5u);
  EXPECT_EQ(clamped.angle, 0x1000);
  EXPECT_EQ(clamped.rate, -0x480);
}

}  // namespace
