// Coin counting on the I/O board: the debounce of the switch samples that the
// timer tick leaves in the ring (a closure of 2 to 59 samples followed by 5
// open ones is a coin), the coin counts, and the coin meter's pulses.
#include "sound/io_program/io_program.h"

using namespace h8r;
namespace RG = iop_reg;
namespace M = iop_ram;

void iop_family_coins() {}

IO_ROUTINE(iop_at::COIN_SETUP, 0x03C4) {
  set8(M::DEB_IDLE, 0);
  op(2);
  for (u32 a = M::COINS1; a < M::COINS1 + 8; ++a) {
    set8(a, 0);
    br();
  }
  set16(M::RING_WRITE, M::RING);
  set16(M::RING_READ, M::RING);
  op(2);
  for (u32 a = M::RING; a < M::RING_END; ++a) {
    op(1);
    wr8(a, 0);
    op(1);
    br();
    co_await tick(0x03B4);
  }
  co_return rts();
}

// Drains the ring (at most 64 samples) through the debounce step, then works
// the coin meter: 6 passes on, 7 off per pulse owed.
IO_ROUTINE(iop_at::COIN_PROCESS, 0x041A) {
  op(2);
  const u16 end = rd16(M::RING_WRITE);
  op(2);
  u16 at = rd16(M::RING_READ);
  for (int n = 0; n < 64; ++n) {
    op(1);
    br();
    if (at == end) break;
    op(1);
    rl(0, rd8(at));
    if (!co_await call(iop_at::COIN_STEP, 0x03DC)) co_return;
    op(1);
    at = u16(at + 1);
    op(2);
    br();
    if (at == M::RING_END) at = M::RING;
    co_await tick(0x03D0);
  }
  op(2);
  wr16(M::RING_READ, end);

  op(2);
  const u8 phase = rd8(M::METER_PHASE);
  br();
  if (phase != 0) {
    op(1);
    wr8(M::METER_PHASE, u8(phase - 1));
    op(1);
    br();
    if (phase - 1 == 6) bclr(RG::P6DR, 6);
  } else {
    op(2);
    const u8 owed = rd8(M::METER_OWED);
    br();
    if (owed != 0) {
      op(1);
      wr8(M::METER_OWED, u8(owed - 1));
      bset(RG::P6DR, 6);
      set8(M::METER_PHASE, 12);
    }
  }
  co_return rts();
}

// One sample (R0L bit 0, 1 = closed) through the debounce.
IO_ROUTINE(iop_at::COIN_STEP, 0x047A) {
  const bool closed = rl(0) & 1;
  op(2);
  const u8 state = rd8(M::DEB_STATE);
  op(2);
  u8 n = rd8(M::DEB_COUNT);
  bool reset = false;
  br();
  br();
  if (state == 0) {
    if (closed) {
      op(2);
      br();
      if (n < 0xF0) n = u8(n + 1);
      op(2);
      wr8(M::DEB_COUNT, n);
    } else {
      op(2);
      br();
      br();
      if (n >= 2 && n < 60) {
        set8(M::DEB_STATE, 1);
        set8(M::DEB_COUNT, 0);
      } else {
        reset = true;
      }
    }
  } else if (closed) {
    reset = true;
  } else {
    op(1);
    n = u8(n + 1);
    op(1);
    br();
    if (n >= 4) {
      inc16(M::COINS1);
      inc8(M::METER_OWED);
      reset = true;
    } else {
      op(2);
      wr8(M::DEB_COUNT, n);
    }
  }
  if (reset) {
    set8(M::DEB_STATE, 0);
    set8(M::DEB_COUNT, 0);
    inc8(M::DEB_IDLE);
  }
  co_return rts();
}
