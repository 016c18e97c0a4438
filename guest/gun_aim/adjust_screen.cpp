// The gun adjustment screen: a shot at the centre target close enough to
// the stored reference becomes the working reference; a shot into the exit
// box, or the 30-second timer, closes the screen with a fade. A blinking
// prompt, two timer digits and cycled palette colours animate it.
#include "guest/gun_aim/gun_aim.h"

using namespace gun_aim;

namespace {

constexpr u32 kFrame = 48;
constexpr u32 kS0 = 24, kS1 = 28, kS2 = 32, kS3 = 36, kRa = 40;

// A tile block of the program's data: column, row, first entry, width, height.
[[nodiscard]] bool draw_block(u32 block, u32 site) {
  const u32 col = g::rd32(block), row = g::rd32(block + 4), entry = g::rd32(block + 8);
  const u32 w = g::rd32(block + 12), h = g::rd32(block + 16);
  g::charge(5);
  return call5(kTileBlock, site, col, row, entry, w, h);
}
// Its rectangle filled with the blank tile.
[[nodiscard]] bool blank_block(u32 block, u32 site) {
  const u32 col = g::rd32(block), row = g::rd32(block + 4);
  const u32 w = g::rd32(block + 12), h = g::rd32(block + 16);
  g::charge(4);
  return call5(kFillTile, site, col, row, kBlankTile, w, h);
}
[[nodiscard]] bool fill(u32 site, u32 col, u32 row, u32 w, u32 h) {
  return call5(kFillTile, site, col, row, kBlankTile, w, h);
}
[[nodiscard]] bool blank_timer(u32 site) { return fill(site, 32, 17, 6, 4); }
[[nodiscard]] bool blank_exit(u32 site) { return fill(site, 33, 8, 5, 5); }

bool paused() {
  g::charge(2);
  return g::rds16(kPause) != 0;
}

// Quotient of a division by a constant, truncated toward zero.
s32 quotient(s32 n, s32 d, int charge) {
  gx::host_divides(1);  // its 35 cycles beyond the instruction are in each caller's 36
  g::charge(charge);
  return n / d;
}

// Its magnitude: the negation (one word) runs only for a negative value.
s32 abs32(s32 v) {
  if (v < 0) {
    g::charge(1);
    return s32(0u - u32(v));
  }
  gx::skips(1);  // the negation
  return v;
}

// A quotient by 8, truncated toward zero: the shift, with the raise of a
// negative dividend (one word) run only for one.
s32 eighth(s32 n) {
  g::charge(4);
  if (n < 0) {
    g::charge(1);
    return s32(u32(n) + 7u) >> 3;
  }
  gx::skips(1);  // the raise
  return n >> 3;
}

// The words of the frame step's parts: a tile block drawn 12, blanked 11,
// a fixed rectangle blanked 7.
constexpr int kDraw = 5 + 7, kBlank = 4 + 7, kFill = 7;

}  // namespace

// Opens the screen.
GUEST_ROUTINE(80091A00, 80091AD8) {
  constexpr u32 kFrameA = 32, kS0A = 24, kRaA = 28;
  gx::frame fr(kFrameA, kRaA);
  fr.keep(g::S0, kS0A);
  const u32 setting = g::rd8(kScreenSetting);
  g::charge(5);
  if (!call1(kSetTextMode, 0x80091A18u, g::rd32(kAdjustModes + 4u * setting))) return;
  if (!call1(kBackdrop, 0x80091A24u, 0)) return;
  g::charge(2);
  if (!draw_block(kAdjustFixedA + kBlockSize * setting, 0x80091A5Cu)) return;
  g::charge(2);
  if (!draw_block(kAdjustFixedB + kBlockSize * setting, 0x80091A94u)) return;
  if (!call5(kTileBlock, 0x80091AB0u, 12, 9, kTargetEntry, 16, 12)) return;
  g::wr32(kAdjustPhase, 0);
  g::wr32(kAdjustFrame, 0);
  g::wr32(kAdjustTimer, u32(kAdjustFrames));
  g::charge(5);
  if (!g::call(kCopyRefs, 0x80091ACCu)) return;
  fr.restore(g::S0, kS0A);
  fr.pop();
  g::ret();
}

// One frame of the screen. v0 = frames left (0 or more), -1 once closed.
//
// The split of the 398 words between the steps is an estimate: the frame
// and the prompts 12; the timer 6 and its time-out 3 + 44; the phase's tests
// 5; phase 0 83, phase 1 86, the closing phase 18; the timer digits 35; the
// colour cycling 28, with the phase-0 set-up 10 and pass 21 or the other
// pass 7; the frame count 6, the answer 4, the reloads 7 and the return 2.
// The 21 words of the range that no step names are shared among the steps
// in proportion to their estimates and charged where each step begins (the
// time-out's after its test). No address inside the range is known: the
// calls' sites stand where the code laid them from these estimates.
constexpr int kHit = 6 + kBlank + 3 + 7;                  // the centre shot taken
constexpr int kShot = 22 + kHit;                          // a centre shot read
constexpr int kRecentre = kBlank + kFill + 2 + 2;         // switch 0x80
constexpr int kExitHit = kFill + kFill + kBlank + 3 + 4;  // the exit box hit
constexpr int kClosed = 2 + 2 + 2;                        // the page cleared, the fade stopped, -1
constexpr gx::step kAdjustSteps[] = {
    {.name = "frame", .words = 12},
    {.name = "timer", .words = 2 + 4},
    {.name = "timeout", .words = 3 + kFill + kFill + kBlank + kBlank + 4 + 4},
    {.name = "phase_tests", .words = 3 + 2},
    {.name = "phase0", .words = 4 + kBlank + kDraw + 3 + 4 + kShot},
    {.name = "phase1", .words = kDraw + 3 + kRecentre + 3 + 4 + 10 + kExitHit},
    {.name = "closing", .words = 3 + 2 + 4 + 3 + kClosed},
    {.name = "digits", .words = 9 + 7 + 5 + 7 + 7},
    {.name = "colours", .words = 5 + 4 * 5 + 3},
    {.name = "setup", .words = 5 + 5},
    {.name = "pass", .words = 4 + 7 + 3 + 4 + 3},
    {.name = "other_pass", .words = 4 + 3},
    {.name = "count", .words = 2 + 4},
    {.name = "answer", .words = 4},
    {.name = "reloads", .words = 7},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kAdjust = gx::lay_out({.first = 0x80091ADCu, .last = 0x80092110u}, kAdjustSteps);
GUEST_ROUTINE(80091ADC, 80092110) {
  constexpr gx::laid<kAdjust> lay;
  gx::frame fr(kFrame, kRa);
  fr.keep(g::S3, kS3);
  fr.keep(g::S2, kS2);
  fr.keep(g::S1, kS1);
  fr.keep(g::S0, kS0);
  const u32 setting = g::rd8(kScreenSetting);
  const u32 a = kAdjustPromptA + kBlockSize * setting;
  const u32 b = kAdjustPromptB + kBlockSize * setting;
  lay.run("frame");

  // The timer, and the time-out at exactly 0.
  if (!paused()) {
    g::wr32(kAdjustTimer, g::rd32(kAdjustTimer) - 1u);
    g::charge(4);
  } else {
    gx::skips(4);  // the timer's count
  }
  g::charge(3);
  if (g::rds32(kAdjustTimer) == 0) {
    lay.lead("timeout");
    if (!blank_timer(0x80091B54u)) return;
    if (!blank_exit(0x80091B70u)) return;
    if (!blank_block(a, 0x80091B9Cu)) return;
    if (!blank_block(b, 0x80091BC8u)) return;
    g::wr32(kAdjustPhase, 2);
    g::wr32(kAdjustFrame, 0);
    g::charge(4);
    if (!call2(kFadeUp, 0x80091BE8u, kCloseFade, 30)) return;
  } else {
    gx::skips(lay.with("timeout") - 3);  // the time-out
  }

  const s32 phase = g::rds32(kAdjustPhase);
  g::charge(phase == 0 ? 3 : 3 + 2);  // the load and the test for phase 0, then for phase 1
  if (phase == 0) {
    gx::skips(2 + lay.steps("phase1", "closing"));  // the test for phase 1 and the other phases
    // Shoot the centre: the prompt blinks, 16 frames shown, 16 hidden.
    lay.lead("phase0", 4);
    if (g::rd32(kAdjustFrame) & 0x10u) {
      gx::skips(kDraw);
      if (!blank_block(a, 0x80091C4Cu)) return;
    } else {
      gx::skips(kBlank);
      if (!draw_block(a, 0x80091C7Cu)) return;
    }
    if (!call1(kAimStep, 0x80091C88u, u32(-1))) return;
    const bool shot = g::r(g::V0) != 0;
    g::charge(shot ? 2 + 2 : 2);  // the shot's test, then the raw x's
    if (!shot) {
      gx::skips(2 + kShot);  // the raw x's test and the shot
    } else if (g::rd16(kRawGunX) < 2) {
      gx::skips(kShot);
    } else {
      const s32 ry = s32(g::rd16(kRawGunY) & 0x3FFFu);
      g::wr16(kRawGunY, u16(ry));
      const s32 dx = s32(g::rds16(kRawGunX)) - g::rds16(kRefXSetting);
      const s32 dy = 2 * ry - g::rds16(kRefYSetting);
      g::charge(20);
      const s32 ax = abs32(dx), ay = abs32(dy);
      if (6 * ax + 8 * ay < 768) {
        g::wr16(kRefX, g::rd16(kRawGunX));
        g::wr16(kRefY, u16(2 * ry));
        g::charge(6);
        if (!blank_block(a, 0x80091D34u)) return;
        g::wr32(kAdjustPhase, 1);
        g::wr32(kAdjustFrame, 0);
        g::charge(3);
        if (!call5(kTileBlock, 0x80091D5Cu, 33, 8, kExitEntry, 5, 5)) return;
      } else {
        gx::skips(kHit);
      }
    }
  } else if (phase == 1) {
    lay.skip_all({"phase0", "closing"});
    // Shoot the exit box; switch 0x80 re-centres.
    lay.lead("phase1");
    if (!draw_block(b, 0x80091DA0u)) return;
    g::charge(3);
    if (g::rd16(kSwitchNew) & 0x80u) {
      if (!blank_block(b, 0x80091DD8u)) return;
      if (!blank_exit(0x80091DF4u)) return;
      g::wr32(kAdjustPhase, 0);
      g::wr32(kAdjustFrame, 0);
      g::charge(2);
      if (!g::call(kCopyRefs, 0x80091E04u)) return;
    } else {
      gx::skips(kRecentre);
    }
    if (!call1(kAimStep, 0x80091E10u, u32(-2))) return;
    g::charge(4);
    if (g::r(g::V0) != 0) {
      const s32 x = g::rds32(kAimX), y = g::rds32(kAimY);
      // The two loads, then each bound's test (2 words) up to the first
      // that fails.
      const int tested = x < 536 ? 1 : x > 600 ? 2 : y < 136 ? 3 : 4;
      const bool inside = x >= 536 && x <= 600 && y >= 136 && y <= 200;
      g::charge(2 + 2 * tested);
      if (!inside) {
        gx::skips(2 * (4 - tested) + kExitHit);  // the bounds after it and the hit
      } else {
        if (!blank_timer(0x80091E64u)) return;
        if (!blank_exit(0x80091E80u)) return;
        if (!blank_block(b, 0x80091EACu)) return;
        g::wr32(kAdjustFrame, 0);
        g::wr32(kAdjustPhase, 2);
        g::charge(3);
        if (!call2(kFadeUp, 0x80091EC8u, kCloseFade, 30)) return;
      }
    } else {
      gx::skips(10 + kExitHit);  // the bounds and the hit
    }
  } else {
    lay.skip("phase0", "phase1");
    // Closing: the aim keeps being read; 39 unpaused frames, then closed.
    lay.lead("closing");
    if (!call1(kAimStep, 0x80091ED8u, 0)) return;
    if (!paused()) {
      g::wr32(kAdjustPhase, g::rd32(kAdjustPhase) + 1u);
      g::charge(4);
    } else {
      gx::skips(4);  // the phase's count
    }
    g::charge(3);
    if (g::rds32(kAdjustPhase) >= kClosedPhase) {
      lay.skip("digits", "answer");  // the digits, the colours, the frame count, the answer
      if (!g::call(kClearPage, 0x80091F04u)) return;
      if (!g::call(kFadeStop, 0x80091F0Cu)) return;
      g::r(g::V0, u32(-1));
      g::charge(2);
      fr.restore(g::S3, kS3);
      fr.restore(g::S2, kS2);
      fr.restore(g::S1, kS1);
      fr.restore(g::S0, kS0);
      g::charge(7);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kClosed);
  }

  // Timer digits: whole 10-second spans, then whole seconds.
  lay.lead("digits");
  const s32 tens = quotient(g::rds32(kAdjustTimer), 600, 36 + 8);
  if (!call5(kTileBlock, 0x80091F5Cu, 32, 17, kTimerDigit0 + 12u * u32(tens), 3, 4)) return;
  const s32 s = quotient(g::rds32(kAdjustTimer), 60, 36 + 4);
  const s32 u = s - 10 * quotient(s, 10, 36 + 6);
  if (!call5(kTileBlock, 0x80091FA8u, 35, 17, kTimerDigit0 + 12u * u32(u), 3, 4)) return;

  // Colour cycling.
  lay.lead("colours");
  const u32 f = u32(eighth(g::rds32(kAdjustFrame)));
  if (!call3(kPaletteRotate, 0x80091FD8u, 2, 5, f)) return;
  if (!call3(kPaletteRotate, 0x80091FECu, 6, 11, f)) return;
  if (!call3(kPaletteRotate, 0x80092000u, 18, 21, f)) return;
  if (!call3(kPaletteRotate, 0x80092014u, 22, 27, f)) return;
  g::charge(3);
  if (g::rds32(kAdjustPhase) == 0) {
    lay.skip("other_pass");  // the other phases' loop
    lay.lead("setup");
    const s32 f10 = quotient(g::rds32(kAdjustFrame), 10, 36 + 4);
    if (!call3(kPaletteRotate, 0x8009204Cu, 60, 61, u32(f10))) return;
    for (u32 i = 48; i <= 59; ++i) {
      const s32 step = quotient(g::rds32(kAdjustFrame), 6, 36 + 3);
      const s32 colour = 57 - (step - 10 * quotient(step, 10, 36 + 6));
      lay.lead("pass", 3);
      if (!call2(kColourToEntry, 0x80092098u, i, u32(colour))) return;
      gx::pass_end(i < 59, 3, lay.with("pass"));
    }
  } else {
    lay.skip("setup", "pass");  // phase 0's set-up and loop
    for (u32 i = 48; i <= 59; ++i) {
      if (!call2(kColourToEntry, 0x800920B4u, i, 51)) return;
      gx::pass_end(i < 59, 3, lay.with("other_pass"));
    }
  }

  if (!paused()) {
    g::wr32(kAdjustFrame, g::rd32(kAdjustFrame) + 1u);
    g::charge(4);
  } else {
    gx::skips(4);  // the frame's count
  }
  const s32 t = g::rds32(kAdjustTimer);
  g::r(g::V0, u32(t >= 0 ? t : 0));
  g::charge(4);
  fr.restore(g::S3, kS3);
  fr.restore(g::S2, kS2);
  fr.restore(g::S1, kS1);
  fr.restore(g::S0, kS0);
  g::charge(7);
  fr.pop();
  g::ret();
}
