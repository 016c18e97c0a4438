// The model-cycling handler around the carried-record pose step, and the
// empty handler.
#include <gtest/gtest.h>

#include <vector>

#include "guest/aimed_track_poses/aimed_track_poses.h"
#include "guest/attached_poses/attached_poses.h"
#include "guest/testing/routine_test.h"

using namespace attached_poses;

namespace {

class ModelCyclingTest : public GuestRoutineTest {
 protected:
  const u32 self = object_pool::record(4);
  std::vector<s16> drawn;  // the model at each pose step

  void SetUp() override {
    GuestRoutineTest::SetUp();
    drawn.clear();
    stub(kAttachedPose, [this](u32) {
      EXPECT_EQ(g::r(g::A0), self);
      drawn.push_back(g::rds16(self + OBJ_MODEL));
      g::r(g::S0, 0xBAD0BAD0u);  // clobbered, so that the handler's own restore of s0 shows
    });
  }
  // `n` frames; pause from frame `paused_from` on.
  void frames(int n, int paused_from = 1 << 30) {
    for (int i = 0; i < n; ++i) {
      poke16(kPause, i >= paused_from ? 1 : 0);
      g::r(g::A0, self);
      ASSERT_TRUE(run(aimed_track_poses::kModelCycling));
    }
  }
  void models(s16 first, s16 model, s16 last) {
    poke16(self + REC_MODEL_FIRST, u16(first));
    poke16(self + OBJ_MODEL, u16(model));
    poke16(self + OBJ_MODEL_LAST, u16(last));
  }
};

TEST_F(ModelCyclingTest, StepsThroughTheRunAFrameAtATime) {
  struct cycle_case {
    s16 first, model, last;
    int paused_from;
    std::vector<s16> drawn;
    s16 first_after;
  };
  const cycle_case cases[] = {
      {0, 200, 203, 1 << 30, {200, 201, 202, 203, 200, 201}, 200},
      {0, 300, 300, 1 << 30, {300, 300, 300}, 300},              // no run
      {300, 290, 300, 1 << 30, {290, 290, 290}, 300},            // first equal to last: no run either
      {310, 305, 300, 1 << 30, {305, 305, 305}, 310},            // last below first
      {0, 200, 203, 1, {200, 201, 201, 201}, 200},               // paused from the second frame
      {0, 0, 5, 1 << 30, {0, 1, 2, 3, 4, 5, 1, 2}, 1},           // first latched on the second frame
      {-3, 202, 203, 1 << 30, {202, 203, -3, -2}, -3},           // a negative first is taken as it stands
      {150, 140, 152, 1 << 30, {140, 141, 142}, 150},            // climbs into the run
      {150, 160, 152, 1 << 30, {160, 150, 151, 152, 150}, 150},  // above the run: back to its first
  };
  for (const auto& c : cases) {
    SetUp();
    models(c.first, c.model, c.last);
    frames(int(c.drawn.size()), c.paused_from);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(s16(peek16(self + REC_MODEL_FIRST)), c.first_after);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ModelCyclingTest, KeepsS0ForItsCaller) {
  models(0, 200, 203);
  g::r(g::S0, 0x12345678u);
  frames(1);
  EXPECT_EQ(g::r(g::S0), 0x12345678u);
  EXPECT_EQ(peek32(kStackTop - 24 + 16), 0x12345678u);
}

TEST_F(ModelCyclingTest, EmptyHandlerChangesNothing) {
  fill(self, 696, 0x6B);
  g::r(g::A0, self);
  g::r(g::V0, 0x1111u);
  g::r(g::T0, 0x2222u);
  ASSERT_TRUE(run(aimed_track_poses::kEmptyHandler));
  for (u32 i = 0; i < 696; ++i) ASSERT_EQ(peek8(self + i), 0x6Bu);
  EXPECT_EQ(g::r(g::V0), 0x1111u);
  EXPECT_EQ(g::r(g::T0), 0x2222u);
  EXPECT_EQ(g::r(g::A0), self);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
