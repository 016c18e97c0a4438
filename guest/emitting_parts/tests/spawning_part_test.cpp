// The spawning part: flag merge, reset, track open with the mirror, gates,
// placement on owner or parent part, the rounding of the local matrix, the
// pause, the sound, the emitter gate and strength, the matrix angles of the
// three cases with their conversion, and the timed bursts.
#include "guest/emitting_parts/tests/emitting_test.h"

using namespace emitting_test;

namespace {

// The table-driven tests call SetUp and TearDown by hand around each case, inside the pair that
// the framework itself runs. The fixture must therefore bear two SetUps before the first case and
// two TearDowns after the last.
class SpawningPartTest : public EmittingTest {};

// The part keeps its own flags only under 0x4007, takes the owner's outside that mask and adds the
// parent's. Third case: 0xFFFF & 0x4007 = 0x4007, with 0x0100 and 0x0020 added, gives 0x4127.
TEST_F(SpawningPartTest, FlagMergeAndRelease) {
  struct Case {
    u16 part, owner, parent, want;
  } cases[] = {
      {0x4007, 0x0000, 0x0000, 0x4007}, {0x0000, 0x4007, 0x0010, 0x0010},  // the owner's 0x4007 are not taken
      {0xFFFF, 0x0100, 0x0020, 0x4127}, {0x0001, 0x8000, 0x0000, 0x8001},  // released owner
      {0x0001, 0x0000, 0x8008, 0x8009},                                    // released parent
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + REC_FLAGS, c.part);
    poke16(kOwner + REC_FLAGS, c.owner);
    poke16(kParent + REC_FLAGS, c.parent);
    // A recognisable position, so that a released part can be shown to leave before the pose is
    // written.
    set3(kPart + PART_POS, {1, 2, 3});
    run_part(kSpawningPart);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.want);
    // The merged word decides the release, not the part's old flags: 0xFFFF loses its own 0x8000
    // in the merge and the part still runs, while 0x8000 from either the owner or the parent stops
    // it before its first call.
    const bool released = (c.want & 0x8000) != 0;
    EXPECT_EQ(calls().empty(), released);
    if (released) {
      EXPECT_EQ(get3(kPart + PART_POS), (vec3{1, 2, 3}));
    }
    TearDown();
  }
}

// Command 1 opens a track and command 2 carries on with the one in the track state, where 0 means
// there is nothing to draw. The model gate is a signed comparison with 128: -200 is stored as
// 0xFF38, which an unsigned comparison would let through.
TEST_F(SpawningPartTest, ResetOpenMirrorAndGates) {
  struct Case {
    const char* what;
    s16 command;
    bool mirrored;
    u16 format;
    s16 model;
    s32 opened;  // track number opened, -1 none
    bool drawn;
  } cases[] = {
      {"command 1 opens +288", 1, false, 0, 200, 5, true},
      {"command 1 mirrored opens +290", 1, true, 0, 200, 6, true},
      {"command 2 keeps the open track", 2, true, 1, 200, -1, true},
      {"no track", 2, false, 0, 200, -1, false},
      {"model 127", 2, false, 1, 127, -1, false},
      {"model 128", 2, false, 1, 128, -1, true},
      {"model negative", 2, false, 1, -200, -1, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, u16(c.command));
    // The two words differ only in bit 0x0002, so that bit alone selects the mirror, both for the
    // choice of track (6 instead of 5) and for the signs of the pose.
    poke16(kOwner + OBJ_PART_CONTROL, c.mirrored ? 0xFFFF : 0xFFFD);
    poke16(kPart + PART_TRACK_STATE, c.format);
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kOwner + OBJ_TRACK_FRAME, 0xFFF0);
    track_offset = {10, 20, 30};
    track_angles = {0, 0x100, -0x200};
    // The pause ends the run after the draw, so these cases need no sound, emitter or burst data.
    poke16(prog::kPause, 1);
    run_part(kSpawningPart);
    const auto opens = calls_of(kTrackOpen);
    ASSERT_EQ(opens.size(), c.opened < 0 ? 0u : 1u) << c.what;
    if (c.opened >= 0) {
      EXPECT_EQ(opens[0].a[0], 0x80170000u);
      EXPECT_EQ(opens[0].a[1], u32(c.opened));
      EXPECT_EQ(opens[0].a[2], kPart + PART_TRACK_STATE);
    }
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
    if (c.drawn) {
      const auto ev = calls_of(kTrackEval);
      ASSERT_EQ(ev.size(), 1u);
      EXPECT_EQ(ev[0].a[0], 0xFFFFFFF0u);  // the owner's frame, sign-extended
      EXPECT_EQ(draws[0].model, u32(c.model));
      // Mirroring negates the x offset and the y and z angles, as a reflection in x does: (10, 20,
      // 30) becomes (-10, 20, 30), and 0x100, -0x200 become -0x100, 0x200.
      EXPECT_EQ(get3(kPart + PART_OFFSET), (vec3{c.mirrored ? -10 : 10, 20, 30})) << c.what;
      EXPECT_EQ(s16(peek16(kPart + PART_ANGLES)), 0);
      EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 2)), c.mirrored ? -0x100 : 0x100);
      EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 4)), c.mirrored ? 0x200 : -0x200);
    }
    TearDown();
  }
}

// Frame state 0 clears the offset and position and sets the matrix to identity, but the angles
// keep their old 7, 8, 9. Code that reads the angles after a reset must not expect zeros.
TEST_F(SpawningPartTest, ResetPoseLeavesAnglesAndCallsNothing) {
  poke16(kOwner + OBJ_FRAME_STATE, 0);
  set3(kPart + PART_OFFSET, {1, 2, 3});
  set3(kPart + PART_POS, {4, 5, 6});
  set9(kPart + PART_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, u16(7 + i));
  run_part(kSpawningPart);
  EXPECT_EQ(get3(kPart + PART_OFFSET), (vec3{0, 0, 0}));
  EXPECT_EQ(get3(kPart + PART_POS), (vec3{0, 0, 0}));
  EXPECT_EQ(get9(kPart + PART_MATRIX), kIdentity);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 7 + i);
  EXPECT_TRUE(calls().empty());
}

TEST_F(SpawningPartTest, PlacementOnOwnerOrParentPart) {
  // Parent rows (0, 1, 0), (-1, 0, 0), (0, 0, 1): offset (3, 5, 7) -> (-5, 3, 7).
  const mat9 turned{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  struct Case {
    bool parent_is_owner;
    vec3 want;
  } cases[] = {{true, {1000 - 5, 2000 + 3, 3000 + 7}}, {false, {-100 - 5, -200 + 3, -300 + 7}}};
  for (const auto& c : cases) {
    SetUp();
    identity_frames();
    if (c.parent_is_owner) poke16(kPart + PART_PARENT, 11);
    // Both origins are set in both cases and lie far apart, so a position taken from the wrong
    // record shows up at once. An owner is read through its OBJ_WORLD fields, a parent part
    // through its PART fields.
    set3(kOwner + OBJ_WORLD_POS, {1000, 2000, 3000});
    set3(kParent + PART_POS, {-100, -200, -300});
    set9(c.parent_is_owner ? kOwner + OBJ_WORLD_MATRIX : kParent + PART_MATRIX, turned);
    track_offset = {3, 5, 7};
    poke16(prog::kPause, 1);
    run_part(kSpawningPart);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].pos, c.want);
    EXPECT_EQ(draws[0].pos_addr, kPart + PART_POS);
    EXPECT_EQ(draws[0].mat_addr, kPart + PART_MATRIX);
    EXPECT_EQ(draws[0].mat, turned);  // zero angles: the parent's matrix
    EXPECT_TRUE(emits.empty());
    EXPECT_EQ(count(kMovementSound), 0);
    TearDown();
  }
}

// The order matters because an arithmetic right shift rounds down: -1 >> 14 is -1, whereas
// shifting first and negating afterwards gives 0. The identity parent leaves the local element
// unchanged in the drawn matrix.
TEST_F(SpawningPartTest, NegationBeforeTheShift) {
  identity_frames();
  // sin y = 1 and cos x = 1: L02 = (-(1 x 1)) >> 14 = -1.
  poke16(prog::kSineTable + 2 * 0x0100, 1);       // sin 0x100
  // The cosine is read from the sine table a quarter turn (0x4000 entries) further on, and entries
  // are two bytes wide, hence 2 * (0x4000 + 0x100).
  poke16(prog::kSineTable + 2 * 0x4100, 0x4000);  // cos 0x100
  poke16(prog::kSineTable + 2 * 0x4200, 1);       // cos 0x200
  track_angles = {0x200, 0x100, 0};
  poke16(prog::kPause, 1);
  run_part(kSpawningPart);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].mat[2], -1);
}

// Flag 0x0400 suppresses the emitter even when 0x0800 is set too; otherwise 0x0800 chooses between
// the owner's moved word and a strength of 0. Neither flag affects the sound or the burst.
TEST_F(SpawningPartTest, SoundEmitterGateAndStrength) {
  struct Case {
    u16 flags;
    bool emits;
    u32 strength;
  } cases[] = {{0x0000, true, 0}, {0x0800, true, 0x87654321u}, {0x0400, false, 0}, {0x0C00, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_DRAW_FLAGS, c.flags);
    // With the top bit set and all digits different, a strength that was cut to a halfword or
    // scaled would not match.
    poke32(kOwner + OBJ_MOVED, 0x87654321u);
    // Track 258 at frame 20 is one of the burst moments, so the run has a spawn to show after the
    // emitter gate.
    poke16(kOwner + OBJ_TRACK_SELECT, 258);
    poke16(kOwner + OBJ_TRACK_FRAME, 20);
    set3(kParent + PART_POS, {7, 8, 9});
    run_part(kSpawningPart);
    const auto snd = calls_of(kMovementSound);
    ASSERT_EQ(snd.size(), 1u);
    EXPECT_EQ(snd[0].a[0], kOwner + 24);
    EXPECT_EQ(snd[0].a[1], kPart + PART_POS);
    ASSERT_EQ(emits.size(), c.emits ? 1u : 0u);
    if (c.emits) {
      EXPECT_EQ(emits[0].point_addr, kPart + PART_POS);
      EXPECT_EQ(emits[0].point, (vec3{7, 8, 9}));
      EXPECT_EQ(emits[0].id, 0xFFFFFF85u);
      EXPECT_EQ(emits[0].strength, c.strength);
    }
    EXPECT_EQ(count(kPairedSpawn), 1);  // the burst check runs past the gate
    const auto order = called_addrs();
    EXPECT_EQ(order.back(), kPairedSpawn);
    TearDown();
  }
}

// Row 1 of the matrix selects the case. With m10 and m12 both 0 (B) one arctangent gives y; with
// only m12 set (A) x is a quarter turn up or down, y is 0 and one arctangent gives z; the rest (C)
// take three.
TEST_F(SpawningPartTest, MatrixAnglesOfTheThreeCases) {
  struct Case {
    const char* what;
    mat9 m;
    std::vector<float> results;
    std::vector<atan_call> want_atans;
    ang3 want;
  } cases[] = {
      {"B: the identity", kIdentity, {-50.0f}, {{0.0f, 16384.0f}}, {0, -50, 0}},
      {"A: row 1 up", {3, 4, 5, 0, 0, 0x4000, 6, 7, 8}, {100.0f}, {{4.0f, 3.0f}}, {0x4000, 0, 100}},
      {"A: row 1 down", {3, 4, 5, 0, 0, -0x4000, 6, 7, 8}, {100.0f}, {{4.0f, 3.0f}}, {-0x4000, 0, 100}},
      // u = (4, 3, 0), w = (0, 0, 25): a = (16 + 9) / 5, b = 125 / 25.
      {"C: m10 not 0",
       {4, -3, 5, 3, 4, 0, 0, 0, 0},
       {1.0f, 2.0f, 3.0f},
       {{-3.0f, 4.0f}, {0.0f, 5.0f}, {-5.0f, 5.0f}},
       {2, 3, 1}},
      // u = (3, 0, 0), w = (0, -12, 9): a = 15 / 3, b = (-72 + 63) / 15 = -0.6.
      {"C: m12 not 0",
       {5, 6, 7, 0, 3, 4, 0, 0, 0},
       {1.0f, 2.0f, 3.0f},
       {{-0.0f, 3.0f}, {4.0f, 3.0f}, {0.6f, 5.0f}},
       {2, 3, 1}},
      // u = (-2^14, 0, 0), w = (0, 0, 2^28): a = -2^28 / 2^14, b = 0 (m02 = 0).
      {"C: m11 negative",
       {0x4000, 0, 0, 0, -0x4000, 0, 0, 0, -0x4000},
       {0, 0, 0},
       {{-0.0f, -16384.0f}, {0.0f, 16384.0f}, {-0.0f, -16384.0f}},
       {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    identity_frames();
    set9(kParent + PART_MATRIX, c.m);  // zero angles give the parent's matrix
    // Results are handed out in call order, so the expected angles also tell which call feeds
    // which axis: in case C the results 1, 2, 3 end up as z, x, y, hence {2, 3, 1}.
    atan_results.assign(c.results.begin(), c.results.end());
    run_part(kSpawningPart);
    ASSERT_EQ(atans.size(), c.want_atans.size()) << c.what;
    for (size_t i = 0; i < atans.size(); ++i) {
      // Compared as bits because -0.0 == 0.0 as floats, yet the sign of a zero y decides between
      // plus and minus half a turn when x is negative, as in the last case.
      EXPECT_EQ(f32_bits(atans[i].y), f32_bits(c.want_atans[i].y)) << c.what << " " << i;
      EXPECT_EQ(f32_bits(atans[i].x), f32_bits(c.want_atans[i].x)) << c.what << " " << i;
    }
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].angles, c.want) << c.what;
    TearDown();
  }
}

// The arctangent is multiplied by the factor and divided by the divisor, then reduced by the
// threshold if it has reached it (1500 - 1000 = 500, while 999 stays), and finally truncated to a
// whole number.
TEST_F(SpawningPartTest, AngleConversion) {
  struct Case {
    float factor, divisor, threshold, atan;
    s16 want;
  } cases[] = {
      {3, 2, 4096, 5, 7},                                // x 3 / 2 = 7.5, toward zero
      {1, 1, 1000, 1500, 500},                           // at or above the threshold: reduced
      {1, 1, 1000, 1000, 0},                             // the threshold itself
      {1, 1, 1000, 999, 999},  {1, 1, 4096, -5.5f, -5},  // toward zero
  };
  for (const auto& c : cases) {
    SetUp();
    identity_frames();
    // Three consecutive floats: factor, divisor, threshold. Identity frames lead to the
    // single-arctangent case, whose y angle is converted with the triple at index 2.
    pokef(conversion(kSpawningConsts, 2), c.factor);
    pokef(conversion(kSpawningConsts, 2) + 4, c.divisor);
    pokef(conversion(kSpawningConsts, 2) + 8, c.threshold);
    atan_results = {c.atan};
    run_part(kSpawningPart);
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].angles[1], c.want) << c.atan;
    TearDown();
  }
}

// Bursts come on tracks 258 and 260 at frames 20 and 44 exactly; the two tracks differ only in the
// sign of x. The top six bits of the track word are ignored: 0xFD02 without 0xFC00 is 0x0102, or
// 258.
TEST_F(SpawningPartTest, TimedBursts) {
  struct Case {
    u16 track;
    s16 frame;
    bool spawns;
    s32 x, z;
  } cases[] = {
      {258, 20, true, -0x1200, 0x1A5FF},
      {0xFD02, 20, true, -0x1200, 0x1A5FF},
      {258, 21, false, 0, 0},
      {258, 44, true, -0xAB80, 0x40500},
      {259, 20, false, 0, 0},
      {260, 20, true, 0x1200, 0x1A5FF},
      {260, 44, true, 0xAB80, 0x40500},
      {0x0104 | 0x0400, 44, true, 0xAB80, 0x40500},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_TRACK_SELECT, c.track);
    poke16(kOwner + OBJ_TRACK_FRAME, u16(c.frame));
    run_part(kSpawningPart);
    const auto sp = calls_of(kPairedSpawn);
    ASSERT_EQ(sp.size(), c.spawns ? 1u : 0u) << c.track << " " << c.frame;
    if (c.spawns) {
      EXPECT_EQ(sp[0].a[0], kOwner);
      // The signed offsets are compared as register words, so -0x1200 is expected as 0xFFFFEE00.
      EXPECT_EQ(sp[0].a[1], u32(c.x));
      EXPECT_EQ(sp[0].a[2], u32(c.z));
    }
    TearDown();
  }
}

TEST_F(SpawningPartTest, PausedPoseAndDrawOnly) {
  // Only the top bit is set, which is negative as a signed halfword: a pause test for bit 0 or for
  // a value above zero would miss it. The track and frame below would otherwise cause a burst.
  poke16(prog::kPause, 0x8000);
  poke16(kOwner + OBJ_TRACK_SELECT, 258);
  poke16(kOwner + OBJ_TRACK_FRAME, 20);
  run_part(kSpawningPart);
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_EQ(count(kMovementSound), 0);
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(count(kPairedSpawn), 0);
}

TEST_F(SpawningPartTest, KeepsTheCalleeSavedRegisters) {
  g::r(g::S0, 0x11);
  g::r(g::S1, 0x22);
  g::r(g::S2, 0x33);
  g::r(g::S3, 0x44);
  // The float registers are loaded and compared as raw bits, so the check does not depend on how
  // such tiny values behave in arithmetic.
  g::f(20, g::fs::of_bits(0x55));
  g::f(22, g::fs::of_bits(0x66));
  const u32 sp = g::r(g::SP);
  // A case C matrix sends the run through all three arctangents, so the saved registers and the
  // stack pointer are checked across those calls as well; the count of 3 confirms that path was
  // taken.
  set9(kParent + PART_MATRIX, {4, -3, 5, 3, 4, 0, 0, 0, 0});
  run_part(kSpawningPart);
  EXPECT_EQ(atans.size(), 3u);
  EXPECT_EQ(g::r(g::S0), 0x11u);
  EXPECT_EQ(g::r(g::S1), 0x22u);
  EXPECT_EQ(g::r(g::S2), 0x33u);
  EXPECT_EQ(g::r(g::S3), 0x44u);
  EXPECT_EQ(g::f(20).bits, 0x55u);
  EXPECT_EQ(g::f(22).bits, 0x66u);
  EXPECT_EQ(g::r(g::SP), sp);
}

// Track angles that turn all three axes on frames with no zero, one or
// mirrored element, mirrored or not, on the owner's or the parent part's
// frame, and this member's own constants (the other members' differ): the
// drawn pose, the arctangents and the emitter's angles.
TEST_F(SpawningPartTest, EveryTermOnTheOwnersOrTheParentsFrame) { check_every_term(kSpawningPart, 0, false); }

}  // namespace
