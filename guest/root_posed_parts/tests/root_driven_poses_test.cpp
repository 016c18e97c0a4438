// The parts posed from the root: the yawing part's poses by mode (facing
// back, the half-cosine swing, the jitter with its random byte, the lean),
// the tilting part's lift, tilt, thrust and lean tilt with their constants,
// the builders, and the one-shot callback after the draw.
#include "guest/root_posed_parts/tests/root_posed_test.h"

using namespace root_posed_test;

namespace {

constexpr u32 kYaw = 0x8010D5E4u, kTilt = 0x8010D9E0u;
constexpr u32 kCallback = 0x8010E140u;  // any routine: the callback's target

class RootDrivenPosesTest : public RootPosedTest {
 protected:
  void SetUp() override {
    RootPosedTest::SetUp();
    poke16(sine_table::entry(0x6000), 11585);
    stub(kCallback);
  }
  void root(s16 mode, u8 length, u8 frame, s16 lean = 0x1357) {
    poke16(kRoot + OBJ_TRACK_SELECT, u16(mode));
    poke8(kRoot + ROOT_MOTION_LENGTH, length);
    poke8(kRoot + ROOT_MOTION_FRAME, frame);
    poke16(kRoot + ROOT_LEAN, u16(lean));
  }
};

// The yawing part: its fixed offset and x/z angles, the yaw by mode.
TEST_F(RootDrivenPosesTest, YawByMode) {
  struct Case {
    s16 mode;
    u8 length, frame;
    u16 yaw;
    s32 y;
    int randoms;
    u32 zero_divisions = 0;  // each: the divide's two reports and a break 7
  } cases[] = {
      {0, 64, 32, 0x8000, 51200, 0},  {1, 64, 0, 0x8000, 51200, 0},
      {1, 64, 16, 27970, 51200, 0},  // w = (16384 - 11585) >> 1 = 2399: 0x8000 - 4798
      {1, 64, 32, 0x4000, 51200, 0},  {1, 64, 64, 0x0000, 51200, 0},
      {1, 0, 5, 0x8000, 51200, 0, 1},  // a zero length divides by zero: quotient 0
      {2, 64, 29, 0x1357, 51048, 1},   // byte 0x34: 51200 + 2 x (52 - 128)
      {2, 64, 30, 0x1357, 51200, 0},  {3, 64, 29, 0x1357, 51200, 0},
      {-1, 64, 29, 0x1357, 51200, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    expect_reports(c.zero_divisions, 2 * c.zero_divisions);
    stub_ret(kRandomByte, 0x00001234u);
    root(c.mode, c.length, c.frame);
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    go(kYaw);
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), c.yaw) << c.mode << " " << int(c.frame);
    EXPECT_EQ(peek16(kPart + PART_ANGLES), 0);
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), 0);
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, c.y, -119680}));
    EXPECT_EQ(count(kRandomByte), c.randoms);
    EXPECT_NE(drawn_with(), 0u);  // mode -1 has bit 12: the third builder
    TearDown();
  }
}

// The jitter spans 50944 to 51454.
TEST_F(RootDrivenPosesTest, YawJitterRange) {
  for (u32 byte : {0u, 255u}) {
    SetUp();
    stub_ret(kRandomByte, 0xFFFFFF00u | byte);
    root(2, 64, 0);
    go(kYaw);
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), byte ? 51454 : 50944);
    TearDown();
  }
}

// The lean tilt: 512 from 911 up, 1024 below -910, else 768 - v x 512 / 1820
// truncated toward zero. Mode 3 takes it with y 7680.
TEST_F(RootDrivenPosesTest, LeanTilt) {
  struct Case {
    s16 lean;
    s16 tilt;
  } cases[] = {{911, 512}, {910, 512}, {455, 640},   {1, 768},    {0, 768},
               {-1, 768},  {-4, 769},  {-910, 1024}, {-911, 1024}};
  for (const Case& c : cases) {
    SetUp();
    root(3, 64, 0, c.lean);
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    go(kTilt);
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES)), c.tilt) << c.lean;
    EXPECT_EQ(halves(kPart + PART_ANGLES + 2).at(0), 0);
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 4)), 0);
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, 7680, 1280}));
    TearDown();
  }
}

// Modes 0 and 1 of the tilting part: K1 = 4096, K2 = -3.5.
TEST_F(RootDrivenPosesTest, TiltLiftAndTilt) {
  struct Case {
    s16 mode;
    u8 length, frame;
    s32 y;
    s16 tilt;
    u32 zero_divisions = 0;  // each: the divide's two reports and a break 7
  } cases[] = {
      {0, 64, 10, -7680, -16384}, {1, 64, 0, -3, -16384},      // trunc(0 + -3.5): toward zero
      {1, 64, 8, 1195, -16384},                                // u = 4799: 4799 x 4096 >> 14 = 1199; 1199 - 3.5 -> 1195
      {1, 64, 16, 7680, -16384},                               // the tilt phase starts
      {1, 64, 40, 7680, -7808},                                // t = 0x4000: w = 0x2000, 67 x 8192 >> 6 = 8576
      {1, 64, 64, 7680, 768},     {1, 2, 1, 7680, -16384, 1},  // q4 = 0: the divisor 3 x q4 is 0, quotient 0
      {1, 2, 0, 7680, -16384, 1},                              // q4 = 3 >> 2 = 0: no lift phase even at frame 0
      {1, 30, 6, 4092, -16384},  // q4 = 31 >> 2 = 7: q = 14043, cos 0, 16384 x 4096 >> 14 = 4096; - 3.5
      {1, 30, 7, 7680, -16384},  // frame q4 = 7 starts the tilt: t = 0, w = 0
  };
  for (const Case& c : cases) {
    SetUp();
    expect_reports(c.zero_divisions, 2 * c.zero_divisions);
    poke32(kLiftTravel, 0x45800000u);
    poke32(kLiftStart, 0xC0600000u);
    root(c.mode, c.length, c.frame);
    go(kTilt);
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), c.y) << c.mode << " " << int(c.frame);
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES)), c.tilt) << c.mode << " " << int(c.frame);
    EXPECT_EQ(words(kPart + PART_OFFSET + 8).at(0), 1280);
    TearDown();
  }
}

// The thrust: e = sin(a) over the transition, s = trunc(e x K3) >> 14 with
// K3 = 1024; the offset along the third row of the tilted rotation
// (8192, -16384, 4000), plus K4 = 0.75 and K5 = 10.5.
TEST_F(RootDrivenPosesTest, Thrust) {
  struct Case {
    u8 length, frame;
    std::vector<s32> offset;
    u32 zero_divisions = 0;  // each: the divide's two reports and a break 7
  } cases[] = {
      {20, 5, {512, -1023, 260}},    // a = 0x4000: full reach, s = 1024
      {20, 0, {31, -61, 25}},        // a = 2730: S = 1000, s = 62: 31; -62 + 0.75 -> -61; 15 + 10.5 -> 25
      {20, 20, {0, 0, 10}},          // a = 0x8000: s = 0
      {6, 6, {512, -1023, 260}, 1},  // N = 6: the divisor is 0, a = 0x4000
  };
  for (const Case& c : cases) {
    SetUp();
    expect_reports(c.zero_divisions, 2 * c.zero_divisions);
    poke16(sine_table::entry(2730), 1000);
    poke32(kThrustReach, 0x44800000u);
    poke32(kThrustY, 0x3F400000u);
    poke32(kThrustZ, 0x41280000u);
    stub(kRotYXZ, [this](u32) {
      const u32 m = g::r(g::A3);
      poke16(m + 12, 8192);
      poke16(m + 14, u16(-16384));
      poke16(m + 16, 4000);
    });
    root(2, c.length, c.frame, 0);
    go(kTilt);
    EXPECT_EQ(words(kPart + PART_OFFSET), c.offset) << int(c.frame);
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES)), 768);
    const auto rots = calls_of(kRotYXZ);
    ASSERT_EQ(rots.size(), 2u);  // the thrust's own, then the placement's
    for (const auto& r : rots) {
      EXPECT_EQ(r.a[0], 768u);
      EXPECT_EQ(r.a[3], kStackTop - 88 + 24);
    }
    TearDown();
  }
}

// Builders and each part's own scale (the parent's second row in reach).
TEST_F(RootDrivenPosesTest, BuildersAndScales) {
  struct Case {
    u32 routine;
    u16 draw, mode;
    u32 builder;
  } cases[] = {
      {kYaw, 0, 3, kModelPacket},           {kYaw, 0x0200, 3, kModelPacketAlt},
      {kYaw, 0, 0x1000, kModelPacketThird}, {kYaw, 0x0200, 0x1000, kModelPacketAlt},
      {kTilt, 0, 3, kModelPacket},          {kTilt, 0, 0x1003, kModelPacketThird},
  };
  for (const Case& c : cases) {
    SetUp();
    poke32(kYawScale, c.routine == kYaw ? kOneOver16384 : 0);
    poke32(kTiltScale, c.routine == kTilt ? kOneOver16384 : 0);
    root(s16(c.mode), 64, 0);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.draw);
    go(c.routine);
    EXPECT_EQ(drawn_with(), c.builder);
    if (c.builder == kModelPacketThird) {
      EXPECT_EQ(calls_of(c.builder)[0].a[3], 15u);
      EXPECT_EQ(fifth, 0x060Eu);
    }
    // Identity frame at (1000, 2000, 3000): the offset itself is added.
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), 2000 + (c.routine == kYaw ? 51200 : 7680));
    TearDown();
  }
}

// The callback fires once per request, after the draw; never on release.
TEST_F(RootDrivenPosesTest, Callback) {
  struct Case {
    u16 requests;
    u32 callback;
    s16 model;
    u16 root_flags;
    u16 after;
    int calls;
  } cases[] = {
      {3, kCallback, 0x123, 0, 2, 1}, {2, kCallback, 0x123, 0, 2, 0},      {1, 0, 0x123, 0, 0, 0},
      {1, kCallback, -1, 0, 0, 1},    {1, kCallback, 0x123, 0x8000, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    root(3, 64, 0);
    poke16(kRoot + REC_FLAGS, c.root_flags);
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_REQUESTS, c.requests);
    poke32(kPart + PART_ROUTINE, c.callback);
    go(kTilt);
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
    ASSERT_EQ(count(kCallback), c.calls);
    if (c.calls) {
      EXPECT_EQ(calls_of(kCallback)[0].a[0], kPart);
      EXPECT_EQ(called_addrs().back(), kCallback);
    }
    TearDown();
  }
}

// Frames: ra and s0-s4 kept at the top of 72 and 88 bytes; release writes nothing.
TEST_F(RootDrivenPosesTest, FramesAndRelease) {
  struct Case {
    u32 routine, size, ra_slot;
  } cases[] = {{kYaw, 72, 68}, {kTilt, 88, 84}};
  for (const Case& c : cases) {
    SetUp();
    for (int i = 0; i < 5; ++i) g::r(g::S0 + i, 0x50505050u + u32(i));
    std::vector<u32> slots;
    stub(kRotYXZ, [&](u32) {
      for (u32 k = 0; k < 6; ++k) slots.push_back(peek32(g::r(g::SP) + c.ra_slot - 4 * k));
    });
    root(3, 64, 0);
    go(c.routine);
    EXPECT_EQ(slots,
              (std::vector<u32>{kHostSite + 8, 0x50505054u, 0x50505053u, 0x50505052u, 0x50505051u, 0x50505050u}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x50505050u + u32(i));
    TearDown();

    SetUp();
    poke16(kRoot + REC_FLAGS, 0x8000);
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    go(c.routine);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8000);
    EXPECT_EQ(peek32(kPart + PART_OFFSET), 0x5A5A5A5Au);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
