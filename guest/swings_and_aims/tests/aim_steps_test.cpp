// The aim steps: the qualifying player, the player's position in the
// record's axes, the conversion of the arctangent's angle, the step of a
// thirty-second (y) or a sixty-fourth (x), and the y step's side limit.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/testing/routine_test.h"

using namespace swings_and_aims;

namespace {

const u32 kRec = object_pool::record(4), kRoot = object_pool::record(6);
const u32 kP0 = player_record::record(0), kP1 = player_record::record(1);

class AimStepsTest : public GuestRoutineTest {
 protected:
  float angle = 0;  // what the arctangent answers
  std::vector<std::pair<u32, u32>> atan_args;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, fs::of_bits(f32_bits(angle)));
    });
    // Scale 2^-14 (a Q14 element as a float), angle x 2 / 4, threshold 1000.
    for (u32 k : {kYAimConsts, kXAimConsts}) {
      pokef(k, 1.0f / 16384);
      pokef(k + 4, 2.0f);
      pokef(k + 8, 4.0f);
      pokef(k + 12, 1000.0f);
    }
    poke32(kP0, 100);
    poke32(kP0 + 4, 50);
    poke32(kP0 + 8, 30);
    poke32(kP1, u32(-100));
    poke32(kP1 + 4, 250);
    poke32(kP1 + 8, 70);
  }
  static void matrix(u32 m, std::initializer_list<u16> v) {
    u32 i = 0;
    for (u16 x : v) g::wr16(m + 2 * i++, x);
  }
};

struct Choice {
  u16 h;
  u32 f0, f1;
  int player;  // -1 none
};
const Choice kChoices[] = {
    {0x0084, 0x01008000u, 0, 0},
    {0x0084, 0x01000000u, 0, -1},            // selected but not active
    {0x0084, 0x01008000u, 0x01008000u, -1},  // both
    {0x0088, 0x01008000u, 0x02008000u, 1},
    {0x008C, 0x01008000u, 0x02008000u, -1},
    {0x0004, 0x01008000u, 0, -1},  // aiming off
    {0x0084, 0x00008000u, 0x01008000u, 1},
    {0x0080, 0x01008000u, 0x02008000u, -1},  // no selector bit
};

}  // namespace

TEST_F(AimStepsTest, YStepPlayerAndLocalCoordinates) {
  for (const auto& c : kChoices) {
    SetUp();
    angle = 128.0f;  // bearing 64: step 2
    poke16(kRec + 282, c.h);
    poke32(player_record::kFlags0, c.f0);
    poke32(player_record::kFlags1, c.f1);
    poke32(kRec + 204, 10);
    poke32(kRec + 208, 20);
    poke32(kRec + 212, u32(-10));
    // Row 0 picks y, row 2 half of x; row 1 is not used.
    matrix(kRec + 584, {0, 0x4000, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0x2000, 0, 0});
    poke16(kRec + 250, 0x0100);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kYAimStep));
    if (c.player < 0) {
      EXPECT_TRUE(atan_args.empty()) << std::hex << c.h;
      EXPECT_EQ(peek16(kRec + 250), 0x0100u);
    } else {
      // Difference (90, 30, 40) to player 0, (-110, 230, 80) to player 1.
      ASSERT_EQ(atan_args.size(), 1u);
      EXPECT_EQ(bits_f32(atan_args[0].first), c.player == 0 ? 30.0f : 230.0f);
      EXPECT_EQ(bits_f32(atan_args[0].second), c.player == 0 ? 45.0f : -55.0f);
      EXPECT_EQ(peek16(kRec + 250), 0x0102u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AimStepsTest, YStepBearingAndSideLimit) {
  struct Case {
    float bearing;  // the converted value before the low 16 bits are taken
    u16 kind, before, after;
  } cases[] = {
      {64, 0, 0x0100, 0x0102},      {31, 0, 0x0100, 0x0101},     {1, 0, 0x0100, 0x0101},
      {0, 0, 0x0100, 0x0100},       {-1, 0, 0x0100, 0x00FF},     {-32, 0, 0x0100, 0x00FF},
      {-33, 0, 0x0100, 0x00FE},     {-32.5f, 0, 0x0100, 0x00FF},  // truncated toward zero first
      {999, 0, 0x0100, 0x011F},     {1000, 0, 0x0100, 0x0100},   {1064, 0, 0x0100, 0x0102},  // threshold 1000
      {99304, 459, 0x0100, 0xFD00},  // 0x18000 past the threshold: bearing -0x8000, step -0x400
      {64, 0, 0x7FFF, 0x0000},       // 0x8001 is negative: held at 0
      {64, 459, 0xFFF0, 0xFFF2},    {64, 459, 0xFFFF, 0x0000},   {-64, 458, 0x0001, 0x0000},
  };
  for (const auto& c : cases) {
    SetUp();
    angle = c.bearing * 2;
    poke16(kRec + 282, 0x0084);
    poke32(player_record::kFlags0, 0x01008000u);
    matrix(kRec + 584, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    poke16(kRec + OBJ_ANNOUNCE, c.kind);
    poke16(kRec + 250, c.before);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kYAimStep));
    EXPECT_EQ(peek16(kRec + 250), c.after) << c.bearing << " " << c.kind;
    TearDown();
  }
  // No target: only the side limit.
  SetUp();
  const std::tuple<u16, u16, u16> limits[] = {{459, 5, 0}, {459, 0xFFFB, 0xFFFB}, {458, 0xFFFB, 0}, {0, 5, 5}};
  for (auto [kind, before, after] : limits) {
    poke16(kRec + 282, 0);
    poke16(kRec + OBJ_ANNOUNCE, kind);
    poke16(kRec + 250, before);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kYAimStep));
    EXPECT_EQ(peek16(kRec + 250), after) << kind << " " << before;
  }
  EXPECT_TRUE(atan_args.empty());
}

TEST_F(AimStepsTest, XStep) {
  // The part's rows pick (z, x, y) of the difference to the player.
  auto setup = [this](u16 h, u32 f0, u32 f1, s32 px, s32 py, s32 pz) {
    poke16(kRoot + 282, h);
    poke32(player_record::kFlags0, f0);
    poke32(player_record::kFlags1, f1);
    poke32(kRec + 128, u32(100 - px));
    poke32(kRec + 132, u32(50 - py));
    poke32(kRec + 136, u32(30 - pz));
    matrix(kRec + 188, {0, 0, 0x4000, 0x4000, 0, 0, 0, 0x4000, 0});
    poke16(kRec + 110, 0x0100);
    g::r(g::A0, kRec);
    g::r(g::A1, kRoot + 24);
  };
  for (const auto& c : kChoices) {
    SetUp();
    angle = 256.0f;  // elevation 128: step 2
    setup(c.h, c.f0, c.f1, 10, 4, 3);
    ASSERT_TRUE(run(kXAimStep));
    if (c.player != 0) {
      if (c.player < 0) {
        EXPECT_TRUE(atan_args.empty()) << std::hex << c.h;
        EXPECT_EQ(peek16(kRec + 110), 0x0100u);
      } else {
        // Difference (-190, 204, 43) to player 1: local y -190.
        ASSERT_EQ(atan_args.size(), 1u);
        EXPECT_EQ(bits_f32(atan_args[0].first), 190.0f);
      }
    } else {
      // Difference (10, 4, 3): local x 3, y 10, z 4; distance 5.
      ASSERT_EQ(atan_args.size(), 1u);
      EXPECT_EQ(bits_f32(atan_args[0].first), -10.0f);
      EXPECT_EQ(bits_f32(atan_args[0].second), 5.0f);
      EXPECT_EQ(peek16(kRec + 110), 0x0102u);
    }
    TearDown();
  }
  struct Case {
    float elevation;
    u16 after;
  } cases[] = {{128, 0x0102}, {64, 0x0101},  {63, 0x0101},  {1, 0x0101},    {0, 0x0100},
               {-1, 0x00FF},  {-64, 0x00FF}, {-65, 0x00FE}, {33767, 0x02FF}};  // 0x7FFF past the threshold: +511
  for (const auto& c : cases) {
    SetUp();
    angle = c.elevation * 2;
    setup(0x0084, 0x01008000u, 0, 10, 4, 3);
    ASSERT_TRUE(run(kXAimStep));
    EXPECT_EQ(peek16(kRec + 110), c.after) << c.elevation;
    TearDown();
  }
  // Straight above: no horizontal distance, 0.0 to the arctangent.
  SetUp();
  setup(0x0084, 0x01008000u, 0, 10, 0, 0);
  ASSERT_TRUE(run(kXAimStep));
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_EQ(bits_f32(atan_args[0].first), -10.0f);
  EXPECT_EQ(atan_args[0].second, 0u);
  // No target and a negative angle: unchanged (no side limit here).
  SetUp();
  setup(0x0004, 0x01008000u, 0, 10, 4, 3);
  poke16(kRec + 110, 0xFF00);
  ASSERT_TRUE(run(kXAimStep));
  EXPECT_EQ(peek16(kRec + 110), 0xFF00u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
