// The viewpoint mover: the angle and position buttons with and without the
// shift bit, the speed entry chosen by the low two bits of the index, the
// forward direction from the Q14 sine table with quotients truncated toward
// zero, and the new angles used by a move in the same call.
#include <cmath>

#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

constexpr u32 kRec = 0x80500010u;

struct view {
  s32 x, y, z;
  u16 p, h, r;
  bool operator==(const view& o) const { return x == o.x && y == o.y && z == o.z && p == o.p && h == o.h && r == o.r; }
};
std::ostream& operator<<(std::ostream& os, const view& v) {
  return os << "{" << v.x << " " << v.y << " " << v.z << " " << std::hex << v.p << " " << v.h << " " << v.r << std::dec
            << "}";
}

class ViewpointMoverTest : public ViewToolTest {
 protected:
  void SetUp() override {
    ViewToolTest::SetUp();
    for (u32 i = 0; i <= 0x10000; ++i)
      poke16(0x802D3090u + 2 * i, u16(s16(std::lround(std::sin(i * 2 * M_PI / 65536.0) * 16384.0))));
    const s32 lengths[4] = {10, 1000, 1, -50};
    const u16 steps[4] = {0x100, 0x200, 0x2, 0x8000};
    for (u32 i = 0; i < 4; ++i) {
      const u32 e = kSpeedTable + 12 * i;
      poke32(e, 0x8011C000u + i);
      poke32(e + 4, u32(lengths[i]));
      poke16(e + 8, steps[i]);
      poke16(e + 10, 0xEEEE);
    }
  }
  void put(const view& v) {
    poke32(kRec, u32(v.x));
    poke32(kRec + 4, u32(v.y));
    poke32(kRec + 8, u32(v.z));
    poke16(kRec + 12, v.p);
    poke16(kRec + 14, v.h);
    poke16(kRec + 16, v.r);
    poke16(kRec + 18, 0xABCD);
  }
  view get() {
    return {s32(peek32(kRec)), s32(peek32(kRec + 4)), s32(peek32(kRec + 8)),
            peek16(kRec + 12), peek16(kRec + 14),     peek16(kRec + 16)};
  }
  view move(const view& v, u32 buttons, u32 speed) {
    put(v);
    args(kRec, buttons, speed);
    EXPECT_TRUE(run(kViewMover));
    EXPECT_EQ(peek16(kRec + 18), 0xABCD);
    return get();
  }
};

}  // namespace

TEST_F(ViewpointMoverTest, ButtonsTurnAndMoveWithTheShiftBit) {
  const view start{1000, 2000, 3000, 0, 0, 0x100};
  struct Case {
    u32 buttons;
    view want;
  } cases[] = {
      {0x080, {1000, 2000, 3000, 0x200, 0, 0x100}},
      {0x040, {1000, 2000, 3000, 0xFE00, 0, 0x100}},
      {0x0C0, start},
      {0x020, {1000, 2000, 3000, 0, 0x200, 0x100}},
      {0x010, {1000, 2000, 3000, 0, 0xFE00, 0x100}},
      {0x030, start},
      {0x006, {1000, 2000, 3000, 0, 0, 0x300}},
      {0x005, {1000, 2000, 3000, 0, 0, 0xFF00}},
      {0x007, start},
      {0x002, {0, 2000, 3000, 0, 0, 0x100}},
      {0x001, {2000, 2000, 3000, 0, 0, 0x100}},
      {0x400, {1000, 2000, 2000, 0, 0, 0x100}},
      {0x800, {1000, 2000, 4000, 0, 0, 0x100}},
      {0xC00, start},
      {0x084, {1000, 3000, 3000, 0, 0, 0x100}},
      {0x044, {1000, 1000, 3000, 0, 0, 0x100}},
      {0x434, start},
      {0x804, start},
      {0xF300 & ~0x0300u, start},
      {0x420, {0, 2000, 3000, 0, 0x200, 0x100}},
  };
  for (const auto& c : cases) {
    if (c.buttons == 0x420) {
      // H turns to a quarter turn first; the forward move then runs along x.
      const view v = move({1000, 2000, 3000, 0, 0x3E00, 0x100}, c.buttons, 1);
      EXPECT_EQ(v, (view{0, 2000, 3000, 0, 0x4000, 0x100}));
      continue;
    }
    EXPECT_EQ(move(start, c.buttons, 1), c.want) << std::hex << c.buttons;
  }
}

TEST_F(ViewpointMoverTest, TheSpeedEntryComesFromTheLowTwoBits) {
  const view start{0, 0, 0, 0xFFFF, 0, 0};
  struct Case {
    u32 speed;
    view want;
  } cases[] = {
      {0, {0, 10, 0, 0xFFFF, 0, 0}},
      {5, {0, 1000, 0, 0xFFFF, 0, 0}},
      {2, {0, 1, 0, 0xFFFF, 0, 0}},
      {0xFFFFFFFFu, {0, -50, 0, 0xFFFF, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(move(start, 0x84, c.speed), c.want) << c.speed;
  // An angle step wraps: 0xFFFF + 2 = 0x0001.
  EXPECT_EQ(move(start, 0x80, 2).p, 0x0001);
}

TEST_F(ViewpointMoverTest, StraightUpTheForwardButtonsMoveOnlyY) {
  const view up{100, 200, 300, 0x4000, 0x1234, 0};
  EXPECT_EQ(move(up, 0x400, 1), (view{100, 1200, 300, 0x4000, 0x1234, 0}));
  EXPECT_EQ(move(up, 0x800, 1), (view{100, -800, 300, 0x4000, 0x1234, 0}));
  EXPECT_EQ(move(up, 0x002, 1), up);
  EXPECT_EQ(move(up, 0x001, 1), up);
}

// Pitch and heading both turned, neither a quarter turn, S = 1000: sin P =
// 6270, cos P = 15137, so dy = trunc(382.7) = 382 and h = trunc(923.9) = 923;
// sin H = 13623, cos H = 9102 take h (not S): dx = trunc(767.5) = 767,
// dz = trunc(512.8) = 512.
TEST_F(ViewpointMoverTest, ForwardAlongPitchAndHeadingTogether) {
  const view start{1000, 2000, 3000, 0x1000, 0x2800, 0};
  EXPECT_EQ(move(start, 0x400, 1), (view{1000 - 767, 2000 + 382, 3000 - 512, 0x1000, 0x2800, 0}));
  EXPECT_EQ(move(start, 0x800, 1), (view{1000 + 767, 2000 - 382, 3000 + 512, 0x1000, 0x2800, 0}));
  EXPECT_EQ(move(start, 0x002, 1), (view{1000 - 512, 2000, 3000 + 767, 0x1000, 0x2800, 0}));
}

TEST_F(ViewpointMoverTest, QuotientsTruncateTowardZero) {
  // Chosen table entries: sin(P) = -0x4001 and cos(P) = -0x2000 with S = 1
  // give dy = -1 and h = 0.
  poke16(0x802D3090u + 2 * 0x1234, u16(-0x4001));
  poke16(0x802D3090u + 2 * 0x5234, u16(-0x2000));
  EXPECT_EQ(move({0, 0, 0, 0x1234, 0, 0}, 0x400, 2), (view{0, -1, 0, 0x1234, 0, 0}));
  // A negative product that is a whole multiple of 0x4000 divides exactly:
  // sin(P) = -0x4000 with S = 1 gives dy = -1, not 0.
  poke16(0x802D3090u + 2 * 0x1234, u16(-0x4000));
  EXPECT_EQ(move({0, 0, 0, 0x1234, 0, 0}, 0x400, 2), (view{0, -1, 0, 0x1234, 0, 0}));
  // And S = -50 with sin(P) = 0x4000 (straight up): dy = -50 exactly.
  EXPECT_EQ(move({0, 0, 0, 0x4000, 0, 0}, 0x400, 3).y, -50);
  // With S = 1, |sin(P)| below 0x4000 gives dy = 0 for both signs.
  EXPECT_EQ(move({0, 0, 0, 0xE000, 0, 0}, 0x400, 2).y, 0);
  EXPECT_EQ(move({0, 0, 0, 0x2000, 0, 0}, 0x800, 2).y, 0);
  // Sideways at a heading of 0x2000, S = 1000: h = 1000, dx = dz = 707.
  EXPECT_EQ(move({0, 0, 0, 0, 0x2000, 0}, 0x002, 1), (view{-707, 0, 707, 0, 0x2000, 0}));
  EXPECT_EQ(move({0, 0, 0, 0, 0xE000, 0}, 0x001, 1), (view{707, 0, 707, 0, 0xE000, 0}));
}
