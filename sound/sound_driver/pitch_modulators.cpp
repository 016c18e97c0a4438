// Pitch modulators of a voice: the pitch envelope (points with a rate and a
// depth, loops and rate changes), portamento toward the note, and the LFO
// (table shapes, sawtooth and three random forms, with speed and depth
// moving toward targets), with the driver's second random generator.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;
namespace V = sd_vc;

// Each call advances one modulator by one step for the voice whose record ER5 points at. The
// envelope and the LFO leave signed offsets in that record, while portamento moves the record's
// pitch itself. Phases, positions and delays stay in the record between calls; only the random
// state in RAND_B is common to the voices. Paths that return early leave the previous offset
// standing.
void sd_family_pitch_modulators() {}

namespace {

inline u32 vrec() { return er(5) & 0xFFFFFF; }

// Moves the 8.8 value at `at` toward target x 256 by `step`; reaching or
// passing the target sets it.
void approach(u32 at, u8 target, u16 step) {
  op(3);
  const u16 v = rd16(at);
  const u8 hi = u8(v >> 8);
  br();
  // Only the whole part is compared, so a value already inside the target's unit keeps its
  // fraction. The wider sums keep a step past either end from wrapping before the clamp: 0x1380 +
  // 0x0100 toward 0x14 gives 0x1400.
  if (hi < target) {
    const u32 n = u32(v) + step;
    wr16(at, n >= u32(target) << 8 ? u16(target << 8) : u16(n));
  } else if (hi > target) {
    const s32 n = s32(v) - s32(step);
    wr16(at, n <= s32(target) << 8 ? u16(target << 8) : u16(n));
  }
}

}  // namespace

SUB_ROUTINE(sd_at::PITCH_ENVELOPE, 0x688C) {
  const u32 vr = vrec();
  op(3);
  br();
  if (rd8(vr + V::PITCH_ENV) == 0 && rd8(vr + V::PITCH_ENV_HI) == 0) co_return rts();
  op(3);
  const u32 ph = u32(rd8(vr + V::PENV_PHASE)) + rd8(vr + V::PENV_RATE);
  wr8(vr + V::PENV_PHASE, u8(ph));
  br();
  // A carry out of the phase means the point ahead was reached: it becomes PENV_CUR and the
  // position moves on. A command byte (0xF0 and up) is left for the loop below, with PENV_CUR
  // unchanged.
  if (ph > 0xFF) {
    op(3);
    const u16 pos = rd16(vr + V::PENV_POS);
    const u8 b = rd8(sd::rom(pos));
    br();
    if (b < 0xF0) {
      wr8(vr + V::PENV_CUR, b);
      wr16(vr + V::PENV_POS, u16(pos + 1));
    }
  }
  u16 value;
  for (;;) {
    op(3);
    const u16 pos = rd16(vr + V::PENV_POS);
    const u8 b = rd8(sd::rom(pos));
    const u8 cur = rd8(vr + V::PENV_CUR);
    br();
    if (b < 0xF0) {
      charge(24);
      // Linear interpolation from PENV_CUR to the point ahead, with the phase as the fraction:
      // 0x64 to 0x66 at phase 0x80 gives 0x6500.
      value = u16((u32(cur) << 8) + u32(s32(s16(u16(b - cur))) * s32(rd8(vr + V::PENV_PHASE))));
      break;
    }
    br();
    if (b == 0xFE) {
      op(2);
      wr16(vr + V::PENV_POS, rd16(vr + V::PENV_LOOP));
      co_await tick(0x6790);
      continue;
    }
    br();
    if (b == 0xFD) {
      op(4);
      wr8(vr + V::PENV_RATE, rd8(sd::rom(u16(pos + 1))));
      wr8(vr + V::PENV_DEPTH, rd8(sd::rom(u16(pos + 2))));
      wr16(vr + V::PENV_POS, u16(pos + 3));
      // The loop point is set just behind this command, so a later 0xFE repeats the points without
      // reloading rate and depth.
      wr16(vr + V::PENV_LOOP, u16(pos + 3));
      co_await tick(0x67A0);
      continue;
    }
    // Any other command ends the envelope at the current value.
    wr8(vr + V::PITCH_ENV, 0);
    wr8(vr + V::PITCH_ENV_HI, 0);
    value = u16(cur << 8);
    break;
  }
  wr16(vr + V::PENV_VALUE, value);
  op(2);
  const u8 depth = rd8(vr + V::PENV_DEPTH);
  br();
  if (depth != 0) {
    // 0x6400 is the neutral value. Half the distance from it is scaled by depth / 256; negative
    // results are complemented, so they lie one below the exact negation: at depth 0x80, 0x6500
    // gives 0x0040 and 0x6300 gives 0xFFBF.
    const u16 d = u16(value - 0x6400);
    const bool neg = d & 0x8000;
    u16 mag = neg ? u16(-d) : d;
    mag = u16((mag >> 1) | (mag & 0x8000));
    charge(14);
    u16 off = u16((u32(mag) * depth) >> 8);
    if (neg) off = u16(~off);
    wr16(vr + V::PENV_OFFSET, off);
  }
  co_return rts();
}

SUB_ROUTINE(sd_at::PORTAMENTO, 0x675C) {
  const u32 vr = vrec();
  op(3);
  const u16 t = u16(rd8(vr + V::NOTE) << 8 | rd8(vr + V::FINE));
  op(2);
  const u8 speed = rd8(vr + V::PORTAMENTO);
  br();
  if (speed == 0) {
    wr16(vr + V::PITCH, t);
    co_return rts();
  }
  op(2);
  const u16 cur = rd16(vr + V::PITCH);
  br();
  if (cur != t) {
    const u16 diff = u16(t - cur);
    const bool up = s16(diff) > 0;
    const u8 k = u8(diff >> 8);
    // The step grows with the whole units still to go, plus one, so the glide slows as it nears
    // the note. From 0x3C00 to 0x4000 at speed 0x10, m is 5 and the step 0x28; downward m is -5.
    const u16 m = up ? u16(u8(k + 1)) : u16(0xFF00 | u8(k - 1));
    charge(24);
    const u16 step = u16(s32(speed) * s32(s16(m)) >> 1);
    u16 next = u16(cur + step);
    br();
    if (up ? s16(u16(t - next)) <= 0 : s16(u16(t - next)) >= 0) next = t;
    wr16(vr + V::PITCH, next);
  }
  co_return rts();
}

// Hook entry: runs the voice's LFO routine.
SUB_ROUTINE(sd_at::LFO_ENTRY, 0x63A4) {
  op(3);
  const u16 target = rd16(vrec() + V::LFO_ROUTINE);
  const bool back = co_await call(target, 0x63A2);
  if (!back) co_return;
  co_return rts();
}

// Random generator B: R0L := the new state's high byte.
SUB_ROUTINE(sd_at::RANDOM_B, 0x65DA) {
  op(2);
  u16 s = sd::random_step(rd16(C::RAND_B));
  op(2);
  br();
  // Zero would reproduce itself forever in random_step, so it is replaced; state 0x8000 shifts to
  // zero and becomes 0x0100.
  if (s == 0) s = 0x0100;
  wr16(C::RAND_B, s);
  rl(0, u8(s >> 8));
  co_return rts();
}

SUB_ROUTINE(sd_at::LFO_RUN, 0x652C) {
  const u32 vr = vrec();
  op(2);
  const u8 delay = rd8(vr + V::LFO_DELAY);
  br();
  if (delay != 0) {
    wr8(vr + V::LFO_DELAY, u8(delay - 1));
    co_return rts();
  }
  op(2);
  approach(vr + V::LFO_SPEED, rd8(vr + V::LFO_SPEED_TARGET), rd16(vr + V::LFO_SPEED_STEP));
  op(2);
  approach(vr + V::LFO_DEPTH, rd8(vr + V::LFO_DEPTH_TARGET), rd16(vr + V::LFO_DEPTH_STEP));
  op(3);
  const u8 shape = rd8(vr + V::LFO_SHAPE);
  const u8 speed = rd8(vr + V::LFO_SPEED);
  u16 phase = rd16(vr + V::LFO_PHASE);
  u8 value;
  br();
  if (shape < 0x0C) {
    // A cycle is 512 phase units: 16 segments of 32, each a base byte followed by a slope byte
    // whose bit 7 means downward. Phase 0x50 is halfway through segment 2; slope 0x10 adds 16
    // there.
    const u32 k = (phase >> 5) & 0xF;
    const u32 at = sd_rom::LFO_SHAPES + 2 * (16 * u32(shape) + k);
    op(4);
    const u8 slope = rd8(at), base = rd8(at - 1);
    const u32 f = (phase & 0x1F) * 8u;
    charge(14);
    const u8 delta = u8((f * 2 * (slope & 0x7Fu)) >> 8);
    value = (slope & 0x80) ? u8(base - delta) : u8(base + delta);
    wr16(vr + V::LFO_PHASE, u16(phase + speed));
  } else if (shape == 0x0C) {
    value = u8((phase >> 8) + speed);
    wr16(vr + V::LFO_PHASE, u16(value << 8 | (phase & 0xFF)));
  } else if (shape == 0x0D) {
    // The phase word holds the random target in its high byte and the current position in its low
    // byte.
    u8 target = u8(phase >> 8), posn = u8(phase);
    br();
    if (target == posn) {
      if (!co_await call(sd_at::RANDOM_B, 0x6440)) co_return;
      wr16(vr + V::LFO_PHASE, u16(rl(0) << 8 | posn));
      co_return rts();
    }
    const s32 t = s8(target), p = s8(posn);
    const s32 next = t > p ? p + speed : p - speed;
    br();
    // On arrival only the target is redrawn; the position waits where it was for this call.
    if ((t > p && next >= t) || (t < p && next <= t)) {
      if (!co_await call(sd_at::RANDOM_B, 0x6460)) co_return;
      target = rl(0);
    } else {
      posn = u8(next);
    }
    wr16(vr + V::LFO_PHASE, u16(target << 8 | posn));
    value = posn;
  } else if (shape == 0x0E) {
    // Here speed is a hold time in calls: at speed 4, three calls keep the old offset and the
    // fourth draws a new value.
    const u8 count = u8((phase >> 8) + 1);
    br();
    if (count < speed) {
      wr16(vr + V::LFO_PHASE, u16(count << 8 | (phase & 0xFF)));
      co_return rts();
    }
    if (!co_await call(sd_at::RANDOM_B, 0x64A0)) co_return;
    value = rl(0);
    wr16(vr + V::LFO_PHASE, value);
  } else {
    const s32 count = s32(s8(u8(phase >> 8))) - 1;
    br();
    if (count >= 0) {
      wr16(vr + V::LFO_PHASE, u16(u8(count) << 8 | (phase & 0xFF)));
      co_return rts();
    }
    if (!co_await call(sd_at::RANDOM_B, 0x64D0)) co_return;
    charge(36);
    // The hold count must be taken before the second draw overwrites R0L. A count of 3 holds for
    // three calls; one of 0x80 or more reads as negative, so the next call draws again.
    const u8 restart = speed == 0 ? 0 : u8(rl(0) % speed);
    if (!co_await call(sd_at::RANDOM_B, 0x64E0)) co_return;
    value = rl(0);
    wr16(vr + V::LFO_PHASE, u16(restart << 8 | value));
  }
  // Output.
  op(2);
  const u8 depth = rd8(vr + V::LFO_DEPTH);
  charge(14);
  u16 off;
  if (!(value & 0x80)) {
    off = u16((u32(depth) * value) >> 2);
  } else {
    const u32 mag = u32(-s32(s8(value)));
    // The product stays below 0x8000, so setting the top three bits completes the sign extension
    // after the shift. Depth 0x40 gives 0x0100 for value 0x10 and 0xFEFF for 0xF0.
    off = u16((u16(~u16(depth * mag)) >> 2) | 0xE000);
  }
  wr16(vr + V::LFO_OFFSET, off);
  co_return rts();
}
