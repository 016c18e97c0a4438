// The I/O board's main loop and its clock: a pass every second tick of timer
// 0 reads the gun position, the board inputs and the switches, counts coins,
// steps the link watchdog, drives the output latch and the lamps. The tick
// also samples the coin switch into a ring that the main loop drains.
#include "sound/io_program/io_program.h"

using namespace h8r;
namespace RG = iop_reg;
namespace M = iop_ram;

void iop_family_main_loop() {}

IO_ROUTINE(iop_at::MAIN_LOOP, 0x01B4) {
  for (;;) {
    set8(M::PASS_GATE, 1);
    if (!co_await call(iop_at::GUN_X, 0x017C)) co_return;
    if (!co_await call(iop_at::GUN_Y, 0x0180)) co_return;
    // Wait for the timer tick to open the gate.
    for (;;) {
      op(2);
      const u8 gate = rd8(M::PASS_GATE);
      br();
      if (gate == 0) break;
      co_await idle(0x0186, 10);
    }
    inc16(M::PASSES);
    if (!co_await call(iop_at::BOARD_INPUT, 0x0196)) co_return;
    if (!co_await call(iop_at::SWITCH_READ, 0x019A)) co_return;
    if (!co_await call(iop_at::COIN_PROCESS, 0x019E)) co_return;
    if (!co_await call(iop_at::WD_STEP, 0x01A2)) co_return;
    if (!co_await call(iop_at::OUTPUT_UPDATE, 0x01A6)) co_return;
    if (!co_await call(iop_at::LAMPS, 0x01AA)) co_return;
    set16(RG::WDT, 0x5A00);
    op(1);
    br();
    co_await tick(iop_at::MAIN_LOOP);
  }
}

// Timer 0 compare match A: every second tick opens the pass gate; every tick
// stores a coin switch sample (1 = closed) in the ring.
IO_ROUTINE(iop_at::TIMER_TICK, 0x01F8) {
  push16(r(0));
  push16(r(1));
  bclr(RG::TCSR0, 6);
  op(2);
  const u8 ticks = u8(rd8(M::TICKS) + 1);
  op(3);
  wr8(M::TICKS, ticks);
  br();
  if ((ticks & 1) == 0) set8(M::PASS_GATE, 0);
  op(2);
  const u8 closed = u8(~rd8(0x6000) & 1);
  op(2);
  const u16 at = rd16(M::RING_WRITE);
  op(2);
  const u8 old = rd8(at);
  wr8(at, u8((old & 0xFE) | closed));
  op(2);
  u16 next = u16(at + 1);
  br();
  if (next == M::RING_END) next = M::RING;
  op(2);
  wr16(M::RING_WRITE, next);
  r(1, pop16());
  r(0, pop16());
  co_return rte();
}

// Gun X of this pass.
IO_ROUTINE(iop_at::GUN_X, 0x0206) {
  op(2);
  const u8 lo = rd8(0x7000);
  op(2);
  const u8 hi = rd8(0x7003);
  op(2);
  wr16(M::GUN_X, u16(hi << 8 | lo));
  co_return rts();
}

// Gun Y of this pass: the two readings averaged, bit 15 of the first kept.
IO_ROUTINE(iop_at::GUN_Y, 0x023A) {
  op(2);
  const u8 first_lo = rd8(0x7001);
  op(2);
  u16 first = u16(rd8(0x7004) << 8 | first_lo);
  op(2);
  const u8 second_lo = rd8(0x7002);
  op(2);
  u16 second = u16(rd8(0x7005) << 8 | second_lo);
  op(2);
  br();
  const u16 top = first & 0x8000;
  first &= 0x7FFF;
  op(1);
  br();
  if (second == 0) second = first;
  op(3);
  const u16 y = u16(u16(first + second) >> 1 | top);
  op(2);
  wr16(M::GUN_Y, y);
  co_return rts();
}

// Lamps: P6 bit 3 blinks with the pass counter; P6 bit 2 (link) flickers with
// the good packets and stays dark once the link watchdog tripped.
IO_ROUTINE(iop_at::LAMPS, 0x026A) {
  op(2);
  const u8 passes = rd8(M::PASSES + 1);
  br();
  if (passes & 0x10) {
    bclr(RG::P6DR, 3);
  } else {
    bset(RG::P6DR, 3);
  }
  op(2);
  const u8 wd = rd8(M::WD_STATE);
  op(2);
  const u8 good = rd8(M::GOOD_PACKETS + 1);
  br();
  br();
  if (wd != 1 && (good & 0x30) != 0) {
    bset(RG::P6DR, 2);
  } else {
    bclr(RG::P6DR, 2);
  }
  co_return rts();
}
