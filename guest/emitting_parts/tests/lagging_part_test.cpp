// The lagging part: drawn with the pose of its previous drawing run (its own
// pose at the first), the copy refreshed after the draw also while paused and
// left alone by a reset, the sound and emitter at the copy, the gate that
// ends the run, and its own constants.
#include "guest/emitting_parts/tests/emitting_test.h"

using namespace emitting_test;

namespace {

class LaggingPartTest : public EmittingTest {};

TEST_F(LaggingPartTest, DrawnOneRunLate) {
  identity_frames();
  struct Run {
    s16 command;
    s32 offset_x;
    bool paused;
    s32 drawn_x;  // -1: no draw
    s32 copy_x;
  } runs[] = {
      {2, 10, false, 10, 10},  // first run: its own pose
      {2, 20, false, 10, 20},  // then the previous run's
      {0, 30, false, -1, 20},  // a reset leaves the copy
      {2, 40, true, 20, 40},   // paused: drawn and copied
      {2, 50, false, 40, 50},
  };
  poke16(kPart + LAG_STARTED, 0);
  for (const auto& r : runs) {
    poke16(kOwner + OBJ_FRAME_STATE, u16(r.command));
    poke16(prog::kPause, r.paused ? 1 : 0);
    track_offset = {r.offset_x, 0, 0};
    draws.clear();
    run_part(kLaggingPart);
    ASSERT_EQ(draws.size(), r.drawn_x < 0 ? 0u : 1u) << r.offset_x;
    if (r.drawn_x >= 0) {
      EXPECT_EQ(draws[0].pos_addr, kPart + LAG_DRAWN_POSITION);
      EXPECT_EQ(draws[0].mat_addr, kPart + LAG_DRAWN_MATRIX);
      EXPECT_EQ(draws[0].pos[0], r.drawn_x) << r.offset_x;
      EXPECT_EQ(draws[0].mat, kIdentity);
    }
    EXPECT_EQ(g::rds32(kPart + LAG_DRAWN_POSITION), r.copy_x) << r.offset_x;
    EXPECT_EQ(peek16(kPart + LAG_STARTED), 1u);
  }
  // The matrix copy follows the computed matrix.
  set9(kParent + PART_MATRIX, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
  run_part(kLaggingPart);
  EXPECT_EQ(get9(kPart + LAG_DRAWN_MATRIX), get9(kPart + PART_MATRIX));
  EXPECT_EQ(get9(kPart + LAG_DRAWN_MATRIX), (mat9{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000}));
}

TEST_F(LaggingPartTest, StartedFlagAndAResetBeforeTheFirstDraw) {
  // A stored pose counts as stored once +14 is non-zero, whatever its value.
  poke16(kPart + LAG_STARTED, 0xFFFF);
  set3(kPart + LAG_DRAWN_POSITION, {77, 88, 99});
  track_offset = {10, 0, 0};
  run_part(kLaggingPart);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].pos, (vec3{77, 88, 99}));
  EXPECT_EQ(peek16(kPart + LAG_STARTED), 0xFFFFu);
}

TEST_F(LaggingPartTest, SoundAndEmitterAtTheCopy) {
  struct Case {
    u16 flags;
    bool emits;
    u32 strength;
  } cases[] = {{0x0000, true, 0}, {0x0800, true, 1234}, {0x0400, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    identity_frames();
    poke16(kOwner + OBJ_DRAW_FLAGS, c.flags);
    poke32(kOwner + OBJ_MOVED, 1234);
    poke16(kOwner + OBJ_TRACK_SELECT, 260);
    poke16(kOwner + OBJ_TRACK_FRAME, 44);
    track_offset = {5, 6, 7};
    run_part(kLaggingPart);
    const auto snd = calls_of(kMovementSoundByPlayer);
    ASSERT_EQ(snd.size(), 1u);
    EXPECT_EQ(snd[0].a[0], kOwner + 24);
    EXPECT_EQ(snd[0].a[1], kPart + LAG_DRAWN_POSITION);
    ASSERT_EQ(emits.size(), c.emits ? 1u : 0u);
    if (c.emits) {
      EXPECT_EQ(emits[0].point_addr, kPart + LAG_DRAWN_POSITION);
      EXPECT_EQ(emits[0].point, (vec3{5, 6, 7}));
      EXPECT_EQ(emits[0].strength, c.strength);
    }
    EXPECT_EQ(count(kMovementSound), 0);
    EXPECT_EQ(count(kPairedSpawn), 0);
    TearDown();
  }
}

TEST_F(LaggingPartTest, ItsOwnConstants) {
  identity_frames();
  pokef(kLaggingConsts, 1.0f / 4096);
  pokef(conversion(kLaggingConsts, 1), 3.0f);
  set9(kParent + PART_MATRIX, {3, 4, 5, 0, 0, 0x4000, 6, 7, 8});
  track_offset = {1, 0, 0};
  atan_results = {10.0f};
  run_part(kLaggingPart);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(get3(kPart + PART_POS), (vec3{0, 0, 0}));  // 1 x (3 / 4096) + 0 truncates to 0
  ASSERT_EQ(emits.size(), 1u);
  EXPECT_EQ(emits[0].angles, (ang3{0x4000, 0, 30}));
}

// Track angles that turn all three axes on frames with no zero, one or
// mirrored element, mirrored or not, on the owner's or the parent part's
// frame, and this member's own constants (the other members' differ): the
// drawn pose, the arctangents and the emitter's angles.
TEST_F(LaggingPartTest, EveryTermOnTheOwnersOrTheParentsFrame) { check_every_term(kLaggingPart, 2, false); }

}  // namespace
