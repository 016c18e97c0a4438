#include <cmath>

#include "guest/linked_part_aim/tests/linked_part_test.h"
#include "guest/testing/axis_turns.h"

namespace {

constexpr u32 kRoutine = lpa::kTwoTargetPart;
constexpr u32 kStackFrame = 192;

class TwoTargetPartTest : public LinkedPartTest {
 protected:
  float atan_arg = 0;
  void SetUp() override {
    LinkedPartTest::SetUp();
    pokef(0x802C0698u, 1.0f / 16384);  // world position scale
    pokef(0x802C069Cu, 0.5f);          // set-up blend
    // change, step, limit, one, origin offset, direction, facing, aim scale,
    // cone, edge length, edge numerator, edge scale, rise, weight limit, fall
    const float track[15] = {0.25f,        0.125f,       1.0f,  1.0f, 0.0f,
                             1.0f,         1.0f / 16384, 1.0f,  0.5f, 1.0f / 268435456.0f,
                             1.0f / 16384, 1.0f / 16384, 0.25f, 1.0f, 0.5f};
    for (u32 i = 0; i < 15; ++i) pokef(0x802C06A0u + 4 * i, track[i]);
    // bias y factor, bias base, bias factors, first turn factor, divisor,
    // wrap, axis length, whole
    const float turn1[9] = {0.0f, 0.0f, 1.0f, 2.0f, 65536.0f, 1.0f, 1e9f, 1.0f, 16384.0f};
    for (u32 i = 0; i < 9; ++i) pokef(0x802C06DCu + 4 * i, turn1[i]);
    // Angle measurements: Hi, Zero, Lo, Neg, One, Off.
    const float owner_set[6] = {0.999f, 0.0f, -0.999f, -3.0f, 1.0f, 0.0f};
    const float aim_set[6] = {0.999f, 0.25f, -0.999f, -3.0f, 1.0f, 0.375f};
    for (u32 i = 0; i < 6; ++i) pokef(0x802C0700u + 4 * i, owner_set[i]);
    for (u32 i = 0; i < 6; ++i) pokef(0x802C0718u + 4 * i, aim_set[i]);
    const float turn2[5] = {65536.0f, 1.0f, 1e9f, 1.0f, 16384.0f};
    for (u32 i = 0; i < 5; ++i) pokef(0x802C0730u + 4 * i, turn2[i]);
    stub_ret(lpa::kPlaneAngle, 0);
    atan_arg = 0;
    stub(lpa::kAtan, [this](u32) {
      atan_arg = g::f(12).host();
      g::f(0, g::fs::of_bits(0x3E000000u));  // 0.125
    });
    poke16(owner + lpa::OBJ_FRAME_STATE, 2);
    poke16(owner + lpa::OBJ_DRAW_FLAGS, lpa::DRAWF_TARGET_1);
  }
  // A part already set up that holds player 0 as target A (key 0) at `at`,
  // with the aim blend started there.
  void holding_player0(s32 x, s32 y, s32 z) {
    poke16(part + lpa::PART_AIM_SETUP, 1);
    poke16(part + lpa::PART_TARGET_KEY, 0);
    poke16(part + lpa::TWO_TARGET_KEY_B, 0xFFFF);
    poke16(owner + lpa::OBJ_DRAW_FLAGS, lpa::DRAWF_TARGET_1 | lpa::DRAWF_AIMING);
    poke16(owner + lpa::OBJ_TARGET_ID, u16(s16(-1)));
    player(0, x, y, z, 0x01008000u);
    put3(part + lpa::PART_AIM_FROM, x, y, z);
  }
  void plane_angles(float owner_axis, float aim) {
    auto n = std::make_shared<int>(0);
    stub(lpa::kPlaneAngle,
         [n, owner_axis, aim](u32) { g::f(0, g::fs::of_bits(f32_bits((*n)++ == 0 ? owner_axis : aim))); });
  }
};

TEST_F(TwoTargetPartTest, FirstCallSetsUpAfterTheFrame) {
  // A first call that ends in the rest pose sets nothing up.
  poke16(owner + lpa::OBJ_FRAME_STATE, 0);
  put3(part + lpa::PART_AIM_DIR, 1, 2, 3);
  run_checked(kRoutine);
  EXPECT_EQ(peek16(part + lpa::PART_AIM_SETUP), 0);
  EXPECT_EQ(get3(part + lpa::PART_AIM_DIR), (std::array<s32, 3>{1, 2, 3}));
  EXPECT_TRUE(calls().empty());
  // The next one, posed, sets up from the world matrix just made.
  poke16(owner + lpa::OBJ_FRAME_STATE, 2);
  track_angle = {0x4000, 0, 0};  // row 2 becomes (0, -1, 0)
  put_mat(part + lpa::PART_TURN_MATRIX, mat{1, 2, 3, 4, 5, 6, 7, 8, 9});
  run_checked(kRoutine);
  EXPECT_EQ(peek16(part + lpa::PART_AIM_SETUP), 1);
  EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), -1);
  EXPECT_EQ(s16(peek16(part + lpa::TWO_TARGET_KEY_B)), -1);
  EXPECT_EQ(get3f(part + lpa::PART_AIM_DIR), (std::array<float, 3>{0.0f, -16384.0f, 0.0f}));
  EXPECT_EQ(get3(part + lpa::PART_AIM_FROM), (std::array<s32, 3>{0, 0, 0}));
  EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_BLEND), 0.625f);
  // Weight 0: no turn, the look matrix is the identity, the turn matrix stays.
  EXPECT_EQ(peek32(part + lpa::PART_AIM_WEIGHT), 0u);
  EXPECT_EQ(get_mat(part + lpa::PART_AIM_MATRIX), kIdent);
  EXPECT_EQ(get_mat(part + lpa::PART_TURN_MATRIX), (mat{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(count(lpa::kPlaneAngle), 0);
  EXPECT_EQ(draws(), (std::vector<std::pair<u32, s32>>{{lpa::kModelPacket, 200}}));
}

TEST_F(TwoTargetPartTest, TwoTargetsAndTheirMidpoint) {
  struct tc {
    const char* name;
    u16 part_flags, select;
    s16 target_id;
    u32 state0, state1;
    u32 obj_flags;  // 0: the lookup finds nothing
    s16 want_a, want_b;
    std::array<s32, 3> want_target;
    std::vector<u32> lookups;
  };
  const u32 q = 0x01008000u;
  const std::array<s32, 3> canary{7, 8, 9};
  const tc cases[] = {
      {"nothing asked", 0x04, 0x0006, 5, q, 0, lpa::OBJF_TARGETABLE, -1, -1, canary, {}},
      {"object A", 0x84, 0x0000, 5, 0, 0, lpa::OBJF_TARGETABLE, 7, -1, {1000, 2000, 3000}, {5}},
      {"object A not targetable", 0x84, 0x0000, 5, 0, 0, 0x80, -1, -1, canary, {5}},
      {"object B", 0x04, 0x0007, 5, 0, 0, lpa::OBJF_TARGETABLE, -1, 9, {1000, 2000, 3000}, {7}},
      {"object B not found", 0x04, 0x0009, 5, 0, 0, 0, -1, -1, canary, {9}},
      {"player A", 0x84, 0x0000, -200, q, 0, 0, 0, -1, {-1, 1, 0}, {}},
      {"player A swapped", 0x84, 0x8000, -1, q, 0, 0, 1, -1, {-2, 2, 0}, {}},
      {"player B", 0x04, 0x7FFF, 5, q, 0, 0, -1, 1, {-2, 2, 0}, {}},
      {"player B swapped", 0x04, 0xFFFF, 5, q, 0, 0, -1, 0, {-1, 1, 0}, {}},
      {"both players", 0x84, 0x7FFF, -1, q, 0, 0, 0, 1, {-2, 1, 0}, {}},
      {"both qualify", 0x84, 0x7FFF, -1, q, q, 0, -1, -1, canary, {}},
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(part + lpa::PART_AIM_SETUP, 1);
    poke16(part + lpa::PART_TARGET_KEY, 0xFFFF);
    poke16(part + lpa::TWO_TARGET_KEY_B, 0xFFFF);
    put3(part + lpa::PART_AIM_TARGET, 7, 8, 9);
    poke16(owner + lpa::OBJ_DRAW_FLAGS, c.part_flags);
    poke16(owner + lpa::TURNING_SELECT, c.select);
    poke16(owner + lpa::OBJ_TARGET_ID, u16(c.target_id));
    player(0, -1, 1, 0, c.state0);
    player(1, -2, 2, 0, c.state1);
    if (c.obj_flags) object(40, c.obj_flags, 1000, 2000, 3000);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), c.want_a) << c.name;
    EXPECT_EQ(s16(peek16(part + lpa::TWO_TARGET_KEY_B)), c.want_b) << c.name;
    EXPECT_EQ(get3(part + lpa::PART_AIM_TARGET), c.want_target) << c.name;
    std::vector<u32> ids;
    for (const auto& call : calls_of(prog::kFindObject)) ids.push_back(call.a[0]);
    EXPECT_EQ(ids, c.lookups) << c.name;
    TearDown();
  }
}

TEST_F(TwoTargetPartTest, TargetChangeRestartsTheBlend) {
  struct tc {
    s16 held_a, held_b;
    float weight;
    float want_blend;
    std::array<s32, 3> want_from;
  };
  // Player 0 found as target A (key 0), no target B.
  const tc cases[] = {
      {0, -1, 0.5f, 0.625f, {5, 6, 7}},         // the same keys: no restart
      {0, 3, 0.0f, 0.375f, {800, 0, 0}},        // B lost, not turned: start at the target
      {-1, -1, 0.5f, 0.125f, {-800, 1600, 0}},  // A found again, turned: start at the aim point
  };
  for (const tc& c : cases) {
    SetUp();
    holding_player0(800, 0, 0);
    poke16(part + lpa::PART_TARGET_KEY, u16(c.held_a));
    poke16(part + lpa::TWO_TARGET_KEY_B, u16(c.held_b));
    pokef(part + lpa::PART_AIM_WEIGHT, c.weight);
    pokef(part + lpa::PART_AIM_BLEND, 0.5f);
    put3(part + lpa::PART_AIM_FROM, 5, 6, 7);
    put3(part + lpa::PART_AIM_POINT, -800, 1600, 0);
    run_checked(kRoutine);
    EXPECT_EQ(s16(peek16(part + lpa::PART_TARGET_KEY)), 0);
    EXPECT_EQ(s16(peek16(part + lpa::TWO_TARGET_KEY_B)), -1);
    EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_BLEND), c.want_blend) << c.held_a << c.held_b;
    EXPECT_EQ(get3(part + lpa::PART_AIM_FROM), c.want_from) << c.held_a << c.held_b;
    TearDown();
  }
}

TEST_F(TwoTargetPartTest, AimConeAndWeight) {
  struct tc {
    const char* name;
    std::array<s32, 3> target;
    std::array<float, 3> want_dir;  // NaN: unchanged
    float want_weight;
  };
  const float keep = NAN;
  const tc cases[] = {
      {"ahead", {0, 0, 1000}, {0.0f, 0.0f, 1.0f}, 0.75f},
      {"aside, on the cone's edge", {1000, 0, 0}, {1.0f, 0.0f, 1.0f}, 0.75f},
      {"behind and aside", {1000, 0, -1000}, {1.0f, 0.0f, 1.0f}, 0.0f},
      {"straight behind", {0, 0, -1000}, {keep, keep, keep}, 0.0f},
      {"on the origin", {0, 0, 0}, {keep, keep, keep}, 0.0f},
  };
  for (const tc& c : cases) {
    SetUp();
    holding_player0(c.target[0], c.target[1], c.target[2]);
    pokef(part + lpa::PART_AIM_WEIGHT, 0.5f);
    put3(part + lpa::PART_AIM_DIR, 0x11111111, 0x22222222, 0x33333333);
    run_checked(kRoutine);
    if (std::isnan(c.want_dir[0])) {
      EXPECT_EQ(get3(part + lpa::PART_AIM_DIR), (std::array<s32, 3>{0x11111111, 0x22222222, 0x33333333})) << c.name;
    } else {
      const auto d = get3f(part + lpa::PART_AIM_DIR);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], c.want_dir[i], 1e-4) << c.name << " " << i;
    }
    EXPECT_FLOAT_EQ(peekf(part + lpa::PART_AIM_WEIGHT), c.want_weight) << c.name;
    TearDown();
  }
}

// The cone with the owner's matrix (the part's too, its track pose being
// still) free of 0, 1 and symmetric pairs and literals that are none 0, 1 or
// 2^-14: the threshold one step below the facing value (the scaled
// direction), on it (the cone's edge direction, aimed) and, behind, above it
// (the edge direction, not aimed). The weight's limit lies below the sum.
TEST_F(TwoTargetPartTest, AimConeWithDistinctLiterals) {
  const fixture::q14_matrix& om = fixture::kFrameA;
  const float origin_k = 0.0625f, dir_k = 12.5f, facing_k = 0.000375f, aim_k = 0.625f, edge_len = 1.375f,
              edge_num = 3.0f, edge_k = 0.8125f, limit = 0.9375f, fall = 0.375f;
  // The aim origin: the position plus row 1 times the offset, truncated:
  // 1000 + 125.1875, 2000 + 687.6875, 3000 - 437.5625.
  constexpr std::array<s32, 3> kOrigin = {1125, 2687, 2562};
  const float m[3] = {float(om[6]), float(om[7]), float(om[8])};
  struct tc {
    const char* name;
    std::array<s32, 3> d;  // the aim point from the origin
    int cone;              // the threshold: -1 one step below q, 0 on it, 1 at 0.0
    bool direct, aimed;
  };
  const tc cases[] = {
      {"inside", {175, -887, 1338}, -1, true, true},
      {"on the threshold: the edge", {175, -887, 1338}, 0, false, true},
      {"behind: the edge, not aimed", {-175, 887, -1338}, 1, false, false},
  };
  for (const tc& c : cases) {
    SetUp();
    put_mat(owner + lpa::OBJ_WORLD_MATRIX, om);
    put3(owner + lpa::OBJ_WORLD_POS, 1000, 2000, 3000);
    const std::array<s32, 3> at = {kOrigin[0] + c.d[0], kOrigin[1] + c.d[1], kOrigin[2] + c.d[2]};
    holding_player0(at[0], at[1], at[2]);
    const float D[3] = {float(c.d[0]), float(c.d[1]), float(c.d[2])};
    const float dist = std::sqrt(((D[0] * D[0]) + (D[1] * D[1])) + (D[2] * D[2]));
    const float f = dir_k / dist;
    const float q = ((((m[0] * D[0]) + (m[1] * D[1])) + (m[2] * D[2])) * f) * facing_k;
    const float cone = c.cone < 0 ? std::nextafter(q, -1e30f) : c.cone == 0 ? q : 0.0f;
    const float lit[11] = {origin_k, dir_k, facing_k, aim_k, cone, edge_len, edge_num, edge_k, 0.25f, limit, fall};
    for (u32 i = 0; i < 11; ++i) pokef(0x802C06B0u + 4 * i, lit[i]);
    pokef(part + lpa::PART_AIM_WEIGHT, 0.8f);
    run_checked(kRoutine);
    const float g = f * aim_k;
    const float n[3] = {D[0] * g, D[1] * g, D[2] * g};
    std::array<float, 3> want{n[0], n[1], n[2]};
    if (!c.direct) {
      const float w[3] = {(m[1] * n[2]) - (n[1] * m[2]), (m[2] * n[0]) - (n[2] * m[0]), (m[0] * n[1]) - (n[0] * m[1])};
      const float e[3] = {(w[1] * m[2]) - (m[1] * w[2]), (w[2] * m[0]) - (m[2] * w[0]), (w[0] * m[1]) - (m[0] * w[1])};
      const float h = std::sqrt(((e[0] * e[0]) + (e[1] * e[1])) + (e[2] * e[2])) * edge_len;
      const float k = edge_num / h;
      for (size_t i = 0; i < 3; ++i) want[i] = ((e[i] * k) + m[i]) * edge_k;
    }
    EXPECT_EQ(get3f(part + lpa::PART_AIM_DIR), want) << c.name;
    // Aimed: 0.8 + 0.25 passes the limit; else 0.8 - the fall.
    EXPECT_EQ(peekf(part + lpa::PART_AIM_WEIGHT), c.aimed ? limit : 0.8f - fall) << c.name;
    TearDown();
  }
}

TEST_F(TwoTargetPartTest, AimTurns) {
  const s16 c6 = 11585;  // cos and sin of an eighth turn in the table
  struct tc {
    const char* name;
    std::array<s32, 3> target;
    bool mirror;
    float wrap;
    mat want_turn;
    bool look_checked;
    int arctans;
  };
  const mat quarter_y{0, 0, -0x4000, 0, 0x4000, 0, 0x4000, 0, 0};
  const tc cases[] = {
      {"ahead", {0, 0, 1000}, false, 1e9f, quarter_y, true, 0},
      {"up and ahead", {0, 1000, 1000}, false, 1e9f, quarter_y, true, 1},
      {"mirrored bias", {0, 0, 1000}, true, 1e9f, mat{s16(-c6), 0, s16(-c6), 0, 0x4000, 0, c6, 0, s16(-c6)}, false, 0},
      {"wrapped angle", {0, 0, 1000}, false, 8192.0f, mat{c6, 0, s16(-c6), 0, 0x4000, 0, c6, 0, c6}, false, 0},
  };
  for (const tc& c : cases) {
    SetUp();
    holding_player0(c.target[0], c.target[1], c.target[2]);
    hang_from_parent();  // the turn axis and the measuring plane are the parent's rows
    pokef(part + lpa::PART_AIM_WEIGHT, 1.0f);
    pokef(0x802C06E0u, c.mirror ? 0.125f : 0.0f);  // bias base: 0.125 x the bias factor
    if (c.mirror) poke16(owner + lpa::OBJ_PART_CONTROL, lpa::PARTC_MIRRORED);
    pokef(0x802C06F4u, c.wrap);
    plane_angles(0.0f, c.mirror ? 0.125f : 0.25f);
    run_checked(kRoutine);
    ASSERT_EQ(count(lpa::kPlaneAngle), 2) << c.name;
    const auto first = calls_of(lpa::kPlaneAngle)[0], second = calls_of(lpa::kPlaneAngle)[1];
    EXPECT_EQ(first.a[0], kStackTop - kStackFrame + 40) << c.name;
    EXPECT_EQ(second.a[0], part + lpa::PART_AIM_DIR) << c.name;
    for (const auto& call : {first, second}) {
      EXPECT_EQ(call.a[1], parent + lpa::PART_MATRIX + 12) << c.name;
      EXPECT_EQ(call.a[2], parent + lpa::PART_MATRIX) << c.name;
    }
    EXPECT_EQ(get_mat(part + lpa::PART_TURN_MATRIX), c.want_turn) << c.name;
    EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), c.want_turn) << c.name;  // identity x turn
    EXPECT_EQ(count(lpa::kAtan), c.arctans) << c.name;
    if (c.arctans) {
      EXPECT_NEAR(atan_arg, 1.0f, 1e-3) << c.name;
    }
    if (c.look_checked) {
      EXPECT_EQ(get_mat(part + lpa::PART_AIM_MATRIX), (mat{0, -0x4000, 0, 0x4000, 0, 0, 0, 0, 0x4000})) << c.name;
    }
    TearDown();
  }
}

// The two turns with literals that are none 0, 1 or 16384 and differ from
// turn to turn and between the two angle measurements, on a parent whose
// matrix has no 0, 1 or symmetric pair: the first turn below its wrap and
// above it (the wrap subtracted, bit 31 set, the low 16 bits kept). The
// aim point lies on the aim origin, so the weight only falls (1.375 - 0.5)
// and the aim direction stays as laid out.
TEST_F(TwoTargetPartTest, AimTurnsWithDistinctLiterals) {
  const fixture::q14_matrix& pm = fixture::kFrameA;
  const float w = 0.875f;
  const float f1 = 2.5f, d1 = 3.25f, s1 = 1.375f, k1 = 16000.0f;
  const float f2 = 1.75f, d2 = 2.75f, s2 = 0.8125f, k2 = 15000.0f;
  const float neg_owner = 1200.0f, neg_aim = 5000.0f;
  struct tc {
    float a_owner;  // the first plane angle (the owner's axis)
    float wrap;
  };
  const tc cases[] = {{1000.0f, 1e9f}, {-1000.0f, 1000.0f}};
  for (const tc& c : cases) {
    SetUp();
    hang_from_parent();
    put_mat(parent + lpa::PART_MATRIX, pm);
    put3(parent + lpa::PART_POS, 100, 200, 300);
    holding_player0(100, 200, 300);
    pokef(part + lpa::PART_AIM_WEIGHT, 1.375f);
    const std::array<float, 3> aim = {0.5f, 2.0f, 1.5f};
    for (u32 i = 0; i < 3; ++i) pokef(part + lpa::PART_AIM_DIR + 4 * i, aim[i]);
    const float turn1[9] = {3.0f, 10.0f, 100.0f, 1000.0f, f1, d1, c.wrap, s1, k1};
    for (u32 i = 0; i < 9; ++i) pokef(0x802C06DCu + 4 * i, turn1[i]);
    // Both measurements end on their lower threshold: each gives its own
    // value for "at or below".
    const float owner_set[6] = {2.0f, 0.0f, 2.0f, neg_owner, 1.0f, 0.0f};
    const float aim_set[6] = {2.0f, 0.25f, 2.0f, neg_aim, 1.0f, 0.375f};
    for (u32 i = 0; i < 6; ++i) pokef(0x802C0700u + 4 * i, owner_set[i]);
    for (u32 i = 0; i < 6; ++i) pokef(0x802C0718u + 4 * i, aim_set[i]);
    const float turn2[5] = {f2, d2, 1e9f, s2, k2};
    for (u32 i = 0; i < 5; ++i) pokef(0x802C0730u + 4 * i, turn2[i]);
    plane_angles(c.a_owner, 200.0f);
    run_checked(kRoutine);
    ASSERT_EQ(peekf(part + lpa::PART_AIM_WEIGHT), w);
    // ((a_aim - a_owner) x weight x factor) / divisor, the wrap subtracted
    // at or above it.
    auto angle = [w](float a, float b, float f, float d, float wrap) {
      float x = a - b;
      x = x * w;
      x = x * f;
      x = x / d;
      return wrap <= x ? u32(s32(x - wrap)) | 0x80000000u : u32(s32(x));
    };
    // The aim angle's bias: (10 - |2 x 3|) x 100.
    const float a_aim = 200.0f + ((10.0f - std::fabs(aim[1] * 3.0f)) * 100.0f);
    const fixture::q14_matrix turn =
        fixture::axis_turn({pm[3], pm[4], pm[5]}, angle(a_aim, c.a_owner, f1, d1, c.wrap), s1, k1);
    EXPECT_EQ(get_mat(part + lpa::PART_TURN_MATRIX), turn) << c.a_owner;
    const fixture::q14_matrix turned = fixture::q14_product(pm, turn);
    EXPECT_EQ(get_mat(part + lpa::PART_MATRIX), turned) << c.a_owner;
    const u32 n2 = angle(neg_aim, neg_owner, f2, d2, 1e9f);
    EXPECT_EQ(get_mat(part + lpa::PART_AIM_MATRIX), fixture::axis_turn({turned[0], turned[1], turned[2]}, n2, s2, k2))
        << c.a_owner;
    EXPECT_EQ(count(lpa::kAtan), 0);
    TearDown();
  }
}

TEST_F(TwoTargetPartTest, DrawingHasTwoBuilders) {
  struct tc {
    s16 mode, model, alt;
    u16 part_flags, draw_flags;
    u32 builder;
    s32 drawn;
  };
  const tc cases[] = {
      {-1, 200, 300, 0, 0, 0, 0},
      {1, 300, 127, 0, 0, lpa::kModelPacket, 300},
      {1, 300, 128, 0, 0, lpa::kModelPacket, 128},
      {1, 127, 200, 0, 0, 0, 0},
      {0, 200, 300, 0, 0x1000, lpa::kModelPacket, 200},
      {0, 200, 300, 0x0200, 0x1000, lpa::kModelPacketAlt, 200},
  };
  for (const tc& c : cases) {
    SetUp();
    poke16(owner + lpa::OBJ_DRAW_SELECT, u16(c.mode));
    poke16(part + lpa::PART_MODEL, u16(c.model));
    poke16(part + lpa::PART_MODEL_ALT, u16(c.alt));
    poke16(owner + lpa::OBJ_DRAW_FLAGS, c.part_flags);
    poke16(owner + lpa::OBJ_TRACK_SELECT, c.draw_flags);
    run_checked(kRoutine);
    if (c.builder == 0) {
      EXPECT_TRUE(draws().empty()) << c.model;
    } else {
      EXPECT_EQ(draws(), (std::vector<std::pair<u32, s32>>{{c.builder, c.drawn}})) << c.model;
    }
    TearDown();
  }
}

}  // namespace
