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

s32 abs32(s32 v) { return v < 0 ? s32(0u - u32(v)) : v; }

}  // namespace

// Opens the screen.
GUEST_ROUTINE(80091A00, 80091AD8) {
  constexpr u32 kFrameA = 32, kS0A = 24, kRaA = 28;
  gx::frame fr(kFrameA, kRaA);
  fr.keep(g::S0, kS0A);
  g::pc(0x80091A0Cu);
  const u32 setting = g::rd8(kScreenSetting);
  g::charge(5);
  if (!call1(kSetTextMode, 0x80091A24u, g::rd32(kAdjustModes + 4u * setting))) return;
  if (!call1(kBackdrop, 0x80091A2Cu, 0)) return;
  g::charge(2);
  if (!draw_block(kAdjustFixedA + kBlockSize * setting, 0x80091A5Cu)) return;
  g::charge(2);
  if (!draw_block(kAdjustFixedB + kBlockSize * setting, 0x80091A8Cu)) return;
  if (!call5(kTileBlock, 0x80091AA8u, 12, 9, kTargetEntry, 16, 12)) return;
  g::pc(0x80091AB0u);
  g::wr32(kAdjustPhase, 0);
  g::wr32(kAdjustFrame, 0);
  g::wr32(kAdjustTimer, u32(kAdjustFrames));
  g::charge(5);
  if (!g::call(kCopyRefs, 0x80091AC4u)) return;
  g::pc(0x80091ACCu);
  fr.restore(g::S0, kS0A);
  fr.pop();
  g::ret();
}

// One frame of the screen. v0 = frames left (0 or more), -1 once closed.
GUEST_ROUTINE(80091ADC, 80092110) {
  gx::frame fr(kFrame, kRa);
  fr.keep(g::S3, kS3);
  fr.keep(g::S2, kS2);
  fr.keep(g::S1, kS1);
  fr.keep(g::S0, kS0);
  g::pc(0x80091AF0u);
  const u32 setting = g::rd8(kScreenSetting);
  const u32 a = kAdjustPromptA + kBlockSize * setting;
  const u32 b = kAdjustPromptB + kBlockSize * setting;
  g::charge(12);

  // The timer, and the time-out at exactly 0.
  g::pc(0x80091B00u);
  if (!paused()) {
    g::wr32(kAdjustTimer, g::rd32(kAdjustTimer) - 1u);
    g::charge(4);
  }
  g::pc(0x80091B14u);
  g::charge(3);
  if (g::rds32(kAdjustTimer) == 0) {
    if (!blank_timer(0x80091B2Cu)) return;
    if (!blank_exit(0x80091B48u)) return;
    if (!blank_block(a, 0x80091B6Cu)) return;
    if (!blank_block(b, 0x80091B90u)) return;
    g::pc(0x80091B98u);
    g::wr32(kAdjustPhase, 2);
    g::wr32(kAdjustFrame, 0);
    g::charge(4);
    if (!call2(kFadeUp, 0x80091BA8u, kCloseFade, 30)) return;
  }

  g::pc(0x80091BB0u);
  const s32 phase = g::rds32(kAdjustPhase);
  g::charge(5);
  if (phase == 0) {
    // Shoot the centre: the prompt blinks, 16 frames shown, 16 hidden.
    g::pc(0x80091BC4u);
    g::charge(4);
    if (g::rd32(kAdjustFrame) & 0x10u) {
      if (!blank_block(a, 0x80091BE8u)) return;
    } else {
      if (!draw_block(a, 0x80091C0Cu)) return;
    }
    if (!call1(kAimStep, 0x80091C14u, u32(-1))) return;
    g::pc(0x80091C1Cu);
    g::charge(4);
    if (g::r(g::V0) != 0 && g::rd16(kRawGunX) >= 2) {
      g::pc(0x80091C34u);
      const s32 ry = s32(g::rd16(kRawGunY) & 0x3FFFu);
      g::wr16(kRawGunY, u16(ry));
      const s32 dx = s32(g::rds16(kRawGunX)) - g::rds16(kRefXSetting);
      const s32 dy = 2 * ry - g::rds16(kRefYSetting);
      g::charge(22);
      if (6 * abs32(dx) + 8 * abs32(dy) < 768) {
        g::pc(0x80091C90u);
        g::wr16(kRefX, g::rd16(kRawGunX));
        g::wr16(kRefY, u16(2 * ry));
        g::charge(6);
        if (!blank_block(a, 0x80091CB4u)) return;
        g::pc(0x80091CBCu);
        g::wr32(kAdjustPhase, 1);
        g::wr32(kAdjustFrame, 0);
        g::charge(3);
        if (!call5(kTileBlock, 0x80091CE0u, 33, 8, kExitEntry, 5, 5)) return;
      }
    }
  } else if (phase == 1) {
    // Shoot the exit box; switch 0x80 re-centres.
    if (!draw_block(b, 0x80091D08u)) return;
    g::pc(0x80091D10u);
    g::charge(3);
    if (g::rd16(kSwitchNew) & 0x80u) {
      if (!blank_block(b, 0x80091D34u)) return;
      if (!blank_exit(0x80091D50u)) return;
      g::pc(0x80091D58u);
      g::wr32(kAdjustPhase, 0);
      g::wr32(kAdjustFrame, 0);
      g::charge(2);
      if (!g::call(kCopyRefs, 0x80091D64u)) return;
    }
    if (!call1(kAimStep, 0x80091D6Cu, u32(-2))) return;
    g::pc(0x80091D74u);
    g::charge(4);
    if (g::r(g::V0) != 0) {
      const s32 x = g::rds32(kAimX), y = g::rds32(kAimY);
      g::charge(10);
      if (x >= 536 && x <= 600 && y >= 136 && y <= 200) {
        if (!blank_timer(0x80091DB8u)) return;
        if (!blank_exit(0x80091DD4u)) return;
        if (!blank_block(b, 0x80091DF8u)) return;
        g::pc(0x80091E00u);
        g::wr32(kAdjustFrame, 0);
        g::wr32(kAdjustPhase, 2);
        g::charge(3);
        if (!call2(kFadeUp, 0x80091E10u, kCloseFade, 30)) return;
      }
    }
  } else {
    // Closing: the aim keeps being read; 39 unpaused frames, then closed.
    if (!call1(kAimStep, 0x80091E24u, 0)) return;
    g::pc(0x80091E2Cu);
    if (!paused()) {
      g::wr32(kAdjustPhase, g::rd32(kAdjustPhase) + 1u);
      g::charge(4);
    }
    g::pc(0x80091E48u);
    g::charge(3);
    if (g::rds32(kAdjustPhase) >= kClosedPhase) {
      if (!g::call(kClearPage, 0x80091E54u)) return;
      if (!g::call(kFadeStop, 0x80091E5Cu)) return;
      g::pc(0x80091E64u);
      g::r(g::V0, u32(-1));
      g::charge(2);
      g::pc(0x800920ECu);
      fr.restore(g::S3, kS3);
      fr.restore(g::S2, kS2);
      fr.restore(g::S1, kS1);
      fr.restore(g::S0, kS0);
      g::charge(7);
      fr.pop();
      g::ret();
      return;
    }
  }

  // Timer digits: whole 10-second spans, then whole seconds.
  g::pc(0x80091E70u);
  const s32 tens = quotient(g::rds32(kAdjustTimer), 600, 36 + 8);
  if (!call5(kTileBlock, 0x80091EB0u, 32, 17, kTimerDigit0 + 12u * u32(tens), 3, 4)) return;
  g::pc(0x80091EB8u);
  const s32 s = quotient(g::rds32(kAdjustTimer), 60, 36 + 4);
  const s32 u = s - 10 * quotient(s, 10, 36 + 6);
  if (!call5(kTileBlock, 0x80091F30u, 35, 17, kTimerDigit0 + 12u * u32(u), 3, 4)) return;

  // Colour cycling.
  g::pc(0x80091F38u);
  const u32 f = u32(quotient(g::rds32(kAdjustFrame), 8, 5));
  if (!call3(kPaletteRotate, 0x80091F58u, 2, 5, f)) return;
  if (!call3(kPaletteRotate, 0x80091F6Cu, 6, 11, f)) return;
  if (!call3(kPaletteRotate, 0x80091F80u, 18, 21, f)) return;
  if (!call3(kPaletteRotate, 0x80091F94u, 22, 27, f)) return;
  g::pc(0x80091F9Cu);
  g::charge(3);
  if (g::rds32(kAdjustPhase) == 0) {
    g::pc(0x80091FA8u);
    const s32 f10 = quotient(g::rds32(kAdjustFrame), 10, 36 + 4);
    if (!call3(kPaletteRotate, 0x80091FC4u, 60, 61, u32(f10))) return;
    for (u32 i = 48; i <= 59; ++i) {
      g::pc(0x80091FD0u);
      const s32 step = quotient(g::rds32(kAdjustFrame), 6, 36 + 3);
      const s32 colour = 57 - (step - 10 * quotient(step, 10, 36 + 6));
      g::charge(3);
      if (!call2(kColourToEntry, 0x8009202Cu, i, u32(colour))) return;
      g::pc(0x80092034u);
      g::loop(3);
    }
  } else {
    for (u32 i = 48; i <= 59; ++i) {
      if (!call2(kColourToEntry, 0x80092070u, i, 51)) return;
      g::pc(0x80092078u);
      g::loop(3);
    }
  }

  g::pc(0x8009208Cu);
  if (!paused()) {
    g::wr32(kAdjustFrame, g::rd32(kAdjustFrame) + 1u);
    g::charge(4);
  }
  g::pc(0x800920B0u);
  const s32 t = g::rds32(kAdjustTimer);
  g::r(g::V0, u32(t >= 0 ? t : 0));
  g::charge(4);
  g::pc(0x800920ECu);
  fr.restore(g::S3, kS3);
  fr.restore(g::S2, kS2);
  fr.restore(g::S1, kS1);
  fr.restore(g::S0, kS0);
  g::charge(7);
  fr.pop();
  g::ret();
}
