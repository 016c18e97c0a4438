/*
 * Runs two part handlers, kAim and kKickAim, on records poked into guest memory, then checks the
 * fields they store and the calls that the stubs recorded. A case hangs the part from the owner
 * directly or through the parent record, which decides where its world frame and its kick value
 * come from. One call carries the part through flags, pose, target, aim blend, kick, weight and
 * drawing, so a later check depends on the earlier steps being primed. Table-driven tests call
 * SetUp and TearDown per row, on top of the framework's own pair, so both must bear being
 * repeated.
 */
#include <cmath>

#include "guest/linked_part_aim/tests/linked_part_test.h"

namespace {

constexpr u32 kAim = lpa::kAimPart, kKickAim = lpa::kKickAimPart;
constexpr u32 kKickRoutine = 0x80401000u;

class AimingPartsTest : public LinkedPartTest {
 protected:
  void SetUp() override {
    LinkedPartTest::SetUp();
    // Fourteen floats take 56 bytes, 0x38, so the second table starts just where the first ends.
    // Both get the same values here, which lets one table of cases expect the same numbers from
    // either routine.
    for (u32 base : {0x802C0628u, 0x802C0660u}) {
      // scale, set-up blend, change blend, step, limit, one, direction,
      // axis, rotation one, matrix scale, facing, rise, weight limit, fall
      const float lit[14] = {1.0f / 16384, 0.5f,     0.25f,        0.125f, 1.0f,  1.0f, 1.0f,
                             1.0f,         16384.0f, 1.0f / 16384, 1.0f,   0.25f, 1.0f, 0.5f};
      for (u32 i = 0; i < 14; ++i) pokef(base + 4 * i, lit[i]);
    }
    // Tests that need the arguments or the result of this call put in their own stub after SetUp,
    // because running SetUp again installs this plain one.
    stub(lpa::kMatrixBlend);
  }
  // The record that holds the kick of `routine` when the part hangs from
  // the parent part and the parent from the owner.
  u32 kick_record(u32 routine) { return routine == kAim ? parent : owner; }
  // A part already set up, holding object 5 (key 7) at `at` with its aim
  // blend start there too.
  void holding_object(s32 x, s32 y, s32 z) {
    // With the set-up flag at 1 the first-call set-up is passed by, so the key and blend start
    // poked here survive into the run.
    poke16(part + lpa::PART_AIM_SETUP, 1);
    poke16(part + lpa::PART_TARGET_KEY, 7);
    poke16(owner + lpa::TURNING_SELECT, 5);
    object(40, lpa::OBJF_TARGETABLE, x, y, z);
    // Start and target being equal makes the aim point independent of the blend: at 0.625 a
    // coordinate of 10000 gives 0.375 * 10000 + 0.625 * 10000, again 10000.
    put3(part + lpa::PART_AIM_FROM, x, y, z);
  }
};

TEST_F(AimingPartsTest, EarlyExitsTouchNothingButTheFlags) {
  struct tc {
    u32 routine;
    u16 owner_flags, part_flags;
    s16 mode;
    u16 want_flags;
    bool rest;
  };
  // The merge ORs the owner's flags into the part's stored ones: 0x4107 without 0x0100 is 0x4007,
  // and with 0x8001 that gives 0xC007. In the rest rows 0x0003 and 0x0011 give 0x0013.
  const tc cases[] = {
      {kAim, 0x8001, 0x4107, 1, 0xC007, false},  // release mark inherited, own 0x0100 dropped
      {kKickAim, 0x8001, 0x4107, 1, 0xC007, false},
      {kAim, 0x0011, 0x0003, 0, 0x0013, true},  // rest pose
      {kKickAim, 0x0011, 0x0003, 0, 0x0013, true},
  };
  for (const tc& c : cases) {
    // Fresh memory and an empty call list for the row; without this, stores of the row before
    // could satisfy the checks.
    SetUp();
    poke16(owner + object_pool::REC_FLAGS, c.owner_flags);
    poke16(part + object_pool::REC_FLAGS, c.part_flags);
    poke16(owner + lpa::OBJ_FRAME_STATE, u16(c.mode));
    put3(part + lpa::PART_OFFSET, 1, 2, 3);
    put3(part + lpa::PART_POS, 4, 5, 6);
    poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_ROUTINE);
    poke16(owner + lpa::LINKED_KICK, 700);
    run_checked(c.routine);
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), c.want_flags);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(part + lpa::PART_AIM_SETUP), 0);
    EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), lpa::PARTREQ_ROUTINE);  // a kick request waits
    EXPECT_EQ(peek16(owner + lpa::LINKED_KICK), 700);
    if (c.rest) {
      EXPECT_EQ(get3(part + lpa::PART_OFFSET), (std::array<s32, 3>{0, 0, 0}));
      EXPECT_EQ(get3(part + lpa::PART_POS), (std::array<s32, 3>{0, 0, 0}));
      EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), (mat{11, 12, 13, 14, 15, 16, 17, 18, 19}));
    } else {
      // The release path leaves before any pose is written, so the poked position must still be
      // there, whereas the rest pose above clears it.
      EXPECT_EQ(get3(part + lpa::PART_POS), (std::array<s32, 3>{4, 5, 6}));
    }
    TearDown();
  }
}

TEST_F(AimingPartsTest, MirroredTrackOpenAndSetUpAgain) {
  poke16(owner + lpa::OBJ_PART_CONTROL, lpa::PARTC_MIRRORED);
  poke16(owner + lpa::OBJ_DRAW_FLAGS, lpa::DRAWF_RESET_AIM);
  // Opening the track with the reset flag set clears this flag, and the set-up in the same call
  // stores 1 again. The flag therefore reads 1 whether or not that happened; the key going from 3
  // to -1 is what shows it.
  poke16(part + lpa::PART_AIM_SETUP, 1);
  poke16(part + lpa::PART_TARGET_KEY, 3);
  track_offset = {100, 20, 3};
  track_angle = {0x0100, 0x4000, 0x0200};
  run_checked(kAim);
  ASSERT_EQ(count(lpa::kTrackOpen), 1);
  const auto open = calls_of(lpa::kTrackOpen)[0];
  EXPECT_EQ(open.a[0], kBank);
  EXPECT_EQ(open.a[1], 5u);  // the mirrored entry
  EXPECT_EQ(open.a[2], part + lpa::PART_TRACK_STATE);
  const auto eval = calls_of(lpa::kTrackEval)[0];
  EXPECT_EQ(eval.a[0], 7u);
  EXPECT_EQ(eval.a[2], part + lpa::PART_OFFSET);
  EXPECT_EQ(eval.a[3], part + lpa::PART_ANGLES);
  // Mirroring negates the x offset and the y and z angles and leaves the rest: 100 becomes -100,
  // 0x4000 becomes 0xC000 and 0x0200 becomes 0xFE00 in 16 bits.
  EXPECT_EQ(get3(part + lpa::PART_OFFSET), (std::array<s32, 3>{-100, 20, 3}));
  EXPECT_EQ(peek16(part + lpa::PART_ANGLES), 0x0100);
  EXPECT_EQ(peek16(part + lpa::PART_ANGLES + 2), 0xC000);
  EXPECT_EQ(peek16(part + lpa::PART_ANGLES + 4), 0xFE00);
  // The set-up ran again: no target wanted, so the key is -1.
  EXPECT_EQ(peek16(part + lpa::PART_AIM_SETUP), 1);
  EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), -1);
}

TEST_F(AimingPartsTest, WorldPoseFromTheParentFrame) {
  const mat quarter_z{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  for (bool from_owner : {true, false}) {
    SetUp();
    // State 0 would give the rest pose and 1 would open the track first; another value goes
    // straight to the evaluation.
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);  // evaluate only
    if (from_owner) {
      // The part layout's frame fields are not the owner's frame (its +204
      // is both the last matrix entry and the position's x).
      put3(owner + lpa::PART_POS, 9, 9, 9);
      put_mat(owner + lpa::PART_MATRIX, kIdent);
      // The real frame goes in after the decoy values, because the two layouts overlap inside the
      // owner's record and a decoy written later would spoil it.
      put_mat(owner + lpa::OBJ_WORLD_MATRIX, quarter_z);
      put3(owner + lpa::OBJ_WORLD_POS, 1000, 2000, 3000);
    } else {
      // Once the part's parent index differs from its owner index, the frame is read from the
      // parent through the part layout's fields.
      hang_from_parent();
      put_mat(parent + lpa::PART_MATRIX, quarter_z);
      put3(parent + lpa::PART_POS, 1000, 2000, 3000);
    }
    track_offset = {-100, 20, 3};
    track_angle = {0, 0x4000, 0};
    run_checked(kAim);
    EXPECT_EQ(count(lpa::kTrackOpen), 0);
    // The base's rows are the axes that the offset is laid along: -100 along (0, 1, 0) and 20
    // along (-1, 0, 0) give (-20, -100), and 3 stays on z. Added to (1000, 2000, 3000) that is
    // (980, 1900, 3003).
    EXPECT_EQ(get3(part + lpa::PART_POS), (std::array<s32, 3>{980, 1900, 3003})) << from_owner;
    // A quarter turn about y, then the parent's quarter turn about z.
    EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), (mat{0, 0, -0x4000, -0x4000, 0, 0, 0, 0x4000, 0})) << from_owner;
    TearDown();
  }
}

TEST_F(AimingPartsTest, RotationShiftsNegatedProductsDown) {
  // sin y = 1 and cos x = 1 in a doctored table: -(1 x 1) >> 14 is -1;
  // the x sine enters the matrix unshifted.
  poke16(owner + lpa::OBJ_FRAME_STATE, 2);
  // Table entries are two bytes wide, hence the doubling. A cosine is read a quarter turn further
  // on, so 0x4020 is the cosine entry for the x angle 0x0020.
  poke16(lpa::kSineTable + 2 * 0x0010, 1);
  poke16(lpa::kSineTable + 2 * 0x4020, 1);
  poke16(lpa::kSineTable + 2 * 0x0020, 7);
  track_angle = {0x0020, 0x0010, 0};
  run_checked(kAim);
  // Byte 4 is the third matrix entry. An arithmetic shift rounds down, so -1 >> 14 stays -1, where
  // a division rounding toward zero would give 0.
  EXPECT_EQ(s16(peek16(part + lpa::PART_MATRIX + 4)), -1);
  EXPECT_EQ(s16(peek16(part + lpa::PART_MATRIX + 10)), 7);
}

TEST_F(AimingPartsTest, FirstCallSetsUpTheAim) {
  poke16(owner + lpa::OBJ_FRAME_STATE, 2);
  track_angle = {0x4000, 0, 0};  // row 1 becomes (0, 0, 1)
  put3(part + lpa::PART_AIM_TARGET, 7, 8, 9);
  run_checked(kKickAim);
  EXPECT_EQ(peek16(part + lpa::PART_AIM_SETUP), 1);
  EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), -1);
  EXPECT_EQ(get3(part + lpa::PART_AIM_TARGET), (std::array<s32, 3>{0, 0, 0}));
  EXPECT_EQ(get3(part + lpa::PART_AIM_FROM), (std::array<s32, 3>{0, 0, 0}));
  // The starting direction is row 1 negated and still in matrix units, so its length is 16384, not
  // the 1 of a direction found from a target.
  EXPECT_EQ(get3f(part + lpa::PART_AIM_DIR), (std::array<float, 3>{0.0f, 0.0f, -16384.0f}));
  EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_BLEND), 0.625f);  // set-up literal plus one step
  // Comparing the bits rather than the float also rules out a negative zero.
  EXPECT_EQ(peek32(part + lpa::PART_AIM_WEIGHT), 0u);
}

TEST_F(AimingPartsTest, TargetAcquisition) {
  struct tc {
    const char* name;
    u16 select, part_flags;
    s16 match;
    u32 state0, state1;
    s16 link0, link1;
    u32 obj_flags;  // 0: the lookup finds nothing
    s16 want_key;
    std::array<s32, 3> want_target;
  };
  const std::array<s32, 3> canary{7, 8, 9}, p0{100, 0, 0}, p1{0, 200, 0}, obj{0, 0, 300};
  const u32 q = 0x01008000u;
  // Bit 0 of the select word asks for a target. If the low 15 bits are all ones a player is meant,
  // and the top bit tells which: 0x7FFF takes the one who does not qualify, 0xFFFF the one who
  // does. Other odd values name an object. Two qualifying players give no target, unless a match
  // value of 3 singles out the one whose link is 3.
  const tc cases[] = {
      {"not wanted", 0x7FFE, 0x4, -1, q, 0, -1, -1, 0, -1, canary},
      {"the other player", 0x7FFF, 0x4, -1, q, 0, -1, -1, 0, 1, p1},
      {"the qualifying player", 0xFFFF, 0x4, -1, q, 0, -1, -1, 0, 0, p0},
      {"both qualify", 0x7FFF, 0x4, -1, q, q, -1, -1, 0, -1, canary},
      {"no qualification bits", 0x7FFF, 0x0, -1, q, 0, -1, -1, 0, -1, canary},
      {"not active", 0x7FFF, 0x8, -1, 0x02000000u, 0, -1, -1, 0, -1, canary},
      {"link match", 0x7FFF, 0xC, 3, q, 0x02008000u, 3, 4, 0, 1, p1},
      {"object", 0x0005, 0, -1, 0, 0, -1, -1, lpa::OBJF_TARGETABLE, 7, obj},
      {"object not targetable", 0x0005, 0, -1, 0, 0, -1, -1, 0x80u, -1, canary},
      {"object not found", 0x0005, 0, -1, 0, 0, -1, -1, 0, -1, canary},
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(part + lpa::PART_AIM_SETUP, 1);
    // A key of -1 means no target is held, so whatever is found counts as a change and restarts
    // the blend.
    poke16(part + lpa::PART_TARGET_KEY, 0xFFFF);
    put3(part + lpa::PART_AIM_TARGET, 7, 8, 9);
    put3(part + lpa::PART_AIM_FROM, 1, 2, 3);
    pokef(part + lpa::PART_AIM_BLEND, 0.5f);
    poke16(owner + lpa::TURNING_SELECT, c.select);
    poke16(owner + lpa::OBJ_DRAW_FLAGS, c.part_flags);
    poke16(owner + lpa::OBJ_BOUND_INDEX, u16(c.match));
    player(0, p0[0], p0[1], p0[2], c.state0, c.link0);
    player(1, p1[0], p1[1], p1[2], c.state1, c.link1);
    if (c.obj_flags) object(40, c.obj_flags, obj[0], obj[1], obj[2]);
    run_checked(kAim);
    EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), c.want_key) << c.name;
    EXPECT_EQ(get3(part + lpa::PART_AIM_TARGET), c.want_target) << c.name;
    // The same rule as in the table, written as a condition: the lookup must be asked once for an
    // object number and not at all for a player or for no target.
    const bool object_asked = (c.select & 1) && (c.select & 0x7FFF) != 0x7FFF;
    ASSERT_EQ(count(prog::kFindObject), object_asked ? 1 : 0) << c.name;
    if (object_asked) {
      EXPECT_EQ(calls_of(prog::kFindObject)[0].a[0], 5u);
    }
    if (c.want_key >= 0) {
      // A new target while not turned: the blend starts at the target.
      EXPECT_EQ(get3(part + lpa::PART_AIM_FROM), c.want_target) << c.name;
      // A change while the weight is 0 starts the blend at 0.25 and the same call adds one step of
      // 0.125. Without a change, 0.5 plus the step gives the 0.625 below.
      EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_BLEND), 0.375f) << c.name;
    } else {
      EXPECT_EQ(get3(part + lpa::PART_AIM_FROM), (std::array<s32, 3>{1, 2, 3})) << c.name;
      EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_BLEND), 0.625f) << c.name;
    }
    TearDown();
  }
}

TEST_F(AimingPartsTest, ChangeOfTargetWhileTurnedBlendsFromTheAimPoint) {
  struct tc {
    s16 held;
    float want_blend;
    std::array<s32, 3> want_from, want_point;
  };
  // Held key 7 (object 5) stays; key 9 differs and restarts from the last aim point.
  const tc cases[] = {
      {7, 0.625f, {0, 0, 0}, {5000, 0, 500}},
      {9, 0.125f, {800, 1600, -800}, {1700, 1400, -600}},
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(part + lpa::PART_AIM_SETUP, 1);
    poke16(part + lpa::PART_TARGET_KEY, u16(c.held));
    // A weight above 0 is what makes the part count as turned; at 0 the change would start from
    // the target itself, with the 0.25 literal.
    pokef(part + lpa::PART_AIM_WEIGHT, 0.5f);
    pokef(part + lpa::PART_AIM_BLEND, 0.5f);
    put3(part + lpa::PART_AIM_POINT, 800, 1600, -800);
    poke16(owner + lpa::TURNING_SELECT, 5);
    object(40, lpa::OBJF_TARGETABLE, 8000, 0, 800);
    put3(part + lpa::PART_AIM_FROM, 0, 0, 0);
    run_checked(kAim);
    EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), 7);
    EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_BLEND), c.want_blend);
    EXPECT_EQ(get3(part + lpa::PART_AIM_FROM), c.want_from);
    EXPECT_EQ(get3(part + lpa::PART_AIM_POINT), c.want_point);
    TearDown();
  }
}

TEST_F(AimingPartsTest, KickTurnsTheAimDirectionUp) {
  struct tc {
    u32 routine;
    s16 kick;
    s32 theta;  // expected kick angle
  };
  // Small kick values are stages that stand for angles: the rows give 2730 for 1, 4368 for 2 and
  // 5460 for 3, while 700 is used as it is. The kAim routine adds 128 before negating, so 3 gives
  // -5588 and -128 cancels to no turn.
  const tc cases[] = {
      {kAim, 0, -128},  {kAim, -128, 0},      {kAim, 1, -2858},      {kAim, 3, -5588},
      {kKickAim, 0, 0}, {kKickAim, 2, -4368}, {kKickAim, 700, -700},
  };
  for (const tc& c : cases) {
    SetUp();
    hang_from_parent();
    // The chain is now part, parent, owner, so the two routines find their kick in different
    // records and a mix-up would show.
    poke16(parent + lpa::PART_PARENT, kOwnerIx);
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);
    holding_object(0, 0, 10000);
    poke16(kick_record(c.routine) + lpa::LINKED_KICK, u16(c.kick));
    run_checked(c.routine);
    const auto d = get3f(part + lpa::PART_AIM_DIR);
    // A full turn is 65536 units. For -5588 the angle is about 30.7 degrees, which lifts a
    // direction along z to a y of about 0.51.
    const double a = -c.theta * 6.283185307179586 / 65536.0;
    EXPECT_NEAR(d[0], 0.0, 1e-6) << c.routine << " " << c.kick;
    EXPECT_NEAR(d[1], std::sin(a), 5e-4) << c.routine << " " << c.kick;
    EXPECT_NEAR(d[2], std::cos(a), 5e-4) << c.routine << " " << c.kick;
    if (c.theta == 0) {
      EXPECT_EQ(d, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
    }
    TearDown();
  }
}

TEST_F(AimingPartsTest, RefusedDirectionKeepsTheLastOne) {
  struct tc {
    std::array<s32, 3> target;
    mat owner_m;
  };
  const mat backward{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, -0x4000};
  const tc cases[] = {
      {{0, 0, 10000}, backward},  // behind the owner's facing
      {{0, 0, 0}, kIdent},        // the aim point on the part
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);
    put_mat(owner + lpa::OBJ_WORLD_MATRIX, c.owner_m);
    holding_object(c.target[0], c.target[1], c.target[2]);
    // Raw bit patterns, compared as integers afterwards, so that even a store of a nearly equal
    // float would be noticed.
    put3(part + lpa::PART_AIM_DIR, 0x11111111, 0x22222222, 0x33333333);
    pokef(part + lpa::PART_AIM_WEIGHT, 0.75f);
    // On target, an accepted direction would raise the weight from 0.75 to 1; the fall of 0.5 to
    // 0.25 therefore proves the refusal.
    poke16(owner + lpa::PART_AIM_HELD, 1);  // the kick record (the owner) is on target
    run_checked(kAim);
    EXPECT_EQ(get3(part + lpa::PART_AIM_DIR), (std::array<s32, 3>{0x11111111, 0x22222222, 0x33333333}));
    EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_WEIGHT), 0.25f);  // not aimed: the weight falls
    TearDown();
  }
}

TEST_F(AimingPartsTest, WeightAndTurnTowardTheAim) {
  struct tc {
    s16 on_target;
    u32 look_result;
    float want_weight;
    bool turned;
  };
  const mat look{1, 2, 3, 4, 5, 6, 7, 8, 9};
  const tc cases[] = {
      {1, 1, 0.75f, true},
      {1, 0, 0.75f, false},  // the look-at gave no whole matrix
      {0, 1, 0.0f, false},   // kick record not on target: the weight falls to 0, no turn
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);
    holding_object(0, 0, 10000);
    poke16(owner + lpa::LINKED_KICK, u16(s16(-128)));  // no kick at all
    poke16(owner + lpa::PART_AIM_HELD, u16(c.on_target));
    pokef(part + lpa::PART_AIM_WEIGHT, 0.5f);
    put_mat(owner + lpa::OBJ_WORLD_MATRIX, mat{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    std::array<float, 6> seen{};
    stub(lpa::kMatrixBlend, [&](u32) {
      // A1 and A2 hold addresses, so the vectors are copied during the call, before the handler
      // can reuse that memory.
      for (u32 i = 0; i < 3; ++i) seen[i] = peekf(g::r(g::A1) + 4 * i);
      for (u32 i = 0; i < 3; ++i) seen[3 + i] = peekf(g::r(g::A2) + 4 * i);
      // The fifth argument lies on the stack, above the 16 bytes the MIPS calling convention
      // reserves for the four register arguments.
      EXPECT_EQ(peek32(g::r(g::SP) + 16), part + lpa::PART_AIM_MATRIX);
      // The matrix is written whatever the result, so the row with result 0 shows that the handler
      // goes by the return value before it copies the matrix to the part.
      put_mat(part + lpa::PART_AIM_MATRIX, look);
      g::r(g::V0, c.look_result);
    });
    run_checked(kAim);
    EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_WEIGHT), c.want_weight);
    if (c.want_weight > 0) {
      ASSERT_EQ(count(lpa::kMatrixBlend), 1);
      const auto call = calls_of(lpa::kMatrixBlend)[0];
      EXPECT_EQ(call.a[0], part + lpa::PART_MATRIX);
      EXPECT_EQ(call.a[3], 0x3F400000u);  // the weight's bits
      // The first vector is the aim direction negated. Float comparison treats -0.0 and 0.0 as
      // equal, so the signs of the zeros are not tested.
      EXPECT_EQ(seen, (std::array<float, 6>{-0.0f, -0.0f, -1.0f, 0.0f, 16384.0f, 0.0f}));
    } else {
      EXPECT_EQ(count(lpa::kMatrixBlend), 0);
    }
    EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), c.turned ? look : kIdent);
    // The drawing uses the matrix as it stands.
    ASSERT_EQ(count(lpa::kModelPacket), 1);
    EXPECT_EQ(calls_of(lpa::kModelPacket)[0].a[2], part + lpa::PART_MATRIX);
    TearDown();
  }
}

TEST_F(AimingPartsTest, DrawingChoosesModelAndBuilder) {
  struct tc {
    s16 mode, model, alt;
    u16 part_flags, draw_flags;
    u32 builder;  // 0: nothing drawn
    s32 drawn;
  };
  // The alternative model is taken for a mode above 0 if its number is high enough; 127 is too
  // low, so 300 stays. It cannot rescue a main model that is too low, as that test comes first.
  // 0x8100 is negative as a signed number and draws nothing. In the last row both builder flags
  // are set and the alt builder wins.
  const tc cases[] = {
      {-1, 200, 300, 0, 0, 0, 0},
      {0, 200, 300, 0, 0, lpa::kModelPacket, 200},
      {1, 200, 300, 0, 0, lpa::kModelPacket, 300},
      {1, 300, 127, 0, 0, lpa::kModelPacket, 300},
      {1, 127, 300, 0, 0, 0, 0},
      {0, s16(0x8100), 300, 0, 0, 0, 0},
      {0, 200, 300, 0, 0x1000, lpa::kModelPacketThird, 200},
      {0, 200, 300, 0x0200, 0x1000, lpa::kModelPacketAlt, 200},
  };
  for (u32 routine : {kAim, kKickAim})
    for (const tc& c : cases) {
      SetUp();
      poke16(owner + lpa::OBJ_FRAME_STATE, 2);
      poke16(owner + lpa::OBJ_DRAW_SELECT, u16(c.mode));
      poke16(part + lpa::PART_MODEL, u16(c.model));
      poke16(part + lpa::PART_MODEL_ALT, u16(c.alt));
      // The row's part_flags go to the owner's draw flags and its draw_flags to the track select
      // word, where the third builder's bit is read.
      poke16(owner + lpa::OBJ_DRAW_FLAGS, c.part_flags);
      poke16(owner + lpa::OBJ_TRACK_SELECT, c.draw_flags);
      u32 fifth = 0;
      stub(lpa::kModelPacketThird, [&](u32) { fifth = peek32(g::r(g::SP) + 16); });
      run_checked(routine);
      const auto d = draws();
      if (c.builder == 0) {
        EXPECT_TRUE(d.empty()) << c.model;
        // The early continue needs its own TearDown to keep the pair with the SetUp of this row.
        TearDown();
        continue;
      }
      ASSERT_EQ(d.size(), 1u) << c.model;
      EXPECT_EQ(d[0], (std::pair<u32, s32>{c.builder, c.drawn}));
      const auto call = calls_of(c.builder)[0];
      EXPECT_EQ(call.a[1], part + lpa::PART_POS);
      EXPECT_EQ(call.a[2], part + lpa::PART_MATRIX);
      if (c.builder == lpa::kModelPacketThird) {
        EXPECT_EQ(call.a[3], 15u);
        EXPECT_EQ(fifth, 1550u);
      }
      TearDown();
    }
}

TEST_F(AimingPartsTest, KickSequenceAndKickRequest) {
  poke16(owner + lpa::OBJ_FRAME_STATE, 2);
  poke16(owner + lpa::OBJ_DRAW_SELECT, u16(s16(-1)));  // nothing drawn: the sequence still runs
  poke32(part + lpa::PART_ROUTINE, kKickRoutine);
  stub(kKickRoutine);
  // The kick record of the kick twin is the grandparent: the owner's parent field names it.
  poke16(owner + lpa::PART_PARENT, kParentIx);
  const u32 kick = parent;
  poke16(kick + lpa::LINKED_KICK, u16(s16(-5)));
  // Two request bits are set so that the check below can show that serving the kick clears bit 0
  // and leaves the other.
  poke16(part + lpa::PART_REQUESTS, 0x0003);
  run_checked(kKickAim);
  ASSERT_EQ(count(kKickRoutine), 1);
  EXPECT_EQ(calls_of(kKickRoutine)[0].a[0], part);
  EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), 0x0002);
  EXPECT_EQ(peek16(kick + lpa::LINKED_KICK), 1);
  std::vector<s16> seq;
  for (int i = 0; i < 13; ++i) {
    run_checked(kKickAim);
    seq.push_back(s16(peek16(kick + lpa::LINKED_KICK)));
  }
  // From 1 the stages run 2, 3, then 5460, and after that 680 comes off per call. At 20 the next
  // step would give -660, so the value stops at 0 and stays there.
  EXPECT_EQ(seq, (std::vector<s16>{2, 3, 5460, 4780, 4100, 3420, 2740, 2060, 1380, 700, 20, 0, 0}));
  // Paused: the value holds and a request is served, with no routine.
  poke16(prog::kPause, 1);
  poke32(part + lpa::PART_ROUTINE, 0);
  poke16(kick + lpa::LINKED_KICK, 4100);
  run_checked(kKickAim);
  EXPECT_EQ(peek16(kick + lpa::LINKED_KICK), 4100);
  poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_ROUTINE);
  run_checked(kKickAim);
  EXPECT_EQ(peek16(kick + lpa::LINKED_KICK), 1);
  EXPECT_EQ(count(kKickRoutine), 1);
  // The aiming twin never steps its kick record.
  poke16(prog::kPause, 0);
  poke16(part + lpa::PART_REQUESTS, lpa::PARTREQ_ROUTINE);
  run_checked(kAim);
  EXPECT_EQ(peek16(part + lpa::PART_REQUESTS), lpa::PARTREQ_ROUTINE);
}

}  // namespace

namespace {

// Each twin reads its own fourteen literals: with the other twin's set
// replaced by values that differ in every place, everything a full aiming
// step stores stays as it was; with its own set replaced, it changes. The
// step runs on a turned owner with the target off every axis, a kick and a
// weight between its bounds, so that every literal takes part.
TEST_F(AimingPartsTest, EachTwinReadsOnlyItsOwnLiterals) {
  struct outcome {
    std::array<s32, 3> point, pos;
    float blend, weight;
    std::array<float, 3> dir;
    std::array<float, 6> seen;
    bool operator==(const outcome&) const = default;
  };
  const u32 bases[2] = {0x802C0628u, 0x802C0660u};
  auto step = [this, &bases](u32 routine, int spoil) {
    // This also restores both literal tables, so the set spoiled by an earlier step does not carry
    // over.
    SetUp();
    if (spoil >= 0)
      for (u32 i = 0; i < 14; ++i) pokef(bases[spoil] + 4 * i, -(0.1875f + 0.0625f * float(i)));
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);
    hang_from_parent();
    poke16(parent + lpa::PART_PARENT, kOwnerIx);
    // 11585 is 16384 divided by the square root of 2, rounded, so this is an eighth of a turn
    // about y.
    put_mat(owner + lpa::OBJ_WORLD_MATRIX, {11585, 0, -11585, 0, 0x4000, 0, 11585, 0, 11585});
    put_mat(parent + lpa::PART_MATRIX, {11585, 0, -11585, 0, 0x4000, 0, 11585, 0, 11585});
    holding_object(3011, -1013, 9007);
    put3(part + lpa::PART_AIM_POINT, 1009, 2003, 7001);
    poke16(kick_record(routine) + lpa::LINKED_KICK, 2);
    poke16(kick_record(routine) + lpa::PART_AIM_HELD, 1);
    // One step gives a weight of 0.625 and a blend of 0.4375, both under the limit of 1, so no
    // clamp hides the effect of a step literal in the plain run.
    pokef(part + lpa::PART_AIM_WEIGHT, 0.375f);
    pokef(part + lpa::PART_AIM_BLEND, 0.3125f);
    std::array<float, 6> seen{};
    stub(lpa::kMatrixBlend, [&seen](u32) {
      for (u32 i = 0; i < 3; ++i) seen[i] = bits_f32(g::rd32(g::r(g::A1) + 4 * i));
      for (u32 i = 0; i < 3; ++i) seen[3 + i] = bits_f32(g::rd32(g::r(g::A2) + 4 * i));
      g::r(g::V0, 1);
    });
    run_checked(routine);
    outcome o{get3(part + lpa::PART_AIM_POINT),   get3(part + lpa::PART_POS),      peekf(part + lpa::PART_AIM_BLEND),
              peekf(part + lpa::PART_AIM_WEIGHT), get3f(part + lpa::PART_AIM_DIR), seen};
    TearDown();
    return o;
  };
  for (int own = 0; own < 2; ++own) {
    const u32 routine = own == 0 ? kAim : kKickAim;
    const outcome plain = step(routine, -1);
    // Index 1 - own is the other routine's table. Exact float equality is fair here, since the
    // same arithmetic on the same inputs must give the same bits.
    EXPECT_EQ(step(routine, 1 - own), plain) << std::hex << routine;
    EXPECT_NE(step(routine, own), plain) << std::hex << routine;
  }
}

}  // namespace
