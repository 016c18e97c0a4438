// The commanded swinging and sliding parts: the first call's reset of the
// command bit, the step's arguments and mode, the command copy, the offsets
// and angles written, and the matrix and part-step calls in order.
#include "guest/part_commands/part_commands.h"
#include "guest/testing/routine_test.h"

using namespace part_commands;

namespace {

const u32 kRec = object_pool::record(9);

struct Member {
  u32 routine;
  u32 bit;
  bool slides;
  s32 far_end, rest_end, offset_z;
};
const Member kMembers[] = {
    {0x800F7784u, 0x80000000u, false, -0x2000, 0, 9792},
    {0x800F7860u, 0x40000000u, false, 0x2000, 0, -9792},
    {0x800F794Cu, 0x80000000u, true, -12006, -9446, 9792},
    {0x800F7A34u, 0x40000000u, true, -12006, -9446, -9792},
};

class SwingingSlidingPartsTest : public GuestRoutineTest {
 protected:
  u32 mode = 0;           // fifth argument of the step
  u16 seen_value = 0;     // the moved halfword when the step was called
  u16 seen_command = 0;   // the command copy when the step was called
  u32 seen_offset_y = 0;  // the y offset word when the step was called
  void SetUp() override {
    GuestRoutineTest::SetUp();
    mode = 0;
  }
  // The step moves the value straight to the end its mode asks for.
  void stub_step() {
    stub(kAngleStep, [this](u32) {
      mode = g::rd32(g::r(g::SP) + 16);
      seen_value = g::rd16(g::r(g::A0));
      seen_command = g::rd16(kRec + COMMANDED_BIT);
      seen_offset_y = g::rd32(kRec + PART_OFFSET + 4);
      g::wr16(g::r(g::A0), u16(mode == 1 ? g::r(g::A2) : g::r(g::A3)));
    });
    stub(kRotYXZ);
    stub(kPlacePart);
  }
};

}  // namespace

TEST_F(SwingingSlidingPartsTest, MovesAsItsBitCommands) {
  struct Case {
    bool started;
    bool bit_set;  // the member's bit before the call
    u32 mode;      // the step's mode
    u16 command;   // +0x10 afterwards
  } cases[] = {
      {false, true, 2, 0},  // the first call clears a set bit: starts at rest
      {false, false, 2, 0},
      {true, true, 1, 1},
      {true, false, 2, 0},
  };
  for (const auto& m : kMembers) {
    for (const auto& c : cases) {
      SetUp();
      stub_step();
      const u32 other = m.bit == 0x80000000u ? 0x40000010u : 0x80000010u;  // the other side's bit and a pair
      poke32(kStateFields, other | (c.bit_set ? m.bit : 0));
      poke16(kRec + COMMANDED_STARTED, c.started ? 1 : 0);
      poke16(kRec + PART_ANGLES, 0x0123);
      poke32(kRec + PART_OFFSET + 4, u32(-11000));
      poke32(kRec + PART_OFFSET, 77);
      poke16(kRec + PART_ANGLE_Z, 0x55);
      poke16(kRec + COMMANDED_BIT, 9);
      g::r(g::A0, kRec);
      g::r(g::S0, 0x5050);
      ASSERT_TRUE(run(m.routine));
      const bool first = !c.started;
      EXPECT_EQ(peek32(kStateFields), other | (c.bit_set && !first ? m.bit : 0)) << std::hex << m.routine;
      EXPECT_EQ(peek16(kRec + COMMANDED_STARTED), 1u);
      EXPECT_EQ(mode, c.mode) << std::hex << m.routine;
      EXPECT_EQ(peek16(kRec + COMMANDED_BIT), c.command);
      const auto steps = calls_of(kAngleStep);
      ASSERT_EQ(steps.size(), 1u);
      EXPECT_EQ(steps[0].a[0], kRec + (m.slides ? PART_ANGLE_Y : PART_ANGLES));
      EXPECT_EQ(steps[0].a[1], kRec + COMMANDED_RATE);
      EXPECT_EQ(steps[0].a[2], u32(m.far_end));
      EXPECT_EQ(steps[0].a[3], u32(m.rest_end));
      // A first call stores the cleared command bit before the step; a later
      // one leaves the copy of the previous call.
      EXPECT_EQ(seen_command, first ? 0u : 9u) << std::hex << m.routine;
      // The first call parks a sliding part's y offset; a swinging part's
      // keeps its word until after the step.
      EXPECT_EQ(s32(seen_offset_y), m.slides && first ? -9446 : -11000) << std::hex << m.routine;
      const s32 end = c.mode == 1 ? m.far_end : m.rest_end;
      if (m.slides) {
        // The working copy is the y offset: -9446 after a first call, else -11000.
        EXPECT_EQ(s16(seen_value), first ? -9446 : -11000);
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), end);
        EXPECT_EQ(peek16(kRec + PART_ANGLES), 0u);
      } else {
        EXPECT_EQ(seen_value, first ? 0u : 0x0123u);  // a first call puts the swing at rest
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), -9446);
        EXPECT_EQ(s16(peek16(kRec + PART_ANGLES)), end);
      }
      EXPECT_EQ(peek32(kRec + PART_OFFSET), 0u);
      EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 8)), m.offset_z);
      EXPECT_EQ(peek16(kRec + PART_ANGLE_Y), 0u);
      EXPECT_EQ(peek16(kRec + PART_ANGLE_Z), 0u);
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kAngleStep, kRotYXZ, kPlacePart}));
      const auto rot = calls_of(kRotYXZ)[0];
      EXPECT_EQ(rot.a[0], m.slides ? 0u : u32(end));
      EXPECT_EQ(rot.a[1], 0u);
      EXPECT_EQ(rot.a[2], 0u);
      EXPECT_EQ(rot.a[3], kRec + PART_LOCAL_MATRIX);
      EXPECT_EQ(calls_of(kPlacePart)[0].a[0], kRec);
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// The command copy is read after the step: a bit that the step's callee sets
// shows in +0x10; bit 30's copy is that one bit even with bit 31 set.
TEST_F(SwingingSlidingPartsTest, CommandCopyReadAfterTheStep) {
  for (const auto& m : kMembers) {
    SetUp();
    stub(kAngleStep, [&m](u32) { g::wr32(kStateFields, g::rd32(kStateFields) | m.bit); });
    stub(kRotYXZ);
    stub(kPlacePart);
    poke32(kStateFields, 0x80000000u & ~m.bit);
    poke16(kRec + COMMANDED_STARTED, 1);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(m.routine));
    EXPECT_EQ(peek16(kRec + COMMANDED_BIT), 1u) << std::hex << m.routine;
    TearDown();
  }
}
