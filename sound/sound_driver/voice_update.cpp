// The per-tick update of an active voice: the end of a voice the chip has
// finished, the sample chain, the pitch variable, the four modulators, the
// frequency from the semitone table, the attenuation from the envelope, the
// note's volume and the slot's attenuation, and the output of the levels
// through the voice's pan routine (static, or from a variable).
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;
namespace V = sd_vc;

void sd_family_voice_update() {}

namespace {

inline u32 vrec() { return er(5) & 0xFFFFFF; }

// Writes the chip's volumes from four pan attenuations at `from` and the
// attenuation a.
void write_levels(u32 from, u8 a) {
  u8 lv[4];
  for (u32 i = 0; i < 4; ++i) {
    op(2);
    const u32 sum = u32(rd8(from + i)) + a;
    br();
    lv[i] = sum > 0xFF ? 0 : rd8(sd_rom::LEVELS + sum);
  }
  op(2);
  wr16(sd::chip_reg(sd_chip::VOL_FRONT), u16(lv[0] << 8 | lv[1]));
  op(2);
  wr16(sd::chip_reg(sd_chip::VOL_REAR), u16(lv[2] << 8 | lv[3]));
}

}  // namespace

// A routine with nothing to do (no LFO, no volume envelope).
SUB_ROUTINE(sd_at::NONE, sd_at::NONE) { co_return rts(); }

SUB_ROUTINE(sd_at::VOICE_UPDATE, 0x62E0) {
  const u32 vr = vrec();
  op(2);
  const u16 f = rd16(sd::chip_reg(sd_chip::FLAGS));
  br();
  if (!(f & 0x8000)) {
    br();
    if (f < 0x4000) {
      wr8(vr + V::ACTIVE, 0);
      co_return rts();
    }
  } else if (f & 0x0020) {
    if (!co_await sd::hook(HOOK_SAMPLE_CHAIN, 0x6170)) co_return;
  }
  op(2);
  const u8 pv = rd8(vr + V::PITCH_VAR);
  br();
  if (pv != 0) {
    op(3);
    const u16 w = rd16(sd::var_addr(pv));
    wr8(vr + V::FINE, u8(w));
    wr8(vr + V::NOTE, u8(w >> 8));
  }
  er(5, vr);
  if (!co_await sd::hook(HOOK_MOD_13, 0x61A0)) co_return;
  er(5, vr);
  if (!co_await sd::hook(HOOK_MOD_15, 0x61A8)) co_return;
  er(5, vr);
  if (!co_await sd::hook(HOOK_MOD_16, 0x61B0)) co_return;
  er(5, vr);
  if (!co_await sd::hook(HOOK_MOD_17, 0x61B8)) co_return;
  // Frequency.
  {
    op(10);
    const u16 s = u16(rd16(vr + V::PITCH) + rd16(vr + V::PENV_OFFSET) + rd16(vr + V::LFO_OFFSET) +
                      rd16(C::PITCH_OFFSET) + rd16(vr + V::PITCH_OFFSET));
    const u32 n = s >> 8, fr = s & 0xFF;
    op(4);
    const u16 t0 = rd16(sd_rom::FREQUENCIES + 2 * n);
    const u16 t1 = rd16(sd_rom::FREQUENCIES + 2 * n + 2);
    charge(14);
    const u16 freq = u16(t0 + ((u32(u16(t1 - t0)) * fr) >> 8));
    wr16(sd::chip_reg(sd_chip::FREQ), freq);
  }
  // Attenuation.
  op(4);
  u8 a = sd::sat8(u32(rd8(vr + V::ENV_ATT)) + rd8(vr + V::VOLUME));
  op(3);
  a = sd::sat8(u32(a) + rd8(sd::ram(rd16(vr + V::ATT_SOURCE))));
  rl(0, a);
  er(5, vr);
  co_await sd::hook_jump(HOOK_PAN_OUTPUT);
  co_return;
}

// Hook 14: the voice's pan routine with the attenuation in R0L.
SUB_ROUTINE(sd_at::PAN_OUTPUT, 0x689A) {
  op(3);
  co_await go(rd16(vrec() + V::PAN_ROUTINE));
  co_return;
}

// Static pan: the levels from the attenuations stored at the note start.
SUB_ROUTINE(sd_at::PAN_STATIC, 0x6394) {
  write_levels(vrec() + V::PAN_L, rl(0));
  co_return rts();
}

// Pan from a variable with law A: p = its high byte, q = its low byte.
SUB_ROUTINE(sd_at::PAN_VAR_A, 0x68DA) {
  const u32 vr = vrec();
  set16(C::WORK, rl(0));
  op(3);
  const u16 w = rd16(sd::ram(rd16(vr + V::PAN_VAR)));
  rl(0, u8(w >> 8));
  rh(0, u8(w));
  if (!co_await sd::hook(HOOK_PAN_LAW_A, 0x68B0)) co_return;
  op(2);
  write_levels(C::SCRATCH, u8(rd16(C::WORK)));
  co_return rts();
}

// Pan from a variable with law B: p = its low byte.
SUB_ROUTINE(sd_at::PAN_VAR_B, 0x6914) {
  const u32 vr = vrec();
  set16(C::WORK, rl(0));
  op(3);
  rl(0, u8(rd16(sd::ram(rd16(vr + V::PAN_VAR)))));
  if (!co_await sd::hook(HOOK_PAN_LAW_B, 0x68F0)) co_return;
  op(2);
  write_levels(C::SCRATCH, u8(rd16(C::WORK)));
  co_return rts();
}
