// The blending facing handlers: the scaled draw matrix, the start-frame draw
// with the record's own matrix, the blend with its weight between two steps,
// the last model alone before the terminating step, the step countdown, and
// the second handler's facing matrix.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/sequence_handlers/sequence_handlers.h"

using namespace drawn_test;
using namespace sequence_handlers;

namespace {
class FacingBlendsTest : public DrawnTest {
 protected:
  void SetUp() override {
    DrawnTest::SetUp();
    put_matrix(kViewMatrix, {16384, -16384, 3, -3, 1, -1, 100, 0, 7});
    put_matrix(kRec + DR_MATRIX, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    poke32(kRec + DR_SCALE, 2);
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
      poke16(kRec + DR_PERIOD, 0);
      poke16(kRec + DR_COUNTDOWN, 0);
      handle(routine);
      ASSERT_EQ(draws.size(), 1u) << std::hex << routine << " " << c.frame;
      const draw& d = draws[0];
      EXPECT_EQ(d.builder, c.builder) << std::hex << routine << " " << c.frame;
      EXPECT_EQ(s32(d.a[0]), c.a0);
      if (c.builder == kBlendPacket) {
        EXPECT_EQ(s32(d.a[1]), c.a1);
        EXPECT_EQ(d.a[2], kRec + DR_POS);
        EXPECT_EQ(s32(d.stack[0]), c.weight);
        EXPECT_EQ(d.matrix, kScaledView);
      } else {
        EXPECT_EQ(d.a[1], kRec + DR_POS);
        EXPECT_EQ(d.a[2], c.own_matrix ? kRec + DR_MATRIX : kStackTop - (routine == kFacingBlend ? 64 : 80) + 24);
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
    poke16(kRec + DR_PERIOD, 2);
    poke16(kRec + DR_COUNTDOWN, 1);
    sequence({{2, 50}, {20, 51}, {30, -1}});
    frame(0);
    handle(routine);
    handle(routine);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(frame(), 2);
    EXPECT_EQ(peek16(kRec + DR_COUNTDOWN), 1u);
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
  set3(kRec + DR_POS, {0, 0, -32768});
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
