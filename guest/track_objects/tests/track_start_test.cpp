// The start pass after the track opening: scale, heading alignment, landing
// height and turn step; the tip pass with the end-point correction; the
// companion record and its baked trail.
#include <gtest/gtest.h>

#include "guest/track_objects/tests/track_test.h"

using namespace track_test;

namespace {
class TrackStartTest : public TrackTest {
 protected:
  void start(u32 mode) { poke32(rec + OBJ_STATE_FLAGS, MW_START | mode); }
};
}  // namespace

TEST_F(TrackStartTest, ScaleComesFromTheThreeHalfwords) {
  start(MW_SCALE);
  poke16(rec + OR_TARGET, 2);
  poke16(rec + OR_TARGET + 2, 0xFFFF);
  poke16(rec + OR_TARGET + 4, 0);
  run_track();
  EXPECT_EQ(peek32(rec + OR_TRACK_SCALE), f32(1.0f));
  EXPECT_EQ(peek32(rec + OR_TRACK_SCALE + 4), f32(-0.5f));
  EXPECT_EQ(peek32(rec + OR_TRACK_SCALE + 8), f32(0.0f));
}

TEST_F(TrackStartTest, HeadingAlignmentTurnsTheLocalYaw) {
  struct Case {
    vec3 first;  // position of track frame 1
    bool mirror;
    float answer;
    bool called;
    float y, x;  // arctangent arguments
    u16 yaw;
  } cases[] = {
      {{30, 5, 40}, false, 100.0f, true, -30.0f, -40.0f, u16(0x1E00 - 100)},
      {{30, 5, 40}, true, 100.0f, true, 30.0f, -40.0f, u16(0x1E00 - 100)},
      // At or above the threshold: bit 31 set, low 16 bits of trunc(v - T).
      {{-7, 0, 0}, false, 40000.0f, true, 7.0f, 0.0f, u16(0x1E00 - 7232)},
      {{0, 9, 0}, false, 100.0f, false, 0, 0, 0x1000},
  };
  for (const auto& c : cases) {
    SetUp();
    frame_count = 1;  // no evaluation after the start
    start(MW_HEADING);
    poke16(rec + OBJ_DRAW_FLAGS, c.mirror ? 0x2000 : 0);
    frames[1] = {c.first, {0, 0, 0}};
    arctan_answers = {c.answer};
    poke16(rec + OBJ_LOCAL_ANGLES + 2, 0x1000);
    poke8(rec + OR_HEADING, 0x10);
    poke16(rec + OBJ_WORLD_ANGLES + 2, 0x0200);
    run_track();
    ASSERT_EQ(evals.size(), 1u);
    EXPECT_EQ(evals[0], 1);
    ASSERT_EQ(arctan_args.size(), c.called ? 2u : 1u);  // the last one is the local conversion
    if (c.called) {
      EXPECT_EQ(arctan_args[0].first, c.y);
      EXPECT_EQ(arctan_args[0].second, c.x);
    }
    // The yaw goes to the start matrix (quarter turns only in the stub), so
    // read it from the first rebuild.
    ASSERT_FALSE(rotations.empty());
    EXPECT_EQ(rotations[0].first[1], c.yaw);
    TearDown();
  }
}

TEST_F(TrackStartTest, LandingHeightIsFixedAtTheStart) {
  struct Case {
    u32 mode;
    u16 extra, flags2;
    s32 ref;
    s32 height;
    bool landing;
  } cases[] = {
      {0, 0x20, 0x20, 500, 300, true},
      {0, 0x20, 0x20, 200, 1, true},  // a height of 0 is kept as 1
      {MW_HEADING, 0x20, 0, 500, 0, false},
      {MW_HEADING, 0, 0x20, 500, 300, true},
      {0, 0, 0x20, 500, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    frame_count = 1;
    start(c.mode);
    poke16(rec + OR_EXTRA_MODE, c.extra);
    poke16(rec + OBJ_DRAW_FLAGS, c.flags2);
    poke32(rec + OBJ_ALT_HEIGHT, u32(c.ref));
    poke32(rec + OBJ_WORLD_POS + 4, 300);
    poke32(rec + OBJ_LOCAL_POS + 4, 100);
    run_track();
    EXPECT_EQ(s32(peek32(rec + OR_HEIGHT_OFFSET)), c.height) << c.mode << " " << c.extra;
    EXPECT_EQ((peek16(rec + OBJ_PART_CONTROL) & RF_LANDING) != 0, c.landing);
    TearDown();
  }
}

TEST_F(TrackStartTest, TurnStepSpreadsTheShorterWayOverTheRun) {
  struct Case {
    u16 target, yaw;
    s16 count, step;
  } cases[] = {
      {0x0100, 0xFF00, 5, 128}, {0x0000, 0x0007, 3, -3}, {0x0010, 0, 1, 16}, {0x0010, 0, 0, 16}, {0x8000, 0, 2, -32768},
  };
  for (const auto& c : cases) {
    SetUp();
    frame_count = c.count;
    start(MW_TURN);
    poke16(rec + OR_TARGET_YAW, c.target);
    poke16(rec + OBJ_LOCAL_ANGLES + 2, c.yaw);
    run_track();
    EXPECT_EQ(h(OR_TURN_STEP), c.step) << c.target << " " << c.yaw;
    TearDown();
  }
}

TEST_F(TrackStartTest, EndPointCorrectionSpreadsTheRestOverTheLinks) {
  frame_count = 4;  // three links
  start(MW_END_POINT);
  set3(rec + OBJ_LOCAL_POS, {1000, 2000, 3000});
  for (s32 k = 1; k <= 3; ++k) frames[k] = {{10, 0, 0}, {0, 0, 0}};
  set3(rec + OR_TARGET, {1040, 1990, 3000 + 300000});
  run_track();
  EXPECT_EQ(evals, (std::vector<s32>{1, 2, 3, 1}));
  EXPECT_EQ(h(OR_POS_STEP), 3);
  EXPECT_EQ(h(OR_POS_STEP + 2), -3);
  EXPECT_EQ(h(OR_POS_STEP + 4), -31072);  // 100000 keeps its low 16 bits
}

TEST_F(TrackStartTest, TipPassMirrorsAndTurnsByTheStartMatrix) {
  struct Case {
    s16 count;
    std::vector<s32> evals;
  } cases[] = {{0, {1}}, {2, {1, 1}}, {1, {1}}};
  for (const auto& c : cases) {
    SetUp();
    frame_count = c.count;
    start(MW_END_POINT);
    poke16(rec + OBJ_DRAW_FLAGS, 0x2000);
    poke16(rec + OBJ_LOCAL_ANGLES + 2, 0x4000);  // row 0 of the start matrix = (0, 0, -1)
    set3(rec + OBJ_LOCAL_POS, {500, 600, 700});
    set3(rec + OR_TARGET, {500, 600, 700});
    frames[1] = {{100, 0, 0}, {0, 0, 0}};
    run_track();
    // The tip lies along minus row 0: +100 in z.
    EXPECT_EQ(h(OR_POS_STEP), 0);
    EXPECT_EQ(h(OR_POS_STEP + 2), 0);
    EXPECT_EQ(h(OR_POS_STEP + 4), -100);
    // Frame 1 is past the end of a track of 0 or 1 frames: only the tip pass.
    EXPECT_EQ(evals, c.evals) << c.count;
    TearDown();
  }
}

TEST_F(TrackStartTest, TrailIsBakedIntoANewCompanion) {
  const u32 b = pool_record(11);
  fill(b, kPoolRecordSize, 0xA5);
  frame_count = 4;
  start(MW_TRAIL);
  poke16(rec + OBJ_TRACK_FRAME, 2);
  set3(rec + OBJ_LOCAL_POS, {1000, 2000, 3000});
  set_ang3(rec + OBJ_LOCAL_ANGLES, {0x0001, 0x0002, 0x0003});
  for (s32 k = 1; k <= 3; ++k) frames[k] = {{10 * k, 0, -k}, {0, 0, 0}};
  arctan_answers = {11, 22, 33, 44};
  run_track();
  EXPECT_EQ(h(OR_COMPANION), 11);
  EXPECT_EQ(peek32(b + REC_HANDLER), kEmptyHandler);
  EXPECT_EQ(peek16(b + REC_FLAGS), 0);
  EXPECT_EQ(s16(peek16(b + REC_KIND)), 15);
  EXPECT_EQ(s16(peek16(b + REC_INDEX)), 11);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(peek16(b + OR_BLINK + 2 * i), 0);
  EXPECT_EQ(peek32(b + 4), 0xA5A5A5A5u);  // list links are the allocator's
  EXPECT_EQ(get3(trail_pos(b, 0)), (vec3{1000, 2000, 3000}));
  EXPECT_EQ(get_ang3(trail_angles(b, 0)), (ang3{1, 2, 3}));
  EXPECT_EQ(get3(trail_pos(b, 1)), (vec3{1010, 2000, 2999}));
  EXPECT_EQ(get3(trail_pos(b, 2)), (vec3{1030, 2000, 2997}));
  EXPECT_EQ(get3(trail_pos(b, 3)), (vec3{1060, 2000, 2994}));
  // Angles of each point from the running matrix (identity: pure yaw).
  EXPECT_EQ(get_ang3(trail_angles(b, 1)), (ang3{0, 11, 0}));
  EXPECT_EQ(get_ang3(trail_angles(b, 3)), (ang3{0, 33, 0}));
  EXPECT_EQ(peek32(trail_pos(b, 4)), 0xA5A5A5A5u);
  EXPECT_EQ(peek16(trail_angles(b, 4)), 0xA5A5u);
  // Trail mode: frame 2 stands and takes point 2; the track is not evaluated.
  EXPECT_EQ(evals, (std::vector<s32>{1, 2, 3}));
  EXPECT_EQ(h(OBJ_TRACK_FRAME), 2);
  EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{1030, 2000, 2997}));
  EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{0, 22, 0}));
}

TEST_F(TrackStartTest, TrailLengthAndCompanionCases) {
  struct Case {
    s16 count;
    s16 companion;  // before
    u32 take;       // allocator's answer
    int links;
    s16 companion_after;
  } cases[] = {
      {0, -1, 11, 0, 11}, {1, -1, 11, 0, 11}, {2, -1, 11, 1, 11}, {21, -1, 11, 20, 11},
      {30, -1, 11, 20, 11}, {30, 12, 11, 0, 12}, {30, -1, 0xFFFFFFFFu, 0, -1}, {30, -1, 0x0000FFFFu, 0, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kAlloc, c.take);
    frame_count = c.count;
    start(MW_TRAIL);
    poke16(rec + OR_COMPANION, u16(c.companion));
    fill(pool_record(12), 16, 0x5A);
    run_track();
    EXPECT_EQ(int(evals.size()), c.links) << c.count;
    EXPECT_EQ(h(OR_COMPANION), c.companion_after);
    EXPECT_EQ(count(kAlloc), c.companion >= 0 ? 0 : 1);
    EXPECT_EQ(peek32(pool_record(12)), 0x5A5A5A5Au);  // an existing companion is not touched
    if (c.companion_after == 11) {
      EXPECT_EQ(s16(peek16(pool_record(11) + REC_KIND)), 15);
    }
    TearDown();
  }
}

TEST_F(TrackStartTest, MirroredLinkKeepsTheTurnStepUnmirrored) {
  frame_count = 4;  // turn step (0x30) / 3 = 16
  start(MW_TRAIL | MW_TURN);
  poke16(rec + OBJ_DRAW_FLAGS, 0x2000);
  poke16(rec + OR_TARGET_YAW, 0x30);
  set3(rec + OBJ_LOCAL_POS, {0, 0, 0});
  frames[1] = {{100, 5, 7}, {0x0100, 0x0200, 0x0300}};
  run_track();
  const u32 b = pool_record(11);
  EXPECT_EQ(get3(trail_pos(b, 1)), (vec3{-100, 5, 7}));
  ASSERT_GE(rotations.size(), 2u);
  EXPECT_EQ(rotations[1].first, (ang3{0x0100, 0xFE10, 0xFD00}));
}
