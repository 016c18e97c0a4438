// The fixed-offset part: its offset and angles written every frame, the
// position T - 2368 x k x (the parent's second row), the Rz.Rx.Ry rotation
// of (0x4000, -0x8000, 0) multiplied onto the parent, the draw, the release.
#include "guest/root_posed_parts/tests/root_posed_test.h"

using namespace root_posed_test;

namespace {

constexpr u32 kFixed = 0x8010C2F8u;

class FixedOffsetPartTest : public RootPosedTest {
 protected:
  void SetUp() override {
    RootPosedTest::SetUp();
    poke32(kFixedScale, kOneOver16384);
  }
};

TEST_F(FixedOffsetPartTest, PoseAndPlacement) {
  struct Case {
    bool on_part;
    u32 scale;
    std::vector<s32> pos;
  } cases[] = {
      {false, kOneOver16384, {1000, 2000 - 2368, 3000}},
      {true, kOneOver16384, {10 + 2368, 20, 30}},  // second row of the quarter turn: (-1, 0, 0)
      {false, 0x34800000u, {1000, 1990, 3000}},    // k = 2^-22: 16384 k = 1/256; 2000 - 9.25 = 1990.75 -> 1990
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.on_part) poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke32(kFixedScale, c.scale);
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    go(kFixed);
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, -2368, 0}));
    EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0x4000, -32768, 0}));
    EXPECT_EQ(words(kPart + PART_POS), c.pos);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kAngleMatrix, kMatrixProduct, kModelPacket}));
    const auto rot = calls_of(kAngleMatrix)[0];
    EXPECT_EQ(rot.a[0], 0x4000u);
    EXPECT_EQ(rot.a[1], 0xFFFF8000u);
    EXPECT_EQ(rot.a[2], 0u);
    EXPECT_EQ(rot.a[3], kStackTop - 64 + 16);
    const auto prod = calls_of(kMatrixProduct)[0];
    EXPECT_EQ(prod.a[0], c.on_part ? kParentPart + PART_MATRIX : kRoot + OBJ_WORLD_MATRIX);
    EXPECT_EQ(prod.a[1], kStackTop - 64 + 16);
    EXPECT_EQ(prod.a[2], kPart + PART_MATRIX);
    const auto draw = calls_of(kModelPacket)[0];
    EXPECT_EQ(draw.a[0], 0x123u);
    EXPECT_EQ(draw.a[1], kPart + PART_POS);
    EXPECT_EQ(draw.a[2], kPart + PART_MATRIX);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Model -1: placed and turned, not drawn; model 0 drawn.
TEST_F(FixedOffsetPartTest, ModelNumbers) {
  for (s16 model : {s16(-1), s16(0)}) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(model));
    go(kFixed);
    EXPECT_EQ(count(kModelPacket), model < 0 ? 0 : 1);
    EXPECT_EQ(count(kMatrixProduct), 1);
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), 2000 - 2368);
    TearDown();
  }
}

// The release mark taken over: the offset and angle fields keep what they held.
TEST_F(FixedOffsetPartTest, Release) {
  poke16(kRoot + REC_FLAGS, 0x8010);
  fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
  go(kFixed);
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8010);
  EXPECT_EQ(peek32(kPart + PART_OFFSET + 4), 0x5A5A5A5Au);
  EXPECT_EQ(peek16(kPart + PART_ANGLES), 0x5A5A);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
