// The statistics screen's timed part: the white flash with the model of the
// screen index, the countdown that shows the labels or closes the screen,
// the palette colour cycles, and the reset and leave routines.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {

// The flash: white up at count 1, white down at count 5, the index's model
// (or the backdrop on the final index) from count 6 on; the count moves on
// unless paused.
[[nodiscard]] bool flash_sequence() {
  g::pc(0x8009C3B0u);
  s32 s = g::rds32(kFlash);
  g::charge(4);
  if (s == 1) {
    if (!gx::call2(kFadeUp, 0x8009C3C8u, 0x00FFFFFFu, 5)) return false;
  } else if (s == 5) {
    if (!gx::call2(kFadeDown, 0x8009C3E8u, 0x00FFFFFFu, 40)) return false;
  }
  g::pc(0x8009C3F0u);
  s = g::rds32(kFlash);
  g::charge(3);
  if (s >= 6) {
    const s16 i = g::rds16(kIndex);
    g::charge(8);
    u32 model = 0;
    if (i == 2)
      model = 0xA04u;
    else if (i == 5)
      model = 0xA05u;
    else if (i == 7)
      model = 0xA06u;
    else if (i == 8)
      model = 0xA07u;
    if (model != 0) {
      const u32 sp = g::r(g::SP);
      g::wr32(sp + 16u, 0);
      g::wr32(sp + 20u, 0);
      g::wr32(sp + 24u, 0);
      g::wr32(sp + 28u, 0x4000u);
      g::charge(5);
      if (!gx::call4(kModelDrawPrefixed, 0x8009C47Cu, model, 0, 0x00FFB500u, 0x00FF0E40u)) return false;
    } else if (i == 9) {
      if (!g::call(kBackdrop, 0x8009C49Cu)) return false;
    }
  }
  g::pc(0x8009C4A4u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kFlash, g::rd32(kFlash) + 1u);
    g::charge(3);
  }
  return true;
}

// The labels' delay or the closing delay; false when the screen closed (or
// an unwind passes).
[[nodiscard]] bool countdown(bool* closed) {
  g::pc(0x8009C04Cu);
  s32 d = g::rds32(kCountdown);
  g::charge(3);
  if (d > 0) {
    --d;
    g::wr32(kCountdown, u32(d));
    g::charge(4);
    if (d == 0 && !g::call(kLabels, 0x8009C068u)) return false;
  } else if (d < 0) {
    ++d;
    g::wr32(kCountdown, u32(d));
    g::charge(5);
    if (d == 0) {
      const s32 i = g::rds16(kIndex);
      // The index mod 3, a signed division's remainder: a divide.
      gx::host_divides(1);
      g::charge(10 + 35);
      if (i % 3 != 2) {
        if (!gx::call3(kFallLimited, 0x8009C0C4u, 0, 20, 192)) return false;
      }
      if (!g::call(kClearPage, 0x8009C0CCu)) return false;
      if (!g::call(kHideStatus, 0x8009C0D4u)) return false;
      if (!gx::call1(kSetTextMode, 0x8009C0DCu, 2)) return false;
      *closed = true;
    }
  }
  return true;
}

[[nodiscard]] bool slot(u32 site, u32 n, u32 colour) { return gx::call2(kColourToEntry, site, n, colour); }
[[nodiscard]] bool rotate(u32 site, u32 first, u32 last, u32 by) {
  return gx::call3(kPaletteRotate, site, first, last, by);
}
s32 counter() {
  g::charge(2);
  return g::rds32(kAnimation);
}

// The colour cycles of the highlighted sides and the two that always run.
[[nodiscard]] bool cycles() {
  g::pc(0x8009C0F4u);
  g::charge(4);
  if (g::rds32(kAnimation) == 0) return true;
  g::charge(4);
  if (g::rd32(kFlags) & 1u) {
    // Each mod 10 a signed division's remainder: a divide (the divisions by
    // 8, 4 and 2 are shifts).
    gx::host_divides(4);
    g::charge(4 * 35);
    if (!slot(0x8009C128u, 202, u32(41 - (counter() / 8) % 10))) return false;
    if (!slot(0x8009C164u, 203, u32(41 - (counter() / 8 + 1) % 10))) return false;
    if (!slot(0x8009C19Cu, 219, u32(41 - (counter() / 8) % 10))) return false;
    if (!slot(0x8009C1D8u, 220, u32(41 - (counter() / 8 + 1) % 10))) return false;
    if (!rotate(0x8009C1F4u, 64, 76, u32(counter() / 4))) return false;
  }
  g::pc(0x8009C1FCu);
  g::charge(4);
  if (g::rd32(kFlags) & 2u) {
    gx::host_divides(2);
    g::charge(2 * 35);
    if (!slot(0x8009C230u, 184, u32(57 - (counter() / 8) % 10))) return false;
    if (!slot(0x8009C26Cu, 185, u32(57 - (counter() / 8 + 1) % 10))) return false;
    if (!rotate(0x8009C288u, 80, 92, u32(counter() / 4))) return false;
  }
  if (!rotate(0x8009C2ACu, 96, 108, u32(s32(0u - u32(counter())) / 4 + 8))) return false;
  if (!rotate(0x8009C2CCu, 112, 117, u32(s32(0u - u32(counter())) / 2))) return false;
  g::pc(0x8009C2D4u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kAnimation, g::rd32(kAnimation) + 1u);
    g::charge(3);
  }
  return true;
}

}  // namespace

// Reset: the screen closes on the third frame from now.
GUEST_ROUTINE(8009BF0C, 8009BF30) {
  g::pc(0x8009BF0Cu);
  g::wr16(kIndex, 0xFFFFu);
  g::wr32(kCountdown, u32(-3));
  g::wr32(kFlags, g::rd32(kFlags) & 3u);
  g::wr32(kFlash, 0);
  gx::exit_stretch(0x8009BF0Cu, 0x8009BF30u);
  g::ret();
}

// Leave: the state cleared at once, the screen fade stopped while the
// screen is up.
GUEST_ROUTINE(8009BF34, 8009BF80) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  g::pc(0x8009BF3Cu);
  g::wr32(kCountdown, 0);
  g::wr32(kFlags, g::rd32(kFlags) & 3u);
  g::wr32(kAnimation, 0);
  g::wr32(kFlash, 0);
  g::wr16(kIndex, 0xFFFFu);
  // The split between the frame, the stores and the test is an estimate:
  // the call's pair lies at 0x8009BF70, so 15 words come before it.
  g::charge(13);
  if (g::rd32(kScreenMode) == 3u) {
    if (!g::call(kFadeStop, 0x8009BF70u)) return;
  } else {
    gx::skips(2);  // the fade stop's call
  }
  g::pc(0x8009BF78u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// Once a frame: outside screen mode 3 only the flash of a qualifying index
// (run in mode 7, else just the backdrop); in mode 3 the flash, the
// countdown and the colour cycles.
GUEST_ROUTINE(8009BF84, 8009C5B8) {
  gx::frame fr(40, 32);
  g::pc(0x8009BF8Cu);
  // The frame and the mode's test (4), and 206 words more than the named
  // steps' own charges give, an estimate charged here.
  g::charge(4 + 206);
  if (g::rd32(kScreenMode) != 3u) {
    const s32 i = g::rds16(kIndex);
    g::charge(12);
    // The index mod 3 (a divide) is taken only below 7.
    if (i < 7) {
      gx::host_divides(1);
      g::charge(35);
    }
    if (i >= 7 || i % 3 == 2) {
      g::charge(3);
      if (g::rds32(kFlash) != 0) {
        g::charge(3);
        if (g::rd32(kScreenMode) != 7u) {
          if (!g::call(kBackdrop, 0x8009C004u)) return;
        } else {
          if (!flash_sequence()) return;
        }
      }
    }
  } else {
    g::charge(3);
    bool closed = false;
    if (g::rds32(kFlash) != 0 && !flash_sequence()) return;
    if (!countdown(&closed)) return;
    if (!closed && !cycles()) return;
  }
  g::pc(0x8009C5A8u);
  g::charge(3);
  fr.pop();
  g::ret();
}
