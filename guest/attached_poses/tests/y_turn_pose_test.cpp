// The pose step that passes on only the carrier's turn about y: the parent's
// world y angle, the y angle recovered from a part record's matrix, the
// carrier's position words, detaching, and the shared entry and draw.
#include <gtest/gtest.h>

#include "guest/attached_poses/tests/pose_test.h"
#include "guest/testing/world_angles.h"

using namespace attached_poses;

namespace {

// Checks a pose routine that lets a carrier pass on its position and its turn about y, but not its
// other turns. The routine takes y from the parent's world angles or recovers it from a part
// record's matrix, has the rotation builder write a pure y turn into its own stack frame, and then
// carries the local position and matrix through that turn. Tests read these intermediate results
// from the frame after the run, and the final pose from the record. The first fixture works with
// the plain constants of PoseTest; the derived one further down gives each half constants of its
// own to show which are read.
class YTurnPoseTest : public PoseTest {
 protected:
  static constexpr s32 kSelf = 3, kParent = 7, kPart = 9;
  // Stack pointer inside the routine, whose frame is 112 bytes. The frame's contents are read
  // after the return: the parent's turn matrix at +16, the part's at +40, and the part's recovered
  // x, y and z angles at +64, +66 and +68.
  static constexpr u32 kSp = kStackTop - 112;
  const u32 self = rec(kSelf);
  bool go() {
    g::r(g::A0, self);
    return run(kYTurnPose);
  }
};

TEST_F(YTurnPoseTest, ParentPassesOnOnlyItsYTurn) {
  const vec local = {2000, -300, 40000};
  const angles la = {0x0600, 0x1000, -0x0200};
  const vec origin = {-123456, 789, 5000};
  // The second parent adds x and z turns. Both rows expect the same pose, which shows that those
  // two angles are ignored.
  for (const angles pa : {angles{0, 0x2400, 0}, angles{0x0700, 0x2400, -0x1300}}) {
    SetUp();
    record(kSelf, 0, local, la, kParent, kParent);
    put(rec(kParent) + OBJ_WORLD_ANGLES, pa);
    put(rec(kParent) + OBJ_WORLD_POS, origin);
    write(rec(kParent) + OBJ_WORLD_MATRIX, rotation(0x3000, 0, 0x3000));  // not used
    ASSERT_TRUE(go());
    const auto turn = calls_of(kRotYXZ);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].a[0], 0u);
    EXPECT_EQ(turn[0].a[1], 0x2400u);
    EXPECT_EQ(turn[0].a[2], 0u);
    EXPECT_EQ(turn[0].a[3], kSp + 16);
    // The y turn 0x2400 (sine 12665, cosine 10394) as the builder writes it:
    // x = ((2000 x 0.63439941 + -300 x 0) + 40000 x 0.77301025) - 123456 =
    // 32189.209 - 123456; y = -300 + 789; z = (-1546.0205 + 25375.977) + 5000.
    const matrix y = {10394, 0, -12665, 0, 16384, 0, 12665, 0, 10394};
    // Truncated toward zero after the sum: 32189.209 - 123456 = -91266.79 gives -91266.
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{-91266, 489, 28829}));
    const auto prod = calls_of(kMatrixProduct);
    ASSERT_EQ(prod.size(), 1u);
    EXPECT_EQ(prod[0].a[0], kSp + 16);
    const matrix w = product(rotation(la[0], la[1], la[2]), y);
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), w);
    const angles wa = get_angles(self + OBJ_WORLD_ANGLES);
    // A turn about y applied last adds to the local y angle, here 0x1000 + 0x2400 = 0x3400, and
    // leaves x and z alone. The 3 units allow for Q14 rounding, and adiff() measures them the
    // short way round the circle.
    EXPECT_LE(adiff(wa[0], la[0]), 3);
    EXPECT_LE(adiff(wa[1], la[1] + 0x2400), 3);
    EXPECT_LE(adiff(wa[2], la[2]), 3);
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

// The part record's y angle comes out of its matrix; the position words are
// those at +204 of the part record, not its part_pos.
TEST_F(YTurnPoseTest, PartRecordTurnsByTheYAngleOfItsMatrix) {
  struct part_case {
    matrix q;
    s32 y;              // expected recovered y, within 3
    angles xz_of_part;  // x, -, z stored in the frame (x checked when not 1)
    int atans;
  };
  const part_case cases[] = {
      {kIdentity, 0, {0, 0, 0}, 1},                                   // case 2
      {rotation_yx(0, 0x1C00, 0), 0x1C00, {0, 0, 0}, 1},              // a pure y turn
      {rotation_yx(0, -0x3000, 0x0800), -0x3000, {0, 0, 0x0800}, 3},  // z only: y recovered
      {rotation_yx(0x0900, 0x2000, 0), 0x2000, {0x0900, 0, 0}, 3},    // x only: y recovered
  };
  for (const auto& c : cases) {
    SetUp();
    const vec local = {100, 200, -300};
    record(kSelf, 0, local, {0, 0, 0}, kParent, kPart);
    poke16(rec(kPart) + REC_KIND, 2);
    write(rec(kPart) + PART_MATRIX, c.q);
    put(rec(kPart) + PART_POS, vec{1, 1, 1});
    // The words at +204 begin with the last halfword of part_matrix.
    poke32(rec(kPart) + 204, (u32(u16(c.q[8])) << 16) | 0x5000u);
    poke32(rec(kPart) + 208, u32(-7000));
    poke32(rec(kPart) + 212, 123);
    // Kept to prove after the run that the part's matrix was read and not altered.
    const matrix q0 = c.q;
    ASSERT_TRUE(go());
    // The later expectations use the recovered y, not c.y, so position and matrix can be compared
    // exactly while the recovery itself is allowed 3 units.
    const s32 y = s16(peek16(kSp + 66));
    EXPECT_LE(adiff(y, c.y), 3) << y;
    EXPECT_LE(adiff(s16(peek16(kSp + 64)), c.xz_of_part[0]), 3);
    EXPECT_LE(adiff(s16(peek16(kSp + 68)), c.xz_of_part[2]), 3);
    const auto turn = calls_of(kRotYXZ);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].a[1], u32(y));
    EXPECT_EQ(turn[0].a[3], kSp + 40);
    const matrix r = rotation_yx(0, y, 0);
    // The large x rounds in single precision, and carry() rounds alike. Floats near 0x40005000 lie
    // 128 apart, so for the identity a local x of 100 ends 128 further on: 1073762304 becomes
    // 1073762432.
    const vec origin = {s32(peek32(rec(kPart) + 204)), -7000, 123};
    EXPECT_EQ(get(self + OBJ_WORLD_POS),
              (vec{carry(r, 0, local, origin[0]), carry(r, 1, local, origin[1]), carry(r, 2, local, origin[2])}));
    EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], kSp + 40);
    EXPECT_EQ(read(rec(kPart) + PART_MATRIX), q0);
    // One more for the world angles: the local angles are zero, so the world matrix is a pure y
    // turn and takes the short path with a single arctangent.
    EXPECT_EQ(atan_count(), c.atans + 1);
    TearDown();
  }
}

// A middle row of (0, 0, q5): x is the quarter turn of q5's sign, y stays 0.
TEST_F(YTurnPoseTest, VerticalPartMiddleRowKeepsYZero) {
  // Zero counts as positive here, giving 0x4000 like 16384.
  for (s16 q5 : {s16(-16384), s16(16384), s16(0)}) {
    SetUp();
    record(kSelf, 0, {0, 0, 0}, {0, 0, 0}, kParent, kPart);
    poke16(rec(kPart) + REC_KIND, 2);
    write(rec(kPart) + PART_MATRIX, matrix{3000, 9000, 0, 0, 0, q5, 5, 6, 7});
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(kSp + 66)), 0);
    EXPECT_EQ(peek16(kSp + 64), q5 < 0 ? 0xC000u : 0x4000u);
    // The first recorded arctangent belongs to the part's matrix, since its y must be known before
    // the world matrix exists. Its arguments come from the first row, 9000 over 3000.
    ASSERT_GE(atans.size(), 1u);
    EXPECT_EQ(atans[0].y, 9000.0f);
    EXPECT_EQ(atans[0].x, 3000.0f);
    EXPECT_EQ(calls_of(kRotYXZ)[0].a[1], 0u);
    TearDown();
  }
}

// The carrier is judged before any turn is built, so a detach calls neither the rotation builder
// nor the product. The record keeps its world pose as its new local pose and is still drawn from
// it.
TEST_F(YTurnPoseTest, DetachesFromAnEndedOrInvalidCarrier) {
  struct detach_case {
    s16 part;
    bool parent_removed;
    s16 part_kind;
  };
  const detach_case cases[] = {{-1, true, 2}, {kPart, true, 2}, {kPart, false, 1}, {kPart, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    record(kSelf, 0, {1, 2, 3}, {4, 5, 6}, kParent, c.part);
    put(self + OBJ_WORLD_POS, vec{-70, 80, 900});
    put(self + OBJ_WORLD_ANGLES, angles{0x0111, -0x0222, 0x0333});
    const matrix old = rotation(0x0111, -0x0222, 0x0333);
    write(self + OBJ_WORLD_MATRIX, old);
    poke32(rec(kParent) + OBJ_STATE_FLAGS, c.parent_removed ? u32(OBJF_REMOVE) : 0u);
    poke16(rec(kPart) + REC_KIND, u16(c.part_kind));
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_INDEX)), -1);
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_PART)), -1);
    EXPECT_EQ(get(self + OBJ_LOCAL_POS), (vec{-70, 80, 900}));
    EXPECT_EQ(get_angles(self + OBJ_LOCAL_ANGLES), (angles{0x0111, -0x0222, 0x0333}));
    EXPECT_EQ(read(self + OBJ_LOCAL_MATRIX), old);
    EXPECT_EQ(count(kRotYXZ), 0);
    EXPECT_EQ(count(kMatrixProduct), 0);
    EXPECT_EQ(atan_count(), 0);
    ASSERT_EQ(count(kModelPacket), 1);
    EXPECT_EQ(calls_of(kModelPacket)[0].a[1], self + OBJ_WORLD_POS);
    TearDown();
  }
}

// The part index is set but the parent is -1, so no carrier is involved and the world position
// equals the local one. A removed record is released when unpaused, yet posed and drawn under
// pause.
TEST_F(YTurnPoseTest, SharesTheEntryAndDrawOfTheFamily) {
  struct entry_case {
    s16 pause;
    u32 flags;
    s16 model;
    u16 draw_flags;
    bool released;
    u32 builder;
  };
  const entry_case cases[] = {
      {0, OBJF_REMOVE, 500, 0, true, 0},
      {1, OBJF_REMOVE, 500, 0, false, kModelPacket},
      {0, 0, 127, 0, false, 0},
      {0, 0, 128, 0x0200, false, kModelPacketAlt},
      {0, OBJF_NO_DRAW, 900, 0, false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    record(kSelf, 0, {5, 6, 7}, {0x0100, 0, 0}, -1, kPart);
    poke16(kPause, u16(c.pause));
    // A nonzero key lets the update run. It runs even for the record that is already marked for
    // removal, because the flag is tested after it.
    poke32(self + REC_DESCRIPTOR, 1);
    poke32(self + OBJ_STATE_FLAGS, c.flags | OBJF_ONE_FRAME);
    poke16(self + OBJ_MODEL, u16(c.model));
    poke16(self + OBJ_DRAW_FLAGS, c.draw_flags);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kObjectUpdate), c.pause ? 0 : 1);
    EXPECT_EQ(peek16(self + REC_FLAGS), c.released ? 0x8000u : 0u);
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (c.released ? vec{0, 0, 0} : vec{5, 6, 7}));
    // The one-frame flag goes on each unpaused run, including the one that ends in a release, and
    // stays under pause.
    EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS) & OBJF_ONE_FRAME, c.pause ? u32(OBJF_ONE_FRAME) : 0u);
    EXPECT_EQ(count(kModelPacket) + count(kModelPacketAlt), c.builder ? 1 : 0);
    if (c.builder) {
      EXPECT_EQ(calls_of(c.builder)[0].a[0], u32(s32(c.model)));
    }
    // Checked on the release path as well as on the drawing one, as both must give the frame back.
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace

namespace {

// Neither equals the usual 4/65536 and they differ from each other, so a half that used the
// other's scale would place the record elsewhere.
constexpr float kParentScale = 3.0f / 65536.0f, kPartScale = 5.0f / 65536.0f;

// Both carriers with every term showing: each half its own position scale
// and its own four world-angle triples, a local pose turned on every axis,
// the part's y angle out of a full matrix (or a vertical or upright middle
// row) through five triples of their own.
class YTurnFullTest : public YTurnPoseTest {
 protected:
  const vec local_ = {2011, -307, 4013};
  const angles la_ = {fixture::kAngles2[0], fixture::kAngles2[1], fixture::kAngles2[2]};
  // The base SetUp has to run first, as it fills this whole range with defaults. The constants lie
  // end to end: scale at 0x802BFE80, four parent triples, five triples for the part's own angles
  // from 0x802BFEB4, then the part scale at 0x802BFEF0 and its four triples. Loops that call SetUp
  // again get all of them back.
  void SetUp() override {
    YTurnPoseTest::SetUp();
    pokef(0x802BFE80u, kParentScale);
    pokef(0x802BFEF0u, kPartScale);
    fixture::put_consts(0x802BFE84u, 0x802BFE90u, 0x802BFE9Cu, 0x802BFEA8u, fixture::kAngleSetA);
    fixture::put_consts(0x802BFEF4u, 0x802BFF00u, 0x802BFF0Cu, 0x802BFF18u, fixture::kAngleSetB);
    fixture::put_row_one_consts(0x802BFEB4u, fixture::row_one_consts(1));
  }
  // The world pose on the turn of y placed at `origin`, converted with `set`
  // from the answers left.
  void expect_world(s32 y, const vec& origin, float k, const fixture::world_angle_consts& set,
                    const std::vector<float>& answers, std::vector<fixture::atan_args> asked_before) {
    const matrix turn = rotation_yx(0, y, 0);
    const auto pos =
        fixture::part_position({local_[0], local_[1], local_[2]}, turn, {origin[0], origin[1], origin[2]}, k);
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{pos[0], pos[1], pos[2]}));
    const matrix w = product(rotation(la_[0], la_[1], la_[2]), turn);
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), w);
    const auto back = fixture::world_angles(w, answers, set);
    // The world conversion asks its arctangents after those for the part's matrix, so one combined
    // list checks both the arguments and the order.
    asked_before.insert(asked_before.end(), back.asked.begin(), back.asked.end());
    EXPECT_EQ(fixture::asked(atans), asked_before);
    EXPECT_EQ(get_angles(self + OBJ_WORLD_ANGLES),
              (angles{s16(back.angles[0]), s16(back.angles[1]), s16(back.angles[2])}));
  }
};

TEST_F(YTurnFullTest, ParentTurnThroughItsOwnScaleAndTriples) {
  record(kSelf, 0, local_, la_, kParent, kParent);
  put(rec(kParent) + OBJ_WORLD_ANGLES, angles{fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]});
  put(rec(kParent) + OBJ_WORLD_POS, vec{fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
  stub(kArctan, fixture::answering_arctan(atans, fixture::kAtanAnswers));
  ASSERT_TRUE(go());
  // Only the parent's y angle enters the expectation. The empty list states that no arctangent
  // comes before the world conversion, since the parent's angle is read and not recovered.
  expect_world(fixture::kAngles[1], {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]}, kParentScale,
               fixture::kAngleSetA, fixture::kAtanAnswers, {});
}

TEST_F(YTurnFullTest, PartTurnThroughItsOwnScaleAndTriples) {
  const fixture::q14_matrix vertical = {9001, -3001, 5003, 0, 0, -7001, -4001, 6007, 13001};
  for (const auto* q : {&fixture::kFrameA, &vertical, &fixture::kUprightFrame}) {
    SetUp();
    record(kSelf, 0, local_, la_, kParent, kPart);
    poke16(rec(kPart) + REC_KIND, 2);
    fixture::put(rec(kPart) + PART_MATRIX, *q);
    // Filled with a decoy, because the routine takes the position from the words at +204 instead.
    put(rec(kPart) + PART_POS, vec{fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
    poke32(rec(kPart) + 208, u32(-7013));
    poke32(rec(kPart) + 212, 1237);
    // Up to three answers for the part's angles and three for the world angles, all different, so
    // an answer used in the wrong place changes the result.
    const std::vector<float> answers = {40.5f, -30.25f, 65.75f, 50.5f, 60.25f, 70.75f};
    stub(kArctan, fixture::answering_arctan(atans, answers));
    ASSERT_TRUE(go());
    const auto part = fixture::row_one_angles(*q, answers, fixture::row_one_consts(1), false);
    EXPECT_EQ((std::array<u16, 3>{peek16(kSp + 64), peek16(kSp + 66), peek16(kSp + 68)}), part.angles);
    // The x word is read back, not chosen: its upper half is the last element of the matrix
    // written above.
    const vec origin = {s32(peek32(rec(kPart) + 204)), -7013, 1237};
    // The world conversion starts at the first answer that the part's angles left over; how many
    // they used depends on the matrix.
    expect_world(s16(part.angles[1]), origin, kPartScale, fixture::kAngleSetB,
                 std::vector<float>(answers.begin() + long(part.asked.size()), answers.end()), part.asked);
    TearDown();
  }
}

}  // namespace
