// The turning model group: the projection and starting angles, the seven
// models with their position and the angles of the draw, the queue sent
// after them, and the angle's step and wrap.
#include <gtest/gtest.h>

#include "guest/model_display/model_display.h"
#include "guest/testing/routine_test.h"

using namespace model_display;

namespace {

// The defaulted comparison covers all seven words, so a single wrong angle or coordinate fails the
// whole list.
struct model_call {
  u32 model, x, y, z, ax, ay, az;
  bool operator==(const model_call&) const = default;
};

// Keeps two logs: `drawn` holds the arguments of each model, `order` the sequence across the three
// stubbed routines, which `drawn` alone could not show.
class TurningModelsTest : public GuestRoutineTest {
 protected:
  std::vector<model_call> drawn;
  std::vector<u32> order;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    drawn.clear();
    order.clear();
    // Arguments five to seven lie on the caller's stack from +16 and must be read during the call,
    // because the routine rewrites those words for each model.
    stub(kDrawModel, [this](u32) {
      const u32 sp = g::r(g::SP);
      drawn.push_back(
          {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20), peek32(sp + 24)});
      order.push_back(kDrawModel);
    });
    stub(kQueueSend, [this](u32) { order.push_back(kQueueSend); });
    stub(kRotationSelect, [this](u32) {
      EXPECT_EQ(g::r(g::A0), 4u);
      order.push_back(kRotationSelect);
    });
    // The three angles are adjacent halfwords, so a store wider than 16 bits at either end would
    // change a canary.
    poke16(kAngleX - 2, 0x5A5A);  // canaries around the angles
    poke16(kAngleZ + 2, 0x5A5A);
  }
};

}  // namespace

TEST_F(TurningModelsTest, SetUpProjectsAndResetsTheAngles) {
  u32 args[6] = {};
  stub(kProjection, [&](u32) {
    const u32 sp = g::r(g::SP);
    u32 v[6] = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20)};
    std::copy(v, v + 6, args);
  });
  // Non-zero values first, so that the zeros expected below prove a write.
  poke16(kAngleY, 0x1234);
  poke16(kAngleZ, 0x4321);
  ASSERT_TRUE(run(0x80010A68u));
  EXPECT_EQ(std::vector<u32>(args, args + 6), (std::vector<u32>{1440, 320, 240, 0, 0, 0}));
  // As a signed halfword this is -4096, a sixteenth of a turn back.
  EXPECT_EQ(peek16(kAngleX), 0xF000u);
  EXPECT_EQ(peek16(kAngleY), 0u);
  EXPECT_EQ(peek16(kAngleZ), 0u);
  EXPECT_EQ(peek16(kAngleX - 2), 0x5A5Au);
  EXPECT_EQ(peek16(kAngleZ + 2), 0x5A5Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Y starts one step before the wrap: 0xFF00 + 0x100 = 0x10000, which a halfword keeps as 0. The
// models must still get the old value, since the step comes after the send.
TEST_F(TurningModelsTest, DrawQueuesSevenModelsThenSendsAndTurns) {
  poke16(kAngleX, 0xF000);
  poke16(kAngleY, 0xFF00);
  poke16(kAngleZ, 0x8010);  // all three negative: each read sign-extends
  ASSERT_TRUE(run(0x80010AACu));
  std::vector<model_call> want;
  for (u32 m : {0xA45u, 0xA40u, 0xA41u, 0xA3Bu, 0xA3Cu, 0xA3Du, 0xA3Eu})
    want.push_back({m, 0, 0x00FFE000u, 0x00FE8000u, 0xFFFFF000u, 0xFFFFFF00u, 0xFFFF8010u});
  EXPECT_EQ(drawn, want);  // the angles before the step, sign-extended
  std::vector<u32> want_order{kRotationSelect};
  for (int i = 0; i < 7; ++i) want_order.push_back(kDrawModel);
  want_order.push_back(kQueueSend);
  EXPECT_EQ(order, want_order);
  EXPECT_EQ(peek16(kAngleY), 0u);  // wrapped
  EXPECT_EQ(peek16(kAngleX), 0xF000u);
  EXPECT_EQ(peek16(kAngleZ), 0x8010u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // With the first draw these make 256 steps of 256, a full turn: 255 * 256 = 0xFF00 brings Y from
  // 0 back to its starting value, and no carry may spill into the neighbouring halfwords.
  for (int n = 1; n < 256; ++n) ASSERT_TRUE(run(0x80010AACu));
  EXPECT_EQ(peek16(kAngleY), 0xFF00u);
  EXPECT_EQ(peek16(kAngleZ + 2), 0x5A5Au);
}
