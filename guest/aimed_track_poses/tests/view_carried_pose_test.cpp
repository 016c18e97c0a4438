// The record hung on a viewer: the choice between the players' views and the
// camera, the carried pose, the entry and the draw.
#include <gtest/gtest.h>

#include "guest/aimed_track_poses/tests/aimed_test.h"

using namespace aimed_track_poses;
using namespace attached_poses;

namespace {

// Fixture for one record with a fixed local pose and three possible carriers: two players and the
// camera. Their positions and angles all differ, so the world pose written to the record reveals
// which carrier was used.
class ViewCarriedPoseTest : public AimedTest {
 protected:
  static constexpr s32 kSelf = 3;
  // The stack pointer while the routine runs, 80 bytes below the caller's. The tests expect a
  // player's rotation matrix at kSp + 16, so a change to the routine's stack frame has to be
  // matched here.
  static constexpr u32 kSp = kStackTop - 80;
  const u32 self = rec(kSelf);
  const vec local = {1200, -340, 5600};
  const angles la = {0x0200, -0x0A00, 0x0100};

  // The table-driven tests call this again for each case, paired with TearDown, so a case starts
  // from these values and pokes only what it varies.
  void SetUp() override {
    AimedTest::SetUp();
    record(kSelf, 0, local, la);
    put(player(0) + PR_POS, vec{10, 20, 30});
    put(player(0) + PR_ANGLES, angles{0x0100, 0x0200, 0x0300});
    put(player(1) + PR_POS, vec{-1000, 2000, 3000});
    put(player(1) + PR_ANGLES, angles{-0x0400, 0x0500, 0x0600});
    write(kViewMatrix, rotation(0x0700, -0x0800, 0x0900));
    put(kCameraOrigin, vec{111, 222, 333});
  }
  bool go() {
    g::r(g::A0, self);
    return run(kViewCarriedPose);
  }
};

TEST_F(ViewCarriedPoseTest, CarriedByTheOneQualifyingPlayerElseTheCamera) {
  struct carrier_case {
    u16 draw_flags;
    u32 flags0, flags1;
    // `object0` goes into both players' pool index. A `bound` of -1 admits any index (9 passes in
    // the first row); otherwise the two must be equal, so 7 against 7 picks the player and 6
    // against 7 falls to the camera.
    s16 object0, bound;
    int carrier;  // player index, or -1 for the camera
  };
  const u32 a = kPlayerBit;
  // A player carries when the draw flags name its target and its own flags hold both kPlayerBit
  // and its numbered bit. If both players qualify, as in the third row, neither is taken and the
  // camera carries.
  const carrier_case cases[] = {
      {object_record::DRAWF_TARGET_1, a | kPlayer1Bit, a, 9, -1, 0},
      {object_record::DRAWF_TARGET_2, a | kPlayer1Bit, a | kPlayer2Bit, 9, -1, 1},
      {object_record::DRAWF_TARGET_1 | object_record::DRAWF_TARGET_2, a | kPlayer1Bit, a | kPlayer2Bit, 9, -1, -1},
      {object_record::DRAWF_TARGET_1, kPlayer1Bit, 0, 7, 7, -1},
      {object_record::DRAWF_TARGET_1, a | kPlayer1Bit, 0, 7, 7, 0},
      {object_record::DRAWF_TARGET_1, a | kPlayer1Bit, 0, 6, 7, -1},
      {0, a | kPlayer1Bit | kPlayer2Bit, a | kPlayer2Bit, 9, -1, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(self + OBJ_DRAW_FLAGS, c.draw_flags);
    poke16(self + OBJ_BOUND_INDEX, u16(c.bound));
    poke32(player(0) + PR_FLAGS, c.flags0);
    poke32(player(1) + PR_FLAGS, c.flags1);
    poke16(player(0) + PR_POOL_INDEX, u16(c.object0));
    poke16(player(1) + PR_POOL_INDEX, u16(c.object0));
    ASSERT_TRUE(go());
    // The record's local angles take one call. A player's angles need a second, built on the
    // stack, while the camera's matrix already exists and is passed to the product in place.
    const auto rot = calls_of(kAngleMatrix);
    matrix f;
    vec o;
    if (c.carrier < 0) {
      EXPECT_EQ(rot.size(), 1u);
      f = read(kViewMatrix);
      o = get(kCameraOrigin);
      EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], kViewMatrix);
    } else {
      ASSERT_EQ(rot.size(), 2u);
      const u32 p = player(u32(c.carrier));
      const angles va = get_angles(p + PR_ANGLES);
      // Angles are passed sign-extended: player 1's -0x0400 must arrive as 0xFFFFFC00, not
      // 0x0000FC00.
      EXPECT_EQ(rot[1].a[0], u32(s32(va[0])));
      EXPECT_EQ(rot[1].a[1], u32(s32(va[1])));
      EXPECT_EQ(rot[1].a[2], u32(s32(va[2])));
      EXPECT_EQ(rot[1].a[3], kSp + 16);
      f = rotation(va[0], va[1], va[2]);
      o = get(p + PR_POS);
      EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], kSp + 16);
    }
    EXPECT_EQ(get(self + OBJ_WORLD_POS),
              (vec{carry(f, 0, local, o[0]), carry(f, 1, local, o[1]), carry(f, 2, local, o[2])}))
        << c.carrier;
    // The local rotation comes first and the carrier's second; matrix products do not commute, so
    // swapping them would give another pose.
    const matrix w = product(rotation(la[0], la[1], la[2]), f);
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), w);
    const angles wa = get_angles(self + OBJ_WORLD_ANGLES);
    const matrix back = rotation(wa[0], wa[1], wa[2]);
    // Angles are compared through the matrix they rebuild, since different triples can describe
    // one rotation. The tolerance of 40 is about 0.0024 in Q14, where 16384 is 1.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], w[i], 40) << i;
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

TEST_F(ViewCarriedPoseTest, EntryAndDrawFollowTheFamily) {
  struct entry_case {
    s16 pause;
    u32 flags;
    s16 model;
    u16 draw_flags;
    bool released;
    u32 builder;
  };
  // Removal waits while paused, and the record is still drawn. Models 127 and 128 lie on either
  // side of the drawing limit, 0x0200 selects the other packet builder, and OBJF_NO_DRAW wins over
  // a drawable model. A builder of 0 means no draw.
  const entry_case cases[] = {
      {0, OBJF_REMOVE, 500, 0, true, 0},
      {1, OBJF_REMOVE, 500, 0, false, kModelPacket},
      {0, 0, 127, 0, false, 0},
      {0, 0, 128, 0x0200, false, kModelPacketAlt},
      {0, OBJF_NO_DRAW, 900, 0, false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, u16(c.pause));
    poke32(self + REC_DESCRIPTOR, 1);
    poke16(self + OBJ_SKIP_UPDATE, 1);
    poke32(self + OBJ_STATE_FLAGS, c.flags | OBJF_ONE_FRAME);
    poke16(self + OBJ_MODEL, u16(c.model));
    poke16(self + OBJ_DRAW_FLAGS, c.draw_flags);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kObjectUpdate), 0);  // skipped once
    // The skip is used up only on an unpaused frame, including the one that releases the record.
    EXPECT_EQ(s16(peek16(self + OBJ_SKIP_UPDATE)), c.pause ? 1 : 0);
    EXPECT_EQ(peek16(self + REC_FLAGS), c.released ? 0x8000u : 0u);
    // Release ends the step before any matrix is built, whereas a record that is merely not drawn
    // is still posed.
    EXPECT_EQ(count(kAngleMatrix), c.released ? 0 : 1);
    EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS) & OBJF_ONE_FRAME, c.pause ? u32(OBJF_ONE_FRAME) : 0u);
    EXPECT_EQ(count(kModelPacket) + count(kModelPacketAlt), c.builder ? 1 : 0);
    if (c.builder) {
      const auto d = calls_of(c.builder)[0];
      EXPECT_EQ(d.a[0], u32(s32(c.model)));
      EXPECT_EQ(d.a[1], self + OBJ_WORLD_POS);
      EXPECT_EQ(d.a[2], self + OBJ_WORLD_MATRIX);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ViewCarriedPoseTest, ConvertsWithItsOwnConstants) {
  // The y triple of the vertical case at 0x802BFF28: a threshold of 1000
  // takes the split branch.
  triple(0x802BFF28u, 1000.0f);
  // Elements 6 and 8 are both 0, which selects the vertical case: x becomes a quarter turn, z
  // becomes 0, and only y needs an arctangent.
  const matrix w = {11585, 0, -11585, 0, 0, 0, 0, -16384, 0};
  // The stub overrides the product's result, so the conversion sees this matrix whatever the
  // carrier and local pose are.
  stub(kMatrixProduct, [w](u32) { write(g::r(g::A2), w); });
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES), 0xC000u);
  EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 4), 0u);
  ASSERT_EQ(atans.size(), 1u);
  // Volatile makes each step round to single precision. Here t is 8192, an eighth of a turn; being
  // above the threshold of 1000, it has 1000 taken off, leaving 7192.
  volatile float t = std::atan2(11585.0f, 11585.0f) * 32768.0f;
  t = t / float(M_PI);
  EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 2), u16(s32(t - 1000.0f)));
}

}  // namespace

namespace {

// Every term on either carrier: a player's view turned on all three axes or
// a camera matrix with no 0, 1 or symmetric pair, a local pose off every
// axis, the position through a scale that is no power of two, and the world
// angles through four triples of their own.
TEST_F(ViewCarriedPoseTest, FullCarriersShowEveryTerm) {
  struct carrier_case {
    u16 draw_flags;
    int carrier;  // player index, or -1 for the camera
  };
  // Three quarters of the usual 1/16384, so a position computed with the usual scale would not
  // match.
  const float k = 3.0f / 65536.0f;
  for (const carrier_case& c : {carrier_case{object_record::DRAWF_TARGET_1, 0},
                                carrier_case{object_record::DRAWF_TARGET_2, 1}, carrier_case{0, -1}}) {
    SetUp();
    record(kSelf, 0, local, angles{fixture::kAngles2[0], fixture::kAngles2[1], fixture::kAngles2[2]});
    pokef(0x802BFF24u, k);
    fixture::put_consts(0x802BFF28u, 0x802BFF34u, 0x802BFF40u, 0x802BFF4Cu, fixture::kAngleSetA);
    // The arctangent returns preset answers and logs its arguments, so the arguments and the
    // conversion of the answers are checked separately.
    stub(kArctan, fixture::answering_arctan(atans, fixture::kAtanAnswers));
    poke16(self + OBJ_DRAW_FLAGS, c.draw_flags);
    poke16(self + OBJ_BOUND_INDEX, 0xFFFF);
    // Both players qualify for their own target in all three cases, leaving the draw flags alone
    // to decide the carrier.
    poke32(player(0) + PR_FLAGS, kPlayerBit | kPlayer1Bit);
    poke32(player(1) + PR_FLAGS, kPlayerBit | kPlayer2Bit);
    put(player(0) + PR_ANGLES, angles{fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]});
    // Player 1 has player 0's angles in another order, so mixing up the players or the axes
    // changes the matrix.
    put(player(1) + PR_ANGLES, angles{fixture::kAngles[2], fixture::kAngles[0], fixture::kAngles[1]});
    put(player(0) + PR_POS, vec{fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
    put(player(1) + PR_POS, vec{fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
    write(kViewMatrix, fixture::kFrameB);
    put(kCameraOrigin, vec{-7013, 2039, 11003});
    ASSERT_TRUE(go());
    // Expectations start from the camera and are replaced when a player carries.
    matrix f = fixture::kFrameB;
    vec o = {-7013, 2039, 11003};
    if (c.carrier >= 0) {
      const u32 p = player(u32(c.carrier));
      const angles va = get_angles(p + PR_ANGLES);
      f = rotation(va[0], va[1], va[2]);
      o = get(p + PR_POS);
    }
    const auto pos = fixture::part_position({local[0], local[1], local[2]}, f, {o[0], o[1], o[2]}, k);
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{pos[0], pos[1], pos[2]})) << c.carrier;
    const matrix w = product(rotation(fixture::kAngles2[0], fixture::kAngles2[1], fixture::kAngles2[2]), f);
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), w) << c.carrier;
    const auto back = fixture::world_angles(w, fixture::kAtanAnswers, fixture::kAngleSetA);
    // The logged arguments must match in order as well as value, because the preset answers are
    // handed out by call.
    EXPECT_EQ(fixture::asked(atans), back.asked) << c.carrier;
    EXPECT_EQ(get_angles(self + OBJ_WORLD_ANGLES),
              (angles{s16(back.angles[0]), s16(back.angles[1]), s16(back.angles[2])}))
        << c.carrier;
    TearDown();
  }
}

}  // namespace
