// The start pass after the track opening: scale, heading alignment, landing
// height and turn step; the tip pass with the end-point correction; the
// companion record and its baked trail.
#include <gtest/gtest.h>

#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/world_angles.h"
#include "guest/track_objects/tests/track_test.h"

using namespace track_test;

namespace {
class TrackStartTest : public TrackTest {
 protected:
  void start(u32 mode) { poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION | mode); }
  // Two links on full matrices from (1000, 2000, 3000): a default scale of
  // 1.25, the factor at `own` 3/65536 and the other three factors decoys,
  // frames 1 and 2 moving along all three axes, the rotation builder
  // answering kFrameA for the start matrix and kFrameB for each link's step.
  void full_links(u32 own) {
    frame_count = 3;
    poke32(kDefaultScale, f32(1.25f));
    float decoy = 5.0f;
    for (u32 q : {kTipQ, kTrailQ, kRunQ1, kRunQ2}) {
      poke32(q, f32((q == own ? 3.0f : decoy) / 65536));
      if (q != own) decoy += 2.0f;
    }
    set3(rec + OBJ_LOCAL_POS, {1000, 2000, 3000});
    frames[1] = {{1237, -2081, 733}, {0x0100, 0x0200, 0x0300}};
    frames[2] = {{-911, 1409, -2203}, {0x0100, 0x0200, 0x0300}};
    stub(kRotYXZ, [this](u32) {
      rotations.push_back({{u16(g::r(g::A0)), u16(g::r(g::A1)), u16(g::r(g::A2))}, g::r(g::A3)});
      fixture::put(g::r(g::A3), rotations.size() == 1 ? fixture::kFrameA : fixture::kFrameB);
    });
  }
  // Link k of full_links from point p on the running matrix m: the frame's
  // displacement scaled and truncated, as a row vector times m times the
  // factor, plus p; m becomes the step rotation times itself.
  std::array<s32, 3> next_link(s32 k, fixture::q14_matrix& m, const std::array<s32, 3>& p) {
    const auto& f = frames[k].pos;
    const std::array<s32, 3> d = {s32(float(f[0]) * 1.25f), s32(float(f[1]) * 1.25f), s32(float(f[2]) * 1.25f)};
    const auto out = fixture::part_position(d, m, p, 3.0f / 65536);
    m = fixture::q14_product(fixture::kFrameB, m);
    return out;
  }
};
}  // namespace

TEST_F(TrackStartTest, ScaleComesFromTheThreeHalfwords) {
  start(TRACKF_SCALE);
  poke16(rec + TRACK_TARGET, 2);
  poke16(rec + TRACK_TARGET + 2, 0xFFFF);
  poke16(rec + TRACK_TARGET + 4, 0);
  run_track();
  EXPECT_EQ(peek32(rec + OBJ_TRACK_SCALE), f32(1.0f));
  EXPECT_EQ(peek32(rec + OBJ_TRACK_SCALE + 4), f32(-0.5f));
  EXPECT_EQ(peek32(rec + OBJ_TRACK_SCALE + 8), f32(0.0f));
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
    start(TRACKF_HEADING);
    poke16(rec + OBJ_DRAW_FLAGS, c.mirror ? 0x2000 : 0);
    frames[1] = {c.first, {0, 0, 0}};
    arctan_answers = {c.answer};
    poke16(rec + OBJ_LOCAL_ANGLES + 2, 0x1000);
    poke8(rec + TRACK_HEADING, 0x10);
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
      {TRACKF_HEADING, 0x20, 0, 500, 0, false},
      {TRACKF_HEADING, 0, 0x20, 500, 300, true},
      {0, 0, 0x20, 500, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    frame_count = 1;
    start(c.mode);
    poke16(rec + OBJ_EXTRA_MODE, c.extra);
    poke16(rec + OBJ_DRAW_FLAGS, c.flags2);
    poke32(rec + OBJ_ALT_HEIGHT, u32(c.ref));
    poke32(rec + OBJ_WORLD_POS + 4, 300);
    poke32(rec + OBJ_LOCAL_POS + 4, 100);
    run_track();
    EXPECT_EQ(s32(peek32(rec + OBJ_HEIGHT_OFFSET)), c.height) << c.mode << " " << c.extra;
    EXPECT_EQ((peek16(rec + OBJ_PART_CONTROL) & PARTC_LANDING) != 0, c.landing);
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
    start(TRACKF_TURN);
    poke16(rec + TRACK_TARGET_YAW, c.target);
    poke16(rec + OBJ_LOCAL_ANGLES + 2, c.yaw);
    run_track();
    EXPECT_EQ(h(OBJ_TURN_STEP), c.step) << c.target << " " << c.yaw;
    TearDown();
  }
}

TEST_F(TrackStartTest, EndPointCorrectionSpreadsTheRestOverTheLinks) {
  frame_count = 4;  // three links
  start(TRACKF_END_POINT);
  set3(rec + OBJ_LOCAL_POS, {1000, 2000, 3000});
  for (s32 k = 1; k <= 3; ++k) frames[k] = {{10, 0, 0}, {0, 0, 0}};
  set3(rec + TRACK_TARGET, {1040, 1990, 3000 + 300000});
  run_track();
  EXPECT_EQ(evals, (std::vector<s32>{1, 2, 3, 1}));
  EXPECT_EQ(h(OBJ_POS_STEP), 3);
  EXPECT_EQ(h(OBJ_POS_STEP + 2), -3);
  EXPECT_EQ(h(OBJ_POS_STEP + 4), -31072);  // 100000 keeps its low 16 bits
}

TEST_F(TrackStartTest, TipPassMirrorsAndTurnsByTheStartMatrix) {
  struct Case {
    s16 count;
    std::vector<s32> evals;
  } cases[] = {{0, {1}}, {2, {1, 1}}, {1, {1}}};
  for (const auto& c : cases) {
    SetUp();
    frame_count = c.count;
    start(TRACKF_END_POINT);
    poke16(rec + OBJ_DRAW_FLAGS, 0x2000);
    poke16(rec + OBJ_LOCAL_ANGLES + 2, 0x4000);  // row 0 of the start matrix = (0, 0, -1)
    set3(rec + OBJ_LOCAL_POS, {500, 600, 700});
    set3(rec + TRACK_TARGET, {500, 600, 700});
    frames[1] = {{100, 0, 0}, {0, 0, 0}};
    run_track();
    // The tip lies along minus row 0: +100 in z.
    EXPECT_EQ(h(OBJ_POS_STEP), 0);
    EXPECT_EQ(h(OBJ_POS_STEP + 2), 0);
    EXPECT_EQ(h(OBJ_POS_STEP + 4), -100);
    // Frame 1 is past the end of a track of 0 or 1 frames: only the tip pass.
    EXPECT_EQ(evals, c.evals) << c.count;
    TearDown();
  }
}

TEST_F(TrackStartTest, TrailIsBakedIntoANewCompanion) {
  const u32 b = pool_record(11);
  // The companion as the pool hands it out: an earlier object's leftovers
  // in every field but its links.
  fixture::stale_record(11);
  fixture::record_image want(11);
  frame_count = 4;
  start(TRACKF_TRAIL);
  poke16(rec + OBJ_TRACK_FRAME, 2);
  set3(rec + OBJ_LOCAL_POS, {1000, 2000, 3000});
  set_ang3(rec + OBJ_LOCAL_ANGLES, {0x0001, 0x0002, 0x0003});
  for (s32 k = 1; k <= 3; ++k) frames[k] = {{10 * k, 0, -k}, {0, 0, 0}};
  arctan_answers = {11, 22, 33, 44};
  run_track();
  EXPECT_EQ(h(OBJ_COMPANION), 11);
  // Every field the bake stores: the header, points 0-3 and their angles
  // (from the running matrix, identity: pure yaw); the points past the
  // trail's length keep their leftovers.
  want.w32(REC_HANDLER, kEmptyHandler).w16(REC_FLAGS, 0).w16(REC_KIND, 15).w16(REC_INDEX, 11);
  for (u32 i = 0; i < 4; ++i) want.w16(TRACK_BLINK + 2 * i, 0);
  const vec3 points[4] = {{1000, 2000, 3000}, {1010, 2000, 2999}, {1030, 2000, 2997}, {1060, 2000, 2994}};
  const ang3 angles[4] = {{1, 2, 3}, {0, 11, 0}, {0, 22, 0}, {0, 33, 0}};
  for (s32 k = 0; k < 4; ++k) {
    for (u32 i = 0; i < 3; ++i) {
      want.w32(trail_pos(b, k) - b + 4 * i, u32(points[k][i]));
      want.w16(trail_angles(b, k) - b + 2 * i, angles[k][i]);
    }
  }
  want.check();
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
      {0, -1, 11, 0, 11},   {1, -1, 11, 0, 11},  {2, -1, 11, 1, 11},           {21, -1, 11, 20, 11},
      {30, -1, 11, 20, 11}, {30, 12, 11, 0, 12}, {30, -1, 0xFFFFFFFFu, 0, -1}, {30, -1, 0x0000FFFFu, 0, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kAlloc, c.take);
    frame_count = c.count;
    start(TRACKF_TRAIL);
    poke16(rec + OBJ_COMPANION, u16(c.companion));
    fill(pool_record(12), 16, 0x5A);
    set3(rec + OBJ_LOCAL_POS, {1000, 2000, 3000});
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x0001, 0x0002, 0x0003});
    fixture::stale_record(11);
    fixture::record_image want(11);
    run_track();
    EXPECT_EQ(int(evals.size()), c.links) << c.count;
    EXPECT_EQ(h(OBJ_COMPANION), c.companion_after);
    EXPECT_EQ(count(kAlloc), c.companion >= 0 ? 0 : 1);
    EXPECT_EQ(peek32(pool_record(12)), 0x5A5A5A5Au);  // an existing companion is not touched
    if (c.companion_after == 11) {
      EXPECT_EQ(s16(peek16(pool_record(11) + REC_KIND)), 15);
    }
    SCOPED_TRACE(c.count);
    if (c.companion_after != 11) {
      want.check();  // no companion made: record 11 keeps every leftover
    } else if (c.links == 0) {
      // A trail of the start point alone: the header and point 0.
      want.w32(REC_HANDLER, kEmptyHandler).w16(REC_FLAGS, 0).w16(REC_KIND, 15).w16(REC_INDEX, 11);
      for (u32 i = 0; i < 4; ++i) want.w16(TRACK_BLINK + 2 * i, 0);
      want.w32(COMPANION_TRAIL_POS, 1000).w32(COMPANION_TRAIL_POS + 4, 2000).w32(COMPANION_TRAIL_POS + 8, 3000);
      want.w16(COMPANION_TRAIL_ANGLES, 1).w16(COMPANION_TRAIL_ANGLES + 2, 2).w16(COMPANION_TRAIL_ANGLES + 4, 3);
      want.check();
    }
    TearDown();
  }
}

TEST_F(TrackStartTest, MirroredLinkKeepsTheTurnStepUnmirrored) {
  frame_count = 4;  // turn step (0x30) / 3 = 16
  start(TRACKF_TRAIL | TRACKF_TURN);
  poke16(rec + OBJ_DRAW_FLAGS, 0x2000);
  poke16(rec + TRACK_TARGET_YAW, 0x30);
  set3(rec + OBJ_LOCAL_POS, {0, 0, 0});
  frames[1] = {{100, 5, 7}, {0x0100, 0x0200, 0x0300}};
  run_track();
  const u32 b = pool_record(11);
  EXPECT_EQ(get3(trail_pos(b, 1)), (vec3{-100, 5, 7}));
  ASSERT_GE(rotations.size(), 2u);
  EXPECT_EQ(rotations[1].first, (ang3{0x0100, 0xFE10, 0xFD00}));
}

// The trail baked on full matrices: the start matrix and every link's step
// rotation with no zero, one or symmetric element, a default scale of no
// power of two, the trail's own factor (the tip pass's and the running
// factors are decoys), five multipliers of its own with a shared divisor
// and split that are neither 1 nor 32768, answers that differ call by
// call. Point k is point k-1 plus the link's displacement (scaled and
// truncated) as a row vector times the running matrix times the factor;
// the running matrix becomes the step rotation times itself; point k's
// angles are turned back out of it.
// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(TrackStartTest, CompanionAllocationAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    frame_count = 30;
    start(TRACKF_TRAIL);
    poke16(rec + OBJ_COMPANION, 0xFFFF);
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    run_track();
    EXPECT_EQ(h(OBJ_COMPANION), e.in_pool ? s16(399) : s16(-1));
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(TrackStartTest, TrailOnFullMatricesThroughItsOwnFactorAndConversions) {
  const u32 b = pool_record(11);
  start(TRACKF_TRAIL);
  full_links(kTrailQ);
  const float mult[5] = {1.75f, 2.25f, 2.75f, 3.25f, 3.75f};
  for (u32 i = 0; i < 5; ++i) poke32(kTrailS + 4 * i, f32(mult[i]));
  poke32(kTrailD, f32(0.625f));
  poke32(kTrailT, f32(150.0f));
  std::array<fixture::conv_consts, 5> conv{};
  for (u32 i = 0; i < 5; ++i) conv[i] = {mult[i], 0.625f, 150.0f};
  const std::vector<float> answers = {50.5f, 60.25f, 70.75f, 80.125f, 90.375f, 100.625f};
  arctan_answers.assign(answers.begin(), answers.end());
  run_track();
  fixture::q14_matrix m = fixture::kFrameA;
  std::array<s32, 3> p = {1000, 2000, 3000};
  std::vector<fixture::atan_args> asked;
  size_t used = 0;
  for (s32 k = 1; k <= 2; ++k) {
    p = next_link(k, m, p);
    EXPECT_EQ(get3(trail_pos(b, k)), (vec3{p[0], p[1], p[2]})) << k;
    const std::vector<float> rest(answers.begin() + std::ptrdiff_t(used), answers.end());
    const auto a = fixture::row_one_angles(m, rest, conv, false);
    used += a.asked.size();
    asked.insert(asked.end(), a.asked.begin(), a.asked.end());
    EXPECT_EQ(get_ang3(trail_angles(b, k)), (ang3{a.angles[0], a.angles[1], a.angles[2]})) << k;
  }
  EXPECT_EQ(fixture::asked(arctan_args), asked);
}

// The heading's arctangent answer through the heading's own conversion (a
// multiplier, divisor and split that are neither 1 nor 32768), on each
// side of the split.
TEST_F(TrackStartTest, HeadingThroughItsOwnConversion) {
  const fixture::conv_consts k = {2.5f, 0.625f, 150.0f};
  for (float answer : {30.5f, 37.5f, 40.25f}) {
    SetUp();
    frame_count = 1;
    start(TRACKF_HEADING);
    set_ang(kHeadingS, k.k1, k.k2, k.split);
    for (u32 i = 0; i < 5; ++i) set_ang(kLocalConv + 12 * i, 3.0f, 1.5f, 400.0f);  // decoys
    frames[1] = {{30, 5, 40}, {0, 0, 0}};
    arctan_answers = {answer};
    poke16(rec + OBJ_LOCAL_ANGLES + 2, 0x1000);
    poke8(rec + TRACK_HEADING, 0x10);
    poke16(rec + OBJ_WORLD_ANGLES + 2, 0x0200);
    run_track();
    ASSERT_FALSE(rotations.empty());
    EXPECT_EQ(rotations[0].first[1], u16(0x1000 + 0x1000 - fixture::conv_angle(answer, k) - 0x0200)) << answer;
    TearDown();
  }
}

// The tip pass on full matrices with its own factor (the trail's and the
// running factors are decoys) and a default scale of no power of two: the
// tip is the start point carried link by link (displacement as a row vector
// times the running matrix times the factor; the running matrix becomes the
// step rotation times itself), and the position step is what is left to the
// target divided by the number of links, truncated.
TEST_F(TrackStartTest, TipPassOnFullMatricesWithItsOwnFactor) {
  start(TRACKF_END_POINT);
  full_links(kTipQ);
  set3(rec + TRACK_TARGET, {1500, 1200, 3333});
  run_track();
  fixture::q14_matrix m = fixture::kFrameA;
  std::array<s32, 3> acc = {1000, 2000, 3000};
  for (s32 k = 1; k <= 2; ++k) acc = next_link(k, m, acc);
  const s32 target[3] = {1500, 1200, 3333};
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(h(OBJ_POS_STEP + 2 * i), s16((target[i] - acc[i]) / 2)) << i;
}

// The companion index on both sides of the pool's end: the pool's last
// record is a companion, and the trail is not baked again; an index past the
// pool, or below 0 other than -1, is none: a new companion is taken and the
// trail baked into it. The record past the pool is left alone.
TEST_F(TrackStartTest, CompanionIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    stub_ret(kAlloc, 11);
    frame_count = 30;
    start(TRACKF_TRAIL);
    pool_bounds::fill_past_pool();
    poke16(rec + OBJ_COMPANION, u16(edge.index));
    run_track();
    EXPECT_EQ(count(kAlloc), edge.in_pool ? 0 : 1) << edge.index;
    EXPECT_EQ(h(OBJ_COMPANION), edge.in_pool ? s16(399) : s16(11)) << edge.index;
    EXPECT_EQ(peek32(pool_record(400)), 0x01010101u);
    TearDown();
  }
}
