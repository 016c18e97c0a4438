// The sounding part: reset, no track or model gate (posed all the same), the
// draw only for a model of 128 or more, the mirror on every evaluating run,
// the movement sound 0xB3 at the part outside the pause, its own scale.
#include "guest/emitting_parts/tests/emitting_test.h"
#include "guest/sounding_attached_parts/sounding_attached_parts.h"
#include "guest/testing/part_pose_checks.h"

using namespace emitting_test;
using namespace sounding_attached_parts;

namespace {

class SoundingPartTest : public EmittingTest {
 protected:
  void SetUp() override {
    EmittingTest::SetUp();
    // The owner's and the parent's frames with no zero, one or mirrored
    // element (the fixture's default), a scale that is no power of two.
    stub(kMovementSoundB3);
    pokef(kSoundingScale, fixture::kPartScale);
    // The other parts' scale words, which this routine must not read, each
    // differ from its own.
    for (int b = 0; b < 3; ++b) pokef(kBlocks[b], float(7 + 2 * b) / 65536.0f);
  }
};

TEST_F(SoundingPartTest, PosedWhateverTheTrackAndModel) {
  struct Case {
    const char* what;
    s16 command;
    u16 format;
    s16 model;
    bool paused, mirrored;
    bool evaluated, drawn, sound;
  } cases[] = {
      {"reset", 0, 1, 200, false, false, false, false, false},
      {"no open track", 2, 0, 200, false, false, true, true, true},
      {"model 127", 2, 1, 127, false, false, true, false, true},
      {"model 128", 2, 1, 128, false, false, true, true, true},
      {"paused", 2, 1, 200, true, false, true, true, false},
      {"mirrored play", 2, 1, 200, false, true, true, true, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, u16(c.command));
    poke16(kOwner + OBJ_PART_CONTROL, c.mirrored ? 2 : 0);
    poke16(kPart + PART_TRACK_STATE, c.format);
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(prog::kPause, c.paused ? 1 : 0);
    set3(kParent + PART_POS, {100, 200, 300});
    set3(kPart + PART_POS, {9, 9, 9});
    track_offset = {1, 2, 3};
    track_angles = {0, 0x10, 0x20};
    run_part(kSoundingPart);
    EXPECT_EQ(count(kTrackEval), c.evaluated ? 1 : 0) << c.what;
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
    if (c.command == 0) {
      EXPECT_EQ(get3(kPart + PART_POS), (vec3{0, 0, 0}));
      EXPECT_EQ(get9(kPart + PART_MATRIX), kIdentity);
    } else {
      // The track's offset (x negated when mirrored) on the parent's frame.
      const vec3 want =
          fixture::part_position({c.mirrored ? -1 : 1, 2, 3}, fixture::kFrameA, {100, 200, 300}, fixture::kPartScale);
      EXPECT_EQ(get3(kPart + PART_POS), want) << c.what;
      EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 2)), c.mirrored ? -0x10 : 0x10);
      EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 4)), c.mirrored ? -0x20 : 0x20);
    }
    const auto snd = calls_of(kMovementSoundB3);
    ASSERT_EQ(snd.size(), c.sound ? 1u : 0u) << c.what;
    if (c.sound) {
      EXPECT_EQ(snd[0].a[0], kOwner + 24);
      EXPECT_EQ(snd[0].a[1], kPart + PART_POS);
    }
    EXPECT_EQ(count(kMovementSound), 0);
    EXPECT_TRUE(emits.empty());
    TearDown();
  }
}

// The pose on the owner's frame or the parent part's, mirrored or not, in
// frames with no zero, one or mirrored element and a scale that is no power
// of two: every term of the pose shows; s0-s2 come back as they were.
TEST_F(SoundingPartTest, ThePoseTurnedOnEveryAxisOnTheOwnerOrTheParent) {
  const fixture::part_pose_layout L = {kPart,       kOwner,           kParent,       kSoundingScale,   PART_PARENT,
                                       11,          OBJ_PART_CONTROL, OBJ_WORLD_POS, OBJ_WORLD_MATRIX, PART_POS,
                                       PART_MATRIX, prog::kSineTable, PART_POS,      PART_MATRIX};
  const auto start = [this] {
    SetUp();
    set3(kOwner + OBJ_WORLD_POS, kOwnerAt);
    set3(kParent + PART_POS, kParentAt);
    track_offset = fixture::kTrackOffset;
    track_angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
  };
  const auto go = [this] {
    g::r(g::A0, kPart);
    g::r(g::S0, 0x50);
    g::r(g::S1, 0x51);
    g::r(g::S2, 0x52);
    if (!run(kSoundingPart)) return false;
    EXPECT_EQ(g::r(g::S0), 0x50u);
    EXPECT_EQ(g::r(g::S1), 0x51u);
    EXPECT_EQ(g::r(g::S2), 0x52u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(draws.size(), 1u);
    return true;
  };
  fixture::check_part_pose(L, start, go, [this] { TearDown(); });
}

TEST_F(SoundingPartTest, OpenAndScale) {
  struct Case {
    bool mirrored;
    u32 track;
  } cases[] = {{false, 5}, {true, 6}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, 1);
    poke16(kOwner + OBJ_PART_CONTROL, c.mirrored ? 2 : 0);
    pokef(kSoundingScale, 5.0f / 16384);
    track_offset = {0, 5, 0};
    run_part(kSoundingPart);
    const auto opens = calls_of(kTrackOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].a[1], c.track);
    // (0, 5, 0) on the parent's frame with the scale 5 / 16384: row 1
    // (2003, 11003, -7001) x 25 / 16384 = (3.06, 16.79, -10.68), plus the
    // parent's (-3011, 25013, -9001), truncated.
    EXPECT_EQ(get3(kPart + PART_POS), (vec3{-3007, 25029, -9011}));
    TearDown();
  }
}

// What one call takes on each road, step by step: the frame (sp, ra and
// s0-s2 kept) with the part into s0, 8; the owner and the parent, 5; the flag
// merge, 14; the command test, 5; the reset, 18; the open's track choice and
// four arguments, 14; the evaluation's four arguments, 7; the mirror test, 4,
// or 14 with the three negations; the parent's pose chosen, 8; the position
// on the parent's frame, 122; the sines, 28, and the matrix compose, 100;
// the model test, 4; the draw's three arguments, 3; the pause test, 3; the
// sound's two arguments, 2; the four reloads and sp at the return, 5. Each
// call's jal pair and the return's pair come on top, and the 3 cycles beyond
// its instruction of each product the call declares.
TEST_F(SoundingPartTest, EachRoadTakesItsSteps) {
  constexpr int kEntry = 8 + 5 + 14, kClose = 5 + 2, kPose = 4 + 8 + 122 + 28 + 100;
  struct Case {
    const char* what;
    u16 owner_flags;
    s16 command, model;
    bool paused, mirrored;
    int instructions, calls;
  } cases[] = {
      {"released", 0x8000, 2, 200, false, false, kEntry + kClose, 0},
      {"reset", 0, 0, 200, false, false, kEntry + 5 + 18 + kClose, 0},
      {"play", 0, 2, 200, false, false, kEntry + 5 + 7 + 2 + kPose + 4 + 3 + 2 + 3 + 2 + 2 + kClose, 3},
      {"open, mirrored", 0, 1, 200, false, true,
       kEntry + 5 + 14 + 2 + 7 + 2 + kPose + 10 + 4 + 3 + 2 + 3 + 2 + 2 + kClose, 4},
      {"model 127", 0, 2, 127, false, false, kEntry + 5 + 7 + 2 + kPose + 4 + 3 + 2 + 2 + kClose, 2},
      {"paused", 0, 2, 200, true, false, kEntry + 5 + 7 + 2 + kPose + 4 + 3 + 2 + 3 + kClose, 2},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + REC_FLAGS, c.owner_flags);
    poke16(kOwner + OBJ_FRAME_STATE, u16(c.command));
    poke16(kOwner + OBJ_PART_CONTROL, c.mirrored ? 2 : 0);
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(prog::kPause, c.paused ? 1 : 0);
    g::r(g::A0, kPart);
    const u32 products = kq_n_mults;
    const s32 took = spent(kSoundingPart);
    EXPECT_EQ(took, cost(c.instructions, c.calls) + 3 * s32(kq_n_mults - products)) << c.what;
    TearDown();
  }
}

}  // namespace
