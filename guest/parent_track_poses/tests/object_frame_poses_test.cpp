// Track poses in a parent object's frame: which pool records qualify and
// which of their fields they lend, the position through the parent's
// matrix, the integer matrix product with its arithmetic shift; and the
// eased variant: the zero pose of short tracks, the eighth-power blend
// with the base pose, the shorter-arc angle differences.
#include <gtest/gtest.h>

#include "guest/parent_track_poses/tests/track_pose_test.h"
#include "guest/testing/pool_bounds.h"

using namespace track_pose_test;

namespace {

constexpr u32 kPos = 0x80500000u, kAng = 0x80500020u;
constexpr u32 kBasePos = 0x80500040u, kBaseAng = 0x80500060u;
constexpr s32 kParent = 9;
// p x M turns (x, y, z) into (-y, x, z).
constexpr mat3 kQuarterZ = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};

class ObjectFramePosesTest : public TrackPoseTest {
 protected:
  u32 rec() const { return record(kParent); }
  void SetUp() override {
    TrackPoseTest::SetUp();
    track(10);
    poke32(kObjectScale, kQ14);
    poke32(kEasedScale, kQ14);
    poke32(kEasedOne, kOne);
    angle_literals(kObjectAngles);
    angle_literals(kEasedAngles);
    arctan_out_ = {5.0f};  // identity conversions give (0, 5, 0)
    frames_[4] = {{10, 20, 30}, {0x0111, 0xF222, 0x0333}};
    parent(1, 0);
    fill(kPos - 4, 20, 0xCC);
    fill(kAng - 4, 16, 0xCC);
  }
  // The parent's fields for its kind and handler (the fields of the kinds
  // overlap, so only one set is laid out).
  void parent(s16 kind, u32 handler) {
    poke16(rec() + REC_KIND, u16(kind));
    poke32(rec() + REC_HANDLER, handler);
    if (kind == 1) {
      put3(rec() + OBJ_WORLD_POS, {1000, 2000, 3000});
      put_matrix(rec() + OBJ_WORLD_MATRIX, kIdentity);
    } else if (handler == kAltHandler) {
      put3(rec() + ALT_POSITION, {7000, 8000, 9000});
      put_matrix(rec() + ALT_MATRIX, {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0});
    } else {
      put3(rec() + PART_POS, {4000, 5000, 6000});
      put_matrix(rec() + PART_MATRIX, kQuarterZ);
    }
  }
  void on_object(s32 frame, s32 index = kParent) {
    call(kPoseOnObject, {u32(frame), kTrack, u32(index) | 0x7FFF0000u, kPos}, {kAng});
    EXPECT_EQ(peek32(kPos - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kPos + 12), 0xCCCCCCCCu);
    EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
  }
  void eased(s32 frame) {
    call(kEasedPoseOnObject, {u32(frame), kTrack, u32(kParent), kBasePos}, {kBaseAng, kPos, kAng});
    EXPECT_EQ(peek32(kPos + 12), 0xCCCCCCCCu);
    EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
  }
};

TEST_F(ObjectFramePosesTest, ParentRecordChoosesItsFields) {
  struct tc {
    const char* what;
    u16 flags;
    s16 kind;
    u32 handler;
    bool placed;
    vec3 pos;
    ang3 ang;
  };
  const tc cases[] = {
      {"object", 0x0001, 1, kAltHandler, true, {1010, 2020, 3030}, {0, 5, 0}},
      {"part", 0, 2, 0x800E6E80u, true, {4000 - 20, 5000 + 10, 6030}, {5, 5, 5}},
      {"part of the alternative handler", 0, 2, kAltHandler, true, {7010, 8000 - 30, 9020}, {0xC000, 5, 0}},
      {"free object", 0x8000, 1, 0, false, {10, 20, 30}, {}},
      {"released part", 0x8001, 2, 0, false, {10, 20, 30}, {}},
      {"other kind", 0, 5, 0, false, {10, 20, 30}, {}},
      {"kind 0", 0, 0, 0, false, {10, 20, 30}, {}},
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(rec() + REC_FLAGS, c.flags);
    parent(c.kind, c.handler);
    on_object(4);
    EXPECT_EQ(evaluated_, std::vector<s32>{4}) << c.what;
    EXPECT_EQ(get3(kPos), c.pos) << c.what;
    if (c.placed) {
      EXPECT_EQ(zxy_calls_, (std::vector<std::array<u32, 4>>{{0x111, 0xFFFFF222u, 0x333, kStackTop - 96 + 16}}))
          << c.what;
      EXPECT_EQ(get_ang(kAng), c.ang) << c.what;
    } else {
      EXPECT_TRUE(zxy_calls_.empty()) << c.what;
      EXPECT_TRUE(arctans_.empty()) << c.what;
      EXPECT_EQ(get_ang(kAng), (ang3{0x0111, 0xF222, 0x0333})) << c.what;
    }
    TearDown();
  }
}

// The parent index on both sides of the pool's end: the pool's last record
// gives its frame as any other; an index past the pool or below it (-1
// included) names no record, and the pose stays the track's, although the
// records there are objects in use.
TEST_F(ObjectFramePosesTest, AParentIndexOutsideThePoolGivesNoFrame) {
  for (s16 index : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke16(rec() + REC_FLAGS, 0x0001);
    for (s32 i : {399, 400, -1, -2}) pool_bounds::copy_record(kParent, i);  // 0x7FFF lies past RAM
    on_object(4, index);
    const bool in_pool = index == 399;
    EXPECT_EQ(get3(kPos), (in_pool ? vec3{1010, 2020, 3030} : vec3{10, 20, 30})) << index;
    EXPECT_EQ(zxy_calls_.size(), in_pool ? 1u : 0u) << index;
    TearDown();
  }
}

TEST_F(ObjectFramePosesTest, RotationComposesWithAnArithmeticShift) {
  // Row 0 sums to -1 (stays -1), row 1 to 0x8000 (wraps to -32768).
  put_matrix(rec() + OBJ_WORLD_MATRIX, {0x4000, 0x4000, 0, 0x4000, 0x4000, 0, 0, 0, 0x4000});
  zxy_out_ = {{-1, 0, 0, 0x4000, 0x4000, 0, 0, 0, 0x4000}};
  on_object(4);
  EXPECT_EQ(get_matrix(kStackTop - 96 + 16), (mat3{-1, -1, 0, -32768, -32768, 0, 0, 0, 0x4000}));
}

TEST_F(ObjectFramePosesTest, PositionPassesThroughSinglePrecision) {
  struct tc {
    s32 frame;
    vec3 parent, want;
  };
  const tc cases[] = {
      {-1, {16777217, -16777219, 5}, {16777216, -16777220, 5}},  // outside the track: zeros
      {10, {100, 200, 300}, {100, 200, 300}},
      {4, {16777216, 0, 0}, {16777226, 20, 30}},
  };
  for (const tc& c : cases) {
    SetUp();
    put3(rec() + OBJ_WORLD_POS, c.parent);
    on_object(c.frame);
    EXPECT_EQ(get3(kPos), c.want) << c.frame;
    if (c.frame != 4) {
      EXPECT_EQ(zxy_calls_.at(0)[0] | zxy_calls_.at(0)[1] | zxy_calls_.at(0)[2], 0u);
    }
    TearDown();
  }
}

TEST_F(ObjectFramePosesTest, UnwrittenTrackTransformsWhatTheAreasHeld) {
  unwritten_ = true;
  put3(kPos, {1, 2, 3});
  put_ang(kAng, {0x1234, 0x8000, 0xFFFF});
  on_object(4);
  EXPECT_EQ(get3(kPos), (vec3{1001, 2002, 3003}));
  EXPECT_EQ(zxy_calls_.at(0)[0], 0x1234u);
  EXPECT_EQ(zxy_calls_.at(0)[1], 0xFFFF8000u);
  EXPECT_EQ(zxy_calls_.at(0)[2], 0xFFFFFFFFu);
}

TEST_F(ObjectFramePosesTest, EasedShortTrackGivesTheZeroPose) {
  for (s16 n : {1, 0, -4}) {
    SetUp();
    track(n);
    put3(kPos, {1, 2, 3});
    put_ang(kAng, {4, 5, 6});
    eased(0);
    EXPECT_TRUE(calls().empty()) << n;
    EXPECT_EQ(get3(kPos), (vec3{0, 0, 0})) << n;
    EXPECT_EQ(get_ang(kAng), (ang3{0, 0, 0})) << n;
    EXPECT_EQ(g::cfc1(), 0u) << n;
    TearDown();
  }
}

TEST_F(ObjectFramePosesTest, EasedPoseBlendsFromTheBase) {
  // No parent: the blend works on the track pose. N = 3, c = 1:
  // f = 0 gives the base, f = 2 the pose, f = 1 weighs the base by 1/256.
  struct tc {
    s32 frame;
    vec3 pos;
    ang3 ang;
  };
  const tc cases[] = {
      {0, {256, -512, 768}, {0xFFF0, 0xC000, 0x1234}},
      {2, {512, 1024, -2048}, {0x0010, 0x4000, 0x1234}},
      {1, {511, 1018, -2037}, {0x000F, 0x4080, 0x1234}},
  };
  for (const tc& c : cases) {
    SetUp();
    track(3);
    poke16(rec() + REC_FLAGS, 0x8000);
    frames_[c.frame] = {{512, 1024, -2048}, {0x0010, 0x4000, 0x1234}};
    put3(kBasePos, {256, -512, 768});
    put_ang(kBaseAng, {0xFFF0, 0xC000, 0x1234});
    eased(c.frame);
    EXPECT_EQ(get3(kPos), c.pos) << c.frame;
    EXPECT_EQ(get_ang(kAng), c.ang) << c.frame;
    EXPECT_EQ(peek32(kStackTop - 112 + 60), u32(c.frame));
    TearDown();
  }
}

TEST_F(ObjectFramePosesTest, EasedPoseIsPlacedBeforeTheBlend) {
  // At the last frame the weight of the placed pose is 1.
  track(5);
  frames_[4] = {{10, 20, 30}, {0, 0, 0}};
  parent(2, 0);
  put3(kBasePos, {-99, -99, -99});
  put_ang(kBaseAng, {0x7000, 0x7000, 0x7000});
  eased(4);
  EXPECT_EQ(get3(kPos), (vec3{4000 - 20, 5000 + 10, 6030}));
  EXPECT_EQ(get_ang(kAng), (ang3{5, 5, 5}));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kAngleMatrix, kArctan, kArctan, kArctan}));
  EXPECT_EQ(zxy_calls_.at(0)[3], kStackTop - 112 + 16);
}

}  // namespace

namespace {

// Every term of the pose in a parent's frame: the parent's full matrix and
// a track rotation that differs from it in every element, a scale that is
// no power of two and a conversion block with four triples of their own,
// each different from the eased variant's, on every kind of parent.
TEST_F(ObjectFramePosesTest, FullParentFramesShowEveryTerm) {
  struct tc {
    const char* what;
    s16 kind;
    u32 handler, pos, matrix;
  };
  const tc cases[] = {
      {"object", 1, 0, OBJ_WORLD_POS, OBJ_WORLD_MATRIX},
      {"part", 2, 0x800E6E80u, PART_POS, PART_MATRIX},
      {"part of the alternative handler", 2, kAltHandler, ALT_POSITION, ALT_MATRIX},
  };
  for (const tc& c : cases) {
    SetUp();
    pokef(kObjectScale, kScale1);
    pokef(kEasedScale, kScale2);
    full_literals(kObjectAngles, fixture::kAngleSetA);
    full_literals(kEasedAngles, fixture::kAngleSetB);
    arctan_out_ = fixture::kAtanAnswers;
    zxy_out_ = {fixture::kFrameB};
    frames_[4] = full_track_pose();
    poke16(rec() + REC_KIND, u16(c.kind));
    poke32(rec() + REC_HANDLER, c.handler);
    put3(rec() + c.pos, fixture::kFramePos);
    put_matrix(rec() + c.matrix, fixture::kFrameA);
    on_object(4);
    // The local offset through the parent's matrix, each element scaled;
    // the track's rotation times the parent's, turned back into angles
    // through this routine's own block.
    const mat3 r = fixture::q14_product(fixture::kFrameB, fixture::kFrameA);
    const auto want = fixture::world_angles(r, fixture::kAtanAnswers, fixture::kAngleSetA);
    EXPECT_EQ(get3(kPos), fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos, kScale1))
        << c.what;
    EXPECT_EQ(get_matrix(kStackTop - 96 + 16), r) << c.what;
    EXPECT_EQ(asked(), want.asked) << c.what;
    EXPECT_EQ(get_ang(kAng), want.angles) << c.what;
    TearDown();
  }
}

// The eased variant on a full frame with its own scale and block, blended
// with a base pose whose weight constant c is not 1: N = 9, f = 2, so
// t = 0.25 and s = c - t; s8 = s^8 by seven products, w = c - s8.
TEST_F(ObjectFramePosesTest, EasedPoseOnAFullFrameBlendsThroughItsOwnConstants) {
  const float c = 1.125f;
  track(9);
  pokef(kObjectScale, kScale1);
  pokef(kEasedScale, kScale2);
  pokef(kEasedOne, c);
  full_literals(kObjectAngles, fixture::kAngleSetA);
  full_literals(kEasedAngles, fixture::kAngleSetB);
  arctan_out_ = fixture::kAtanAnswers;
  zxy_out_ = {fixture::kFrameB};
  frames_[2] = full_track_pose();
  poke16(rec() + REC_KIND, 1);
  put3(rec() + OBJ_WORLD_POS, fixture::kFramePos);
  put_matrix(rec() + OBJ_WORLD_MATRIX, fixture::kFrameA);
  const vec3 base = {-30011, 17021, 9041};
  const ang3 base_ang = {0x7F10, 0x0230, 0xC450};
  put3(kBasePos, base);
  put_ang(kBaseAng, base_ang);
  eased(2);

  const vec3 v = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos, kScale2);
  const auto placed = fixture::world_angles(fixture::q14_product(fixture::kFrameB, fixture::kFrameA),
                                            fixture::kAtanAnswers, fixture::kAngleSetB);
  EXPECT_EQ(asked(), placed.asked);
  const float t = float(2) / float(8);
  const float s = c - t;
  float q = s * s;
  for (int k = 0; k < 5; ++k) q = q * s;
  const float s8 = s * q;
  const float w = c - s8;
  vec3 pos{};
  ang3 ang{};
  for (size_t j = 0; j < 3; ++j) {
    const float a = w * float(v[j]);
    const float b = s8 * float(base[j]);
    pos[j] = s32(a + b);
  }
  for (size_t j = 0; j < 3; ++j) {
    const s16 d = s16(u16(placed.angles[j] - base_ang[j]));
    const float wd = w * float(d);
    ang[j] = u16(s32(float(s16(base_ang[j])) + wd));
  }
  EXPECT_EQ(get3(kPos), pos);
  EXPECT_EQ(get_ang(kAng), ang);
}

}  // namespace
