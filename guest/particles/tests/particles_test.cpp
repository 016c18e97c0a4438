// The particle table's slot routines and empty routines, the eight-particle
// figure (strength, height test, reaches, slots, stages) and the effect
// height setter.
#include <gtest/gtest.h>

#include "core/testing/kept_registers.h"
#include "guest/particles/particles.h"
#include "guest/scenes/tests/scene_test.h"
#include "guest/testing/fixture_values.h"

using namespace particles;

namespace {

constexpr u32 kPos = 0x80660000u, kAng = 0x80660010u;

class ParticlesTest : public SceneTest {
 protected:
  bool stubbed(u32 a) const override { return a != kEffectHeight; }
  std::vector<u32> randoms;
  void SetUp() override {
    SceneTest::SetUp();
    randoms = {0x105, 0x22, 0x33, 0x107};
    stub(kRandomByte, [this](u32) {
      log.push_back({kRandomByte, 0});
      const size_t n = of(kRandomByte).size() - 1;
      g::r(g::V0, n < randoms.size() ? randoms[n] : 0);
    });
    sine(0x4000, 16384);
  }
  void in_use(u32 i, s16 stage = 9) { poke16(kParticles + 28 * i, u16(stage)); }
  void emit(s32 x, s32 y, s32 z, u16 h, s16 b, s32 a3) {
    poke32(kPos, u32(x));
    poke32(kPos + 4, u32(y));
    poke32(kPos + 8, u32(z));
    poke16(kAng, 0x7777);
    poke16(kAng + 2, h);
    poke16(kAng + 4, u16(b));
    g::r(g::A0, kPos);
    g::r(g::A1, kAng);
    g::r(g::A2, 0x99);
    g::r(g::A3, u32(a3));
    g::r(g::S4, 0x44);
    ASSERT_TRUE(run(0x80097560u));
    EXPECT_EQ(g::r(g::S4), 0x44u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }

 public:
  struct fields {
    s32 x, y, z;
    s16 turn;
    u16 heading;
    s16 third, scale, kind, stage;
    bool operator==(const fields& o) const {
      return x == o.x && y == o.y && z == o.z && turn == o.turn && heading == o.heading && third == o.third &&
             scale == o.scale && kind == o.kind && stage == o.stage;
    }
  };

 protected:
  fields at(u32 i) {
    const u32 e = kParticles + 28 * i;
    return {s32(peek32(e + kX)),     s32(peek32(e + kY)),    s32(peek32(e + kZ)),
            s16(peek16(e + kTurn)),  peek16(e + kHeading),   s16(peek16(e + kThird)),
            s16(peek16(e + kScale)), s16(peek16(e + kKind)), s16(peek16(e + kStage))};
  }
};
std::ostream& operator<<(std::ostream& os, const ParticlesTest::fields& f) {
  return os << "{" << f.x << " " << f.y << " " << f.z << " t" << f.turn << " h" << f.heading << " a" << f.third << " s"
            << f.scale << " k" << f.kind << " st" << f.stage << "}";
}

TEST_F(ParticlesTest, FreeAllAndFirstFree) {
  for (u32 i = 0; i < 64; ++i) {
    in_use(i, i == 3 ? s16(-0x8000) : s16(1 + i));
    poke16(kParticles + 28 * i + 2, 0x5151);
  }
  ASSERT_TRUE(run(0x8009639Cu));
  EXPECT_EQ(g::r(g::V0), kParticles);  // none free: entry 0
  in_use(5, 0);
  in_use(9, 0);
  ASSERT_TRUE(run(0x8009639Cu));
  EXPECT_EQ(g::r(g::V0), kParticles + 28 * 5);
  poke16(kParticles + 28 * 64, 0x4242);
  ASSERT_TRUE(run(0x800961F8u));
  for (u32 i = 0; i < 64; ++i) {
    EXPECT_EQ(peek16(kParticles + 28 * i), 0);
    EXPECT_EQ(peek16(kParticles + 28 * i + 2), 0x5151);
  }
  EXPECT_EQ(peek16(kParticles + 28 * 64), 0x4242);
  ASSERT_TRUE(run(0x8009639Cu));
  EXPECT_EQ(g::r(g::V0), kParticles);
}

TEST_F(ParticlesTest, ThePassThatFindsAFreeEntryIsChargedUpToItsTest) {
  // Estimated words (the range is all the layout gives): 3 before the walk,
  // 5 a pass over an entry in use, 3 of the pass that finds the free entry
  // (its read and test), 2 after the walk and the return's 2.
  struct Case {
    u32 free_at;  // 64: none
    s32 words;
  } cases[] = {{0, 3 + 3 + 2 + 2}, {1, 3 + 5 + 3 + 2 + 2}, {63, 3 + 63 * 5 + 3 + 2 + 2}, {64, 3 + 64 * 5 + 2 + 2}};
  for (const auto& c : cases) {
    for (u32 i = 0; i < 64; ++i) in_use(i, i == c.free_at ? s16(0) : s16(1 + i));
    EXPECT_EQ(spent(0x8009639Cu), cost(c.words)) << c.free_at;
  }
}

TEST_F(ParticlesTest, EmptyRoutinesChangeNothing) {
  for (u32 r : {0x80095948u, 0x80095950u, 0x80096394u}) {
    g::r(g::V0, 0x1234);
    g::r(g::A0, 0x5678);
    ASSERT_TRUE(run(r));
    EXPECT_EQ(g::r(g::V0), 0x1234u);
    EXPECT_EQ(g::r(g::A0), 0x5678u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(ParticlesTest, EightParticleFigureAtRest) {
  poke32(kEffectHeightWord, 0);
  poke32(kEffectCounter, 5);
  emit(100000, 4096, 200000, 0, 0, 77);
  const s32 x = 100000, z = 200000;
  const std::vector<fields> want = {
      {x + 6656, 0, z - 6144, 0, u16(0 - 0x7600), 0x2000 + 32 * 5, 6144, 3, 6},
      {x - 6656, 0, z - 6144, 0, 0x7600, -0x2000 - 32 * 5, 6144, 3, 6},
      {x + 6656, 0, z - 6144, 0, u16(0 - 0x7800), 0x4000, 6144, 1, 6},
      {x - 6656, 0, z - 6144, 0, 0x7800, -0x4000, 6144, 1, 6},
      {x + 6656, 0, z + 15616, 0, u16(0 - 0x7800), 0x4000, 6144, 1, 1},
      {x - 6656, 0, z + 15616, 0, 0x7800, -0x4000, 6144, 1, 1},
      {x, 0, z + 15616, 0, u16(0 - 0x6000), -48 * 7, 4096, 1, 4},
      {x, 0, z + 15616, 0, 0x6000, 48 * 7, 4096, 1, 4},
  };
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(at(i), want[i]) << i;
  EXPECT_EQ(of(kRandomByte).size(), 4u);
  EXPECT_EQ(peek16(kParticles + 28 * 8), 0);
}

// Draws whose low bytes have bit 7 set, under a set bit 8 or 9: the third
// fields take the whole low byte (0xF5 = 245, 0xC7 = 199) and nothing above it.
TEST_F(ParticlesTest, EightParticleDrawsTakeTheirWholeLowByte) {
  randoms = {0x1F5, 0x22, 0x33, 0x2C7};
  poke32(kEffectHeightWord, 0);
  emit(100000, 4096, 200000, 0, 0, 77);
  const s16 want[8] = {0x2000 + 32 * 245, -0x2000 - 32 * 245, 0x4000, -0x4000, 0x4000, -0x4000, -48 * 199, 48 * 199};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(at(i).third, want[i]) << i;
}

TEST_F(ParticlesTest, StrengthAndHeightTest) {
  struct strength_case {
    s32 height, y, a3;
    bool emitted;
    s16 scale1;
  };
  for (const auto& c : std::vector<strength_case>{{0, 4097, 5, false, 0},
                                                  {0, 4096, 5, true, 6144},
                                                  {-80000, -80000 + 4097, 5, false, 0},
                                                  {-80000, -75904, 2049, true, 6144},
                                                  {-80000, 0, 2048, false, 0},
                                                  {7, 0, 0, true, 0},
                                                  {7, 0, -10, true, -30}}) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.y << " " << c.a3);
    SetUp();
    poke32(kEffectHeightWord, u32(c.height));
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    emit(0, c.y, 0, 0, 0, c.a3);
    // An emitting call: the reaches' two products and two divides, the
    // heading's cosine and sine times each reach (four), the sizes of
    // particles 3-6 by S (four); 3 x S and 2 x S are shifts.
    EXPECT_EQ(kq_n_mults - mults, c.emitted ? 2u + 4u + 4u : 0u);
    EXPECT_EQ(kq_n_divides - divides, c.emitted ? 2u : 0u);
    EXPECT_EQ(of(kRandomByte).size(), c.emitted ? 4u : 0u);
    EXPECT_EQ(s16(peek16(kParticles)), c.emitted ? 1 : 0);
    if (c.emitted) {
      EXPECT_EQ(at(0).scale, c.scale1);
      EXPECT_EQ(at(0).y, c.height);
    }
    TearDown();
  }
}

TEST_F(ParticlesTest, ReachesFollowTheSecondAngle) {
  struct reach_case {
    s16 b;
    s32 rt, lf;
  };
  for (const auto& c : std::vector<reach_case>{{0x0400, 5207, -8192}, {-0x0400, 8192, -5207}}) {
    SetUp();
    sine(0x0400, 1606);
    sine(0x4400, 16305);
    sine(0xFC00, -1606);
    sine(0x3C00, 16305);
    poke32(kEffectHeightWord, 0);
    emit(0, 0, 0, 0, c.b, 0);
    EXPECT_EQ(at(0).x, c.rt) << c.b;
    EXPECT_EQ(at(1).x, c.lf) << c.b;
    EXPECT_EQ(at(0).turn, s16(-c.b / 2));
    EXPECT_EQ(at(4).turn, s16(-c.b));
    EXPECT_EQ(at(2).scale, s16(6144 - (3 * c.b) / 2));
    EXPECT_EQ(at(5).scale, s16(6144 - c.b));
    TearDown();
  }
}

// The reaches on both sides of their limits, from chosen table entries sB
// (at B) and cB (at B + 0x4000), H = 0 so that particle 1 lies at x = Rt and
// particle 2 at x = Lf. With sB = -1606: v = -41756 / 64 = -652 and
// p = -14454 / 64 = -225; cB = 12455 gives u = 323830 / 64 = 5059,
// q = -112095 / 64 = -1751, Rt = 5059 - (-5284 * -652) / -1099 = 5059 + 3134
// = 8193 (held at 8192) and Lf = (4834 * -652) / -2403 - 5059 = 1311 - 5059;
// cB = 12452: u = 5058, q = -1751, Rt = 5058 + 3444516 / 1099 = 5058 + 3134;
// cB = 12447: u = 5056, q = -1750, Rt = 5056 + 3443212 / 1098 = 5056 + 3135.
// sB = +1606 mirrors them: Lf = -Rt of the case above and Rt = -Lf. With
// sB = -6000, cB = 16305: u = 6623, v = -2437, p = -843, q = -2292,
// Rt = 6623 - (7466 * 2437) / 145 = 6623 - 125480 (no lower limit) and
// Lf = (5780 * -2437) / -4729 - 6623 = 2978 - 6623; sB = +6000 mirrors it
// (Lf has no upper limit).
TEST_F(ParticlesTest, ReachLimitsOnBothSides) {
  struct reach_case {
    s16 b, sb, cb;
    s32 rt, lf;
  };
  for (const auto& c : std::vector<reach_case>{{-0x0400, -1606, 12455, 8192, -3748},
                                               {-0x0400, -1606, 12452, 8192, -3747},
                                               {-0x0400, -1606, 12447, 8191, -3745},
                                               {0x0400, 1606, 12455, 3748, -8192},
                                               {0x0400, 1606, 12452, 3747, -8192},
                                               {0x0400, 1606, 12447, 3745, -8191},
                                               {-0x0400, -6000, 16305, -118857, -3645},
                                               {0x0400, 6000, 16305, 3645, 118857}}) {
    SCOPED_TRACE(testing::Message() << c.sb << " " << c.cb);
    SetUp();
    sine(u32(u16(c.b)), c.sb);
    sine(u32(u16(c.b)) + 0x4000, c.cb);
    poke32(kEffectHeightWord, 0);
    emit(-300, 0, 0, 0, c.b, 0);
    EXPECT_EQ(at(0).x, -300 + c.rt);
    EXPECT_EQ(at(1).x, -300 + c.lf);
    EXPECT_EQ(at(4).x, -300 + c.rt);
    EXPECT_EQ(at(5).x, -300 + c.lf);
    TearDown();
  }
}

// Every angle, size and kind field of the eight particles by the figure's
// table, with an odd second angle B of either sign (so -B / 2 and 3B / 2
// truncate) and a strength S = 1500 that is not the default 2048: particle 3
// takes ((6144 - 3B/2) S) / 2048, 4 ((3B/2 + 6144) S) / 2048, 5
// ((B + 6144) S) / 2048 and 6 ((6144 - B) S) / 2048; the turn is -B / 2 for
// particles 1-4, -B for 5 and 6 and 0 for 7 and 8.
TEST_F(ParticlesTest, FigureFieldsByTheTable) {
  for (s16 b : {s16(0x0333), s16(-0x0335)}) {
    SCOPED_TRACE(b);
    SetUp();
    fixture::fill_sine_table(0x802D3090u);
    poke32(kEffectHeightWord, u32(-7));
    poke32(kEffectCounter, 5);
    const u16 h = 0x1234;
    emit(1000, 0, 2000, h, b, 1500);
    const s32 S = 1500, r1 = 5, r4 = 7, half = -b / 2, b3 = (3 * b) / 2;
    const struct {
      s32 turn;
      u16 heading;
      s32 third, scale, kind, stage;
    } want[8] = {
        {half, u16(h - 0x7600), 0x2000 + 32 * r1, 3 * S, 3, 6},
        {half, u16(h + 0x7600), -0x2000 - 32 * r1, 3 * S, 3, 6},
        {half, u16(h - 0x7800), 0x4000, ((6144 - b3) * S) / 2048, 1, 6},
        {half, u16(h + 0x7800), -0x4000, ((b3 + 6144) * S) / 2048, 1, 6},
        {-b, u16(h - 0x7800), 0x4000, ((b + 6144) * S) / 2048, 1, 1},
        {-b, u16(h + 0x7800), -0x4000, ((6144 - b) * S) / 2048, 1, 1},
        {0, u16(h - 0x6000), -48 * r4, 2 * S, 1, 4},
        {0, u16(h + 0x6000), 48 * r4, 2 * S, 1, 4},
    };
    for (u32 i = 0; i < 8; ++i) {
      const fields f = at(i);
      EXPECT_EQ(f.turn, s16(want[i].turn)) << i;
      EXPECT_EQ(f.heading, want[i].heading) << i;
      EXPECT_EQ(f.third, s16(want[i].third)) << i;
      EXPECT_EQ(f.scale, s16(want[i].scale)) << i;
      EXPECT_EQ(f.kind, want[i].kind) << i;
      EXPECT_EQ(f.stage, want[i].stage) << i;
      EXPECT_EQ(f.y, -7) << i;
    }
    TearDown();
  }
}

TEST_F(ParticlesTest, SlotsHeadingsAndStages) {
  for (u32 i = 0; i < 64; ++i) in_use(i, i % 2 ? s16(-1) : s16(3));
  in_use(10, 0);
  in_use(40, 0);
  poke16(kParticles + 28 * 40 + 6, 0x6666);
  poke32(kEffectCounter, u32(-3));
  poke32(kEffectHeightWord, 0);
  emit(0, 0, 0, 0x9000, 0, 0);
  EXPECT_EQ(at(10).heading, 0x1A00);  // particle 1
  EXPECT_EQ(at(40).heading, 0x0600);  // particle 2
  EXPECT_EQ(peek16(kParticles + 28 * 40 + 6), 0x6666);
  EXPECT_EQ(at(0).heading, u16(0x9000 + 0x6000));  // particle 8 last into entry 0
  EXPECT_EQ(at(0).stage, 4);
  EXPECT_EQ(at(10).stage, 6);
  EXPECT_EQ(s16(peek16(kParticles + 28 * 1)), -1);
}

TEST_F(ParticlesTest, TwelveParticleFigure) {
  randoms = {0x105, 0x22, 0x103, 0x44, 0x55, 0x106};
  poke32(kEffectHeightWord, 0);
  poke32(kEffectCounter, 5);
  poke32(kPos, 100000);
  poke32(kPos + 4, 0x7FFFFFFF);
  poke32(kPos + 8, 200000);
  poke16(kAng, 0);
  poke16(kAng + 2, 0);
  g::r(g::A0, kPos);
  g::r(g::A1, kAng);
  g::r(g::A3, 5);
  const u32 mults = kq_n_mults, divides = kq_n_divides;
  ASSERT_TRUE(run(0x800963D8u));
  // T(c) and T(s) of particles 1 and 2, each a multiply-high by 0x55555556
  // (particles 3 and 4 take the same places); the sizes of particles 3, 4
  // and 9-12, whose factors follow A, times S. 9216 x S and the n / 64 terms
  // are shifts and adds.
  EXPECT_EQ(kq_n_mults - mults, 4u + 6u);
  EXPECT_EQ(kq_n_divides - divides, 0u);
  const s32 x = 100000, z = 200000;
  const std::vector<fields> want = {
      {x + 10922, 0, z - 25856, 0, 0x9000, 5120 + 32 * 5, 9216, 3, 3},
      {x - 10922, 0, z - 25856, 0, 0x7000, -5120 - 32 * 5, 9216, 3, 3},
      {x + 10922, 0, z - 25856, 0, 0x8800, 0x4000, 9216, 0, 3},
      {x - 10922, 0, z - 25856, 0, 0x7800, -0x4000, 9216, 0, 3},
      {x + 16384, 0, z + 8192, 0x400, 0x9800, 5120 + 32 * 3, 9216, 3, 6},
      {x - 16384, 0, z + 8192, -0x400, 0x6800, -5120 - 32 * 3, 9216, 3, 6},
      {x + 16384, 0, z + 8192, 0x400, 0x8800, 0x4000, 9216, 0, 6},
      {x - 16384, 0, z + 8192, -0x400, 0x7800, -0x4000, 9216, 0, 6},
      {x + 16384, 0, z + 43776, 0x400, 0x8800, 0x4000, 9216, 0, 1},
      {x - 16384, 0, z + 43776, -0x400, 0x7800, -0x4000, 9216, 0, 1},
      {x, 0, z + 44544, 0, 0xA000, -48 * 6, 4096, 1, 5},
      {x, 0, z + 44544, 0, 0x6000, 48 * 6, 4096, 1, 5},
  };
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(at(i), want[i]) << i;
  EXPECT_EQ(of(kRandomByte).size(), 6u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The twelve-particle figure's draws with bit 7 of the low byte set under a
// set bit 8: r1 = 0xF5 = 245, r3 = 0xC7 = 199, r6 = 0xB1 = 177.
TEST_F(ParticlesTest, TwelveParticleDrawsTakeTheirWholeLowByte) {
  randoms = {0x1F5, 0x122, 0x1C7, 0x144, 0x155, 0x1B1};
  poke32(kEffectHeightWord, 0);
  poke32(kPos, 100000);
  poke32(kPos + 8, 200000);
  poke16(kAng, 0);
  poke16(kAng + 2, 0);
  g::r(g::A0, kPos);
  g::r(g::A1, kAng);
  g::r(g::A3, 5);
  ASSERT_TRUE(run(0x800963D8u));
  const s16 want[12] = {5120 + 32 * 245, -5120 - 32 * 245, 0x4000, -0x4000, 5120 + 32 * 199, -5120 - 32 * 199,
                        0x4000,          -0x4000,          0x4000, -0x4000, -48 * 177,       48 * 177};
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(at(i).third, want[i]) << i;
}

// Every angle, size and kind field of the twelve particles by the figure's
// table, with a first angle A of either sign (so 4A and 3A move the sizes
// both ways), a strength S = 1500 and an effect counter W whose half
// truncates toward zero (W = 7: 3; W = -3: -1): scale = (M S) / 2048 with
// M = 9216, 9216 - 4A for particles 3 and 4, 9216 + 4A for 9 and 10 and
// 4096 + 3A for 11 and 12; stage = ((W / 2 + k) & 7) + 1.
TEST_F(ParticlesTest, TwelveParticleFieldsByTheTable) {
  struct twelve_case {
    s16 a;
    s32 w;
  } cases[] = {{0x0135, 7}, {-0x0123, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    SetUp();
    randoms = {0x105, 0x22, 0x103, 0x44, 0x55, 0x106};
    fixture::fill_sine_table(0x802D3090u);
    poke32(kEffectHeightWord, u32(-7));
    poke32(kEffectCounter, u32(c.w));
    const u16 h = 0x1234;
    poke32(kPos, 1000);
    poke32(kPos + 8, 2000);
    poke16(kAng, u16(c.a));
    poke16(kAng + 2, h);
    g::r(g::A0, kPos);
    g::r(g::A1, kAng);
    g::r(g::A3, 1500);
    ASSERT_TRUE(run(0x800963D8u));
    const s32 S = 1500, r1 = 5, r3 = 3, r6 = 6, A = c.a, half = c.w / 2;
    const auto sc = [S](s32 m) { return (m * S) / 2048; };
    const struct {
      s32 turn;
      u16 heading;
      s32 third, scale, kind, k;
    } want[12] = {
        {0, u16(h - 0x7000), 5120 + 32 * r1, sc(9216), 3, 0},
        {0, u16(h + 0x7000), -5120 - 32 * r1, sc(9216), 3, 0},
        {0, u16(h - 0x7800), 0x4000, sc(9216 - 4 * A), 0, 0},
        {0, u16(h + 0x7800), -0x4000, sc(9216 - 4 * A), 0, 0},
        {0x400, u16(h - 0x6800), 5120 + 32 * r3, sc(9216), 3, 3},
        {-0x400, u16(h + 0x6800), -5120 - 32 * r3, sc(9216), 3, 3},
        {0x400, u16(h - 0x7800), 0x4000, sc(9216), 0, 3},
        {-0x400, u16(h + 0x7800), -0x4000, sc(9216), 0, 3},
        {0x400, u16(h - 0x7800), 0x4000, sc(9216 + 4 * A), 0, 6},
        {-0x400, u16(h + 0x7800), -0x4000, sc(9216 + 4 * A), 0, 6},
        {0, u16(h - 0x6000), -48 * r6, sc(4096 + 3 * A), 1, 2},
        {0, u16(h + 0x6000), 48 * r6, sc(4096 + 3 * A), 1, 2},
    };
    for (u32 i = 0; i < 12; ++i) {
      const fields f = at(i);
      EXPECT_EQ(f.turn, s16(want[i].turn)) << i;
      EXPECT_EQ(f.heading, want[i].heading) << i;
      EXPECT_EQ(f.third, s16(want[i].third)) << i;
      EXPECT_EQ(f.scale, s16(want[i].scale)) << i;
      EXPECT_EQ(f.kind, want[i].kind) << i;
      EXPECT_EQ(f.stage, ((half + want[i].k) & 7) + 1) << i;
      EXPECT_EQ(f.y, -7) << i;
    }
    TearDown();
  }
}

TEST_F(ParticlesTest, TwelveParticleStagesScalesAndFullTable) {
  for (u32 i = 0; i < 64; ++i) in_use(i, i == 7 ? s16(-2) : s16(4));
  poke16(kParticles + 6, 0x6666);
  poke32(kEffectHeightWord, u32(-80000));
  poke32(kEffectCounter, u32(-3));
  poke16(kAng, 0x4000);
  poke16(kAng + 2, 0x9000);
  g::r(g::A0, kPos);
  g::r(g::A1, kAng);
  g::r(g::A3, 4000);  // lowered to 2048
  ASSERT_TRUE(run(0x800963D8u));
  const fields last = at(0);
  EXPECT_EQ(last.heading, u16(0x9000 + 0x6000));  // particle 12 holds entry 0
  EXPECT_EQ(last.scale, s16(4096 + 3 * 0x4000));
  EXPECT_EQ(last.y, -80000);
  EXPECT_EQ(last.stage, ((-1 + 2) & 7) + 1);
  EXPECT_EQ(peek16(kParticles + 6), 0x6666);
  EXPECT_EQ(s16(peek16(kParticles + 28 * 7)), -2);
  EXPECT_EQ(peek16(kParticles + 28 * 1), 4);
}

TEST_F(ParticlesTest, TwelveParticleScaleKeepsSixteenBits) {
  poke32(kEffectHeightWord, 0);
  poke16(kAng, 0x4000);
  poke16(kAng + 2, 0x9000);
  g::r(g::A0, kPos);
  g::r(g::A1, kAng);
  poke32(kEffectCounter, u32(-3));
  ASSERT_TRUE(run(0x800963D8u));
  EXPECT_EQ(peek16(kParticles + 28 * 2 + 2), 0x2400);  // particle 3: -56320
  EXPECT_EQ(at(0).heading, 0x2000);
  EXPECT_EQ(at(1).heading, 0x0000);
  EXPECT_EQ(at(0).stage, 8);
}

// The frame keeps s0, s1 and s2 at sp+208, +212 and +216 while the figure
// is built, and the routine reloads them from there.
TEST_F(ParticlesTest, TwelveParticleFrameKeepsS0ToS2) {
  poke32(kEffectHeightWord, 0);
  g::r(g::A0, kPos);
  g::r(g::A1, kAng);
  const u32 kept[3] = {0x80123450u, 0x0000BEEFu, 0x7FFF0001u};
  for (int i = 0; i < 3; ++i) g::r(g::S0 + i, kept[i]);
  std::vector<u32> frame;
  stub(kRandomByte, [&](u32) {
    const u32 sp = g::r(g::SP);
    if (frame.empty()) {
      for (u32 k = 0; k < 3; ++k) frame.push_back(peek32(sp + 208 + 4 * k));
      for (u32 k = 0; k < 3; ++k) poke32(sp + 208 + 4 * k, 0x51000000u + k);  // changed in the frame
    }
    g::r(g::V0, 0);
  });
  ASSERT_TRUE(run(0x800963D8u));
  EXPECT_EQ(frame, (std::vector<u32>{kept[0], kept[1], kept[2]}));
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(g::r(g::S0 + int(k)), 0x51000000u + k);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The stub changed the kept values in the frame: the frame check sees it.
  EXPECT_EQ(kept_registers::take().size(), 1u);
}

TEST_F(ParticlesTest, EffectHeightSetter) {
  g::r(g::A0, u32(-80000));
  ASSERT_TRUE(run(0x80098244u));
  EXPECT_EQ(peek32(kEffectHeightWord), 0xFFFEC780u);
}

}  // namespace

// A turned figure (heading H = 0x1234, second angle B = 0x0200, the whole
// sine table) off the origin: the positions by the table of the figure, with
// s, c the sine and cosine of H, Q(v) = v / 16384, N24(v) = 24 v / 64,
// N61(v) = 61 v / 64, each truncated toward zero, and the reaches from B:
// u = 26 cB / 64, v = 26 sB / 64, p = 9 sB / 64, q = -9 cB / 64,
// Rt = u - ((p - u) v) / (q - v) (at most 8192), Lf = ((u + p) v) / (v + q) - u
// (at least -8192).
TEST_F(ParticlesTest, TurnedFigureTakesEveryTermOfItsPositions) {
  fixture::fill_sine_table(0x802D3090u);  // the sine table
  poke32(kEffectHeightWord, 0);
  poke32(kEffectCounter, 5);
  const s32 X = 100000, Z = -200000;
  const u16 H = 0x1234;
  const s16 B = 0x0200;
  emit(X, 0, Z, H, B, 0);
  const s32 s = fixture::sine(H), c = fixture::cosine(H), sb = fixture::sine(B), cb = fixture::cosine(B);
  const s32 u = (26 * cb) / 64, v = (26 * sb) / 64, p = (9 * sb) / 64, q = (-9 * cb) / 64;
  s32 rt = u - ((p - u) * v) / (q - v);
  if (rt > 8192) rt = 8192;
  s32 lf = ((u + p) * v) / (v + q) - u;
  if (lf < -8192) lf = -8192;
  const auto Q = [](s32 x) { return x / 16384; };
  const auto N24 = [](s32 x) { return (24 * x) / 64; };
  const auto N61 = [](s32 x) { return (61 * x) / 64; };
  const s32 want[8][2] = {
      {X + Q(c * rt) - N24(s), Z - Q(s * rt) - N24(c)},
      {X + Q(c * lf) - N24(s), Z - Q(s * lf) - N24(c)},
      {X + Q(c * rt) - N24(s), Z - Q(s * rt) - N24(c)},
      {X + Q(c * lf) - N24(s), Z - Q(s * lf) - N24(c)},
      {X + Q(c * rt) + N61(s), Z - Q(s * rt) + N61(c)},
      {X + Q(c * lf) + N61(s), Z - Q(s * lf) + N61(c)},
      {X + N61(s), Z + N61(c)},
      {X + N61(s), Z + N61(c)},
  };
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(at(i).x, want[i][0]) << i;
    EXPECT_EQ(at(i).z, want[i][1]) << i;
  }
  EXPECT_NE(rt, 8192);  // the reaches of this B lie inside their limits
  EXPECT_NE(lf, -8192);
}

// The twelve-particle figure turned (H = 0x1234, the whole sine table) off
// the origin, by its table: T(v) = 2v / 3, N(v) = n v / 64, Hf(v) = v / 2,
// each truncated toward zero, s and c the sine and cosine of H.
TEST_F(ParticlesTest, TwelveParticleFigureTurned) {
  fixture::fill_sine_table(0x802D3090u);  // the sine table
  poke32(kEffectHeightWord, 0);
  const s32 X = -100000, Z = 300000;
  const u16 H = 0x1234;
  poke32(kPos, u32(X));
  poke32(kPos + 8, u32(Z));
  poke16(kAng, 0);
  poke16(kAng + 2, H);
  g::r(g::A0, kPos);
  g::r(g::A1, kAng);
  g::r(g::A3, 5);
  ASSERT_TRUE(run(0x800963D8u));
  const s32 s = fixture::sine(H), c = fixture::cosine(H);
  const auto T = [](s32 v) { return (2 * v) / 3; };
  const auto N = [](s32 n, s32 v) { return (n * v) / 64; };
  const s32 want[12][2] = {
      {X + T(c) - N(101, s), Z - T(s) - N(101, c)},
      {X - T(c) - N(101, s), Z + T(s) - N(101, c)},
      {X + T(c) - N(101, s), Z - T(s) - N(101, c)},
      {X - T(c) - N(101, s), Z + T(s) - N(101, c)},
      {X + c + s / 2, Z - s + c / 2},
      {X - c + s / 2, Z + s + c / 2},
      {X + c + s / 2, Z - s + c / 2},
      {X - c + s / 2, Z + s + c / 2},
      {X + c + N(171, s), Z - s + N(171, c)},
      {X - c + N(171, s), Z + s + N(171, c)},
      {X + N(174, s), Z + N(174, c)},
      {X + N(174, s), Z + N(174, c)},
  };
  for (u32 i = 0; i < 12; ++i) {
    EXPECT_EQ(at(i).x, want[i][0]) << i;
    EXPECT_EQ(at(i).z, want[i][1]) << i;
  }
}
