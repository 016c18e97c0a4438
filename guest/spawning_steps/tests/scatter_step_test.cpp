// The scatter step: the first call re-arms the scatter, a negative model
// converts the record (scattering only while the done bit is clear), and
// the form drawn follows the done bit, then the pause, then the blink bit,
// at the pose moved from the view origin by the form's scale.
#include <gtest/gtest.h>

#include <array>

#include "guest/spawning_steps/spawning_steps.h"
#include "guest/testing/routine_test.h"

using namespace spawning_steps;

namespace {

using vec = std::array<s32, 3>;
constexpr u32 kRoutine = 0x800F50A0u;
constexpr u32 kRec = 0x802F4DB0u + 696u * 60u;

class ScatterStepTest : public GuestRoutineTest {
 protected:
  vec drawn{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kCameraOrigin, 1000);
    poke32(kCameraOrigin + 4, u32(-2000));
    poke32(kCameraOrigin + 8, 3000);
    poke32(kRec + 204, 1010);
    poke32(kRec + 208, u32(-1990));
    poke32(kRec + 212, 2990);
    pokef(0x802C1D64u, 1.0f);
    pokef(0x802C1D68u, 2.0f);
    pokef(0x802C1D6Cu, 0.5f);
    pokef(0x802C1D70u, -0.25f);
    stub(kAttachedPoseUndrawn);
    stub(kScatter);
    stub(kModelPacketParam, [this](u32) {
      for (u32 c = 0; c < 3; ++c) drawn[c] = g::rds32(g::r(g::A1) + 4 * c);
    });
  }
};

TEST_F(ScatterStepTest, ConversionScatterAndForm) {
  struct row {
    const char* what;
    s16 first_run, model;
    u32 state;
    s16 pause;
    u16 blink;
    bool scatter;
    s16 model_after;
    u32 state_after, form_model;
    vec at;
  };
  const vec k1 = {1010, -1990, 2990}, k2 = {1020, -1980, 2980}, k3 = {1005, -1995, 2995};
  const vec k4 = {997, -2002, 3002};  // offsets times -0.25, truncated toward zero
  const row rows[] = {
      {"first call re-arms, then scatters", 0, -1, 0x8, 0, 0, true, 0x7B8, 0x8, 0x7B8, k1},
      {"done bit set: converted without a scatter", 1, -1, 0x8, 0, 0, false, 0x7B8, 0x8, 0x7B8, k1},
      {"converted record, bit clear, blink", 1, 5, 0, 0, 0x20, false, 5, 0, 0x7B6, k3},
      {"paused", 1, 5, 0, 1, 0x20, false, 5, 0, 0x7B6, k2},
      {"paused with the done bit", 1, 5, 0x8, 1, 0x20, false, 5, 0x8, 0x7B8, k1},
      {"no blink", 1, 5, 0, 0, 0xFFDF, false, 5, 0, 0x7B7, k4},
      {"first call, model not negative", 0, 5, 0xFFFFFFFFu, 0, 0, false, 5, 0xFFFFFFF7u, 0x7B7, k4},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kRec + 14, u16(c.first_run));
    poke16(kRec + 640, u16(c.model));
    poke32(kStateFields, c.state);
    poke16(kPause, u16(c.pause));
    poke16(kLinkFrameCounter, c.blink);
    g::r(g::S0, 0x5050u);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kRoutine));
    std::vector<u32> order = {kAttachedPoseUndrawn};
    if (c.scatter) order.push_back(kScatter);
    order.push_back(kModelPacketParam);
    EXPECT_EQ(called_addrs(), order) << c.what;
    EXPECT_EQ(peek16(kRec + 14), 1u);
    EXPECT_EQ(s16(peek16(kRec + 640)), c.model_after) << c.what;
    EXPECT_EQ(peek32(kStateFields), c.state_after) << c.what;
    const auto d = calls_of(kModelPacketParam)[0];
    EXPECT_EQ(d.a[0], c.form_model) << c.what;
    EXPECT_EQ(d.a[1], kStackTop - 56 + 32);
    EXPECT_EQ(d.a[2], kRec + 584);
    EXPECT_EQ(d.a[3], 0x3FBCu);
    EXPECT_EQ(drawn, c.at) << c.what;
    EXPECT_EQ(calls_of(kAttachedPoseUndrawn)[0].a[0], kRec);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Each form through its own scale (none 0 or 1, none a power of two, all
// four different) on an offset from the view origin whose three components
// differ: the drawn point is origin + offset x scale, truncated toward zero.
TEST_F(ScatterStepTest, EachFormThroughItsOwnScale) {
  const float kFormScales[4] = {1.375f, 2.625f, 0.4375f, -0.3125f};
  const s32 kOrigin[3] = {1000, -2000, 3000}, kOffset[3] = {37, -53, 71};
  struct form_case {
    u32 state;
    s16 pause;
    u16 blink;
    u32 model;
  } forms[4] = {{0x8, 0, 0, 0x7B8}, {0, 1, 0, 0x7B6}, {0, 0, 0x20, 0x7B6}, {0, 0, 0, 0x7B7}};
  for (u32 f = 0; f < 4; ++f) {
    SetUp();
    for (u32 i = 0; i < 4; ++i) pokef(0x802C1D64u + 4 * i, kFormScales[i]);
    for (u32 c = 0; c < 3; ++c) poke32(kRec + 204 + 4 * c, u32(kOrigin[c] + kOffset[c]));
    poke16(kRec + 14, 1);
    poke16(kRec + 640, 5);
    poke32(kStateFields, forms[f].state);
    poke16(kPause, u16(forms[f].pause));
    poke16(kLinkFrameCounter, forms[f].blink);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kRoutine));
    EXPECT_EQ(calls_of(kModelPacketParam)[0].a[0], forms[f].model) << f;
    vec want{};
    for (u32 c = 0; c < 3; ++c) want[c] = s32(float(kOrigin[c]) + float(kOffset[c]) * kFormScales[f]);
    EXPECT_EQ(drawn, want) << f;
    TearDown();
  }
}

}  // namespace
