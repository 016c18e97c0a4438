// The particle launcher and pass: random launch values, the lowest free
// record, motion with truncating Q14 products, freeing below -1024, pause.
#include "guest/status_display/tests/display_test.h"

using namespace status_display;

namespace {

constexpr u32 kLaunch = 0x800CD82Cu, kPass = 0x800CD918u;
u32 rec(u32 k) { return kParticles + kParticleSize * k; }

class ParticlesTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    stub(kRotationSelect);
    for (u32 a = kParticles; a < kParticles + 8 * kParticleSize; a += 4) poke32(a, 0xC3C3C3C3u);
    for (u32 k = 0; k < 8; ++k) poke16(rec(k), 0);
    poke32(kParticles - 4, 0xCAFEF00D);
    poke32(kParticles + 8 * kParticleSize, 0xCAFEF00D);
    sine(0, 0);
  }
  void sine(u32 angle, s16 v) { poke16(prog::kSineTable + 2 * (angle & 0xFFFF), u16(v)); }
  // A record in flight with chosen motion; sin/cos of its heading given.
  void particle(u32 k, s32 y, s32 vy, s32 speed, u16 heading, s16 s, s16 c, s16 spin1, s16 spin3) {
    const u32 r = rec(k);
    poke16(r, 1);
    poke32(r + 4, 100);
    poke32(r + 8, u32(y));
    poke32(r + 12, u32(-200));
    poke16(r + 16, 0xFFF0);
    poke16(r + 18, 0x1234);
    poke16(r + 20, 5);
    poke16(r + 22, u16(spin1));
    poke16(r + 26, u16(spin3));
    poke32(r + 28, u32(speed));
    poke32(r + 32, u32(vy));
    poke16(r + 36, heading);
    sine(heading, s);
    sine(heading + 0x4000u, c);
  }
};

}  // namespace

TEST_F(ParticlesTest, LaunchFillsTheLowestFreeRecordFromFiveRandomBytes) {
  poke16(rec(0), 1);
  stub_seq(kRandomByte, {0x1FF, 0xFF, 0x3F, 0x20, 0xFF});
  ASSERT_TRUE(run(kLaunch));
  EXPECT_EQ(count(kRandomByte), 5);
  const u32 r = rec(1);
  EXPECT_EQ(s16(peek16(r)), 1);
  EXPECT_EQ(s32(peek32(r + 4)), -680);
  EXPECT_EQ(s32(peek32(r + 8)), -864);
  EXPECT_EQ(s32(peek32(r + 12)), -4080);
  EXPECT_EQ(peek16(r + 16) | peek16(r + 18) | peek16(r + 20), 0u);
  EXPECT_EQ(s16(peek16(r + 22)), 0xB00 + 4 * 0xFF);
  EXPECT_EQ(s16(peek16(r + 26)), 0x200 - 4 * 0xFF);
  EXPECT_EQ(s32(peek32(r + 28)), 16 + 0x1F);
  EXPECT_EQ(s32(peek32(r + 32)), 32);
  EXPECT_EQ(peek16(r + 36), u16(64 * 0xFF - 0x3000));
  EXPECT_EQ(peek16(r + 24), 0xC3C3u);  // unused halfwords keep their values
  EXPECT_EQ(peek16(r + 38), 0xC3C3u);
  EXPECT_EQ(peek16(rec(2)), 0u);
}

// Five unlike draws, each with a bit set just above its mask and bits set
// inside it: 0xC5, 0xB3, 0x1A, 0x15 and 0xE7 are the values kept.
TEST_F(ParticlesTest, LaunchTakesEachDrawUnderItsOwnMaskInOrder) {
  stub_seq(kRandomByte, {0x1C5, 0x2B3, 0x3A, 0x35, 0x1E7});
  ASSERT_TRUE(run(kLaunch));
  const u32 r = rec(0);
  EXPECT_EQ(s16(peek16(r + 22)), 3604);  // 0xB00 + 4 x 197
  EXPECT_EQ(s16(peek16(r + 26)), -204);  // 0x200 - 4 x 179
  EXPECT_EQ(s32(peek32(r + 28)), 42);    // 16 + 26
  EXPECT_EQ(s32(peek32(r + 32)), 53);    // 32 + 21
  EXPECT_EQ(peek16(r + 36), 2496u);      // 64 x 231 - 0x3000
}

TEST_F(ParticlesTest, LaunchWithAllRecordsBusyChangesNothing) {
  for (u32 k = 0; k < 8; ++k) poke16(rec(k), 1);
  stub_ret(kRandomByte, 7);
  ASSERT_TRUE(run(kLaunch));
  EXPECT_EQ(count(kRandomByte), 0);
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(peek32(rec(k) + 4), 0xC3C3C3C3u);
}

TEST_F(ParticlesTest, PassMovesSpinsFreesAndDraws) {
  struct Case {
    s32 y, vy, speed;
    u16 heading;
    s16 s, c, spin1, spin3;
    s32 x2, y2, z2;
    u16 a1, a3;
    s16 spin1_2, spin3_2;
    bool active;
  } cases[] = {
      // heading 0: z only; exactly -1024 stays active
      {-1000, -24, 40, 0, 0, 16384, 100, 10, 100, -1024, -160, 0x54, 15, 84, 0, true},
      // heading 0x4000: x only; below -1024 frees after the draw
      {-1000, -25, 40, 0x4000, 16384, 0, 3000, -508, 140, -1025, -200, 0x0BA8, u16(5 - 508), 2984, 0, false},
      // negative products truncate toward zero
      {0, 5, 3, 0x8123, -5461, -1, 16, 0, 100, 5, -200, 0, 5, 0, 0, true},
      // negative products that are exact multiples of 16384: 16 x -1024 is
      // -1 exactly, 16 x -2048 is -2 exactly
      {0, 5, 16, 0x2345, -1024, -2048, 16, 0, 99, 5, -202, 0, 5, 0, 0, true},
  };
  for (const auto& c : cases) {
    SetUp();
    particle(3, c.y, c.vy, c.speed, c.heading, c.s, c.c, c.spin1, c.spin3);
    ASSERT_TRUE(run(kPass));
    const u32 r = rec(3);
    EXPECT_EQ(s32(peek32(r + 4)), c.x2);
    EXPECT_EQ(s32(peek32(r + 8)), c.y2);
    EXPECT_EQ(s32(peek32(r + 12)), c.z2);
    EXPECT_EQ(peek16(r + 16), c.a1);
    EXPECT_EQ(peek16(r + 18), 0x1234u);
    EXPECT_EQ(peek16(r + 20), c.a3);
    EXPECT_EQ(s16(peek16(r + 22)), c.spin1_2);
    EXPECT_EQ(s16(peek16(r + 26)), c.spin3_2);
    EXPECT_EQ(s32(peek32(r + 32)), c.vy - 4);
    EXPECT_EQ(peek16(r) != 0, c.active);
    EXPECT_EQ(drawn,
              (std::vector<draw_call>{model_call(0xD95, c.x2, c.y2, c.z2, s16(c.a1), 0x1234, s16(c.a3), 0x880)}));
    ASSERT_EQ(count(kRotationSelect), 1);
    EXPECT_EQ(calls_of(kRotationSelect)[0].a[0], 2u);
    EXPECT_EQ(peek32(kParticles - 4), 0xCAFEF00Du);
    EXPECT_EQ(peek32(kParticles + 8 * kParticleSize), 0xCAFEF00Du);
    TearDown();
  }
}

TEST_F(ParticlesTest, PausedPassDrawsEveryActiveRecordInOrderWithoutMoving) {
  poke16(kPause, 1);
  particle(5, 7, 3, 40, 0, 0, 16384, 100, 100);
  particle(1, 9, 3, 40, 0, 0, 16384, 100, 100);
  ASSERT_TRUE(run(kPass));
  EXPECT_EQ(drawn, (std::vector<draw_call>{model_call(0xD95, 100, 9, -200, -16, 0x1234, 5, 0x880),
                                           model_call(0xD95, 100, 7, -200, -16, 0x1234, 5, 0x880)}));
  EXPECT_EQ(s32(peek32(rec(5) + 32)), 3);
}
