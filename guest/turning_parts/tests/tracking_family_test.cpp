// The aim of the tracking family (the tracking, relay and selector parts):
// a first frame that finds its target, later frames that keep or lose it,
// the turn toward the aim and its failure, the tilt angle of each member,
// the choice of a player, and the choice of model and packet builder.
#include <cmath>

#include "guest/testing/axis_turns.h"
#include "guest/testing/fixture_values.h"
#include "guest/turning_parts/tests/turning_test.h"

using namespace tpt;

namespace {

constexpr vec3 kTargetPos = {1000, 2000, 3000 + 16384};

class TrackingFamilyTest : public TurningTest {
 protected:
  // A first frame of `m` with no tilt.
  void first_frame(const member& m) {
    poke16(kPart + PART_AIM_SETUP, 0);
    poke16(kPart + PART_AIM_HELD, 5);
    if (m.routine == kSelector) poke16(kPart + TURNING_TILT, 0x8000);
  }
};

TEST_F(TrackingFamilyTest, FirstFrameTakesTheTargetTurnsTowardItAndDraws) {
  for (const member& m : kFamily) {
    SetUp();
    first_frame(m);
    run_part(m.routine);
    const u32 sp = frame_of(m);
    EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1);
    EXPECT_EQ(peek16(kPart + PART_TARGET_KEY), 7u) << std::hex << m.routine;
    EXPECT_EQ(calls_of(kFindObject).at(0).a[0], 5u);
    EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), kTargetPos);
    EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), kTargetPos);  // at rest: the approach starts at the target
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.5f);
    EXPECT_EQ(get_pos(kPart + PART_AIM_POINT), kTargetPos);
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(peek16(kPart + PART_AIM_HELD), m.routine == kRelay ? 5u : 1u);
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.5f);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].m, kPart + PART_MATRIX);
    EXPECT_EQ(turns[0].v, sp + 48);
    EXPECT_EQ(turns[0].u, sp + 64);
    EXPECT_EQ(turns[0].weight, f32_bits(0.5f));
    EXPECT_EQ(turns[0].n, kPart + PART_AIM_MATRIX);
    EXPECT_EQ(turns[0].vbits, (std::array<u32, 3>{0x80000000u, 0x80000000u, f32_bits(-1.0f)}));
    EXPECT_EQ(turns[0].ubits, (std::array<u32, 3>{0, f32_bits(16384.0f), 0}));
    EXPECT_EQ(part_mat(), turned);
    EXPECT_EQ(draws, (std::vector<draw_call>{
                         {kModelPacket, 200, kPart + PART_POS, kPart + PART_MATRIX, draws[0].a3, draws[0].arg5}}));
    TearDown();
  }
}

TEST_F(TrackingFamilyTest, LaterFramesKeepTheApproachAndLosingTheTargetLetsTheWeightFall) {
  for (const member& m : kFamily) {
    SetUp();
    first_frame(m);
    run_part(m.routine);
    set_pos(kPart + PART_AIM_FROM, {1, 2, 3});  // kept while the target stays
    run_part(m.routine);
    EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), (vec3{1, 2, 3}));
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.75f);
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 1.0f);
    run_part(m.routine);
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 1.0f);  // at the limit
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 1.0f);

    // The target is lost: no code, the weight falls, the target position stays.
    poke16(kOwner + OBJ_DRAW_FLAGS, 0);
    poke16(kOwner + TURNING_SELECT, 0);
    set_pos(kObject + OBJ_WORLD_POS, {7, 7, 7});
    run_part(m.routine);
    EXPECT_EQ(peek16(kPart + PART_TARGET_KEY), 0xFFFFu);
    EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), kTargetPos);
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.75f);
    EXPECT_EQ(peek16(kPart + PART_AIM_HELD), m.routine == kRelay ? 5u : 0u);

    // Found again while aiming: the approach starts at the aim point, progress 0.
    poke16(kOwner + OBJ_DRAW_FLAGS, DRAWF_AIMING);
    poke16(kOwner + TURNING_SELECT, 5);
    set_pos(kPart + PART_AIM_POINT, {10, 20, 30});
    run_part(m.routine);
    EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), (vec3{10, 20, 30}));
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.25f);
    TearDown();
  }
}

TEST_F(TrackingFamilyTest, AFailedTurnLeavesThePoseMatrixAndAWeightAtZeroSkipsTheTurn) {
  for (const member& m : kFamily) {
    SetUp();
    first_frame(m);
    turn_result = 0;
    run_part(m.routine);
    EXPECT_EQ(turns.size(), 1u);
    EXPECT_EQ(part_mat(), kIdentity);
    TearDown();

    // Aim point on the world position: no direction, the weight stays at 0.
    SetUp();
    first_frame(m);
    set_pos(kObject + OBJ_WORLD_POS, {1000, 2000, 3000});
    run_part(m.routine);
    EXPECT_TRUE(turns.empty());
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, -16384.0f, 0.0f}));
    TearDown();
  }
}

TEST_F(TrackingFamilyTest, TheRelayPartRaisesItsWeightOnlyWhileItsParentAims) {
  first_frame(kMembers[2]);
  poke16(kOwner + PART_AIM_HELD, 0);
  run_part(kRelay);
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
  EXPECT_TRUE(turns.empty());
  EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, 0.0f, 1.0f}));  // still accepted
}

TEST_F(TrackingFamilyTest, EachMemberTiltsByItsOwnAngle) {
  struct tilt_case {
    u32 routine;
    s16 source;  // the part's TURNING_TILT (the parent's for the relay part)
    u32 angle;
  };
  const tilt_case cases[] = {
      {kTracking, 0, 0x800},   {kTracking, 0x1000, 0xC00}, {kTracking, -4, 0x7FF},      {kRelay, 1, 0xFFFF},
      {kRelay, 0x71C, 0xF8E4}, {kSelector, 1, 0x1155},     {kSelector, 2, 0x1222},      {kSelector, 3, 0x12AA},
      {kSelector, 8, 0x1001},  {kSelector, -9, 0x0FFE},    {kSelector, 0x7FFF, 0x1FFF},
  };
  constexpr s16 kSin = 0x1111, kCos = 0x2222;
  for (const tilt_case& c : cases) {
    SetUp();
    const member& m = c.routine == kTracking ? kFamily[0] : c.routine == kRelay ? kFamily[1] : kFamily[2];
    first_frame(m);
    poke16((c.routine == kRelay ? kOwner : kPart) + TURNING_TILT, u16(c.source));
    poke16(kSineTable + 2 * c.angle, u16(kSin));
    poke16(kSineTable + 2 * ((c.angle + 0x4000) & 0xFFFF), u16(kCos));
    run_part(c.routine);
    const u32 sp = frame_of(m);
    EXPECT_EQ(get_mat(sp + 104), (mat9{0x4000, 0, 0, 0, kCos, kSin, 0, -kSin, kCos}))
        << std::hex << c.routine << " " << c.source;
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, -kSin / 16384.0f, kCos / 16384.0f}));
    TearDown();
  }
}

TEST_F(TrackingFamilyTest, APlayerIsChosenWhenExactlyOneQualifies) {
  struct player_case {
    u16 ctl;
    s16 key;
    u32 w0, w1;
    u16 k0, k1;
    u16 select;
    s32 code;
  };
  const player_case cases[] = {
      {DRAWF_TARGET_1, -1, 0x01008000u, 0, 0, 0, 0, 0},
      {DRAWF_TARGET_2, -1, 0x01008000u, 0x02008000u, 0, 0, 0, 1},
      {DRAWF_TARGET_1 | DRAWF_TARGET_2, -1, 0x01008000u, 0x02008000u, 0, 0, 0, -1},  // both: none
      {0, -1, 0x03008000u, 0x03008000u, 0, 0, 0, -1},                                // no bits chosen
      {DRAWF_TARGET_1, -1, 0x01000000u, 0, 0, 0, 0, -1},                             // not aimable
      {DRAWF_TARGET_1, 7, 0x01008000u, 0x01008000u, 6, 7, 0, 1},                     // the key decides
      {DRAWF_TARGET_1, 7, 0x01008000u, 0x01008000u, 7, 7, 0, -1},
      {DRAWF_TARGET_1, -1, 0x01008000u, 0, 0, 0, 0x8000, 1},  // the other player
  };
  for (const member& m : {kMembers[0], kMembers[1]}) {
    for (const player_case& c : cases) {
      SetUp();
      poke16(kOwner + OBJ_DRAW_FLAGS, u16(DRAWF_AIMING | c.ctl));
      poke16(kOwner + OBJ_TARGET_ID, 0xFFFF);
      poke16(kOwner + OBJ_BOUND_INDEX, u16(c.key));
      poke16(kOwner + TURNING_SELECT, c.select);
      poke32(player_record::record(0) + PR_FLAGS, c.w0);
      poke32(player_record::record(1) + PR_FLAGS, c.w1);
      poke16(player_record::record(0) + PR_POOL_INDEX, c.k0);
      poke16(player_record::record(1) + PR_POOL_INDEX, c.k1);
      set_pos(player_record::record(0), {111, 222, 333});
      set_pos(player_record::record(1), {444, 555, 666});
      run_part(m.routine);
      const bool swivel = m.routine == kSwivel;
      const s32 code = swivel && c.select ? 0 : c.code;  // the swivel part never swaps
      EXPECT_EQ(s16(peek16(kPart + PART_TARGET_KEY)), code) << std::hex << m.routine << " " << c.ctl << " " << c.select;
      const vec3 expected = code < 0 ? vec3{0, 0, 0} : code == 0 ? vec3{111, 222, 333} : vec3{444, 555, 666};
      EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), expected);
      EXPECT_EQ(count(kFindObject), 0);
      TearDown();
    }
  }
}

TEST_F(TrackingFamilyTest, TheAimSelectorChoosesAimingPlayersAndObjects) {
  struct selector_case {
    u16 select;
    s32 code;
  };
  const selector_case cases[] = {
      {0x7FFF, 1},   // a player, swapped once
      {0xFFFF, 0},   // swapped twice
      {0x7FFE, -1},  // bit 0 clear: no aim
      {0x8005, 7},   // object id 5
      {0x0007, -1},  // id 7 is not found
  };
  for (const selector_case& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_DRAW_FLAGS, DRAWF_TARGET_1);  // bit 0x0080 plays no part
    poke16(kOwner + OBJ_TARGET_ID, 0xFFFF);
    poke16(kOwner + TURNING_SELECT, c.select);
    poke32(player_record::record(0) + PR_FLAGS, 0x01008000u);
    poke16(kOwner + OBJ_BOUND_INDEX, 0xFFFF);
    run_part(kSelector);
    EXPECT_EQ(s16(peek16(kPart + PART_TARGET_KEY)), c.code) << std::hex << c.select;
    TearDown();
  }
}

TEST_F(TrackingFamilyTest, AnObjectWithoutAPositionIsNoTarget) {
  for (const member& m : kMembers) {
    SetUp();
    poke32(kObject + OBJ_STATE_FLAGS, ~OBJF_TARGETABLE);
    run_part(m.routine);
    EXPECT_EQ(peek16(kPart + PART_TARGET_KEY), 0xFFFFu);
    EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), (vec3{0, 0, 0}));
    TearDown();
  }
}

TEST_F(TrackingFamilyTest, TheDrawSelectorModelsAndOwnerBitsChooseWhatIsDrawn) {
  struct draw_case {
    s16 select, model, alt;
    u16 ctl, draw2;
    u32 builder;  // 0: nothing drawn
    u32 drawn;
  };
  const draw_case cases[] = {
      {-1, 200, 300, 0, 0, 0, 0},
      {0, 127, 300, 0, 0, 0, 0},
      {0, -5, 300, 0, 0, 0, 0},
      {0, 200, 300, 0, 0, kModelPacket, 200},
      {1, 200, 50, 0, 0, kModelPacket, 200},
      {1, 200, 300, 0, 0, kModelPacket, 300},
      {1, 100, 300, 0, 0, 0, 0},
      {0, 200, 300, DRAWF_ALT_BUILDER, TRACKSEL_THIRD_BUILDER, kModelPacketAlt, 200},
      {0, 200, 300, 0, TRACKSEL_THIRD_BUILDER, kModelPacketThird, 200},
  };
  for (const member& m : kMembers) {
    for (const draw_case& c : cases) {
      SetUp();
      poke16(kOwner + OBJ_DRAW_FLAGS, c.ctl);  // no aim
      poke16(kOwner + TURNING_SELECT, 0);
      poke16(kOwner + OBJ_TRACK_SELECT, c.draw2);
      poke16(kOwner + OBJ_DRAW_SELECT, u16(c.select));
      poke16(kPart + PART_MODEL, u16(c.model));
      poke16(kPart + PART_MODEL_ALT, u16(c.alt));
      run_part(m.routine);
      // The swivel part has no third builder.
      const u32 builder = m.routine == kSwivel && c.builder == kModelPacketThird ? kModelPacket : c.builder;
      if (!builder) {
        EXPECT_TRUE(draws.empty()) << std::hex << m.routine << " " << c.select << " " << c.model;
      } else {
        ASSERT_EQ(draws.size(), 1u) << std::hex << m.routine;
        EXPECT_EQ(draws[0].routine, builder) << std::hex << m.routine << " " << c.ctl << " " << c.draw2;
        EXPECT_EQ(draws[0].model, c.drawn);
        EXPECT_EQ(draws[0].pos, kPart + PART_POS);
        EXPECT_EQ(draws[0].mat, kPart + PART_MATRIX);
        if (builder == kModelPacketThird) {
          EXPECT_EQ(draws[0].a3, 15u);
          EXPECT_EQ(draws[0].arg5, 0x60Eu);
        }
      }
      TearDown();
    }
  }
}

TEST_F(TrackingFamilyTest, EveryCallReturnsToItsSite) {
  struct site_case {
    u32 routine;
    u16 ctl, draw2;
    std::vector<u32> ras;
  };
  const site_case cases[] = {
      {kSwivel, DRAWF_AIMING, 0, {0x80056A28u, 0x80056A4Cu, 0x80057034u, 0x80057574u, 0x80057588u, 0x80058074u}},
      {kSwivel, DRAWF_ALT_BUILDER, 0, {0x80056A28u, 0x80056A4Cu, 0x80058064u}},
      {kTracking, DRAWF_AIMING, 0, {0x800581F0u, 0x80058214u, 0x80058824u, 0x8005908Cu, 0x80059168u}},
      {kTracking, DRAWF_ALT_BUILDER, 0, {0x800581F0u, 0x80058214u, 0x80059128u}},
      {kTracking, 0, TRACKSEL_THIRD_BUILDER, {0x800581F0u, 0x80058214u, 0x80059154u}},
      {kRelay, DRAWF_AIMING, 0, {0x800592E4u, 0x80059308u, 0x80059914u, 0x8005A178u, 0x8005A254u}},
      {kRelay, DRAWF_ALT_BUILDER, 0, {0x800592E4u, 0x80059308u, 0x8005A214u}},
      {kRelay, 0, TRACKSEL_THIRD_BUILDER, {0x800592E4u, 0x80059308u, 0x8005A240u}},
      {kSelector, DRAWF_AIMING, 0, {0x8005A57Cu, 0x8005A5B0u, 0x8005ABD0u, 0x8005B488u, 0x8005B564u}},
      {kSelector, DRAWF_ALT_BUILDER, 0, {0x8005A57Cu, 0x8005A5B0u, 0x8005B524u}},
      {kSelector, 0, TRACKSEL_THIRD_BUILDER, {0x8005A57Cu, 0x8005A5B0u, 0x8005B550u}},
  };
  for (const site_case& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, 1);
    poke16(kOwner + OBJ_DRAW_FLAGS, c.ctl);
    poke16(kOwner + OBJ_TRACK_SELECT, c.draw2);
    if (!(c.ctl & DRAWF_AIMING)) poke16(kOwner + TURNING_SELECT, 0);
    if (c.routine == kSelector) poke16(kPart + TURNING_TILT, 0x8000);
    run_part(c.routine);
    EXPECT_EQ(ras, c.ras) << std::hex << c.routine << " " << c.ctl << " " << c.draw2;
    TearDown();
  }
}

// Each member with aim constants of its own (none 0 or 1, every member's
// different), an owner frame with no zero, one or symmetric element, over
// three frames: the first finds the target at rest (the approach starts at
// the target with the restart progress), the second reaches the progress
// cap, the third loses the target. Worked out from the steps: t = blend +
// step, capped; aim point = trunc((one - t) from + t target); v = aim point
// - position; f = num / |v|; facing = (((w0 v0 + w1 v1) + w2 v2) f) mult
// with w the owner's row 2; direction = v f; weight + rise, capped, or -
// fall, floored at 0; the turn gets -direction and the owner's row 1.
TEST_F(TrackingFamilyTest, EachMembersOwnAimConstantsOverThreeFrames) {
  for (u32 i = 0; i < 3; ++i) {
    const member& m = kFamily[i];
    const float fi = float(i);
    const float c[12] = {0.375f + 0.0625f * fi,
                         0.1875f + 0.03125f * fi,
                         0.9375f,
                         1.25f + 0.125f * fi,
                         3.5f + fi,
                         1.0f,
                         16384.0f,
                         1.0f / 16384.0f,
                         0.625f + 0.125f * fi,
                         0.3125f + 0.03125f * fi,
                         0.6875f,
                         0.1875f + 0.0625f * fi};
    SetUp();
    for (const member& other : kFamily)
      for (u32 k = 0; k < 12; ++k) pokef(other.consts + 4 * k, 7.0f + float(k));  // decoys
    for (u32 k = 0; k < 12; ++k) pokef(m.consts + 4 * k, c[k]);
    set_mat(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameA);
    first_frame(m);
    const vec3 T = kTargetPos;
    const auto frame = [&](float blend, const vec3& from, float weight, bool found) {
      run_part(m.routine);
      const vec3 P = get_pos(kPart + PART_POS);
      float t = blend + c[1];
      if (c[2] < t) t = c[2];
      EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), t) << "blend";
      const float q = c[3] - t;
      vec3 ap;
      for (u32 k = 0; k < 3; ++k) ap[k] = s32(q * float(from[k]) + t * float(T[k]));
      EXPECT_EQ(get_pos(kPart + PART_AIM_POINT), ap) << "aim point";
      float v[3];
      for (u32 k = 0; k < 3; ++k) v[k] = float(ap[k] - P[k]);
      const float len = std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
      const float f = c[4] / len;
      const auto& M = fixture::kFrameA;
      const float facing = ((((float(M[6]) * v[0]) + float(M[7]) * v[1]) + float(M[8]) * v[2]) * f) * c[8];
      EXPECT_GT(facing, 0.0f);
      const std::array<float, 3> dir = {v[0] * f, v[1] * f, v[2] * f};
      EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), dir) << "direction";
      float w = weight;
      if (found) {
        w = w + c[9];
        if (c[10] < w) w = c[10];
      } else {
        w = w - c[11];
        if (w < 0.0f) w = 0.0f;
      }
      EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), w) << "weight";
      if (w > 0.0f) {
        EXPECT_EQ(turns.back().weight, f32_bits(w));
        EXPECT_EQ(turns.back().vbits, (std::array<u32, 3>{f32_bits(-dir[0]), f32_bits(-dir[1]), f32_bits(-dir[2])}));
        EXPECT_EQ(turns.back().ubits,
                  (std::array<u32, 3>{f32_bits(float(M[3])), f32_bits(float(M[4])), f32_bits(float(M[5]))}));
      }
      return w;
    };
    SCOPED_TRACE(testing::Message() << std::hex << m.routine);
    // Frame 1: at rest, the approach starts at the target with the restart progress.
    float w = frame(c[0], T, 0.0f, true);
    EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), T);
    // Frame 2: a progress that passes the cap; the weight rises to, on or past its cap.
    pokef(kPart + PART_AIM_BLEND, 0.8125f);
    w = frame(0.8125f, T, w, true);
    // Frame 3: the target lost, the weight falls.
    poke16(kOwner + OBJ_DRAW_FLAGS, 0);
    poke16(kOwner + TURNING_SELECT, 0);
    frame(0.9375f, T, w, false);
    TearDown();
  }
}

// The facing test's multiplier is the member's own: a negative one turns a
// target straight ahead into one behind, so the direction is not taken and
// the weight does not rise (a positive one of another member's block, or a
// literal, would accept it).
TEST_F(TrackingFamilyTest, TheFacingMultiplierDecidesTheSign) {
  for (const member& m : kFamily) {
    SetUp();
    for (const member& other : kFamily) pokef(other.consts + 32, 0.625f);
    pokef(m.consts + 32, -0.625f);
    first_frame(m);
    run_part(m.routine);
    // The first frame's starting direction stays.
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, -16384.0f, 0.0f})) << std::hex << m.routine;
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f) << std::hex << m.routine;
    EXPECT_TRUE(turns.empty());
    TearDown();
  }
}

// The facing test reads the owner's row 2, all three of its elements: a
// target along +x, which row 2 of the owner's frame (-4001, 6007, 13001)
// faces away from while rows 0 and 1 face toward it, is not taken; one
// along +y is.
TEST_F(TrackingFamilyTest, TheFacingTestReadsTheOwnersRowTwo) {
  for (const member& m : kFamily) {
    for (const bool along_x : {true, false}) {
      SetUp();
      set_mat(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameA);
      first_frame(m);
      set_pos(kObject + OBJ_WORLD_POS, along_x ? vec3{1000 + 16384, 2000, 3000} : vec3{1000, 2000 + 16384, 3000});
      run_part(m.routine);
      // Not taken: the first frame's starting direction, the owner's row 1 negated.
      const std::array<float, 3> taken =
          along_x ? std::array<float, 3>{-2003.0f, -11003.0f, 7001.0f} : std::array<float, 3>{0.0f, 1.0f, 0.0f};
      EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), taken) << std::hex << m.routine << " " << along_x;
      EXPECT_EQ(turns.empty(), along_x) << std::hex << m.routine << " " << along_x;
      TearDown();
    }
  }
}

// The tracking part's tilt through its own axis numerator, builder constant
// and Q14 factor (none 1, 16384 or 2^-14) on an owner whose matrix has no 0,
// no 1 and no symmetric pair, with the whole sine table, a long oblique aim
// (so that the truncated tilt elements show in the turned difference) and a
// facing factor of either sign. Worked out from the steps: n = d (num /
// |d|); the axis c = row 1 x n truncated; the tilt T about c by 0xC00
// (0x1000 >> 2, plus 0x800); D' = D T with each element times the Q14
// factor, truncated; facing = (row 2 . D') (num / |d|) mult; the direction
// is D' (num / |d|) when the facing is above 0.
TEST_F(TrackingFamilyTest, TheTiltThroughItsOwnConstantsOnATurnedOwner) {
  const float num = 150.0f, axis_num = 1.375f, unit = 16000.0f, q14_factor = 3.0f / 65536.0f;
  const fixture::q14_matrix& om = fixture::kFrameA;
  const vec3 d = {30011, -40009, 120007};
  // Each member's tilt source for the angle 0xC00: the tracking part's own
  // 0x1000 (>> 2, + 0x800), the relay part's parent's -0xC00 (negated), the
  // selector part's own -0x2000 (0x1000 + -0x2000 / 8).
  const std::pair<u32, u16> sources[3] = {{kPart, 0x1000}, {kOwner, 0xF400}, {kPart, 0xE000}};
  for (u32 i = 0; i < 3; ++i)
    for (const float mult : {0.75f, -0.75f}) {
      const member& m = kFamily[i];
      SetUp();
      fixture::fill_sine_table(kSineTable);
      first_frame(m);
      for (const member& other : kFamily) {  // decoys: the other members' tilt constants
        pokef(other.consts + 16, 170.0f);
        pokef(other.consts + 20, 1.625f);
        pokef(other.consts + 24, 15000.0f);
        pokef(other.consts + 28, 5.0f / 65536.0f);
      }
      poke16(sources[i].first + TURNING_TILT, sources[i].second);
      pokef(m.consts + 16, num);
      pokef(m.consts + 20, axis_num);
      pokef(m.consts + 24, unit);
      pokef(m.consts + 28, q14_factor);
      pokef(m.consts + 32, mult);
      set_mat(kOwner + OBJ_WORLD_MATRIX, om);
      set_pos(kObject + OBJ_WORLD_POS, {1000 + d[0], 2000 + d[1], 3000 + d[2]});
      run_part(m.routine);
      ASSERT_EQ(get_pos(kPart + PART_POS), (vec3{1000, 2000, 3000}));
      const float dx = float(d[0]), dy = float(d[1]), dz = float(d[2]);
      const float inv = num / std::sqrt(((dx * dx) + (dy * dy)) + (dz * dz));
      const float nx = dx * inv, ny = dy * inv, nz = dz * inv;
      const float ux = float(om[3]), uy = float(om[4]), uz = float(om[5]);
      const std::array<s32, 3> axis = {s32((uy * nz) - (ny * uz)), s32((uz * nx) - (nz * ux)),
                                       s32((ux * ny) - (nx * uy))};
      const fixture::q14_matrix t = fixture::axis_turn(axis, 0xC00, axis_num, unit);
      float w[3];
      for (size_t j = 0; j < 3; ++j) {
        const float e0 = float(t[j]) * q14_factor, e1 = float(t[3 + j]) * q14_factor, e2 = float(t[6 + j]) * q14_factor;
        w[j] = float(s32(((dx * e0) + (dy * e1)) + (dz * e2)));
      }
      const float facing = ((((float(om[6]) * w[0]) + (float(om[7]) * w[1])) + (float(om[8]) * w[2])) * inv) * mult;
      ASSERT_EQ(facing > 0.0f, mult > 0.0f);
      // Not faced: the set-up's aim direction, the part's row 1 negated.
      const std::array<float, 3> set_up = {-float(om[3]), -float(om[4]), -float(om[5])};
      EXPECT_EQ(get_vec(kPart + PART_AIM_DIR),
                mult > 0.0f ? (std::array<float, 3>{w[0] * inv, w[1] * inv, w[2] * inv}) : set_up)
          << std::hex << m.routine << " " << mult;
      TearDown();
    }
}

}  // namespace
