// The gun reference capture: a target picture around the screen centre;
// the raw reading of the shot at it becomes the stored gun reference (both
// y scales 98 percent), saved to backup RAM; then a cursor model follows the
// aim until a switch starts the capture again.
#include "guest/gun_aim/gun_aim.h"

using namespace gun_aim;

namespace {

constexpr u32 kTargetAttr = 0xD000;
constexpr u32 kCursorGrey = 0x00D0D0D0u;

// The capture screen of the routine starting at `base` (the two set-up
// routines share this code at the same offsets). Ends in the showing state.
// The split between the steps is an estimate: the kept registers 2 words,
// the calls' moves and pairs 21, the rows' set-up 2, a column's pass 11, a
// row's own words 3, the state's store and the reloads 5; and so are the
// calls' sites, each past its argument moves.
bool capture_screen(u32 base) {
  constexpr u32 kS0 = 16, kS1 = 20;
  const u32 sp = g::r(g::SP);
  gx::keep_at(sp, g::S1, kS1);
  gx::keep_at(sp, g::S0, kS0);
  g::charge(2);
  if (!g::call(kClearPage, base + 0x10u)) return false;
  if (!call1(kXScrollWord, base + 0x1Cu, 0)) return false;
  if (!call1(kYScrollWord, base + 0x28u, 0)) return false;
  if (!call1(kSetTextMode, base + 0x34u, 22)) return false;
  if (!call3(kPanelDraw, base + 0x48u, 3, 6, 29)) return false;
  if (!call3(kPanelDraw, base + 0x5Cu, 2, 23, 30)) return false;
  g::charge(2);
  constexpr int kColumnPass = 11, kRowOwn = 3;
  for (u32 r = 0; r < 8; ++r) {
    for (u32 c = 0; c < 10; ++c) {
      const u32 tile = u32(s32(g::rds16(kTargetPicture + 20u * r + 2u * c)));
      g::charge(2);
      if (!call4(kPutTile, base + 0x84u, 15u + c, 11u + r, tile, kTargetAttr)) return false;
      gx::pass_end(c + 1 < 10, 3, kColumnPass);
    }
    gx::pass_end(r + 1 < 8, kRowOwn, kRowOwn + kColumnPass);
  }
  g::wr16(kCaptureState, 1);
  g::r(g::S1, g::rd32(sp + kS1));
  g::r(g::S0, g::rd32(sp + kS0));
  g::charge(5);
  return true;
}

}  // namespace

// Draws the capture screen; capture state := showing.
GUEST_ROUTINE(80091214, 800912D4) {
  gx::frame fr(32, 24, gx::charged);
  if (!capture_screen(0x80091214u)) return;
  fr.pop();
  g::ret();
}

// One capture step; a0 = restart flag (non-zero: back to waiting for the
// reference shot, in the showing state only).
// The words of each block are an estimate, laid out as the code's addresses
// here have them: the frame and the state's test 6, the waiting state's
// block 27 (its calls 6, the result's test 2, the reading's tests 9, the
// capture 10), the showing state's 19, the end 4.
GUEST_ROUTINE(800912D8, 800913B4) {
  constexpr u32 kS0 = 32, kRa = 36;
  gx::frame fr(40, kRa, gx::charged);
  const u32 sp = fr.sp();
  fr.keep(g::S0, kS0);
  const u32 restart = g::r(g::A0);
  g::charge(3);
  if (g::rds16(kCaptureState) == 0) {
    gx::skips(19);  // the showing state's block
    if (!call1(kBackdrop, 0x800912F4u, 0)) return;
    if (!call1(kAimStep, 0x80091300u, u32(-1))) return;
    g::charge(2);
    if (g::r(g::V0) != 0) {
      const u32 y = g::rd16(kRawGunY) & 0x3FFFu;
      g::wr16(kRawGunY, u16(y));
      const u32 x = g::rd16(kRawGunX);
      g::charge(9);
      if (x >= 2) {
        g::wr16(kRefXSetting, u16(x));
        g::wr16(kRefYSetting, u16(2u * y));
        g::wr16(kScaleUpper, u16(kCaptureScale));
        g::wr16(kScaleLower, u16(kCaptureScale));
        g::charge(6);
        if (!g::call(kSaveSettings, 0x8009134Cu)) return;
        g::wr16(kCaptureState, 1);
        g::charge(2);
      } else {
        gx::skips(10);  // the capture
      }
    } else {
      gx::skips(9 + 10);  // the reading's tests, the capture
    }
  } else {
    gx::skips(27);  // the waiting state's block
    if (!call1(kBackdrop, 0x800912F4u, kCursorGrey)) return;
    if (!call1(kAimStep, 0x80091300u, 1)) return;
    const u32 x = g::rd32(kAimX), y = g::rd32(kAimY);
    g::wr32(sp + 16, 0);
    g::wr32(sp + 20, 0);
    g::wr32(sp + 24, 0);
    g::wr32(sp + 28, 96);
    g::charge(4);
    if (!call4(kModelDrawPrefixed, 0x80091328u, kCursorModel, x - 320u, 240u - y, u32(kMarkDepth))) return;
    g::charge(2);
    if (restart != 0) {
      g::wr16(kCaptureState, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the state's store
    }
  }
  fr.restore(g::S0, kS0);
  fr.pop();
  g::ret();
}

// The capture screen as the top-level mode 72.
GUEST_ROUTINE(800913B8, 80091480) {
  gx::frame fr(32, 24, gx::charged);
  if (!capture_screen(0x800913B8u)) return;
  g::wr32(kTopMode, u32(kCaptureMode));
  g::charge(2);
  fr.pop();
  g::ret();
}

// Per-frame routine of mode 72: the capture step (switch 0x80 restarts);
// player 1's button 0x100 leaves for mode 3.
GUEST_ROUTINE(80091484, 800914CC) {
  gx::frame fr(24, 16);
  g::charge(3);
  if (!call1(kCaptureStep, 0x80091494u, g::rd16(kSwitchNew) & 0x80u)) return;
  g::charge(3);
  if (g::rd16(kP1New) & 0x100u) {
    if (!call1(kXScrollWord, 0x800914ACu, 0)) return;
    if (!call1(kYScrollWord, 0x800914B8u, 0)) return;
    g::wr32(kTopMode, u32(kLeaveMode));
    g::charge(2);
  }
  fr.pop();
  g::ret();
}
