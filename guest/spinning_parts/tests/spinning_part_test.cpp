// The spinning part: flag merge and release, rest pose, first call, the spin
// with its fast-spin pictures (ghost copies on even frames, the cross-laid
// model on odd ones), placement in the mount frame and the sound cue 0x9A.
#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/testing/fixture_values.h"

using namespace spt;

namespace {

constexpr u32 kSpinning = 0x800E9FE0u;
constexpr u32 kScale = 0x802C1C00u, kShift = 0x802C1C04u, kScaleX = 0x802C1C08u, kScaleYZ = 0x802C1C0Cu;

class SpinningPartTest : public SpinningTest {
 protected:
  void SetUp() override {
    SpinningTest::SetUp();
    pokef(kScale, 1.0f / 16384.0f);
    pokef(kShift, 1.0f / 64.0f);
    pokef(kScaleX, 0.5f);
    pokef(kScaleYZ, 0.25f);
    poke16(kPart + PART_ANGLE_Y, 0x1000);
    // Stale angles and offsets from an earlier pose: the routine sets them each call.
    poke16(kPart + PART_ANGLES, 0x2345);
    poke16(kPart + PART_ANGLE_Z, 0x3456);
    set_pos(kPart + PART_OFFSET, {0x777, -0x888, 0x999});
  }
};

TEST_F(SpinningPartTest, FlagMergeKeepsOwnBitsAndEndsOnARelease) {
  struct flag_case {
    u16 part, root, mount, merged;
    bool ends;
  };
  const flag_case cases[] = {
      {0xFFFF, 0x8010, 0x0100, 0xC117, true},   // the root record is released
      {0x0000, 0x0000, 0x8000, 0x8000, true},   // the mount is released
      {0x8001, 0x0000, 0x0000, 0x0001, false},  // the part's own bit 15 is not kept
      {0x4000, 0x4020, 0x0004, 0x4020, false},  // bit 14 only from the part, bit 2 only from it
  };
  for (const flag_case& c : cases) {
    SetUp();
    poke16(kPart + PART_PARENT, kMountIndex);
    poke16(kPart + REC_FLAGS, c.part);
    poke16(kRoot + REC_FLAGS, c.root);
    poke16(kMount + REC_FLAGS, c.mount);
    poke16(kRoot + SPIN_RATE, 100);
    poke32(kPart + PART_POS, 0xCAFEF00Du);
    run_part(kSpinning);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.merged) << std::hex << c.part;
    EXPECT_EQ(calls().empty(), c.ends);
    EXPECT_EQ(peek32(kPart + PART_POS) == 0xCAFEF00Du, c.ends);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y) == 0x1000, c.ends);
    TearDown();
  }
}

TEST_F(SpinningPartTest, RestPoseZeroesAndWaitsForTheFirstCall) {
  poke16(kRoot + OBJ_FRAME_STATE, 0);
  poke16(kPart + SPIN_FIRST, 0);
  for (u32 k = 0; k < 3; ++k) {
    poke32(kPart + PART_OFFSET + 4 * k, 0x111 * (k + 1));
    poke32(kPart + PART_POS + 4 * k, 0x222 * (k + 1));
  }
  set_mat(kPart + SPIN_COPY_MATRIX, kCycle);
  run_part(kSpinning);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0, 0, 0}));
  EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{0, 0, 0}));
  EXPECT_EQ(get_mat(kPart + PART_MATRIX), kIdentity);
  EXPECT_EQ(get_mat(kPart + SPIN_COPY_MATRIX), kCycle);
  EXPECT_EQ(peek16(kPart + SPIN_FIRST), 0);
  EXPECT_EQ(peek16(kRoot + SPIN_RATE), 0);
  EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), 0x1000);
}

TEST_F(SpinningPartTest, FirstCallSetsAMissingSpinRate) {
  struct first_case {
    u16 first, rate, pause;
    u16 rate_after, spin_after;
    size_t draws;
  };
  const first_case cases[] = {
      {0, 0, 0, 0x7AA, 0x0856, 4},  // 1962 is fast spin at once (even frame: four draws)
      {0, 300, 0, 300, 0x0ED4, 1},  // a rate already set stays
      {1, 0, 0, 0, 0x1000, 1},      // only the first call replaces a zero rate
      {0, 0, 1, 0x7AA, 0x1000, 1},  // paused: rate set, the angle stays
  };
  for (const first_case& c : cases) {
    SetUp();
    poke16(kPart + SPIN_FIRST, c.first);
    poke16(kRoot + SPIN_RATE, c.rate);
    poke16(kPause, c.pause);
    poke32(kFrameCounter, 8);
    run_part(kSpinning);
    EXPECT_EQ(peek16(kPart + SPIN_FIRST), 1);
    EXPECT_EQ(peek16(kRoot + SPIN_RATE), c.rate_after);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), c.spin_after) << c.first << " " << c.rate;
    EXPECT_EQ(draws.size(), c.draws);
    TearDown();
  }
}

TEST_F(SpinningPartTest, SpinPicturesByRatePauseFrameAndModel) {
  const u32 bc = kPart + PART_MATRIX, d0 = kPart + SPIN_COPY_MATRIX;
  struct draw_exp {
    u32 model, mat;
    u32 angle;
  };
  struct spin_case {
    s16 rate;
    u16 pause;
    u32 frame;
    s16 model;
    u16 spin0;
    u16 spin_after;
    u32 main_angle;  // the angle +0xBC holds after the call
    std::vector<draw_exp> draws;
    bool cue;
  };
  const spin_case cases[] = {
      {511, 0, 2, 200, 0x1000, 0x0E01, 0x0E01, {{200, bc, 0x0E01}}, true},
      {511, 0, 3, 200, 0x1000, 0x0E01, 0x0E01, {{200, bc, 0x0E01}}, true},  // no fast spin: no half turn
      {512,
       0,
       2,
       200,
       0x1000,
       0x0E00,
       0x0E00,
       {{200, bc, 0x0E00}, {200, d0, 0x0F90}, {200, d0, 0x1120}, {200, d0, 0x12B0}},
       true},
      {512,
       0,
       2,
       200,
       0x0100,
       0xFF00,
       0xFF00,  // the ghost angles wrap at 16 bits
       {{200, bc, 0xFF00}, {200, d0, 0x0090}, {200, d0, 0x0220}, {200, d0, 0x03B0}},
       true},
      {-100, 0, 2, 200, 0x1000, 0x1064, 0x1064, {{200, bc, 0x1064}}, true},  // negative: grows, never fast
      {600, 1, 3, 200, 0x1000, 0x1000, 0x1000, {{200, bc, 0x1000}}, true},   // paused: still, one draw, cue
      {512, 0, 3, 127, 0x1000, 0x0E00, 0x8E00, {}, false},                   // no model: silent
      {100, 0, 2, 128, 0x1000, 0x0F9C, 0x0F9C, {{128, bc, 0x0F9C}}, true},   // 128 is a model
  };
  for (const spin_case& c : cases) {
    SetUp();
    poke16(kRoot + SPIN_RATE, u16(c.rate));
    poke16(kPause, c.pause);
    poke32(kFrameCounter, c.frame);
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_ANGLE_Y, c.spin0);
    run_part(kSpinning);
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " frame " << c.frame << " model " << c.model);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), c.spin_after);
    EXPECT_EQ(get_mat(bc), spin_matrix(c.main_angle));
    ASSERT_EQ(draws.size(), c.draws.size());
    for (size_t k = 0; k < draws.size(); ++k) {
      EXPECT_EQ(draws[k].model, c.draws[k].model) << k;
      EXPECT_EQ(draws[k].pos, kPart + PART_POS) << k;
      EXPECT_EQ(draws[k].mat, c.draws[k].mat) << k;
      EXPECT_EQ(draws[k].m, spin_matrix(c.draws[k].angle)) << k;
    }
    if (c.draws.size() == 4) {
      EXPECT_EQ(get_mat(d0), spin_matrix(0x12B0 + c.spin_after - 0x0E00));
    }
    ASSERT_EQ(count(kParamSound9A), c.cue ? 1 : 0);
    if (c.cue) {
      EXPECT_EQ(order.back(), kParamSound9A);
      EXPECT_EQ(calls_of(kParamSound9A)[0].a[0], kRoot + REC_BLOCK);
      EXPECT_EQ(calls_of(kParamSound9A)[0].a[1], kPart + PART_POS);
    }
    TearDown();
  }
}

TEST_F(SpinningPartTest, OddFastFrameDrawsTheCrossModelFromTheUnscaledAxis) {
  set_mat(kRoot + OBJ_WORLD_MATRIX, kCycle);
  poke16(kRoot + SPIN_RATE, 512);
  poke32(kFrameCounter, 7);
  run_part(kSpinning);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].model, 0x0A6Du);
  EXPECT_EQ(draws[0].mat, kPart + SPIN_COPY_MATRIX);
  EXPECT_EQ(draws[0].pos, kStackTop - 64 + 16);
  // Part at (-7950, 2430, 28856); the axis row (0, 0, -0x4000) shifts z by -0x4000 / 64.
  EXPECT_EQ(draws[0].p, (vec3{-7950, 2430, 28600}));
  // Rows (-N1, N0, N2), then row 0 halved and rows 1 and 2 quartered.
  EXPECT_EQ(draws[0].m, (mat9{0, 0, -0x2000, 0, 0x1000, 0, 0x1000, 0, 0}));
  // +0xBC: Rot(0, b + 0x8000, 0) first, the mount's cycle second: rows (-s, c, 0), (0, 0, 1), (c, s, 0).
  const s16 s = sine_of(0x8E00), c = sine_of(0xCE00);
  EXPECT_EQ(get_mat(kPart + PART_MATRIX), (mat9{s16(-s), c, 0, 0, 0, 0x4000, c, s, 0}));
  EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), 0x0E00);
  EXPECT_EQ(count(kParamSound9A), 1);
}

// The cross-laid model on the mount's frame of primes N (the root's differs
// in every element), with scales, shift and row scales that are not powers
// of two: the quarter turn about z lays the rows (-N1, N0, N2) exactly, the
// model point is the part's position moved along that first row, and row 0
// takes its own scale, rows 1 and 2 the other.
TEST_F(SpinningPartTest, CrossModelOnAPrimeMountFrame) {
  constexpr float kMountK = 0.00006f, kAxis = 0.043f, kRow0 = 0.6875f, kRows12 = 0.3125f;
  const std::array<s32, 3> kMountPos = {5003, -7001, 9007};
  pokef(kScale, kMountK);
  pokef(kShift, kAxis);
  pokef(kScaleX, kRow0);
  pokef(kScaleYZ, kRows12);
  poke16(kPart + PART_PARENT, kMountIndex);
  fixture::put(kMount + PART_MATRIX, fixture::kFrameA);
  fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
  set_pos(kMount + PART_POS, {kMountPos[0], kMountPos[1], kMountPos[2]});
  poke16(kRoot + SPIN_RATE, 600);
  poke32(kFrameCounter, 9);
  run_part(kSpinning);
  const auto pos = fixture::part_position({0x1AE, 0x6500, -0x22F6}, fixture::kFrameA, kMountPos, kMountK);
  EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{pos[0], pos[1], pos[2]}));
  const auto& n = fixture::kFrameA;
  const s16 laid[9] = {s16(-n[3]), s16(-n[4]), s16(-n[5]), n[0], n[1], n[2], n[6], n[7], n[8]};
  ASSERT_EQ(draws.size(), 1u);
  vec3 point{};
  for (size_t j = 0; j < 3; ++j) point[j] = s32(float(pos[j]) + float(laid[j]) * kAxis);
  EXPECT_EQ(draws[0].p, point);
  mat9 scaled{};
  for (size_t k = 0; k < 9; ++k) scaled[k] = s16(s32(float(laid[k]) * (k < 3 ? kRow0 : kRows12)));
  EXPECT_EQ(draws[0].m, scaled);
}

TEST_F(SpinningPartTest, PlacementInTheMountFrame) {
  struct place_case {
    bool own_mount;
    float scale;
    mat9 n;
    vec3 pos;
  };
  const place_case cases[] = {
      {false, 1.0f / 16384.0f, kIdentity, {1430, 27856, -5950}},  // root's +0xCC and +0x248
      {false, 1.0f / 65536.0f, kCycle, {-1237, 2107, 9464}},      // truncated toward zero
      {true, 1.0f / 16384.0f, kIdentity, {330, 25656, -9250}},    // the mount's +0x80
      {true, 1.0f / 16384.0f, kCycle, {-9050, 230, 25556}},       // and its +0xBC
  };
  for (const place_case& c : cases) {
    SetUp();
    pokef(kScale, c.scale);
    poke16(kRoot + SPIN_RATE, 100);
    if (c.own_mount) {
      poke16(kPart + PART_PARENT, kMountIndex);
      set_mat(kMount + PART_MATRIX, c.n);
    } else {
      set_mat(kRoot + OBJ_WORLD_MATRIX, c.n);
    }
    run_part(kSpinning);
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0x1AE, 0x6500, -0x22F6}));
    EXPECT_EQ(get_pos(kPart + PART_POS), c.pos) << c.own_mount << " " << c.scale;
    TearDown();
  }
}

TEST_F(SpinningPartTest, LinkOutsideThePoolLeavesThePartAlone) {
  for (s16 bad : {s16(400), s16(-1)}) {
    SetUp();
    poke16(kPart + PART_PARENT, u16(bad));
    poke16(kPart + REC_FLAGS, 0x0123);
    run_part(kSpinning);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0123);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), 0x1000);
    TearDown();
  }
}

}  // namespace
