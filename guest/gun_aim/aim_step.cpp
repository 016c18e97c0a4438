// The aim step that the game's screens run once a frame: trigger edges
// latched from the switch word, the aim reading in the fire mode of the
// screen, the output pulse requested for each counted shot, the view ray
// and a short animated mark for each valid shot, and the marks drawn.
#include "guest/gun_aim/gun_aim.h"

namespace gun_aim {

void latch_switches() {
  const s32 h = g::rds16(kSwitchHeld);
  const u32 held = g::rd32(kAimInputHeld);
  g::wr32(kAimInputPressed, (u32(h) ^ held) & u32(h));
  g::wr32(kAimInputHeld, u32(h));
  g::charge(8);
}

// The search's pass is 6 words: the slot's test 3, the step to the next
// slot and the branch back 3; the found slot's stores 5 lie between them.
void start_mark(u32 x, u32 y) {
  g::wr16(kShotX, u16(x));
  g::wr16(kShotY, u16(y));
  g::charge(5);
  for (u32 i = 0; i < kMarkSlots; ++i) {
    const u32 m = mark(i);
    g::charge(3);
    if (g::rds16(m) <= 0) {
      g::wr16(m + 0, u16(kMarkFrames));
      g::wr16(m + 2, u16(x));
      g::wr16(m + 4, u16(y));
      g::charge(5);
      gx::skips(3);  // the found pass's step and branch back
      return;
    }
    if (i + 1 == kMarkSlots) gx::skips(5);  // every slot in use: no stores
    gx::pass_end(i + 1 < kMarkSlots, 3, 6);
  }
}

}  // namespace gun_aim

using namespace gun_aim;

namespace {

// Sets the output bit on or off through the sound flag word.
[[nodiscard]] bool output(u32 on, u32 site) { return call2(kSoundFlags, site, kOutputBit, on); }

}  // namespace

// Starts a shot mark at (a0, a1).
GUEST_ROUTINE(80090B14, 80090B58) {
  g::pc(0x80090B14u);
  start_mark(g::r(g::A0), g::r(g::A1));
  g::pc(0x80090B50u);
  g::ret();
}

// Draws the active shot marks with the model of their age, and ages them.
GUEST_ROUTINE(80090B5C, 80090C6C) {
  constexpr u32 kS0 = 32, kS1 = 36, kS2 = 40, kS3 = 44, kRa = 48;
  gx::frame fr(64, kRa, gx::charged);
  const u32 sp = fr.sp();
  fr.keep(g::S3, kS3);
  fr.keep(g::S2, kS2);
  fr.keep(g::S1, kS1);
  fr.keep(g::S0, kS0);
  g::charge(7);
  // A mark's pass: its test 3 words, the animation's choice 9, one pass of
  // the model search 8, the draw 16, the count 3, the branch back 3.
  constexpr int kMarkPass = 3 + 9 + 8 + 16 + 3 + 3;
  for (u32 i = 0; i < kMarkSlots; ++i) {
    const u32 m = mark(i);
    const s32 left = g::rds16(m);
    g::charge(3);
    if (left > 0) {
      const u32 rec = g::rd32(g::rd8(kSideSetting) == 0 ? kMarkAnimA : kMarkAnimB);
      const s32 age = kMarkFrames - left;
      g::charge(9);
      s32 model = 0;
      for (u32 p = rec + 2;; p += 4) {
        const s32 n = g::rds16(p);
        g::charge(3);
        if (n <= 0) {
          gx::skips(3 + 2);  // the age's test, the branch back
          break;
        }
        g::charge(3);
        if (age < g::rds16(p + 2)) {
          model = n;
          gx::skips(2);  // the branch back
          break;
        }
        gx::loop_pass(2, 8);
      }
      if (model > 0) {
        const s32 x = g::rds16(m + 2), y = g::rds16(m + 4);
        g::wr32(sp + 16, 0);
        g::wr32(sp + 20, 0);
        g::wr32(sp + 24, 0);
        g::wr32(sp + 28, 16);
        g::charge(10);
        if (!call4(kModelDrawPrefixed, 0x80090C14u, u32(model), u32(x - 320), u32(240 - y), u32(kMarkDepth))) return;
      } else {
        gx::skips(10 + 6);  // the draw
      }
      g::wr16(m, u16(g::rds16(m) - 1));
      g::charge(3);
    } else {
      gx::skips(9 + 8 + 16 + 3);  // the mark's draw and count
    }
    gx::pass_end(i + 1 < kMarkSlots, 3, kMarkPass);
  }
  fr.restore(g::S3, kS3);
  fr.restore(g::S2, kS2);
  fr.restore(g::S1, kS1);
  fr.restore(g::S0, kS0);
  g::charge(7);
  fr.pop();
  g::ret();
}

// Output pulse: a0 = request 1 or 2 (a counted shot), 3 (hold off further
// requests), anything else a step of the running pulse.
// The words of each block are an estimate, laid out as the code's addresses
// here have them: the tests 11 words with the frame, the hold-off block 7,
// the counted shot's 9, the step's 10 (its countdown's store 2 of them), the
// end 3.
GUEST_ROUTINE(80090F70, 8009100C) {
  gx::frame fr(24, 16, gx::charged);
  g::pc(0x80090F78u);
  s32 req = g::rs(g::A0);
  g::charge(9);
  if (g::rds16(kPulseCountdown) > 0) req = 0;
  if (req == 3) {
    g::pc(0x80090F9Cu);
    g::wr16(kPulseCountdown, 4);
    g::wr16(kPulseLevel, 4);
    g::charge(7);
    gx::skips(9 + 10);  // the counted shot's block, the step's
  } else if (req == 1 || req == 2) {
    g::pc(0x80090FB8u);
    g::wr16(kPulseCountdown, 4);
    g::wr16(kPulseLevel, 1);
    g::wr32(kShotCount, g::rd32(kShotCount) + 1u);
    g::charge(9);
    gx::skips(7 + 10);  // the hold-off block, the step's
  } else {
    gx::skips(7 + 9);  // the hold-off block, the counted shot's
    g::pc(0x80090FDCu);
    const u32 on = g::rds16(kPulseLevel) < g::rds16(kPulseCountdown) ? 1u : 0u;
    g::charge(1);
    if (!output(on, 0x80090FE8u)) return;
    g::pc(0x80090FF0u);
    const s32 n = g::rds16(kPulseCountdown);
    g::charge(3);
    if (n > 0) {
      g::wr16(kPulseCountdown, u16(n - 1));
      g::charge(2);
    } else {
      gx::skips(2);  // the countdown's store
    }
  }
  fr.pop();
  g::ret();
}

// The aim step: a0 = the screen's mode (0 aim only, 1-20 single shots,
// 21 and more auto-fire, -2 single shots with marks and no pulse, other
// negative modes also without marks). v0 = shot result.
GUEST_ROUTINE(80091010, 800911B4) {
  // The split between the steps is an estimate: the frame and the latch 13
  // words, the fire mode's tests 5 and each of its two forms 3, the read 9
  // with its result, the press and the mode's tests 6, the pulse requests'
  // blocks 10, 11 and 8 (each its test, its call and the jump past the
  // others), the result's test 2, the ray 6, the mark's test 3, the mark 18,
  // the marks' draw and the end 9.
  constexpr u32 kS0 = 16, kS1 = 20, kRa = 24;
  gx::frame fr(32, kRa);
  fr.keep(g::S1, kS1);
  fr.keep(g::S0, kS0);
  const s32 mode = g::rs(g::A0);
  g::charge(5);

  latch_switches();
  u32 fire = 0;
  g::charge(5);
  if (mode >= 21) {
    fire = (g::rd32(kAimInputHeld) >> 7) & 2;
    g::charge(3);
    gx::skips(3);  // the press's form
  } else if (mode != 0) {
    fire = (g::rd32(kAimInputPressed) >> 8) & 1;
    g::charge(3);
    gx::skips(3);  // the held form
  } else {
    gx::skips(6);  // both forms
  }
  if (!call4(kAimRead, 0x80091074u, kAimX, kAimY, fire, 0)) return;
  u32 r = g::r(g::V0);
  g::charge(3);
  if (mode == 0) r = 0;

  const bool press = (g::rd32(kAimInputPressed) & kTrigger) != 0;
  g::charge(6);
  // One request block (its test, then its call and the jump past the
  // others); the path passes over the other blocks, and over the call and
  // the jump when its test fails.
  const auto request = [&](bool on, int test, int jump, u32 req, u32 site) {
    g::charge(test);
    if (!on) {
      gx::skips(6 + jump);
      return true;
    }
    if (!call4(kPulseStep, site, req, 0, 0, 0)) return false;
    g::charge(jump);
    return true;
  };
  if (mode >= 1 && mode <= 20) {
    gx::skips(11 + 8);
    if (!request(press, 2, 2, 1, 0x800910B8u)) return;
  } else if (mode >= 21) {
    gx::skips(10 + 8);
    if (!request(r != 0 || press, 3, 2, 2, 0x800910BCu)) return;
  } else if (mode < 0) {
    gx::skips(10 + 11);
    if (!request(press, 2, 0, 3, 0x800910B8u)) return;
  } else {
    gx::skips(10 + 11 + 8);  // no request in mode 0
  }

  g::charge(2);
  if (r == SHOT_USABLE) {
    if (!call4(kViewRay, 0x800910E4u, g::rd32(kAimX), g::rd32(kAimY), kRayOrigin, kRayDirection)) return;
    g::charge(3);
    if (mode >= 0 || mode == -2) {
      start_mark(g::rd32(kAimX), g::rd32(kAimY));
      g::charge(2);
    } else {
      gx::skips(18);  // the mark
    }
  } else {
    gx::skips(6 + 3 + 18);  // the ray, the mark's test and the mark
  }
  if (!g::call(kMarksDraw, 0x80091134u)) return;
  g::r(g::V0, r);
  fr.restore(g::S1, kS1);
  fr.restore(g::S0, kS0);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Resets the aim step as a screen begins: latch, output off, marks cleared.
GUEST_ROUTINE(800911B8, 80091210) {
  gx::frame fr(24, 16);
  latch_switches();
  if (!output(0, 0x800911E4u)) return;
  g::wr16(kPulseCountdown, 0);
  g::charge(3);
  for (u32 i = kMarkSlots; i-- > 0;) {
    g::wr16(mark(i), 0);
    gx::pass_end(i != 0, 3, 3);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
