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
  pokef(0x802C11B4u, 104.0f);   // first row threshold: slots 5 and 4 below it
  pokef(0x802C11B8u, 10.0f);    // first row depth scale
  pokef(0x802C11BCu, 1.0f);     // second row value offset
  pokef(0x802C11C0u, 114.0f);   // second row threshold: slots 11-9 below it
  pokef(0x802C11C4u, 4.0f);     // second row scale
  pokef(kLayoutA, 7.0f);
  pokef(kLayoutB, 2.0f);
  ASSERT_TRUE(layout(100.0f));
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
      {0x802C11C8u, 2.0f},   {0x802C11CCu, 1024.0f}, {0x802C11D0u, 2.0f},  {0x802C11D4u, 1e9f},
      {0x802C11D8u, 1000.0f}, {0x802C11DCu, 800.0f}, {0x802C11E0u, 1.0f},  {0x802C11E4u, 4.0f},
      {0x802C11E8u, 1.0f},   {0x802C11ECu, 9.0f},    {0x802C11F0u, 3.0f},  {0x802C11F4u, 4.0f},
      {0x802C11F8u, 5.0f},   {0x802C11FCu, 1.0f},    {0x802C1200u, 2.0f},  {0x802C1204u, 50.0f},
      {0x802C1208u, 1e9f},   {0x802C120Cu, 100.0f},  {0x802C1210u, 10.0f}, {0x802C1214u, 1.0f},
      {0x802C1218u, 256.0f}, {0x802C121Cu, 1.0f}};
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
  EXPECT_EQ(thetas, (std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.5f, 0.625f, 0.75f,
                                        0.875f, 1.0f, 1.125f}));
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
    EXPECT_EQ(at(u32(k), 8), 10) << k;   // (4 * 10) * 0.25
    EXPECT_EQ(at(u32(k), 12), 0x8000 + sway + s32((-0.125f - (0.5f + 0.125f * float(steps))) * 256.0f)) << k;
  }
}

TEST_F(PlacementLayoutTest, ModeTwoRingsMirror) {
  poke16(kLayoutMode, 2);
  const std::pair<u32, float> consts[] = {
      {0x802C1220u, 2.0f},  {0x802C1224u, 1.0f},   {0x802C1228u, 2.0f},   {0x802C122Cu, 1e9f},
      {0x802C1230u, 1000.0f}, {0x802C1234u, 800.0f}, {0x802C1238u, 1.0f},  {0x802C123Cu, 1.0f},
      {0x802C1240u, 1024.0f}, {0x802C1244u, 512.0f}, {0x802C1248u, 3.0f},  {0x802C124Cu, 4.0f},
      {0x802C1250u, 3.0f},  {0x802C1254u, 1.0f},   {0x802C1258u, 2.0f},   {0x802C125Cu, 50.0f},
      {0x802C1260u, 1e9f},  {0x802C1264u, 100.0f}, {0x802C1268u, 10.0f},  {0x802C126Cu, 1.0f},
      {0x802C1270u, 256.0f}, {0x802C1274u, 1.0f}};
  for (auto [a, v] : consts) pokef(a, v);
  pokef(kLayoutA, 2.0f);
  pokef(kLayoutB, 1.0f);  // second ring radius 1 + 3 = 4
  ASSERT_TRUE(layout(-10.0f));
  expect_history();
  std::vector<float> thetas;
  for (auto [a, v] : fcalls)
    if (a == kCos) thetas.push_back(v);
  EXPECT_EQ(thetas, (std::vector<float>{0, -0.125f, -0.25f, -0.375f, -0.5f, -0.625f, -0.5f, -0.625f,
                                        -0.75f, -0.875f, -1.0f, -1.125f}));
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
