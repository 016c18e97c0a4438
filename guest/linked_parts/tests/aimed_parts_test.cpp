// The aimed parts: set-up, target choice (players by mask, presence and key;
// objects by id), the blend of the aim point, the aim direction ahead, off
// axis and degenerate, the aim weight and the turn, the stops of the pose,
// the draw gates, and the twin's own literals and third draw form.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/linked_parts/tests/linked_parts_test.h"

using namespace lp_test;

namespace {

constexpr u32 kObj = 0x802F4DB0u + 696u * 20u;
const vec3 kPos = {1000, 2000, 3000};

struct aim_values {
  float pos, t_setup, t_new, t_step, t_max, t_base, inv, cos, dir, cos_min, perp, perp_inv, turn, w_up, w_max, w_down;
};
constexpr aim_values kValues = {1.0f,     0.25f, 0.5f, 0.25f,    1.0f, 1.0f,  1.0f,  1.0f / 16384.0f,
                                16384.0f, 0.5f,  1.0f, 16384.0f, 0.5f, 0.25f, 0.75f, 0.125f};

class AimedPartsTest : public LinkedPartsTest {
 protected:
  u32 turn_v0 = 1;
  void SetUp() override {
    LinkedPartsTest::SetUp();
    lay_out();
    track_move = {0, 0, 0};
    track_angles = {0, 0, 0};
    put_matrix(parent() + PART_MATRIX, kParentM);  // with no angles, the part's orientation
    put3(parent() + PART_POS, kPos);
    literals(kAimLiterals, kValues);
    literals(kAimLiterals3, kValues);
    poke16(owner() + OBJ_DRAW_FLAGS, DRAWF_TARGETING | DRAWF_TARGET_1);
    poke16(owner() + OBJ_TARGET_ID, 0xFFFFu);
    poke16(owner() + OBJ_BOUND_INDEX, 0xFFFFu);
    player(0, {1000, 2000 + 5120, 3000 + 4096}, 0x01008000u, 1);
    player(1, {9, 9, 9}, 0, 1);
    turn_v0 = 1;
    stub(kTurnToward, [this](u32) {
      const u32 d = g::r(g::A3);
      for (u32 k = 0; k < 9; ++k) g::wr16(d + 2 * k, u16(kResetM[k]));
      g::r(g::V0, turn_v0);
    });
  }
  void literals(u32 at, const aim_values& v) {
    const float* f = &v.pos;
    for (u32 k = 0; k < 16; ++k) pokef(at + 4 * k, f[k]);
  }
  void player(int p, const vec3& pos, u32 state, s16 key) {
    const u32 r = p ? kRecord1 : kRecords;
    put3(r, pos);
    poke32(r + PR_FLAGS, state);
    poke16(r + PR_POOL_INDEX, u16(key));
  }
  // Aim state of a part already set up: target code, weight, blend, start
  // point, target point and direction.
  void aim_state(s16 code, float w, float t, const vec3& start, const vec3& target, std::array<float, 3> dir) {
    poke16(part() + PART_AIM_SETUP, 1);
    poke16(part() + PART_TARGET_KEY, u16(code));
    pokef(part() + PART_AIM_WEIGHT, w);
    pokef(part() + PART_AIM_BLEND, t);
    put3(part() + PART_AIM_FROM, start);
    put3(part() + PART_AIM_TARGET, target);
    for (u32 k = 0; k < 3; ++k) pokef(part() + PART_AIM_DIR + 4 * k, dir[k]);
  }
  s16 code() { return s16(peek16(part() + PART_TARGET_KEY)); }
  float weight() { return peekf(part() + PART_AIM_WEIGHT); }
  float blend() { return peekf(part() + PART_AIM_BLEND); }
  std::array<float, 3> dir() {
    return {peekf(part() + PART_AIM_DIR), peekf(part() + PART_AIM_DIR + 4), peekf(part() + PART_AIM_DIR + 8)};
  }
  // The aim direction the routine's steps give for a part at `pos` whose
  // forward axis (row 2) is f, toward `point`, with the sixteen literals k;
  // `ahead` as the weight reads it. `before`: the direction that stays when
  // nothing is written.
  enum aim_branch { IN_CONE, TURNED, UNCHANGED };
  struct aim_out {
    std::array<float, 3> dir;
    bool ahead;
    aim_branch branch;
  };
  static aim_out expected_aim(const float* k, const vec3& point, const vec3& pos, const float f[3],
                              std::array<float, 3> before) {
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = float(s32(u32(point[size_t(i)]) - u32(pos[size_t(i)])));
    const float l2 = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
    const float len = std::sqrt(l2);
    if (len <= 0.0f) return {before, false, UNCHANGED};
    const float r = k[6] / len;
    const float dot = (f[0] * d[0] + f[1] * d[1]) + f[2] * d[2];
    const float cg = (dot * r) * k[7];
    const float rd = r * k[8];
    const float e[3] = {d[0] * rd, d[1] * rd, d[2] * rd};
    if (k[9] < cg) return {{e[0], e[1], e[2]}, true, IN_CONE};
    const float cx[3] = {f[1] * e[2] - e[1] * f[2], f[2] * e[0] - e[2] * f[0], f[0] * e[1] - e[0] * f[1]};
    const float pv[3] = {cx[1] * f[2] - f[1] * cx[2], cx[2] * f[0] - f[2] * cx[0], cx[0] * f[1] - f[0] * cx[1]};
    const float mm = std::sqrt((pv[0] * pv[0] + pv[1] * pv[1]) + pv[2] * pv[2]) * k[10];
    if (mm <= 0.0f) return {before, false, UNCHANGED};
    const float sc = k[11] / mm;
    aim_out out{};
    for (int i = 0; i < 3; ++i) out.dir[size_t(i)] = ((pv[i] * sc) + f[i]) * k[12];
    out.ahead = !(cg < 0.0f);
    out.branch = TURNED;
    return out;
  }
};

TEST_F(AimedPartsTest, FirstCallSetsUpTakesThePlayerAndTurns) {
  go(kAimedPart);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackOpen, kTrackEval, kTurnToward, kModelPacket}));
  EXPECT_EQ(calls_of(kTrackOpen).at(0).a[3], 0x803F0000u - 112 + 16);
  EXPECT_EQ(get3(part() + PART_POS), kPos);
  EXPECT_EQ(peek16(part() + PART_AIM_SETUP), 1u);
  EXPECT_EQ(code(), 0);
  const vec3 target = {1000, 2000, 7096};  // the player's y less 5120
  EXPECT_EQ(get3(part() + PART_AIM_TARGET), target);
  EXPECT_EQ(get3(part() + PART_AIM_FROM), target);
  EXPECT_EQ(blend(), 0.75f);  // k_t_new, then a step
  EXPECT_EQ(get3(part() + PART_AIM_POINT), target);
  EXPECT_EQ(dir(), (std::array<float, 3>{0.0f, 0.0f, 16384.0f}));
  EXPECT_EQ(weight(), 0.25f);
  const auto turn = calls_of(kTurnToward).at(0);
  EXPECT_EQ(turn.a[0], part() + PART_MATRIX);
  EXPECT_EQ(turn.a[1], part() + PART_AIM_DIR);
  EXPECT_EQ(turn.a[2], B(0.25f));
  EXPECT_EQ(turn.a[3], part() + PART_AIM_MATRIX);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].addr, kModelPacket);
  EXPECT_EQ(draws[0].model, 200);
  EXPECT_EQ(draws[0].pos_at, part() + PART_POS);
  EXPECT_EQ(draws[0].m_at, part() + PART_AIM_MATRIX);
  EXPECT_EQ(draws[0].m, kResetM);

  // The same target again: the blend goes on, the target point follows.
  player(0, {1000, 7120, 3000 + 8192}, 0x01008000u, 1);
  go(kAimedPart);
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(get3(part() + PART_AIM_FROM), target);
  EXPECT_EQ(blend(), 1.0f);
  EXPECT_EQ(get3(part() + PART_AIM_POINT), (vec3{1000, 2000, 11192}));
  EXPECT_EQ(weight(), 0.5f);
}

TEST_F(AimedPartsTest, PlayerChoice) {
  struct {
    const char* name;
    u16 draw;
    s16 key, key0, key1;
    u32 state0, state1;
    s16 code;
  } cases[] = {
      {"player 0 by mask A", DRAWF_TARGETING | DRAWF_TARGET_1, -1, 5, 5, 0x01008000u, 0x02008000u, 0},
      {"player 1 by mask B", DRAWF_TARGETING | DRAWF_TARGET_2, -1, 5, 5, 0x01008000u, 0x02008000u, 1},
      {"both qualify: none", DRAWF_TARGETING | DRAWF_TARGET_1 | DRAWF_TARGET_2, -1, 5, 5, 0x01008000u, 0x02008000u, -1},
      {"no mask: none", DRAWF_TARGETING, -1, 5, 5, 0x03008000u, 0x03008000u, -1},
      {"bit 15 needed", DRAWF_TARGETING | DRAWF_TARGET_1, -1, 5, 5, 0x01000000u, 0x01008000u, 1},
      {"owner key picks player 1", DRAWF_TARGETING | DRAWF_TARGET_1, 3, 4, 3, 0x01008000u, 0x01008000u, 1},
      {"owner key picks player 0", DRAWF_TARGETING | DRAWF_TARGET_1, 3, 3, -1, 0x01008000u, 0x01008000u, 0},
      {"key -1 of a player does not match key 3", DRAWF_TARGETING | DRAWF_TARGET_1, 3, -1, -1, 0x01008000u, 0x01008000u,
       -1},
      {"targeting off", DRAWF_TARGET_1, -1, 5, 5, 0x01008000u, 0x01008000u, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke16(owner() + OBJ_DRAW_FLAGS, c.draw);
    poke16(owner() + OBJ_BOUND_INDEX, u16(c.key));
    player(0, {100, 5220, 300}, c.state0, c.key0);
    player(1, {400, 5520, 600}, c.state1, c.key1);
    go(kAimedPart);
    EXPECT_EQ(code(), c.code);
    const vec3 want = c.code == 0 ? vec3{100, 100, 300} : c.code == 1 ? vec3{400, 400, 600} : vec3{0, 0, 0};
    EXPECT_EQ(get3(part() + PART_AIM_TARGET), want);
    EXPECT_EQ(calls_of(kFindObject).size(), 0u);
    TearDown();
  }
}

TEST_F(AimedPartsTest, ObjectChoice) {
  struct {
    const char* name;
    u32 v0;
    u32 word24;
    s16 code;
    bool refreshed;
  } cases[] = {
      {"found and aimable", 20, 0x40, 9, true},
      {"low 16 bits of the lookup", 0x00010014u, 0xFFFFFFFFu, 9, true},
      {"not found", 0xFFFFFFFFu, 0x40, -1, false},
      {"negative low halfword", 0x0000FFFEu, 0x40, -2, false},
      {"found but not aimable", 20, 0xFFFFFFBFu, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    stub_ret(kFindObject, c.v0);
    poke16(owner() + OBJ_TARGET_ID, 7);
    poke32(kObj + OBJ_STATE_FLAGS, c.word24);
    put3(kObj + OBJ_WORLD_POS, {-5000, 6000, -7000});
    aim_state(-1, 0.0f, 0.0f, {1, 2, 3}, {4, 5, 6}, {0, 0, 16384});
    go(kAimedPart);
    ASSERT_EQ(calls_of(kFindObject).size(), 1u);
    EXPECT_EQ(calls_of(kFindObject)[0].a[0], 7u);
    EXPECT_EQ(code(), c.code);
    EXPECT_EQ(get3(part() + PART_AIM_TARGET), (c.refreshed ? vec3{-5000, 6000, -7000} : vec3{4, 5, 6}));
    TearDown();
  }
}

// Target id 0 names an object (code 2); -1 leaves the choice to the players.
TEST_F(AimedPartsTest, TargetIdZeroIsAnObject) {
  for (const s16 id : {s16(0), s16(-1)}) {
    SCOPED_TRACE(id);
    SetUp();
    stub_ret(kFindObject, 20);
    poke16(owner() + OBJ_TARGET_ID, u16(id));
    poke32(kObj + OBJ_STATE_FLAGS, 0x40);
    put3(kObj + OBJ_WORLD_POS, {-5000, 6000, -7000});
    aim_state(-1, 0.0f, 0.0f, {1, 2, 3}, {4, 5, 6}, {0, 0, 16384});
    go(kAimedPart);
    EXPECT_EQ(calls_of(kFindObject).size(), id == 0 ? 1u : 0u);
    EXPECT_EQ(code(), id == 0 ? 2 : 0);
    EXPECT_EQ(get3(part() + PART_AIM_TARGET), (id == 0 ? vec3{-5000, 6000, -7000} : vec3{1000, 2000, 7096}));
    TearDown();
  }
}

TEST_F(AimedPartsTest, IdsThatOverflowTheCodeRestartTheBlendOnEveryCall) {
  stub_ret(kFindObject, 20);
  poke32(kObj + OBJ_STATE_FLAGS, 0x40);
  put3(kObj + OBJ_WORLD_POS, {1000, 2000, 7096});
  poke16(owner() + OBJ_TARGET_ID, 32766);
  for (int call = 0; call < 2; ++call) {
    go(kAimedPart);
    EXPECT_EQ(peek16(part() + PART_TARGET_KEY), 0x8000u);
    EXPECT_EQ(blend(), 0.75f);
    EXPECT_EQ(weight(), 0.0f);  // ahead, but the code reads negative
  }
  EXPECT_EQ(count(kTurnToward), 0);
}

// On the part's full forward axis f = row 2 of its orientation (-2700, 3300,
// 15100), the target placed along f and square to it, (f1, -f0, 0): the
// direction and the weight on each branch, the weight on both of its bounds.
TEST_F(AimedPartsTest, AimDirectionAndWeight) {
  const float f[3] = {float(kParentM[6]), float(kParentM[7]), float(kParentM[8])};
  struct {
    const char* name;
    float along, across;
    float w0, w;
    aim_branch branch;
  } cases[] = {
      {"ahead, weight rises", 0.25f, 0.0f, 0.25f, 0.5f, IN_CONE},
      {"ahead, weight held at its bound", 0.25f, 0.05f, 0.625f, 0.75f, IN_CONE},
      {"aim point on the part", 0.0f, 0.0f, 0.5f, 0.375f, UNCHANGED},
      {"off axis behind: turned, weight falls to 0", -0.25f, 0.3f, 0.1f, 0.0f, TURNED},
      {"off axis ahead: turned, weight rises", 0.1f, 2.0f, 0.0f, 0.25f, TURNED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const vec3 target = {kPos[0] + s32(c.along * f[0] + c.across * f[1]),
                         kPos[1] + s32(c.along * f[1] - c.across * f[0]), kPos[2] + s32(c.along * f[2])};
    aim_state(0, c.w0, 1.0f, target, target, {1.0f, 2.0f, 3.0f});
    player(0, {target[0], target[1] + 5120, target[2]}, 0x01008000u, 1);
    go(kAimedPart);
    EXPECT_EQ(get_matrix(part() + PART_MATRIX), kParentM);
    EXPECT_EQ(get3(part() + PART_POS), kPos);
    EXPECT_EQ(get3(part() + PART_AIM_POINT), target);
    const aim_out want = expected_aim(&kValues.pos, target, kPos, f, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(want.branch, c.branch);
    EXPECT_EQ(dir(), want.dir);
    EXPECT_EQ(weight(), c.w);
    EXPECT_EQ(count(kTurnToward), c.w == 0.0f ? 0 : 1);
    TearDown();
  }
}

// The set-up takes the aim direction from the third row of the part's world
// orientation; with the aim point on the part nothing overwrites it.
TEST_F(AimedPartsTest, SetUpTakesTheDirectionFromTheThirdRow) {
  put_matrix(parent() + PART_MATRIX, kOwnerM);
  player(0, {kPos[0], kPos[1] + 5120, kPos[2]}, 0x01008000u, 1);
  go(kAimedPart);
  EXPECT_EQ(peek16(part() + PART_AIM_SETUP), 1u);
  EXPECT_EQ(get3(part() + PART_AIM_POINT), kPos);
  EXPECT_EQ(dir(), (std::array<float, 3>{float(kOwnerM[6]), float(kOwnerM[7]), float(kOwnerM[8])}));
  EXPECT_EQ(weight(), 0.0f);
  EXPECT_EQ(count(kTurnToward), 0);
}

// The exact bounds, on the identity orientation (forward axis (0, 0, 16384))
// where the routine's roundings let a case sit on them. The lower bound of
// "ahead" is exclusive: with the aim point at (3, 0, 4) x 4096 from the part
// the cosine term is 0.8 as the routine's steps round it; a bound equal to
// it turns the forward axis, one just below takes the direction. A point
// straight to the side (cosine term 0) is turned and still counts as ahead,
// so the weight rises. Straight behind, the square part has no length: the
// direction stays and the weight falls.
TEST_F(AimedPartsTest, AheadBoundSidewaysAndStraightBehind) {
  const float r = 1.0f / 20480.0f;
  const float cg = ((16384.0f * 16384.0f) * r) * (1.0f / 16384.0f);
  const float rd = r * 16384.0f;
  struct {
    const char* name;
    vec3 offset;
    float cos_min;
    std::array<float, 3> dir;
    float w0, w;
  } cases[] = {
      {"cosine on the bound: turned", {3 * 4096, 0, 4 * 4096}, cg, {8192, 0, 8192}, 0.0f, 0.25f},
      {"cosine above the bound",
       {3 * 4096, 0, 4 * 4096},
       std::nextafter(cg, 0.0f),
       {12288.0f * rd, 0, 16384.0f * rd},
       0.0f,
       0.25f},
      {"straight to the side", {4096, 0, 0}, 0.5f, {8192, 0, 8192}, 0.0f, 0.25f},
      {"straight behind", {0, 0, -4096}, 0.5f, {1.0f, 2.0f, 3.0f}, 0.5f, 0.375f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    put_matrix(parent() + PART_MATRIX, kIdentity);
    pokef(kAimLiterals + 4 * 9, c.cos_min);
    const vec3 target = {kPos[0] + c.offset[0], kPos[1] + c.offset[1], kPos[2] + c.offset[2]};
    aim_state(0, c.w0, 1.0f, target, target, {1.0f, 2.0f, 3.0f});
    player(0, {target[0], target[1] + 5120, target[2]}, 0x01008000u, 1);
    go(kAimedPart);
    EXPECT_EQ(weight(), c.w);
    EXPECT_EQ(dir(), c.dir);
    TearDown();
  }
}

TEST_F(AimedPartsTest, WeightZeroOrAFailedTurnDrawsTheWorldOrientation) {
  put_matrix(parent() + PART_MATRIX, kOwnerM);
  poke16(owner() + OBJ_DRAW_FLAGS, DRAWF_TARGET_1);  // no target: the weight falls
  aim_state(-1, 0.1f, 1.0f, kPos, kPos, {0, 0, 16384});
  go(kAimedPart);
  EXPECT_EQ(weight(), 0.0f);
  EXPECT_EQ(count(kTurnToward), 0);
  EXPECT_EQ(get_matrix(part() + PART_AIM_MATRIX), get_matrix(part() + PART_MATRIX));

  SetUp();
  put_matrix(parent() + PART_MATRIX, kOwnerM);
  turn_v0 = 0;
  go(kAimedPart);
  EXPECT_EQ(count(kTurnToward), 1);
  EXPECT_EQ(get_matrix(part() + PART_AIM_MATRIX), get_matrix(part() + PART_MATRIX));
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].m, get_matrix(part() + PART_MATRIX));
}

TEST_F(AimedPartsTest, PoseStopsKeepTheAimStateAndReopenResetsIt) {
  // Pose mode 0 and flag bit 15: every aim field stays.
  for (int k = 0; k < 2; ++k) {
    SetUp();
    if (k == 0)
      poke16(owner() + OBJ_FRAME_STATE, 0);
    else
      poke16(parent() + REC_FLAGS, 0x8000u);
    aim_state(1, 0.5f, 0.5f, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    put_matrix(part() + PART_AIM_MATRIX, kOwnerM);
    const auto aim_before = bytes(part() + PART_AIM_SETUP, PART_AIM_TARGET + 12 - PART_AIM_SETUP);
    go(kAimedPart);
    EXPECT_EQ(bytes(part() + PART_AIM_SETUP, PART_AIM_TARGET + 12 - PART_AIM_SETUP), aim_before);
    EXPECT_EQ(get_matrix(part() + PART_AIM_MATRIX), kOwnerM);
    EXPECT_EQ(code(), 1);
    EXPECT_TRUE(draws.empty());
    TearDown();
  }
  // Reopen with draw flag 0x0400: set up again on this call.
  SetUp();
  poke16(owner() + OBJ_DRAW_FLAGS, DRAWF_TARGETING | DRAWF_TARGET_1 | DRAWF_RESET_AIM);
  aim_state(0, 0.5f, 1.0f, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  go(kAimedPart);
  EXPECT_EQ(peek16(part() + PART_AIM_SETUP), 1u);
  EXPECT_EQ(code(), 0);  // -1 after the set-up, so the player is a new target
  EXPECT_EQ(get3(part() + PART_AIM_FROM), (vec3{1000, 2000, 7096}));
  EXPECT_EQ(blend(), 0.75f);
  EXPECT_EQ(weight(), 0.25f);
}

TEST_F(AimedPartsTest, DrawGates) {
  struct {
    const char* name;
    s16 display, model, alt;
    u16 draw;
    u32 builder;  // 0: no draw
    s32 drawn;
  } cases[] = {
      {"negative display", -1, 200, 300, 0, 0, 0},
      {"model 127 with an alternate", 1, 127, 300, 0, 0, 0},
      {"alternate model", 1, 200, 300, 0, kModelPacket, 300},
      {"second builder", 0, 200, 300, DRAWF_ALT_BUILDER, kModelPacketAlt, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke16(owner() + OBJ_DRAW_SELECT, u16(c.display));
    poke16(part() + PART_MODEL, u16(c.model));
    poke16(part() + PART_MODEL_ALT, u16(c.alt));
    poke16(owner() + OBJ_DRAW_FLAGS, u16(DRAWF_TARGETING | DRAWF_TARGET_1 | c.draw));
    go(kAimedPart);
    EXPECT_EQ(weight(), 0.25f);  // the aim runs all the same
    if (c.builder == 0) {
      EXPECT_TRUE(draws.empty());
    } else {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].addr, c.builder);
      EXPECT_EQ(draws[0].model, c.drawn);
      EXPECT_EQ(draws[0].m_at, part() + PART_AIM_MATRIX);
    }
    TearDown();
  }
}

TEST_F(AimedPartsTest, TwinHasItsOwnLiteralsFrameAndThirdDrawForm) {
  struct {
    u16 draw, draw2;
    u32 builder;
  } cases[] = {
      {0, 0, kModelPacket},
      {DRAWF_ALT_BUILDER, TRACKSEL_THIRD_BUILDER, kModelPacketAlt},
      {0, TRACKSEL_THIRD_BUILDER, kModelPacketThird},
  };
  for (const auto& c : cases) {
    SetUp();
    aim_values v = kValues;
    v.w_up = 0.5f;
    literals(kAimLiterals3, v);
    poke16(owner() + OBJ_DRAW_FLAGS, u16(DRAWF_TARGETING | DRAWF_TARGET_1 | c.draw));
    poke16(owner() + OBJ_TRACK_SELECT, c.draw2);
    u32 turn_ra = 0;
    stub(kTurnToward, [&turn_ra](u32) {
      turn_ra = g::r(g::RA);
      g::r(g::V0, 1);
    });
    go(kAimedPart3);
    EXPECT_EQ(calls_of(kTrackOpen).at(0).a[3], 0x803F0000u - 120 + 24);
    EXPECT_EQ(turn_ra, 0x800518F0u);
    EXPECT_EQ(weight(), 0.5f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].addr, c.builder);
    if (c.builder == kModelPacketThird) {
      EXPECT_EQ(draws[0].m_at, part() + PART_MATRIX);
      EXPECT_EQ(draws[0].a3, 15u);
      EXPECT_EQ(draws[0].arg5, 0x0000060Eu);
    } else {
      EXPECT_EQ(draws[0].m_at, part() + PART_AIM_MATRIX);
    }
    TearDown();
  }
  // The first member calls the turn from its own site.
  SetUp();
  u32 turn_ra = 0;
  stub(kTurnToward, [&turn_ra](u32) {
    turn_ra = g::r(g::RA);
    g::r(g::V0, 1);
  });
  poke16(owner() + OBJ_TRACK_SELECT, TRACKSEL_THIRD_BUILDER);
  go(kAimedPart);
  EXPECT_EQ(turn_ra, 0x80050B4Cu);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].addr, kModelPacket);
}

// Every literal of the aim different from the others and from 0 and 1 (a
// set per twin), a part posed on a full frame so that no component of its
// forward axis (row 2) is 0, and the aim step worked out from its described
// order: the blend on both sides of its bound, the direction ahead, off axis
// ahead and off axis behind, the weight on both sides of its bound.
TEST_F(AimedPartsTest, FullAimThroughEachTwinsOwnLiterals) {
  const aim_values kA = {3.0f / 65536.0f, 0.3125f, 0.4375f, 0.1875f,  0.9375f, 1.0625f, 1.125f,  1.0f / 18000.0f,
                         15000.0f,        0.5625f, 1.1875f, 14000.0f, 0.8437f, 0.3125f, 0.6875f, 0.1875f};
  const aim_values kB = {5.0f / 65536.0f, 0.2812f, 0.4062f, 0.2187f,  0.9062f, 1.0937f, 1.1562f, 1.0f / 17000.0f,
                         13000.0f,        0.5312f, 1.2187f, 15500.0f, 0.6562f, 0.3437f, 0.7187f, 0.1562f};
  struct tc {
    const char* name;
    float along, across;  // the target from the part: along the forward axis, square to it
    float w0, t0;
    int branch;  // 0 ahead, 1 turned and ahead, 2 turned and behind
  };
  const tc cases[] = {
      {"ahead, the weight and the blend at their bounds", 3.0f, 0.1f, 0.5f, 0.875f, 0},
      {"ahead inside the cone, between its bound and the turn factor", 1.0f, 0.7f, 0.125f, 0.25f, 0},
      {"off axis ahead: turned, the weight rises below its bound", 0.5f, 1.5f, 0.125f, 0.25f, 1},
      {"off axis behind: turned, the weight falls", -0.75f, 1.25f, 0.5f, 0.25f, 2},
  };
  for (bool twin : {false, true}) {
    const aim_values& v = twin ? kB : kA;
    const float* k = &v.pos;
    for (const tc& c : cases) {
      SCOPED_TRACE(testing::Message() << (twin ? "twin: " : "first: ") << c.name);
      SetUp();
      literals(kAimLiterals, kA);
      literals(kAimLiterals3, kB);
      put_matrix(parent() + PART_MATRIX, kParentM);
      put3(parent() + PART_POS, kPos);
      track_move = {4000, -1500, 2500};
      track_angles = {0x1234, s16(-0x2345), 0x0F00};
      // The pose, worked out beforehand to place the target.
      const mat3 m = times(rotation(track_angles[0], track_angles[1], track_angles[2]), kParentM);
      const vec3 pos = {world_coordinate(kParentM, kPos, track_move, 0, k[0]),
                        world_coordinate(kParentM, kPos, track_move, 1, k[0]),
                        world_coordinate(kParentM, kPos, track_move, 2, k[0])};
      const float f[3] = {float(m[6]), float(m[7]), float(m[8])};
      // A direction square to the forward axis: (f1, -f0, 0).
      const vec3 target = {pos[0] + s32(c.along * f[0] + c.across * f[1]),
                           pos[1] + s32(c.along * f[1] - c.across * f[0]), pos[2] + s32(c.along * f[2])};
      const vec3 from = {pos[0] - 3001, pos[1] + 2003, pos[2] - 1009};
      aim_state(0, c.w0, c.t0, from, target, {1.0f, 2.0f, 3.0f});
      player(0, {target[0], target[1] + 5120, target[2]}, 0x01008000u, 1);
      go(twin ? kAimedPart3 : kAimedPart);
      expect_pose(kPos, kParentM, k[0]);

      // The blend toward the target.
      float t = c.t0 + k[3];
      if (k[4] < t) t = k[4];
      EXPECT_EQ(blend(), t);
      const float u = k[5] - t;
      vec3 point{};
      for (int i = 0; i < 3; ++i) {
        const float a = u * float(from[size_t(i)]);
        point[size_t(i)] = trunc_w(a + t * float(target[size_t(i)]));
      }
      EXPECT_EQ(get3(part() + PART_AIM_POINT), point);
      // The direction.
      float d[3];
      for (int i = 0; i < 3; ++i) d[i] = float(s32(u32(point[size_t(i)]) - u32(pos[size_t(i)])));
      const float l2 = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
      const float len = std::sqrt(l2);
      const float r = k[6] / len;
      const float dot = (f[0] * d[0] + f[1] * d[1]) + f[2] * d[2];
      const float cg = (dot * r) * k[7];
      const float rd = r * k[8];
      const float e[3] = {d[0] * rd, d[1] * rd, d[2] * rd};
      std::array<float, 3> want_dir{};
      bool ahead;
      EXPECT_EQ(k[9] < cg ? 0 : cg < 0.0f ? 2 : 1, c.branch) << cg;
      if (k[9] < cg) {
        want_dir = {e[0], e[1], e[2]};
        ahead = true;
      } else {
        const float cx[3] = {f[1] * e[2] - e[1] * f[2], f[2] * e[0] - e[2] * f[0], f[0] * e[1] - e[0] * f[1]};
        const float pv[3] = {cx[1] * f[2] - f[1] * cx[2], cx[2] * f[0] - f[2] * cx[0], cx[0] * f[1] - f[0] * cx[1]};
        const float mm = std::sqrt((pv[0] * pv[0] + pv[1] * pv[1]) + pv[2] * pv[2]) * k[10];
        const float s = k[11] / mm;
        for (int i = 0; i < 3; ++i) want_dir[size_t(i)] = ((pv[i] * s) + f[i]) * k[12];
        ahead = !(cg < 0.0f);
      }
      EXPECT_EQ(dir(), want_dir);
      // The weight.
      float w = c.w0;
      if (ahead) {
        w = w + k[13];
        if (k[14] < w) w = k[14];
      } else {
        w = w - k[15];
        if (w < 0.0f) w = 0.0f;
      }
      EXPECT_EQ(weight(), w);
      ASSERT_EQ(count(kTurnToward), 1);
      EXPECT_EQ(calls_of(kTurnToward)[0].a[2], B(w));
      TearDown();
    }
  }
}

}  // namespace
