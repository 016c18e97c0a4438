// One placement entry handed out as position words and rotation halfwords,
// and the stand-alone sway and hop step: its worked values, the mode-0
// threshold and the order of its two stores.
#include <gtest/gtest.h>

#include "guest/placement_layout/placement_layout.h"
#include "guest/testing/routine_test.h"

using namespace placement_layout;

namespace {

constexpr u32 kOut = 0x80200000u, kHop = 0x80200100u, kSway = 0x80200104u;

class PlacementEntriesTest : public GuestRoutineTest {
 protected:
  bool step(float value, u32 hop_at = kHop, u32 sway_at = kSway) {
    g::f(12, g::fs::of_bits(f32_bits(value)));
    g::r(g::A1, hop_at);
    g::r(g::A2, sway_at);
    const u32 d0 = kq_n_divides, m0 = kq_n_mults;
    const bool ok = run(kSwayHop);
    divides = kq_n_divides - d0;
    EXPECT_EQ(kq_n_mults - m0, 0u);  // the products by 40, 5, 13 and 55 are shifts and adds
    return ok;
  }
  u32 divides = 0;  // those of the last step
};

}  // namespace

TEST_F(PlacementEntriesTest, EntryIsCopiedWithTheTurnAngleInTheMiddle) {
  for (u32 k : {0u, 13u, 24u}) {
    SetUp();
    const u32 e = placement(k);
    poke32(e, 0xFFFFFF9Cu);
    poke32(e + 4, 330);
    poke32(e + 8, 0x12345678u);
    poke32(e + 12, 0x00018000u);
    fill(kOut - 4, 32, 0xC3);
    fill(kOut + 0x40 - 2, 10, 0xC3);
    g::r(g::A0, k);
    g::r(g::A1, kOut);
    g::r(g::A2, kOut + 0x40);
    ASSERT_TRUE(run(kEntryCopy));
    EXPECT_EQ(peek32(kOut), 0xFFFFFF9Cu);
    EXPECT_EQ(peek32(kOut + 4), 330u);
    EXPECT_EQ(peek32(kOut + 8), 0x12345678u);
    EXPECT_EQ(peek16(kOut + 0x40), 0u);
    EXPECT_EQ(peek16(kOut + 0x42), 0x8000u);
    EXPECT_EQ(peek16(kOut + 0x44), 0u);
    EXPECT_EQ(peek32(kOut - 4), 0xC3C3C3C3u);
    EXPECT_EQ(peek32(kOut + 12), 0xC3C3C3C3u);
    EXPECT_EQ(peek16(kOut + 0x3E), 0xC3C3u);
    EXPECT_EQ(peek16(kOut + 0x46), 0xC3C3u);
    TearDown();
  }
}

TEST_F(PlacementEntriesTest, StepFollowsTheWorkedValues) {
  struct Case {
    float value;
    s32 sway, hop;
  } cases[] = {{0.0f, 25, 0},     {5.9f, 12, 275},    {6.0f, 10, 330},  {7.0f, 7, 0},   {10.0f, 0, 0},
               {19.0f, -22, 330}, {20.0f, -25, 0},    {30.0f, 0, 220},  {39.0f, 22, 0}, {40.0f, 25, 55},
               {-1.0f, 27, -55},  {-21.0f, 77, -440}, {-39.0f, 122, 0}, {0.5f, 25, 0},  {-0.5f, 25, 0}};
  poke16(kLayoutMode, 1);
  pokef(kSwayHopThreshold, 1000.0f);  // not read outside mode 0
  for (const auto& c : cases) {
    ASSERT_TRUE(step(c.value));
    EXPECT_EQ(s32(peek32(kSway)), c.sway) << c.value;
    EXPECT_EQ(s32(peek32(kHop)), c.hop) << c.value;
    EXPECT_EQ(divides, 2u) << c.value;  // n / 40 and n / 13
  }
}

TEST_F(PlacementEntriesTest, ModeZeroGivesNothingBelowTheThreshold) {
  poke16(kLayoutMode, 0);
  pokef(kSwayHopThreshold, 5.0f);
  struct Case {
    float value;
    s32 sway, hop;
  } cases[] = {{4.99f, 0, 0}, {5.0f, 12, 275}, {-100.0f, 0, 0}};
  for (const auto& c : cases) {
    poke32(kSway, 0xDEAD);
    poke32(kHop, 0xBEEF);
    ASSERT_TRUE(step(c.value));
    EXPECT_EQ(s32(peek32(kSway)), c.sway) << c.value;
    EXPECT_EQ(s32(peek32(kHop)), c.hop) << c.value;
    EXPECT_EQ(divides, c.value < 5.0f ? 0u : 2u) << c.value;  // nothing divides below the threshold
  }
  // The sway word is written first: one word for both ends with the hop.
  ASSERT_TRUE(step(5.0f, kHop, kHop));
  EXPECT_EQ(peek32(kHop), 275u);
  ASSERT_TRUE(step(1.0f, kHop, kHop));
  EXPECT_EQ(peek32(kHop), 0u);
}

TEST_F(PlacementEntriesTest, EntryAtTheLastDelaySlotRunsOnIntoTheStep) {
  poke16(kLayoutMode, 1);
  poke16(kOut + 0x44, 0x7777);
  g::r(g::A1, kHop);
  g::r(g::A2, kOut + 0x40);  // the step's sway word is the same address
  g::f(12, g::fs::of_bits(f32_bits(6.0f)));
  ASSERT_TRUE(run(0x800985F8u));
  EXPECT_EQ(peek16(kOut + 0x44), 0u);   // the slot's store
  EXPECT_EQ(peek32(kOut + 0x40), 10u);  // then the step: sway 10
  EXPECT_EQ(peek32(kHop), 330u);
}
