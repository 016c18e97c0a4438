// The track-driven part: root states (reset, start, running), the track
// chosen by the mirror bit, the clamped next frame, the two passes with
// their factors, the mirror after each evaluation, the rotation order and
// the parent pose, the draw limit with the movement sound, and release.
#include "guest/jointed_part_poses/tests/jointed_parts_test.h"
#include "guest/testing/part_pose_checks.h"

using namespace jointed_test;

namespace {

constexpr u32 kTrackPart = 0x800E6E7Cu;
constexpr u32 kNextFactor = 0x802C1BE0u, kCurrentFactor = 0x802C1BE4u;

class TrackPartsTest : public JointedTest {
 protected:
  void SetUp() override {
    JointedTest::SetUp();
    pokef(kNextFactor, 2.0f / 16384);
    pokef(kCurrentFactor, 1.0f / 16384);
    for (u32 a : {prog::kTrackOpen, prog::kModelPacket, kMovementSound}) stub(a);
    poke16(kPart + PART_TRACK_STATE + 2, 10);  // frame count
    poke16(kRoot + OBJ_TRACK_FRAME, 3);
    track({0, 0, 0}, {0, 0, 0});
  }
};

TEST_F(TrackPartsTest, BothPassesOnAParentPart) {
  identity_frames();
  poke16(kPart + PART_PARENT, u16(kParentIdx));
  track({100, 200, 300}, {0x4000, 0, 0});
  go(kTrackPart);
  EXPECT_EQ(frames, (std::vector<s32>{4, 3}));
  // The offset times the parent's quarter turn about z, times 2 (next) or 1
  // (current), plus (10, 20, 30).
  EXPECT_EQ(words(kPart + JOINTED_NEXT_POS), (std::vector<s32>{-390, 220, 630}));
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{-190, 120, 330}));
  // A quarter turn about x, then the parent's about z: local x parent.
  const std::vector<s16> turned{0, 16384, 0, 0, 0, 16384, 16384, 0, 0};
  EXPECT_EQ(matrix_at(kPart + JOINTED_NEXT_MATRIX), turned);
  EXPECT_EQ(matrix_at(kPart + PART_MATRIX), turned);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kTrackEval, prog::kTrackEval, prog::kModelPacket, kMovementSound}));
  const auto draw = calls_of(prog::kModelPacket)[0];
  EXPECT_EQ(draw.a[0], 200u);
  EXPECT_EQ(draw.a[1], kPart + PART_POS);
  EXPECT_EQ(draw.a[2], kPart + PART_MATRIX);
  const auto sound = calls_of(kMovementSound)[0];
  EXPECT_EQ(sound.a[0], kRoot + REC_BLOCK);
  EXPECT_EQ(sound.a[1], kPart + PART_POS);
}

TEST_F(TrackPartsTest, MirroredRootNegatesXOffsetAndYZAnglesAfterEachEvaluation) {
  identity_frames();
  poke16(kRoot + OBJ_PART_CONTROL, 0x0002);
  track({100, 200, 300}, {0x1234, 0, 0x4000});
  // Only sin/cos of 0 and quarter turns are in the table: x = 0x1234 reads 0.
  go(kTrackPart);
  EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{-100, 200, 300}));
  EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0x1234, 0, -0x4000}));
  EXPECT_EQ(words(kPart + JOINTED_NEXT_POS), (std::vector<s32>{800, 2400, 3600}));
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{900, 2200, 3300}));
}

TEST_F(TrackPartsTest, MirrorKeepsTheMostNegativeValues) {
  poke16(kRoot + OBJ_PART_CONTROL, 0x0002);
  track({s32(0x80000000u), 0, 0}, {0, -0x8000, -0x8000});
  expect_reports(0, 0, 1);  // the mirrored x, 2^31, converts out of range
  go(kTrackPart);
  EXPECT_EQ(peek32(kPart + PART_OFFSET), 0x80000000u);
  EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0, -0x8000, -0x8000}));
}

TEST_F(TrackPartsTest, RotationOrderAndMirroredTurn) {
  struct Case {
    u16 mirror;
    std::vector<s16> angles, expected;
  } cases[] = {
      {0, {0, 0, 0x4000}, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384}},
      {2, {0, 0, 0x4000}, {0, -16384, 0, 16384, 0, 0, 0, 0, 16384}},
      {0, {0x4000, 0, 0}, {16384, 0, 0, 0, 0, 16384, 0, -16384, 0}},
      {0, {0, 0x4000, 0}, {0, 0, -16384, 0, 16384, 0, 16384, 0, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    identity_frames();
    poke16(kRoot + OBJ_PART_CONTROL, c.mirror);
    track({0, 0, 0}, c.angles);
    go(kTrackPart);
    EXPECT_EQ(matrix_at(kPart + PART_MATRIX), c.expected) << c.angles[0] << " " << c.angles[1] << " " << c.angles[2];
    TearDown();
  }
}

// Track angles that turn all three axes, mirrored or not, on the root's and
// the parent part's frame with no zero, one or mirrored element (different
// from each other): every term of both passes, the current one with its
// factor and the next one with its own.
TEST_F(TrackPartsTest, BothPassesTurnedOnEveryAxisOnEitherFrame) {
  const fixture::part_pose_layout L = {kPart,
                                       kRoot,
                                       kParentPart,
                                       kCurrentFactor,
                                       PART_PARENT,
                                       kRootIdx,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       sine_table::kSineTable,
                                       PART_POS,
                                       PART_MATRIX};
  const float next = 5.0f / 65536.0f;
  bool on_root = false, mirrored = false;
  const auto start = [&] {
    SetUp();
    pokef(kNextFactor, next);
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    const auto& o = fixture::kTrackOffset;
    track({o[0], o[1], o[2]}, {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]});
  };
  const auto run = [&] {
    go(kTrackPart);
    // The next frame's pass, checked here with its own factor.
    on_root = s16(peek16(kPart + PART_PARENT)) == kRootIdx;
    mirrored = (peek16(kRoot + OBJ_PART_CONTROL) & 2) != 0;
    const auto want =
        fixture::expected_part_pose(mirrored, on_root ? fixture::kFrameB : fixture::kFrameA,
                                    fixture::words3(on_root ? kRoot + OBJ_WORLD_POS : kParentPart + PART_POS), next);
    EXPECT_EQ(fixture::words3(kPart + JOINTED_NEXT_POS), want.pos) << on_root << mirrored;
    EXPECT_EQ(fixture::get_q14(kPart + JOINTED_NEXT_MATRIX), want.matrix) << on_root << mirrored;
    return true;
  };
  fixture::check_part_pose(L, start, run, [this] { TearDown(); });
}

TEST_F(TrackPartsTest, NextFrameIsClampedToTheLastOne) {
  struct Case {
    s16 frame;
    std::vector<s32> asked;
  } cases[] = {{3, {4, 3}}, {8, {9, 8}}, {9, {9, 9}}, {10, {9, 10}}, {-5, {-4, -5}}};
  for (const Case& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_TRACK_FRAME, u16(c.frame));
    go(kTrackPart);
    EXPECT_EQ(frames, c.asked) << c.frame;
    TearDown();
  }
}

TEST_F(TrackPartsTest, RootStates) {
  struct Case {
    s16 state;
    u16 mirror;
    bool reset, opened;
    u32 index;
  } cases[] = {{0, 0, true, false, 0},
               {1, 0, false, true, 5},
               {1, 2, false, true, 6},
               {2, 2, false, false, 0},
               {-1, 0, false, false, 0}};
  for (const Case& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.state));
    poke16(kRoot + OBJ_PART_CONTROL, c.mirror);
    poke16(kPart + PART_NO, 5);
    poke16(kPart + PART_TRACK_MIRROR, 6);
    for (u32 at : {u32(PART_OFFSET), u32(PART_POS), u32(JOINTED_NEXT_POS)})
      for (u32 i = 0; i < 3; ++i) poke32(kPart + at + 4 * i, 0x77777777u);
    for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, 0x0123);
    matrix(kPart + JOINTED_NEXT_MATRIX, kQuarterZ);
    go(kTrackPart);
    if (c.reset) {
      EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, 0, 0}));
      EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{0, 0, 0}));
      EXPECT_EQ(matrix_at(kPart + PART_MATRIX), kIdentity);
      EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>(3, 0x0123)));
      EXPECT_EQ(words(kPart + JOINTED_NEXT_POS), (std::vector<s32>(3, 0x77777777)));
      EXPECT_EQ(matrix_at(kPart + JOINTED_NEXT_MATRIX), kQuarterZ);
      EXPECT_TRUE(calls().empty());
    } else {
      EXPECT_EQ(count(prog::kTrackEval), 2) << c.state;
    }
    ASSERT_EQ(count(prog::kTrackOpen), c.opened ? 1 : 0) << c.state;
    if (c.opened) {
      const auto o = calls_of(prog::kTrackOpen)[0];
      EXPECT_EQ(o.a[0], kBank);
      EXPECT_EQ(o.a[1], c.index);
      EXPECT_EQ(o.a[2], kPart + PART_TRACK_STATE);
      EXPECT_EQ(o.a[3], kStackTop - 128 + 16);
      EXPECT_EQ(calls()[0].addr, prog::kTrackOpen);
    }
    TearDown();
  }
}

TEST_F(TrackPartsTest, DrawLimitAndRelease) {
  for (auto [model, drawn] : {std::pair{127, false}, {128, true}, {-1, false}}) {
    SetUp();
    identity_frames();
    poke16(kPart + PART_MODEL, u16(model));
    go(kTrackPart);
    EXPECT_EQ(count(prog::kModelPacket), drawn ? 1 : 0) << model;
    EXPECT_EQ(count(kMovementSound), drawn ? 1 : 0) << model;
    EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{1000, 2000, 3000})) << model;
    TearDown();
  }
  SetUp();
  identity_frames();
  poke16(kPart + PART_PARENT, u16(kParentIdx));
  poke16(kParentPart + object_pool::REC_FLAGS, 0x8000);
  poke32(kPart + PART_POS, 0x5A5A5A5Au);
  go(kTrackPart);
  EXPECT_EQ(peek16(kPart + object_pool::REC_FLAGS), 0x8000u);
  EXPECT_EQ(peek32(kPart + PART_POS), 0x5A5A5A5Au);
  EXPECT_TRUE(calls().empty());
}

// The draw's return is 0x800E786C and the sound's 0x800E7878: one word and
// the sound's jal pair between the two calls, and nine words from the
// sound's return to the end of the range (0x800E7898), the return's pair
// among them.
TEST_F(TrackPartsTest, TheDrawAndSoundTakeTheWordsAfterTheirReturns) {
  identity_frames();
  poke16(kPart + PART_MODEL, 128);
  s32 at_draw = 0, at_sound = 0;
  stub(prog::kModelPacket, [&](u32) { at_draw = kq_budget; });
  stub(kMovementSound, [&](u32) { at_sound = kq_budget; });
  go(kTrackPart);
  EXPECT_EQ(at_draw - at_sound, 1 + 4);
  EXPECT_EQ(at_sound - kq_budget, 9 - 2);
}

}  // namespace
