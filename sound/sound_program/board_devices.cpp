// Small devices of the sound board: the three A/D inputs (converted on the
// external trigger at the end of vertical blank), the four-channel device at
// 0x2C0000, and the serial configuration words clocked out on two port A bits
// at start-up.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_board_devices() {}

namespace {

constexpr u16 kWindowFirst = 0x2000, kWindowLast = 0x6FFF;  // 3.9-13.5 ms after the frame tick

}  // namespace

SUB_ROUTINE(sp_at::AD_SETUP, 0x0A4F) {
  set8(RG::ADCSR, 3);
  bclr(RG::ADCR, 7);
  for (u32 j = 0; j < 3; ++j) set16(M::AD_RESULTS + 2 * j, 0);
  set16(M::AD_REQUEST, 0);
  co_return rts();
}

// Any non-zero request word asks for a read.
SUB_ROUTINE(sp_at::AD_REQUEST, 0x0A7D) {
  op(2);
  br();
  if (rd16(M::AD_REQUEST) == 0) co_return rts();
  SP_CALL(sp_at::AD_READ, 0x0A5E);
  set16(M::AD_REQUEST, 0);
  co_return rts();
}

// Channels 3, 4 and 5, each converted on the next external trigger, once the
// time since the frame tick lies in the window.
SUB_ROUTINE(sp_at::AD_READ, 0x0B4B) {
  SP_TRACE(0x1A, 0, 0x0A84);
  for (;;) {
    pulse();
    const u16 t = stamp();
    op(2);
    br();
    br();
    if (t >= kWindowFirst && t <= kWindowLast) break;
    co_await idle(0x0A8C, 14);
  }
  const struct {
    u8 channel;
    u32 result_reg;
  } reads[3] = {{3, RG::ADDRD}, {4, RG::ADDRA}, {5, RG::ADDRB}};
  for (u32 j = 0; j < 3; ++j) {
    op(2);
    (void)rd8(RG::ADCSR);
    set8(RG::ADCSR, reads[j].channel);
    bset(RG::ADCR, 7);
    for (;;) {
      pulse();
      const bool done = btst(RG::ADCSR, 7);
      br();
      if (done) break;
      co_await idle(0x0AC0, 14);
    }
    bclr(RG::ADCR, 7);
    op(2);
    const u8 hi = rd8(reads[j].result_reg);
    op(2);
    const u8 lo = rd8(reads[j].result_reg + 1);
    op(2);
    wr16(M::AD_RESULTS + 2 * j, u16(hi << 8 | lo));
    op(1);
    br();
    co_await tick(0x0AE8);
  }
  SP_TRACE(0x1B, 0, 0x0B40);
  co_return rts();
}

SUB_ROUTINE(sp_at::EXT_DEFAULTS, 0x03D5) {
  for (u32 k = 0; k < 4; ++k) set16(M::EXT_VALUES + 2 * k, 0x0020);
  set16(M::EXT_REQUEST, SP_REQUEST);
  SP_CALL(sp_at::EXT_REQUEST, 0x03D0);
  co_return rts();
}

// Each value as a control word (channel, NOT bit 7 at bit 2, bit 6 at bit 3)
// and the data word of its low six bits.
SUB_ROUTINE(sp_at::EXT_REQUEST, 0x0419) {
  op(3);
  br();
  if (rd16(M::EXT_REQUEST) != SP_REQUEST) co_return rts();
  for (u32 k = 0; k < 4; ++k) {
    op(2);
    const u16 w = rd16(M::EXT_VALUES + 2 * k);
    charge(2 * 8);
    const u16 control = u16(k | ((~w >> 7) & 1) << 2 | ((w >> 6) & 1) << 3);
    op(2);
    wr16(M::EXT_CONTROL, control);
    op(2);
    wr16(M::EXT_DATA, u16(w & 0x3F));
    op(1);
    br();
    co_await tick(0x03F0);
  }
  set16(M::EXT_REQUEST, 0);
  co_return rts();
}

// The configuration words of the ROM table, up to its zero word (and never
// past the table's end, where the next routine begins).
SUB_ROUTINE(sp_at::CONFIG_SEND, 0x16C9) {
  op(3);
  for (u32 at = sp_rom::CONFIG_WORDS; at + 4 <= sp_rom::CONFIG_END; at += 4) {
    op(1);
    const u32 w = rd32(at);
    op(1);
    br();
    if (w == 0) break;
    er(0, w);
    SP_CALL(sp_at::CONFIG_WORD, 0x16C0);
    op(1);
    br();
    co_await tick(0x16B6);
  }
  co_return rts();
}

// One word (ER0) on port A: bit 2 data, bit 3 clock (a bit is taken on the
// rising edge): a lead-in of data 1, five pulses with data 1 and two with
// data 0, the low 24 bits least significant first, a last pulse with data 1.
SUB_ROUTINE(sp_at::CONFIG_WORD, 0x1749) {
  const u32 w = er(0);
  bset(RG::PADR, 2);
  bset(RG::PADR, 3);
  for (int n = 0; n < 5; ++n) {
    bclr(RG::PADR, 3);
    bset(RG::PADR, 3);
    br();
  }
  bclr(RG::PADR, 2);
  for (int n = 0; n < 2; ++n) {
    bclr(RG::PADR, 3);
    bset(RG::PADR, 3);
    br();
  }
  for (int b = 0; b < 24; ++b) {
    bclr(RG::PADR, 3);
    br();
    if ((w >> b) & 1) {
      bset(RG::PADR, 2);
    } else {
      bclr(RG::PADR, 2);
    }
    bset(RG::PADR, 3);
    op(1);
    br();
    co_await tick(0x1718);
  }
  bset(RG::PADR, 2);
  bclr(RG::PADR, 3);
  bset(RG::PADR, 3);
  co_return rts();
}
