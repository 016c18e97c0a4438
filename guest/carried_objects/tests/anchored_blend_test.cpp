// The anchored track blend: the track object's gates, the start copy of the
// anchor's pose, the track object run with the update held off, the weight
// curves over the first and the last frames, and the blend of position and
// matrix with the rebuilt rotation.
#include <gtest/gtest.h>

#include "guest/carried_objects/tests/carried_test.h"
#include "guest/testing/pool_bounds.h"

using namespace carried_test;

namespace {

constexpr s16 kAnchor = 9;

class AnchoredBlendTest : public CarriedTest {
 protected:
  void SetUp() override {
    CarriedTest::SetUp();
    stub_core();
    anchor = pool_record(kAnchor);
    // Default weight 1; blend-in (0.5, 2, 1, 0.5); blend-out (0.5, 2, 1, 0.25);
    // full 1, limit 1, 1; row lengths 16384.
    const float k[] = {1, 0.5f, 2, 1, 0.5f, 0.5f, 2, 1, 0.25f, 1, 1, 1, 16384, 16384};
    for (u32 i = 0; i < 14; ++i) poke32(kBlendK + 4 * i, f32(k[i]));
    poke16(rec + ANCHOR_INDEX, u16(kAnchor));
    poke16(rec + OBJ_TRACK_STATE, 0xFFFF);
    poke16(anchor + OBJ_TRACK_STATE, 0xFFFF);
    set3(anchor + OBJ_LOCAL_POS, {-1, -2, -3});
    set_ang3(anchor + OBJ_LOCAL_ANGLES, {0x0101, 0x0202, 0x0303});
    set3(rec + OBJ_LOCAL_POS, {1, 2, 3});
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x0A0A, 0x0B0B, 0x0C0C});
    set3(rec + OBJ_WORLD_POS, {100, 200, 300});
    set3(anchor + OBJ_WORLD_POS, {300, 400, 500});
    put_matrix(rec + OBJ_WORLD_MATRIX, kIdentity);
    put_matrix(anchor + OBJ_WORLD_MATRIX, rot_yxz(0, 0x4000, 0));
  }
  void track(s16 count, s16 frame, u16 select) {
    poke16(rec + OBJ_FRAME_COUNT, u16(count));
    poke16(rec + OBJ_TRACK_FRAME, u16(frame));
    poke16(rec + OBJ_TRACK_SELECT, select);
  }
  bool copied() { return get3(rec + OBJ_LOCAL_POS) == vec3{-1, -2, -3}; }
  float weight() { return peekf(rec + ANCHOR_WEIGHT); }
  u32 anchor = 0;
};

}  // namespace

TEST_F(AnchoredBlendTest, GatesAndTheHeldUpdate) {
  struct Case {
    bool paused;
    u32 mode;
    s16 skip, companion;
    u16 own, comp;
    s16 skip_after;
    int core, updates;
  } cases[] = {
      {false, OBJF_REMOVE, 0, 11, 0x8000, 0x8000, 0, 0, 0},
      {false, 0, 2, 11, 0, 0, 0, 0, 0},
      {false, 0, 0, 11, 0, 0, 0, 1, 1},
      {true, OBJF_REMOVE, 2, 11, 0, 0, 2, 1, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    u32 seen = 1;
    on_core = [this, &seen] { seen = peek32(rec + REC_DESCRIPTOR); };
    poke16(kPause, c.paused);
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke16(rec + OBJ_COMPANION, u16(c.companion));
    poke32(rec + REC_DESCRIPTOR, 0x33);
    poke32(rec + ANCHOR_WEIGHT, 0xDEADBEEFu);
    track(0, 0, 0);
    ASSERT_TRUE(run_handler(kAnchoredBlend));
    EXPECT_EQ(peek16(rec + REC_FLAGS), c.own);
    EXPECT_EQ(peek16(pool_record(11) + REC_FLAGS), c.comp);
    EXPECT_EQ(h(OBJ_SKIP_UPDATE), c.skip_after);
    EXPECT_EQ(core_calls, c.core);
    EXPECT_EQ(count(kObjectUpdate), c.updates);
    EXPECT_EQ(peek32(rec + REC_DESCRIPTOR), 0x33u);
    if (c.core) {
      EXPECT_EQ(seen, 0u);
      EXPECT_EQ(weight(), 1.0f);
    } else {
      EXPECT_EQ(peek32(rec + ANCHOR_WEIGHT), 0xDEADBEEFu);
    }
    TearDown();
  }
}

TEST_F(AnchoredBlendTest, StartCopyBeforeTheTrackObject) {
  struct Case {
    u32 mode;
    s16 anchor_index;
    u16 select;
    bool paused, copied;
  } cases[] = {
      {OBJF_START_ACTION, kAnchor, 0x8000, false, true},
      {OBJF_START_ACTION | OBJF_LINK_FED, kAnchor, 0x8000, false, false},
      {OBJF_START_ACTION, -1, 0x8000, false, false},
      {0, kAnchor, 0x8000, false, false},
      {OBJF_START_ACTION, kAnchor, 0x4000, false, false},
      {OBJF_START_ACTION, kAnchor, 0x8000, true, false},
  };
  for (const auto& c : cases) {
    SetUp();
    bool at_core = false;
    on_core = [this, &at_core] { at_core = copied(); };
    poke16(kPause, c.paused);
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    poke16(rec + ANCHOR_INDEX, u16(c.anchor_index));
    track(0, 0, c.select);
    ASSERT_TRUE(run_handler(kAnchoredBlend));
    EXPECT_EQ(at_core, c.copied) << c.mode << " " << c.anchor_index;
    if (c.copied) {
      EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{0x0101, 0x0202, 0x0303}));
    }
    TearDown();
  }
}

TEST_F(AnchoredBlendTest, WeightFollowsTheCurves) {
  struct Case {
    s16 count, frame;
    u16 select;
    float weight;
    bool copied;
  } cases[] = {
      {8, 1, 0x8000, 0.125f, true},  {8, 2, 0x8000, 0.5f, false},   {8, 3, 0x8000, 0.875f, false},
      {8, 4, 0x8000, 1.0f, false},   {8, 5, 0x8000, 1.0f, false},   {8, 6, 0x4000, 0.0625f, false},
      {8, 7, 0x4000, 0.0f, false},   {8, 7, 0xC000, 0.0f, true},    {8, 9, 0xC000, 0.25f, true},  // past the end: t < 0
      {4, 1, 0xC000, 1.0f, true},  // both windows: the blend-out value is kept
      {62, 15, 0x8000, 0.5f, false}, {61, 15, 0x8000, 0.5f, false}, {1, 0, 0x8000, 1.0f, false},
      {-3, 0, 0x8000, 1.0f, false},
  };
  for (const auto& c : cases) {
    SetUp();
    track(c.count, c.frame, c.select);
    ASSERT_TRUE(run_handler(kAnchoredBlend));
    EXPECT_EQ(weight(), c.weight) << c.count << " " << c.frame << " " << c.select;
    EXPECT_EQ(copied(), c.copied);
    TearDown();
  }
}

// The anchor index on both sides of the pool's end: the pool's last record
// is the anchor (its pose copied at the start, the pose blended toward it);
// an index past the pool, or below 0 other than -1, is no anchor: nothing is
// copied and the weight stays 1. The record past the pool would be an anchor
// too.
TEST_F(AnchoredBlendTest, AnchorIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool at_start : {true, false}) {
      SetUp();
      pool_bounds::copy_record(kAnchor, 399);
      pool_bounds::copy_record(kAnchor, 400);
      bool at_core = false;
      on_core = [this, &at_core] { at_core = copied(); };
      if (at_start) poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION);
      poke16(rec + ANCHOR_INDEX, u16(edge.index));
      if (at_start)
        track(0, 0, 0x8000);
      else
        track(8, 1, 0x8000);
      ASSERT_TRUE(run_handler(kAnchoredBlend));
      if (at_start) {
        EXPECT_EQ(at_core, edge.in_pool) << edge.index;
      } else {
        EXPECT_EQ(weight(), edge.in_pool ? 0.125f : 1.0f) << edge.index;
        EXPECT_EQ(copied(), edge.in_pool) << edge.index;
      }
      TearDown();
    }
  }
}

TEST_F(AnchoredBlendTest, NoBlendWithoutAnAnchorOrItsTrack) {
  struct Case {
    s16 anchor_index;
    u16 own_state, anchor_state;
  } cases[] = {{-1, 0xFFFF, 0xFFFF}, {kAnchor, 0, 0xFFFF}, {kAnchor, 0xFFFF, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + ANCHOR_INDEX, u16(c.anchor_index));
    poke16(rec + OBJ_TRACK_STATE, c.own_state);
    poke16(anchor + OBJ_TRACK_STATE, c.anchor_state);
    track(8, 1, 0x8000);
    ASSERT_TRUE(run_handler(kAnchoredBlend));
    EXPECT_EQ(weight(), 1.0f);
    EXPECT_FALSE(copied());
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{100, 200, 300}));
    TearDown();
  }
}

TEST_F(AnchoredBlendTest, PoseIsBlendedAndTheMatrixRebuilt) {
  track(8, 2, 0x8000);  // weight 0.5
  ASSERT_TRUE(run_handler(kAnchoredBlend));
  EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{200, 300, 400}));
  // Row 1 scaled to 16384, row 2 along the cross product of the blended
  // rows, row 0 the integer cross product of rows 1 and 2.
  EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), (mat3{11585, 0, -11585, 0, 16384, 0, 11585, 0, 11585}));
}

TEST_F(AnchoredBlendTest, DegenerateRowsTakeTheAnchorsMatrix) {
  struct Case {
    mat3 own, other;
  } cases[] = {
      // Row 1 blends to zero.
      {{16384, 0, 0, 0, -16384, 0, 0, 0, 16384}, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384}},
      // Rows 0 and 1 parallel: no third row.
      {{0, 16384, 0, 0, 16384, 0, 1, 2, 3}, {0, 16384, 0, 0, 16384, 0, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SetUp();
    put_matrix(rec + OBJ_WORLD_MATRIX, c.own);
    put_matrix(anchor + OBJ_WORLD_MATRIX, c.other);
    track(8, 2, 0x8000);
    ASSERT_TRUE(run_handler(kAnchoredBlend));
    EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), c.other);
    TearDown();
  }
}

namespace {

// Every term of the blend: all fourteen constants different and none 0 or
// 1, the two curves with constants of their own, the record's and the
// anchor's matrices full and different in every element, the frames on both
// sides of each window's end and of each curve's threshold, the weight below
// 0, between and above the matrix weight's limit, and a default weight that
// is not below the full weight (no blend).
class AnchoredBlendFullTest : public AnchoredBlendTest {
 protected:
  // K15C .. K190 in order.
  static constexpr float kK[14] = {1.75f,   0.4375f, 1.875f,  0.9375f, 1.3125f, 0.5625f,  0.5f,
                                   1.0625f, 0.6875f, 1.5625f, 0.6875f, 1.1875f, 15000.0f, 13000.0f};
  void SetUp() override {
    AnchoredBlendTest::SetUp();
    for (u32 i = 0; i < 14; ++i) pokef(kBlendK + 4 * i, kK[i]);
    set3(rec + OBJ_WORLD_POS, {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
    set3(anchor + OBJ_WORLD_POS, {fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
    put_matrix(rec + OBJ_WORLD_MATRIX, fixture::kFrameA);
    put_matrix(anchor + OBJ_WORLD_MATRIX, fixture::kFrameB);
  }
  static float curve(float t, const float* k) {
    const float u = t + t;
    if (k[0] <= t) {
      float d = k[1] - u;
      d = d * d;
      d = k[2] - d;
      d = d * k[0];
      return d + k[0];
    }
    return (u * u) * k[3];
  }
};

TEST_F(AnchoredBlendFullTest, EveryConstantAndBothMatricesShow) {
  struct tc {
    s16 frame;
    u16 select;
  };
  // 12 frames: ramp 6.
  const tc cases[] = {
      {2, 0x8000},  // in, t = 1/3 below its threshold
      {3, 0x8000},  // in, t = 1/2 above it
      {6, 0x8000},  // in, t = 1: the weight above the matrix limit
      {7, 0x8000},  // one past the window: the default weight, no blend
      {4, 0x4000},  // out, one before its window: the default
      {5, 0x4000},  // out, t = 1: the weight below 0
      {7, 0x4000},  // out, t = 2/3 above its threshold
      {8, 0x4000},  // out, t = 1/2 below it
  };
  for (const tc& c : cases) {
    SetUp();
    track(12, c.frame, c.select);
    ASSERT_TRUE(run_handler(kAnchoredBlend));
    float w = kK[0];
    if ((c.select & 0x8000) && c.frame <= 6) w = curve(float(c.frame) / float(6), kK + 1);
    const s32 rem = 12 - c.frame - 1;
    if ((c.select & 0x4000) && rem <= 6) w = curve(float(rem) / float(6), kK + 5);
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " select " << std::hex << c.select);
    EXPECT_EQ(weight(), w);
    if (!(w < kK[9])) {
      EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]}));
      EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), fixture::kFrameA);
      TearDown();
      continue;
    }
    vec3 pos{};
    for (size_t i = 0; i < 3; ++i) {
      const float own = w * float(fixture::kFramePos[i]);
      const float other = (kK[9] - w) * float(fixture::kDecoyPos[i]);
      pos[i] = s32(own + other);
    }
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), pos);
    float wm = w;
    if (w < 0.0f)
      wm = 0.0f;
    else if (kK[10] < w)
      wm = kK[10];
    const float wa = kK[11] - wm;
    float b[6];
    for (size_t k = 0; k < 6; ++k) {
      const float t = wa * float(fixture::kFrameB[k]);
      b[k] = t + wm * float(fixture::kFrameA[k]);
    }
    mat3 want{};
    const float q1 = (b[3] * b[3] + b[4] * b[4]) + b[5] * b[5];
    const float s1 = kK[12] / std::sqrt(q1);
    for (size_t i = 0; i < 3; ++i) want[3 + i] = s16(s32(b[3 + i] * s1));
    const float cx[3] = {b[1] * b[5] - b[4] * b[2], b[2] * b[3] - b[5] * b[0], b[0] * b[4] - b[3] * b[1]};
    const float q2 = (cx[0] * cx[0] + cx[1] * cx[1]) + cx[2] * cx[2];
    const float s2 = kK[13] / std::sqrt(q2);
    for (size_t i = 0; i < 3; ++i) want[6 + i] = s16(s32(cx[i] * s2));
    const s32 r1[3] = {want[3], want[4], want[5]}, r2[3] = {want[6], want[7], want[8]};
    want[0] = s16((r1[1] * r2[2] - r1[2] * r2[1]) >> 14);
    want[1] = s16((r1[2] * r2[0] - r1[0] * r2[2]) >> 14);
    want[2] = s16((r1[0] * r2[1] - r1[1] * r2[0]) >> 14);
    EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), want);
    TearDown();
  }
}

}  // namespace
