// The aim reading: the light gun's raw position turned into a screen point
// with the working references and the y scales (or, with no reference
// stored, a test cursor moved by switches), and the timing of each shot: a
// one-frame flash, and the shot reported two frames later.
#include "guest/gun_aim/gun_aim.h"

using namespace gun_aim;

namespace {

constexpr u32 kFrame = 32;
constexpr u32 kRaSlot = 28, kS2Slot = 24, kS1Slot = 20, kS0Slot = 16;

// A raw reading is usable when x is not 0 and y is not 1.
bool usable(s32 rx, s32 ry) { return rx != 0 && ry != 1; }

// (v x m) / 100 with a 32-bit product, the quotient truncated toward zero.
s32 percent(s32 v, s32 m) {
  g::mult(u32(v), u32(m));
  const s32 p = s32(g::lo());
  g::div(u32(p), 100);
  g::charge(4 + 36 + 4);
  return s32(g::lo());
}

// The test cursor: the position before this frame's move, then one move of
// 6 pixels per axis from player 2's direction bits, clamped to the screen.
void cursor(u32 out_x, u32 out_y) {
  g::wr32(out_x, g::rd32(kCursorX));
  g::wr32(out_y, g::rd32(kCursorY));
  const u32 b = g::rd16(kP2Held);
  g::charge(9);
  // Each axis: the first move 6 words (with the jump past the second), the
  // second's test 2, the second move 6.
  if (b & 0x80) {
    s32 v = g::rds32(kCursorY) - kCursorStep;
    if (v < 0) v = 0;
    g::wr32(kCursorY, u32(v));
    g::charge(6);
    gx::skips(2 + 6);  // the second move's test and move
  } else if (b & 0x40) {
    s32 v = g::rds32(kCursorY) + kCursorStep;
    if (v > kCursorMaxY) v = kCursorMaxY;
    g::wr32(kCursorY, u32(v));
    g::charge(8);
    gx::skips(6);  // the first move
  } else {
    g::charge(2);
    gx::skips(6 + 6);  // both moves
  }
  g::charge(2);
  if (b & 0x20) {
    s32 v = g::rds32(kCursorX) - kCursorStep;
    if (v < 0) v = 0;
    g::wr32(kCursorX, u32(v));
    g::charge(6);
    gx::skips(2 + 6);  // the second move's test and move
  } else if (b & 0x10) {
    s32 v = g::rds32(kCursorX) + kCursorStep;
    if (v > kCursorMaxX) v = kCursorMaxX;
    g::wr32(kCursorX, u32(v));
    g::charge(8);
    gx::skips(6);  // the first move
  } else {
    g::charge(2);
    gx::skips(6 + 6);  // both moves
  }
}

// The gun: the reading converted with the working references and scales.
// False when it is unusable.
bool gun(u32 out_x, u32 out_y) {
  s32 rx = g::rds16(kRawGunX), ry = g::rds16(kRawGunY);
  g::charge(8);
  if (!usable(rx, ry)) {
    rx = g::rds16(kPrevRawX);
    ry = g::rds16(kPrevRawY);
    g::charge(8);
    if (!usable(rx, ry)) {
      gx::skips(40);  // the conversion
      return false;
    }
  } else {
    gx::skips(8);  // the previous reading
  }
  g::wr32(out_x, u32(rx - g::rds16(kRefX)));
  const s32 ref_y = g::rds16(kRefY);
  const s32 y = (ry & 0x8000) ? 2 * (ry & 0x3FFF) - ref_y : 2 * ry - ref_y + 1;
  g::wr32(out_y, u32(y));
  g::charge(14);

  g::wr32(out_x, u32(percent(g::rds32(out_x), 88) + 320));
  g::charge(4);
  const s32 yv = g::rds32(out_y);
  const s32 scale = yv >= 0 ? g::rds16(kScaleLower) : g::rds16(kScaleUpper);
  g::charge(6);
  const s32 sy = percent(yv, scale) + 240;
  g::wr32(out_y, u32(sy));
  g::charge(4);
  return sy <= kLowestUsableY;
}

}  // namespace

// Working references := the stored reference settings.
GUEST_ROUTINE(80090C70, 80090C84) {
  g::pc(0x80090C70u);
  g::wr16(kRefX, g::rd16(kRefXSetting));
  g::wr16(kRefY, g::rd16(kRefYSetting));
  g::charge(4);
  g::ret();
}

// a0, a1 = addresses of the x and y words; a2 = fire mode (0 none, 2 and
// more auto-fire, else a single shot). v0 = shot result.
//
// The split between the steps is an estimate: the frame 8; the shot
// completion's test 3 words, its two sides 4 and 2; the point's test 4, the
// cursor 41 (with the jump past the gun), the gun 56 and its unusable block
// 6; the start's tests 4, the auto-fire side 20, the side of mode 0 8, the
// single shot's 10; the copies and the end 12 and the return's pair. The 6
// words of the range that no step names are shared among the steps in
// proportion to their estimates and charged where each step begins, so that
// a path charges only the shares of the steps it runs. The flash calls stand
// where these words with their shares put them.
constexpr gx::step kAimSteps[] = {
    {.name = "frame", .words = 8},       {.name = "completion", .words = 3 + 4 + 2},
    {.name = "point_test", .words = 4},  {.name = "cursor", .words = 41},
    {.name = "gun", .words = 56},        {.name = "unusable", .words = 6},
    {.name = "start_tests", .words = 4}, {.name = "autofire", .words = 20},
    {.name = "mode_0", .words = 8},      {.name = "single", .words = 10},
    {.name = "end", .words = 12},        {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kReading = gx::lay_out({.first = 0x80090C88u, .last = 0x80090F6Cu}, kAimSteps);
GUEST_ROUTINE(80090C88, 80090F6C) {
  constexpr gx::laid<kReading> lay;
  gx::frame fr(kFrame, kRaSlot);
  fr.keep(g::S2, kS2Slot);
  fr.keep(g::S1, kS1Slot);
  fr.keep(g::S0, kS0Slot);
  const u32 out_x = g::r(g::A0), out_y = g::r(g::A1);
  const s32 fire = g::rs(g::A2);
  lay.run("frame");

  // Shot completion.
  const s32 c = g::rds32(kShotCountdown);
  u32 result;
  g::charge(3);
  if (c >= 2) {
    g::wr32(kShotCountdown, u32(c - 1));
    result = SHOT_NONE;
    g::charge(4);
    gx::skips(2);  // the other side
  } else {
    result = u32(c);
    g::wr32(kShotCountdown, 0);
    g::charge(2);
    gx::skips(4);  // the other side
  }

  // The point.
  g::charge(4);
  if (g::rds16(kRefXSetting) == 0) {
    lay.skip("gun", "unusable");  // the gun
    lay.lead("cursor");
    cursor(out_x, out_y);
    g::charge(2);
  } else {
    lay.skip("cursor");  // the cursor
    lay.lead("gun");
    if (!gun(out_x, out_y)) {
      g::wr32(out_y, 0xFFFFFFFFu);
      g::wr32(out_x, 0xFFFFFFFFu);
      if (result == SHOT_USABLE) result = SHOT_UNUSABLE;
      g::charge(6);
    } else {
      gx::skips(6);  // the unusable block
    }
  }

  // Shot start while none is pending.
  g::charge(4);
  if (g::rds32(kShotCountdown) != 0) lay.skip("autofire", "single");  // a shot pending: no start
  if (g::rds32(kShotCountdown) == 0) {
    if (fire >= 2) {
      gx::skips(8 + 10);  // the other sides
      const s32 p = g::rds32(kAutofirePhase);
      g::wr32(kAutofirePhase, u32(p + 1));
      lay.lead("autofire", 7);
      if ((p & 7) == 0) {
        gx::skips(2);  // the countdown's clearing
        g::wr32(kShotCountdown, 2);
        g::charge(1);
        if (!call4(kOverride, 0x80090ECCu, kFlashAuto, 0, 0, 0)) return;
        g::charge(2);
      } else {
        gx::skips(9);  // the flash
        g::wr32(kShotCountdown, 0);
        g::charge(2);
      }
      g::charge(2);  // the jump past the other sides
    } else if (fire == 0) {
      lay.skip_all({"autofire", "single"});  // the other sides
      g::wr32(kShotCountdown, 0);
      g::wr32(kAutofirePhase, 0);
      g::charge(8);
    } else {
      lay.skip("autofire", "mode_0");  // the other sides
      g::wr32(kShotCountdown, 2);
      g::charge(3);
      if (!call4(kOverride, 0x80090F28u, kFlashSingle, 0, 0, 0)) return;
      g::wr32(kAutofirePhase, 0);
      g::charge(1);
    }
  }

  g::wr32(kAimCopyX, g::rd32(out_x));
  g::wr32(kAimCopyY, g::rd32(out_y));
  g::r(g::V0, result);
  fr.restore(g::S2, kS2Slot);
  fr.restore(g::S1, kS1Slot);
  fr.restore(g::S0, kS0Slot);
  lay.run("end");
  fr.pop();
  g::ret();
}
