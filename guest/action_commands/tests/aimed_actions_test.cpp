// The turning action commands: given angles (absolute, relative with the
// 16-bit wrap), the aim at the chosen player through the arctangent with the
// 24-bit differences and the split conversion, no player, the wait and end
// runs, and the walk to the target point.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200200u;
// The two forms of the command: kOwn measures from the object's position and is 8 bytes long,
// kTarget measures from a point given in its third and fourth words and is 16 bytes long.
constexpr u32 kOwn = 0x800C64BCu, kTarget = 0x800C6944u;
constexpr u32 kRec0 = 0x802F4060u, kRec1 = 0x802F44D4u;

// Runs both turning commands with the point conversion, the arctangent and the action helper
// stubbed. The position goes through the point stub, the differences are caught on their way into
// the arctangent, and its preset answer is scaled by constants the fixture places in guest memory,
// so each stage can be checked by itself.
class AimedActionsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(5);
  u32 seen_x = 0, seen_z = 0;  // f12 and f14 bits given to the arctangent
  // Read when the stub is called, not when it is installed, so a test may set it after SetUp.
  u32 atan_bits = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
    stub(kActionHelper, [](u32) { g::r(g::V0, 0xFFFFFFFFu); });
    stub(kPointInFrame, [](u32) {
      // The point handed back as is, with a mark in y.
      const u32 p = g::r(g::A0), out = g::r(g::A2);
      g::wr32(out, g::rd32(p));
      // The mark would show up in the arctangent's arguments if the height were taken for x or z.
      g::wr32(out + 4, 0xDEAD);
      g::wr32(out + 8, g::rd32(p + 8));
    });
    stub(prog::kArctan, [this](u32) {
      seen_x = g::f(12).bits;
      seen_z = g::f(14).bits;
      g::f(0, g::fs::of_bits(atan_bits));
    });
    // Relative and absolute constants of both forms: multiplier, divisor, split.
    for (u32 c : {0x802C1590u, 0x802C15A8u}) {
      // Relative angles: the answer is multiplied by 2 and divided by 0.5, so 1.5 gives 6. The
      // third constant is the limit from which the conversion to an integer is split.
      pokef(c, 2.0f);
      pokef(c + 4, 0.5f);
      pokef(c + 8, 32768.0f);
    }
    for (u32 c : {0x802C159Cu, 0x802C15B4u}) {
      // Absolute angles get another factor, 4 / 1, so that a mix-up of the two modes changes the
      // result.
      pokef(c, 4.0f);
      pokef(c + 4, 1.0f);
      pokef(c + 8, 32768.0f);
    }
  }
  // Bit 0 of the mode decides where the position lies: at the record's start when clear, at
  // PR_TARGET_POS when set. x is the first word there and z the third.
  void player(u32 rec, u32 flags, s16 id, u32 mode, s32 x, s32 z) {
    poke32(rec + PR_FLAGS, flags);
    poke16(rec + PR_POOL_INDEX, u16(id));
    poke32(rec + PR_STATE, mode);
    poke32(rec + ((mode & 1) ? PR_TARGET_POS : 0), u32(x));
    poke32(rec + ((mode & 1) ? PR_TARGET_POS : 0) + 8, u32(z));
  }
  bool go(u32 routine, u32 w0, u32 w1) {
    poke32(kCmd, w0);
    poke32(kCmd + 4, w1);
    g::r(g::A0, blk);
    return run(routine);
  }
  static u32 bits(float f) { return f32_bits(f); }
};

TEST_F(AimedActionsTest, GivenAngles) {
  struct c {
    u32 w0;
    u16 e2;
    u16 want;
  };
  // The upper halfword of the first word is the angle, and bit 9 makes it relative to the one at
  // 0xE2. 0x0064 is taken as 100 whatever 0xE2 holds; 0x9000 + 0x8000 wraps to 0x1000, and 0xFFFE
  // + 5 to 3. The 0x1234 in the second word is not added to a given angle.
  for (const c& k : {c{0x00640012u, 0x1111, 100}, c{0x80000212u, 0x9000, 0x1000}, c{0x00050212u, 0xFFFE, 3}}) {
    SetUp();
    poke16(blk + 0xE2, k.e2);
    ASSERT_TRUE(go(kOwn, k.w0, 0x12340077u));
    EXPECT_EQ(g::rd16(blk + 0x132), k.want);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x240u);
    // A given angle needs neither the point conversion nor the arctangent.
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kActionHelper}));
    EXPECT_EQ(calls()[0].a[0], 0x77u);
    EXPECT_EQ(calls()[0].a[1], 1u);
    EXPECT_EQ(calls()[0].a[2], k.w0);
    EXPECT_EQ(calls()[0].a[3], blk);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_CONT)), kCmd + 8);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AimedActionsTest, AimsAtTheChosenPlayer) {
  struct c {
    u16 sel;
    s16 want_id;
    u32 f0, f1;
    s16 id0, id1;
    u32 w0, w1;
    float atan;
    u32 want_point;
    float want_x, want_z;
    u16 want;
  };
  // An upper halfword of 0xFFFF asks for the aim at a player instead of giving an angle; bit 9
  // again tells relative from absolute.
  const u32 rel = 0xFFFF0212u, abs = 0xFFFF0012u;
  // The second word's upper halfword is an offset, and 0xFFFF means none, not -1: the second row
  // expects 6, not 5. In the third row 80000 - 32768 = 47232 (0xB880), and the offset 0x8000
  // carries that past 16 bits, leaving 0x3880.
  for (const c& k : {
           // Player 0 only (bit 2 selects bit 24): absolute, 6 * 4 = 24, offset added.
           c{4, -1, 0x01008000u, 0x02008000u, 7, 8, abs, 0x00100001u, 6.0f, kRec0, 0x00800000 - 0x01000000, 16,
             24 + 16},
           // Both qualify: player 0 still; no offset (0xFFFF); relative 1.5*2/0.5 = 6.
           c{12, -1, 0x03008000u, 0x03008000u, 7, 8, rel, 0xFFFF0001u, 1.5f, kRec0, 0x00800000 - 0x01000000, 16, 6},
           // Player 1 only by its id; split: 20000 * 4 = 80000 >= 32768.
           c{12, 8, 0x03008000u, 0x03008000u, 7, 8, abs, 0x8000FFFFu, 20000.0f, kRec1 + PR_TARGET_POS, -3, 5,
             u16(80000 - 32768 + 0x8000)},
       }) {
    SetUp();
    poke16(blk + in_block(OBJ_DRAW_FLAGS), k.sel);
    // An index of -1 accepts whichever player qualifies first, while 8 passes over player 0 (id 7)
    // and takes player 1.
    poke16(blk + in_block(OBJ_BOUND_INDEX), u16(k.want_id));
    poke16(blk + 0x8A, 0xFFF3);
    // The x difference to player 0 is 0x01800000 - 0x01000000 = 0x00800000, whose bit 23 is the
    // sign in 24 bits, hence -0x800000. Player 1 gives -3 and, in z, -11 + 16 = 5.
    poke32(blk + 0xA8, 0x01000000u);
    poke32(blk + 0xB0, 0xFFFFFFF0u);
    player(kRec0, k.f0, k.id0, 0, 0x01800000, 0);
    player(kRec1, k.f1, k.id1, 1, 0x00FFFFFD, 0xFFFFFFF5u);
    atan_bits = bits(k.atan);
    ASSERT_TRUE(go(kOwn, k.w0, k.w1));
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kPointInFrame, prog::kArctan, kActionHelper}));
    EXPECT_EQ(calls()[0].a[0], k.want_point);
    // The halfword 0xFFF3 at 0x8A reaches the point conversion with its sign extended.
    EXPECT_EQ(calls()[0].a[1], 0xFFFFFFF3u);
    // The converted point is written into the routine's own 48-byte stack frame, 24 bytes above
    // its bottom.
    EXPECT_EQ(calls()[0].a[2], kStackTop - 48 + 24);
    EXPECT_EQ(seen_x, bits(k.want_x));
    EXPECT_EQ(seen_z, bits(k.want_z));
    EXPECT_EQ(g::rd16(blk + 0x132), k.want);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x240u);
    TearDown();
  }
}

TEST_F(AimedActionsTest, NoPlayerLeavesTheAngleAndStillStarts) {
  // No selection bit is set, so neither player qualifies although both carry flag bits 24 and 25.
  // The angle stays, bit 9 is not set, and the action starts all the same.
  poke16(blk + in_block(OBJ_DRAW_FLAGS), 0);
  poke16(blk + 0x132, 0x4321);
  player(kRec0, 0x03008000u, 0, 0, 1, 1);
  player(kRec1, 0x03008000u, 0, 0, 1, 1);
  ASSERT_TRUE(go(kOwn, 0xFFFF0012u, 0x00200003u));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kActionHelper}));
  EXPECT_EQ(g::rd16(blk + 0x132), 0x4321);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x40u);
}

TEST_F(AimedActionsTest, WaitsAndEnds) {
  struct c {
    u32 routine;
    s16 count, frame;
    u32 want_flags;
    s16 want_count;
    u32 want_script;
  };
  // With 5 frames the last is 4: frame 3 waits, and at frame 4 a count of -1 stays, 2 becomes 1
  // and 1 ends the command. The end clears bit 9 in the own form (0x640 to 0x440) and bits 9 and
  // 10 in the target form (to 0x040).
  for (const c& k : {c{kOwn, 1, 3, 0x640, 1, kCmd}, c{kOwn, -1, 4, 0x642, -1, kCmd}, c{kOwn, 2, 4, 0x642, 1, kCmd},
                     c{kOwn, 1, 4, 0x440, 0, kCmd + 8}, c{kTarget, 1, 4, 0x040, 0, kCmd + 16}}) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x640);
    poke16(blk + in_block(OBJ_ACTION_REPEATS), u16(k.count));
    poke16(blk + in_block(OBJ_TRACK_FRAME), u16(k.frame));
    poke16(blk + in_block(OBJ_FRAME_COUNT), 5);
    poke32(blk + 0x138, 0x11u);
    poke32(blk + 0x13C, 0x22u);
    poke32(blk + 0x140, 0x33u);
    g::r(g::A0, blk);
    ASSERT_TRUE(run(k.routine));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), k.want_flags);
    EXPECT_EQ(g::rds16(blk + in_block(OBJ_ACTION_REPEATS)), k.want_count);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), k.want_script);
    EXPECT_EQ(g::r(g::V0), k.want_script == kCmd ? 0u : k.want_script);
    // Only the target form's end is checked for the move: the kept point at 0x138 becomes the
    // object's position.
    if (k.routine == kTarget) {
      EXPECT_EQ(g::rd32(blk + 0xA8), 0x11u);
      EXPECT_EQ(g::rd32(blk + 0xAC), 0x22u);
      EXPECT_EQ(g::rd32(blk + 0xB0), 0x33u);
    }
    TearDown();
  }
}

TEST_F(AimedActionsTest, TargetFormMeasuresFromTheTargetPoint) {
  poke32(kCmd + 8, 0x00000100u);
  poke32(kCmd + 12, 0xFFFFFF00u);
  // The command gives only x and z, so the kept point takes its height from the object.
  poke32(blk + 0xAC, 0x777u);
  // An own x that would spoil the difference if it were used. From the target point both
  // differences are 0x200: 0x300 - 0x100 in x and 0x100 + 0x100 in z, 512 each.
  poke32(blk + 0xA8, 0x5555u);
  poke16(blk + in_block(OBJ_DRAW_FLAGS), 4);
  poke16(blk + in_block(OBJ_BOUND_INDEX), 0xFFFF);
  player(kRec0, 0x01008000u, 0, 0, 0x300, 0x100);
  atan_bits = bits(1.0f);
  poke32(blk + in_block(OBJ_STATE_FLAGS), 0x840);
  ASSERT_TRUE(go(kTarget, 0xFFFF0012u, 0xFFFF0009u));
  EXPECT_EQ(g::rd32(blk + 0x138), 0x100u);
  EXPECT_EQ(g::rd32(blk + 0x13C), 0x777u);
  EXPECT_EQ(g::rd32(blk + 0x140), 0xFFFFFF00u);
  EXPECT_EQ(seen_x, bits(512.0f));
  EXPECT_EQ(seen_z, bits(512.0f));
  EXPECT_EQ(g::rd16(blk + 0x132), 4);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x640u);
  EXPECT_EQ(g::r(g::V0), 0x640u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_CONT)), kCmd + 16);
}

// Each form and each mode with its own multiplier and divisor (none 1): the
// answer 10 gives 10 x 1.75 / 0.875 = 20 (own form, relative), 10 x 2.25 /
// 0.75 = 30 (own, absolute), 10 x 3.5 / 1.25 = 28 (target form, relative)
// and 10 x 2.75 / 0.625 = 44 (target, absolute).
TEST_F(AimedActionsTest, EachFormAndModeConvertsThroughItsOwnConstants) {
  struct c {
    u32 routine, w0;
    u16 want;
  } cases[] = {
      {kOwn, 0xFFFF0212u, 20}, {kOwn, 0xFFFF0012u, 30}, {kTarget, 0xFFFF0212u, 28}, {kTarget, 0xFFFF0012u, 44}};
  const float k[4][2] = {{1.75f, 0.875f}, {2.25f, 0.75f}, {3.5f, 1.25f}, {2.75f, 0.625f}};
  // In the order of the rows of k: own relative, own absolute, target relative, target absolute,
  // each group 12 bytes after the last.
  const u32 at[4] = {0x802C1590u, 0x802C159Cu, 0x802C15A8u, 0x802C15B4u};
  for (const auto& t : cases) {
    SetUp();
    for (u32 i = 0; i < 4; ++i) {
      // Replaces the fixture's multiplier and divisor after SetUp; the third constant of each
      // group, the split limit, stays at 32768.
      pokef(at[i], k[i][0]);
      pokef(at[i] + 4, k[i][1]);
    }
    poke16(blk + in_block(OBJ_DRAW_FLAGS), 4);
    poke16(blk + in_block(OBJ_BOUND_INDEX), 0xFFFF);
    player(kRec0, 0x01008000u, 0, 0, 0x300, 0x100);
    atan_bits = bits(10.0f);
    ASSERT_TRUE(go(t.routine, t.w0, 0xFFFF0009u));
    EXPECT_EQ(g::rd16(blk + 0x132), t.want) << std::hex << t.routine << " " << t.w0;
    TearDown();
  }
  SetUp();
}

}  // namespace
