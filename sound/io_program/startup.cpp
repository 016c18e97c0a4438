// Start-up of the I/O board: on-chip set-up, the RAM test, the watchdog and
// timers, the set-up of every part of the program, the warm-start check that
// decides whether the coin counts survived, and the entry into the main loop.
#include "sound/io_program/io_program.h"

using namespace h8r;
namespace RG = iop_reg;
namespace M = iop_ram;

void iop_family_startup() {}

namespace {

// Keeps the byte written to an on-chip register: MOV.B #imm,R0L; MOV.B R0L,@aa:8.
void reg8(u32 a, u8 v) {
  op(1);
  op(1);
  wr8(a, v);
}

}  // namespace

// Reset entry.
IO_ROUTINE(iop_at::START, 0x0172) {
  orc(CCR_I);
  op(2);
  er(7, (er(7) & 0xFFFF0000u) | M::STACK_TOP);

  reg8(RG::SYSCR, 0x09);
  reg8(RG::WSCR, 0x08);
  reg8(RG::P1DDR, 0xFF);
  reg8(RG::P2DDR, 0xFF);
  reg8(RG::P3DDR, 0xFF);
  reg8(RG::P4DDR, 0x07);
  bset(RG::P4DR, 1);
  reg8(RG::P5DDR, 0xFD);
  reg8(RG::P5DR, 0x00);
  reg8(RG::P6DDR, 0x6C);
  reg8(RG::P8DDR, 0x90);
  reg8(RG::P8DR, 0x00);
  reg8(RG::P9DDR, 0x78);
  reg8(RG::IER, 0x00);
  reg8(RG::ISCR, 0xFF);
  reg8(RG::SYS80, 0x01);
  set8(0x6002, 0x00);

  // RAM test, one word at a time from the bottom: 0x5555, then 0xAAAA, then
  // the word put back. The first address that fails is the result.
  u16 result = 0xFFFF;
  op(2);
  for (u32 a = 0xC000; a < 0xE000; a += 2) {
    const u16 keep = rd16(a);
    op(2);
    wr16(a, 0x5555);
    const u16 first = rd16(a);
    op(2);
    br();
    if (first != 0x5555) {
      result = u16(a);
      break;
    }
    op(2);
    wr16(a, 0xAAAA);
    const u16 second = rd16(a);
    op(2);
    br();
    if (second != 0xAAAA) {
      result = u16(a);
      break;
    }
    wr16(a, keep);
    op(3);
    br();
    co_await tick(0x0090);
  }
  set16(M::RAM_TEST, result);

  // Watchdog: read it, then control 0x5E and counter 0 through the password words.
  op(2);
  (void)rd8(RG::WDT);
  set16(RG::WDT, 0xA55E);
  set16(RG::WDT, 0x5A00);

  // Timer 0 ticks the main loop (compare match A, cleared on match, clock/1024);
  // timer 1 stays stopped; the free-running counter runs at clock/32.
  reg8(RG::TCR0, 0x4B);
  op(2);
  (void)rd8(RG::TCSR0);
  reg8(RG::TCSR0, 0x00);
  reg8(RG::TCORA0, 0x78);
  reg8(RG::TCNT0, 0x00);
  reg8(RG::TCR1, 0x00);
  op(2);
  (void)rd8(RG::TCSR1);
  reg8(RG::TCSR1, 0x00);
  reg8(RG::TCORA1, 0xFF);
  reg8(RG::TCNT1, 0x00);
  set16(RG::FRC, 0x0000);
  reg8(RG::FRT_TCR, 0x02);
  bclr(RG::STCR, 0);
  bclr(RG::STCR, 1);

  set16(M::TICKS, 0);
  set16(M::PASSES, 0);
  set16(M::FRC_WAIT, 0);

  if (!co_await call(iop_at::WD_SETUP, 0x0110)) co_return;
  if (!co_await call(iop_at::OUTPUT_SETUP, 0x0114)) co_return;
  if (!co_await call(iop_at::SWITCH_SETUP, 0x0118)) co_return;
  if (!co_await call(iop_at::BOARD_INPUT, 0x011C)) co_return;
  if (!co_await call(iop_at::NODE_SETUP, 0x0120)) co_return;
  if (!co_await call(iop_at::WARM_CHECK, 0x0124)) co_return;

  op(2);
  br();
  if (rd8(M::WARM) == 0) {
    if (!co_await call(iop_at::COIN_SETUP, 0x012E)) co_return;
  }

  reg8(RG::SCR1, 0x00);
  reg8(RG::ADCSR, 0x00);
  bclr(RG::ADCR, 7);
  reg8(RG::SCR0, 0x70);
  set16(RG::WDT, 0xA57E);

  andc(u8(~CCR_I));
  bset(RG::P6DR, 3);
  bset(RG::P6DR, 2);
  co_return jump(iop_at::MAIN_LOOP);
}

// Warm-start check: copies the ROM signature into RAM, counting the words
// that were already there. All ten means the RAM survived a reset.
IO_ROUTINE(iop_at::WARM_CHECK, 0x0D8A) {
  int same = 0;
  op(4);
  for (u32 i = 0; i < 10; ++i) {
    op(1);
    const u16 w = rd16(iop_rom::SIGNATURE + 2 * i);
    op(1);
    const u16 had = rd16(M::SIGNATURE + 2 * i);
    op(1);
    br();
    if (had == w) ++same;
    op(1);
    wr16(M::SIGNATURE + 2 * i, w);
    op(2);
    br();
    co_await tick(0x0D44);
  }
  op(1);
  br();
  if (same == 10) {
    inc8(M::WARM_COUNT);
    set8(M::WARM, 10);
  } else {
    set8(M::WARM_COUNT, 0);
    set8(M::WARM, 0);
  }
  co_return rts();
}
