// The blending facing handlers: the scaled draw matrix, the start-frame draw
// with the record's own matrix, the blend with its weight between two steps,
// the last model alone before the terminating step, the step countdown, and
// the second handler's facing matrix.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/sequence_handlers/sequence_handlers.h"
#include "guest/testing/fixture_values.h"

using namespace drawn_test;
using namespace sequence_handlers;

namespace {
class FacingBlendsTest : public DrawnTest {
 protected:
  void SetUp() override {
    DrawnTest::SetUp();
    put_matrix(kViewMatrix, {16384, -16384, 3, -3, 1, -1, 100, 0, 7});
    put_matrix(kRec + SEQ_MATRIX, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    poke32(kRec + SEQ_PARAM, 2);
    pokef(kBlendScaleConst, 0.25f);  // s = 0.5
    pokef(kBlend2ScaleConst, 0.25f);
    pokef(kBlendWeightConst, 1000.0f);
    pokef(kBlend2WeightConst, 1000.0f);
    // The second handler's facing constants: too far for any test point, so
    // it falls back to the view matrix unless a test moves the camera.
    pokef(kFacing2Consts, 1.0f);
    pokef(kFacing2Consts + 4, 16384.0f);
    pokef(kFacing2Consts + 8, 1.0f);
    pokef(kFacing2Consts + 12, 16384.0f);
    pokef(kReference, 1.0f);
    set3(kCameraOrigin, {0, 0, 0});
    sequence({{0, 50}, {4, 51}, {8, 52}, {10, -1}});
  }
};
const mat9 kScaledView{8192, -8192, 1, -1, 0, 0, 50, 0, 3};
}  // namespace

TEST_F(FacingBlendsTest, StartFramesBlendsAndTheLastModel) {
  struct Case {
    s16 frame;
    u32 builder;
    s32 a0, a1;
    bool own_matrix;
    s32 weight;
  } cases[] = {
      {0, kModelPacket, 50, 0, true, 0},  {1, kBlendPacket, 51, 50, false, 250}, {3, kBlendPacket, 51, 50, false, 750},
      {4, kModelPacket, 51, 0, true, 0},  {5, kBlendPacket, 52, 51, false, 250}, {8, kModelPacket, 52, 0, true, 0},
      {9, kModelPacket, 52, 0, false, 0},
  };
  for (u32 routine : {kFacingBlend, kFacingBlend2}) {
    for (const auto& c : cases) {
      SetUp();
      frame(c.frame);
      poke16(kRec + SEQ_PERIOD, 0);
      poke16(kRec + SEQ_COUNTDOWN, 0);
      handle(routine);
      ASSERT_EQ(draws.size(), 1u) << std::hex << routine << " " << c.frame;
      const draw& d = draws[0];
      EXPECT_EQ(d.builder, c.builder) << std::hex << routine << " " << c.frame;
      EXPECT_EQ(s32(d.a[0]), c.a0);
      if (c.builder == kBlendPacket) {
        EXPECT_EQ(s32(d.a[1]), c.a1);
        EXPECT_EQ(d.a[2], kRec + SEQ_POS);
        EXPECT_EQ(s32(d.stack[0]), c.weight);
        EXPECT_EQ(d.matrix, kScaledView);
      } else {
        EXPECT_EQ(d.a[1], kRec + SEQ_POS);
        EXPECT_EQ(d.a[2], c.own_matrix ? kRec + SEQ_MATRIX : kStackTop - (routine == kFacingBlend ? 64 : 80) + 24);
        EXPECT_EQ(d.matrix, c.own_matrix ? (mat9{9, 8, 7, 6, 5, 4, 3, 2, 1}) : kScaledView);
      }
      EXPECT_EQ(frame(), c.frame + 1);  // period 0: every call
      TearDown();
    }
  }
}

TEST_F(FacingBlendsTest, WaitingEndingAndTheCountdown) {
  for (u32 routine : {kFacingBlend, kFacingBlend2}) {
    SetUp();
    poke16(kRec + SEQ_PERIOD, 2);
    poke16(kRec + SEQ_COUNTDOWN, 1);
    sequence({{2, 50}, {20, 51}, {30, -1}});
    frame(0);
    handle(routine);
    handle(routine);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(frame(), 2);
    EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), 1u);
    std::vector<s16> frames;
    for (int i = 0; i < 6; ++i) {
      handle(routine);
      frames.push_back(frame());
    }
    EXPECT_EQ(frames, (std::vector<s16>{2, 3, 3, 3, 4, 4}));
    EXPECT_EQ(draws.size(), 6u);
    pause(true);
    handle(routine);
    EXPECT_EQ(frame(), 4);
    EXPECT_EQ(draws.size(), 7u);
    frame(30);
    handle(routine);
    EXPECT_TRUE(released());
    EXPECT_EQ(draws.size(), 7u);
    TearDown();
  }
}

TEST_F(FacingBlendsTest, SecondHandlerScalesItsFacingMatrix) {
  set3(kRec + SEQ_POS, {0, 0, -32768});
  frame(1);
  handle(kFacingBlend2);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].builder, kBlendPacket);
  EXPECT_EQ(draws[0].matrix, (mat9{0, -8192, 0, 8192, 0, 0, 0, 0, 8192}));
  // The first handler draws with the view matrix wherever the record is.
  draws.clear();
  handle(kFacingBlend);
  EXPECT_EQ(draws.at(0).matrix, kScaledView);
}

// Each handler with its own scale and weight constants (the other's are
// decoys), a scale word of 3, steps of unequal spans (10, 6, 7): the draw
// matrix's elements trunc(e x (3 x K)), K = 0.375 or 0.4375; the weight
// (F - f(n)) x W / (f(n+1) - f(n)): frame 3 gives 3 x 750 / 10 = 225 or
// 3 x 1250 / 10 = 375, frame 11 gives 750 / 6 = 125 or 1250 / 6 = 208;
// frame 20 lies before the terminating step: the last model alone.
TEST_F(FacingBlendsTest, EachHandlerScalesAndWeighsWithItsOwnConstants) {
  const fixture::q14_matrix view = fixture::kFrameA;
  struct Case {
    s16 frame;
    u32 builder;
    s32 a0, w1, w2;
  } cases[] = {{3, kBlendPacket, 51, 225, 375}, {11, kBlendPacket, 52, 125, 208}, {20, kModelPacket, 52, 0, 0}};
  for (u32 routine : {kFacingBlend, kFacingBlend2}) {
    for (const auto& c : cases) {
      SetUp();
      put_matrix(kViewMatrix, view);
      poke32(kRec + SEQ_PARAM, 3);
      pokef(kBlendScaleConst, 0.375f);
      pokef(kBlend2ScaleConst, 0.4375f);
      pokef(kBlendWeightConst, 750.0f);
      pokef(kBlend2WeightConst, 1250.0f);
      sequence({{0, 50}, {10, 51}, {16, 52}, {23, -1}});
      frame(c.frame);
      handle(routine);
      ASSERT_EQ(draws.size(), 1u) << std::hex << routine << " " << c.frame;
      const draw& d = draws[0];
      EXPECT_EQ(d.builder, c.builder);
      EXPECT_EQ(s32(d.a[0]), c.a0);
      const float k = routine == kFacingBlend ? 0.375f : 0.4375f;
      const float sc = 3.0f * k;
      mat9 want;
      for (u32 i = 0; i < 9; ++i) want[i] = s16(s32(float(view[i]) * sc));
      EXPECT_EQ(d.matrix, want) << std::hex << routine << " " << c.frame;
      if (c.builder == kBlendPacket) {
        EXPECT_EQ(s32(d.stack[0]), routine == kFacingBlend ? c.w1 : c.w2) << c.frame;
      }
      TearDown();
    }
  }
  SetUp();
}

// A weight wider than 16 bits goes out as its low half, sign-extended:
// frame 9 of a 10-frame step gives 9 x 40000 / 10 = 36000 = 0x8CA0, that is
// -29536, for the first handler, and 9 x 80000 / 10 = 72000 = 0x1_1940, that
// is 6464, for the second.
TEST_F(FacingBlendsTest, WeightIsStoredAsItsLowHalfSignExtended) {
  for (u32 routine : {kFacingBlend, kFacingBlend2}) {
    SetUp();
    pokef(kBlendWeightConst, 40000.0f);
    pokef(kBlend2WeightConst, 80000.0f);
    sequence({{0, 50}, {10, 51}, {16, 52}, {23, -1}});
    frame(9);
    handle(routine);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].builder, kBlendPacket);
    EXPECT_EQ(s32(draws[0].stack[0]), routine == kFacingBlend ? -29536 : 6464) << std::hex << routine;
    TearDown();
  }
  SetUp();
}

// The second handler's facing matrix on every axis, with its own four
// constants (none 1) and a reference vector of three components, then
// scaled: trunc(e x (3 x 0.4375)) of each element.
TEST_F(FacingBlendsTest, SecondHandlersFacingMatrixOnEveryAxis) {
  const facing_consts4 k{1.5f, 12000.0f, 0.75f, 15000.0f};
  const std::array<float, 3> u = {0.3125f, -0.6875f, 0.5625f};
  const vec3 pos = {100, 200, 300}, camera = {6101, -3803, 8309};
  pokef(kFacing2Consts, k.distance);
  pokef(kFacing2Consts + 4, k.direction);
  pokef(kFacing2Consts + 8, k.cross);
  pokef(kFacing2Consts + 12, k.row);
  for (u32 i = 0; i < 3; ++i) pokef(kReference + 4 * i, u[i]);
  set3(kCameraOrigin, camera);
  set3(kRec + SEQ_POS, pos);
  poke32(kRec + SEQ_PARAM, 3);
  pokef(kBlend2ScaleConst, 0.4375f);
  frame(1);
  handle(kFacingBlend2);
  ASSERT_EQ(draws.size(), 1u);
  const mat9 facing = expected_facing(camera, pos, u, k, {});
  mat9 want;
  for (u32 i = 0; i < 9; ++i) want[i] = s16(s32(float(facing[i]) * (3.0f * 0.4375f)));
  EXPECT_EQ(draws[0].matrix, want);
}
