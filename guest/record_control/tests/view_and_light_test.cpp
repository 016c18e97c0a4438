// The view set-up's hand-over to the 3D set-up, the light blend of a record
// from its slot (linear fields, angles the shorter way, colour at once,
// pause, slot choice) and the two slot setters.
#include <gtest/gtest.h>

#include "guest/record_control/tests/record_test.h"

using namespace record_control;

namespace {
struct light {
  s16 power, ambient;
  u16 angle1, angle2;
  u8 r, g, b, spare;
};
}  // namespace

class LightTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec1;
  void put(u32 a, const light& l) {
    poke16(a, u16(l.power));
    poke16(a + 2, u16(l.ambient));
    poke16(a + 4, l.angle1);
    poke16(a + 6, l.angle2);
    poke8(a + 8, l.r);
    poke8(a + 9, l.g);
    poke8(a + 10, l.b);
    poke8(a + 11, l.spare);
  }
  void blend() {
    g::r(g::A0, R);
    ASSERT_TRUE(run(kLightBlend));
  }
  void set_slot(u32 routine, u32 src, s32 frames) {
    g::r(g::A0, src);
    g::r(g::A1, u32(frames));
    ASSERT_TRUE(run(routine));
  }
  s16 power() { return s16(peek16(R + PR_LIGHT)); }
  u16 angle1() { return peek16(R + PR_LIGHT + 4); }
};

TEST_F(LightTest, ViewSetupHandsLightCameraAndProjectionOver) {
  poke32(kViewInUse, R);
  poke32(kLightInUse, R + PR_LIGHT);
  put(R + PR_LIGHT, {-5, 0x1234, 0x8001, 0x0102, 0xAB, 0xCD, 0xEF, 0x99});
  poke32(R + 0, 0x11111111u);
  poke32(R + 4, 0xF2222222u);
  poke32(R + 8, 0x33333333u);
  poke16(R + 12, 0x9000);
  poke16(R + 14, 0x0010);
  poke16(R + 16, 0xFFFF);
  poke16(kProjectionParam, 0x8321);
  u32 fifth = 0, sixth = 0;
  stub(kLightColour);
  stub(kLightSetup, [&](u32) {
    fifth = stack_arg(4);
    sixth = stack_arg(5);
  });
  stub(kViewRotation);
  stub(kSetViewOrigin);
  stub(kProjection);
  g::r(g::A0, 0xBAD);
  ASSERT_TRUE(run(kViewSetup));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kLightColour, kLightSetup, kViewRotation, kSetViewOrigin, kProjection}));
  const auto& c = calls();
  EXPECT_EQ(c[0].a[0], 0x00ABCDEFu);
  EXPECT_EQ(c[1].a[0], 0xFFFFFFFBu);
  EXPECT_EQ(c[1].a[1], 0xFFFF8001u);
  EXPECT_EQ(c[1].a[2], 0x0102u);
  EXPECT_EQ(c[1].a[3], 0u);
  EXPECT_EQ(fifth, 4u);
  EXPECT_EQ(sixth, 0x1234u);
  EXPECT_EQ(c[2].a[0], 0xFFFF9000u);
  EXPECT_EQ(c[2].a[1], 0x10u);
  EXPECT_EQ(c[2].a[2], 0xFFFFFFFFu);
  EXPECT_EQ(c[2].a[3], 4u);
  EXPECT_EQ(c[3].a[0], 0x11111111u);
  EXPECT_EQ(c[3].a[1], 0xF2222222u);
  EXPECT_EQ(c[3].a[2], 0x33333333u);
  EXPECT_EQ(c[4].a[0], 0xFFFF8321u);
  EXPECT_EQ(peek16(kProjectionParam), 1440);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(LightTest, SettersKeepThePreviousTargetAndStartTheTransition) {
  struct row {
    u32 routine, target, prev, left, length;
  };
  for (const row& r : {row{kSetSlot1, kSlot1Target, kSlot1Prev, kSlot1Left, kSlot1Length},
                       row{kSetSlot2, kSlot2Target, kSlot2Prev, kSlot2Left, kSlot2Length}}) {
    SetUp();
    fill(0x802CEB70u, 0x40, 0xEE);
    fill(kViewBlock, 64, 0xEE);
    put(r.target, {0x1000, 0x2000, 0x3000, 0x4000, 1, 2, 3, 4});
    const u32 src = 0x80480000u;
    put(src, {0x0101, 0x0202, 0x0303, 0x0404, 9, 9, 9, 9});
    set_slot(r.routine, src, -7);
    EXPECT_EQ(peek32(r.prev), 0x10002000u);
    EXPECT_EQ(peek32(r.prev + 8), 0x01020304u);
    EXPECT_EQ(peek32(r.left), u32(-7));
    EXPECT_EQ(peek32(r.length), u32(-7));
    EXPECT_EQ(peek32(r.target), 0x01010202u);
    EXPECT_EQ(peek32(r.target + 4), 0x03030404u);
    EXPECT_EQ(peek32(r.target + 8), 0x01020304u);  // colour and spare kept
    TearDown();
  }
  // Slot 1 leaves slot 2 alone.
  SetUp();
  fill(kViewBlock, 64, 0xEE);
  fill(0x802CEB70u, 0x40, 0xEE);
  set_slot(kSetSlot1, 0x80480000u, 3);
  EXPECT_EQ(peek32(kSlot2Target), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kSlot2Prev), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kSlot2Left), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kSlot2Length), 0xEEEEEEEEu);
}

TEST_F(LightTest, PowerBlendsLinearlyToTheNewTarget) {
  put(kSlot1Target, {0x1000, 0, 0, 0, 0x10, 0x20, 0x30, 0x40});
  poke8(R + PR_LIGHT + 11, 0x77);
  const u32 src = 0x80480000u;
  put(src, {0x0800, 0, 0, 0, 0, 0, 0, 0});
  set_slot(kSetSlot1, src, 4);
  std::vector<s16> seen;
  for (int i = 0; i < 5; ++i) {
    blend();
    seen.push_back(power());
    if (i == 0) {
      EXPECT_EQ(peek8(R + PR_LIGHT + 11), 0x77);  // spare byte left alone while blending
    }
  }
  EXPECT_EQ(seen, (std::vector<s16>{0x0E00, 0x0C00, 0x0A00, 0x0800, 0x0800}));
  EXPECT_EQ(peek8(R + PR_LIGHT + 8), 0x10);
  EXPECT_EQ(peek8(R + PR_LIGHT + 10), 0x30);
  EXPECT_EQ(peek8(R + PR_LIGHT + 11), 0x40);  // the end of the transition copies it all
}

TEST_F(LightTest, AnglesTakeTheShorterWayAndDivisionTruncates) {
  struct row {
    u16 prev, target;
    s32 length, left;
    u16 angle;
    s16 prev_power, target_power, power;
  };
  const row rows[] = {
      {0xF000, 0x1000, 2, 2, 0x0000, 95, 100, 98},  // through 0, not 0x8000; -5 x 1 / 2 = -2
      {0x1000, 0xF000, 4, 4, 0x0800, -100, 100, -50},
      {0x7FFF, 0x8000, 2, 3, 0x7FFF, 0, 0, 0},  // one step back, weighted 2/2
  };
  for (const row& r : rows) {
    SetUp();
    put(kSlot1Prev, {r.prev_power, 0, r.prev, 0, 0, 0, 0, 0});
    put(kSlot1Target, {r.target_power, 0, r.target, 0, 0, 0, 0, 0});
    poke32(kSlot1Length, u32(r.length));
    poke32(kSlot1Left, u32(r.left));
    blend();
    EXPECT_EQ(angle1(), r.angle) << std::hex << r.prev << " " << r.target;
    EXPECT_EQ(power(), r.power);
    TearDown();
  }
}

TEST_F(LightTest, IdleSlotPauseAndSlotChoice) {
  put(kSlot1Prev, {0, 0, 0, 0, 0, 0, 0, 0});
  put(kSlot1Target, {400, 0, 0, 0, 1, 1, 1, 0x11});
  put(kSlot2Prev, {0, 0, 0, 0, 0, 0, 0, 0});
  put(kSlot2Target, {800, 0, 0, 0, 2, 2, 2, 0x22});
  // Length 0 or negative: the target at once, spare byte too.
  for (s32 length : {0, -3}) {
    poke32(kSlot1Length, u32(length));
    poke32(kSlot1Left, 5);
    blend();
    EXPECT_EQ(power(), 400);
    EXPECT_EQ(peek8(R + PR_LIGHT + 11), 0x11);
  }
  // Paused: the frames left stay, and so does the blend.
  poke32(kSlot1Length, 4);
  poke32(kSlot1Left, 3);
  poke16(kPause, 1);
  blend();
  EXPECT_EQ(peek32(kSlot1Left), 3u);
  EXPECT_EQ(power(), 100);
  blend();
  EXPECT_EQ(power(), 100);
  // Slot 2 followed while slot 1 runs; slot 1 still counts down.
  poke16(kPause, 0);
  poke32(R + PR_FLAGS, kSecondSetBit);
  poke32(kSlot2Length, 0);
  poke32(kSlot2Left, 0);
  blend();
  EXPECT_EQ(power(), 800);
  EXPECT_EQ(peek8(R + PR_LIGHT + 11), 0x22);
  EXPECT_EQ(peek32(kSlot1Left), 2u);
  EXPECT_EQ(peek32(kSlot2Left), 0u);
}

// Slot 2 blending, every field its own value, slot 1 a decoy that blends too:
// left 3 counts to 2, length 5: field = target + (prev - target) x 2 / 5.
// Power 1900 + (-900 x 2) / 5 = 1540; ambient 500 + (-800 x 2) / 5 = 180;
// angle 1: 0x3000 + (-0x1000 x 2) / 5 = 12288 - 1638 = 10650 (0x299A);
// angle 2 the shorter way from 0xE000 to 0x1000: 0x1000 + (-0x3000 x 2) / 5
// = 4096 - 4915 = -819 (0xFCCD); the colour bytes the target's.
TEST_F(LightTest, EveryFieldBlendsFromItsOwnSlot) {
  put(kSlot2Prev, {1000, -300, 0x2000, 0xE000, 1, 2, 3, 4});
  put(kSlot2Target, {1900, 500, 0x3000, 0x1000, 0x51, 0x62, 0x73, 0x84});
  put(kSlot1Prev, {-7000, 7000, 0x5555, 0x6666, 9, 9, 9, 9});
  put(kSlot1Target, {3000, -3000, 0x1111, 0x2222, 8, 8, 8, 8});
  poke32(kSlot1Length, 4);
  poke32(kSlot1Left, 4);
  poke32(kSlot2Length, 5);
  poke32(kSlot2Left, 3);
  poke32(R + PR_FLAGS, kSecondSetBit);
  poke8(R + PR_LIGHT + 11, 0x77);
  blend();
  EXPECT_EQ(power(), 1540);
  EXPECT_EQ(s16(peek16(R + PR_LIGHT + 2)), 180);
  EXPECT_EQ(angle1(), 0x299Au);
  EXPECT_EQ(peek16(R + PR_LIGHT + 6), 0xFCCDu);
  EXPECT_EQ(peek8(R + PR_LIGHT + 8), 0x51);
  EXPECT_EQ(peek8(R + PR_LIGHT + 9), 0x62);
  EXPECT_EQ(peek8(R + PR_LIGHT + 10), 0x73);
  EXPECT_EQ(peek8(R + PR_LIGHT + 11), 0x77);
  EXPECT_EQ(peek32(kSlot1Left), 3u);
  EXPECT_EQ(peek32(kSlot2Left), 2u);
}
