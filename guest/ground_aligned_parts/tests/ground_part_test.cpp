// The ground-aligned part: release, set-up, the model and hidden gates, the
// flag order, the pose from owner or parent, the five ranges with their
// borders and heights, the flattened and tilted matrices, and the sampled
// corners, frame count and calls of the ground ranges.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/ground_aligned_parts/ground_aligned_parts.h"
#include "guest/testing/routine_test.h"

using namespace ground_aligned_parts;

namespace {

constexpr u32 kPart = 0x802F4DB0u + 696u * 30;
constexpr u32 kOwner = 0x802F4DB0u + 696u * 31;
constexpr u32 kParent = 0x802F4DB0u + 696u * 32;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;
constexpr mat9 kMp{0x100, 2, 3, 0x200, 5, 6, -0x300, 8, 9};

class GroundPartTest : public GuestRoutineTest {
 protected:
  struct sampled {
    std::array<vec3, 4> corners;
    u32 out;
  };
  std::vector<sampled> normals;
  std::vector<std::array<u32, 3>> bases;
  std::vector<std::array<u32, 3>> draws;

  static vec3 get3(u32 a) { return {g::rds32(a), g::rds32(a + 4), g::rds32(a + 8)}; }
  static mat9 get9(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(a + 2 * i);
    return m;
  }
  void SetUp() override {
    GuestRoutineTest::SetUp();
    normals.clear();
    bases.clear();
    draws.clear();
    stub(kQuadNormal, [this](u32) {
      sampled s{};
      for (u32 i = 0; i < 4; ++i) s.corners[i] = get3(g::r(g::A0 + int(i)));
      s.out = g::rd32(g::r(g::SP) + 16);
      normals.push_back(s);
    });
    stub(kAxisBasis, [this](u32) { bases.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2)}); });
    stub(kModelPacket, [this](u32) { draws.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2)}); });
    poke16(kPart + PART_OWNER, 31);
    poke16(kPart + PART_PARENT, 32);
    poke16(kPart + PART_MODEL, 150);
    poke16(kPart + GROUND_STARTED, 1);
    for (u32 i = 0; i < 9; ++i) poke16(kParent + PART_MATRIX + 2 * i, u16(kMp[i]));
    // Heights: range 1 1000, range 2 2000, corners of range 3 99, centre 2999,
    // corners of range 4 100 + x / 256, centre 4000; offsets 1..5.
    const float k[17] = {16384, 16384, 0,    1000, 0,          1999.5f, 0.5f, 0,   100,
                         0.5f,  0,     3000, 0.5f, 1.0f / 256, 100,     0,    4000};
    for (u32 i = 0; i < 17; ++i) pokef(kNormalLength + 4 * i, k[i]);
    for (u32 i = 0; i < 5; ++i) poke32(kPart + GROUND_OFFSETS + 4 * i, i + 1);
    poke16(prog::kSineTable + 2 * kTiltCos, 0x2000);
    poke16(prog::kSineTable + 2 * kTiltSin, u16(-0x1000));
  }
  void set_pos_canary() {
    for (u32 i = 0; i < 3; ++i) poke32(kPart + PART_POS + 4 * i, 9);
  }
  void place(s32 x, s32 z) {
    poke32(kParent + PART_POS, u32(x));
    poke32(kParent + PART_POS + 4, 0x12345678u);
    poke32(kParent + PART_POS + 8, u32(z));
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(kGroundPart));
  }
};

TEST_F(GroundPartTest, RangesAndBorders) {
  const mat9 flat{0x100, 0, 3, 0x200, 0, 6, -0x300, 0, 9};
  const mat9 tilted{0x80, -0x40, 3, 0x100, -0x80, 6, -0x180, 0xC0, 9};
  struct Case {
    s32 x;
    int range;
    s32 y;
  } cases[] = {
      {-672912, 1, 1000}, {-672911, 2, 2000}, {51199, 2, 2000},  {51200, 3, 2999 + 3},
      {423999, 3, 3002},  {424000, 4, 4003},  {517571, 4, 4003}, {517572, 5, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    place(c.x, -77);
    EXPECT_EQ(get3(kPart + PART_POS), (vec3{c.x, c.y, -77})) << c.x;
    const bool sampled = c.range == 3 || c.range == 4;
    EXPECT_EQ(normals.size(), sampled ? 1u : 0u) << c.x;
    EXPECT_EQ(bases.size(), sampled ? 1u : 0u) << c.x;
    if (c.range == 1) {
      EXPECT_EQ(get9(kPart + PART_MATRIX), tilted);
    }
    if (c.range == 2 || c.range == 5) {
      EXPECT_EQ(get9(kPart + PART_MATRIX), flat) << c.x;
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::array<u32, 3>{150, kPart + PART_POS, kPart + PART_MATRIX}));
    TearDown();
  }
}

TEST_F(GroundPartTest, HeightSlopes) {
  struct Case {
    u32 slope;
    float k;
    s32 x, y;
  } cases[] = {
      {kRange1Height, 1.0f / 1024, -1048576, 1000 - 1024},
      {kRange2Height, 1.0f / 1024, -10240, 2000 - 10},
      {kRange2Height, -1.0f / 1024, -10240, 2000 + 10},
      // The sampled ranges' centres by the centre's own x, plus offset 3:
      // trunc(102400 / 1024 + 3000 - 0.5) = 3099, trunc(-100 + 2999.5) = 2899;
      // trunc(450000 / 1024 + 4000) = trunc(4439.45).
      {kRange3Centre, 1.0f / 1024, 102400, 3099 + 3},
      {kRange3Centre, -1.0f / 1024, 102400, 2899 + 3},
      {kRange4Centre, 1.0f / 1024, 450000, 4439 + 3},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(c.slope, c.k);
    place(c.x, 0);
    EXPECT_EQ(g::rds32(kPart + PART_POS + 4), c.y) << c.x;
    TearDown();
  }
}

TEST_F(GroundPartTest, SampledCorners) {
  struct Case {
    s32 x;
    bool paused;
    std::array<s32, 4> ys;
    u32 frames;
    float slope3 = 0;  // the corner slope of range 3
  } cases[] = {
      // Range 3: base 99 everywhere (slope 0), +10240 / -8960, offsets 1, 2, 4, 5.
      {102400, false, {10340, -8859, -8857, 10344}, 8},
      {102400, true, {10340, -8859, -8857, 10344}, 7},
      // Range 3 with slope 1/512 by each corner's own x: trunc(128000 / 512 +
      // 99.5) = 349, trunc(76800 / 512 + 99.5) = 249; raised and offset.
      {102400, false, {349 + 10240 + 1, 349 - 8960 + 2, 249 - 8960 + 4, 249 + 10240 + 5}, 8, 1.0f / 512},
      // Range 4: 100 + x / 256 by each corner's own x, -2560, offsets.
      {450000, false, {-602, -601, -799, -798}, 8},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kRange3Corner, c.slope3);
    poke32(kPart + GROUND_FRAMES, 7);
    poke16(prog::kPause, c.paused ? 1 : 0);
    place(c.x, 1000);
    ASSERT_EQ(normals.size(), 1u);
    const auto& s = normals[0];
    const s32 xs[4] = {c.x + 25600, c.x + 25600, c.x - 25600, c.x - 25600};
    const s32 zs[4] = {26600, -24600, -24600, 26600};
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(s.corners[i], (vec3{xs[i], c.ys[i], zs[i]})) << c.x << " corner " << i;
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0][0], s.out);
    EXPECT_EQ(bases[0][1], kParent + PART_MATRIX + 12);
    EXPECT_EQ(bases[0][2], kPart + PART_MATRIX);
    EXPECT_EQ(peek32(kPart + GROUND_FRAMES), c.frames);
    EXPECT_EQ(draws.size(), 1u);
    TearDown();
  }
}

// A step that a decision runs or leaves out: the path that leaves it out
// runs fewer words than the one that runs it (the rest of the path being
// the same). The first frame's set-up, and the frame count of the sampled
// ground, left out by a paused frame, in both ground ranges.
TEST_F(GroundPartTest, AStepLeftOutRunsFewerWords) {
  // Each row's pause and started halfwords for the path that runs the step
  // and for the one that leaves it out.
  const struct {
    const char* what;
    s32 x;
    u16 pause[2], started[2];
  } rows[] = {
      {"the set-up", 0, {0, 0}, {0, 1}},
      {"range 3's frame count", 102400, {0, 1}, {1, 1}},
      {"range 4's frame count", 450000, {0, 1}, {1, 1}},
  };
  for (const auto& r : rows) {
    s32 took[2] = {};
    for (const int left_out : {0, 1}) {
      SetUp();
      poke16(prog::kPause, r.pause[left_out]);
      poke16(kPart + GROUND_STARTED, r.started[left_out]);
      poke32(kParent + PART_POS, u32(r.x));
      poke32(kParent + PART_POS + 8, 1000);
      g::r(g::A0, kPart);
      took[left_out] = spent(kGroundPart);
      EXPECT_EQ(draws.size(), 1u) << r.what;
      TearDown();
    }
    EXPECT_LT(took[1], took[0]) << r.what;
  }
}

TEST_F(GroundPartTest, GatesSetUpAndFlags) {
  struct Case {
    const char* what;
    u16 part_flags, owner_flags;
    s16 started, model;
    u16 object_flags;
    bool set_up, drawn;
    u16 flags_after;
  } cases[] = {
      {"first call", 0x0001, 0x0010, 0, 150, 0, true, true, 0x0011},
      {"released owner", 0x0001, 0x8000, 0, 150, 0, false, false, 0x8001},
      {"model 127", 0x4000, 0, 0, 127, 0, true, false, 0x4000},
      {"model 128", 0x4000, 0, 1, 128, 0, false, true, 0x4000},
      {"negative model", 0, 0, 0, -150, 0, true, false, 0},
      {"hidden", 0, 0, 0, 150, 0x0010, true, false, 0},
      {"started not 0", 0, 0, -1, 150, 0xFFEF, false, true, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + REC_FLAGS, c.part_flags);
    poke16(kOwner + REC_FLAGS, c.owner_flags);
    poke16(kPart + GROUND_STARTED, u16(c.started));
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kOwner + OBJ_DRAW_FLAGS, c.object_flags);
    for (u32 i = 0; i < 6; ++i) poke32(kPart + GROUND_FRAMES + 4 * i, 0x55);
    set_pos_canary();
    place(-700000, 5);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.flags_after) << c.what;
    EXPECT_EQ(s16(peek16(kPart + GROUND_STARTED)), c.set_up ? 1 : c.started) << c.what;
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(peek32(kPart + GROUND_FRAMES + 4 * i), c.set_up ? 0u : 0x55u) << c.what;
    EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
    if (!c.drawn) {
      EXPECT_EQ(get3(kPart + PART_POS), (vec3{9, 9, 9})) << c.what;
    }
    TearDown();
  }
}

TEST_F(GroundPartTest, OwnBitsStoredBeforeTheOthersAreRead) {
  // The part is its own parent: its release mark is dropped by the first store.
  poke16(kPart + PART_PARENT, 30);
  poke16(kPart + REC_FLAGS, 0xC001);
  for (u32 i = 0; i < 9; ++i) poke16(kPart + PART_MATRIX + 2 * i, u16(kMp[i]));
  place(-700000, 5);
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x4001u);
  EXPECT_EQ(draws.size(), 1u);
}

TEST_F(GroundPartTest, PoseFromTheOwner) {
  poke16(kPart + PART_PARENT, 31);
  poke32(kOwner + OBJ_WORLD_POS, u32(600000));
  poke32(kOwner + OBJ_WORLD_POS + 8, u32(-4));
  const mat9 mo{1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (u32 i = 0; i < 9; ++i) poke16(kOwner + OBJ_WORLD_MATRIX + 2 * i, u16(mo[i]));
  place(0, 0);  // the parent part's pose is not used
  EXPECT_EQ(get3(kPart + PART_POS), (vec3{600000, 0, -4}));
  EXPECT_EQ(get9(kPart + PART_MATRIX), (mat9{1, 0, 3, 4, 0, 6, 7, 0, 9}));
}

}  // namespace
