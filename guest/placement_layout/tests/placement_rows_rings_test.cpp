// The placement layout: the history copy in every mode, the two straight
// rows of mode 0 with their thresholds, and the rings of modes 1 and 2 with
// their calls of the float routines, turn angles and the steady entry 24.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "guest/placement_layout/placement_layout.h"
#include "guest/testing/routine_test.h"

using namespace placement_layout;

namespace {

// The step's formulas, for expectations (the step itself is checked against
// its worked values elsewhere).
std::pair<s32, s32> sway_hop_of(s32 n) {
  const s32 r = n % 40, d = r < 20 ? 10 - r : r - 30, m = n % 13;
  return {(5 * d) / 2, m < 7 ? 55 * m : 0};
}

class PlacementLayoutTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<u32, float>> fcalls;  // routine, f12
  void SetUp() override {
    GuestRoutineTest::SetUp();
    fcalls.clear();
    for (u32 k = 0; k < 12; ++k) {
      pokef(front(k), 2.0f);
      pokef(back(k), 1.0f);
    }
    fill(placement(25), 16, 0x5A);
    for (u32 k = 0; k < 12; ++k)
      for (u32 w = 0; w < 16; w += 4) poke32(placement(k) + w, 0x1000u * k + w);
    poke32(placement(24), 0x24);
    // Float routines: cosine 0.5, sine 0.25, arc 0.125; each records its f12.
    const std::pair<u32, float> results[] = {{kCos, 0.5f}, {kFloatSine, 0.25f}, {kAcos, 0.125f}};
    for (auto [addr, value] : results)
      stub(addr, [this, addr, value](u32) {
        fcalls.push_back({addr, g::f(12).host()});
        g::f(0, g::fs::of_bits(f32_bits(value)));
      });
  }
  bool layout(float phase) {
    g::f(12, g::fs::of_bits(f32_bits(phase)));
    g::r(g::S3, 0x33333333u);
    g::f(24, g::fs::of_bits(0x12345678u));
    return run(kLayout);
  }
  s32 at(u32 k, u32 w) { return s32(peek32(placement(k) + w)); }
  void expect_history() {
    for (u32 k = 0; k < 12; ++k)
      for (u32 w = 0; w < 16; w += 4) ASSERT_EQ(peek32(placement(k + 12) + w), 0x1000u * k + w) << k;
    EXPECT_EQ(peek32(placement(25)), 0x5A5A5A5Au);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S3), 0x33333333u);
    EXPECT_EQ(g::f(24).bits, 0x12345678u);
  }
};

}  // namespace

TEST_F(PlacementLayoutTest, OtherModesOnlyKeepTheHistory) {
  for (s16 mode : {3, -1}) {
    SetUp();
    poke16(kLayoutMode, u16(mode));
    ASSERT_TRUE(layout(1.0f));
    expect_history();
    for (u32 k = 0; k < 12; ++k) EXPECT_EQ(peek32(placement(k) + 4), 0x1000u * k + 4);
    EXPECT_EQ(peek32(placement(24)), 0x24u);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(PlacementLayoutTest, ModeZeroLaysTwoRows) {
  poke16(kLayoutMode, 0);
  pokef(0x802C11B4u, 104.0f);  // first row threshold: slots 5 and 4 below it
  pokef(0x802C11B8u, 10.0f);   // first row depth scale
  pokef(0x802C11BCu, 1.0f);    // second row value offset
  pokef(0x802C11C0u, 114.0f);  // second row threshold: slots 11-9 below it
  pokef(0x802C11C4u, 4.0f);    // second row scale
  pokef(kLayoutA, 7.0f);
  pokef(kLayoutB, 2.0f);
  const u32 divides = kq_n_divides;
  ASSERT_TRUE(layout(100.0f));
  // The sway and hop step of each slot at or above its row's threshold (four
  // in each row) divides by 40 and by 13.
  EXPECT_EQ(kq_n_divides - divides, 2u * (4 + 4));
  expect_history();
  EXPECT_TRUE(calls().empty());
  for (s32 k = 5; k >= 0; --k) {
    const s32 steps = 5 - k, p = 100 + 3 * steps;
    const auto [sway, hop] = p < 104 ? std::pair<s32, s32>{0, 0} : sway_hop_of(p);
    EXPECT_EQ(at(u32(k), 0), 10 * sway) << k;
    EXPECT_EQ(at(u32(k), 4), hop) << k;
    EXPECT_EQ(at(u32(k), 8), -30 * steps) << k;
    EXPECT_EQ(at(u32(k), 12), 0) << k;
  }
  for (s32 k = 11; k >= 6; --k) {
    const s32 steps = 11 - k, value = 108 + 3 * steps;
    const auto [sway, hop] = value < 114 ? std::pair<s32, s32>{0, 0} : sway_hop_of(value);
    EXPECT_EQ(at(u32(k), 0), 8 + 10 * sway) << k;
    EXPECT_EQ(at(u32(k), 4), hop) << k;
    EXPECT_EQ(at(u32(k), 8), -4 * (7 + 3 * steps)) << k;
    EXPECT_EQ(at(u32(k), 12), 0) << k;
  }
  EXPECT_EQ(at(24, 0), 0);
  EXPECT_EQ(at(24, 4), 0);
  EXPECT_EQ(at(24, 8), at(4, 8));
  EXPECT_EQ(at(24, 12), 0);
}

TEST_F(PlacementLayoutTest, ModeOneRingsStepUpwards) {
  poke16(kLayoutMode, 1);
  const std::pair<u32, float> consts[] = {
      {0x802C11C8u, 2.0f},    {0x802C11CCu, 1024.0f}, {0x802C11D0u, 2.0f},  {0x802C11D4u, 1e9f},
      {0x802C11D8u, 1000.0f}, {0x802C11DCu, 800.0f},  {0x802C11E0u, 1.0f},  {0x802C11E4u, 4.0f},
      {0x802C11E8u, 1.0f},    {0x802C11ECu, 9.0f},    {0x802C11F0u, 3.0f},  {0x802C11F4u, 4.0f},
      {0x802C11F8u, 5.0f},    {0x802C11FCu, 1.0f},    {0x802C1200u, 2.0f},  {0x802C1204u, 50.0f},
      {0x802C1208u, 1e9f},    {0x802C120Cu, 100.0f},  {0x802C1210u, 10.0f}, {0x802C1214u, 1.0f},
      {0x802C1218u, 256.0f},  {0x802C121Cu, 1.0f}};
  for (auto [a, v] : consts) pokef(a, v);
  pokef(kLayoutA, 2.0f);
  pokef(kLayoutB, 1.0f);  // second ring radius 5 - 1 = 4
  ASSERT_TRUE(layout(10.0f));
  expect_history();
  // Per first-ring slot: cosine, sine, arc for the turn, (entry 24 after slot
  // 4), then two arcs for the gap except after slot 0; every second-ring slot
  // has its gap arcs.
  std::vector<u32> want;
  for (s32 k = 5; k >= 0; --k) {
    want.insert(want.end(), {kCos, kFloatSine, kAcos});
    if (k == 4) want.push_back(kAcos);
    if (k != 0) want.insert(want.end(), {kAcos, kAcos});
  }
  for (s32 k = 11; k >= 6; --k) want.insert(want.end(), {kCos, kFloatSine, kAcos, kAcos, kAcos});
  EXPECT_EQ(called_addrs(), want);
  // θ of the first ring 0, 0.125, ...; of the second ring 2 / 4 = 0.5, 0.625, ...
  std::vector<float> thetas;
  for (auto [a, v] : fcalls)
    if (a == kCos) thetas.push_back(v);
  EXPECT_EQ(thetas,
            (std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.125f}));
  // Arc arguments of the first slot: h = 1 - ((2 / 1 / 2)^2 / 4), q = 3 - ((3 / 2)^2 / 9).
  EXPECT_EQ(fcalls[2].second, 0.75f);
  EXPECT_EQ(fcalls[3].second, 2.75f);
  for (s32 k = 5; k >= 0; --k) {
    const s32 steps = 5 - k;
    const auto [sway, hop] = sway_hop_of(s32(2.0f * (10.0f + 0.125f * float(steps))));
    EXPECT_EQ(at(u32(k), 0), 500) << k;
    EXPECT_EQ(at(u32(k), 4), hop) << k;
    EXPECT_EQ(at(u32(k), 8), 200) << k;
    // 0x8000 + sway + ((-0.125 - θ) * 1024) / 2
    EXPECT_EQ(at(u32(k), 12), 0x8000 + sway - 64 - 64 * steps) << k;
  }
  EXPECT_EQ(at(24, 0), 500);
  EXPECT_EQ(at(24, 4), 0);
  EXPECT_EQ(at(24, 8), 200);
  EXPECT_EQ(at(4, 12) - at(24, 12), sway_hop_of(20).first);
  for (s32 k = 11; k >= 6; --k) {
    const s32 steps = 11 - k;
    const float p = 10.0f + 0.5f + 0.125f * float(steps);
    const auto [sway, hop] = sway_hop_of(s32(p * 5.0f + 50.0f));
    EXPECT_EQ(at(u32(k), 0), 200) << k;  // (4 * 100) * 0.5
    EXPECT_EQ(at(u32(k), 4), hop) << k;
    EXPECT_EQ(at(u32(k), 8), 10) << k;  // (4 * 10) * 0.25
    EXPECT_EQ(at(u32(k), 12), 0x8000 + sway + s32((-0.125f - (0.5f + 0.125f * float(steps))) * 256.0f)) << k;
  }
}

TEST_F(PlacementLayoutTest, ModeTwoRingsMirror) {
  poke16(kLayoutMode, 2);
  const std::pair<u32, float> consts[] = {
      {0x802C1220u, 2.0f},   {0x802C1224u, 1.0f}, {0x802C1228u, 2.0f},   {0x802C122Cu, 1e9f},    {0x802C1230u, 1000.0f},
      {0x802C1234u, 800.0f}, {0x802C1238u, 1.0f}, {0x802C123Cu, 1.0f},   {0x802C1240u, 1024.0f}, {0x802C1244u, 512.0f},
      {0x802C1248u, 3.0f},   {0x802C124Cu, 4.0f}, {0x802C1250u, 3.0f},   {0x802C1254u, 1.0f},    {0x802C1258u, 2.0f},
      {0x802C125Cu, 50.0f},  {0x802C1260u, 1e9f}, {0x802C1264u, 100.0f}, {0x802C1268u, 10.0f},   {0x802C126Cu, 1.0f},
      {0x802C1270u, 256.0f}, {0x802C1274u, 1.0f}};
  for (auto [a, v] : consts) pokef(a, v);
  pokef(kLayoutA, 2.0f);
  pokef(kLayoutB, 1.0f);  // second ring radius 1 + 3 = 4
  ASSERT_TRUE(layout(-10.0f));
  expect_history();
  std::vector<float> thetas;
  for (auto [a, v] : fcalls)
    if (a == kCos) thetas.push_back(v);
  EXPECT_EQ(thetas, (std::vector<float>{0, -0.125f, -0.25f, -0.375f, -0.5f, -0.625f, -0.5f, -0.625f, -0.75f, -0.875f,
                                        -1.0f, -1.125f}));
  for (s32 k = 5; k >= 0; --k) {
    const s32 steps = 5 - k;
    // p = 10 - 0.125 steps; value = ((-p) * 2) / 1
    const auto [sway, hop] = sway_hop_of(s32(-2.0f * (10.0f - 0.125f * float(steps))));
    EXPECT_EQ(at(u32(k), 4), hop) << k;
    // ((0.125 - θ) * 1024) / 2 - sway, θ = -0.125 steps
    EXPECT_EQ(at(u32(k), 12), 64 + 64 * steps - sway) << k;
  }
  // Entry 24: the scale at 0x802C1244, no sway, no half turn.
  EXPECT_EQ(at(24, 12), s32((0.125f + 0.125f) * 512.0f / 2.0f));
  EXPECT_EQ(at(24, 0), at(4, 0));
  EXPECT_EQ(at(24, 8), at(4, 8));
  for (s32 k = 11; k >= 6; --k) {
    const s32 steps = 11 - k;
    const float theta = -0.5f - 0.125f * float(steps);
    const float p = 10.0f - 0.5f - 0.125f * float(steps);
    const auto [sway, hop] = sway_hop_of(s32(-p * 3.0f + 50.0f));
    EXPECT_EQ(at(u32(k), 0), 200) << k;
    EXPECT_EQ(at(u32(k), 4), hop) << k;
    EXPECT_EQ(at(u32(k), 12), s32((0.125f - theta) * 256.0f) - sway) << k;
  }
}

// Every term of both rings of both modes, with constants that are all
// distinct and none 0 or 1, a spacing table whose extents differ from slot to
// slot, and B = 1.5. The arc routine answers 0.125, the cosine 0.5 and the
// sine 0.25, so θ and p move by 0.125 per gap step; what is checked is each
// slot's x and z, each argument handed to the arc routine (h of the turn, q
// of the gap) and each turn angle word, worked out in single precision in the
// order of the pass's formulas:
//   h = H1 - ((((front(k) / H2) / R) * ((front(k) / H2) / R)) / H3)
//   q = G1 - ((t * t) / G2), t = (front(k) + back(k - 1)) / R
//   first ring x = trunc(c * X), z = trunc(s * Z); second ring
//   x = trunc((R * X) * c), z = trunc((R * Z) * s).
TEST_F(PlacementLayoutTest, RingsTakeEveryConstantOfTheirPass) {
  struct pass {
    bool second;
    u32 radius;  // 0: the second ring's radius from B
    u32 x, z, h1, h2, h3, turn_scale, turn_div, scale24, g1, g2;
  };
  struct mode_case {
    s16 mode;
    float phase;
    std::vector<std::pair<u32, float>> consts;
    pass rings[2];
  } modes[] = {
      {1,
       10.0f,
       {{0x802C11C8u, 3.0f},    {0x802C11CCu, 1000.0f}, {0x802C11D0u, 3.75f},  {0x802C11D4u, 1e9f},
        {0x802C11D8u, 1100.0f}, {0x802C11DCu, 700.0f},  {0x802C11E0u, 1.625f}, {0x802C11E4u, 5.0f},
        {0x802C11E8u, 1.25f},   {0x802C11ECu, 9.0f},    {0x802C11F0u, 3.5f},   {0x802C11F4u, 4.0f},
        {0x802C11F8u, 5.5f},    {0x802C11FCu, 6.0f},    {0x802C1200u, 2.25f},  {0x802C1204u, 50.0f},
        {0x802C1208u, 2e9f},    {0x802C120Cu, 100.0f},  {0x802C1210u, 10.0f},  {0x802C1214u, 2.5f},
        {0x802C1218u, 256.0f},  {0x802C121Cu, 7.0f}},
       {{false, 0x802C11C8u, 0x802C11D8u, 0x802C11DCu, 0x802C11E8u, 0x802C11E0u, 0x802C11E4u, 0x802C11CCu, 0x802C11D0u,
         0x802C11CCu, 0x802C11F0u, 0x802C11ECu},
        {true, 0, 0x802C120Cu, 0x802C1210u, 0x802C1200u, 0x802C1214u, 0x802C11FCu, 0x802C1218u, 0x802C121Cu, 0,
         0x802C1200u, 0x802C11FCu}}},
      {2,
       10.0f,
       {{0x802C1220u, 3.0f},    {0x802C1224u, 1.25f},  {0x802C1228u, 3.625f}, {0x802C122Cu, 1e9f},
        {0x802C1230u, 900.0f},  {0x802C1234u, 600.0f}, {0x802C1238u, 1.75f},  {0x802C123Cu, 1.375f},
        {0x802C1240u, 1024.0f}, {0x802C1244u, 640.0f}, {0x802C1248u, 2.75f},  {0x802C124Cu, 5.0f},
        {0x802C1250u, 2.5f},    {0x802C1254u, 3.25f},  {0x802C1258u, 2.125f}, {0x802C125Cu, 40.0f},
        {0x802C1260u, 2e9f},    {0x802C1264u, 60.0f},  {0x802C1268u, 20.0f},  {0x802C126Cu, 0.75f},
        {0x802C1270u, 300.0f},  {0x802C1274u, 1.875f}},
       {{false, 0x802C1220u, 0x802C1230u, 0x802C1234u, 0x802C123Cu, 0x802C1238u, 0x802C1224u, 0x802C1240u, 0x802C1228u,
         0x802C1244u, 0x802C1248u, 0x802C1224u},
        {true, 0, 0x802C1264u, 0x802C1268u, 0x802C1258u, 0x802C126Cu, 0x802C1254u, 0x802C1270u, 0x802C1274u, 0,
         0x802C1258u, 0x802C1254u}}},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    SetUp();
    poke16(kLayoutMode, u16(m.mode));
    for (auto [a, v] : m.consts) pokef(a, v);
    const auto k_of = [&](u32 a) {
      for (auto [addr, v] : m.consts)
        if (addr == a) return v;
      ADD_FAILURE() << std::hex << a;
      return 0.0f;
    };
    const float A = 2.0f, B = 1.5f, a = 0.125f;
    pokef(kLayoutA, A);
    pokef(kLayoutB, B);
    float fronts[12], backs[12];
    for (u32 k = 0; k < 12; ++k) {
      fronts[k] = 1.5f + 0.5f * float(k);
      backs[k] = 0.75f + 0.25f * float(k);
      pokef(front(k), fronts[k]);
      pokef(back(k), backs[k]);
    }
    ASSERT_TRUE(layout(m.phase));
    std::vector<float> arcs;
    for (auto [r, v] : fcalls)
      if (r == kAcos) arcs.push_back(v);
    std::vector<float> want_arcs;
    const bool mirrored = m.mode == 2;
    const float step = mirrored ? -a : a;
    for (const pass& ps : m.rings) {
      float theta, p;
      if (!ps.second) {
        theta = 0.0f;
        p = mirrored ? -m.phase : m.phase;
      } else if (!mirrored) {
        theta = A / k_of(0x802C11F4u);
        p = m.phase + theta;
      } else {
        p = (-m.phase) - (A / k_of(0x802C124Cu));
        theta = (-A) / k_of(0x802C124Cu);
      }
      const float R = !ps.second ? k_of(ps.radius) : !mirrored ? k_of(0x802C11F8u) - B : B + k_of(0x802C1250u);
      for (s32 k = ps.second ? 11 : 5; k >= (ps.second ? 6 : 0); --k) {
        SCOPED_TRACE(k);
        float v;
        if (m.mode == 1) {
          v = !ps.second ? p * k_of(0x802C11C8u) : (p * k_of(0x802C11F8u)) + k_of(0x802C1204u);
        } else {
          v = !ps.second ? ((-p) * k_of(0x802C1220u)) / k_of(0x802C1224u)
                         : (((-p) * k_of(0x802C1250u)) / k_of(0x802C1254u)) + k_of(0x802C125Cu);
        }
        const auto [sway, hop] = sway_hop_of(s32(v));
        const float c = 0.5f, s = 0.25f;
        const s32 x = !ps.second ? s32(c * k_of(ps.x)) : s32((R * k_of(ps.x)) * c);
        const s32 z = !ps.second ? s32(s * k_of(ps.z)) : s32((R * k_of(ps.z)) * s);
        EXPECT_EQ(at(u32(k), 0), x);
        EXPECT_EQ(at(u32(k), 4), hop);
        EXPECT_EQ(at(u32(k), 8), z);
        const float f = (fronts[k] / k_of(ps.h2)) / R;
        want_arcs.push_back(k_of(ps.h1) - ((f * f) / k_of(ps.h3)));
        const s32 turn = !mirrored ? 0x8000 + sway + s32((((-a) - theta) * k_of(ps.turn_scale)) / k_of(ps.turn_div))
                                   : s32(((a - theta) * k_of(ps.turn_scale)) / k_of(ps.turn_div)) - sway;
        EXPECT_EQ(at(u32(k), 12), turn);
        if (!ps.second && k == 4) {
          want_arcs.push_back(want_arcs.back());
          const s32 turn24 = !mirrored ? 0x8000 + s32((((-a) - theta) * k_of(ps.scale24)) / k_of(ps.turn_div))
                                       : s32(((a - theta) * k_of(ps.scale24)) / k_of(ps.turn_div));
          EXPECT_EQ(at(24, 12), turn24);
        }
        if (ps.second || k != 0) {
          const float t = (fronts[k] + backs[k - 1]) / R;
          const float q = k_of(ps.g1) - ((t * t) / k_of(ps.g2));
          want_arcs.insert(want_arcs.end(), {q, q});
          p = p + step;
          theta = theta + step;
        }
      }
    }
    EXPECT_EQ(arcs, want_arcs);
    TearDown();
  }
}
