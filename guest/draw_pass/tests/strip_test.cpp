// The strip along its sections: the start step and walk, the interpolation
// and published words, the segment pairs in the facing direction, the far
// model, the passes after; the two entry routines and the angle routine.
#include <gtest/gtest.h>

#include "guest/draw_pass/draw_pass.h"
#include "guest/scenes/tests/scene_test.h"

using namespace draw_pass;

namespace {

constexpr u32 kSections = 0x8023DF40u;
constexpr u32 kMatrix = 0x8023DFE8u;
constexpr u32 kStrip = 0x80095958u;
constexpr u32 kPrefixed = 0x800059DCu;

class StripTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    logged(kPrefixed);
    logged(kPanelField);
    stub(kPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      log.push_back({kPrefixed, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20)});
    });
    const u16 counts[14] = {30, 60, 30, 45, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
    for (u32 s = 0; s < 14; ++s) {
      const u32 e = kSections + 12 * s, recs = 0x80680000u + 0x1000 * s;
      poke16(e, u16(0x100 * s + 0x50));
      poke16(e + 2, u16(0x100 * s + 0x1050));
      poke32(e + 4, recs);
      poke16(e + 8, counts[s]);
      for (u32 i = 0; i <= counts[s]; ++i) {
        poke32(recs + 20 * i, 1000 * s + 10 * i);
        poke32(recs + 20 * i + 8, u32(-s32(100 * s + i)));
        poke16(recs + 20 * i + 14, u16(3 * i - 5));
      }
    }
  }
  void strip(u32 p, s32 vz, u16 heading) {
    view(0, 0, vz, heading);
    g::r(g::A0, p);
    ASSERT_TRUE(run(kStrip));
  }
  std::vector<drawn> pairs() const { return of(kValueDraw); }
};

TEST_F(StripTest, StartStepAndPublishedWords) {
  struct start_case {
    u32 p;
    s32 section, x, z, angle;
  };
  for (const auto& c : std::vector<start_case>{{0, 1, 1000, -100, -5},
                                               {404999, 7, 7000 + 440 + 9, -(700 + 44), 3 * 44 - 5 + 2},
                                               {405000, 4, 4000, -400, -5},
                                               {405000 + 300 * 6600, 4, 4000, -400, -5},
                                               {150, 1, 1005, -100, -4}}) {
    SCOPED_TRACE(c.p);
    SetUp();
    const u32 divides = kq_n_divides;
    strip(c.p, 0, 0);
    // The step and fraction, the start section's step, the three
    // interpolations: divides of the program's.
    EXPECT_EQ(kq_n_divides - divides, 5u);
    EXPECT_EQ(s32(peek32(0x802CEACCu)), c.section);
    EXPECT_EQ(s32(peek32(kEffectRefX)), c.x);
    EXPECT_EQ(s32(peek32(kEffectRefZ)), c.z);
    EXPECT_EQ(s32(peek32(0x802CEABCu)), c.angle);
    EXPECT_EQ(peek32(kEffectHeightWord), 0u);
    EXPECT_EQ(log.size() >= 3, true);
    EXPECT_EQ(log[log.size() - 3], (drawn{kPrefixed, 0x984, 0, 0, u32(-0x460000), kMatrix, 0x6000}));
    EXPECT_EQ(log[log.size() - 2].addr, kParticlePass);
    EXPECT_EQ(log.back().addr, kPanelField);
    TearDown();
  }
}

TEST_F(StripTest, InterpolationTruncatesTowardZero) {
  poke32(0x80681000u + 20, 999);  // section 1, record 1: X one below record 0
  poke32(0x80681000u + 28, u32(-100));
  strip(299, 0, 0);
  EXPECT_EQ(s32(peek32(kEffectRefX)), 1000);
  EXPECT_EQ(s32(peek32(kEffectRefZ)), -100);
}

TEST_F(StripTest, ForwardFacingPassesWalkBackThenUp) {
  strip(405000, 0, 0x3FFF);
  const std::vector<drawn> p = pairs();
  ASSERT_EQ(p.size(), 80u);
  EXPECT_EQ(p[0], (drawn{kValueDraw, 0xC4E, u32(-30800), 0, 3080, kMatrix}));
  EXPECT_EQ(p[1], (drawn{kValueDraw, 0x1C4E, u32(-30800), 0, 3080, kMatrix}));
  EXPECT_EQ(p[2], (drawn{kValueDraw, 0xD50, u32(-17900), 0, 1790, kMatrix}));
  EXPECT_EQ(p[8], (drawn{kValueDraw, 0x450, u32(-4000), 0, 400, kMatrix}));  // section 4 after 13
}

TEST_F(StripTest, BackwardFacingPassesWalkDownAndPlaceTheFarModelAtTheWorkingX) {
  strip(405000, 0, 0x4000);
  const std::vector<drawn> p = pairs();
  ASSERT_FALSE(p.empty());
  // g = 4 in section 4 (3 segments): one step forward to section 5, g = 1.
  EXPECT_EQ(p[0], (drawn{kValueDraw, 0x54F, u32(-(4000 - 4900)), 0, u32(-(-400 + 490)), kMatrix}));
  const drawn far = of(kPrefixed).at(0);
  EXPECT_EQ(far.a3, 0x460000u);
  EXPECT_NE(far.a1, 0u);
  // Descending below section 1 stays on section 0, which draws nothing.
  SetUp();
  strip(0, 10 * 131072, 0xC000);  // g = -10 + 4 in section 1: one pass, then section 0
  ASSERT_EQ(pairs().size(), 2u);
  EXPECT_EQ(pairs()[0].a0, 0x150u + 6);
  EXPECT_EQ(of(kPrefixed).size(), 1u);
}

// The facing window's edges: headings 0xC001 to 0x3FFF face forward (the far
// model at x 0, z below the viewer), 0x4000 to 0xC000 backward (the far
// model at the working x, z beyond the viewer).
TEST_F(StripTest, FacingWindowOnBothEdges) {
  struct Case {
    u16 heading;
    bool forward;
  } cases[] = {{0xC000, false}, {0xC001, true}, {0x3FFF, true}, {0x4000, false}};
  for (const auto& c : cases) {
    SetUp();
    strip(405000, 0, c.heading);
    const drawn far = of(kPrefixed).at(0);
    EXPECT_EQ(far.a3, c.forward ? u32(-0x460000) : 0x460000u) << std::hex << c.heading;
    EXPECT_EQ(far.a1 == 0, c.forward) << std::hex << c.heading;
    TearDown();
  }
  SetUp();
}

// The view Z's division truncates toward zero, so a negative Z one below a
// multiple of 131072 gives the same segment as the multiple.
TEST_F(StripTest, NegativeViewZSkipsTheFirstNormalisation) {
  struct vz_case {
    s32 vz;
    u32 first;
  };
  for (const auto& c : std::vector<vz_case>{
           // g = 2 + 4 in section 1 (2 segments): section 1 -> 2 (g 4) -> 3 (g 3) -> 4 (g 2).
           {-2 * 131072, 0x450u - 2},
           {-2 * 131072 - 1, 0x450u - 2},
           // g = 0 + 4: section 1 -> 2 (g 2) -> 3 (g 1) -> 4 (g 0).
           {-1, 0x450u},
           {-131071, 0x450u},
       }) {
    SCOPED_TRACE(c.vz);
    SetUp();
    strip(0, c.vz, 0x8000);
    const std::vector<drawn> p = pairs();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0].a0, c.first);
    TearDown();
  }
  SetUp();
}

TEST_F(StripTest, EntryRoutinesAndAngle) {
  logged(kStrip);
  logged(0x80092710u);
  stub_ret(0x800A3D4Cu, 0);
  ASSERT_TRUE(run(0x8009617Cu));
  EXPECT_EQ(log,
            (std::vector<drawn>{{0x80092710u, 0x165680, 0xFFFEBA00u, 0xC0000}, {kStrip, 18000, 0xFFFEBA00u, 0xC0000}}));
  SetUp();
  logged(kStrip);
  logged(0x80092710u);
  stub_ret(0x800A3D4Cu, 5);
  ASSERT_TRUE(run(0x8009617Cu));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].a0, 18005u);
  SetUp();
  logged(kStrip);
  ASSERT_TRUE(run(0x800961C8u));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].a0, 0x180858u);
  poke32(0x802CEABCu, 0x1234F000u);
  ASSERT_TRUE(run(0x800961ECu));
  EXPECT_EQ(g::r(g::V0), 0xFFFFF000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
