// The pose every turning part takes first: the flag merge and its early end,
// parking, the track open (mirrored) and evaluation, the restart of the aim
// state, and the world position and matrix on the parent's or the owner's
// transform, for each of the four routines with its own frame and scale.
#include "guest/testing/part_pose_checks.h"
#include "guest/turning_parts/tests/turning_test.h"

using namespace tpt;

namespace {

class PoseTest : public TurningTest {};

TEST_F(PoseTest, FlagMergeKeepsOwnLowBitsAndEndsOnARelease) {
  struct flag_case {
    u16 part, owner, parent, merged;
    bool ends;
  };
  const flag_case cases[] = {
      {0xFFFF, 0x8010, 0x0100, 0xC117, true},   // the owner is released
      {0x0000, 0x0000, 0x8000, 0x8000, true},   // the parent is released
      {0x8001, 0x0000, 0x0000, 0x0001, false},  // the part's own bit 15 is not kept
      {0x4000, 0x4020, 0x0004, 0x4020, false},  // bit 14 only from the part, bit 2 only from it
  };
  for (const member& m : kMembers) {
    for (const flag_case& c : cases) {
      SetUp();
      poke16(kPart + PART_PARENT, kParentIndex);
      poke16(kPart + REC_FLAGS, c.part);
      poke16(kOwner + REC_FLAGS, c.owner);
      poke16(kParent + REC_FLAGS, c.parent);
      poke32(kPart + PART_POS, 0xCAFEF00Du);
      run_part(m.routine);
      EXPECT_EQ(peek16(kPart + REC_FLAGS), c.merged) << std::hex << m.routine << " " << c.part;
      EXPECT_EQ(calls().size() == 0, c.ends) << std::hex << m.routine;
      EXPECT_EQ(peek32(kPart + PART_POS) == 0xCAFEF00Du, c.ends);
      TearDown();
    }
  }
}

TEST_F(PoseTest, DriveStateZeroParksThePart) {
  for (const member& m : kMembers) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, 0);
    for (u32 k = 0; k < 3; ++k) {
      poke32(kPart + PART_OFFSET + 4 * k, 0x111 * (k + 1));
      poke32(kPart + PART_POS + 4 * k, 0x222 * (k + 1));
    }
    poke16(kPart + PART_AIM_SETUP, 0);
    poke16(kPart + PART_TARGET_KEY, 0x1234);
    run_part(m.routine);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0, 0, 0}));
    EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{0, 0, 0}));
    EXPECT_EQ(part_mat(), get_mat(kRestMatrix));
    EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 0);  // the aim state waits
    EXPECT_EQ(peek16(kPart + PART_TARGET_KEY), 0x1234);
    TearDown();
  }
}

TEST_F(PoseTest, DriveStateOneOpensTheMirroredTrackAndMirrorsItsValues) {
  for (const member& m : kMembers) {
    for (bool mirror : {false, true}) {
      SetUp();
      poke16(kOwner + OBJ_FRAME_STATE, 1);
      poke16(kOwner + OBJ_PART_CONTROL, mirror ? u16(PARTC_MIRRORED) : u16(0));
      track_pos = {5, 6, 7};
      track_ang = {0x10, s16(0x8000), 0x20};
      run_part(m.routine);
      const u32 sp = frame_of(m);
      ASSERT_EQ(count(kTrackOpen), 1);
      const auto open = calls_of(kTrackOpen)[0];
      EXPECT_EQ(open.a[0], kBank);
      EXPECT_EQ(open.a[1], mirror ? 4u : 3u);
      EXPECT_EQ(open.a[2], kPart + PART_TRACK_STATE);
      EXPECT_EQ(open.a[3], sp + (m.frame == 176u ? 16u : 24u));
      EXPECT_EQ(peek16(open.a[3]), 77);
      ASSERT_EQ(count(kTrackEval), 1);
      const auto eval = calls_of(kTrackEval)[0];
      EXPECT_EQ(eval.a[0], 33u);
      EXPECT_EQ(eval.a[1], kPart + PART_TRACK_STATE);
      EXPECT_EQ(eval.a[2], kPart + PART_OFFSET);
      EXPECT_EQ(eval.a[3], kPart + PART_ANGLES);
      EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{mirror ? -5 : 5, 6, 7}));
      EXPECT_EQ(peek16(kPart + PART_ANGLES), 0x10);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), 0x8000);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), mirror ? 0xFFE0 : 0x20);
      TearDown();
    }
  }
}

TEST_F(PoseTest, DriveStateTwoEvaluatesWithoutOpeningAndStillMirrors) {
  for (const member& m : kMembers) {
    SetUp();
    // The mirrored x stays -2^31; on the owner's identity matrix its world x is
    // -2^31 x the member's scale x 16384: -0.75 x 2^31 for the swivel part
    // (scale 3 / 65536), beyond the word's range for the others (5, 7 and 9 /
    // 65536), whose conversion reports once.
    expect_reports(0, 0, m.routine == kSwivel ? 0 : 1);
    poke16(kOwner + OBJ_PART_CONTROL, PARTC_MIRRORED);
    track_pos = {s32(0x80000000), 1, 2};
    run_part(m.routine);
    EXPECT_EQ(count(kTrackOpen), 0);
    EXPECT_EQ(count(kTrackEval), 1);
    EXPECT_EQ(peek32(kPart + PART_OFFSET), 0x80000000u);
    TearDown();
  }
}

TEST_F(PoseTest, TrackOpenWithTheRestartBitStartsTheAimAfresh) {
  for (u32 i = 0; i < 4; ++i) {
    const member& m = kMembers[i];
    for (bool restart : {false, true}) {
      SetUp();
      poke16(kOwner + OBJ_FRAME_STATE, 1);
      poke16(kOwner + OBJ_DRAW_FLAGS, restart ? u16(DRAWF_RESET_AIM) : u16(0));
      poke16(kOwner + TURNING_SELECT, 0xFFFF);
      pokef(kPart + PART_AIM_BLEND, 3.0f);
      run_part(m.routine);
      EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1);
      // The progress starts afresh from the member's own first value (0.125,
      // 0.15625, 0.1875, 0.21875 from the swivel part on), then advances one
      // step (0.25) up to its limit (1.0).
      EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), restart ? 0.125f + 0.03125f * float(i) + 0.25f : 1.0f)
          << std::hex << m.routine;
      const bool clears = restart && m.routine == kSelector;
      EXPECT_EQ(peek16(kOwner + TURNING_SELECT), clears ? 0x8000u : 0xFFFFu);
      TearDown();
    }
  }
}

// The swivel part's restart (0x80056A28-0x80056A34) stores in the delay
// slot of a branch-likely: four words with the restart bit, three without
// (the slot annulled). The aim state is already to start afresh, so the rest
// of the path is the same.
TEST_F(PoseTest, TheSwivelPartsRestartTestAnnulsItsStoreWithoutTheBit) {
  s32 took[2] = {};
  for (const bool restart : {false, true}) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, 1);
    poke16(kOwner + OBJ_DRAW_FLAGS, restart ? u16(DRAWF_RESET_AIM) : u16(0));
    poke16(kPart + PART_AIM_SETUP, 0);
    g::r(g::A0, kPart);
    took[restart] = spent(kSwivel);
    TearDown();
  }
  EXPECT_EQ(took[1] - took[0], 4 - 3);
}

// Expected world position: the local position times the base matrix scaled
// by s, plus the base position (all values exact in single precision).
vec3 expected_pos(vec3 local, const mat9& b, vec3 base, double s) {
  vec3 r;
  for (int j = 0; j < 3; ++j)
    r[j] = s32(local[0] * (b[j] * s) + local[1] * (b[3 + j] * s) + local[2] * (b[6 + j] * s) + base[j]);
  return r;
}

TEST_F(PoseTest, WorldPoseIsTheTrackRotationTimesTheBaseTransform) {
  const mat9 base = {0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700, 0x800, 0x900};
  const mat9 neg1 = {-0x400, -0x500, -0x600};
  struct pose_case {
    std::array<s16, 3> ang;
    mat9 expected;
  };
  const pose_case cases[] = {
      {{0, 0, 0}, base},
      // A quarter turn of the first angle: rows 0, 2, -1 of the base.
      {{0x4000, 0, 0}, {0x100, 0x200, 0x300, 0x700, 0x800, 0x900, neg1[0], neg1[1], neg1[2]}},
      // A quarter turn of the third angle: rows 1, -0, 2.
      {{0, 0, 0x4000}, {0x400, 0x500, 0x600, -0x100, -0x200, -0x300, 0x700, 0x800, 0x900}},
  };
  for (const member& m : kMembers) {
    for (const pose_case& c : cases) {
      for (bool on_owner : {false, true}) {
        SetUp();
        for (const member& o : kMembers) pokef(o.scale, 0.0f);
        pokef(m.scale, 2.0f / 16384.0f);
        const vec3 base_pos = on_owner ? vec3{1000, 2000, 3000} : vec3{-50, 60, 70};
        if (on_owner) {
          set_mat(kOwner + OBJ_WORLD_MATRIX, base);
          poke16(kOwner + PART_MATRIX, 0x4000);  // decoys: the owner as a part
          poke32(kOwner + PART_POS, 9);
        } else {
          poke16(kPart + PART_PARENT, kParentIndex);
          set_mat(kParent + PART_MATRIX, base);
          set_mat(kParent + OBJ_WORLD_MATRIX, kIdentity);
        }
        poke16(kOwner + OBJ_DRAW_FLAGS, 0);  // no aim: the pose alone is drawn
        poke16(kOwner + TURNING_SELECT, 0);
        track_pos = {192, 320, 448};
        track_ang = c.ang;
        const u32 mults = kq_n_mults;
        run_part(m.routine);
        // The track rotation's 14 products (12 multiplies and the two
        // multiply-adds of r01 and r20), then 3 for each of the 9 elements
        // of the world matrix.
        EXPECT_EQ(kq_n_mults - mults, 14u + 27u) << std::hex << m.routine;
        EXPECT_EQ(get_pos(kPart + PART_POS), expected_pos(track_pos, base, base_pos, 2.0 / 16384.0))
            << std::hex << m.routine << " on owner " << on_owner;
        EXPECT_EQ(part_mat(), c.expected) << std::hex << m.routine << " " << c.ang[0] << " " << c.ang[2];
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].pos, kPart + PART_POS);
        EXPECT_EQ(draws[0].mat, kPart + PART_MATRIX);
        TearDown();
      }
    }
  }
}

// Track angles that turn all three axes, mirrored or not, on the owner's
// and the parent part's frame with no zero, one or mirrored element
// (different from each other), the whole sine table and each member's scale
// (no power of two; the other members' differ): every term of the pose.
TEST_F(PoseTest, WorldPoseTurnedOnEveryAxisOnEitherFrame) {
  for (const member& m : kMembers) {
    const fixture::part_pose_layout L = {kPart,       kOwner,           kParent,       m.scale,          PART_PARENT,
                                         kOwnerIndex, OBJ_PART_CONTROL, OBJ_WORLD_POS, OBJ_WORLD_MATRIX, PART_POS,
                                         PART_MATRIX, kSineTable,       PART_POS,      PART_MATRIX};
    const auto start = [this] {
      SetUp();
      for (const member& o : kMembers) pokef(o.scale, 5.0f / 65536.0f);
      poke16(kPart + PART_PARENT, kParentIndex);
      poke16(kOwner + OBJ_DRAW_FLAGS, 0);  // no aim: the pose alone is drawn
      poke16(kOwner + TURNING_SELECT, 0);
      track_pos = fixture::kTrackOffset;
      track_ang = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
    };
    const auto run = [this, &m] {
      run_part(m.routine);
      return true;
    };
    fixture::check_part_pose(L, start, run, [this] { TearDown(); });
  }
}

TEST_F(PoseTest, APartThatIsItsOwnParentReadsBackWhatItStores) {
  // Row 0 of the part's matrix is stored before row 1 reads the base, which
  // is the part's own matrix here.
  poke16(kPart + PART_PARENT, kPartIndex);
  poke16(kOwner + OBJ_DRAW_FLAGS, 0);
  poke16(kOwner + TURNING_SELECT, 0);
  set_mat(kPart + PART_MATRIX, {0, 0x4000, 0, 0x4000, 0, 0, 0, 0, 0x4000});
  track_ang = {0, 0, 0x4000};
  run_part(kTracking);
  // Row 0 = old row 1 = (0x4000, 0, 0); row 1 = -(new row 0); row 2 stays.
  EXPECT_EQ(part_mat(), (mat9{0x4000, 0, 0, -0x4000, 0, 0, 0, 0, 0x4000}));
}

}  // namespace
// A release ends every member after the entry, records and flags (42 words
// to the branch's delay slot) in the epilogue (11 words, the return's pair
// among them).
TEST_F(PoseTest, AReleasedPartTakesTheEntryFlagsAndEpilogue) {
  for (const member& m : kMembers) {
    for (const bool owner_released : {true, false}) {
      SetUp();
      poke16(kPart + PART_PARENT, kParentIndex);
      poke16(kPart + REC_FLAGS, 0);
      poke16(kOwner + REC_FLAGS, owner_released ? 0x8000 : 0);
      poke16(kParent + REC_FLAGS, owner_released ? 0 : 0x8000);
      g::r(g::A0, kPart);
      EXPECT_EQ(spent(m.routine), cost(42 + 11)) << std::hex << m.routine;
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8000u);
      TearDown();
    }
  }
}
