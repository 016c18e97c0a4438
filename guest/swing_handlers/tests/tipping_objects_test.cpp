// Tipping objects: the state gate, the start with its lowering, the counter
// and tipping step with the quarter-turn rest, the pause, the pose copy; and
// the part movement sound's conditions.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"

using namespace swing_handlers;

namespace {

constexpr u32 kLowered = 0x800D458Cu, kPlain = 0x800D46E8u, kPartSound = 0x800D4DC8u;
const u32 kRec = object_pool::record(4), kParent = object_pool::record(9);

class TippingObjectsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kSpawningAttachment);
    // The rebuilt local matrix: nine distinct elements, so that each copied one shows.
    stub(prog::kRotXYZ, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(0x0BA0 + i));
    });
    stub(kPartPose);
    stub(kMovementSound);
    pokef(kLowering, 2.5f);
    poke16(kRec + OBJ_FRAME_STATE, 2);
    poke32(kRec + OBJ_LOCAL_POS, 11);
    poke32(kRec + OBJ_LOCAL_POS + 4, 100);
    poke32(kRec + OBJ_LOCAL_POS + 8, u32(-13));
    poke16(kRec + 0xFA, 0x1111);
    poke16(kRec + 0xFC, 0x2222);
  }
  bool go(u32 routine) {
    g::r(g::A0, kRec);
    return run(routine);
  }
};

}  // namespace

TEST_F(TippingObjectsTest, CounterStepAndRest) {
  struct Case {
    u32 routine;
    u16 pause, count, step, angle;
    u16 count_after, step_after, angle_after;
    s32 y_after;
  } cases[] = {
      {kLowered, 0, 0, 0, 0, 2, 0x444, 0, 97},           // start: lowered by 2.5 toward zero
      {kPlain, 0, 0, 0, 0, 2, 0x484, u16(-0x444), 100},  // start: tips at once
      {kLowered, 1, 0, 0, 0, 1, 0x444, 0, 97},           // paused start
      {kLowered, 0, 8, 0x500, 0, 9, 0x500, 0, 100},      // not yet
      {kLowered, 0, 9, 0x500, 0, 10, 0x540, u16(-0x500), 100},
      {kPlain, 0, 3, 1000, u16(-16000), 4, 1064, 0xC000, 100},       // rests at -16384
      {kPlain, 0, 3, 1000, u16(-15383), 4, 1064, u16(-16383), 100},  // -16383 is not below the bound
      {kPlain, 0, 3, 1000, u16(-15385), 4, 1064, 0xC000, 100},       // -16385 is
      {kPlain, 0, 3, 16385, u16(-16384), 4, 16449, 0x7FFF, 100},     // 16-bit wrap kept
      {kPlain, 1, 3, 1000, 0, 3, 1000, 0, 100},                      // paused
      {kPlain, 0, 0x8000, 1000, 0, 0x8000, 1000, 0, 100},            // negative counter
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, c.pause);
    poke16(kRec + REC_WORK + 2, c.count);
    poke16(kRec + REC_WORK + 4, c.step);
    poke16(kRec + 0xF8, c.angle);
    ASSERT_TRUE(go(c.routine));
    EXPECT_EQ(peek16(kRec + REC_WORK + 2), c.count_after) << c.count;
    EXPECT_EQ(peek16(kRec + REC_WORK + 4), c.step_after) << c.count;
    EXPECT_EQ(peek16(kRec + 0xF8), c.angle_after) << c.count;
    EXPECT_EQ(s32(peek32(kRec + OBJ_LOCAL_POS + 4)), c.y_after);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSpawningAttachment, prog::kRotXYZ}));
    const auto m = calls_of(prog::kRotXYZ)[0];
    EXPECT_EQ(m.a[0], u32(s32(s16(c.angle_after))));
    EXPECT_EQ(m.a[1], 0x1111u);
    EXPECT_EQ(m.a[2], 0x2222u);
    EXPECT_EQ(m.a[3], kRec + OBJ_LOCAL_MATRIX);
    // The pose copied to the world fields.
    EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS), 11u);
    EXPECT_EQ(s32(peek32(kRec + OBJ_WORLD_POS + 4)), c.y_after);
    EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS + 8), u32(-13));
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES), c.angle_after);
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 2), 0x1111u);
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 4), 0x2222u);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kRec + OBJ_WORLD_MATRIX + 2 * i), 0x0BA0u + i) << i;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TippingObjectsTest, OtherStatesOnlyRunTheObject) {
  for (u16 state : {0, 1, 3}) {
    for (u32 routine : {kLowered, kPlain}) {
      SetUp();
      poke16(kRec + OBJ_FRAME_STATE, state);
      poke16(kRec + REC_WORK + 4, 0x1234);
      ASSERT_TRUE(go(routine));
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kSpawningAttachment}));
      EXPECT_EQ(calls_of(kSpawningAttachment)[0].a[0], kRec);
      EXPECT_EQ(peek16(kRec + REC_WORK + 2), 0u);
      EXPECT_EQ(peek16(kRec + REC_WORK + 4), 0x1234u);
      EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS), 0u);
      TearDown();
    }
  }
}

TEST_F(TippingObjectsTest, PartMovementSound) {
  struct Case {
    s16 parent;
    u16 parent_state, pause, track, model;
    bool sound;
  } cases[] = {
      {9, 1, 0, 1, 128, true},  {9, 1, 0, 1, 127, false},    {9, 0, 0, 1, 200, false},   {9, 3, 1, 1, 200, false},
      {9, 3, 0, 0, 200, false}, {9, 3, 0, 5, 0x8000, false}, {400, 1, 0, 1, 128, false}, {-1, 1, 0, 1, 128, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + 0x60, u16(c.parent));
    poke16(kParent + OBJ_FRAME_STATE, c.parent_state);
    poke16(prog::kPause, c.pause);
    poke16(kRec + 0x124, c.track);
    poke16(kRec + 0x64, c.model);
    ASSERT_TRUE(go(kPartSound));
    EXPECT_EQ(calls_of(kPartPose)[0].a[0], kRec);
    const auto s = calls_of(kMovementSound);
    ASSERT_EQ(s.size(), c.sound ? 1u : 0u) << c.model;
    if (c.sound) {
      EXPECT_EQ(s[0].a[0], kParent + 0x18);
      EXPECT_EQ(s[0].a[1], kRec + 0x80);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// What one call takes on each road, step by step: the frame (sp, ra and the
// record's register kept) and the record into that register, 4; the state
// test, 3; the first call's counter and step stores, 4, with the lowering's
// load, conversion, subtraction, truncation and store, 8 more; the counter
// and pause tests, 4; the count and the start condition, 5; the tipping step
// with the rest at a quarter turn, 12; the matrix call's four arguments, 4;
// a load and a store for each of the 15 copied fields, 30; the two reloads
// at the return, 2. Each call's jal pair and the return's pair come on top.
TEST_F(TippingObjectsTest, EachRoadTakesItsSteps) {
  struct Case {
    u32 routine;
    u16 state, pause, count;
    int instructions, calls;
  } cases[] = {
      {kPlain, 3, 0, 0, 4 + 3 + 2 + 2 + 2, 1},                                     // not in state 2
      {kLowered, 1, 0, 0, 4 + 3 + 2 + 2 + 2, 1},                                   // not in state 2
      {kPlain, 2, 0, 0, 4 + 3 + 3 + 4 + 4 + 5 + 12 + 4 + 30 + 2 + 2 * 2 + 2, 2},   // the start tips at once
      {kPlain, 2, 1, 3, 4 + 3 + 3 + 4 + 4 + 30 + 2 + 2 * 2 + 2, 2},                // paused
      {kLowered, 2, 0, 0, 4 + 3 + 3 + 4 + 8 + 4 + 5 + 4 + 30 + 2 + 2 * 2 + 2, 2},  // the start lowers, no tip
      {kLowered, 2, 0, 9, 4 + 3 + 3 + 4 + 5 + 12 + 4 + 30 + 2 + 2 * 2 + 2, 2},     // the tenth count tips
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_FRAME_STATE, c.state);
    poke16(prog::kPause, c.pause);
    poke16(kRec + REC_WORK + 2, c.count);
    poke16(kRec + REC_WORK + 4, 1000);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(c.routine), cost(c.instructions, c.calls))
        << std::hex << c.routine << std::dec << " " << c.state << " " << c.pause << " " << c.count;
    TearDown();
  }
}
