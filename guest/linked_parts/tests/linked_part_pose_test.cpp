// The linked part pose through its plain member (rest-pose form, point A):
// the full pose and draw, the mirror, the gates of pose mode and display
// state with the reset and rest poses, the flag merge and its stop, and the
// parent read from the owner's own fields or from the part itself.
#include <gtest/gtest.h>

#include "guest/linked_parts/tests/linked_parts_test.h"

using namespace lp_test;

namespace {

// 0.37 has no exact binary form, so the scaled products round and the host model must round in the
// same order to agree with the routine bit for bit.
constexpr float kScale = 0.37f;
constexpr u32 kFrameSp = 0x803F0000u - 80;  // the fixture's stack top less the frame
// Repeats the parent position that lay_out() writes as a literal, so the two must change together.
const vec3 kParentPos = {100000, -2000, 3000};

class LinkedPartPoseTest : public LinkedPartsTest {
 protected:
  // The base call comes first because it installs the stubs and clears the recorded draws; the
  // layout and the values here go on top. Tests that loop over cases call this again for each
  // case, so nothing carries over from the one before.
  void SetUp() override {
    LinkedPartsTest::SetUp();
    lay_out();
    pokef(kScalePointA, kScale);
    // 20 bytes are a guard word, the three words of the point and another guard word, so a store
    // just outside the point shows up.
    fill(kPointSlot1 - 4, 20, 0xEE);
  }
  vec3 point_a() { return get3(kPointSlot1); }
  // The fill pattern read back as a point: equality means that the routine published nothing.
  static constexpr vec3 kUntouched = {s32(0xEEEEEEEEu), s32(0xEEEEEEEEu), s32(0xEEEEEEEEu)};
};

TEST_F(LinkedPartPoseTest, PosesUnderTheParentDrawsAndPublishesA) {
  go(kPointAPart);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackOpen, kTrackEval, kModelPacket}));
  const auto open = calls_of(kTrackOpen).at(0);
  EXPECT_EQ(open.a[0], 0x80400000u);
  // 5 is the part's PART_NO from lay_out(); the mirrored case expects 6, from PART_TRACK_MIRROR.
  EXPECT_EQ(open.a[1], 5u);
  EXPECT_EQ(open.a[2], part() + PART_TRACK_STATE);
  EXPECT_EQ(open.a[3], kFrameSp + 16);
  const auto eval = calls_of(kTrackEval).at(0);
  // The frame halfword 0xFFF9 must arrive sign-extended, as -7.
  EXPECT_EQ(eval.a[0], 0xFFFFFFF9u);
  EXPECT_EQ(eval.a[1], part() + PART_TRACK_STATE);
  EXPECT_EQ(eval.a[2], part() + PART_OFFSET);
  EXPECT_EQ(eval.a[3], part() + PART_ANGLES);
  expect_pose(kParentPos, kParentM, kScale);

  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].model, 200);
  EXPECT_EQ(draws[0].pos_at, part() + PART_POS);
  EXPECT_EQ(draws[0].m_at, part() + PART_MATRIX);
  // The stub copied the position and matrix at the moment of the call. Matching them with memory
  // after the run shows that the pose was complete before the draw and not altered later.
  EXPECT_EQ(draws[0].pos, get3(part() + PART_POS));
  EXPECT_EQ(draws[0].m, get_matrix(part() + PART_MATRIX));
  const vec3 pos = get3(part() + PART_POS);
  // Point A takes x and z from the posed part but y from the owner, whose laid-out world position
  // has y = 800.
  EXPECT_EQ(point_a(), (vec3{pos[0], 800, pos[2]}));
  EXPECT_EQ(peek32(kPointSlot1 - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kPointSlot1 + 12), 0xEEEEEEEEu);
  // The part keeps bits 0-2 and 14; the rest comes from owner and parent.
  EXPECT_EQ(peek16(part() + REC_FLAGS), 0x4007u | 0x0110u | 0x0040u);
}

TEST_F(LinkedPartPoseTest, MirrorOpensTheOtherTrackAndNegatesXAndTwoAngles) {
  // The second case holds the negation edge: -(-32768) does not fit a halfword and wraps back to
  // -32768, so both mirrored angles stay as they were.
  struct {
    std::array<s16, 3> angles;
    u16 draw;
  } cases[] = {{{0x1234, s16(-0x2345), 0x0F00}, 0}, {{0x0100, s16(-32768), s16(-32768)}, DRAWF_ALT_HEIGHT}};
  for (const auto& c : cases) {
    SetUp();
    poke16(owner() + OBJ_PART_CONTROL, 0xFFFFu);
    poke16(owner() + OBJ_DRAW_FLAGS, c.draw);
    track_angles = c.angles;
    go(kPointAPart);
    EXPECT_EQ(calls_of(kTrackOpen).at(0).a[1], 6u);
    // With the mirror flag the helper negates the x offset and angles 1 and 2 before it works out
    // the pose, so the stored fields and the matrix must both reflect the change.
    expect_pose(kParentPos, kParentM, kScale, true);
    // The alternate y replaces only the published y.
    const vec3 pos = get3(part() + PART_POS);
    EXPECT_EQ(point_a(), (vec3{pos[0], c.draw ? 0x12345 : 800, pos[2]}));
    TearDown();
  }
}

// DRAWN computes the pose, draws it and publishes the point; POSED only computes it. REST clears
// offset and angles and copies the parent's pose. RESET clears offset and position and loads the
// rest matrix, but leaves the angles alone.
enum outcome { DRAWN, POSED, REST, RESET };

TEST_F(LinkedPartPoseTest, PoseModeAndDisplayStateChooseThePath) {
  // The rows also fix the order of the gates. Mode 0 resets before any track call, and mode 1
  // opens the track even when the part then rests. Display -2 still evaluates with model 100, so
  // it is decided before the model limit. Model -200 rests although the alternate is 300, so the
  // main model is tested first, as a signed value. An alternate of 127 falls back to model 200,
  // while 128 is accepted.
  struct {
    const char* name;
    s16 mode, display, model, alt;
    u16 draw;
    std::vector<u32> calls;
    outcome out;
    s32 drawn;
  } cases[] = {
      {"reset pose", 0, 0, 200, 300, 0, {}, RESET, 0},
      {"held track", 2, 0, 200, 300, 0, {kTrackEval, kModelPacket}, DRAWN, 200},
      {"display -2 evaluates only", 1, -2, 200, 300, 0, {kTrackOpen, kTrackEval}, POSED, 0},
      {"display -2 with a small model", 1, -2, 100, 300, 0, {kTrackOpen, kTrackEval}, POSED, 0},
      {"display -1 rests", 1, -1, 200, 300, 0, {kTrackOpen}, REST, 0},
      {"display -5 rests, held track", 7, -5, 200, 300, 0, {}, REST, 0},
      {"model 127 rests", 1, 0, 127, 300, 0, {kTrackOpen}, REST, 0},
      {"negative model rests", 1, 1, -200, 300, 0, {kTrackOpen}, REST, 0},
      {"alternate model", 1, 1, 200, 300, 0, {kTrackOpen, kTrackEval, kModelPacket}, DRAWN, 300},
      {"alternate model below 128", 1, 3, 200, 127, 0, {kTrackOpen, kTrackEval, kModelPacket}, DRAWN, 200},
      {"alternate model 128", 1, 3, 200, 128, 0, {kTrackOpen, kTrackEval, kModelPacket}, DRAWN, 128},
      {"second builder", 1, 0, 200, 300, DRAWF_ALT_BUILDER, {kTrackOpen, kTrackEval, kModelPacketAlt}, DRAWN, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke16(owner() + OBJ_FRAME_STATE, u16(c.mode));
    poke16(owner() + OBJ_DRAW_SELECT, u16(c.display));
    poke16(owner() + OBJ_DRAW_FLAGS, c.draw);
    poke16(part() + PART_MODEL, u16(c.model));
    poke16(part() + PART_MODEL_ALT, u16(c.alt));
    const vec3 old_move = {7, 8, 9};
    // Nonzero old values make clearing visible: without them a path that left the offset alone
    // would look the same as one that zeroed it.
    put3(part() + PART_OFFSET, old_move);
    for (u32 k = 0; k < 3; ++k) poke16(part() + PART_ANGLES + 2 * k, u16(0x111 * (k + 1)));
    put3(part() + PART_POS, {-1, -2, -3});
    go(kPointAPart);
    EXPECT_EQ(called_addrs(), c.calls);
    switch (c.out) {
      case DRAWN:
        expect_pose(kParentPos, kParentM, kScale);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].model, c.drawn);
        EXPECT_EQ(draws[0].m_at, part() + PART_MATRIX);
        EXPECT_NE(point_a(), kUntouched);
        break;
      // The pose is written in full, yet the point stays unpublished because nothing is drawn.
      case POSED:
        expect_pose(kParentPos, kParentM, kScale);
        EXPECT_EQ(point_a(), kUntouched);
        break;
      case REST:
        EXPECT_EQ(get3(part() + PART_OFFSET), (vec3{0, 0, 0}));
        for (u32 k = 0; k < 3; ++k) EXPECT_EQ(peek16(part() + PART_ANGLES + 2 * k), 0u);
        // At rest the parent's position is copied unchanged, with no offset or scale applied.
        EXPECT_EQ(get3(part() + PART_POS), kParentPos);
        EXPECT_EQ(get_matrix(part() + PART_MATRIX), kParentM);
        EXPECT_EQ(point_a(), kUntouched);
        break;
      case RESET:
        EXPECT_EQ(get3(part() + PART_OFFSET), (vec3{0, 0, 0}));
        EXPECT_EQ(get3(part() + PART_POS), (vec3{0, 0, 0}));
        EXPECT_EQ(get_matrix(part() + PART_MATRIX), kResetM);
        // The seeded angles 0x111, 0x222 and 0x333 survive a reset, unlike at rest, where they
        // become zero.
        for (u32 k = 0; k < 3; ++k) EXPECT_EQ(peek16(part() + PART_ANGLES + 2 * k), 0x111u * (k + 1));
        EXPECT_EQ(point_a(), kUntouched);
        break;
    }
    TearDown();
  }
}

TEST_F(LinkedPartPoseTest, FlagsMergeAndBit15StopsWithOnlyTheFlagsChanged) {
  // The part is masked to 0x4007 before the others are merged in, and the parent's low three bits
  // are dropped: 0xFFFF adds only 0xFFF8. In the self-link row 0xC00F is first stored as 0x4007,
  // and the owner read then sees that value, so bit 3 is gone; the parent's 0x8000 makes it
  // 0xC007.
  struct {
    const char* name;
    u16 part_flags, owner_flags, parent_flags;
    s32 owner_ix;
    u16 merged;
    bool stops;
  } cases[] = {
      {"own bit 15 does not survive", 0xFFFFu, 0x0008u, 0x1000u, kOwnerIx, 0x5007u | 0x0008u, false},
      {"owner bit 15 stops", 0x0001u, 0x8000u, 0x0000u, kOwnerIx, 0x8001u, true},
      {"parent bit 15 stops", 0x4000u, 0x0000u, 0xFFFFu, kOwnerIx, 0xFFF8u | 0x4000u, true},
      {"self link adds only the kept bits", 0xC00Fu, 0x0000u, 0x8000u, kPartIx, 0xC007u, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke16(part() + REC_FLAGS, c.part_flags);
    poke16(owner() + REC_FLAGS, c.owner_flags);
    poke16(parent() + REC_FLAGS, c.parent_flags);
    poke16(part() + PART_OWNER, u16(c.owner_ix));
    // Taken after the case's values are in place, so that any later difference comes from the
    // routine.
    const auto before = bytes(part(), kRecordSize);
    go(kPointAPart);
    EXPECT_EQ(peek16(part() + REC_FLAGS), c.merged);
    if (c.stops) {
      EXPECT_TRUE(calls().empty());
      auto after = bytes(part(), kRecordSize);
      // The two flag bytes are the one permitted change; putting the old ones back lets the whole
      // record be compared at once.
      after[REC_FLAGS] = before[REC_FLAGS];
      after[REC_FLAGS + 1] = before[REC_FLAGS + 1];
      EXPECT_EQ(after, before);
      EXPECT_EQ(point_a(), kUntouched);
    } else {
      EXPECT_EQ(draws.size(), 1u);
    }
    TearDown();
  }
}

TEST_F(LinkedPartPoseTest, OwnerAsParentGivesItsOwnPoseAlsoAtRest) {
  // With the owner as parent, the pose must come from its OBJ_WORLD_POS and OBJ_WORLD_MATRIX
  // fields, not from the PART_ fields used for a linked part.
  poke16(part() + PART_PARENT, u16(kOwnerIx));
  go(kPointAPart);
  expect_pose({-700, 800, 900}, kOwnerM, kScale);
  EXPECT_EQ(draws.size(), 1u);

  SetUp();
  poke16(part() + PART_PARENT, u16(kOwnerIx));
  // 0xFFFF is display state -1, which takes the rest path; the owner's position and matrix must
  // then be copied exactly.
  poke16(owner() + OBJ_DRAW_SELECT, 0xFFFFu);
  go(kPointAPart);
  EXPECT_EQ(get3(part() + PART_POS), (vec3{-700, 800, 900}));
  EXPECT_EQ(get_matrix(part() + PART_MATRIX), kOwnerM);
}

TEST_F(LinkedPartPoseTest, PartAsItsOwnParentReadsEachValueWhenUsed) {
  poke16(part() + PART_PARENT, u16(kPartIx));
  const vec3 old_pos = {5000, -6000, 7000};
  put3(part() + PART_POS, old_pos);
  // Source and destination are now the same matrix, so each stored row changes what the next row
  // reads.
  put_matrix(part() + PART_MATRIX, kParentM);
  go(kPointAPart);
  // Position: every axis from the old words (x is written before y and z read theirs).
  const vec3 u = track_move;
  EXPECT_EQ(get3(part() + PART_POS),
            (vec3{world_coordinate(kParentM, old_pos, u, 0, kScale), world_coordinate(kParentM, old_pos, u, 1, kScale),
                  world_coordinate(kParentM, old_pos, u, 2, kScale)}));
  // Orientation: each row from the matrix as the rows before it left it.
  const auto r = rotation(track_angles[0], track_angles[1], track_angles[2]);
  mat3 p = kParentM;
  // The whole product is recomputed each time but only row i is kept. Row 0 uses the original
  // matrix, row 1 sees the new row 0, and row 2 sees both new rows.
  for (int i = 0; i < 3; ++i) {
    const mat3 w = times(r, p);
    for (int j = 0; j < 3; ++j) p[3 * i + j] = w[3 * i + j];
  }
  EXPECT_EQ(get_matrix(part() + PART_MATRIX), p);
  // Guards the test itself: if both orders gave the same matrix for these values, the check above
  // could not tell them apart.
  EXPECT_NE(p, times(r, kParentM));
}

TEST_F(LinkedPartPoseTest, ZeroAnglesGiveTheParentMatrixAfterTheShift) {
  track_angles = {0, 0, 0};
  track_move = {0, 0, 0};
  // Zero angles make the rotation 0x4000 on the diagonal, so each element e becomes (e * 0x4000)
  // >> 14 = e. Odd, negative and extreme halfwords would expose a lost bit or a wrong sign; even
  // -32768 * 0x4000 = -2^29 fits a word.
  const mat3 odd = {-1, 1, -16385, 32767, -32768, 3, 0x4000, -0x4000, 5};
  put_matrix(parent() + PART_MATRIX, odd);
  // Even with no movement the position passes through floating point, so these words sit at the
  // limits of its precision and range.
  put3(parent() + PART_POS, {16777217, -3, 0x7FFFFFFF});
  expect_reports(0, 0, 1);  // z's conversion out of range
  go(kPointAPart);
  EXPECT_EQ(get_matrix(part() + PART_MATRIX), odd);
  // Position words through single precision: 2^24 + 1 loses its low bit,
  // 2^31 - 1 rounds out of range.
  EXPECT_EQ(get3(part() + PART_POS), (vec3{16777216, -3, s32(0x80000000u)}));
}

}  // namespace
