// The pose step of carried records and its undrawn twin: the entry with the
// object update and the release, the three carriers, the conversion back to
// angles, detaching and the draw.
#include <gtest/gtest.h>

#include "guest/attached_poses/tests/pose_test.h"
#include "guest/testing/world_angles.h"

using namespace attached_poses;

namespace {

// Runs two guest routines through the same cases, once per entry of kMembers, and compares guest
// memory and recorded calls with host models. A case lays out pool records with record(), may
// replace a stub, calls go() and then reads the record back. The stubs set in SetUp take the place
// of the rotation builder, the product, the arctangent, the object update and the packet builders,
// so expectations can be computed on the host with the same arithmetic. Loops over table rows call
// SetUp and TearDown themselves to give each row fresh constants, stubs and arctangent log;
// whatever a row changes has to come after its SetUp.
struct member {
  const char* name;
  u32 addr;
  // Added to the drawn routine's constant addresses to reach this member's own set: 0x802BFDB0 +
  // 0x68 = 0x802BFE18, which SetUp fills with the same 1/16384.
  u32 k;  // offset of its float constants
  // When false, drawn() turns an expected draw count into 0, so both members share the pose checks
  // and differ just in the draw checks.
  bool draws;
};
const member kMembers[] = {{"drawn", 0x8003A9F8u, 0, true}, {"undrawn", 0x8003B6ECu, 0x68, false}};

class AttachedPoseTest : public PoseTest, public ::testing::WithParamInterface<member> {
 protected:
  // Three different indices keep the record, its parent and its part record apart, so a value
  // taken from the wrong one shows in the result.
  static constexpr s32 kSelf = 3, kParent = 7, kPart = 9;
  const u32 self = rec(kSelf);
  const member& m() const { return GetParam(); }
  bool go() {
    g::r(g::A0, self);
    return run(m().addr);
  }
  // Sums both packet builders, so a call to the wrong one still counts; tests that care which one
  // ran look at calls_of() as well.
  int draws() const { return count(kModelPacket) + count(kModelPacketAlt); }
  // The draws this member makes when the test expects one.
  int drawn(int n) const { return m().draws ? n : 0; }
};

// Covers the order of the entry: pause is tested first, then the skip count and the key decide on
// the update, then the remove flag decides between release and pose. The flag is read after the
// update, which is why an object that ends in its own update is released in the same run.
TEST_P(AttachedPoseTest, EntryUpdatesReleasesOrPoses) {
  struct entry_case {
    s16 pause, skip;
    u32 key;
    bool update_removes, removed_before;
    bool updated, released;
  };
  const entry_case cases[] = {
      {0, 0, 5, false, false, true, false},   // the update runs, the record is posed
      {0, 0, 5, true, false, true, true},     // the object ended in its update: released
      {0, 2, 5, false, false, false, false},  // skipped once
      {0, 0, 0, false, true, false, true},    // no key: no update, the removal still tested
      {1, 2, 5, false, true, false, false},   // paused: posed and drawn even when removed
  };
  for (const auto& c : cases) {
    SetUp();
    record(kSelf, 0, {10, 20, 30}, {0x100, 0x200, 0x300});
    poke16(kPause, u16(c.pause));
    poke16(self + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(self + REC_DESCRIPTOR, c.key);
    poke32(self + OBJ_STATE_FLAGS, 0x00030000u | (c.removed_before ? u32(OBJF_REMOVE) : 0u));
    poke16(self + REC_FLAGS, 0x0041);
    const bool removes = c.update_removes;
    // Replaces the idle update stub of SetUp. The routine passes the address of the state flags in
    // a0, so setting the remove bit through a0 marks this very record.
    stub(kObjectUpdate, [removes](u32) {
      if (removes) g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | OBJF_REMOVE);
    });
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0);
    if (c.updated) {
      EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], self + OBJ_STATE_FLAGS);
    }
    // A release sets the top bit of the record flags and keeps the others: 0x0041 becomes 0x8041.
    EXPECT_EQ(peek16(self + REC_FLAGS), c.released ? 0x8041u : 0x0041u);
    // Without pause the entry clears 0x00010000 and leaves 0x00020000 alone, on the release path
    // too; a paused run touches neither.
    EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS) & 0x00030000u, c.pause ? 0x00030000u : 0x00020000u);
    // The skip count is cleared, not counted down: 2 becomes 0 after one unpaused run. Under pause
    // it stays 2.
    EXPECT_EQ(s16(peek16(self + OBJ_SKIP_UPDATE)), c.pause ? c.skip : 0);
    EXPECT_EQ(count(kAngleMatrix), c.released ? 0 : 1);
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (c.released ? vec{0, 0, 0} : vec{10, 20, 30}));
    EXPECT_EQ(draws(), c.released ? 0 : drawn(1));
    TearDown();
  }
}

// With parent -1 the part index 4 has no effect. The local pose becomes the world pose directly,
// so there is neither a product nor an arctangent and the angles come through without rounding.
// The 70000 does not fit 16 bits and shows that positions are moved as full words.
TEST_P(AttachedPoseTest, UnattachedRecordTakesItsLocalPose) {
  record(kSelf, 0, {-5, 70000, 12}, {0x1234, -0x2000, 0x0800}, -1, 4);
  ASSERT_TRUE(go());
  const auto& rot = calls_of(kAngleMatrix);
  ASSERT_EQ(rot.size(), 1u);
  EXPECT_EQ(rot[0].a[0], 0x1234u);
  EXPECT_EQ(rot[0].a[1], 0xFFFFE000u);  // sign-extended
  EXPECT_EQ(rot[0].a[3], self + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{-5, 70000, 12}));
  EXPECT_EQ(get_angles(self + OBJ_WORLD_ANGLES), (angles{0x1234, -0x2000, 0x0800}));
  EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), rotation(0x1234, -0x2000, 0x0800));
  EXPECT_EQ(count(kMatrixProduct), 0);
  EXPECT_EQ(atan_count(), 0);
  EXPECT_EQ(draws(), drawn(1));
}

// A part index that is negative or equal to the parent selects the parent's world matrix; another
// index selects the matrix inside that part's record. The -3 row shows that the test is on the
// sign, not on -1 alone.
TEST_P(AttachedPoseTest, ChoosesTheCarrierFromParentAndPart) {
  struct path_case {
    s16 parent, part;
    u32 carrier;  // a0 of the product; 0 for none
  };
  const path_case cases[] = {
      {kParent, kParent, rec(kParent) + OBJ_WORLD_MATRIX},
      {kParent, -1, rec(kParent) + OBJ_WORLD_MATRIX},
      {kParent, -3, rec(kParent) + OBJ_WORLD_MATRIX},
      {kParent, kPart, rec(kPart) + PART_MATRIX},
      {-1, kPart, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    record(kSelf, 0, {1, 2, 3}, {0, 0, 0}, c.parent, c.part);
    // The part record must be of kind 2, or the routine detaches instead of following it.
    poke16(rec(kPart) + REC_KIND, 2);
    write(rec(kParent) + OBJ_WORLD_MATRIX, kIdentity);
    write(rec(kPart) + PART_MATRIX, kIdentity);
    ASSERT_TRUE(go());
    if (c.carrier == 0) {
      EXPECT_EQ(count(kMatrixProduct), 0);
    } else {
      ASSERT_EQ(count(kMatrixProduct), 1);
      const auto call = calls_of(kMatrixProduct)[0];
      EXPECT_EQ(call.a[0], c.carrier);
      EXPECT_EQ(call.a[1], self + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(call.a[2], self + OBJ_WORLD_MATRIX);
    }
    // An unchanged parent index proves that the row took the carrier path asked for and did not
    // end in a detach.
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_INDEX)), c.parent);
    TearDown();
  }
}

// A record on a turned carrier: the position is carried in single precision
// and the world angles rebuild the world matrix.
TEST_P(AttachedPoseTest, FollowsParentAndPartRecords) {
  for (bool on_part : {false, true}) {
    SetUp();
    const matrix carrier = {5442, 1957,   15330, -4047, 15865,
                            -590, -14915, -3590, 5753};  // the turn (0x0900, -0x3100, 0x0500)
    const vec origin = {100000, -2000, 333};
    const vec local = {1500, -270, 9001};
    const angles la = {0x0400, 0x1800, -0x0300};
    record(kSelf, 0, local, la, kParent, on_part ? kPart : -1);
    if (on_part) {
      poke16(rec(kPart) + REC_KIND, 2);
      write(rec(kPart) + PART_MATRIX, carrier);
      put(rec(kPart) + PART_POS, origin);
      write(rec(kParent) + OBJ_WORLD_MATRIX, kIdentity);  // not used
    } else {
      write(rec(kParent) + OBJ_WORLD_MATRIX, carrier);
      put(rec(kParent) + OBJ_WORLD_POS, origin);
    }
    ASSERT_TRUE(go());
    // Column j of the carrier over 16384, e.g. x = ((1500 x 0.33215332 + -270 x
    // -0.24700928) + 9001 x -0.91033936) + 100000 = -7629.0425 + 100000 = 92370.96;
    // y = -2054.5435 - 2000; z = 4573.795 + 333.
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{92370, -4054, 4906}));
    // The carrier is the right-hand factor: the product stub multiplies the matrix at a1 (local)
    // by the one at a0 (carrier), and this expectation has to keep that order.
    const matrix w = product(rotation(la[0], la[1], la[2]), carrier);
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), w);
    const angles wa = get_angles(self + OBJ_WORLD_ANGLES);
    const matrix back = rotation(wa[0], wa[1], wa[2]);
    // The angles are whole 16-bit units recovered from truncated Q14 products, so the rebuilt
    // matrix can only come close; 40 of 16384 is about 0.0024.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], w[i], 40) << "element " << i << " on part " << on_part;
    EXPECT_EQ(atan_count(), 3);
    EXPECT_EQ(draws(), drawn(1));
    if (m().draws) {
      const auto d = calls_of(kModelPacket)[0];
      // 300 is the model number that record() stores.
      EXPECT_EQ(d.a[0], 300u);
      EXPECT_EQ(d.a[1], self + OBJ_WORLD_POS);
      EXPECT_EQ(d.a[2], self + OBJ_WORLD_MATRIX);
    }
    TearDown();
  }
}

// The two halves with their own four triples each (different from each
// other, from the other half's and from 0 and 1), world matrices on the
// full, the vertical and the upright path, and arctangents that answer each
// call differently: every step of the conversion back to angles.
TEST_P(AttachedPoseTest, EveryTripleOfBothHalves) {
  for (bool on_part : {false, true}) {
    for (const auto* w : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
      SetUp();
      // Start of the four triples of the parent half and of the part half. Each half is one scale
      // word followed by four 12-byte triples: 0x802BFDB0 + 4 = 0x802BFDB4, and 48 bytes later
      // 0x802BFDE4 holds the scale of the next half.
      const u32 p = 0x802BFDB4u + m().k, q = 0x802BFDE8u + m().k;
      fixture::put_consts(p, p + 12, p + 24, p + 36, fixture::kAngleSetA);
      fixture::put_consts(q, q + 12, q + 24, q + 36, fixture::kAngleSetB);
      record(kSelf, 0, {0, 0, 0}, {0, 0, 0}, kParent, on_part ? kPart : kParent);
      poke16(rec(kPart) + REC_KIND, 2);
      const fixture::q14_matrix world = *w;
      // Writes the chosen world matrix straight to the destination in a2, so the conversion sees
      // exactly this frame whatever the local and carrier matrices hold.
      stub(kMatrixProduct, [world](u32) { fixture::put(g::r(g::A2), world); });
      stub(kArctan, fixture::answering_arctan(atans, fixture::kAtanAnswers));
      ASSERT_TRUE(go());
      const auto want =
          fixture::world_angles(world, fixture::kAtanAnswers, on_part ? fixture::kAngleSetB : fixture::kAngleSetA);
      // Compares the arguments of the arctangents and their order. The angles below depend on that
      // order too, because each call gets a different answer.
      EXPECT_EQ(fixture::asked(atans), want.asked) << on_part;
      const angles a = get_angles(self + OBJ_WORLD_ANGLES);
      EXPECT_EQ((std::array<u16, 3>{u16(a[0]), u16(a[1]), u16(a[2])}), want.angles) << on_part;
      TearDown();
    }
  }
}

// The degenerate rotations of the conversion, on both halves.
TEST_P(AttachedPoseTest, ConvertsDegenerateMatrices) {
  // The third row of w (elements 6 to 8) with 6 and 8 both zero is the vertical case: x becomes a
  // quarter turn by the sign of element 7, with zero counted as positive. The identity takes the
  // short upright path with one arctangent. Changing just element 5 of it to 7 already forces the
  // full path with three.
  struct conv_case {
    matrix w;
    int atans;
    s16 x;  // expected x angle, or 1 for "computed"
  };
  const conv_case cases[] = {
      {{12000, 300, -9000, 0, 0, 0, 0, -16384, 0}, 1, s16(0xC000)},
      {{12000, 300, -9000, 0, 0, 0, 0, 16384, 0}, 1, 0x4000},
      {{12000, 300, -9000, 0, 0, 0, 0, 0, 0}, 1, 0x4000},
      {{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}, 1, 0},
      {{16384, 0, 0, 0, -16384, 0, 5, 0, 16384}, 3, 1},
      {{16384, 0, 0, 0, 16384, 7, 0, 0, 16384}, 3, 1},
  };
  for (bool on_part : {false, true}) {
    for (const auto& c : cases) {
      SetUp();
      record(kSelf, 0, {0, 0, 0}, {0, 0, 0}, kParent, on_part ? kPart : kParent);
      poke16(rec(kPart) + REC_KIND, 2);
      // Nonzero leftovers, so that a z angle of 0 further down must have been written by the
      // routine.
      put(self + OBJ_WORLD_ANGLES, angles{0x1111, 0x2222, 0x3333});
      const matrix w = c.w;
      stub(kMatrixProduct, [w](u32) { write(g::r(g::A2), w); });
      ASSERT_TRUE(go());
      EXPECT_EQ(atan_count(), c.atans);
      const angles a = get_angles(self + OBJ_WORLD_ANGLES);
      if (c.x != 1) {
        EXPECT_EQ(a[0], c.x);
      }
      if (c.atans == 1) {
        EXPECT_EQ(a[2], 0);
        // The one arctangent takes its arguments from the first row when the frame is vertical and
        // from the third row otherwise. For the first case that is atan2(9000, 12000) = 0.6435
        // radians, times 32768 over pi = 6711.96, stored as 6711.
        const bool vertical = w[6] == 0 && w[8] == 0;
        EXPECT_EQ(atans[0].y, vertical ? -float(w[2]) : float(w[6]));
        EXPECT_EQ(atans[0].x, vertical ? float(w[0]) : float(w[8]));
        const float t = std::atan2(atans[0].y, atans[0].x) * 32768.0f / float(M_PI);
        EXPECT_EQ(a[1], s16(s32(t)));
      }
      TearDown();
    }
  }
}

// At or above its threshold the scaled value loses the threshold before the
// truncation.
TEST_P(AttachedPoseTest, ThresholdTakesTheSplitBranch) {
  for (bool on_part : {false, true}) {
    SetUp();
    // The y triple is the second of its half, 12 bytes after the first: 0x802BFDB4 + 12 =
    // 0x802BFDC0. With the threshold lowered from 2^31 to 1000, the turn of 0x2000 (about 8192
    // units) is stored as about 7192.
    const u32 y_triple = (on_part ? 0x802BFDF4u : 0x802BFDC0u) + m().k;
    triple(y_triple, 1000.0f);
    record(kSelf, 0, {0, 0, 0}, {0, 0x2000, 0}, kParent, on_part ? kPart : kParent);
    poke16(rec(kPart) + REC_KIND, 2);
    write(rec(kParent) + OBJ_WORLD_MATRIX, kIdentity);
    write(rec(kPart) + PART_MATRIX, kIdentity);
    ASSERT_TRUE(go());
    ASSERT_GE(atans.size(), 1u);
    // volatile makes each step round to single precision, with the multiplication before the
    // division as in the triple's layout. Folding the two into one factor could change the last
    // unit.
    volatile float t = std::atan2(atans[0].y, atans[0].x) * 32768.0f;
    t = t / float(M_PI);
    // Confirms that the value really lies above the threshold; otherwise the subtraction would go
    // untested.
    EXPECT_GT(t, 1000.0f);
    EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 2), u16(s32(t - 1000.0f)));
    TearDown();
  }
}

// A removed parent detaches the record for any of the three part choices, even with a valid part
// record, and so does a part record whose kind is not 2. The old world pose becomes the local
// pose, which leaves the object where it last stood, and the run still draws it.
TEST_P(AttachedPoseTest, DetachesFromAnEndedOrInvalidCarrier) {
  struct detach_case {
    s16 part;
    bool parent_removed;
    s16 part_kind;
  };
  const detach_case cases[] = {
      {-1, true, 2}, {kParent, true, 2}, {kPart, true, 2}, {kPart, false, 1}, {kPart, false, 3}};
  for (const auto& c : cases) {
    SetUp();
    record(kSelf, 0, {1, 2, 3}, {4, 5, 6}, kParent, c.part);
    put(self + OBJ_WORLD_POS, vec{-700, 800, 90000});
    put(self + OBJ_WORLD_ANGLES, angles{0x0111, -0x0222, 0x0333});
    // Built from the same angles as stored above, so the local matrix check holds whether the
    // routine copies the matrix or rebuilds it.
    const matrix old = rotation(0x0111, -0x0222, 0x0333);
    write(self + OBJ_WORLD_MATRIX, old);
    poke32(rec(kParent) + OBJ_STATE_FLAGS, c.parent_removed ? u32(OBJF_REMOVE) : 0u);
    poke16(rec(kPart) + REC_KIND, u16(c.part_kind));
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_INDEX)), -1);
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_PART)), -1);
    // The routine leaves -1 in v0 after a detach, the same value it writes to both indices.
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    EXPECT_EQ(get(self + OBJ_LOCAL_POS), (vec{-700, 800, 90000}));
    EXPECT_EQ(get_angles(self + OBJ_LOCAL_ANGLES), (angles{0x0111, -0x0222, 0x0333}));
    EXPECT_EQ(read(self + OBJ_LOCAL_MATRIX), old);
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{-700, 800, 90000}));
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), old);
    EXPECT_EQ(count(kMatrixProduct), 0);
    EXPECT_EQ(atan_count(), 0);
    EXPECT_EQ(draws(), drawn(1));
    TearDown();
  }
}

// The lower limit is 128 on a signed number: -1 draws nothing, although 0xFFFF read unsigned would
// pass. The no-draw flag wins over the draw flags, and of these just 0x0200 selects the other
// builder; its neighbours 0x0100 and 0x0400 do not. The pose is computed in every row.
TEST_P(AttachedPoseTest, DrawsModelsFromOneHundredTwentyEight) {
  struct draw_case {
    s16 model;
    bool no_draw;
    u16 flags;
    u32 builder;  // 0 for none
  };
  const draw_case cases[] = {
      {127, false, 0, 0},
      {128, false, 0, kModelPacket},
      {-1, false, 0, 0},
      {500, true, 0x0200, 0},
      {500, false, 0x0200, kModelPacketAlt},
      {500, false, 0x0100, kModelPacket},
      {500, false, 0x0400, kModelPacket},
  };
  for (const auto& c : cases) {
    SetUp();
    record(kSelf, 0, {1, 2, 3}, {0, 0, 0});
    poke16(self + OBJ_MODEL, u16(c.model));
    poke32(self + OBJ_STATE_FLAGS, c.no_draw ? u32(OBJF_NO_DRAW) : 0u);
    poke16(self + OBJ_DRAW_FLAGS, c.flags);
    ASSERT_TRUE(go());
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{1, 2, 3}));
    if (!m().draws || c.builder == 0) {
      EXPECT_EQ(draws(), 0);
    } else {
      ASSERT_EQ(draws(), 1);
      // draws() has counted one call on either builder; this proves it went to the expected one.
      const auto d = calls_of(c.builder);
      ASSERT_EQ(d.size(), 1u);
      EXPECT_EQ(d[0].a[0], u32(s32(c.model)));
      EXPECT_EQ(d[0].a[1], self + OBJ_WORLD_POS);
      EXPECT_EQ(d[0].a[2], self + OBJ_WORLD_MATRIX);
    }
    TearDown();
  }
}

// Follows a turned parent so that the product and the conversion both run between saving and
// restoring the registers.
TEST_P(AttachedPoseTest, KeepsCalleeSavedRegisters) {
  record(kSelf, 0, {1, 2, 3}, {0x100, 0x200, 0x300}, kParent, -1);
  write(rec(kParent) + OBJ_WORLD_MATRIX, rotation(0x1000, 0x2000, 0x0300));
  // A different value per register also exposes a swapped restore. The second one, 0x51000001, is
  // looked up again in the stack frame below.
  for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x51000000u + u32(i));
  // Bit patterns with the lowest mantissa bit set, compared as bits, so that a save which lost
  // precision would show.
  g::f(20, g::fs::of_bits(0x3F800001u));
  g::f(22, g::fs::of_bits(0xC0000003u));
  ASSERT_TRUE(go());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x51000000u + u32(i));
  EXPECT_EQ(g::f(20).bits, 0x3F800001u);
  EXPECT_EQ(g::f(22).bits, 0xC0000003u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The frame keeps ra and the saved registers where the layout puts them.
  EXPECT_EQ(peek32(kStackTop - 56 + 20), 0x51000001u);
  // The return address of a MIPS call is the call's address plus 8, past the delay slot.
  EXPECT_EQ(peek32(kStackTop - 56 + 44), kHostSite + 8);
}

// The name becomes the test suffix, so it has to be unique and made of characters that gtest
// accepts.
INSTANTIATE_TEST_SUITE_P(Members, AttachedPoseTest, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.name); });

// The twin reads only its own constants and leaves what the drawn routine
// leaves, given equal constants.
TEST_F(PoseTest, UndrawnTwinMatchesTheDrawnRoutineOnItsOwnConstants) {
  struct outcome {
    vec pos;
    matrix w;
    angles a;
  };
  // Runs one routine in a fresh set-up and returns its pose by value, because the next SetUp
  // starts guest memory over.
  auto pose = [this](u32 addr, bool spoil_drawn) {
    SetUp();
    // Covers the drawn routine's constants up to the word before 0x802BFE18, where the twin's
    // begin. A twin that read one of them would compute with 3.0 and miss the drawn result.
    if (spoil_drawn)
      for (u32 a = 0x802BFDB0u; a <= 0x802BFE14u; a += 4) pokef(a, 3.0f);
    const u32 self = rec(3);
    record(3, 0, {400, -500, 6000}, {0x0700, -0x0900, 0x0200}, 7, 9);
    poke16(rec(9) + attached_poses::REC_KIND, 2);
    write(rec(9) + attached_poses::PART_MATRIX, rotation(-0x0600, 0x2200, 0x0100));
    put(rec(9) + attached_poses::PART_POS, vec{-3, 44, 555});
    g::r(g::A0, self);
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(run(addr));
    outcome o{get(self + attached_poses::OBJ_WORLD_POS), read(self + attached_poses::OBJ_WORLD_MATRIX),
              get_angles(self + attached_poses::OBJ_WORLD_ANGLES)};
    EXPECT_EQ(count(attached_poses::kModelPacket), addr == 0x8003A9F8u ? 1 : 0);
    TearDown();
    return o;
  };
  const outcome drawn = pose(0x8003A9F8u, false);
  const outcome undrawn = pose(0x8003B6ECu, true);
  EXPECT_EQ(drawn.pos, undrawn.pos);
  EXPECT_EQ(drawn.w, undrawn.w);
  EXPECT_EQ(drawn.a, undrawn.a);
}

}  // namespace

namespace {

// Each half places the local position through its own scale (none a power
// of two) on a full frame, the other carrier's frame a decoy.
TEST_P(AttachedPoseTest, EachHalfPlacesThroughItsOwnScale) {
  for (bool on_part : {false, true}) {
    SetUp();
    // The usual factor 1/16384 equals 4/65536, so 3 and 5 differ from it and from each other. A
    // power of two would merely shift exponents and could hide a change in the order of
    // multiplications and additions.
    pokef(0x802BFDB0u + m().k, 3.0f / 65536.0f);
    pokef(0x802BFDE4u + m().k, 5.0f / 65536.0f);
    const vec local = {2011, -307, 4013};
    record(kSelf, 0, local, {0x0400, 0x1800, -0x0300}, kParent, on_part ? kPart : -1);
    poke16(rec(kPart) + REC_KIND, 2);
    if (on_part)
      fixture::put_holders(rec(kPart) + PART_MATRIX, rec(kPart) + PART_POS, rec(kParent) + OBJ_WORLD_MATRIX,
                           rec(kParent) + OBJ_WORLD_POS);
    else
      fixture::put_holders(rec(kParent) + OBJ_WORLD_MATRIX, rec(kParent) + OBJ_WORLD_POS, rec(kPart) + PART_MATRIX,
                           rec(kPart) + PART_POS);
    ASSERT_TRUE(go());
    const auto want = fixture::part_position({local[0], local[1], local[2]}, fixture::kFrameA, fixture::kFramePos,
                                             on_part ? 5.0f / 65536.0f : 3.0f / 65536.0f);
    EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{want[0], want[1], want[2]})) << on_part;
    EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), product(rotation(0x0400, 0x1800, -0x0300), fixture::kFrameA)) << on_part;
    TearDown();
  }
}

}  // namespace
