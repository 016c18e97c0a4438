// The volume envelope: segments that move the voice's attenuation toward a
// target by a rate per tick, a hold until the release, the end of the note,
// continuation into a following envelope, and the release that skips ahead
// to the segments after the hold when the note's release count runs out.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace V = sd_vc;

void sd_family_volume_envelope() {}

namespace {

inline u32 vrec() { return er(5) & 0xFFFFFF; }

// The note ends: key off and the voice no longer updated.
void end_note(u32 vr) {
  set16(sd::chip_reg(sd_chip::FLAGS), 0);
  set8(vr + V::ACTIVE, 0);
}

}  // namespace

// Hook entry: runs the voice's volume envelope routine.
SUB_ROUTINE(sd_at::VOL_ENV_ENTRY, 0x6D08) {
  op(3);
  const u16 target = rd16(vrec() + V::VOL_ROUTINE);
  const bool back = co_await call(target, 0x6D06);
  if (!back) co_return;
  co_return rts();
}

// Reads the next segment (also the start of an envelope).
SUB_ROUTINE(sd_at::VOL_ENV_SEGMENT, 0x6E58) {
  const u32 vr = vrec();
  for (;;) {
    op(2);
    u16 pos = rd16(vr + V::ENV_POS);
    const u8 b = rd8(sd::rom(pos));
    br();
    if (b == 0x00) {
      op(4);
      const u16 slot = u16(rd16(vr + V::ENV_SLOT) + 2 * u32(rd8(sd::rom(u16(pos + 1)))));
      wr16(vr + V::ENV_SLOT, slot);
      wr16(vr + V::ENV_POS, sd::rd16le(sd::rom(slot)));
      co_await tick(0x6DA0);
      continue;
    }
    br();
    if (b == 0xFE) {
      set16(vr + V::VOL_ROUTINE, u16(sd_at::VOL_ENV_HOLD));
      break;
    }
    br();
    if (b == 0xFF) {
      end_note(vr);
      break;
    }
    op(2);
    const u8 target = rd8(sd::rom(u16(pos + 1)));
    pos = u16(pos + 2);
    wr16(vr + V::ENV_POS, pos);
    wr8(vr + V::ENV_TARGET, target);
    op(2);
    const u8 now = rd8(vr + V::ENV_ATT);
    br();
    if (target == now) {
      co_await tick(0x6DC0);
      continue;
    }
    set16(vr + V::VOL_ROUTINE, target > now ? u16(sd_at::VOL_ENV_RISE) : u16(sd_at::VOL_ENV_FALL));
    op(3);
    wr16(vr + V::ENV_STEP, rd16(sd_rom::RATES + 2 * u32(b)));
    break;
  }
  co_return rts();
}

SUB_ROUTINE(sd_at::VOL_ENV_RISE, 0x6D2C) {
  const u32 vr = vrec();
  op(4);
  const u32 sum = u32(rd16(vr + V::ENV_ATT)) + rd16(vr + V::ENV_STEP);
  const u8 target = rd8(vr + V::ENV_TARGET);
  br();
  if (sum > 0xFFFF || ((sum >> 8) & 0xFF) >= target) {
    wr16(vr + V::ENV_ATT, u16(target << 8 | 0x80));
    co_await go(sd_at::VOL_ENV_SEGMENT);
    co_return;
  }
  wr16(vr + V::ENV_ATT, u16(sum));
  co_await go(sd_at::VOL_ENV_HOLD);
  co_return;
}

SUB_ROUTINE(sd_at::VOL_ENV_FALL, 0x6D48) {
  const u32 vr = vrec();
  op(4);
  const u16 att = rd16(vr + V::ENV_ATT), step = rd16(vr + V::ENV_STEP);
  const u8 target = rd8(vr + V::ENV_TARGET);
  const u16 diff = u16(att - step);
  br();
  if (step > att || (diff >> 8) <= target) {
    wr16(vr + V::ENV_ATT, u16(target << 8 | 0x80));
    co_await go(sd_at::VOL_ENV_SEGMENT);
    co_return;
  }
  wr16(vr + V::ENV_ATT, diff);
  co_await go(sd_at::VOL_ENV_HOLD);
  co_return;
}

// Hold, and the release check of a moving envelope: when the release count
// runs out, skip to the segment after the next hold.
SUB_ROUTINE(sd_at::VOL_ENV_HOLD, 0x6D92) {
  const u32 vr = vrec();
  op(2);
  const u8 c = rd8(vr + V::RELEASE_COUNT);
  br();
  if (c == 0) co_return rts();
  wr8(vr + V::RELEASE_COUNT, u8(c - 1));
  br();
  if (c != 1) co_return rts();
  op(2);
  u16 pos = rd16(vr + V::ENV_POS);
  for (;;) {
    op(1);
    const u8 b = rd8(sd::rom(pos));
    br();
    if (b == 0xFE) {
      op(3);
      wr16(vr + V::ENV_ATT, u16(rd8(vr + V::ENV_TARGET) << 8 | 0x80));
      wr16(vr + V::ENV_POS, u16(pos + 1));
      co_await go(sd_at::VOL_ENV_SEGMENT);
      co_return;
    }
    br();
    if (b == 0xFF) {
      end_note(vr);
      co_return rts();
    }
    pos = u16(pos + 2);
    co_await tick(0x6D70);
  }
}
