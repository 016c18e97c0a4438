// Pan envelopes: the voice's pan position moves over time from a script in
// the sound ROM, one position round the four outputs (law B) or a left-right
// and a front-rear position together (law A), in segments with a rate and
// targets, with a delay, loops, chaining into the next envelope, and an end
// that returns to the static levels. The first position lives in +0x66, the
// second (or, for one position, the distance still to go) in +0x68, 8.8.
#include <cstdlib>

#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;
namespace V = sd_vc;

void sd_family_pan_envelopes() {}

namespace {

inline u32 vrec() { return er(5) & 0xFFFFFF; }
inline u16 rate(u8 b) { return rd16(sd_rom::RATES + 2 * u32(b)); }

// Writes the levels from the pan law's result in 0xFFFDD0-0xFFFDD3 and the
// attenuation kept in 0xFFFDDC.
void write_levels() {
  op(2);
  const u8 a = u8(rd16(C::WORK));
  u8 lv[4];
  for (u32 i = 0; i < 4; ++i) {
    op(2);
    const u32 sum = u32(rd8(C::SCRATCH + i)) + a;
    lv[i] = sum > 0xFF ? 0 : rd8(sd_rom::LEVELS + sum);
  }
  op(2);
  wr16(sd::chip_reg(sd_chip::VOL_FRONT), u16(lv[0] << 8 | lv[1]));
  op(2);
  wr16(sd::chip_reg(sd_chip::VOL_REAR), u16(lv[2] << 8 | lv[3]));
}

// Reads on in a one-position envelope; false when it ended (the static
// levels were taken over).
task read_one(u32 vr, bool* ended) {
  *ended = false;
  for (;;) {
    op(2);
    u16 pos = rd16(vr + V::PANENV_READ);
    const u8 r = rd8(sd::rom(pos));
    br();
    if (r == 0x80) {
      set16(vr + V::PAN_ROUTINE, u16(sd_at::PAN_STATIC));
      *ended = true;
      co_return;
    }
    if (r == 0x81) {
      wr16(vr + V::PANENV_LOOP, u16(pos + 3));
      wr16(vr + V::PANENV_READ, u16(pos + 1));
    } else if (r == 0x82) {
      op(2);
      wr16(vr + V::PANENV_READ, rd16(vr + V::PANENV_LOOP));
    } else if (r == 0x83) {
      // Chain: the next note uses the next envelope.
      op(4);
      wr8(vr + V::PAN, u8(rd8(vr + V::PAN) + 1));
      const u32 src = sd::ram(rd16(vr + V::SOURCE));
      wr8(src + sd_ch::PAN, u8(rd8(src + sd_ch::PAN) + 1));
      const u8 d = rd8(sd::rom(u16(pos + 1)));
      const u8 s = rd8(sd::rom(u16(pos + 2)));
      wr16(vr + V::PANENV_POS1, u16(s << 8));
      wr16(vr + V::PANENV_READ, u16(pos + 3));
      if (d != 0xFF) {
        wr8(vr + V::PANENV_DELAY, d == 0 ? 1 : d);
        co_return;
      }
    } else if (r == 0x84) {
      op(3);
      const u8 s = rd8(sd::rom(u16(rd16(vr + V::PANENV_LOOP) - 1)));
      wr16(vr + V::PANENV_POS1, u16(s << 8));
      wr16(vr + V::PANENV_READ, u16(pos + 1));
    } else {
      // A segment: rate, then the target; below 0x80 upward.
      const bool up = r < 0x80;
      const u16 step = rate(up ? r : u8(256 - r));
      const u8 target = rd8(sd::rom(u16(pos + 1)));
      op(3);
      const u8 from = rd8(vr + V::PANENV_POS1);
      const u8 way = up ? u8(target - from) : u8(from - target);
      wr16(vr + V::PANENV_STEP1, step);
      wr8(vr + V::PANENV_TARGET1, target);
      wr8(vr + V::PANENV_DIR, up ? 0 : 1);
      wr16(vr + V::PANENV_POS2, u16(way << 8));
      wr16(vr + V::PANENV_READ, u16(pos + 2));
      co_return;
    }
    co_await tick(0x6940);
  }
}

// Reads on in a two-position envelope.
task read_two(u32 vr, bool* ended) {
  *ended = false;
  for (;;) {
    op(2);
    const u16 pos = rd16(vr + V::PANENV_READ);
    const u8 r = rd8(sd::rom(pos));
    br();
    if (r == 0x80) {
      set16(vr + V::PAN_ROUTINE, u16(sd_at::PAN_STATIC));
      *ended = true;
      co_return;
    }
    if (r == 0x81) {
      wr16(vr + V::PANENV_LOOP, u16(pos + 4));
      wr16(vr + V::PANENV_READ, u16(pos + 1));
    } else if (r == 0x82) {
      op(2);
      wr16(vr + V::PANENV_READ, rd16(vr + V::PANENV_LOOP));
    } else {
      // Every other byte (0x83 and 0x84 too) starts a segment.
      const u16 step = rate(r < 0x80 ? r : u8(256 - r));
      op(3);
      const u8 t1 = rd8(sd::rom(u16(pos + 1)));
      const u8 t2 = rd8(sd::rom(u16(pos + 2)));
      const s32 p1 = s8(rd8(vr + V::PANENV_POS1)), p2 = s8(rd8(vr + V::PANENV_POS2));
      const u32 d1 = u32(std::abs(s32(s8(t1)) - p1)), d2 = u32(std::abs(s32(s8(t2)) - p2));
      // The position with the longer way moves by the step; the other by
      // ((step x 256) / d2) x d1 / 256 (a zero divisor leaves the dividend).
      const u32 dividend = u32(step) << 8;
      charge(14 + 14);
      const u16 q = d2 == 0 ? u16(dividend) : u16(dividend / d2);
      const u16 other = u16((u32(q) * d1) >> 8);
      const bool second = d2 >= d1;
      wr16(vr + V::PANENV_STEP1, second ? other : step);
      wr16(vr + V::PANENV_STEP2, second ? step : other);
      wr8(vr + V::PANENV_TARGET1, t1);
      wr8(vr + V::PANENV_TARGET2, t2);
      wr8(vr + V::PANENV_DIR, second ? 1 : 0);
      wr16(vr + V::PANENV_READ, u16(pos + 3));
      co_return;
    }
    co_await tick(0x6A90);
  }
}

// Moves a signed 8.8 position toward its target; true when it got there or
// beyond.
bool move_toward(u32 at, u8 target, u16 step) {
  op(3);
  const s32 v = s16(rd16(at));
  const s32 t = s32(s8(target)) * 256;
  if (v == t) return true;
  const s32 next = v < t ? v + step : v - step;
  const bool arrived = v < t ? next >= t : next <= t;
  wr16(at, u16(next));
  return arrived;
}

}  // namespace

// One position, law B.
SUB_ROUTINE(sd_at::PAN_ENV_ONE, 0x6A60) {
  const u32 vr = vrec();
  set16(C::WORK, rl(0));
  op(2);
  const u8 delay = rd8(vr + V::PANENV_DELAY);
  bool read = false;
  br();
  if (delay != 0) {
    wr8(vr + V::PANENV_DELAY, u8(delay - 1));
    read = delay == 1;
  } else {
    // Move; the distance still to go decides the arrival.
    op(4);
    const u16 step = rd16(vr + V::PANENV_STEP1);
    const u16 left = rd16(vr + V::PANENV_POS2);
    const u16 pos = rd16(vr + V::PANENV_POS1);
    const bool up = rd8(vr + V::PANENV_DIR) == 0;
    br();
    if (step >= left) {
      wr16(vr + V::PANENV_POS1, u16(rd8(vr + V::PANENV_TARGET1) << 8 | (pos & 0xFF)));
      wr16(vr + V::PANENV_POS2, 0x8000 | (left & 0xFF));
      read = true;
    } else {
      wr16(vr + V::PANENV_POS1, up ? u16(pos + step) : u16(pos - step));
      wr16(vr + V::PANENV_POS2, u16(left - step));
    }
  }
  if (read) {
    bool ended = false;
    co_await sd::part(read_one(vr, &ended));
    if (ended) {
      op(2);
      rl(0, u8(rd16(C::WORK)));
      co_await go(sd_at::PAN_STATIC);
      co_return;
    }
  }
  op(2);
  rl(0, rd8(vr + V::PANENV_POS1));
  if (!co_await sd::hook(HOOK_PAN_LAW_B, 0x6A40)) co_return;
  write_levels();
  co_return rts();
}

// Two positions, law A.
SUB_ROUTINE(sd_at::PAN_ENV_TWO, 0x6CFA) {
  const u32 vr = vrec();
  set16(C::WORK, rl(0));
  op(2);
  const u8 delay = rd8(vr + V::PANENV_DELAY);
  bool read = false;
  br();
  if (delay != 0) {
    wr8(vr + V::PANENV_DELAY, u8(delay - 1));
    read = delay == 1;
  } else {
    op(4);
    const bool second = rd8(vr + V::PANENV_DIR) != 0;
    const bool a1 = move_toward(vr + V::PANENV_POS1, rd8(vr + V::PANENV_TARGET1), rd16(vr + V::PANENV_STEP1));
    const bool a2 = move_toward(vr + V::PANENV_POS2, rd8(vr + V::PANENV_TARGET2), rd16(vr + V::PANENV_STEP2));
    br();
    if (second ? a2 : a1) {
      // The governing position got there: both take their targets.
      op(6);
      const u16 p1 = rd16(vr + V::PANENV_POS1), p2 = rd16(vr + V::PANENV_POS2);
      wr16(vr + V::PANENV_POS1, u16(rd8(vr + V::PANENV_TARGET1) << 8 | (p1 & 0xFF)));
      wr16(vr + V::PANENV_POS2, u16(rd8(vr + V::PANENV_TARGET2) << 8 | (p2 & 0xFF)));
      read = true;
    }
  }
  if (read) {
    bool ended = false;
    co_await sd::part(read_two(vr, &ended));
    if (ended) {
      op(2);
      rl(0, u8(rd16(C::WORK)));
      co_await go(sd_at::PAN_STATIC);
      co_return;
    }
  }
  op(3);
  rl(0, rd8(vr + V::PANENV_POS1));
  rh(0, rd8(vr + V::PANENV_POS2));
  if (!co_await sd::hook(HOOK_PAN_LAW_A, 0x6CD0)) co_return;
  write_levels();
  co_return rts();
}
