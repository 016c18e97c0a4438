// Track commands: single track bytes (with their side effects on the step
// length source, the attenuation pointer and the tempo ramp), step length and
// attenuation from variables, the tempo ramp and the tempo list, and the
// start of another slot's sequence under this slot's ownership.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;
namespace T = sd_trk;

void sd_family_track_commands() {}

namespace {

inline u32 trk() { return er(2) & 0xFFFFFF; }

// A slot's start request under the current slot's ownership.
void start_slot(u8 j, u16 number) {
  op(4);
  wr16(M::SLOT_STATUS + 2 * u32(j), u16((number & 0x7FF) | 0x4800));
  op(3);
  wr16(M::SLOT_OWNER + 2 * u32(j), rd16(C::STATUS_ADDR));
}

}  // namespace

// Field (bits 0-6 offset, bit 7 = the value is a variable number), value.
SUB_ROUTINE(sd_at::SET_TRACK_BYTE, 0x4988) {
  const u8 field = sd::seq_byte();
  u8 v = sd::seq_byte();
  br();
  if (field & 0x80) {
    op(2);
    v = rd8(sd::var_addr(v) + 1);
  }
  op(1);
  wr8(trk() + (field & 0x7F), v);
  co_return rts();
}

SUB_ROUTINE(sd_at::TRACK_TEMPO_STEP, 0x4A5E) {
  op(1);
  wr8(trk() + T::FROM_VAR, 0);
  co_await go(sd_at::SET_TRACK_BYTE);
  co_return;
}

SUB_ROUTINE(sd_at::TRACK_OWN_VOLUME, 0x4A6C) {
  const u32 tr = trk();
  op(2);
  wr16(tr + T::ATT_PTR, u16(tr + T::VOLUME));
  co_await go(sd_at::SET_TRACK_BYTE);
  co_return;
}

SUB_ROUTINE(sd_at::TRACK_STOP_RAMP, 0x4AC0) {
  op(2);
  wr8(trk() + T::RAMP, 0);
  wr8(trk() + T::MODE, 0);
  co_await go(sd_at::SET_TRACK_BYTE);
  co_return;
}

SUB_ROUTINE(sd_at::STEP_FROM_VAR, 0x4A9E) {
  const u8 n = sd::seq_byte();
  const u32 tr = trk();
  set8(tr + T::FROM_VAR, 0xFF);
  op(2);
  wr16(tr + T::VAR_PTR, u16(sd::var_addr(n) + 1));
  co_return rts();
}

SUB_ROUTINE(sd_at::ATT_FROM_VAR, 0x4AB4) {
  const u8 n = sd::seq_byte();
  op(2);
  wr16(trk() + T::ATT_PTR, u16(sd::var_addr(n) + 1));
  co_return rts();
}

SUB_ROUTINE(sd_at::TEMPO_RAMP, 0x4AE8) {
  const u8 tempo = sd::seq_byte();
  const u8 ramp = sd::seq_byte();
  const u32 tr = trk();
  wr8(tr + T::TEMPO, tempo);
  wr8(tr + T::FRACTION, 0);
  charge(28);
  wr8(tr + T::RAMP, u8((u32(ramp) * 0xA4 * 2) >> 8));
  wr8(tr + T::MODE, 0xFF);
  co_return rts();
}

SUB_ROUTINE(sd_at::TEMPO_LIST, 0x4B08) {
  const u8 n = sd::seq_byte();
  const u32 tr = trk();
  wr8(tr + T::MODE, n);
  op(2);
  wr16(tr + T::TEMPO_LIST, r(3));
  wr16(tr + T::TEMPO_POS, r(3));
  op(2);
  r(3, u16(r(3) + n));
  co_return rts();
}

SUB_ROUTINE(sd_at::START_SLOT, 0x4B66) {
  const u8 j = sd::seq_byte();
  const u16 number = sd::seq_word();
  start_slot(j, number);
  co_return rts();
}

SUB_ROUTINE(sd_at::START_SLOT_VAR, 0x4B2A) {
  const u8 j = sd::seq_byte();
  const u8 n = sd::seq_byte();
  op(2);
  start_slot(j, rd16(sd::var_addr(n)));
  co_return rts();
}
