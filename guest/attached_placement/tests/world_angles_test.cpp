// The world angles read back from a world matrix (through a transform's
// parent path, where the world matrix is the record's own): the third row
// on the y axis, the second row on the positive y axis, the full path with
// the first row measured about the third; and the angle conversion's
// threshold, divisor and sign, seen in the yaw handed on.
#include "guest/attached_placement/tests/placement_fixture.h"
#include "guest/testing/world_angles.h"

using namespace placement_test;

namespace {

class WorldAnglesTest : public PlacementTest {};

TEST_F(WorldAnglesTest, AnglesFromTheMatrix) {
  struct angle_case {
    mat9 matrix;
    std::array<u16, 3> angles;                  // +0xFE, +0x100, +0x102
    std::vector<std::pair<float, float>> atan;  // (y, x) before the yaw's
  };
  // Multipliers: flat 2, second 3, first 5, third 7; every arctangent is 1.
  const angle_case cases[] = {
      // Third row on +y: first angle up, second from the first row (-W2, W0).
      {{100, 7, 200, 1, 2, 3, 0, 16384, 0}, {0x4000, 2, 0}, {{-200, 100}}},
      {{100, 7, 200, 1, 2, 3, 0, -16384, 0}, {0xC000, 2, 0}, {{-200, 100}}},
      {{100, 7, 200, 1, 2, 3, 0, 0, 0}, {0x4000, 2, 0}, {{-200, 100}}},
      // Identity: second from (W6, W8), the second row on +y ends the step.
      {kIdentity, {0, 3, 0}, {{0, 16384}}},
      {{10, 6, 0, 0, 5, 0, 3, 0, 4}, {0, 3, 0}, {{3, 4}}},
      // Second row not on +y: e = |(3, 4)| = 5; u = (4, 0, -3), w = (0, 25, 0);
      // du = 40 / 5 = 8, dw = 150 / 25 = 6.
      {{10, 6, 0, 0, 0, 0, 3, 0, 4}, {5, 3, 7}, {{3, 4}, {-0.0f, 5}, {6, 8}}},
      {{10, 6, 0, 0, -5, 0, 3, 0, 4}, {5, 3, 7}, {{3, 4}, {-0.0f, 5}, {6, 8}}},
      {{10, 6, 0, 1, 5, 0, 3, 0, 4}, {5, 3, 7}, {{3, 4}, {-0.0f, 5}, {6, 8}}},
  };
  for (const auto& c : cases) {
    SetUp();
    own = c.matrix;
    attach(5, -1);
    place(kTurningTransform);
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), c.angles);
    ASSERT_EQ(atan_args.size(), c.atan.size() + 1);
    atan_args.pop_back();
    EXPECT_EQ(atan_args, c.atan);
    TearDown();
  }
}

TEST_F(WorldAnglesTest, ConversionOfTheYaw) {
  struct yaw_case {
    float atan, m, d, k;
    u32 a1;
  };
  const yaw_case cases[] = {
      {1, 98304, 1, 1e9f, 0xFFFF8000u},  // 0x18000: low 16 bits, sign-extended
      {1, 98304, 1, 98304, 0},           // at the threshold: 0x80000000
      {1, 98304, 1, 98303, 1},           // above: (q - k) | 0x80000000
      {1, 20, 4, 1e9f, 5},               // the divisor divides
      {-1, 5, 1, 1e9f, 0xFFFFFFFBu},     // below zero: plain truncation
      {-1, 5, 2, 1e9f, 0xFFFFFFFEu},     // -2.5 truncates toward zero
  };
  for (const auto& c : cases) {
    SetUp();
    write_triple(kTurningBlock + BLK_YAW, c.m, c.d, c.k);
    atan_results = {1.0f, c.atan};
    attach(5, -1);
    place(kTurningTransform);
    ASSERT_EQ(count(kTrackTarget), 1);
    EXPECT_EQ(calls_of(kTrackTarget)[0].a[1], c.a1) << c.m << " " << c.k;
    TearDown();
  }
}

// The parent and the node path with world matrices that have no zero, one
// or mirrored element, every triple of the two paths given its own
// multiplier, divisor and split (a path that read another triple, or the
// other path's, stores other angles), and arctangents that answer each call
// differently: every step of the full, the flat and the upright path. The
// frames (the parent's kFrameB, the node's its negation) have no zero
// element either, so the yaw's arctangent shows which two elements it reads
// (the third row's first and third, +12 and +16).
TEST_F(WorldAnglesTest, EveryTermAndEveryTripleOfBothPaths) {
  const auto& parent_triples = fixture::kAngleSetA;
  const auto& node_triples = fixture::kAngleSetB;
  const std::vector<float>& answers = fixture::kAtanAnswers;
  const fixture::conv_consts yaw_consts = {183.0f, 1.75f, 5000.0f};
  const float yaw_answer = 41.5f;  // 41.5 x 183 / 1.75 = 4339.7, below the split: 4339
  fixture::q14_matrix node_frame;
  for (size_t e = 0; e < 9; ++e) node_frame[e] = s16(-fixture::kFrameB[e]);
  for (bool on_node : {false, true}) {
    for (const auto* world : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
      SetUp();
      const auto p = triples_at(kTurningBlock + BLK_PARENT_ANGLES);
      const auto n = triples_at(kTurningBlock + BLK_NODE_ANGLES);
      fixture::put_consts(p.flat, p.second, p.first, p.third, parent_triples);
      fixture::put_consts(n.flat, n.second, n.first, n.third, node_triples);
      write_triple(kTurningBlock + BLK_YAW, yaw_consts.k1, yaw_consts.k2, yaw_consts.split);
      fixture::put(kParent + OBJ_WORLD_MATRIX, fixture::kFrameB);
      fixture::put(kNode + PART_MATRIX, node_frame);
      for (size_t e = 0; e < 9; ++e) own[e] = (*world)[e];
      const auto want = fixture::world_angles(*world, answers, on_node ? node_triples : parent_triples);
      atan_results = {answers.begin(), answers.begin() + std::ptrdiff_t(want.asked.size())};
      atan_results.push_back(yaw_answer);
      attach(5, on_node ? 7 : -1);
      place(kTurningTransform);
      auto asked = fixture::asked(atan_args);
      ASSERT_EQ(asked.size(), want.asked.size() + 1) << on_node;
      const auto& frame = on_node ? node_frame : fixture::kFrameB;
      EXPECT_EQ(asked.back(), (fixture::atan_args{float(frame[6]), float(frame[8])})) << on_node;
      asked.pop_back();
      EXPECT_EQ(asked, want.asked) << on_node;
      EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), want.angles) << on_node;
      ASSERT_EQ(count(kTrackTarget), 1);
      EXPECT_EQ(calls_of(kTrackTarget)[0].a[1], 4339u) << on_node;
      TearDown();
    }
  }
}

}  // namespace
