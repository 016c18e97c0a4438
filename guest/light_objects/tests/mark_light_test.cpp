// The mark-tracking light: the nearest mark with its clamps and overshoot
// factor, the direction handed to the arctangent, the angle conversions with
// their bound, the turning of the object's two angles, the light angle copied
// or blended, the brightening weight and the colour; its exact cost on each
// path; and the handler's update, end test and colour copy.
#include <gtest/gtest.h>

#include "guest/light_objects/tests/light_test.h"

using namespace light_test;

namespace {

constexpr u32 kBlock = kRecords + kRecordSize + PR_LIGHT1;  // record 1's light block

class MarkLightTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    poke32(kPastLastDivisor, f32(4));
    poke32(kBeforeFirstDivisor, f32(8));
    poke32(kDirX, f32(3));
    poke32(kDirZ, f32(4));
    for (u32 a : {kHeadingK1, kHeadingK2, kElevationK1, kElevationK2}) poke32(a, f32(1));
    poke32(kHeadingBound, f32(32768));
    poke32(kElevationBound, f32(32768));
    poke32(kBrightDivisor, f32(25600));
    poke32(kBrightCutOff, f32(-1.5f));
    poke32(kSeriesFactor, f32(1));
    poke32(kSumFactor, f32(6656));
    poke32(kOvershootLimit, f32(0.75f));
    poke32(kLocalIndex, 1);
    fill(kRecords, 2 * kRecordSize, 0xEE);
    poke16(kBlock + 4, 0x3000);
    poke8(kBlock + 8, 0x10);
    poke8(kBlock + 9, 0x20);
    poke8(kBlock + 10, 0x30);
  }
  // Runs the light computation at T with arctangent answers (heading,
  // elevation) and the object's angles; returns the budget spent.
  s32 light(s32 t, float heading, float elevation, u16 turn_x, u16 turn_y) {
    poke32(kMoverPosition, u32(t));
    arctan_answers = {heading, elevation};
    poke16(rec + LIGHT_TURN_X, turn_x);
    poke16(rec + LIGHT_TURN_Y, turn_y);
    g::r(g::A0, kBlock);
    g::r(g::A1, rec);
    const s32 before = kq_budget;
    EXPECT_TRUE(run(kMarkLight));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return before - kq_budget;
  }
};

// The weight summed independently, in the guest's single precision.
s32 weight_of(s32 y, float cut_off, float factor, float sum_factor) {
  using g::fs;
  const fs zero = fs::of_bits(0);
  const fs u = fs::cvt(y) / fs::of_bits(f32(25600));
  const fs w = g::lt(u, zero) ? u : -u;
  fs s = zero;
  if (!g::lt(w, fs::of_bits(f32(cut_off)))) {
    s = fs::of_bits(f32(factor));
    fs t = s;
    for (s32 k = 1; k <= 6; ++k) {
      const fs t0 = t * w;
      t = t0 / fs::cvt(k);
      s = s + t;
    }
  }
  s = s * fs::of_bits(f32(sum_factor));
  s32 i = s16(u16(u32(fs::trunc(s)) - 512u));
  return i > 6144 ? 6144 : i < 0 ? 0 : i;
}

u8 pulled(u8 v, s32 weight, s32 target) { return u8(v + weight * (target - v) / 6144); }

}  // namespace

TEST_F(MarkLightTest, NearestMarkOffsetAndOvershoot) {
  struct Case {
    s32 t, y;
    u16 light_x;  // 0x1000 copied; else blended from 0x3000 by the factor
  } cases[] = {
      {25600, -25600, 0x1000},    {25599, -25601, 0x1400},      {742399, 25599, 0x1000}, {742400, 25600, 0x1000},
      {742401, 25601, 0x1800},    {76800, -25600, 0x1000},      {51200, 0, 0x1000},      {716800, 0, 0x1000},
      {-100000, -151200, 0x2800}, {10000000, -7494016, 0x2800},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, 1);  // the object's angles stay
    light(c.t, 0, 0, 0x1000, 0);
    ASSERT_EQ(arctan_args.size(), 2u);
    EXPECT_EQ(arctan_args[0], (std::array<float, 2>{-3, -4}));
    EXPECT_EQ(arctan_args[1], (std::array<float, 2>{float(c.y), 5})) << c.t;
    EXPECT_EQ(peek16(kBlock + 4), c.light_x) << c.t;
    EXPECT_EQ(peekf(kStackTop - 0x40 + 0x14), float(c.y) / 25600) << "u kept in place of y";
    TearDown();
  }
}

TEST_F(MarkLightTest, TheObjectsAnglesTurnTowardElevationAndHeading) {
  struct Case {
    float heading, elevation;
    u16 turn_x, turn_y, want_x, want_y;
  } cases[] = {
      {0, 200, 0x4000, 0, 0x400A, 0},    // d = 200
      {0, 0, 0x4100, 0, 0x410C, 0},      // behind: still upward
      {0, 16384, 0x0000, 0, 0xF99A, 0},  // d = 0x8000 turns back
      {0, 19, 0x4000, 0, 0x4000, 0},     // |d| < 20
      {0, 0, 0x4000, 100, 0x4000, 75},   // h = -100
      {103, 0, 0x4000, 0, 0x4000, 25},
      {-3, 0, 0x4000, 0, 0x4000, 0},                // |h| <= 3
      {-32768, 0, 0x4000, 0x7FFF, 0x4000, 0x4000},  // h = -65535 is not wrapped
      {40000, 33000, 0x4000, 0, 0x400B, 1808},      // bound: H 7232, E 0x40E8
  };
  for (const auto& c : cases) {
    SetUp();
    light(76800, c.heading, c.elevation, c.turn_x, c.turn_y);
    EXPECT_EQ(peek16(rec + LIGHT_TURN_X), c.want_x) << c.heading << " " << c.elevation;
    EXPECT_EQ(peek16(rec + LIGHT_TURN_Y), c.want_y) << c.heading << " " << c.elevation;
    EXPECT_EQ(peek16(kBlock + 4), c.want_x);  // copied after the turn
    EXPECT_EQ(peek16(kStackTop - 0x40 + 0x24), 0);
    TearDown();
  }
}

// Each angle through its own multiplier and divisor (none 1): the elevation
// answer 1000 x 1.75 / 1.25 = 1400, a quarter turn up: the x angle moves
// from 0x4000 by 1400 / 20 = 70 to 0x4046; the heading answer 800 x 2.5 /
// 0.625 = 3200: the y angle moves from 0 by 3200 / 4 = 800. Past splits of
// 3000 (heading) and 1000 (elevation) the words are 200 and 400 with bit 31,
// their low halves 200 and 400: the y angle moves by 200 / 4 = 50, the x
// angle by 400 / 20 = 20.
TEST_F(MarkLightTest, EachAngleThroughItsOwnConstants) {
  struct Case {
    float heading_bound, elevation_bound;
    u16 want_x, want_y;
  } cases[] = {{30000, 20000, 0x4046, 800}, {3000, 1000, 0x4014, 50}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kHeadingK1, f32(2.5f));
    poke32(kHeadingK2, f32(0.625f));
    poke32(kElevationK1, f32(1.75f));
    poke32(kElevationK2, f32(1.25f));
    poke32(kHeadingBound, f32(c.heading_bound));
    poke32(kElevationBound, f32(c.elevation_bound));
    light(76800, 800, 1000, 0x4000, 0);
    EXPECT_EQ(peek16(rec + LIGHT_TURN_X), c.want_x) << c.heading_bound;
    EXPECT_EQ(peek16(rec + LIGHT_TURN_Y), c.want_y) << c.heading_bound;
    TearDown();
  }
}

TEST_F(MarkLightTest, TheColourIsPulledTowardItsTargetByTheWeight) {
  struct Case {
    s32 t;
    float cut_off, sum_factor;
  } cases[] = {
      {153600, -1.5f, 6656},   // on a mark: 6144
      {153600, -1.5f, 10000},  // clamped to 6144
      {76800, -1.5f, 6656},    // halfway
      {76800, -0.5f, 6656},    // cut off: 0
      {128000, -1.5f, 6656},  {140000, -1.5f, 700}, {140000, -1.5f, 3000},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kBrightCutOff, f32(c.cut_off));
    poke32(kSumFactor, f32(c.sum_factor));
    const s32 y = c.t - (c.t + 25600) / 51200 * 51200;
    const s32 w = weight_of(y, c.cut_off, 1, c.sum_factor);
    light(c.t, 0, 0, 0, 0);
    EXPECT_EQ(peek8(kBlock + 8), pulled(0x10, w, 0xD0)) << c.t << " weight " << w;
    EXPECT_EQ(peek8(kBlock + 9), pulled(0x20, w, 0xFF));
    EXPECT_EQ(peek8(kBlock + 10), pulled(0x30, w, 0xFF));
    EXPECT_EQ(peek8(kBlock + 11), 0xEE);
    TearDown();
  }
  // A series factor that is no power of two and not 1 scales every term.
  for (s32 t : {140000, 128000}) {
    SetUp();
    poke32(kSeriesFactor, f32(1.375f));
    poke32(kSumFactor, f32(3000));
    const s32 y = t - (t + 25600) / 51200 * 51200;
    const s32 w = weight_of(y, -1.5f, 1.375f, 3000);
    light(t, 0, 0, 0, 0);
    EXPECT_EQ(peek8(kBlock + 8), pulled(0x10, w, 0xD0)) << t << " weight " << w;
    EXPECT_EQ(peek8(kBlock + 9), pulled(0x20, w, 0xFF));
    TearDown();
  }
  // A red byte above its target: the pull is negative and its quotient is
  // taken toward zero, not toward minus infinity.
  for (s32 t : {140000, 76800}) {
    SetUp();
    poke8(kBlock + 8, 0xF1);
    poke32(kSumFactor, f32(3000));
    const s32 y = t - (t + 25600) / 51200 * 51200;
    const s32 w = weight_of(y, -1.5f, 1, 3000);
    ASSERT_NE(w * (0xD0 - 0xF1) % 6144, 0) << "the quotient must not be exact";
    light(t, 0, 0, 0, 0);
    EXPECT_EQ(peek8(kBlock + 8), pulled(0xF1, w, 0xD0)) << t << " weight " << w;
    TearDown();
  }
  // The two ends exactly.
  EXPECT_EQ(pulled(0x10, 6144, 0xD0), 0xD0);
  EXPECT_EQ(weight_of(-25600, -0.5f, 1, 6656), 0);
}

TEST_F(MarkLightTest, CostOfEachPath) {
  struct Case {
    const char* what;
    s32 t;
    float heading, elevation, cut_off;
    u16 turn_x, turn_y;
    bool paused;
    s32 exec;
  } cases[] = {
      {"plain", 76800, 100, 200, -1.5f, 0x4000 + 200 - 200, 0, false, 255},
      {"paused", 76800, 100, 200, -1.5f, 0x4000, 0, true, 255 - 26},
      {"before the first mark", 25599, 100, 200, -1.5f, 0x4000, 0, false, 255 + 8 + 16},
      {"past the last mark", 742401, 100, 200, -1.5f, 0x4000, 0, false, 255 + 9 + 16 + 1},
      {"on a mark", 153600, 100, 200, -1.5f, 0x4000, 0, false, 255 + 1},
      {"cut off", 76800, 100, 200, -0.5f, 0x4000, 0, false, 255 - 53 + 1},
      {"differences negative, bounds", 76800, 40000, 33000, -1.5f, 0x5000, 0x7000, false, 255 + 2 + 6},
      {"factor limited", -100000, 100, 200, -1.5f, 0x4000, 0, false, 255 + 8 + 16 + 1 - 53 + 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kBrightCutOff, f32(c.cut_off));
    poke16(kPause, c.paused ? 1 : 0);
    const s32 spent_ = light(c.t, c.heading, c.elevation, c.turn_x, c.turn_y);
    EXPECT_EQ(spent_, cost(c.exec + 3 * (c.paused ? 7 : 8), 2)) << c.what;
    TearDown();
  }
}

TEST_F(MarkLightTest, HandlerUpdatesThenLightsThisCabinetsRecord) {
  struct Case {
    const char* what;
    s16 pause, skip;
    u32 want_update;
    bool ended_before, ends;
    s32 exec;
    std::vector<u32> calls;
  } cases[] = {
      {"update runs", 0, 0, 1, false, false, 57, {kObjectUpdate, kMarkLight}},
      {"no update wanted", 0, 0, 0, false, false, 55, {kMarkLight}},
      {"skipped once", 0, 3, 1, false, false, 52, {kMarkLight}},
      {"paused", 2, 3, 1, true, false, 38, {kMarkLight}},
      {"ends in the update", 0, 0, 1, false, true, 41, {kObjectUpdate}},
      {"ended, no update wanted", 0, 0, 0, true, false, 39, {}},
      {"ended, skipped once", 0, 3, 1, true, false, 36, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kMarkLight);
    poke16(kPause, u16(c.pause));
    poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(rec + REC_DESCRIPTOR, c.want_update);
    poke32(rec + OBJ_STATE_FLAGS, 0x00010000u | (c.ended_before ? OBJF_REMOVE : 0));
    poke32(rec + LIGHT_COLOUR, 0x99A1B2C3u);
    end_on_update = c.ends;
    g::r(g::A0, rec);
    EXPECT_EQ(spent(kMarkLightHandler), cost(c.exec, int(c.calls.size()))) << c.what;
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    const bool lit = !c.calls.empty() && c.calls.back() == kMarkLight;
    const u32 p = kRecords + kRecordSize;
    if (lit) {
      EXPECT_EQ(calls().back().a[0], p + PR_LIGHT1);
      EXPECT_EQ(calls().back().a[1], rec);
      EXPECT_EQ(peek8(p + PR_LIGHT_RGB), 0xA1);
      EXPECT_EQ(peek8(p + PR_LIGHT_RGB + 1), 0xB2);
      EXPECT_EQ(peek8(p + PR_LIGHT_RGB + 2), 0xC3);
    } else {
      EXPECT_EQ(peek8(p + PR_LIGHT_RGB), 0x10) << c.what;  // as the fixture left it
      EXPECT_EQ(peek16(rec + REC_FLAGS), 0x8000) << c.what;
    }
    for (u32 i = 0; i < kRecordSize; ++i) ASSERT_EQ(peek8(kRecords + i), 0xEE) << i;
    EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_WORD, OBJF_LINK_WORD);
    TearDown();
  }
}
