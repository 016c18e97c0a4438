// The hinged attachment: its gates, the turn towards the target angle, the
// settle swing, and the pose in its parent's frame with the draw.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"
#include "guest/testing/world_angles.h"

using namespace hinged_paths;

namespace {

// Runs one guest routine on a hand-built record and checks what it leaves in guest memory and
// which stubbed routines it called. The fixture starts from a record with no parent. A test then
// pokes hinge fields, a parent or constants, calls go(), and reads the results back. The matrix
// and arctangent stubs return recognisable values, so a wrong source, order or constant shows in
// the output. Tests with several cases call SetUp and TearDown around each one, because a run
// changes the very fields the next case depends on.
constexpr u32 kRoutine = 0x8006DEA0u;
// Two constant blocks lie back to back, one for a frame taken from the parent and one for a frame
// taken from a part. Each is a 4-byte scale followed by five 12-byte triples: 4 + 5 * 12 = 64 =
// 0x40 bytes, and 0x802C0AEC + 0x40 = 0x802C0B2C.
constexpr u32 kParentLits = 0x802C0AECu, kPartLits = 0x802C0B2Cu;

// Holds the record under test and the two other records that can carry it. The parent-part field
// picks the carrier: when it equals the parent index the parent's own world pose is used, and when
// it names the part record that record's pose is used.
class HingedAttachmentTest : public HingedTest {
 protected:
  static constexpr s32 kSelf = 3, kParent = 7, kPart = 9;
  const u32 s = record(kSelf);
  void SetUp() override {
    HingedTest::SetUp();
    constants(kParentLits, 5);
    constants(kPartLits, 5);
    // 0xFFFF reads as -1, which means no parent, so a test that sets no carrier takes the
    // unattached path.
    poke16(s + OBJ_PARENT_INDEX, 0xFFFFu);
    poke16(s + OBJ_PARENT_PART, 0xFFFFu);
    poke16(s + OBJ_MODEL, 5);
    poke32(s + REC_DESCRIPTOR, 1);
    // Writes the three angles it was given into the first row in place of a real rotation, so the
    // finished matrix shows which angles arrived and how they were extended. Tests that need a
    // neutral local rotation replace this stub with one that writes the identity.
    stub(kRotYXZ, [](u32) {
      write(g::r(g::A3), {s16(g::r(g::A0)), s16(g::r(g::A1)), s16(g::r(g::A2)), 4, 5, 6, 7, 8, 9});
    });
  }
  // Passes the turn direction in A0, the swing switch in A1 and the record address in A2. The
  // defaults are a positive direction with the swing enabled.
  bool go(s32 dir = 1, u32 swing_off = 0) {
    g::r(g::A0, u32(dir));
    g::r(g::A1, swing_off);
    g::r(g::A2, s);
    return run(kRoutine);
  }
  // Hinge fields: target, counter/amplitude, speed/phase, boost, angle, state.
  void hinge(u16 target, s16 amp, s16 speed, s16 boost, u16 angle, s16 state) {
    // The halfwords at 16 and 18 have two uses: counter and speed while turning (state 2), then
    // amplitude and phase while settling (state 3). The parameters amp and speed therefore mean
    // different things depending on the state passed.
    poke16(s + 14, target);
    poke16(s + 16, u16(amp));
    poke16(s + 18, u16(speed));
    poke16(s + 20, u16(boost));
    poke16(s + 250, angle);
    poke16(s + OBJ_FRAME_STATE, u16(state));
  }
};

// Pause outranks the skip field: a paused object is still drawn and its skip value stays 2. A
// skipped one is neither updated nor drawn, and its skip value goes from 2 straight to 0 instead
// of counting down. Both leave the one-frame flag set. It is cleared only in the two rows that
// reach the object update, and there the finished row also gains 0x8000 in its record flags (1
// becomes 0x8001) and stops before moving or drawing.
TEST_F(HingedAttachmentTest, GatesOfTheFrame) {
  struct gate_case {
    const char* name;
    s16 pause, skip;
    u32 state;
    bool updated, moved, drawn;
    s16 skip_after;
    u32 state_after;
    u16 flags_after;
  };
  const u32 F = OBJF_ONE_FRAME, FIN = OBJF_REMOVE;
  const gate_case cases[] = {
      {"paused", 1, 2, F, false, false, true, 2, F, 1},
      {"skipped", 0, 2, F, false, false, false, 0, F, 1},
      {"finished", 0, 0, FIN | F, true, false, false, 0, FIN, 0x8001},
      {"running", 0, 0, F, true, true, true, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(s + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(s + OBJ_STATE_FLAGS, c.state);
    poke16(s + REC_FLAGS, 1);
    hinge(0x1000, 0, 100, 5, 0, 2);
    // S1 is a callee-saved register in the MIPS calling convention, so the routine must hand it
    // back unchanged on every exit, early ones included.
    g::r(g::S1, 0x11111111u);
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0) << c.name;
    // 180 is the first step of the turning case below, which starts from the same hinge values. An
    // angle still at 0 means the hinge code was not reached.
    EXPECT_EQ(peek16(s + 250), c.moved ? 180u : 0u) << c.name;
    EXPECT_EQ(count(kModelPacket), c.drawn ? 1 : 0) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_SKIP_UPDATE)), c.skip_after) << c.name;
    EXPECT_EQ(peek32(s + OBJ_STATE_FLAGS), c.state_after) << c.name;
    EXPECT_EQ(peek16(s + REC_FLAGS), c.flags_after) << c.name;
    EXPECT_EQ(g::r(g::S1), 0x11111111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// In state 2 the counter grows by 8 and wraps at 64, so 56 goes to 0, and the boost drops by 1
// even below zero (0 to -1, -1 to -2). Arrival puts the angle exactly on the target, enters state
// 3, and reuses the counter and speed fields as amplitude and phase, with the phase starting at 0.
// A direction of 0 jumps to the target at once with amplitude 0, so no swing follows.
TEST_F(HingedAttachmentTest, TurnsTowardsTheTargetAndArrives) {
  struct turn_case {
    const char* name;
    s32 dir;
    u16 target, angle;
    s16 counter, speed, boost;
    u16 angle_after;
    s16 state_after, amp_after, speed_after, boost_after;
  };
  const turn_case cases[] = {
      {"turning", 1, 0x1000, 0, 0, 100, 5, 180, 2, 8, 233, 4},
      {"arrives", 1, 0x1000, 0x0FF0, 0, 100, 5, 0x1000, 3, 116, 0, 4},
      {"no direction", 0, 0x1000, 0, 0, 100, 5, 0x1000, 3, 0, 0, 4},
      {"unwrapped distance", 1, 0x9000, 0x7000, 0, 0, 0, 0x7380, 2, 8, 0, -1},
      {"counter wraps", -1, 0x0000, 0x2000, 56, 64, -1, 0x1F61, 2, 0, 62, -2},
  };
  for (const auto& c : cases) {
    SetUp();
    hinge(c.target, c.counter, c.speed, c.boost, c.angle, 2);
    ASSERT_TRUE(go(c.dir)) << c.name;
    EXPECT_EQ(peek16(s + 250), c.angle_after) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_FRAME_STATE)), c.state_after) << c.name;
    EXPECT_EQ(s16(peek16(s + 16)), c.amp_after) << c.name;
    EXPECT_EQ(s16(peek16(s + 18)), c.speed_after) << c.name;
    EXPECT_EQ(s16(peek16(s + 20)), c.boost_after) << c.name;
    TearDown();
  }
}

// In state 3 the angle is the target plus (amplitude * sine(phase + 0x4000)) >> 14, using the
// phase and amplitude from before the step. The phase then advances by 1024. In row two
// sine(0x7C00) is 1606, so 100 * 1606 >> 14 = 9 and the angle is 0x1009; the phase reaches 0x4000,
// where the swing crosses the target, and the amplitude halves to 50. An amplitude of -1 stays -1,
// whereas rounding toward zero would make it 0. With the swing switched off, nothing moves.
TEST_F(HingedAttachmentTest, SettleSwingHalvesAtTheTarget) {
  struct swing_case {
    s16 amp;
    u16 phase;
    u32 swing_off;
    u16 angle_after, phase_after;
    s16 amp_after;
  };
  const swing_case cases[] = {
      {100, 0, 0, 0x1000 + 100, 1024, 100},
      {100, 0x3C00, 0, u16(0x1000 + ((100 * 16384 / 16384 * sine(0x7C00)) >> 14)), 0x4000, 50},
      {-1, 0x7C00, 0, u16(0x1000 + ((-1 * sine(0xBC00)) >> 14)), 0x8000, -1},
      {-1, 0xBC00, 0, u16(0x1000 + ((-1 * sine(0xFC00)) >> 14)), 0xC000, -1},
      {100, 0, 1, 0x0777, 0, 100},
  };
  for (const auto& c : cases) {
    SetUp();
    hinge(0x1000, c.amp, s16(c.phase), 0, 0x0777, 3);
    ASSERT_TRUE(go(1, c.swing_off)) << c.phase;
    EXPECT_EQ(peek16(s + 250), c.angle_after) << c.phase;
    EXPECT_EQ(peek16(s + 18), c.phase_after) << c.phase;
    EXPECT_EQ(s16(peek16(s + 16)), c.amp_after) << c.phase;
    TearDown();
  }
}

TEST_F(HingedAttachmentTest, AloneTheLocalPoseIsTheWorldPoseAndIsDrawn) {
  put(s + OBJ_LOCAL_POS, {1, -2, 3});
  put_angles(s + OBJ_LOCAL_ANGLES, {0x10, 0x8000, 0xFFFF});
  ASSERT_TRUE(go());
  const auto& r = calls_of(kRotYXZ);
  ASSERT_EQ(r.size(), 1u);
  // The y angle 0x8000 must reach the rotation routine sign-extended. The stub stores the low
  // half, which reads back as -0x8000 in the matrix below.
  EXPECT_EQ(r[0].a[1], 0xFFFF8000u);
  EXPECT_EQ(r[0].a[3], s + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{1, -2, 3}));
  EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), (angles{0x10, 0x8000, 0xFFFF}));
  EXPECT_EQ(read(s + OBJ_WORLD_MATRIX), (matrix{0x10, -0x8000, -1, 4, 5, 6, 7, 8, 9}));
  // With no parent the angles are copied, not recovered from the matrix, so no arctangent is
  // needed.
  EXPECT_TRUE(atans.empty());
  const auto& d = calls_of(kModelPacket);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].a[0], 5u);
  EXPECT_EQ(d[0].a[1], s + OBJ_WORLD_POS);
  EXPECT_EQ(d[0].a[2], s + OBJ_WORLD_MATRIX);
}

// A finished parent makes the object let go even when its part is good, and a part of kind 3 does
// so even when the parent is still running. Both link fields become -1 and the last world pose
// becomes the local pose, so the object stays where it was and is still drawn that frame.
TEST_F(HingedAttachmentTest, LetsGoAndKeepsThePreviousWorldPose) {
  struct let_go_case {
    const char* name;
    s16 part;
    bool finished;
    s16 kind;
  };
  for (const let_go_case c : {let_go_case{"finished parent", 7, true, 2},
                              {"part of kind 3", kPart, false, 3},
                              {"finished parent, good part", kPart, true, 2}}) {
    SetUp();
    poke16(s + OBJ_PARENT_INDEX, kParent);
    poke16(s + OBJ_PARENT_PART, u16(c.part));
    poke32(record(kParent) + OBJ_STATE_FLAGS, c.finished ? OBJF_REMOVE : 0u);
    poke16(record(kPart) + REC_KIND, u16(c.kind));
    put(s + OBJ_WORLD_POS, {100, 200, 300});
    put_angles(s + OBJ_WORLD_ANGLES, {1, 2, 3});
    write(s + OBJ_WORLD_MATRIX, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_PARENT_INDEX)), -1);
    EXPECT_EQ(s16(peek16(s + OBJ_PARENT_PART)), -1);
    EXPECT_EQ(get(s + OBJ_LOCAL_POS), (vec{100, 200, 300}));
    EXPECT_EQ(get_angles(s + OBJ_LOCAL_ANGLES), (angles{1, 2, 3}));
    // The matrix must be the copied one. Rebuilding it from the angles 1, 2, 3 would leave the
    // stub's 1 to 9 here instead of 9 to 1.
    EXPECT_EQ(read(s + OBJ_LOCAL_MATRIX), (matrix{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(count(kMatrixProduct), 0);
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

// The arctangents are asked in the order z, x, y, while the angles are stored as x, y, z. With
// multiplier 2 and divisor 1, the answers 1, 2, 3 of the last row become z = 2, x = 4, y = 6. A
// row 1 along z or -z fixes x at 0x4000 or 0xC000 and y at 0, leaving one call for z; an upright
// row 1 leaves one call for y. In the second row 60000 doubles to 120000, which passes the bound
// of 100000, and 20000 remains.
TEST_F(HingedAttachmentTest, AttachedPoseAndWorldAngles) {
  struct angle_case {
    const char* name;
    bool part;
    matrix w;
    std::vector<float> results;
    std::vector<atan_call> expect;
    angles want;
  };
  const angle_case cases[] = {
      {"row 1 along z", false, {3, 5, 0, 0, 0, 16384, 0, -16384, 0}, {30000}, {{5, 3}}, {0x4000, 0, 60000}},
      {"row 1 along -z", true, {3, 5, 0, 0, 0, -16384, 0, 16384, 0}, {60000}, {{5, 3}}, {0xC000, 0, 20000}},
      {"level", false, {0, 0, -16384, 0, 16384, 0, 16384, 0, 0}, {100}, {{16384, 0}}, {0, 200, 0}},
      {"upside down",
       true,
       {16384, 0, 0, 0, -16384, 0, 0, 0, -16384},
       {1, 2, 3},
       {{0, -16384}, {0, 16384}, {0, -16384}},
       {4, 6, 2}},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 frame = record(c.part ? kPart : kParent);
    poke16(s + OBJ_PARENT_INDEX, kParent);
    poke16(s + OBJ_PARENT_PART, c.part ? u16(kPart) : u16(kParent));
    poke16(record(kPart) + REC_KIND, 2);
    write(frame + (c.part ? PART_MATRIX : OBJ_WORLD_MATRIX), c.w);
    put(frame + (c.part ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
    put(s + OBJ_LOCAL_POS, {16, 0, 0});
    // An identity local rotation makes the world matrix equal the carrier's, so the angle code
    // works on exactly c.w.
    stub(kRotYXZ, [](u32) { write(g::r(g::A3), kIdentity); });
    atan_results.assign(c.results.begin(), c.results.end());
    ASSERT_TRUE(go()) << c.name;
    // The local offset is 16 along x and the scale is 1/16384, so only row 0 contributes: 16 * w /
    // 16384 = w / 1024. An element of 16384 moves the object by 16, and small ones such as 3 or 5
    // truncate to 0.
    EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{1000 + c.w[0] / 1024, 2000 + c.w[1] / 1024, 3000 + c.w[2] / 1024}))
        << c.name;
    EXPECT_EQ(calls_of(kMatrixProduct).at(0).a[0], frame + (c.part ? PART_MATRIX : OBJ_WORLD_MATRIX)) << c.name;
    ASSERT_EQ(atans.size(), c.expect.size()) << c.name;
    for (size_t i = 0; i < atans.size(); ++i) {
      EXPECT_EQ(atans[i].y, c.expect[i].y) << c.name;
      EXPECT_EQ(atans[i].x, c.expect[i].x) << c.name;
    }
    EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), c.want) << c.name;
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

// Both paths with their own five conversions (different from each other and
// from the other path's), world matrices on the general path (no zero, one
// or mirrored element), with row 1 vertical and with row 1 upright, and
// arctangents that answer each call differently: every step of the angles
// read back by row 1.
TEST_F(HingedAttachmentTest, EveryConversionOfBothPaths) {
  // The two sets go in 4 bytes past the start of their blocks, which leaves the position scale
  // from SetUp in place.
  const auto parent_set = fixture::row_one_consts(0), part_set = fixture::row_one_consts(1);
  const fixture::q14_matrix vertical = {9001, -3001, 5003, 0, 0, -7001, -4001, 6007, 13001};
  const fixture::q14_matrix upright = {9001, -3001, 5003, 0, 11003, 0, -4001, 6007, 13001};
  for (bool part : {false, true}) {
    for (const auto* w : {&fixture::kFrameA, &vertical, &upright}) {
      SetUp();
      fixture::put_row_one_consts(kParentLits + 4, parent_set);
      fixture::put_row_one_consts(kPartLits + 4, part_set);
      const u32 frame = record(part ? kPart : kParent);
      poke16(s + OBJ_PARENT_INDEX, kParent);
      poke16(s + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
      poke16(record(kPart) + REC_KIND, 2);
      write(frame + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), *w);
      stub(kRotYXZ, [](u32) { write(g::r(g::A3), kIdentity); });
      atan_results.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
      ASSERT_TRUE(go());
      // The expected angles are computed from *w, so they mean something only if the routine's
      // world matrix really came out as *w.
      ASSERT_EQ(read(s + OBJ_WORLD_MATRIX), *w);
      const auto want = fixture::row_one_angles(*w, fixture::kAtanAnswers, part ? part_set : parent_set, false);
      EXPECT_EQ(fixture::asked(atans), want.asked) << part << " " << (*w)[4];
      EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), want.angles) << part << " " << (*w)[4];
      TearDown();
    }
  }
}

// Every square root of the world angles is guarded: the compare before the
// root of h clears the condition bit that the z angle's split test set (its
// split below every angle), so the x call finds it clear; the tests and the
// guard of |w|^2 leave it clear for the y call, and the y angle's split test
// (reached too) sets it again for the rest of the routine. On either path.
TEST_F(HingedAttachmentTest, EveryRootIsGuardedAndTheConditionBitShowsIt) {
  for (bool part : {false, true}) {
    SetUp();
    const u32 lits = part ? kPartLits : kParentLits;
    // A triple's bound sits 8 bytes into it. Triple 2 (z) therefore has its bound at 4 + 24 + 8 =
    // 36 and triple 4 (y) at 4 + 48 + 8 = 60 from the block start.
    pokef(lits + 4 + 12 * 2 + 8, -1.0e9f);  // z: the split below every angle
    pokef(lits + 4 + 12 * 4 + 8, -1.0e9f);  // y: the same
    const u32 frame = record(part ? kPart : kParent);
    poke16(s + OBJ_PARENT_INDEX, kParent);
    poke16(s + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
    poke16(record(kPart) + REC_KIND, 2);
    write(frame + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), fixture::kFrameA);
    stub(kRotYXZ, [](u32) { write(g::r(g::A3), kIdentity); });
    atan_results.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
    u32 after = 0;
    stub(kModelPacket, [&after](u32) { after = g::cfc1(); });
    // The bit is set before the run, so finding it clear at the second and third calls proves that
    // the routine cleared it on the way.
    g::ctc1(FCSR_C);
    ASSERT_TRUE(go()) << part;
    ASSERT_EQ(atan_fcsr.size(), 3u) << part;  // z, x, y: the general path
    EXPECT_EQ(atan_fcsr[1] & FCSR_C, 0u) << part;
    EXPECT_EQ(atan_fcsr[2] & FCSR_C, 0u) << part;
    EXPECT_EQ(after & FCSR_C, FCSR_C) << part;
    EXPECT_EQ(g::cfc1() & FCSR_C, FCSR_C) << part;
    TearDown();
  }
}

// Each path places the local position through its own scale (none a power
// of two) on a full frame, the other carrier's frame a decoy.
TEST_F(HingedAttachmentTest, EachPathPlacesThroughItsOwnScale) {
  for (bool part : {false, true}) {
    SetUp();
    // The scale SetUp installs is 1/16384 = 4/65536, so 3 and 5 differ from it as well as from
    // each other, and reading the wrong block gives a wrong position.
    pokef(kParentLits, 3.0f / 65536.0f);
    pokef(kPartLits, 5.0f / 65536.0f);
    poke16(s + OBJ_PARENT_INDEX, kParent);
    poke16(s + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
    poke16(record(kPart) + REC_KIND, 2);
    if (part)
      fixture::put_holders(record(kPart) + PART_MATRIX, record(kPart) + PART_POS, record(kParent) + OBJ_WORLD_MATRIX,
                           record(kParent) + OBJ_WORLD_POS);
    else
      fixture::put_holders(record(kParent) + OBJ_WORLD_MATRIX, record(kParent) + OBJ_WORLD_POS,
                           record(kPart) + PART_MATRIX, record(kPart) + PART_POS);
    put(s + OBJ_LOCAL_POS, {fixture::kTrackOffset[0], fixture::kTrackOffset[1], fixture::kTrackOffset[2]});
    ASSERT_TRUE(go()) << part;
    const auto want = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos,
                                             part ? 5.0f / 65536.0f : 3.0f / 65536.0f);
    EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{want[0], want[1], want[2]})) << part;
    EXPECT_EQ(calls_of(kMatrixProduct).at(0).a[0],
              part ? record(kPart) + PART_MATRIX : record(kParent) + OBJ_WORLD_MATRIX);
    TearDown();
  }
}

}  // namespace
