// The statistics screen's timed part: the white flash with the model of the
// screen index, the countdown that shows the labels or closes the screen,
// the palette colour cycles, and the reset and leave routines.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {

// The words of the animator's steps are estimates (only its range is
// given), each holding its share of the range's words that no step names;
// its calls stand where these words, laid out in the order below from the
// entry on, put them: the frame and the mode's test 11; outside mode 3 the
// index's tests 35, the flash's test 8 and the mode-7 test 8, the backdrop's
// call; in mode 3 the flash's test 8; the flash (its count's test 11, the
// white up and down, the count read again 8, the index's model 22, its
// stack arguments 14, the model's and the backdrop's calls, the pause's test
// 8 and the count 8); the countdown (its load 8, the label's count 11 and
// call, the close's count 14, the close 29 and its four calls); the colour
// cycles (the counter's test 11, each side's flag test 11, each read of the
// counter 6 before its slot's or rotation's call, the pause's test 8 and the
// count 8); the frame's end 8.
enum : int {
  kHead = 11,
  kIndexTests = 35,
  kFlashTest = 8,
  kModeSeven = 8,
  kModeThreeTest = 8,
  kFlashCount = 11,
  kFlashAgain = 8,
  kFlashModel = 22,
  kFlashArgs = 14,
  kPauseTest = 8,
  kCountUp = 8,
  kCountLoad = 8,
  kLabelCount = 11,
  kCloseCount = 14,
  kClose = 29,
  kCyclesTest = 11,
  kSideTest = 11,
  kCounterRead = 6,
  kLeave = 8,
};

// The flash: white up at count 1, white down at count 5, the index's model
// (or the backdrop on the final index) from count 6 on; the count moves on
// unless paused.
[[nodiscard]] bool flash_sequence() {
  s32 s = g::rds32(kFlash);
  g::charge(kFlashCount);
  if (s == 1) {
    if (!gx::call2(kFadeUp, 0x8009C0D8u, 0x00FFFFFFu, 5)) return false;
  } else if (s == 5) {
    if (!gx::call2(kFadeDown, 0x8009C0E8u, 0x00FFFFFFu, 40)) return false;
  }
  s = g::rds32(kFlash);
  g::charge(kFlashAgain);
  if (s >= 6) {
    const s16 i = g::rds16(kIndex);
    g::charge(kFlashModel);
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
      g::charge(kFlashArgs);
      if (!gx::call4(kModelDrawPrefixed, 0x8009C1B0u, model, 0, 0x00FFB500u, 0x00FF0E40u)) return false;
    } else if (i == 9) {
      if (!g::call(kBackdrop, 0x8009C1B8u)) return false;
    }
  }
  g::charge(kPauseTest);
  if (g::rds16(kPause) == 0) {
    g::wr32(kFlash, g::rd32(kFlash) + 1u);
    g::charge(kCountUp);
  }
  return true;
}

// The labels' delay or the closing delay; false when the screen closed (or
// an unwind passes).
[[nodiscard]] bool countdown(bool* closed) {
  s32 d = g::rds32(kCountdown);
  g::charge(kCountLoad);
  if (d > 0) {
    --d;
    g::wr32(kCountdown, u32(d));
    g::charge(kLabelCount);
    if (d == 0 && !g::call(kLabels, 0x8009C24Cu)) return false;
  } else if (d < 0) {
    ++d;
    g::wr32(kCountdown, u32(d));
    g::charge(kCloseCount);
    if (d == 0) {
      const s32 i = g::rds16(kIndex);
      // The index mod 3, a signed division's remainder: a divide, its 35
      // cycles beyond its word charged with it.
      gx::host_divides(1);
      g::charge(kClose + 35);
      if (i % 3 != 2) {
        if (!gx::call3(kFallLimited, 0x8009C30Cu, 0, 20, 192)) return false;
      }
      if (!g::call(kClearPage, 0x8009C314u)) return false;
      if (!g::call(kHideStatus, 0x8009C31Cu)) return false;
      if (!gx::call1(kSetTextMode, 0x8009C328u, 2)) return false;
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
  g::charge(kCounterRead);
  return g::rds32(kAnimation);
}

// The colour cycles of the highlighted sides and the two that always run.
[[nodiscard]] bool cycles() {
  g::charge(kCyclesTest);
  if (g::rds32(kAnimation) == 0) return true;
  g::charge(kSideTest);
  if (g::rd32(kFlags) & 1u) {
    // Each mod 10 a signed division's remainder: a divide (the divisions by
    // 8, 4 and 2 are shifts).
    gx::host_divides(4);
    g::charge(4 * 35);
    if (!slot(0x8009C3A8u, 202, u32(41 - (counter() / 8) % 10))) return false;
    if (!slot(0x8009C3D0u, 203, u32(41 - (counter() / 8 + 1) % 10))) return false;
    if (!slot(0x8009C3F8u, 219, u32(41 - (counter() / 8) % 10))) return false;
    if (!slot(0x8009C420u, 220, u32(41 - (counter() / 8 + 1) % 10))) return false;
    if (!rotate(0x8009C44Cu, 64, 76, u32(counter() / 4))) return false;
  }
  g::charge(kSideTest);
  if (g::rd32(kFlags) & 2u) {
    gx::host_divides(2);
    g::charge(2 * 35);
    if (!slot(0x8009C4A0u, 184, u32(57 - (counter() / 8) % 10))) return false;
    if (!slot(0x8009C4C8u, 185, u32(57 - (counter() / 8 + 1) % 10))) return false;
    if (!rotate(0x8009C4F4u, 80, 92, u32(counter() / 4))) return false;
  }
  if (!rotate(0x8009C520u, 96, 108, u32(s32(0u - u32(counter())) / 4 + 8))) return false;
  if (!rotate(0x8009C54Cu, 112, 117, u32(s32(0u - u32(counter())) / 2))) return false;
  g::charge(kPauseTest);
  if (g::rds16(kPause) == 0) {
    g::wr32(kAnimation, g::rd32(kAnimation) + 1u);
    g::charge(kCountUp);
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
  g::charge(kHead);
  if (g::rd32(kScreenMode) != 3u) {
    const s32 i = g::rds16(kIndex);
    g::charge(kIndexTests);
    // The index mod 3 (a divide, its 35 cycles beyond its word) is taken
    // only below 7.
    if (i < 7) {
      gx::host_divides(1);
      g::charge(35);
    }
    if (i >= 7 || i % 3 == 2) {
      g::charge(kFlashTest);
      if (g::rds32(kFlash) != 0) {
        g::charge(kModeSeven);
        if (g::rd32(kScreenMode) != 7u) {
          if (!g::call(kBackdrop, 0x8009C07Cu)) return;
        } else {
          if (!flash_sequence()) return;
        }
      }
    }
  } else {
    g::charge(kModeThreeTest);
    bool closed = false;
    if (g::rds32(kFlash) != 0 && !flash_sequence()) return;
    if (!countdown(&closed)) return;
    if (!closed && !cycles()) return;
  }
  g::charge(kLeave);
  fr.pop();
  g::ret();
}
