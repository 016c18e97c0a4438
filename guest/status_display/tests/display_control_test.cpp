// The display's control routines: reset, show and hide, bands, the gauge
// (its start, per-frame step, band models and predicate), the numbers and
// the centre-panel selector.
#include "guest/status_display/tests/display_test.h"

using namespace status_display;

namespace {

// Entry addresses passed to run(). The routines share state through halfwords in guest memory, so
// the tests poke those first and read them back afterwards.
constexpr u32 kReset = 0x800CF46Cu, kShow = 0x800CDAE0u, kHide = 0x800CDBC4u, kBands = 0x800CDC40u;
constexpr u32 kBandsSet = 0x800CF618u, kFrame = 0x800CDC94u, kGaugeStart = 0x800CF588u;
constexpr u32 kPredicate = 0x800CF5F0u, kSetA = 0x800CF428u, kSetB = 0x800CF458u, kSelect = 0x800CF6B4u;

// Three areas of the blank tile 0x20: columns 0-19 of rows 0-5, columns 0-39 of rows 24-29, and
// columns 8-31 of rows 10-23. Lists compare in order, so the order of the calls is tested too.
const std::vector<draw_call> kHideSet = {fill_call(0, 0, 0x20, 20, 6), fill_call(0, 24, 0x20, 40, 6),
                                         fill_call(8, 10, 0x20, 24, 14)};
// The three bottom panels sit side by side, 13 + 14 + 13 = 40 columns, and their entries follow
// on: 0x12F + 13 x 5 = 0x170, then 0x170 + 14 x 5 = 0x1B6.
const std::vector<draw_call> kPanels = {block_call(0, 0, 0x203, 16, 3), block_call(0, 25, 0x12F, 13, 5),
                                        block_call(13, 25, 0x170, 14, 5), block_call(27, 25, 0x1B6, 13, 5)};

class ControlTest : public DisplayTest {
 protected:
  // A failed ASSERT_TRUE leaves only this helper, and the calling test goes on to its next line.
  void call(u32 r, u32 a0 = 0, u32 a1 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    ASSERT_TRUE(run(r));
  }
  // Empties the record first, so that a check on drawn sees the calls of this one frame.
  void frame_step() {
    drawn.clear();
    call(kFrame);
  }
};

}  // namespace

TEST_F(ControlTest, ResetClearsTheStateAndKeepsTheNumbersAndParticleFields) {
  // The pattern also covers halfwords outside the named fields, so a field that reset skips, or a
  // stray write beside one, shows up in the checks below.
  for (u32 a = 0x802CEC20; a < 0x802CEC58; a += 2) poke16(a, 0x5A5A);
  // The first halfword is the in-use mark, 1 here, and 0x7777 is its neighbour. Reset must clear
  // the mark alone, which leaves the word as 0x00007777.
  for (u32 k = 0; k < 8; ++k) poke32(kParticles + 40 * k, 0x00017777);
  poke16(kEnable, 3);
  poke16(kStatusMessage, 4);
  for (u32 idx : {0u, 1u}) {
    for (u32 bit3 : {0u, 1u}) {
      poke32(player_record::kLocalIndex, idx);
      poke32(player_record::record(idx) + PR_FLAGS, bit3 ? 0xFFFFFFFFu : 0xFFFFFFF7u);
      // The other player's record gets the opposite bit 3, so reading the wrong record would swap
      // the expected transition values 60 and 0.
      poke32(player_record::record(1 - idx) + PR_FLAGS, bit3 ? 0 : 8);
      drawn.clear();
      call(kReset);
      EXPECT_EQ(drawn, kHideSet);
      EXPECT_EQ(h(kTransition), bit3 ? 60 : 0);
    }
  }
  for (u32 a : {kIconsShown, kPrevCount}) EXPECT_EQ(h(a), 8);
  for (u32 a : {kPanelFrames, kLossCountdown, kGauge, kGaugeStep, kLowerKey, kMessageCounter, kPressCounter,
                kPanelsShown, kNumberACountdown, kBandFlag, kNumberBCountdown, kEnable})
    EXPECT_EQ(h(a), 0) << std::hex << a;
  EXPECT_EQ(h(kSelector), -1);
  // These must still hold the pattern: reset stops the countdowns of both numbers but keeps their
  // values.
  for (u32 a : {kNumberA, kNumberA2, kNumberA2 + 2, kNumberB, 0x802CEC42u, 0x802CEC26u, 0x802CEC50u})
    EXPECT_EQ(peek16(a), 0x5A5Au) << std::hex << a;
  EXPECT_EQ(h(kStatusMessage), 4);
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(peek32(kParticles + 40 * k), 0x7777u);
}

TEST_F(ControlTest, ShowDrawsInModeTwoSwitchesAnIdleLayerAndLeavesOtherModes) {
  // Mode 0 is switched to 2 and then drawn, mode 2 is drawn directly, and modes 1 and 3 are left
  // alone. The insert needs a transition of exactly 60; at 59 it is still missing.
  struct Case {
    u32 mode;
    s16 transition;
    bool drawn, switched, insert;
  } cases[] = {{2, 0, true, false, false},
               {0, 60, true, true, true},
               {1, 60, false, false, false},
               {3, 0, false, false, false},
               {2, 59, true, false, false}};
  for (const auto& c : cases) {
    SetUp();
    // The stub stores the requested mode, so a read of kScreenMode after the switch gives 2.
    stub(kSetTextMode, [](u32) { g::wr32(kScreenMode, g::r(g::A0)); });
    poke32(kScreenMode, c.mode);
    poke16(kTransition, u16(c.transition));
    poke16(kPanelsShown, 7);
    poke16(kNumberBCountdown, 7);
    call(kShow);
    EXPECT_EQ(count(kSetTextMode), c.switched ? 1 : 0);
    if (c.switched) {
      EXPECT_EQ(calls_of(kSetTextMode)[0].a[0], 2u);
    }
    auto want = c.drawn ? kPanels : std::vector<draw_call>{};
    // The insert comes after the fixed panels, and its first entry 0x1F7 is the one right after
    // the last panel's, 0x1B6 + 13 x 5.
    if (c.insert) want.push_back(block_call(9, 26, 0x1F7, 4, 3));
    EXPECT_EQ(drawn, want) << c.mode;
    // The 7 poked above is a marker: it survives only where the routine returned without showing
    // anything.
    EXPECT_EQ(h(kPanelsShown), c.drawn ? 1 : 7);
    EXPECT_EQ(h(kNumberBCountdown), c.drawn ? 0 : 7);
    TearDown();
  }
}

TEST_F(ControlTest, HideAndBands) {
  // Mode 5 is neither of the modes that show accepts, yet hide still blanks its areas.
  poke32(kScreenMode, 5);
  poke16(kPanelsShown, 1);
  poke16(kNumberACountdown, 9);
  poke16(kNumberBCountdown, 9);
  call(kHide);
  EXPECT_EQ(drawn, kHideSet);
  // The OR is zero only if all three halfwords are zero.
  EXPECT_EQ(h(kPanelsShown) | h(kNumberACountdown) | h(kNumberBCountdown), 0);
  drawn.clear();
  call(kBands);
  EXPECT_EQ(drawn, (std::vector<draw_call>{fill_call(0, 0, 0xA01B, 64, 4), fill_call(0, 26, 0xA01B, 64, 4)}));
}

TEST_F(ControlTest, BandFlagSetterDrawsBlanksOrKeepsAFullGauge) {
  // An argument of 1 draws the band tile even with a full gauge; other values blank the bands
  // unless the gauge is exactly full. For 0x10001 the whole word is compared, so it blanks,
  // although the halfword stored is 1.
  struct Case {
    u32 a0;
    s16 gauge;
    s32 tile;  // -1: nothing drawn
  } cases[] = {{1, 0x2C00, 0xA01B}, {0, 0x2BFF, 0x20}, {2, 0, 0x20},
               {0, 0x2C00, -1},     {2, 0x2C00, -1},   {0x10001, 5, 0x20}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kGauge, u16(c.gauge));
    call(kBandsSet, c.a0);
    EXPECT_EQ(peek16(kBandFlag), c.a0 & 0xFFFF);
    auto want = c.tile < 0 ? std::vector<draw_call>{}
                           : std::vector<draw_call>{fill_call(0, 0, c.tile, 64, 6), fill_call(0, 26, c.tile, 64, 4)};
    EXPECT_EQ(drawn, want) << c.a0;
    TearDown();
  }
}

TEST_F(ControlTest, GaugeStartDividesTowardZeroAndRefusesFullEmptyAndZero) {
  // The step is the full 11264 divided by n, whatever the gauge holds: 11264 / 60 gives 187 from a
  // gauge of 100, where the remaining 11164 would give 186. For -7 the quotient -1609.14 becomes
  // -1609. Filling a full gauge, draining an empty one and n = 0 are refused.
  struct Case {
    s32 n;
    s16 gauge;
    s16 step;  // 0x7777: unchanged
  } cases[] = {{3, 0, 3754},    {60, 100, 187}, {-2, 0x2C00, -5632}, {1, 0x2C00, 0x7777},
               {-1, 0, 0x7777}, {0, 5, 0x7777}, {-7, 1, -1609},      {7, -3, 1609}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kGauge, u16(c.gauge));
    poke16(kGaugeStep, 0x7777);
    poke16(kLowerKey, 0x1234);
    call(kGaugeStart, u32(c.n));
    EXPECT_EQ(h(kGaugeStep), c.step) << c.n;
    // An accepted start also zeroes the lower panel's key; a refused one leaves it.
    EXPECT_EQ(peek16(kLowerKey), c.step == 0x7777 ? 0x1234u : 0u);
    EXPECT_EQ(h(kGauge), c.gauge);
    TearDown();
  }
}

TEST_F(ControlTest, FillOfThreeEndsFullAndPutsTheBandsUpInModeTwo) {
  poke32(kScreenMode, 2);
  poke16(kPanelsShown, 1);
  call(kGaugeStart, 3);
  // 11264 / 3 is cut to 3754, so three steps reach 11262, 2 short of full, and the fill needs a
  // fourth, clamped frame.
  for (s16 want : {3754, 7508, 11262}) {
    frame_step();
    EXPECT_EQ(h(kGauge), want);
    EXPECT_EQ(h(kPanelsShown), 1);
  }
  frame_step();
  EXPECT_EQ(h(kGauge), 0x2C00);
  EXPECT_EQ(h(kGaugeStep), 0);
  EXPECT_EQ(h(kPanelsShown), 0);
  // 11262 / 256 is cut to 43, giving 197. The gauge after the step, 0x2C00, would give 44 and 196,
  // so this value proves that drawing comes before the step.
  const s32 y = 240 - 11262 / 256;  // models drawn from the gauge before the step
  EXPECT_EQ(drawn, (std::vector<draw_call>{model_call(0xD96, 0, y, -512, 0, 0, 0, 0x88),
                                           model_call(0xD96, 0, -y, -512, 0, 0, 0, 0x88),
                                           fill_call(0, 0, 0xA01B, 64, 4), fill_call(0, 26, 0xA01B, 64, 4)}));
}

// A fill step that lands exactly on full ends the fill; one that lands a
// unit below it goes on.
TEST_F(ControlTest, FillLandingOnFullEndsAndOneBelowGoesOn) {
  struct Case {
    s16 gauge;
    s16 gauge_after, step_after, panels_after;
  } cases[] = {{0x2B00, 0x2C00, 0, 0}, {0x2AFF, 0x2BFF, 0x100, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kScreenMode, 2);
    poke16(kPanelsShown, 1);
    poke16(kGauge, u16(c.gauge));
    poke16(kGaugeStep, 0x100);
    frame_step();
    EXPECT_EQ(h(kGauge), c.gauge_after) << c.gauge;
    EXPECT_EQ(h(kGaugeStep), c.step_after) << c.gauge;
    EXPECT_EQ(h(kPanelsShown), c.panels_after) << c.gauge;
    // Hiding the panels and drawing the two bands happen together at the end of a fill, so
    // panels_after predicts both.
    EXPECT_EQ(count(kFillTile), c.panels_after ? 0 : 2) << c.gauge;
    TearDown();
  }
  // The loop ends with a TearDown and gtest runs another after the body, so the fixture is set up
  // again in between.
  SetUp();
}

TEST_F(ControlTest, FillEndInOtherModesSkipsTheBands) {
  // Modes from 9 up get the bands just as mode 2 does; 8 and 9 test that border. The gauge is
  // clamped in every mode listed, from 0x2BF0 + 0x100 = 0x2CF0 to 0x2C00.
  for (u32 mode : {0u, 1u, 3u, 8u, 9u, 20u}) {
    SetUp();
    poke32(kScreenMode, mode);
    poke16(kPanelsShown, 1);
    poke16(kGauge, 0x2BF0);
    poke16(kGaugeStep, 0x100);
    frame_step();
    const bool bands = mode >= 9;
    EXPECT_EQ(h(kGauge), 0x2C00);
    EXPECT_EQ(h(kPanelsShown), bands ? 0 : 1) << mode;
    EXPECT_EQ(count(kFillTile), bands ? 2 : 0) << mode;
    TearDown();
  }
}

TEST_F(ControlTest, DrainOfTwoBlanksFortyColumnsThenStopsAtZero) {
  poke32(kScreenMode, 2);
  poke16(kGauge, 0x2C00);
  poke16(kPanelsShown, 1);
  call(kGaugeStart, u32(-2));
  frame_step();
  EXPECT_EQ(h(kGauge), 5632);
  EXPECT_EQ(h(kPanelsShown), 0);
  // The first two calls are the gauge's models, drawn ahead of the step; the fills that blank the
  // bands follow them.
  EXPECT_EQ(std::vector<draw_call>(drawn.begin() + 2, drawn.end()),
            (std::vector<draw_call>{fill_call(0, 0, 0x20, 40, 4), fill_call(0, 26, 0x20, 40, 4)}));
  frame_step();
  EXPECT_EQ(h(kGauge), 0);
  // Landing exactly on 0 does not end the drain. The step is cleared one frame later, when the
  // gauge would go below zero.
  EXPECT_EQ(h(kGaugeStep), -5632);
  EXPECT_EQ(count(kFillTile), 2);
  frame_step();
  EXPECT_EQ(h(kGauge), 0);
  EXPECT_EQ(h(kGaugeStep), 0);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(ControlTest, DrainFromFullWithBandsUpOrInOtherModesBlanksNothing) {
  // Blanking on leaving full needs both mode 2 and a clear band flag; each pair breaks one of
  // these conditions, while the drain itself goes on.
  for (auto [mode, band] : {std::pair{2u, 1}, std::pair{3u, 0}}) {
    SetUp();
    poke32(kScreenMode, mode);
    poke16(kBandFlag, u16(band));
    poke16(kGauge, 0x2C00);
    poke16(kGaugeStep, u16(-100));
    poke16(kPanelsShown, 1);
    frame_step();
    EXPECT_EQ(count(kFillTile), 0);
    EXPECT_EQ(h(kPanelsShown), 1);
    EXPECT_EQ(h(kGauge), 0x2C00 - 100);
    TearDown();
  }
}

TEST_F(ControlTest, BandModelsFollowTheFlagTheGaugeAndTheViewValue) {
  // The height is 240 - gauge / 256, so 0x2C00 gives 240 - 44 = 196. Other view values than 1440
  // scale it by 752 / 1000: 196 becomes 147. A gauge of 255 still draws, at 240, but 0 draws
  // nothing.
  struct Case {
    s16 gauge;
    s32 view;
    s32 y;  // 0: no gauge models
  } cases[] = {{0x2C00, 1440, 196},
               {256, 1440, 239},
               {0x2C00, 1000, 147},
               {256, 1000, 179},
               {0, 1440, 0},
               {255, 1440, 240},
               // 240 - 43 = 197; 197 x 752 = 148144, / 1000 = 148 (a divisor
               // one off would give 147); any view value but 1440 scales.
               {0x2B00, 1440, 197},
               {0x2B00, 1439, 148},
               {0x2B00, 1441, 148}};
  for (const auto& c : cases) {
    for (s16 band : {0, 1}) {
      SetUp();
      view_value = c.view;
      poke16(kGauge, u16(c.gauge));
      poke16(kBandFlag, u16(band));
      poke16(kGaugeStep, 50);
      poke16(kPause, 1);
      frame_step();
      std::vector<draw_call> want;
      // The flag's own pair comes first, at fixed, unequal heights that the view value does not
      // scale.
      if (band) {
        want.push_back(model_call(0xD96, 0, 175, -512, 0, 0, 0, 0x88));
        want.push_back(model_call(0xD96, 0, -196, -512, 0, 0, 0, 0x88));
      }
      if (c.y) {
        want.push_back(model_call(0xD96, 0, c.y, -512, 0, 0, 0, 0x88));
        want.push_back(model_call(0xD96, 0, -c.y, -512, 0, 0, 0, 0x88));
      }
      EXPECT_EQ(drawn, want) << c.gauge << " " << c.view;
      EXPECT_EQ(h(kGauge), c.gauge);  // paused: no step
      // The view value is asked for once, and only with a nonzero gauge, even when the band flag
      // is set.
      EXPECT_EQ(count(kViewValue), c.gauge ? 1 : 0);
      TearDown();
    }
  }
}

TEST_F(ControlTest, PredicateFollowsTheStepThenTheGauge) {
  // A nonzero step decides by its sign, so a drain gives 0 even at gauge 100. Only with step 0
  // does the gauge count, and then any nonzero value gives 1, -1 included.
  struct Case {
    s16 step, gauge;
    u32 v0;
  } cases[] = {{5, 0, 1}, {-5, 100, 0}, {0, 1, 1}, {0, 0, 0}, {0, -1, 1}};
  for (const auto& c : cases) {
    poke16(kGaugeStep, u16(c.step));
    poke16(kGauge, u16(c.gauge));
    // A leftover 77 matches neither result, so the routine has to set v0 itself.
    g::r(g::V0, 77);
    call(kPredicate);
    EXPECT_EQ(g::r(g::V0), c.v0) << c.step << " " << c.gauge;
  }
}

TEST_F(ControlTest, NumbersAndSelector) {
  // The cap at 99 is signed and has no lower limit, so -5 is stored as it is. The second value is
  // kept as a full word.
  struct Case {
    s32 a0;
    s16 stored;
  } cases[] = {{150, 99}, {-5, -5}, {99, 99}, {100, 99}, {0, 0}};
  for (const auto& c : cases) {
    call(kSetA, u32(c.a0), 0xDEADBEEF);
    EXPECT_EQ(h(kNumberA), c.stored);
    EXPECT_EQ(peek32(kNumberA2), 0xDEADBEEFu);
    EXPECT_EQ(h(kNumberACountdown), 50);
  }
  call(kSetB, 0x12345);
  // Number B has no cap: 0x12345 simply loses its upper half.
  EXPECT_EQ(peek16(kNumberB), 0x2345u);
  EXPECT_EQ(h(kNumberBCountdown), 60);

  // The selector is stored in either mode, but only -1 in mode 2 blanks the centre panel's three
  // rows at once; 0 and 5 draw nothing here.
  struct Sel {
    s32 a0;
    u32 mode;
    bool blank;
  } sels[] = {{-1, 2, true}, {-1, 3, false}, {0, 2, false}, {5, 2, false}};
  for (const auto& s : sels) {
    drawn.clear();
    poke32(kScreenMode, s.mode);
    call(kSelect, u32(s.a0));
    EXPECT_EQ(h(kSelector), s.a0);
    EXPECT_EQ(drawn, s.blank ? std::vector<draw_call>{fill_call(8, 10, 0x20, 24, 3)} : std::vector<draw_call>{});
  }
}
