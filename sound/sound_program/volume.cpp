// The electronic volume chip on the clocked serial channel 1: defaults, the
// levels computed from the main CPU's levels, trims and scale factors, the
// send of seven address and value pairs (values bit-reversed, latched by
// port 8 bit 0), the trims against the A/D readings, and the mute output.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_volume() {}

namespace {

// A level byte scaled by a factor below 0x100 (0x100 and up: unscaled).
u8 scaled(u32 v, u16 scale) {
  op(2);
  br();
  if (scale < 0x100) {
    charge(14 + 4);
    v = (v * (scale & 0xFF)) >> 8;
  }
  return u8(v);
}

// Waits until channel 1 can take a byte, then sends it.
#define VOL_PUT(value, pc)                 \
  for (;;) {                               \
    const bool empty_ = btst(RG::SSR1, 7); \
    br();                                  \
    if (empty_) break;                     \
    co_await idle(pc, 10);                 \
  }                                        \
  op(1);                                   \
  wr8(RG::TDR1, value);                    \
  bclr(RG::SSR1, 7)

}  // namespace

SUB_ROUTINE(sp_at::VOL_DEFAULTS, 0x086B) {
  set16(M::VOL_LEVELS, 0x50);
  for (u32 k = 1; k < 4; ++k) set16(M::VOL_LEVELS + 2 * k, 0);
  for (u32 k = 0; k < 3; ++k) set16(M::VOL_EXTRA + 2 * k, 0xFF);
  for (u32 k = 0; k < 4; ++k) set16(M::VOL_SCALES + 2 * k, 0x100);
  for (u32 k = 0; k < 4; ++k) set16(M::VOL_TRIMS + 2 * k, 0);
  set16(M::VOL_REQUEST, SP_REQUEST);
  set16(M::MUTE_REQUEST, SP_REQUEST);
  co_return rts();
}

SUB_ROUTINE(sp_at::VOL_REQUEST, 0x0885) {
  op(3);
  br();
  if (rd16(M::VOL_REQUEST) != SP_REQUEST) co_return rts();
  for (u8 k = 0; k < 4; ++k) {
    op(1);
    rl(0, k);
    SP_CALL(sp_at::VOL_LEVEL, 0x0878);
  }
  SP_CALL(sp_at::VOL_SEND, 0x087E);
  set16(M::VOL_REQUEST, 0);
  co_return rts();
}

// Level R0L (0-3): level + trim, clamped to 0-0xFF, then scaled.
SUB_ROUTINE(sp_at::VOL_LEVEL, 0x08A3) {
  const u32 k = rl(0);
  op(2);
  const s16 level = s16(rd16(M::VOL_LEVELS + 2 * k));
  op(2);
  const s16 trim = s16(rd16(M::VOL_TRIMS + 2 * k));
  op(1);
  s32 v = s16(u16(level + trim));
  op(2);
  br();
  br();
  if (v < 0) v = 0;
  if (v > 0xFF) v = 0xFF;
  op(2);
  const u16 scale = rd16(M::VOL_SCALES + 2 * k);
  const u8 b = scaled(u32(v), scale);
  op(1);
  wr8(M::VOL_BYTES + k, b);
  co_return rts();
}

// Send: the three extra levels (scaled by scale 0), then the seven address
// and value pairs, each latched into the chip.
SUB_ROUTINE(sp_at::VOL_SEND, 0x09F5) {
  op(2);
  const u16 scale0 = rd16(M::VOL_SCALES);
  for (u32 j = 0; j < 3; ++j) {
    op(2);
    const u8 level = rd8(M::VOL_EXTRA + 2 * j + 1);
    const u8 b = scaled(level, scale0);
    op(2);
    wr8(M::VOL_BYTES + 4 + j, b);
  }
  SP_TRACE(0x18, 0, 0x08D0);
  bclr(RG::SCR1, 5);
  bclr(RG::SCR1, 4);
  bclr(RG::PADR, 1);
  bclr(RG::PADR, 0);
  ssr_clear(RG::SSR1, SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER);
  bset(RG::SCR1, 5);
  for (u32 i = 0; i < 7; ++i) {
    op(2);
    const u8 address = rd8(sp_rom::VOLUME_ADDRESSES + i);
    VOL_PUT(address, 0x0904);
    op(2);
    const u8 v = rd8(M::VOL_BYTES + i);
    u8 reversed = 0;
    for (int b = 0; b < 8; ++b) reversed = u8(reversed | ((v >> b) & 1) << (7 - b));
    charge(8 * 6);
    VOL_PUT(reversed, 0x0940);
    for (;;) {
      const bool done = btst(RG::SSR1, 2);
      br();
      if (done) break;
      co_await idle(0x0960, 10);
    }
    bclr(RG::P8DR, 0);
    bset(RG::P8DR, 0);
    bclr(RG::P8DR, 0);
    op(1);
    br();
    co_await tick(0x08F0);
  }
  bclr(RG::SCR1, 5);
  SP_TRACE(0x19, 0, 0x09F0);
  co_return rts();
}

SUB_ROUTINE(sp_at::MUTE_REQUEST, 0x0A27) {
  op(3);
  br();
  if (rd16(M::MUTE_REQUEST) != SP_REQUEST) co_return rts();
  op(2);
  br();
  if (rd16(M::MUTE_VALUE) != 0) {
    bset(RG::PBDR, 4);
  } else {
    bclr(RG::PBDR, 4);
  }
  set16(M::MUTE_REQUEST, 0);
  co_return rts();
}

// Trims of levels 1-3, R6L rounds: send, read the A/D inputs, move each trim
// one step towards its target reading.
SUB_ROUTINE(sp_at::TRIM_CHANNELS, 0x0BF3) {
  const u32 rounds = rl(6);
  for (u32 n = 0; n < rounds; ++n) {
    for (u8 k = 0; k < 4; ++k) {
      op(1);
      rl(0, k);
      SP_CALL(sp_at::VOL_LEVEL, 0x0B56);
    }
    SP_CALL(sp_at::VOL_SEND, 0x0B5C);
    SP_CALL(sp_at::AD_READ, 0x0B62);
    for (u32 j = 0; j < 3; ++j) {
      op(2);
      const u16 reading = rd16(M::AD_RESULTS + 2 * j);
      op(2);
      wr16(M::VOL_READINGS + 2 + 2 * j, reading);
      op(2);
      const u16 target = rd16(M::VOL_TARGETS + 6 + 2 * j);
      op(2);
      const u16 trim = rd16(M::VOL_TRIMS + 2 + 2 * j);
      op(2);
      br();
      op(2);
      wr16(M::VOL_TRIMS + 2 + 2 * j, u16(reading <= target ? trim + 1 : trim - 1));
    }
    op(1);
    br();
    co_await tick(0x0BE0);
  }
  co_return rts();
}

// Trim of level 0, 16 rounds, against the averages of the three targets and
// the three readings.
SUB_ROUTINE(sp_at::TRIM_AVERAGE, 0x0C7D) {
  for (u32 n = 0; n < 16; ++n) {
    for (u8 k = 0; k < 4; ++k) {
      op(1);
      rl(0, k);
      SP_CALL(sp_at::VOL_LEVEL, 0x0BFC);
    }
    SP_CALL(sp_at::VOL_SEND, 0x0C02);
    SP_CALL(sp_at::AD_READ, 0x0C08);
    u32 targets = 0, readings = 0;
    for (u32 j = 0; j < 3; ++j) {
      op(2);
      targets += rd16(M::VOL_TARGETS + 2 * j);
      op(2);
      readings += rd16(M::AD_RESULTS + 2 * j);
    }
    charge(2 * 36);
    const u16 target = u16(targets / 3);
    const u16 reading = u16(readings / 3);
    op(2);
    wr16(M::VOL_READINGS, reading);
    op(2);
    const u16 trim = rd16(M::VOL_TRIMS);
    op(2);
    br();
    wr16(M::VOL_TRIMS, u16(reading <= target ? trim + 1 : trim - 1));
    op(1);
    br();
    co_await tick(0x0C70);
  }
  co_return rts();
}
