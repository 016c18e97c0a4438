// The third turns: the start third from the current angle at its borders,
// the two routines' opposite senses of a1, the steps and the last call, the
// counts that finish at once, and the divide by zero of a changed count.
#include <string>

#include "guest/testing/routine_test.h"
#include "guest/timed_turns/timed_turns.h"

using namespace timed_turns;

namespace {

constexpr u32 kFull = 0x800F736Cu, kPacked = 0x800F7474u;
const u32 kRec = 0x80200000u;

class ThirdTurnsTest : public GuestRoutineTest {
 protected:
  u32 call(u32 routine, u32 a1, u32 a2) {
    g::r(g::A0, kRec);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(routine));
    return g::r(g::V0);
  }
};

}  // namespace

// The start third (TIMED_START) from the angle; one frame, so the target is written at once.
TEST_F(ThirdTurnsTest, StartThirdAtItsBorders) {
  struct Case {
    u32 routine;
    u16 field;  // TURNED_ANGLE, or the packed TURNED_PACKED
    s32 start;
  } cases[] = {
      {kFull, 10921, 0},      {kFull, 10922, 0x5555}, {kFull, 32767, 0x5555}, {kFull, 32768, 0xAAAA},
      {kFull, 54612, 0xAAAA}, {kFull, 54613, 0},      {kFull, 0xFFFF, 0},     {kPacked, 170, 0},
      {kPacked, 171, 0x5555}, {kPacked, 511, 0x5555}, {kPacked, 512, 0xAAAA}, {kPacked, 853, 0xAAAA},
      {kPacked, 854, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + in_block(c.routine == kFull ? TURNED_ANGLE : TURNED_PACKED), c.field);
    EXPECT_EQ(call(c.routine, 1, 1), 1u);
    EXPECT_EQ(s32(peek32(kRec + in_block(TIMED_START))), c.start) << c.field;
    // a1 = 1: forward for the full angle, backward for the packed one.
    EXPECT_EQ(s32(peek32(kRec + in_block(TIMED_END))), c.routine == kFull ? c.start + 21845 : c.start - 21845)
        << c.field;
    TearDown();
  }
}

// Ends of the turn: 0xAAAA + a third is 65535, 0 - a third is -21845. The
// packed field's upper six bits stay as they were, whatever the angle's
// bit 9 was before and is after.
TEST_F(ThirdTurnsTest, TargetAngleWritten) {
  struct Case {
    u32 routine;
    u16 field;
    u32 a1;
    u16 after;
    u16 high = 0xA800;  // the bits above the packed angle
  } cases[] = {
      {kFull, 0xAAAA, 1, 0xFFFF},                            // target 65535, not 0
      {kFull, 0, 0, 0xAAAB},                                 // target -21845
      {kFull, 0x5555, 1, 0xAAAA},     {kPacked, 0, 1, 683},  // -21845 / 64 = -341, 10 bits
      {kPacked, 341, 1, 0},                                  // from 0x5555 (field 341) back to 0
      {kPacked, 341, 0, 682},                                // forward: 43690 / 64
      {kPacked, 512, 1, 341, 0xB400},                        // from 0xAAAA back to 0x5555: bit 9 cleared, bit 10 kept
      {kPacked, 853, 1, 341, 0x4C00},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 at = kRec + in_block(c.routine == kFull ? TURNED_ANGLE : TURNED_PACKED);
    poke16(at, c.routine == kFull ? c.field : u16(c.high | c.field));
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x12345678u & ~OBJF_WAITING);
    EXPECT_EQ(call(c.routine, c.a1, 1), 1u);
    EXPECT_EQ(peek16(at), c.routine == kFull ? c.after : u16(c.high | c.after)) << c.field;
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x12345678u & ~OBJF_WAITING);
    EXPECT_EQ(peek16(kRec + in_block(TIMED_LEFT)), 0u);
    TearDown();
  }
}

// Four frames from 0x5555 forward: 21845 + 21845 * k / 4 for k = 2, 3, 4,
// then the target again; bit 8 stays set until the last call.
TEST_F(ThirdTurnsTest, StepsOverFrames) {
  poke16(kRec + in_block(TURNED_ANGLE), 0x5555);
  poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x80000001u);
  const u16 angles[] = {32767, 38228, 43690, 43690};
  const u32 results[] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(call(kFull, 1, 4), results[i]) << i;
    EXPECT_EQ(peek16(kRec + in_block(TURNED_ANGLE)), angles[i]) << i;
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), i < 3 ? 0x80000101u : 0x80000001u) << i;
    EXPECT_EQ(peek16(kRec + in_block(TIMED_LEFT)), u16(3 - i)) << i;
  }
}

// Four frames from 0x5555 backward: 21845 - 21845 x k / 4 for k = 2, 3, 4
// (the count is taken down first) truncates the negative quotient toward
// zero (-10922, -16383; a floor would give 10922, 5461), then the target 0.
TEST_F(ThirdTurnsTest, NegativeStepsTruncateTowardZero) {
  poke16(kRec + in_block(TURNED_ANGLE), 0x5555);
  const u16 angles[] = {10923, 5462, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(call(kFull, 0, 4), i == 3 ? 1u : 0u) << i;
    EXPECT_EQ(peek16(kRec + in_block(TURNED_ANGLE)), angles[i]) << i;
  }
}

// The packed angle from 0x5555 forward in two frames: the first call writes
// 43690 narrowed to -21846 (field 683), the last the target word (682).
TEST_F(ThirdTurnsTest, PackedStepNarrowsButTargetDoesNot) {
  poke16(kRec + in_block(TURNED_PACKED), 0x7C00 | 341);
  EXPECT_EQ(call(kPacked, 0, 2), 0u);
  EXPECT_EQ(peek16(kRec + in_block(TURNED_PACKED)), 0x7C00 | 683);
  EXPECT_EQ(call(kPacked, 0, 2), 1u);
  EXPECT_EQ(peek16(kRec + in_block(TURNED_PACKED)), 0x7C00 | 682);
}

// Counts whose low 16 bits minus 1 are not positive finish on the first call.
TEST_F(ThirdTurnsTest, CountsThatFinishAtOnce) {
  const u32 counts[] = {0, 0xFFFFFFFFu, 0x8001, 0xFFFF, 0x10000};
  for (u32 a2 : counts) {
    SetUp();
    poke16(kRec + in_block(TURNED_ANGLE), 0);
    EXPECT_EQ(call(kFull, 1, a2), 1u) << a2;
    EXPECT_EQ(peek16(kRec + in_block(TURNED_ANGLE)), 21845u) << a2;
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0u);
    TearDown();
  }
}

// A turn started with 3 frames, stepped with a2 = 0: quotient 0, the start
// angle written, the divide and the break reported, the turn goes on.
TEST_F(ThirdTurnsTest, ZeroCountDuringATurn) {
  for (u32 routine : {kFull, kPacked}) {
    SetUp();
    poke16(kRec + in_block(routine == kFull ? TURNED_ANGLE : TURNED_PACKED), routine == kFull ? 0x5555 : 341);
    EXPECT_EQ(call(routine, 1, 3), 0u);
    kq_n_div0 = 0;
    expect_reports(1, 2);  // the division's two reports and the program's break 7
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(routine, 1, 0), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("signed divide by zero"), std::string::npos) << log;
    EXPECT_NE(log.find(routine == kFull ? "0x800F7440" : "0x800F7580"), std::string::npos) << log;
    EXPECT_NE(log.find("-> 0x00001C00: trap instruction"), std::string::npos) << log;
    if (routine == kFull)
      EXPECT_EQ(peek16(kRec + in_block(TURNED_ANGLE)), 0x5555u);
    else
      EXPECT_EQ(peek16(kRec + in_block(TURNED_PACKED)), 341u);  // 21845 / 64
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), OBJF_WAITING);
    TearDown();
  }
}
