// The status display's control routines: reset of its state, show and hide
// of the fixed panels, the two bands with their gauge (level, per-frame step
// and band models), the two numbers and the centre-panel selector.
#include "guest/status_display/status_display.h"

using namespace status_display;

namespace status_display {

bool draw_fixed_panels(u32 site) {
  if (!block(site, 0, 0, 0x203, 16, 3)) return false;
  if (!block(site + 0x1C, 0, 25, 0x12F, 13, 5)) return false;
  if (!block(site + 0x38, 13, 25, 0x170, 14, 5)) return false;
  if (!block(site + 0x54, 27, 25, 0x1B6, 13, 5)) return false;
  g::charge(3);
  if (g::rds16(kTransition) == 60) {
    if (!block(site + 0x7C, 9, 26, 0x1F7, 4, 3)) return false;
  } else {
    gx::skips(7);  // the insert's block
  }
  return true;
}

bool blank_hide_set(u32 site) {
  if (!fill(site, 0, 0, kBlankTile, 20, 6)) return false;
  if (!fill(site + 0x1C, 0, 24, kBlankTile, 40, 6)) return false;
  return fill(site + 0x38, 8, 10, kBlankTile, 24, 14);
}

}  // namespace status_display

// Reset of the whole display state at the set-up of a game or game state.
// The words of the steps are estimates (only the range is given): the frame
// and the first stores 8, the three blank areas' calls 21, the second stores
// with the transition 15 and its 60 1, a record's pass 3, the last stores 9;
// those named come to 59 words of the 71, and the estimates below hold the
// other 12 near their own's proportion (the first stores' 2, the blanks' 4,
// the second stores' 3, the last stores' 3 with the records' pass's share,
// which keeps the pass at its 3). The step addresses and call sites are
// placed by these words, from the entry on.
GUEST_ROUTINE(800CF46C, 800CF584) {
  gx::frame fr(24, 20);
  g::wr16(kIconsShown, 8);
  g::wr16(kPrevCount, 8);
  g::wr16(kPanelsShown, 0);
  g::wr16(kNumberBCountdown, 0);
  g::charge(8 + 2);
  g::charge(4);  // the blanks' share, before their arguments
  if (!blank_hide_set(0x800CF4B8u)) return;
  g::pc(0x800CF4F8u);
  g::wr16(kNumberACountdown, 0);
  g::wr16(kGauge, 0);
  g::wr16(kEnable, 0);
  g::wr16(kLowerKey, 0);
  g::wr16(kGaugeStep, 0);
  g::wr16(kSelector, 0xFFFF);
  const u32 flags = g::rd32(player_record::local_record() + PR_FLAGS);
  const bool auto_gun = (flags & player_record::kAutoGunBit) != 0;
  g::wr16(kTransition, auto_gun ? 60 : 0);
  g::charge(15 + 3);
  if (auto_gun)
    g::charge(1);
  else
    gx::skips(1);  // the 60
  for (s32 k = s32(kParticleCount) - 1; k >= 0; --k) {
    g::wr16(kParticles + kParticleSize * u32(k), 0);
    gx::pass_end(k > 0, 3, 3);
  }
  g::wr16(kPanelFrames, 0);
  g::wr16(kLossCountdown, 0);
  g::wr16(kMessageCounter, 0);
  g::wr16(kPressCounter, 0);
  g::wr16(kNumberACountdown, 0);
  g::wr16(kBandFlag, 0);
  g::charge(9 + 3);
  fr.pop();
  g::ret();
}

// Show: puts the fixed panels up in the display's screen mode (switching an
// idle text layer to it first); any other mode is left alone.
GUEST_ROUTINE(800CDAE0, 800CDBC0) {
  // 57 words; the split between the steps is an estimate (only the range
  // is given): the mode's load and its test for 0 5, the set-up call 3, the
  // test for mode 2 3, the two stores 3, the panels 38.
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x800CDAE8u);
  g::charge(5);
  const u32 mode = g::rd32(kScreenMode);
  if (mode == 0) {
    if (!gx::call1(kSetTextMode, 0x800CDB00u, 2)) return;
    gx::skips(3);  // the test for mode 2
  } else {
    g::charge(3);
    gx::skips(3);  // the set-up call
    if (mode != 2) {
      gx::skips(3 + 38);  // the stores and the panels
      fr.pop();
      g::ret();
      return;
    }
  }
  g::pc(0x800CDB08u);
  g::wr16(kPanelsShown, 1);
  g::wr16(kNumberBCountdown, 0);
  g::charge(3);
  if (!draw_fixed_panels(0x800CDB28u)) return;
  fr.pop();
  g::ret();
}

// Hide: blanks the panels and stops the numbers.
GUEST_ROUTINE(800CDBC4, 800CDC3C) {
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x800CDBCCu);
  g::wr16(kPanelsShown, 0);
  g::wr16(kNumberBCountdown, 0);
  g::charge(4);
  if (!blank_hide_set(0x800CDBF0u)) return;
  g::pc(0x800CDC30u);
  g::wr16(kNumberACountdown, 0);
  g::charge(1);
  fr.pop();
  g::ret();
}

// Bands: the band tile across the top and bottom four rows.
GUEST_ROUTINE(800CDC40, 800CDC90) {
  gx::frame fr(24, 20);
  g::pc(0x800CDC40u);
  g::charge(2);  // the frame and ra kept
  if (!fill(0x800CDC5Cu, 0, 0, kBandTile, 64, 4)) return;
  if (!fill(0x800CDC78u, 0, 26, kBandTile, 64, 4)) return;
  g::charge(3);  // ra back, v0 and the word before the return
  fr.pop();
  g::ret();
}

// Bands on (1) or off (anything else; a full gauge keeps them). The words
// of the steps are estimates (only the range is given): the frame and the
// flag's store 4, the test for 1 3, the band tile 1, the gauge's test 3, the
// full gauge's return 3, the blank tile 1, the two calls 14, the close 1 and
// the return 2; those named come to 32 words of the 39, the other 7 shared
// out over the steps by their words (the calls' and the return's pairs take
// none), so that a full gauge's early return charges only the shares of the
// steps it runs. The call sites stand where that layout puts them.
constexpr gx::step kBandSwitchSteps[] = {
    {.name = "entry", .words = 4},  // the frame and the flag's store
    {.name = "test_1", .words = 3},          {.name = "band", .words = 1},   {.name = "gauge_test", .words = 3},
    {.name = "full_return", .words = 1 + 2},                               // a word and its return's pair
    {.name = "blank", .words = 1},           {.name = "top", .words = 5},  // the call's five arguments
    {.name = "top_call", .fixed = 2},        {.name = "bottom", .words = 5}, {.name = "bottom_call", .fixed = 2},
    {.name = "close", .words = 1},           {.name = "return", .fixed = 2},
};
constexpr gx::layout kBandSwitch = gx::lay_out({.first = 0x800CF618u, .last = 0x800CF6B0u}, kBandSwitchSteps);

GUEST_ROUTINE(800CF618, 800CF6B0) {
  constexpr gx::laid<kBandSwitch> lay;
  gx::frame fr(24, 20);
  const u32 a0 = g::r(g::A0);
  g::wr16(kBandFlag, u16(a0));
  lay.run("entry");
  lay.run("test_1");
  u32 tile;
  if (s32(a0) == 1) {
    tile = kBandTile;
    lay.run("band");
    lay.skip("gauge_test", "blank");  // the gauge's test, the full gauge's return, the blank tile
  } else {
    lay.skip("band");
    lay.run("gauge_test");
    if (g::rds16(kGauge) == kGaugeFull) {
      lay.skip("blank", "return");  // the blank tile, the calls, the close and its return's pair
      lay.lead("full_return", 1);   // its share and its word; its return's pair is the call's
      fr.pop();
      g::ret();
      return;
    }
    lay.skip("full_return");
    tile = kBlankTile;
    lay.run("blank");
  }
  lay.lead("top");
  if (!fill(lay.at("top_call"), 0, 0, tile, 64, 6)) return;
  lay.lead("bottom");
  if (!fill(lay.at("bottom_call"), 0, 26, tile, 64, 4)) return;
  lay.run("close");
  fr.pop();
  g::ret();
}

// Per frame: the band models (fixed ones while the band flag is set, the
// two gauge models at the gauge's level) and one step of a running gauge
// change, which puts the bands up when a fill ends and takes the panels down
// when a drain starts from full. The words of the steps are estimates (only
// the range is given): the frame and the band flag's test 4, each model 10,
// the gauge's test 3, the level 5, the view value's pair 2 and its test 2,
// the rescale 9, the step's tests 5, the fill's step 5, the full gauge's
// mode test 4, each band's call 7 with the flag's clear 1, the full gauge's
// stores 3, the drain's tests 6, its step 5, the empty gauge's stores 2,
// the close 2; those named come to 129 words of the 155, and the estimates
// below hold the other 26 in proportion to their own (a fifth of each, the
// view value's pair, the empty gauge's stores and the close none; each model's share
// before its arguments, each band's before its call). The step addresses
// and call sites are placed by these words, from the entry on, the drain's
// after the fill's.
GUEST_ROUTINE(800CDC94, 800CDEFC) {
  constexpr int kModelShare = 2, kBandShare = 1;
  constexpr int kModel = 10 + kModelShare, kRescale = 9 + 2;
  constexpr int kLevel = (5 + 1) + 2 + (2 + 1) + kRescale + 2 * kModel;
  constexpr int kBands = (7 + kBandShare) + (7 + kBandShare) + (1 + 1);
  constexpr int kFullEnd = (4 + 1) + kBands + (3 + 1), kFill = (5 + 1) + kFullEnd;
  constexpr int kDrain = (6 + 1) + kBands + (5 + 1) + 2;
  gx::frame fr(48, 40);
  auto leave = [&] {
    g::charge(2);
    fr.pop();
    g::ret();
  };
  auto band_model = [&](u32 site, s32 y) {
    g::charge(kModelShare);
    return model(site, kBandModel, 0, y, -512, 0, 0, 0, 0x88);
  };
  auto band = [&](u32 site, s32 row, u32 tile, s32 width) {
    g::charge(kBandShare);
    return fill(site, 0, row, tile, width, 4);
  };
  g::pc(0x800CDC94u);
  g::charge(4 + 1);
  if (g::rds16(kBandFlag) != 0) {
    if (!band_model(0x800CDCD0u, 175)) return;
    if (!band_model(0x800CDD00u, -196)) return;
  } else {
    gx::skips(2 * kModel);  // the fixed bands
  }
  g::pc(0x800CDD08u);
  g::charge(3 + 1);
  const s32 gauge = g::rds16(kGauge);
  if (gauge != 0) {
    s32 h = 240 - gauge / 256;
    g::charge(5 + 1);
    if (!g::call(kViewValue, 0x800CDD30u)) return;
    g::charge(2 + 1);
    if (g::rs(g::V0) != 1440) {
      g::mult(u32(h), 752);
      h = s32(u32(h) * 752u) / 1000;
      g::charge(kRescale + 3);  // with the multiply's 3 cycles
    } else {
      gx::skips(kRescale);  // the rescale
    }
    h = s16(h);
    if (!band_model(0x800CDD98u, h)) return;
    if (!band_model(0x800CDDC8u, -h)) return;
  } else {
    gx::skips(kLevel);  // the gauge's bands
  }
  g::pc(0x800CDDD0u);
  g::charge(5 + 1);
  const s32 step = g::rds16(kGaugeStep);
  if (step == 0 || g::rds16(kPause) != 0) {
    gx::skips(kFill + kDrain);  // the gauge's step
    return leave();
  }
  if (step > 0) {
    gx::skips(kDrain);  // the drain
    const s16 now = s16(g::rd16(kGauge) + u16(step));
    g::wr16(kGauge, u16(now));
    g::charge(5 + 1);
    if (now >= kGaugeFull) {
      const u32 mode = g::rd32(kScreenMode);
      g::charge(4 + 1);
      if (mode == 2 || mode >= 9) {
        if (!band(0x800CDE2Cu, 0, kBandTile, 64)) return;
        if (!band(0x800CDE4Cu, 26, kBandTile, 64)) return;
        g::wr16(kPanelsShown, 0);
        g::charge(1 + 1);
      } else {
        gx::skips(kBands);  // the bands' calls
      }
      g::pc(0x800CDE5Cu);
      g::wr16(kGauge, kGaugeFull);
      g::wr16(kGaugeStep, 0);
      g::charge(3 + 1);
    } else {
      gx::skips(kFullEnd);  // the full gauge's end
    }
  } else {
    gx::skips(kFill);  // the fill
    g::charge(6 + 1);
    if (g::rds16(kGauge) == kGaugeFull && g::rds16(kBandFlag) == 0 && g::rd32(kScreenMode) == 2) {
      if (!band(0x800CDEA0u, 0, kBlankTile, 40)) return;
      if (!band(0x800CDEC0u, 26, kBlankTile, 40)) return;
      g::wr16(kPanelsShown, 0);
      g::charge(1 + 1);
    } else {
      gx::skips(kBands);  // the blanks' calls
    }
    g::pc(0x800CDED0u);
    const s16 now = s16(g::rd16(kGauge) + u16(step));
    g::wr16(kGauge, u16(now));
    g::charge(5 + 1);
    if (now < 0) {
      g::wr16(kGauge, 0);
      g::wr16(kGaugeStep, 0);
      g::charge(2);
    } else {
      gx::skips(2);  // the empty gauge's stores
    }
  }
  leave();
}

// Starts a gauge change of |n| frames: a fill for n > 0, a drain for n < 0.
// A count of 0 changes nothing (no division by 0).
GUEST_ROUTINE(800CF588, 800CF5EC) {
  // 26 words; the split between the steps is an estimate (only the range is
  // given): the gauge's load and the first test of n 4, a fill's test of
  // the gauge 3, a drain's test of n and of the gauge 2 each, the division
  // with its checks and the two stores 13 (its two breaks not run).
  g::pc(0x800CF588u);
  const s32 n = g::rs(g::A0);
  const s32 gauge = g::rds16(kGauge);
  g::charge(4);
  bool set = false;
  if (n > 0) {
    set = gauge < kGaugeFull;
    g::charge(3);
    gx::skips(2 + 2);  // a drain's tests
  } else {
    g::charge(2);
    if (n < 0) {
      set = gauge > 0;
      g::charge(2);
    } else {
      gx::skips(2);  // a drain's test of the gauge
    }
    gx::skips(3);  // a fill's test of the gauge
  }
  if (set) {
    g::pc(0x800CF5B4u);
    g::div(u32(kGaugeFull), u32(n));
    g::wr16(kGaugeStep, u16(kGaugeFull / n));
    g::wr16(kLowerKey, 0);
    g::charge(36 + 10);
    gx::skips(2);  // the division check's two breaks
  } else {
    gx::skips(13);  // the division and the stores
  }
  g::ret();
}

// Gauge predicate: 1 while filling or while non-empty and not draining.
// 10 words. Only the range is given: the words of each step are an
// estimate. Every path runs the step's load and its first test (4) and the
// return (2); a step not above 0 the second test (2); a step of 0 the
// gauge's load and test (2).
GUEST_ROUTINE(800CF5F0, 800CF614) {
  const s32 step = g::rds16(kGaugeStep);
  g::charge(4);
  u32 v = 0;
  if (step > 0) {
    v = 1;
    gx::skips(2 + 2);
  } else {
    g::charge(2);
    if (step == 0) {
      v = g::rds16(kGauge) != 0 ? 1 : 0;
      g::charge(2);
    } else {
      gx::skips(2);
    }
  }
  g::r(g::V0, v);
  g::ret();
}

// Number A: a value (99 at most) and a second word, shown for 50 frames.
// 12 words: a count of 100 or more runs the move of 99 that a smaller count
// leaves out (1 word, an estimate: only the range is given).
GUEST_ROUTINE(800CF428, 800CF454) {
  const s32 a0 = g::rs(g::A0);
  g::wr16(kNumberA, u16(a0 < 100 ? a0 : 99));
  g::wr32(kNumberA2, g::r(g::A1));
  g::wr16(kNumberACountdown, 50);
  g::charge(9);
  gx::step_if(a0 >= 100, 1);
  g::ret();
}

// Number B: a value shown for 60 frames.
GUEST_ROUTINE(800CF458, 800CF468) {
  g::wr16(kNumberB, u16(g::r(g::A0)));
  g::wr16(kNumberBCountdown, 60);
  gx::exit_stretch(0x800CF458u, 0x800CF468u);
  g::ret();
}

// Centre-panel selector; a negative one blanks the centre panel in the
// display's screen mode. 19 words, one call. Only the range is given: the
// words of each step are an estimate. Every path runs the frame, the
// selector's store and its sign test with the ra reload (7) and the return
// (2); a negative selector the screen mode's test (3); the blanking the
// fill's five arguments and its call (7).
GUEST_ROUTINE(800CF6B4, 800CF6F8) {
  gx::frame fr(24, 20);
  const s32 a0 = g::rs(g::A0);
  g::wr16(kSelector, u16(a0));
  g::charge(5);
  if (a0 < 0) {
    g::charge(3);
    if (g::rd32(kScreenMode) == 2) {
      if (!fill(0x800CF6E8u, 8, 10, kBlankTile, 24, 3)) return;
    } else {
      gx::skips(7);
    }
  } else {
    gx::skips(3 + 7);
  }
  g::charge(2);  // the ra reload and the frame's release, after the call
  fr.pop();
  g::ret();
}
