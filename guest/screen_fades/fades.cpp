// Screen fades: the picture mixed toward a colour through the K5M1 fade
// registers. Starters set up a fade toward or away from a colour over some
// frames (after a delay, or scaled to a strength limit); the per-frame
// controller advances it; a stop, a one-frame override and a timed flash.
#include "guest/screen_fades/screen_fades.h"

using namespace screen_fades;

namespace {

// The palette library's fade routine: colour word and strength.
[[nodiscard]] bool set_fade(u32 site, u32 colour, u32 strength) {
  return gx::call_args(kSetFade, site, 2, colour, strength);
}

enum class direction { falling, rising };
enum class extra { none, delay, limit };

// The starters' shared steps; `base` is the routine's first address. The
// frame count in a1 divides the full level (a zero count is reported by the
// division check and gives a step of 0). The split of each starter's range
// between the steps is an estimate (the description gives no addresses
// inside): the stores of the delay, colour and level 10 words (a falling
// fade's level one more, the full level's load), the division 3 and the
// check's break 1, the limit's store and the hold test 4, a delay kept in
// the frame across the call and stored after it 3, the clamp 6, the call's
// two moves, the frame's end 1.
void start(u32 base, direction dir, extra ex) {
  gx::frame fr(24, 16, gx::charged);
  const u32 colour = g::r(g::A0), frames = g::r(g::A1), a2 = g::r(g::A2);
  g::wr32(kDelay, 0);
  g::wr32(kColour, colour);
  const bool falling = dir == direction::falling;
  g::wr32(kLevel, falling ? u32(kFull) : 0u);
  g::charge(falling ? 11 : 10);
  if (ex == extra::delay) g::charge(1);  // a2 kept in the frame
  // The places follow from the steps' words: the division after the frame's
  // 2 and the stores, the fade's call after the division's 4, the limit's
  // clamp, the stores and the hold's test (4) and the call's two moves.
  const int stores = (falling ? 11 : 10) + (ex == extra::delay ? 1 : 0);
  const int clamp = ex == extra::limit ? 6 : 0;
  // The divide and the zero test's branch before the break, the quotient's
  // move after it.
  const s32 step = gx::div_checked(falling ? u32(-kFull) : u32(kFull), frames, base + 4u * u32(2 + stores), 37);
  if (frames != 0)
    gx::skips(1);  // the division check's break
  else
    g::charge(1);  // the break, which the trap reports
  g::charge(1);
  g::wr32(kStep, u32(step));
  s32 limit = 0;
  if (ex == extra::limit) {
    limit = s32(a2);
    if (limit < 0)
      limit = 0;
    else if (limit > 255)
      limit = 255;
    g::charge(clamp);
  }
  g::wr32(kLimit, u32(limit));
  g::charge(4);
  if (g::rd32(kHold) == 0) {
    const u32 strength = falling ? (ex == extra::limit ? u32(limit) : kFullStrength) : 0u;
    if (!set_fade(base + 4u * u32(12 + stores + clamp), g::rd32(kColour), strength)) return;
  } else {
    gx::skips(4);  // the call's two moves and its jal pair
  }
  if (ex == extra::delay) {
    g::wr32(kDelay, a2);
    g::charge(2);  // a2 reloaded from the frame and stored
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

}  // namespace

// The per-frame controller: counts the flash down, ends an override, then
// shows the held, off or flash state, waits out a delay, or moves the level
// by the step (unless paused) and writes the strength it gives.
GUEST_ROUTINE(800914D0, 800915FC) {
  gx::frame fr(24, 16);
  const s32 flash = g::rds32(kFlashFrames);
  g::charge(4);
  if (flash > 0) {
    g::wr32(kFlashFrames, u32(flash - 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the flash count's step
  }
  g::charge(3);
  if (g::rd32(kHold) != 0) {
    if (!set_fade(0x800914F8u, 0, 0)) return;
    g::wr32(kHold, 0);
    g::charge(1);
  } else {
    gx::skips(4 + 1);  // the override's end
  }
  // The words of the states after the level's test: the held, off or flash
  // state (21), the delay (5), the level's step and strength (29). The split
  // between the steps is an estimate.
  constexpr int kStateWords = 3 + 4 + 2 + 4 + 4 + 4, kDelayWords = 3 + 2, kStepWords = 3 + 4 + 5 + 3 + 10 + 4;
  const s32 level = g::rds32(kLevel);
  g::charge(4);
  if (u32(level) > u32(kFull)) {
    gx::skips(kDelayWords + kStepWords);  // the delay and the level's step
    g::charge(3);
    bool ok;
    if (g::rds32(kFlashFrames) > 0) {
      gx::skips(2 + 4 + 4 + 4);  // the off and held states
      ok = set_fade(0x80091524u, g::rd32(kFlashColour), kFullStrength);
    } else if (level < 0) {
      gx::skips(4 + 4 + 4);  // the flash and held states
      g::charge(2);
      ok = set_fade(0x80091538u, 0, 0);
    } else {
      gx::skips(4 + 4);  // the flash and off states' calls
      const s32 limit = g::rds32(kLimit);
      g::charge(2 + 4);
      ok = set_fade(0x80091550u, g::rd32(kColour), limit != 0 ? u32(limit) : kFullStrength);
    }
    if (!ok) return;
    g::charge(1);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kStateWords);  // the held, off and flash states
  const s32 delay = g::rds32(kDelay);
  g::charge(3);
  if (delay > 0) {
    g::wr32(kDelay, u32(delay - 1));
    g::charge(2);
    gx::skips(kStepWords + 1);  // the level's step and the end's reload
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(2);  // the delay's count
  s32 now = g::rds32(kLevel);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    now = s32(u32(now) + g::rd32(kStep));
    g::wr32(kLevel, u32(now));
    g::charge(4);
  } else {
    gx::skips(4);  // the level's step
  }
  s32 s = (now < 0 ? now + 15 : now) >> 4;
  g::charge(5);
  if (s >= 255)
    s = 255;
  else if (s < 0)
    s = 0;
  const s32 limit = g::rds32(kLimit);
  g::charge(3);
  if (limit != 0) {
    // The strength times the limit (a multiply), then divided by 255 (a
    // divide).
    s = s32(u32(s) * u32(limit)) / 255;
    gx::host_multiplies(1);
    gx::host_divides(1);
    g::charge(10 + 3 + 35);
  } else {
    gx::skips(10);  // the limit's scaling
  }
  if (!set_fade(0x800915E4u, g::rd32(kColour), u32(s))) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Falling fade: from full strength to none over a1 frames.
GUEST_ROUTINE(80091600, 80091670) { start(0x80091600u, direction::falling, extra::none); }

// Falling fade that starts moving after a2 frames.
GUEST_ROUTINE(80091674, 800916F0) { start(0x80091674u, direction::falling, extra::delay); }

// Rising fade: from none to full strength over a1 frames.
GUEST_ROUTINE(800916F4, 80091760) { start(0x800916F4u, direction::rising, extra::none); }

// Rising fade that starts moving after a2 frames.
GUEST_ROUTINE(80091764, 800917DC) { start(0x80091764u, direction::rising, extra::delay); }

// Falling fade scaled to the strength limit a2 (clamped to 0-255; 0 is none).
GUEST_ROUTINE(800917E0, 80091868) { start(0x800917E0u, direction::falling, extra::limit); }

// Rising fade scaled to the strength limit a2.
GUEST_ROUTINE(8009186C, 800918F0) { start(0x8009186Cu, direction::rising, extra::limit); }

// Stop: the fade off; the registers cleared unless an override holds them.
GUEST_ROUTINE(800918F4, 80091928) {
  gx::frame fr(24, 16, gx::charged);
  g::wr32(kDelay, 0);
  g::wr32(kLevel, 0xFFFFFFFFu);
  g::charge(5);
  if (g::rd32(kHold) == 0) {
    if (!set_fade(0x80091918u, kMode3, 0)) return;
  } else {
    // The call's two moves and its jal pair (the split between the test and
    // the moves an estimate: the description gives no addresses inside).
    gx::skips(4);
  }
  fr.pop();
  g::ret();
}

// Override: colour a0 at full strength in mode 3 for one frame; the starters
// keep off the registers until the controller's next run.
GUEST_ROUTINE(8009192C, 80091954) {
  gx::frame fr(24, 16, gx::charged);
  const u32 colour = g::r(g::A0);
  g::wr32(kHold, colour);
  g::charge(2);
  // 11 words: two of the argument moves before the jal, the third in its
  // delay slot (where each move sits is an estimate; the count is the range).
  if (!gx::call_args(kSetFade, 0x80091944u, 2, colour | kMode3, kFullStrength)) return;
  fr.pop();
  g::ret();
}

// Reset at start-up: no override, fade off, colour 0; the registers stay.
GUEST_ROUTINE(80091958, 8009196C) {
  g::pc(0x80091958u);
  g::wr32(kHold, 0);
  g::wr32(kLevel, 0xFFFFFFFFu);
  g::wr32(kColour, 0);
  g::charge(4);
  g::ret();
}

// A second copy of the falling fade, instruction for instruction.
GUEST_ROUTINE(80091970, 800919E0) { start(0x80091970u, direction::falling, extra::none); }

// Timed flash: colour a0 for a1 frames while no fade runs.
GUEST_ROUTINE(800919E4, 800919F0) {
  g::pc(0x800919E4u);
  g::wr32(kFlashColour, g::r(g::A0));
  g::wr32(kFlashFrames, g::r(g::A1));
  g::charge(2);
  g::ret();
}
