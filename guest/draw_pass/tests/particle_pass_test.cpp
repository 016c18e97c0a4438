// The effect particle draw pass: parts by kind from the step tables, the
// spacing along the heading, freeing (kept while paused), the selectors; the
// stand-alone step-table lookup; the flip panel field and rows.
#include <gtest/gtest.h>

#include "guest/draw_pass/draw_pass.h"
#include "guest/scenes/tests/scene_test.h"

using namespace draw_pass;

namespace {

constexpr u32 kT1 = 0x80650000u, kT2 = 0x80650100u, kT3 = 0x80650200u;

class ParticlePassTest : public SceneTest {
 protected:
  bool stubbed(u32 a) const override { return a != kParticlePass; }
  void SetUp() override {
    SceneTest::SetUp();
    poke32(kKindTable + 8 * 107, kT1);
    poke32(kKindTable + 8 * 108, kT2);
    poke32(kKindTable + 8 * 109, kT3);
    pairs(kT1, {{0x500, 5}, {0x501, 10}});
    pairs(kT2, {{0x600, 3}});
    pairs(kT3, {{0x700, 100}});
    sine(0x4000, 0x4000);
    sine(0x5000, 0x2000);
    sine(0x9000, -0x2000);
    sine(0x1000, 3);
  }
  void pairs(u32 t, std::vector<std::pair<s16, s16>> ps) {
    poke16(t, 0x7777);
    for (size_t i = 0; i < ps.size(); ++i) {
      poke16(t + 2 + 4 * u32(i), u16(ps[i].first));
      poke16(t + 4 + 4 * u32(i), u16(ps[i].second));
    }
    poke16(t + 2 + 4 * u32(ps.size()), 0x8000);
  }
  u32 particle(u32 i, s16 stage, s16 kind, s16 scale, s32 x, s32 y, s32 z, s16 turn, u16 heading, s16 third) {
    const u32 e = kParticles + 28 * i;
    poke16(e + kStage, u16(stage));
    poke16(e + kScale, u16(scale));
    poke16(e + kKind, u16(kind));
    poke32(e + kX, u32(x));
    poke32(e + kY, u32(y));
    poke32(e + kZ, u32(z));
    poke16(e + kTurn, u16(turn));
    poke16(e + kHeading, heading);
    poke16(e + kThird, u16(third));
    return e;
  }
  static drawn part(u32 model, s32 x, s32 z, u32 heading, u32 third = 0x123, u32 scale = 0x4000, s32 y = -50) {
    return {kScaledDraw, model, u32(x), u32(y), u32(z), 0, heading, third, scale};
  }
};

TEST_F(ParticlePassTest, DrawsEachParticleByKindThenFreesIt) {
  particle(0, 2, 0, 0x4000, 1000, -50, 2000, 0x1000, 0x4000, 0x123);
  particle(1, 5, 0, 0x4000, 1, -50, 2, 0, 0, 0x123);         // second table ends: first part only
  particle(2, 15, 3, 0x4000, 3, -50, 4, 0, 0, 0x123);        // kind 3: 4775
  particle(3, 16, 3, 0x4000, 5, -50, 6, 0, 0, 0x123);        // none
  particle(4, -3, 3, 0x4000, 7, -50, 8, 0, 0, 0x123);        // 4767
  particle(5, 1, 4, 0x4000, 9, -50, 9, 0, 0, 0x123);         // none
  particle(6, 1, -1, 0x4000, 9, -50, 9, 0, 0, 0x123);        // none
  particle(7, 1, 2, 0x4000, 11, -50, 12, 0, 0x8001, 0x123);  // third part only
  particle(8, 1, 1, 0x4000, 13, -50, 14, 0, 0, 0x123);       // second and third
  particle(9, 1, 0, -0x2000, 100, -50, 200, 0, 0x1000, 0x123);
  particle(63, 20, 0, 0x4000, 15, -50, 16, 0, 0, 0x123);  // stage 20: first table ends at once
  ASSERT_TRUE(run(kParticlePass));
  const std::vector<drawn> want = {
      {kSelect, 1},
      part(0x500, 1000, 2000, 0x4000),
      part(0x600, 1000 - 51200, 2000, 0x5000),
      part(0x700, 1000 - 51200 - 12800, 2000 + 12800, 0x6000),
      part(0x500, 1, 2, 0),
      part(4775, 3, 4, 0),
      part(4767, 7, 8, 0),
      part(0x700, 11, 12, 0xFFFF8001u),
      part(0x600, 13, 14, 0),
      part(0x700, 13, 14 - 25600, 0),
      part(0x500, 100, 200, 0x1000, 0x123, 0xFFFFE000u),
      part(0x600, 104, 13000, 0x1000, 0x123, 0xFFFFE000u),
      part(0x700, 106, 19400, 0x1000, 0x123, 0xFFFFE000u),
      {kSelect, 2},
  };
  for (auto& d : log)
    if (d.addr == kSelect) d.a1 = d.a2 = d.a3 = 0;
  EXPECT_EQ(log, want);
  for (u32 i = 0; i < 64; ++i) EXPECT_EQ(peek16(kParticles + 28 * i), 0) << i;
  EXPECT_EQ(peek32(0x802CEF3Cu), 2u);
  EXPECT_EQ(selectors[1], 1u);
}

// Each spacing term is truncated after the sine product and again after the
// scale: with sin h = 7, cos h = 30 and scale -12291, taking the scale first
// would move every coordinate one unit further.
TEST_F(ParticlePassTest, TheSpacingTruncatesTheSineTermBeforeTheScale) {
  sine(0x2345, 7);
  sine(0x6345, 30);
  particle(0, 1, 0, -12291, 1000, -50, 2000, 0, 0x2345, 0x123);
  ASSERT_TRUE(run(kParticlePass));
  // 51200: x -= trunc(trunc(358400 / 16384) * -12291 / 16384) = trunc(21 * -12291 / 16384) = -15,
  //        z -= trunc(93 * -12291 / 16384) = -69.
  // 25600: x -= trunc(10 * -12291 / 16384) = -7, z -= trunc(46 * -12291 / 16384) = -34.
  const u32 scale = 0xFFFFCFFDu;
  EXPECT_EQ(of(kScaledDraw), (std::vector<drawn>{part(0x500, 1000, 2000, 0x2345, 0x123, scale),
                                                 part(0x600, 1015, 2069, 0x2345, 0x123, scale),
                                                 part(0x700, 1022, 2103, 0x2345, 0x123, scale)}));
}

TEST_F(ParticlePassTest, PausedParticlesAreKeptAndDrawnAgain) {
  particle(5, 15, 3, 0x4000, 1, 2, 3, 0, 0, 0);
  poke16(kPause, 1);
  ASSERT_TRUE(run(kParticlePass));
  ASSERT_TRUE(run(kParticlePass));
  EXPECT_EQ(models(kScaledDraw), (std::vector<u32>{4775, 4775}));
  EXPECT_EQ(peek16(kParticles + 28 * 5), 15);
  poke16(kPause, 0);
  ASSERT_TRUE(run(kParticlePass));
  ASSERT_TRUE(run(kParticlePass));
  EXPECT_EQ(models(kScaledDraw).size(), 3u);
}

TEST_F(ParticlePassTest, StepTableLookup) {
  struct lookup_case {
    u32 table;
    s32 value;
    u32 model;
  };
  pairs(kT1, {{0x500, -5}, {0x501, 10}, {0x502, 10}, {0x503, 20}});
  pairs(kT2, {{-2, 30}, {0x601, 40}});
  for (const auto& c : std::vector<lookup_case>{{107, -6, 0x500},
                                                {107, -5, 0x501},
                                                {107, 9, 0x501},
                                                {107, 10, 0x503},
                                                {107, 20, 0xFFFFFFFFu},
                                                {108, 0, 0xFFFFFFFFu},
                                                {109, 99, 0x700}}) {
    g::r(g::A0, c.table);
    g::r(g::A1, u32(c.value));
    ASSERT_TRUE(run(0x80095110u));
    EXPECT_EQ(g::r(g::V0), c.model) << c.table << " " << c.value;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

class FlipPanelTest : public SceneTest {};

TEST_F(FlipPanelTest, FieldLaysOutRowsByHeadingAndAdvancesTheCounter) {
  struct field_case {
    s32 vz, ref_z;
    u16 heading;
    s16 pause;
    u32 base, first_row;
  };
  // base = (Z - (Z & 0x7FFF)) - (W & 0x7FFF); first row = ((~Z >> 15) + (~W >> 15)) & 7.
  const std::vector<field_case> cases = {
      // Z 0x12345, W 0x1111: 0x10000 - 0x1111; (-3 + -1) & 7.
      {0x12345, 0x1111, 0, 0, 0xEEEFu, 4},
      {0x12345, 0x1111, 0x3FFF, 0, 0xEEEFu, 4},
      {0x12345, 0x1111, 0xC001, 1, 0xEEEFu, 4},
      {0x12345, 0x1111, 0x4000, 0, 0xEEEFu, 4},
      {0x12345, 0x1111, 0xC000, 0, 0xEEEFu, 4},
      // Bit 15 set in the low halves: Z 0x1A345 keeps 0x18000, W 0x9111 takes
      // off 0x1111; ~Z >> 15 = -4, ~W >> 15 = -2, (-6) & 7 = 2.
      {0x1A345, 0x9111, 0, 0, 0x16EEFu, 2},
      {0x1A345, 0x9111, 0x8000, 0, 0x16EEFu, 2},
      // Negative Z -0x12345: Z & 0x7FFF = 0x5CBB, leaving -0x18000; ~Z >> 15 = 2, 2 + -2 = 0.
      {-0x12345, 0x9111, 0, 0, u32(-0x19111), 0},
      {-0x12345, 0x9111, 0x8000, 0, u32(-0x19111), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.vz << " " << c.ref_z << " " << c.heading);
    SetUp();
    logged(kPanelRow);
    view(0, 0, c.vz, c.heading);
    poke32(kEffectRefZ, u32(c.ref_z));
    poke32(kEffectCounter, 41);
    poke16(kPause, u16(c.pause));
    ASSERT_TRUE(run(kPanelField));
    const bool ascending = ((c.heading + 0x3FFFu) & 0xFFFFu) < 0x7FFFu;
    std::vector<drawn> want = {{kSelect, 1}};
    u32 z = ascending ? c.base - 0x10000u : c.base + 0x10000u;
    u32 r = c.first_row;
    for (int k = 0; k < 8; ++k) {
      want.push_back({kPanelRow, z, r});
      z += ascending ? u32(-0x8000) : 0x8000u;
      r = (r + (ascending ? 1 : 7)) % 8;
    }
    want.push_back({kSelect, 2});
    for (auto& d : log)
      if (d.addr == kSelect)
        d.a1 = d.a2 = d.a3 = 0;
      else
        d.a2 = d.a3 = 0;
    EXPECT_EQ(log, want);
    EXPECT_EQ(peek32(kEffectCounter), c.pause ? 41u : 42u);
    TearDown();
  }
  SetUp();
}

TEST_F(FlipPanelTest, RowScrollsAndFlipsItsPanels) {
  struct row_case {
    u32 row, counter, offset, mask0, mask1;
    std::vector<std::pair<s32, u32>> panels;  // x, angle
  };
  const std::vector<row_case> cases = {
      {2, 0, 0, 0xF, 0x1, {{-0x3C000, 0x4000}, {0x38000, 0x2000}, {0x30000, 0x2000}, {0x4000, 0}}},
      {2, 0, 0, 0, 0, {}},
      {5, 5, 0x101, 0x1, 0, {{0x3C000 - 160, 0x4000 - (16 << 8)}}},
      {0, 0, 64 + 127 - 64, 0x1, 0, {{-0x3C000, 0x3F00}}},
      {0, 0, 128, 0x1, 0, {}},
      // An even row at t = 0x200 starts at -0x38000: the next slot lands on
      // -0x3C000 itself and wraps to 0x3C000. Phases 5 and 101.
      {0, 0x200, 5, 0x3, 0, {{-0x38000, 0x3B00}, {0x3C000, 0x2500}}},
      // One count later the next slot stops 32 above -0x3C000 and stays.
      {0, 0x201, 2, 0x3, 0, {{-0x37FE0, 0x3B00}, {-0x3BFE0, 0x2500}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.counter);
    SetUp();
    const u32 rec = kPanelRows + 12 * c.row;
    poke32(rec, c.mask0);
    poke32(rec + 4, c.mask1);
    poke32(rec + 8, c.offset);
    poke32(kEffectCounter, c.counter);
    poke32(kEffectRefX, 100);
    poke32(kEffectHeightWord, u32(-777));
    poke16(kViewAngleY, 0x9000);
    g::r(g::A0, 0x44444);
    g::r(g::A1, c.row);
    ASSERT_TRUE(run(kPanelRow));
    std::vector<drawn> want;
    for (const auto& [x, a] : c.panels)
      want.push_back({kScaledDraw, 0x1286, u32(x - 100), u32(-777), 0x44444, a, 0xFFFF9000u, 0, 0x6FFF});
    EXPECT_EQ(log, want);
    TearDown();
  }
}

}  // namespace
