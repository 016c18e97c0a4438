// The running pass: evaluation of one or two frames into the local pose,
// the end of the track, hold and peer-driven objects, the fall to a landing
// height, trail mode, and the local angles taken back from the matrix.
#include <gtest/gtest.h>

#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"
#include "guest/track_objects/tests/track_test.h"

using namespace track_test;

namespace {
class TrackRunningTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    open_track(10);
  }
};
}  // namespace

TEST_F(TrackRunningTest, FramesAreEvaluatedUntilTheEnd) {
  struct Case {
    s16 frame;  // before the frame step
    u16 flags;
    u32 mode;
    s16 status_before;  // not used by the routine: it sets the status itself
    std::vector<s32> evals;
    s16 frame_after;
    s32 x;  // local x afterwards (each frame moves +1 x; Q2 doubles)
  } cases[] = {
      {2, 0, 0, 0, {3}, 3, 101}, {6, PARTC_TWO_FRAMES, 0, 0, {7, 8}, 8, 103}, {8, PARTC_TWO_FRAMES, 0, 0, {9}, 9, 101},
      {9, 0, 0, 0, {}, 9, 100},  {4, PARTC_HOLD, 0, 0, {}, 4, 100},           {4, 0, OBJF_LINK_FED, 0, {}, 4, 100},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRunQ2, f32(2.0f / 16384));
    for (s32 f = 0; f < 12; ++f) frames[f] = {{1, 0, 0}, {0, 0, 0}};
    poke16(rec + OBJ_TRACK_FRAME, u16(c.frame));
    poke16(rec + OBJ_PART_CONTROL, c.flags);
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    set3(rec + OBJ_LOCAL_POS, {100, 0, 0});
    run_track();
    EXPECT_EQ(evals, c.evals) << c.frame << " " << c.flags;
    EXPECT_EQ(h(OBJ_TRACK_FRAME), c.frame_after);
    EXPECT_EQ(s32(peek32(rec + OBJ_LOCAL_POS)), c.x);
    // Without an evaluation the matrix is rebuilt from the angles.
    EXPECT_EQ(count(kRotYXZ) > int(c.evals.size()), c.evals.empty());
    TearDown();
  }
}

TEST_F(TrackRunningTest, HeldObjectIsEvaluatedInItsStartCall) {
  poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION);
  poke16(rec + OBJ_PART_CONTROL, PARTC_HOLD);
  run_track();
  EXPECT_EQ(evals, std::vector<s32>{1});
  EXPECT_EQ(h(OBJ_FRAME_STATE), 1);
}

TEST_F(TrackRunningTest, DisplacementIsTurnedByTheLocalMatrix) {
  poke16(rec + OBJ_TRACK_FRAME, 2);
  put_matrix(rec + OBJ_LOCAL_MATRIX, rot_yxz(0, 0x4000, 0));  // rows (0,0,-1) (0,1,0) (1,0,0)
  set3(rec + OBJ_LOCAL_POS, {100, 200, 300});
  poke32(rec + OBJ_TRACK_SCALE + 8, f32(2.0f));
  for (u32 i = 0; i < 3; ++i) poke16(rec + OBJ_POS_STEP + 2 * i, u16(s16(i == 1 ? -1 : 1)));
  frames[3] = {{5, 6, 7}, {0, 0x4000, 0}};
  arctan_answers = {77};
  run_track();
  // d = (5, 6, 14) times the matrix: (14, 6, -5), plus the point and the step.
  EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{115, 205, 296}));
  // Matrix := step x matrix; then the angles from it (pure yaw).
  EXPECT_EQ(get_matrix(rec + OBJ_LOCAL_MATRIX), mat_mul(rot_yxz(0, 0x4000, 0), rot_yxz(0, 0x4000, 0)));
  ASSERT_EQ(arctan_args.size(), 1u);
  EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{0, 77, 0}));
}

TEST_F(TrackRunningTest, FallAcceleratesAndEndsAtTheLandingHeight) {
  set3(rec + OBJ_LOCAL_POS, {10, 1100, 20});
  poke16(rec + OBJ_POS_STEP, 3);
  poke16(rec + OBJ_POS_STEP + 4, 0xFFFE);
  poke32(rec + OBJ_HEIGHT_OFFSET, 1000);
  poke16(rec + OBJ_TRACK_FRAME, 1);
  run_track();
  EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{13, 1066, 18}));
  EXPECT_EQ(h(OBJ_POS_STEP + 2), -34);
  EXPECT_EQ(peek32(rec + OBJ_HEIGHT_OFFSET), 1000u);
  run_track();
  EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{16, 1000, 16}));
  EXPECT_EQ(h(OBJ_POS_STEP + 2), 0);
  EXPECT_EQ(peek32(rec + OBJ_HEIGHT_OFFSET), 0u);
}

TEST_F(TrackRunningTest, TrailModeTakesOneTrailPoint) {
  struct Case {
    s16 frame, count, companion;
    s32 point;  // -1: pose unchanged
    s16 frame_after;
  } cases[] = {
      {0, 30, 11, 0, 0},  {25, 30, 11, 20, 25},
      {25, 10, 11, 9, 9}, {5, 0, 11, 0, -1},  // no track: frame -1, point 0 is taken
      {5, 30, -1, -1, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 b = pool_record(11);
    for (s32 k = 0; k <= 20; ++k) {
      set3(trail_pos(b, k), {1000 + k, 2000 + k, 3000 + k});
      set_ang3(trail_angles(b, k), {u16(k), u16(0x100 + k), u16(0x200 + k)});
    }
    open_track(c.count);
    poke32(rec + OBJ_STATE_FLAGS, TRACKF_TRAIL);
    poke16(rec + OBJ_TRACK_FRAME, u16(c.frame));
    poke16(rec + OBJ_COMPANION, u16(c.companion));
    set3(rec + OBJ_LOCAL_POS, {7, 8, 9});
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x4000, 0, 0});
    run_track();
    EXPECT_EQ(h(OBJ_TRACK_FRAME), c.frame_after) << c.frame << " " << c.count;
    const s32 k = c.point;
    const vec3 p = k < 0 ? vec3{7, 8, 9} : vec3{1000 + k, 2000 + k, 3000 + k};
    EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), p);
    const ang3 a = k < 0 ? ang3{0x4000, 0, 0} : ang3{u16(k), u16(0x100 + k), u16(0x200 + k)};
    EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), a);
    // The matrix is rebuilt from those angles; no evaluation, no conversion.
    ASSERT_FALSE(rotations.empty());
    EXPECT_EQ(rotations.back().first, a);
    EXPECT_TRUE(evals.empty());
    EXPECT_TRUE(arctan_args.empty());
    TearDown();
  }
}

TEST_F(TrackRunningTest, AnglesComeBackFromTheMatrix) {
  struct Case {
    mat3 m;
    std::vector<std::pair<float, float>> args;  // (y, x) of each arctangent
    ang3 angles;
  } cases[] = {
      // Pure yaw.
      {kIdentity, {{0.0f, 16384.0f}}, {0, 1, 0}},
      // Poles: row 1 along +z or -z.
      {{16384, 0, 0, 0, 0, 16384, 0, -16384, 0}, {{0.0f, 16384.0f}}, {0x4000, 0, 1}},
      {{0, 5, 0, 0, 0, -16384, 0, 16384, 0}, {{5.0f, 0.0f}}, {0xC000, 0, 1}},
      // m11 negative: general case; y from row 0 about row 1.
      {{16384, 0, 0, 0, -16384, 0, 0, 0, -16384},
       {{-0.0f, -16384.0f}, {0.0f, 16384.0f}, {-0.0f, -16384.0f}},
       {2, 3, 1}},
      // m12 non-zero with m10 = 0: general case too.
      {{16384, 0, 0, 0, 16384, 3, 0, 0, 16384}, {{-0.0f, 16384.0f}, {3.0f, 16384.0f}, {-0.0f, 16384.0f}}, {2, 3, 1}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_TRACK_FRAME, 2);  // frame 3: no motion, identity step
    put_matrix(rec + OBJ_LOCAL_MATRIX, c.m);
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x1111, 0x2222, 0x3333});
    poke16(rec + OBJ_LOCAL_ANGLES - 2, 0xBEEF);
    arctan_answers = {1, 2, 3};
    run_track();
    EXPECT_EQ(arctan_args, c.args);
    EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), c.angles);
    EXPECT_EQ(peek16(rec + OBJ_LOCAL_ANGLES - 2), 0xBEEF);
    TearDown();
  }
}

TEST_F(TrackRunningTest, AngleConversionKeepsTheLow16BitsAboveTheThreshold) {
  struct Case {
    float answer;
    u16 y;
  } cases[] = {{32767.0f, 0x7FFF}, {32768.0f, 0x0000}, {40000.0f, 7232}, {-16384.0f, 0xC000}};
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_TRACK_FRAME, 2);
    arctan_answers = {c.answer};
    run_track();
    EXPECT_EQ(peek16(rec + OBJ_LOCAL_ANGLES + 2), c.y) << c.answer;
    TearDown();
  }
}

// One link on a full local matrix (no zero, one or symmetric element), with
// a track frame that moves along all three axes and turns all three, each
// axis its own track scale, the first evaluation's factor not the second's,
// a turn step, mirrored or not: the displacement (x negated when mirrored)
// scaled per axis and truncated, as a row vector times the matrix times the
// factor, plus the point and the position step; the step rotation asked for
// with the angles (the second and third negated when mirrored, the turn
// step added to the second) and multiplied in front of the matrix; then the
// local angles turned back out of the new matrix through the local set.
TEST_F(TrackRunningTest, OneLinkOnAFullMatrix) {
  for (const bool mirror : {false, true}) {
    SetUp();
    poke32(kRunQ1, f32(3.0f / 65536));
    poke32(kRunQ2, f32(5.0f / 65536));
    const auto local_set = fixture::row_one_consts(2);
    fixture::put_row_one_consts(kLocalConv, local_set);
    poke16(rec + OBJ_TRACK_FRAME, 2);
    poke16(rec + OBJ_PART_CONTROL, mirror ? PARTC_MIRRORED : 0);
    fixture::put(rec + OBJ_LOCAL_MATRIX, fixture::kFrameA);
    set3(rec + OBJ_LOCAL_POS, {100, 200, 300});
    const float scale[3] = {1.5f, 2.75f, 0.375f};
    for (u32 i = 0; i < 3; ++i) poke32(rec + OBJ_TRACK_SCALE + 4 * i, f32(scale[i]));
    poke16(rec + OBJ_TURN_STEP, 0x0321);
    const s16 step[3] = {3, -4, 5};
    for (u32 i = 0; i < 3; ++i) poke16(rec + OBJ_POS_STEP + 2 * i, u16(step[i]));
    const auto off = fixture::kTrackOffset;
    frames[3] = {{off[0], off[1], off[2]},
                 {u16(fixture::kAngles[0]), u16(fixture::kAngles[1]), u16(fixture::kAngles[2])}};
    stub(kRotYXZ, [this](u32) {
      rotations.push_back({{u16(g::r(g::A0)), u16(g::r(g::A1)), u16(g::r(g::A2))}, g::r(g::A3)});
      fixture::put(g::r(g::A3), fixture::kFrameB);
    });
    arctan_answers.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
    run_track();
    SCOPED_TRACE(mirror ? "mirrored" : "plain");
    const std::array<s32, 3> d = {s32(float(mirror ? -off[0] : off[0]) * scale[0]), s32(float(off[1]) * scale[1]),
                                  s32(float(off[2]) * scale[2])};
    const auto w = fixture::part_position(d, fixture::kFrameA, {100, 200, 300}, 3.0f / 65536);
    EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{w[0] + 3, w[1] - 4, w[2] + 5}));
    ASSERT_EQ(rotations.size(), 1u);
    const s16 b = mirror ? s16(-fixture::kAngles[1]) : fixture::kAngles[1];
    const s16 c = mirror ? s16(-fixture::kAngles[2]) : fixture::kAngles[2];
    EXPECT_EQ(rotations[0].first, (ang3{u16(fixture::kAngles[0]), u16(b + 0x0321), u16(c)}));
    const auto m = fixture::q14_product(fixture::kFrameB, fixture::kFrameA);
    EXPECT_EQ(get_matrix(rec + OBJ_LOCAL_MATRIX), m);
    const auto want = fixture::row_one_angles(m, fixture::kAtanAnswers, local_set, false);
    EXPECT_EQ(fixture::asked(arctan_args), want.asked);
    EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{want.angles[0], want.angles[1], want.angles[2]}));
    TearDown();
  }
}

// The companion index on both sides of the pool's end: the pool's last
// record gives the trail point; an index past the pool, or below 0 other than
// -1, is no companion and the pose stays. The record past the pool would give
// a point too.
TEST_F(TrackRunningTest, TrailCompanionAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    for (s32 at : {399, 400}) {
      const u32 b = pool_record(at);
      for (s32 k = 0; k <= 20; ++k) set3(trail_pos(b, k), {1000 + k, 2000 + k, 3000 + k});
    }
    open_track(30);
    poke32(rec + OBJ_STATE_FLAGS, TRACKF_TRAIL);
    poke16(rec + OBJ_TRACK_FRAME, 5);
    poke16(rec + OBJ_COMPANION, u16(edge.index));
    set3(rec + OBJ_LOCAL_POS, {7, 8, 9});
    run_track();
    EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (edge.in_pool ? vec3{1005, 2005, 3005} : vec3{7, 8, 9})) << edge.index;
    TearDown();
  }
}
