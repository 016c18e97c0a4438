// The aiming part with two turns: its first-call set-up, the aim vector
// through the cone test with the aim weight's rise and fall, the first turn
// about the parent's second row (with its offset), the second turn from the
// angles to the part's second row, the skip with the identity, and the draw.
#include "guest/aiming_parts/tests/aim_test.h"
#include "guest/player_record.h"

using namespace aim_test;

namespace {

constexpr u32 kRoutine = 0x80051B34u;
using player_record::kRecords;
constexpr u32 kSp = 0x803F0000u - 176;  // the routine's frame under the fixture's stack top

class TwoTurnAimerTest : public AimTest {
 protected:
  std::vector<float> plane_angles;  // results of the plane-angle calls, in order
  std::vector<u32> atan_args;
  void SetUp() override {
    AimTest::SetUp();
    plane_angles.clear();
    atan_args.clear();
    on_object();
    stub(kPlaneAngle, [this](u32) {
      note(kPlaneAngle);
      const size_t n = count(kPlaneAngle) - 1;
      g::f(0, fs::of_bits(fbits(n < plane_angles.size() ? plane_angles[n] : 0.0f)));
    });
    stub(kAtan, [this](u32) {
      note(kAtan);
      atan_args.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(fbits(100.0f)));
    });
    // Blend: whole 1.0, step 0.25, new target 0.5.
    pokef(0x802C03B4u, 1.0f);
    pokef(0x802C03ACu, 0.25f);
    pokef(0x802C03A8u, 0.5f);
    pokef(0x802C03A4u, 0.125f);
    // Cone: pivot one unit along the second row, inverse length 10 / L,
    // cone value scale 2^-14, aim vector scale 0.5, threshold 9.
    pokef(0x802C03B8u, 1.0f / 16384.0f);
    pokef(0x802C03BCu, 10.0f);
    pokef(0x802C03C0u, 1.0f / 16384.0f);
    pokef(0x802C03C4u, 0.5f);
    pokef(0x802C03C8u, 9.0f);
    // Weight: up 0.25 to 1.0, down 0.125.
    pokef(0x802C03CCu, 0.25f);
    pokef(0x802C03D0u, 1.0f);
    pokef(0x802C03D4u, 0.125f);
    // Turns: the plain angle difference, unit axes, K = 1.0 in Q14.
    for (u32 a : {0x802C03E8u, 0x802C03ECu, 0x802C042Cu, 0x802C0430u, 0x802C03F4u, 0x802C0438u}) pokef(a, 1.0f);
    for (u32 a : {0x802C03F0u, 0x802C0434u}) pokef(a, 1e9f);
    for (u32 a : {0x802C03F8u, 0x802C043Cu}) pokef(a, 16384.0f);
    // Offset: (10 - |aim y * 3|) * 100, or * 1000 mirrored.
    pokef(0x802C03D8u, 3.0f);
    pokef(0x802C03DCu, 10.0f);
    pokef(0x802C03E0u, 100.0f);
    pokef(0x802C03E4u, 1000.0f);
    // The angle to the second row: thresholds +-0.99, fixed angles.
    const float row_consts[2][6] = {{0.99f, 1000.0f, -0.99f, 1500.0f, 1.0f, 1700.0f},
                                    {0.99f, 3000.0f, -0.99f, 5000.0f, 1.0f, 7100.0f}};
    for (u32 i = 0; i < 2; ++i)
      for (u32 k = 0; k < 6; ++k) pokef(0x802C03FCu + 24 * i + 4 * k, row_consts[i][k]);
    fill(kRecords, 1140, 0);
    poke32(kRecords + PR_FLAGS, 0x01008000u);
  }
  // The part aims at player 0 at `p` with the blend already there.
  void aim_at(vec3 p) {
    poke16(kObject + OBJ_DRAW_FLAGS, DRAWF_AIMING | DRAWF_TARGET_1);
    set_pos(kRecords, p);
    poke16(kPart + PART_TARGET_KEY, 0);
    set_pos(kPart + PART_AIM_FROM, p);
    set_pos(kPart + PART_AIM_TARGET, p);
  }
};

TEST_F(TwoTurnAimerTest, FirstCallSetsTheAimUp) {
  poke16(kPart + PART_AIM_SETUP, 0);
  pokef(kPart + PART_AIM_WEIGHT, 3.0f);
  set_pos(kPart + PART_AIM_FROM, {7, 7, 7});
  set_pos(kPart + PART_AIM_TARGET, {8, 8, 8});
  set_vec(kPart + PART_AIM_DIR, {1.0f, 1.0f, 1.0f});
  pokef(0x802C03C8u, 1e30f);  // the cone test fails: the aim vector stays
  set_mat(kObject + OBJ_WORLD_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0x0123, -0x0456, 0x0789});
  run_part(kRoutine);
  EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1u);
  EXPECT_EQ(s16(peek16(kPart + PART_TARGET_KEY)), -1);
  EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.375f);
  EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), (vec3{0, 0, 0}));
  EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), (vec3{0, 0, 0}));
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
  // The aim vector starts as the part matrix's third row.
  EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{291.0f, -1110.0f, 1929.0f}));
  // No weight: no turn, the second turn matrix is the identity.
  EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), kIdentity);
  EXPECT_EQ(count(kPlaneAngle), 0);
}

TEST_F(TwoTurnAimerTest, ConeTestAndAimWeight) {
  struct weight_case {
    float threshold;
    bool aiming;
    s32 dz;  // aim point above the pivot
    float weight, weight_after;
    bool updated;
  };
  const weight_case cases[] = {
      {9.0f, true, 10, 0.5f, 0.75f, true},      // inside the cone: the weight rises
      {9.0f, true, 10, 0.9f, 1.0f, true},       // up to its maximum
      {10.0f, true, 10, 0.5f, 0.375f, false},   // on the cone's edge: outside
      {9.0f, false, 10, 0.5f, 0.375f, true},    // no target: updated, but falls
      {9.0f, true, 0, 0.1f, 0.0f, false},       // aim point on the pivot: falls to 0
  };
  for (const weight_case& c : cases) {
    SetUp();
    pokef(0x802C03C8u, c.threshold);
    aim_at({1000, 2001, 3000 + c.dz});
    if (!c.aiming) poke16(kObject + OBJ_DRAW_FLAGS, 0);
    pokef(kPart + PART_AIM_WEIGHT, c.weight);
    set_vec(kPart + PART_AIM_DIR, {7.0f, 8.0f, 9.0f});
    set_mat(kPart + PART_TURN_MATRIX, kTurnZ);
    run_part(kRoutine);
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), c.weight_after) << c.threshold << " " << c.weight;
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR),
              c.updated ? (std::array<float, 3>{0.0f, 0.0f, 5.0f}) : (std::array<float, 3>{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(count(kPlaneAngle), c.weight_after > 0.0f ? 2 : 0);
    if (c.weight_after == 0.0f) {
      EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), kIdentity);
      EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), kTurnZ);
      EXPECT_EQ(part_mat(), kIdentity);
    }
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].a[0], 200u);
  }
}

TEST_F(TwoTurnAimerTest, TheTwoTurns) {
  struct turn_case {
    std::array<float, 3> aim;
    bool mirrored;
    float offset;  // of the first turn
    s32 n2;        // the second turn's angle
    bool atan;
  };
  const turn_case cases[] = {
      {{0.0f, 0.0f, 0.0f}, false, 1000.0f, 3000 - 1000, false},  // no length: the fixed angle
      {{0.0f, 2.0f, 0.0f}, false, 400.0f, 0 - 1000, false},      // along the row: 0
      {{0.0f, -2.0f, 0.0f}, true, 4000.0f, 5000 - 1000, false},  // against it
      {{0.0f, 2.0f, 2.0f}, false, 400.0f, 7000 - 1000, true},    // between: the arctangent
  };
  for (const turn_case& c : cases) {
    SetUp();
    poke16(kPart + PART_PARENT, kParentIndex);
    set_mat(kParent + PART_MATRIX, kIdentity);
    if (c.mirrored) poke16(kObject + OBJ_PART_CONTROL, PARTC_MIRRORED);
    pokef(0x802C03C8u, 1e30f);
    pokef(kPart + PART_AIM_WEIGHT, 1.125f);  // 1.0 after the fall
    set_vec(kPart + PART_AIM_DIR, c.aim);
    // First turn: angle (0 + offset) - (offset - 0x4000) = a quarter turn.
    plane_angles = {c.offset - 16384.0f, 0.0f};
    const u32 i2 = u32(c.n2) & 0xFFFF, c2 = (u32(c.n2) + 0x4000) & 0xFFFF;
    poke16(kSineTable + 2 * i2, 0x0123);
    poke16(kSineTable + 2 * c2, 0x0456);
    run_part(kRoutine);
    const auto pa = calls_of(kPlaneAngle);
    ASSERT_EQ(pa.size(), 2u);
    EXPECT_EQ(ras_of(kPlaneAngle), (std::vector<u32>{0x800526C0u, 0x800526D4u}));
    EXPECT_EQ(pa[0].a[0], kSp + 40);
    EXPECT_EQ(pa[1].a[0], kPart + PART_AIM_DIR);
    for (const auto& call : pa) {
      EXPECT_EQ(call.a[1], kParent + PART_MATRIX + 12);
      EXPECT_EQ(call.a[2], kParent + PART_MATRIX);
    }
    // A quarter turn about y, applied to the identity.
    const mat9 quarter_y = {0, 0, -0x4000, 0, 0x4000, 0, 0x4000, 0, 0};
    EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), quarter_y) << c.n2;
    EXPECT_EQ(part_mat(), quarter_y);
    // The second turn about the new first row (0, 0, -1).
    EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), (mat9{0x0456, -0x0123, 0, 0x0123, 0x0456, 0, 0, 0, 0x4000})) << c.n2;
    EXPECT_EQ(ras_of(kAtan), c.atan ? std::vector<u32>{0x80052ED0u} : std::vector<u32>{});
    if (c.atan) {
      EXPECT_NEAR(bits_f32(atan_args[0]), 1.0f, 1e-5f);
    }
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].mat, quarter_y);
  }
}

}  // namespace
