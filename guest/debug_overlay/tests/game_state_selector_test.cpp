// The game-state selector: the getter, an entry applied to the block words,
// the reset, the step on input edges at both ends of the 21 entries with the
// printed columns and their blinking attribute, the label, the empty
// routine; each charged as its range gives.
#include <gtest/gtest.h>

#include "guest/debug_overlay/tests/overlay_test.h"

using namespace debug_overlay;

namespace {

constexpr u32 kGetter = 0x800CF700u, kReset = 0x800CF768u, kStep = 0x800CF78Cu, kLabel = 0x800CF93Cu,
              kEmpty = 0x800CF960u;

// Entry n: words 0-2 index the name tables (n % 6, n % 4, n % 3), words
// 3-6 distinct values.
u32 entry_word(u32 n, u32 k) {
  switch (k) {
    case 0:
      return n % 6;
    case 1:
      return n % 4;
    case 2:
      return n % 3;
    default:
      return 0xA0000000u + 0x100u * n + k;
  }
}

class GameStateSelectorTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    for (u32 n = 0; n < 21; ++n)
      for (u32 k = 0; k < 7; ++k) poke32(kEntries + kEntrySize * n + 4 * k, entry_word(n, k));
    for (u32 i = 0; i < 6; ++i) poke32(kNames1 + 4 * i, 0x80600000u + i);
    for (u32 i = 0; i < 4; ++i) poke32(kNames2 + 4 * i, 0x80610000u + i);
    for (u32 i = 0; i < 3; ++i) poke32(kNames3 + 4 * i, 0x80620000u + i);
    fill(kLinkMode, 0x30, 0xCC);
  }
  // The six block words as entry n leaves them.
  void expect_applied(u32 n) {
    EXPECT_EQ(peek32(kLinkMode + 0x0C), entry_word(n, 0) + 1) << n;
    EXPECT_EQ(peek32(kLinkMode + 0x10), entry_word(n, 1) + 1) << n;
    EXPECT_EQ(peek32(kLinkMode + 0x14), 0xCCCCCCCCu) << "word +8 is only shown";
    EXPECT_EQ(peek32(kLinkMode + 0x1C), entry_word(n, 3)) << n;
    EXPECT_EQ(peek32(kLinkMode + 0x20), entry_word(n, 4)) << n;
    EXPECT_EQ(peek32(kLinkMode + 0x24), entry_word(n, 5)) << n;
    EXPECT_EQ(peek32(kLinkMode + 0x28), entry_word(n, 6)) << n;
  }
};

}  // namespace

TEST_F(GameStateSelectorTest, GetterAndEmptyRoutine) {
  poke32(kSelection, 0x12345678u);
  EXPECT_EQ(spent(kGetter), cost(3));
  EXPECT_EQ(g::r(g::V0), 0x12345678u);
  EXPECT_EQ(spent(kEmpty), cost(2));
}

TEST_F(GameStateSelectorTest, ApplyAndReset) {
  g::r(g::A0, 13);
  EXPECT_EQ(spent(kApplyEntry), cost(23));
  expect_applied(13);

  SetUp();
  poke32(kSelection, 7);
  stub(kApplyEntry);
  EXPECT_EQ(spent(kReset), cost(9, 1));
  EXPECT_EQ(peek32(kSelection), 0u);
  ASSERT_EQ(count(kApplyEntry), 1);
  EXPECT_EQ(calls()[0].a[0], 0u);

  // With the apply routine itself, entry 0 lands in the block even when the
  // selection already was 0.
  SetUp();
  ASSERT_TRUE(run(kReset));
  expect_applied(0);
}

TEST_F(GameStateSelectorTest, LabelAtTheGivenPlace) {
  g::r(g::A0, 12);
  g::r(g::A1, 27);
  EXPECT_EQ(spent(kLabel), cost(9, 1));
  EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{{12, 27, kSelectorLabel, 0xF000}}));
}

TEST_F(GameStateSelectorTest, StepsOnEdgesAndShowsTheEntry) {
  struct step_case {
    u32 from;
    u16 p1, sw;  // newly pressed panel bits, newly set switch bits
    u32 frame;
    u32 to;
    std::vector<u32> applied;
  } cases[] = {
      {4, 0, 0, 0, 4, {}},
      {4, 0x20, 0, 0, 5, {5}},
      {20, 0x20, 0, 0, 0, {0}},         // forward past the last entry
      {4, 0, 0x1000, 0, 5, {5}},        // the switch's forward bit
      {4, 0x10, 0, 2, 3, {3}},          // back
      {0, 0, 0x2000, 2, 20, {20}},      // back past the first entry, by the switch
      {7, 0x30, 0, 3, 7, {8, 7}},       // both edges: the next entry, then this one again
      {20, 0, 0x3000, 1, 20, {0, 20}},  // both at the end
      {4, 0x0F, 0x0FFF, 0, 4, {}},      // other bits step nothing
  };
  for (const step_case& c : cases) {
    SetUp();
    stub(kApplyEntry);
    poke32(kSelection, c.from);
    poke16(kP1New, c.p1);
    poke16(kSwitchNew, c.sw);
    poke32(kFrameCounter, c.frame);
    g::r(g::A0, 3);
    g::r(g::A1, 9);
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(peek32(kSelection), c.to) << c.from << " " << c.p1 << " " << c.sw;
    std::vector<u32> applied;
    for (const auto& a : calls_of(kApplyEntry)) applied.push_back(a.a[0]);
    EXPECT_EQ(applied, c.applied) << c.from;
    const u32 value_attr = (c.frame & 2) ? 0xE000u : 0xD000u;
    const u32 n = c.to;
    EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{
                                   {3, 9, kSelectorLabel1, 0xF000},
                                   {9, 9, 0x80600000u + entry_word(n, 0), value_attr},
                                   {12, 9, kSelectorLabel2, 0xF000},
                                   {17, 9, 0x80610000u + entry_word(n, 1), value_attr},
                                   {19, 9, 0x80620000u + entry_word(n, 2), value_attr},
                               }))
        << c.from;
    TearDown();
  }
}
