// The layout scene: the time base, the strip of mode 0 with its view test
// and wrap of the model index, the rings of modes 1 and 2 with their
// extras, the lone centre model of other modes, the glides, and the phase
// handed to the placement layout.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "guest/placement_layout/placement_layout.h"
#include "guest/testing/routine_test.h"

using namespace placement_layout;

namespace {

struct drawn {
  u32 model, x, y, z, ax, ay, az;
  bool operator==(const drawn& o) const {
    return model == o.model && x == o.x && y == o.y && z == o.z && ax == o.ax && ay == o.ay && az == o.az;
  }
};

class LayoutSceneTest : public GuestRoutineTest {
 protected:
  std::vector<drawn> draws;
  std::vector<std::pair<u32, float>> fcalls;
  u32 phase_seen = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    fcalls.clear();
    stub(kModelDraw, [this](u32) {
      const u32 sp = g::r(g::SP);
      draws.push_back(
          {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(sp + 16), g::rd32(sp + 20), g::rd32(sp + 24)});
    });
    stub(kLayout, [this](u32) { phase_seen = g::f(12).bits; });
    for (u32 addr : {kCos, kFloatSine})
      stub(addr, [this, addr](u32) {
        fcalls.push_back({addr, g::f(12).host()});
        g::f(0, g::fs::of_bits(f32_bits(addr == kCos ? 1.0f : 0.0f)));
      });
    for (u32 k = 0; k < 10; ++k) poke16(kStripModels + 2 * k, u16(100 + k));
    for (u32 k = 0; k < 8; ++k) poke16(kRing1Models + 2 * k, u16(200 + k));
    for (u32 k = 0; k < 16; ++k) poke16(kRing2Models + 2 * k, u16(300 + k));
    for (u32 a = 0x802C1288u; a <= 0x802C1320u; a += 4) pokef(a, 1.0f);
    poke32(kCameraOrigin, 0x10);
    poke32(kCameraOrigin + 4, 0x20);
    poke32(kCameraOrigin + 8, 0x30);
  }
  void time(u32 later, u32 earlier, u32 stamp) {
    poke32(kPlayerTime0, earlier);
    poke32(kPlayerTime1, later);
    poke32(kLayoutStamp, stamp);
  }
  bool scene(s16 mode, u16 view = 0) {
    poke16(kLayoutMode, u16(mode));
    poke16(kViewAngleY, view);
    g::f(24, g::fs::of_bits(0x13579BDFu));
    return run(kScene);
  }
  int count_model(u32 m) const {
    int n = 0;
    for (const auto& d : draws) n += d.model == m;
    return n;
  }
};

const drawn kCentre{0x7E9, 0x10, 0x20 + 0x1DC00, 0x30, 0, 0, 0};

}  // namespace

TEST_F(LayoutSceneTest, OtherModesDrawTheCentreModelAlone) {
  time(50, 10, 0);
  poke32(kDrawPassWord, 1);
  ASSERT_TRUE(scene(5));
  EXPECT_EQ(draws, std::vector<drawn>{kCentre});
  EXPECT_EQ(phase_seen, 0x13579BDFu);  // f24 as it came
  EXPECT_EQ(g::f(24).bits, 0x13579BDFu);
  EXPECT_EQ(peek32(kDrawPassWord), 0u);
  EXPECT_EQ(peek16(kViewMarker), 2u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The multiplier by mode: the strip's first remainder by 10 and one for each
// of its 24 models, each through the high word of the product by
// 0xCCCCCCCD; each ring's turn of the centre model s / 3 (or -s / 3) through
// the high word of the product by 0x55555556; its divisions by 1024 shifts.
// No mode divides.
TEST_F(LayoutSceneTest, MultipliesByMode) {
  const struct {
    s16 mode;
    u32 mults;
  } cases[] = {{0, 1 + 24}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SetUp();
    time(70000, 3, 0);
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    ASSERT_TRUE(scene(c.mode));
    EXPECT_EQ(kq_n_mults - mults, c.mults) << c.mode;
    EXPECT_EQ(kq_n_divides - divides, 0u) << c.mode;
    TearDown();
  }
}

TEST_F(LayoutSceneTest, StripFollowsTheTimeAndTheViewTest) {
  struct Case {
    u32 t;
    u16 view;
    u32 first, z0;
  } cases[] = {{131075, 0x0000, 1, 0x80003},  {131075, 0x4000, 1, 0x80003},  {131075, 0xC000, 1, 0x80003},
               {131075, 0x4001, 5, 0x280003}, {131075, 0xBFFF, 5, 0x280003}, {5, 0x8000, 5, 0x280005}};
  for (const auto& c : cases) {
    SetUp();
    time(c.t, 3, 0);
    ASSERT_TRUE(scene(0, c.view));
    ASSERT_EQ(draws.size(), 25u);
    for (u32 i = 0; i < 24; ++i)
      ASSERT_EQ(draws[i], (drawn{100 + (c.first + i) % 10, 0, 0, c.z0 - 0x20000u * i, 0, 0, 0})) << c.view << " " << i;
    EXPECT_EQ(draws[24], kCentre);
    EXPECT_EQ(bits_f32(phase_seen), float(c.t));
    TearDown();
  }
}

// The strip's six constants as the data gives them (none 1, every one
// different): f24 = ((t K1) / K2) / K3; p = trunc(f24 K4) less its whole
// multiples of 131072; n = trunc((f24 K5) / K6) less 4 (20 across the
// view), brought to 0-9; the first model n, the first z p + 0x80000
// (0x280000 across the view), each next 0x20000 nearer.
TEST_F(LayoutSceneTest, TheStripThroughItsOwnConstants) {
  const float k[6] = {1.5f, 0.75f, 1.25f, 3.5f, 2.5f, 0.625f};
  for (const u16 view : {u16(0x0000), u16(0x4001)}) {
    for (const u32 t : {131075u, 77777u}) {
      SetUp();
      for (u32 i = 0; i < 6; ++i) pokef(0x802C1288u + 4 * i, k[i]);
      time(t, 3, 0);
      ASSERT_TRUE(scene(0, view));
      float f24 = float(s32(t)) * k[0];
      f24 = f24 / k[1];
      f24 = f24 / k[2];
      s32 p = s32(f24 * k[3]);
      p = p - 131072 * (p / 131072);
      s32 n = s32((f24 * k[4]) / k[5]);
      const bool across = view == 0x4001;
      n -= across ? 20 : 4;
      while (n < 0) n += 10;
      n %= 10;
      const u32 z0 = u32(p) + (across ? 0x280000u : 0x80000u);
      ASSERT_EQ(draws.size(), 25u);
      for (u32 i = 0; i < 24; ++i)
        ASSERT_EQ(draws[i], (drawn{100 + (u32(n) + i) % 10, 0, 0, z0 - 0x20000u * i, 0, 0, 0}))
            << view << " " << t << " " << i;
      EXPECT_EQ(phase_seen, f32_bits(f24)) << view << " " << t;
      TearDown();
    }
  }
}

// The rings' phases and their centre model's turn through their own
// constants (none 1, every one different, each split above and below the
// value): mode 1, phase = (((t A0) / A1) / A2) / A3, s = the unsigned
// conversion of (phase A4) / A5 against A6, the turn s / 3; mode 2, phase =
// (((2 (t B0)) / B1) / B2) / B3, s likewise through B4, B5 and B6, the turn
// -s / 3 (both rounded toward zero, as halfwords).
TEST_F(LayoutSceneTest, TheRingsPhasesThroughTheirOwnConstants) {
  const float a[7] = {1.5f, 0.75f, 1.25f, 0.625f, 3.5f, 1.75f, 1e9f};
  const float b[7] = {2.25f, 1.125f, 0.875f, 1.375f, 2.75f, 0.5625f, 5e8f};
  for (const bool low_split : {false, true}) {
    for (const s16 mode : {s16(1), s16(2)}) {
      SetUp();
      for (u32 i = 0; i < 7; ++i) pokef(0x802C12A0u + 4 * i, a[i]);
      for (u32 i = 0; i < 7; ++i) pokef(0x802C12F4u + 4 * i, b[i]);
      if (low_split) {
        pokef(0x802C12B8u, 20000.0f);
        pokef(0x802C130Cu, 30000.0f);
      }
      time(5000, 3, 0);
      ASSERT_TRUE(scene(mode, 0));
      const float t = 5000.0f;
      float phase;
      float v;
      float split;
      if (mode == 1) {
        phase = ((((t * a[0]) / a[1]) / a[2]) / a[3]);
        v = (phase * a[4]) / a[5];
        split = low_split ? 20000.0f : a[6];
      } else {
        const float twice = t * b[0];
        phase = (((twice + twice) / b[1]) / b[2]) / b[3];
        v = (phase * b[4]) / b[5];
        split = low_split ? 30000.0f : b[6];
      }
      const s32 sv = split <= v ? s32(u32(s32(v - split)) | 0x80000000u) : s32(v);
      const s32 turn = mode == 1 ? sv / 3 : s32(0u - u32(sv)) / 3;
      EXPECT_EQ(phase_seen, f32_bits(phase)) << mode << " " << low_split;
      ASSERT_FALSE(draws.empty());
      EXPECT_EQ(draws[0].model, 0x7E9u);
      EXPECT_EQ(draws[0].ay, u32(s32(s16(turn)))) << mode << " " << low_split;
      TearDown();
    }
  }
}

TEST_F(LayoutSceneTest, TimeWrapsAndHalvesPastTheSignBit) {
  struct Case {
    u32 later, stamp;
    float t;
  } cases[] = {{0x80000001u, 0, 2147483648.0f}, {5, 6, 4294967296.0f}, {7, 2, 5.0f}};
  for (const auto& c : cases) {
    SetUp();
    pokef(0x802C1294u, 0.0f);  // strip place and index 0: no conversion out of range
    pokef(0x802C1298u, 0.0f);
    time(c.later, 0, c.stamp);
    ASSERT_TRUE(scene(0));
    EXPECT_EQ(bits_f32(phase_seen), c.t);
    TearDown();
  }
}

TEST_F(LayoutSceneTest, GlidesStopAtTheirTargets) {
  struct Case {
    float value, rate, target, value_after, rate_after;
  } cases[] = {{1.0f, 0.5f, 3.0f, 1.5f, 0.5f},   {2.75f, 0.5f, 3.0f, 3.0f, 0.0f}, {1.0f, -0.5f, 0.0f, 0.5f, -0.5f},
               {0.25f, -0.5f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 3.0f, 1.0f, 0.0f},  {5.0f, 1.0f, 3.0f, 3.0f, 0.0f}};
  for (const auto& c : cases) {
    for (int which = 0; which < 2; ++which) {
      const u32 v = which ? kLayoutB : kLayoutA, r = which ? kRateB : kRateA, t = which ? kTargetB : kTargetA;
      pokef(v, c.value);
      pokef(r, c.rate);
      pokef(t, c.target);
      ASSERT_TRUE(scene(9));
      EXPECT_EQ(peekf(v), c.value_after) << c.value << " " << c.rate;
      EXPECT_EQ(peekf(r), c.rate_after) << c.value << " " << c.rate;
    }
  }
}

TEST_F(LayoutSceneTest, ModeOneRingStartsFromTheViewTest) {
  struct Case {
    u16 view;
    u32 q0, r0;
    size_t models, next;  // the calls before the second segment's cosine
  } cases[] = {{0x0000, 2, u32(-0x3800), 30, 4}, {0x8000, 5, u32(-0xC00), 29, 2}};
  for (const auto& c : cases) {
    SetUp();
    time(0, 0, 0);  // s = 0
    poke16(kViewAngleY, c.view);
    ASSERT_TRUE(scene(1, c.view));
    EXPECT_EQ(draws.size(), c.models);
    EXPECT_EQ(draws[0], kCentre);
    EXPECT_EQ(draws[1], (drawn{200 + c.q0, 1, 0, 0, 0, u32(s32(s16(0x8000 - s32(c.r0)))), 0}));
    // f22 from r's low halfword: 0xC800 or 0xF400 times 1 over 1.
    EXPECT_EQ(fcalls[0].first, kCos);
    EXPECT_EQ(fcalls[0].second, float(c.r0 & 0xFFFF));
    EXPECT_EQ(fcalls[c.next].second, float(c.r0 & 0xFFFF) + 1.0f);
    TearDown();
  }
  // From q = 2: segments 2, 3, 4 ...; the extra of q = 2 repeats the segment's place.
  SetUp();
  time(0, 0, 0);
  ASSERT_TRUE(scene(1, 0));
  EXPECT_EQ(draws[2].model, 0x7EEu);
  EXPECT_EQ(draws[2].ay, draws[1].ay);
  EXPECT_EQ(draws[3].model, 203u);
  EXPECT_EQ(draws[4].model, 204u);
  EXPECT_EQ(draws[5], (drawn{0x7EC, 1, 0xFFFF4200u, u32(-1), 0, 0, 0}));  // cos 1, sin 0, constants 1
  EXPECT_EQ(count_model(0x7EC), 2 + 2 * 2);
}

TEST_F(LayoutSceneTest, ModeTwoRingRunsTheOtherWay) {
  time(0, 0, 0);
  ASSERT_TRUE(scene(2, 0));
  ASSERT_EQ(draws.size(), 26u);
  EXPECT_EQ(count_model(0x7EB), 5);
  EXPECT_EQ(draws[1], (drawn{300, 1, 0, 0, 0, 0, 0}));
  // Segments q = 0, 1, 2, 3 (+ extra at 0xF00), 4 ...; the turn is r.
  EXPECT_EQ(draws[4], (drawn{303, 1, 0, 0, 0, 3 * 1024, 0}));
  EXPECT_EQ(draws[5], (drawn{0x7EB, 1, 0xF00, 0, 0, 3 * 1024, 0}));
  // The angle handed to cosine and sine is the arc angle negated.
  EXPECT_EQ(fcalls[2].second, -1.0f);
  EXPECT_EQ(fcalls[3].second, -1.0f);
  EXPECT_EQ(bits_f32(phase_seen), 0.0f);
}

TEST_F(LayoutSceneTest, StripRowDrawsEightModelsBesideThePath) {
  ASSERT_TRUE(run(kStripRow));
  ASSERT_EQ(draws.size(), 8u);
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(draws[k], (drawn{100 + k, 0x30000, 0, 0xFFED0000u - 0x20000u * k, 0, 0, 0}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The rings through their own place constants, with a cosine of 0.75 and a
// sine of -0.375 so every product shows. Mode 1 (view 0, s = 0, so r starts
// at -0x3800 and q at 2): the first angle (0xC800 * 3) / 2.5 = 61440, then
// 0.5 more per segment; a segment at (0.75 R, -0.375 R) with R = 1000, the
// repeat of q = 2 there too; the extra of q = 4 at (trunc(0.75 * 110 - 0.375
// * 130), trunc(-0.375 * 170 - 0.75 * 190)) = (33, -206); the extras of
// q = 1 at (trunc(172.5 - 108.75), trunc(-116.25 - 277.5)) = (63, -393) with
// 230, 290, 310, 370 and at the held radii 700 and 300: (trunc(525 - 112.5),
// trunc(-262.5 - 225)) = (412, -487). Mode 2 (view 0x8000: r = -0x3000, q =
// 4): the angle (0xD000 * 2.5) / 1.25 = 106496 negated, 0.25 more per segment;
// a segment at 900 (675, -337), the extra of q = 7 at 400 (300, -150).
TEST_F(LayoutSceneTest, RingPlacesTakeTheirOwnConstants) {
  for (u32 addr : {kCos, kFloatSine})
    stub(addr, [this, addr](u32) {
      fcalls.push_back({addr, g::f(12).host()});
      g::f(0, g::fs::of_bits(f32_bits(addr == kCos ? 0.75f : -0.375f)));
    });
  const std::pair<u32, float> ring1[] = {{0x802C12BCu, 3.0f},   {0x802C12C0u, 2.5f},   {0x802C12C4u, 1000.0f},
                                         {0x802C12C8u, 700.0f}, {0x802C12CCu, 300.0f}, {0x802C12D0u, 110.0f},
                                         {0x802C12D4u, 130.0f}, {0x802C12D8u, 170.0f}, {0x802C12DCu, 190.0f},
                                         {0x802C12E0u, 230.0f}, {0x802C12E4u, 290.0f}, {0x802C12E8u, 310.0f},
                                         {0x802C12ECu, 370.0f}, {0x802C12F0u, 0.5f}};
  for (auto [a, v] : ring1) pokef(a, v);
  time(0, 0, 0);
  ASSERT_TRUE(scene(1, 0));
  ASSERT_GE(draws.size(), 14u);
  const u32 turn0 = u32(s32(s16(0x8000 + 0x3800)));
  EXPECT_EQ(draws[1], (drawn{202, 750, 0, u32(-375), 0, turn0, 0}));
  EXPECT_EQ(draws[2], (drawn{0x7EE, 750, 0, u32(-375), 0, turn0, 0}));
  EXPECT_EQ(draws[5], (drawn{0x7EC, 33, 0xFFFF4200u, u32(-206), 0, 0, 0}));
  EXPECT_EQ(draws[9].model, 0x7EDu);
  EXPECT_EQ(draws[12], (drawn{0x7EC, 63, 0xFFFFE480u, u32(-393), 0, 0, 0}));
  EXPECT_EQ(draws[13], (drawn{0x7EC, 412, 0xFFFF8080u, u32(-487), 0, 0, 0}));
  ASSERT_GE(fcalls.size(), 5u);
  EXPECT_EQ(fcalls[0], (std::pair<u32, float>{kCos, 61440.0f}));
  EXPECT_EQ(fcalls[4], (std::pair<u32, float>{kCos, 61440.5f}));  // after the repeat's two calls

  SetUp();
  for (u32 addr : {kCos, kFloatSine})
    stub(addr, [this, addr](u32) {
      fcalls.push_back({addr, g::f(12).host()});
      g::f(0, g::fs::of_bits(f32_bits(addr == kCos ? 0.75f : -0.375f)));
    });
  const std::pair<u32, float> ring2[] = {
      {0x802C1310u, 2.5f}, {0x802C1314u, 1.25f}, {0x802C1318u, 900.0f}, {0x802C131Cu, 400.0f}, {0x802C1320u, 0.25f}};
  for (auto [a, v] : ring2) pokef(a, v);
  time(0, 0, 0);
  ASSERT_TRUE(scene(2, 0x8000));
  ASSERT_GE(draws.size(), 6u);
  const u32 turn2 = u32(s32(s16(-0x3000)));
  EXPECT_EQ(draws[1], (drawn{304, 675, 0, u32(-337), 0, turn2, 0}));
  EXPECT_EQ(draws[4], (drawn{307, 675, 0, u32(-337), 0, turn2 + 3 * 1024, 0}));
  EXPECT_EQ(draws[5], (drawn{0x7EB, 300, 0xF00, u32(-150), 0, turn2 + 3 * 1024, 0}));
  ASSERT_GE(fcalls.size(), 3u);
  EXPECT_EQ(fcalls[0], (std::pair<u32, float>{kCos, -106496.0f}));
  EXPECT_EQ(fcalls[2], (std::pair<u32, float>{kCos, -106496.25f}));
}
