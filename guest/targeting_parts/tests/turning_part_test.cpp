// The turning part: the flag merge and release, the hold on the root's bit
// with the frame counter, the first-run state, the target choice (players
// by their flag bits and key, an object by id), the restart of the aim
// movement, the weight, the pitch and yaw with their conversion limit, the
// model choice and builder, and the one-shot routine.
#include <gtest/gtest.h>

#include <array>

#include "guest/targeting_parts/targeting_parts.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace targeting_parts;

namespace {

using vec = std::array<s32, 3>;
using matrix = std::array<s16, 9>;
constexpr u32 kRoutine = 0x800F1284u;
// The part refers to its root and parent by record index, so poking 3 or 4 into PART_OWNER or
// PART_PARENT leads to these addresses.
const u32 kPart = object_pool::record(30), kRoot = object_pool::record(3), kParent = object_pool::record(4),
          kTarget = object_pool::record(120);
constexpr u32 kOnce = 0x80123400u;
// Player 1's block lies 1140 bytes after player 0's, and the same offsets apply in both, such as
// 872 for the halfword compared with the root's key.
constexpr u32 kP1 = 0x802F4060u + 1140u;
// kM is not symmetric, so a plain copy and a transpose (kMT) cannot be mistaken for each other in
// the checks.
const matrix kM = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const matrix kMT = {1, 4, 7, 2, 5, 8, 3, 6, 9};

// Sets up a part that is past its first run and has player 0 as its one valid target, with the
// math and drawing routines stubbed. Each test then changes only what it is about, after SetUp,
// because SetUp writes the defaults again.
class TurningPartTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  std::array<float, 2> atans{100.0f, 40000.0f};  // what the arctangent answers, pitch then yaw
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    atans = {100.0f, 40000.0f};
    // Entries 2 and 3 are the blend's step and cap, 4 the blend's base, 5 the length of the aim
    // direction, 6 and 7 the weight's rise and cap. Entries 9-11 scale and limit the pitch, 12-14
    // the yaw. EveryTermWithDistinctSingles gives each its own use.
    const float singles[] = {0.125f, 0.5f, 0.25f, 1.0f,     1.0f, 64.0f, 0.25f,   0.5f,
                             0.125f, 2.0f, 4.0f,  32768.0f, 1.0f, 1.0f,  32768.0f};
    for (u32 i = 0; i < 15; ++i) pokef(0x802C1CA0u + 4 * i, singles[i]);
    // The answer depends on call order: the argument pair is pushed first, so a size of 1 means
    // the pitch call and anything later gets the yaw answer. This holds only while atan_args is
    // emptied before each run.
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(atans[atan_args.size() == 1 ? 0 : 1])));
    });
    // The local direction is fixed whatever the inputs are. With x = 3 and z = 4 the horizontal
    // length is exactly 5, so the arctangent arguments can be compared without rounding.
    stub(kRowTimes, [](u32) {
      const s32 local[3] = {3, -4, 4};
      for (u32 j = 0; j < 3; ++j) g::wr32(g::r(g::A2) + 4 * j, u32(local[j]));
    });
    stub(kAngleMatrix);
    stub(kMatrixProduct);
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
    stub(kOnce);
    // The part hangs on its root at (1000, 1000, 2000); player 0 stands at
    // (1000, 6120, 3024), so its target point lies 1024 ahead in z.
    poke16(kPart + PART_OWNER, 3);
    poke16(kPart + PART_PARENT, 3);
    poke16(kPart + PART_AIM_SETUP, 1);
    poke16(kPart + PART_MODEL, 200);
    // As a signed halfword this is -1, no target, so picking player 0 (code 0) counts as a change
    // of target.
    poke16(kPart + PART_TARGET_FLIPPED, 0xFFFF);
    set_vec(kRoot + OBJ_WORLD_POS, {1000, 1000, 2000});
    set_matrix(kRoot + OBJ_WORLD_MATRIX, kM);
    // Bit 0x40 turns aiming on; 0x04 selects players by flag bit 24 of their flag word, and 0x08
    // would select by bit 25. Bit 15 must be set as well, hence 0x01008000 below.
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x40 | 0x04);
    poke16(kRoot + OBJ_TARGET_ID, 0xFFFF);
    poke16(kRoot + OBJ_BOUND_INDEX, 0xFFFF);
    poke32(kFlags0, 0x01008000u);
    set_vec(0x802F4060u, {1000, 6120, 3024});
    // Filler in the offset and angles, so that a run that clears them can be told from one that
    // stops early.
    for (u32 j = 0; j < 3; ++j) poke32(kPart + PART_OFFSET + 4 * j, 0x33333333u);
    for (u32 j = 0; j < 3; ++j) poke16(kPart + PART_ANGLES + 2 * j, 0x4444);
  }
  void set_vec(u32 a, vec v) {
    for (u32 j = 0; j < 3; ++j) poke32(a + 4 * j, u32(v[j]));
  }
  vec get_vec(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void set_matrix(u32 a, const matrix& m) {
    for (u32 k = 0; k < 9; ++k) poke16(a + 2 * k, u16(m[k]));
  }
  matrix get_matrix(u32 a) {
    matrix m;
    for (u32 k = 0; k < 9; ++k) m[k] = s16(peek16(a + 2 * k));
    return m;
  }
  // The part's address goes in A0, the routine's only argument here.
  bool go() {
    g::r(g::A0, kPart);
    return run(kRoutine);
  }
};

TEST_F(TurningPartTest, AFirstRunOnANewPlayerTargetTurnsTowardIt) {
  poke16(kPart + PART_AIM_SETUP, 0);
  set_matrix(kPart + PART_MATRIX, {0, 0, 0, 0, 0, 0, 100, -200, 300});
  // S0-S2 and F20 are registers a MIPS callee must preserve; the marks put in them here are
  // compared after the run, together with the stack pointer.
  g::r(g::S0, 0x50), g::r(g::S1, 0x51), g::r(g::S2, 0x52);
  g::f(20, g::fs::of_bits(0x20202020u));
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1u);
  EXPECT_EQ(peek16(kRoot + OBJ_FRAME_STATE), 2u);
  EXPECT_EQ(get_vec(kPart + PART_OFFSET), (vec{0, 0, 0}));
  EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), 0u);
  EXPECT_EQ(get_vec(kPart + PART_POS), (vec{1000, 1000, 2000}));
  EXPECT_EQ(get_matrix(kPart + PART_AIM_MATRIX), kM);
  EXPECT_EQ(get_matrix(kPart + PART_TURN_MATRIX), kMT);
  // The matrix product is stubbed and writes nothing, so the part's matrix still holds the copy
  // taken from the parent before the turn was applied.
  EXPECT_EQ(get_matrix(kPart + PART_MATRIX), kM);
  // A new target while the weight is 0: start = target, t = 0.5 + 0.25.
  EXPECT_EQ(peek16(kPart + PART_TARGET_FLIPPED), 0u);
  // The aim target is the player's position with y lowered by 5120: 6120 - 5120 = 1000.
  EXPECT_EQ(get_vec(kPart + PART_AIM_TARGET), (vec{1000, 1000, 3024}));
  EXPECT_EQ(get_vec(kPart + PART_AIM_FROM), (vec{1000, 1000, 3024}));
  EXPECT_EQ(get_vec(kPart + PART_AIM_POINT), (vec{1000, 1000, 3024}));
  EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.75f);
  // Direction (0, 0, 1024) scaled to 64; weight 0 + 0.25.
  EXPECT_EQ(peekf(kPart + PART_AIM_DIR), 0.0f);
  EXPECT_EQ(peekf(kPart + PART_AIM_DIR + 8), 64.0f);
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.25f);
  EXPECT_EQ(get_vec(kPart + PART_AIM_DIR_WORDS), (vec{0, 0, 64}));
  const auto rt = calls_of(kRowTimes);
  ASSERT_EQ(rt.size(), 1u);
  EXPECT_EQ(rt[0].a[0], kPart + PART_TURN_MATRIX);
  EXPECT_EQ(rt[0].a[1], kPart + PART_AIM_DIR_WORDS);
  EXPECT_EQ(rt[0].a[2], kPart + PART_AIM_DIR_LOCAL);
  // Local (3, -4, 4): pitch from (4, 5), yaw from (3, 4).
  ASSERT_EQ(atan_args.size(), 2u);
  EXPECT_EQ(atan_args[0], (std::pair<float, float>{4.0f, 5.0f}));
  EXPECT_EQ(atan_args[1], (std::pair<float, float>{3.0f, 4.0f}));
  // Pitch 100 * 2 / 4 = 50, times 0.25 -> 12; yaw 40000 passes the limit:
  // (40000 - 32768) with bit 31, low half 7232, times 0.25 -> 1808.
  const auto am = calls_of(kAngleMatrix);
  ASSERT_EQ(am.size(), 1u);
  EXPECT_EQ(am[0].a[0], 12u);
  EXPECT_EQ(am[0].a[1], 1808u);
  EXPECT_EQ(am[0].a[2], 0u);
  EXPECT_EQ(am[0].a[3], kPart + PART_TURN_MATRIX);
  const auto mp = calls_of(kMatrixProduct);
  ASSERT_EQ(mp.size(), 1u);
  EXPECT_EQ(mp[0].a[0], kPart + PART_AIM_MATRIX);
  EXPECT_EQ(mp[0].a[1], kPart + PART_TURN_MATRIX);
  EXPECT_EQ(mp[0].a[2], kPart + PART_MATRIX);
  ASSERT_EQ(count(kModelPacket), 1);
  EXPECT_EQ(calls_of(kModelPacket)[0].a[0], 200u);
  EXPECT_EQ(calls_of(kModelPacket)[0].a[1], kPart + PART_POS);
  EXPECT_EQ(calls_of(kModelPacket)[0].a[2], kPart + PART_MATRIX);
  EXPECT_EQ(g::r(g::S0), 0x50u);
  EXPECT_EQ(g::r(g::S1), 0x51u);
  EXPECT_EQ(g::r(g::S2), 0x52u);
  EXPECT_EQ(g::f(20).bits, 0x20202020u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Every term at once: the fifteen singles all different and none 0 or 1
// (the blend's greatest value and its base, the pitch and yaw triples, the
// two weight steps cannot stand in for each other), a target off every
// axis, the blend and the weight each below and past their greatest values.
// Expected values follow the described steps in single precision.
TEST_F(TurningPartTest, EveryTermWithDistinctSingles) {
  const float kSingles[15] = {0.3125f, 0.5f, 0.1875f, 0.875f,   1.125f, 3000.0f, 0.375f,  0.8125f,
                              0.25f,   3.5f, 0.875f,  30000.0f, 5.25f,  1.75f,   25000.0f};
  const vec kFrom = {4000, -6000, 8000}, kPlayer = {-9100, 20420, 2600}, kRootPos = {1000, 1000, 2000};
  const vec kTargetPoint = {-9100, 15300, 2600};  // the player's point, 5120 lower
  // Pitch 7000 x 4 = 28000 lies below its limit 30000 but above the yaw's 25000;
  // yaw 9000 x 3 = 27000 lies above its limit but below the pitch's.
  const std::array<float, 2> kAnswers = {7000.0f, 9000.0f};
  // The first row stays below both caps: blend 0.3125 + 0.1875 = 0.5 and weight 0.3125 + 0.375 =
  // 0.6875. The second passes both: each sum is 1.0, cut to 0.875 and 0.8125.
  struct Case {
    float blend, weight;
  } cases[] = {{0.3125f, 0.3125f}, {0.8125f, 0.625f}};
  for (const auto& c : cases) {
    SetUp();
    // This has to follow SetUp, which stores its own fifteen singles and arctangent answers.
    for (u32 i = 0; i < 15; ++i) pokef(0x802C1CA0u + 4 * i, kSingles[i]);
    atans = kAnswers;
    set_vec(0x802F4060u, kPlayer);
    set_vec(kPart + PART_AIM_FROM, kFrom);
    poke16(kPart + PART_TARGET_FLIPPED, 0);  // player 0 already: no change
    pokef(kPart + PART_AIM_BLEND, c.blend);
    pokef(kPart + PART_AIM_WEIGHT, c.weight);
    ASSERT_TRUE(go());
    EXPECT_EQ(get_vec(kPart + PART_AIM_TARGET), kTargetPoint);
    float t = c.blend + kSingles[2];
    if (kSingles[3] < t) t = kSingles[3];
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), t);
    // The base is 1.125 and not 1, so the two shares need not add up to 1: with t = 0.5 the start
    // point gets 0.625.
    const float u = kSingles[4] - t;
    vec aim{};
    for (size_t j = 0; j < 3; ++j) {
      const float a = u * float(kFrom[j]);
      const float b = t * float(kTargetPoint[j]);
      // Conversion truncates toward zero. In the second row x is 0.25 * 4000 + 0.875 * -9100 =
      // -6962.5, which becomes -6962.
      aim[j] = s32(a + b);
    }
    EXPECT_EQ(get_vec(kPart + PART_AIM_POINT), aim) << c.blend;
    float d[3];
    for (size_t j = 0; j < 3; ++j) d[j] = float(aim[j] - kRootPos[j]);
    // The squares are added one at a time in x, y, z order because the result is compared for
    // exact equality, and another order could round differently.
    float s = d[0] * d[0];
    s = s + d[1] * d[1];
    s = s + d[2] * d[2];
    const float n = kSingles[5] / std::sqrt(s);
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(peekf(kPart + PART_AIM_DIR + 4 * j), d[j] * n) << j;
    float w = c.weight + kSingles[6];
    if (kSingles[7] < w) w = kSingles[7];
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), w) << c.weight;
    // The row product answers (3, -4, 4): pitch from (4, 5), yaw from (3, 4).
    ASSERT_EQ(atan_args.size(), 2u);
    const auto am = calls_of(kAngleMatrix);
    ASSERT_EQ(am.size(), 1u);
    // The scaled pitch is 7000 * 3.5 / 0.875 = 28000. Swapping the pitch and yaw triples would
    // change both the factor and the side of the limit it falls on.
    EXPECT_EQ(am[0].a[0], fixture::weighted_angle(kAnswers[0], {kSingles[9], kSingles[10], kSingles[11]}, w))
        << c.weight;
    EXPECT_EQ(am[0].a[1], fixture::weighted_angle(kAnswers[1], {kSingles[12], kSingles[13], kSingles[14]}, w))
        << c.weight;
    TearDown();
  }
}

TEST_F(TurningPartTest, TheAnglesAtTheConversionLimit) {
  // Negative angles never reach the upper limit and keep their sign: -400 * 2 / 4 = -200, times
  // 0.25 is -50, or 0xFFFFFFCE. Just below the limit the weighted result truncates: 32766 * 0.25 =
  // 8191.5 gives 8191.
  struct row {
    float pitch_atan, yaw_atan;
    u32 ax, ay;
  };
  // Weight 0.25 (first step from 0); pitch = atan * 2 / 4, yaw = atan.
  const row rows[] = {
      {65536.0f, 32768.0f, 0, 0},        // at the limit: trunc(0) with bit 31, low half 0
      {65532.0f, 32767.0f, 8191, 8191},  // below it: 32766 and 32767 as they stand
      {-400.0f, -32768.0f, 0xFFFFFFCEu, 0xFFFFE000u},
  };
  for (const auto& c : rows) {
    SetUp();
    atans = {c.pitch_atan, c.yaw_atan};
    ASSERT_TRUE(go());
    const auto am = calls_of(kAngleMatrix);
    ASSERT_EQ(am.size(), 1u);
    EXPECT_EQ(am[0].a[0], c.ax) << c.pitch_atan;
    EXPECT_EQ(am[0].a[1], c.ay) << c.yaw_atan;
    TearDown();
  }
}

TEST_F(TurningPartTest, ANewTargetWhileTurnedStartsFromTheAimPoint) {
  // Aiming at player 0 with weight 0.25; player 1 takes over.
  poke16(kPart + PART_TARGET_FLIPPED, 0);
  pokef(kPart + PART_AIM_WEIGHT, 0.25f);
  pokef(kPart + PART_AIM_BLEND, 1.0f);
  set_vec(kPart + PART_AIM_POINT, {1000, 1000, 3024});
  // Player 0 loses its flags, leaving player 1 as the only match; with both matching the code
  // would be -1.
  poke32(kFlags0, 0);
  poke32(kFlags1, 0x01008000u);
  set_vec(kP1, {2024, 6120, 3024});
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(kPart + PART_TARGET_FLIPPED), 1u);
  EXPECT_EQ(get_vec(kPart + PART_AIM_FROM), (vec{1000, 1000, 3024}));
  // The restart drops the old blend of 1.0 to 0 and adds one step. With a weight of 0 it would
  // begin at 0.5 instead, as in the first-run test.
  EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.25f);
  EXPECT_EQ(get_vec(kPart + PART_AIM_POINT), (vec{1256, 1000, 3024}));  // 0.75 start + 0.25 target
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.5f);
}

TEST_F(TurningPartTest, TheSameTargetGoesOnAndTIsCapped) {
  poke16(kPart + PART_TARGET_FLIPPED, 0);
  pokef(kPart + PART_AIM_WEIGHT, 0.5f);
  pokef(kPart + PART_AIM_BLEND, 0.875f);
  // A start point unlike the aim point shows that an unchanged target does not restart the
  // movement, which would have overwritten it.
  set_vec(kPart + PART_AIM_FROM, {0, 0, 0});
  ASSERT_TRUE(go());
  EXPECT_EQ(get_vec(kPart + PART_AIM_FROM), (vec{0, 0, 0}));
  // 0.875 + 0.25 = 1.125 is cut to 1.0, where the start point's share is 0 and the aim point
  // equals the target.
  EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 1.0f);
  EXPECT_EQ(get_vec(kPart + PART_AIM_POINT), (vec{1000, 1000, 3024}));
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.5f);  // capped
}

TEST_F(TurningPartTest, TheTargetCode) {
  // Codes 0 and 1 are the players; an object gets its id plus 2, so id 5 gives 7. A negative
  // halfword means no target, which is also the result when both players match.
  struct row {
    const char* what;
    u16 targeting;
    // A key of -1 leaves the choice to the flag bits alone. With key 7 both players pass the flag
    // test, and only player 1's matching 7 decides.
    s16 key, match0, match1;
    u32 flags0, flags1;
    // 32767 + 2 wraps to 0x8001 in the stored halfword. It then reads back as negative, so the
    // weight falls although an object was found.
    s16 id;
    u32 found;
    u32 target_flags;
    u16 code;
  };
  const row rows[] = {
      {"player 0 by bit 2", 0x44, -1, 9, 9, 0x01008000u, 0, -1, 0, 0, 0},
      {"both players", 0x44, -1, 9, 9, 0x01008000u, 0x01008000u, -1, 0, 0, 0xFFFF},
      {"neither", 0x44, -1, 9, 9, 0, 0, -1, 0, 0, 0xFFFF},
      {"bit 3 picks the other flag", 0x48, -1, 9, 9, 0x01008000u, 0x02008000u, -1, 0, 0, 1},
      {"flag 15 missing", 0x44, -1, 9, 9, 0x01000000u, 0, -1, 0, 0, 0xFFFF},
      {"key matches player 1 only", 0x4C, 7, 8, 7, 0x03008000u, 0x03008000u, -1, 0, 0, 1},
      {"aiming off", 0x0C, -1, 9, 9, 0x03008000u, 0, -1, 0, 0, 0xFFFF},
      {"object found", 0x40, -1, 0, 0, 0, 0, 5, 120, 0x40, 7},
      {"object not aimable", 0x40, -1, 0, 0, 0, 0, 5, 120, 0xBF, 0xFFFF},
      {"lookup's answer as a halfword", 0x40, -1, 0, 0, 0, 0, 5, 0x0001FFFEu, 0x40, 0xFFFE},
      {"index past the pool", 0x40, -1, 0, 0, 0, 0, 5, 400, 0x40, 0xFFFF},
      {"id 32767 reads back negative", 0x40, -1, 0, 0, 0, 0, 32767, 120, 0x40, 0x8001},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kRoot + OBJ_DRAW_FLAGS, c.targeting);
    poke16(kRoot + OBJ_BOUND_INDEX, u16(c.key));
    poke16(0x802F4060u + 872, u16(c.match0));
    poke16(kP1 + 872, u16(c.match1));
    poke32(kFlags0, c.flags0);
    poke32(kFlags1, c.flags1);
    set_vec(kP1, {1000, 6120, 3024});
    poke16(kRoot + OBJ_TARGET_ID, u16(c.id));
    stub_ret(kFindObject, c.found);
    poke32(kTarget + 24, c.target_flags);
    // Objects are put where the players' lowered points lie, so that every target in the table
    // gives the same direction.
    set_vec(kTarget + 204, {1000, 1000, 3024});
    // Starting at 0.25 leaves room both ways: one step up gives 0.5, one step down 0.125.
    pokef(kPart + PART_AIM_WEIGHT, 0.25f);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kPart + PART_TARGET_FLIPPED), c.code) << c.what;
    // With a code the weight rises, without one it falls.
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), s16(c.code) >= 0 ? 0.5f : 0.125f) << c.what;
    if (c.id >= 0) {
      ASSERT_EQ(count(kFindObject), 1);
      EXPECT_EQ(calls_of(kFindObject)[0].a[0], u32(c.id));
    }
    TearDown();
  }
}

TEST_F(TurningPartTest, TheHoldAndTheReleaseMark) {
  // Held runs write 0 to the root's frame state, full runs write 2, and a marked root leaves it
  // alone. The 0xFDFFFFFF row has every bit but one set and still runs, so the hold must test that
  // single bit.
  struct row {
    u32 block;
    u32 counter;
    u16 root_flags;
    u16 pose_mode;
    bool cleared, drawn;
  };
  const row rows[] = {
      {OBJF_VIEWER_SELECTED, 1, 0, 0, false, false},
      {OBJF_VIEWER_SELECTED, 2, 0, 2, true, true},
      {0xFDFFFFFFu, 1, 0, 2, true, true},
      {OBJF_VIEWER_SELECTED, 1, 0x8000, 0x5555, false, false},  // the mark stops it before the hold
  };
  for (const auto& c : rows) {
    SetUp();
    // The root's flags are ORed into the part's even when the run stops early: 0x4001 with 0x8000
    // gives 0xC001.
    poke16(kPart + 8, 0x4001);
    poke16(kRoot + 8, c.root_flags);
    poke16(kRoot + OBJ_FRAME_STATE, 0x5555);
    poke32(kRoot + REC_BLOCK, c.block);
    poke32(prog::kFrameCounter, c.counter);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kRoot + OBJ_FRAME_STATE), c.pose_mode) << std::hex << c.block << " " << c.counter;
    EXPECT_EQ(peek32(kPart + PART_OFFSET), c.cleared ? 0u : 0x33333333u);
    EXPECT_EQ(peek16(kPart + PART_ANGLES), c.cleared ? 0u : 0x4444u);
    EXPECT_EQ(count(kModelPacket), c.drawn ? 1 : 0);
    EXPECT_EQ(peek16(kPart + 8), u16(0x4001 | c.root_flags));
    TearDown();
  }
}

TEST_F(TurningPartTest, AnAimPointOnThePartLeavesDirectionAndWeight) {
  poke16(kRoot + OBJ_DRAW_FLAGS, 0);  // no target: the aim point keeps moving toward the old one
  // The parent now differs from the root, so the position and matrix checked below can only come
  // from the parent.
  poke16(kPart + PART_PARENT, 4);
  set_vec(kParent + PART_POS, {1000, 1000, 3024});
  set_matrix(kParent + PART_MATRIX, kMT);
  // Start and target are both the part's own position, so any blend gives that point and a
  // direction of length zero. The routine must then skip the scaling, which divides by the length.
  set_vec(kPart + PART_AIM_FROM, {1000, 1000, 3024});
  set_vec(kPart + PART_AIM_TARGET, {1000, 1000, 3024});
  pokef(kPart + PART_AIM_WEIGHT, 0.25f);
  pokef(kPart + PART_AIM_DIR, 9.0f);
  ASSERT_TRUE(go());
  EXPECT_EQ(get_vec(kPart + PART_POS), (vec{1000, 1000, 3024}));
  EXPECT_EQ(get_matrix(kPart + PART_MATRIX), kMT);
  EXPECT_EQ(get_matrix(kPart + PART_TURN_MATRIX), kM);
  // Without a target the weight would normally fall to 0.125; here the zero direction leaves it,
  // while the model is still drawn.
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.25f);
  EXPECT_EQ(peekf(kPart + PART_AIM_DIR), 9.0f);
  EXPECT_EQ(count(kArctan), 0);
  EXPECT_EQ(count(kModelPacket), 1);
}

TEST_F(TurningPartTest, TheModelAndItsBuilder) {
  // A select of -1 draws nothing, 0 takes the model and 1 prefers the alternative. Model numbers
  // below 128 count as no model, so an alternative of 127 falls back to 200. Bit 0x200 wins over
  // 0x1000 when both are set.
  struct row {
    s16 select, model, alt;
    u16 bits282, bits290;
    u32 builder, drawn;
  };
  const row rows[] = {
      {-1, 200, 300, 0, 0, 0, 0},
      {0, 127, 300, 0, 0, 0, 0},
      {1, 127, 300, 0, 0, 0, 0},  // the alternative only replaces a drawn model
      {0, 128, 300, 0, 0, kModelPacket, 128},
      {1, 200, 300, 0, 0, kModelPacket, 300},
      {1, 200, 127, 0, 0, kModelPacket, 200},
      {0, 200, 300, 0x200, 0x1000, kModelPacketAlt, 200},
      {0, 200, 300, 0, 0x1000, kModelPacketThird, 200},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kRoot + OBJ_DRAW_SELECT, u16(c.select));
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_MODEL_ALT, u16(c.alt));
    poke16(kRoot + OBJ_DRAW_FLAGS, u16(0x44 | c.bits282));
    poke16(kRoot + OBJ_TRACK_SELECT, c.bits290);
    ASSERT_TRUE(go());
    // Counting all three builders together also catches a second draw, or one through the wrong
    // builder.
    const int drawn = count(kModelPacket) + count(kModelPacketAlt) + count(kModelPacketThird);
    EXPECT_EQ(drawn, c.builder ? 1 : 0) << c.select << " " << c.model;
    if (c.builder) {
      ASSERT_EQ(count(c.builder), 1);
      const auto d = calls_of(c.builder)[0];
      EXPECT_EQ(d.a[0], c.drawn);
      EXPECT_EQ(d.a[1], kPart + PART_POS);
      EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
      if (c.builder == kModelPacketThird) {
        EXPECT_EQ(d.a[3], 15u);
        // The fifth argument is passed on the stack, 16 bytes above the callee's stack pointer,
        // after the space for the four register arguments.
        EXPECT_EQ(peek32(d.sp + 16), 0x060Eu);
      }
    }
    TearDown();
  }
}

TEST_F(TurningPartTest, TheOneShotRoutine) {
  // Bit 0 is the request and is cleared even when the routine address is 0, in which case nothing
  // is called. Bit 1 survives and triggers nothing by itself.
  struct row {
    u16 request;
    u32 routine;
    s16 model;
    u16 after;
    int calls;
  };
  const row rows[] = {
      {0x0003, kOnce, 200, 0x0002, 1},
      {0x0003, kOnce, 100, 0x0002, 1},  // served also without a draw
      {0x0001, 0, 200, 0x0000, 0},
      {0x0002, kOnce, 200, 0x0002, 0},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kPart + PART_REQUESTS, c.request);
    poke32(kPart + PART_ROUTINE, c.routine);
    poke16(kPart + PART_MODEL, u16(c.model));
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
    // An assertion again, since the next check indexes the first recorded call.
    ASSERT_EQ(count(kOnce), c.calls);
    if (c.calls) {
      EXPECT_EQ(calls_of(kOnce)[0].a[0], kPart);
    }
    TearDown();
  }
}

}  // namespace
