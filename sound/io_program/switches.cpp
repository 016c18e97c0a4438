// The cabinet's switches and outputs on the I/O board: the JVS switch bytes
// built from the switch ports (1 = pressed, masked by the link watchdog's
// masks), the board input byte, and the output latch driven from the output
// byte of the last JVS output command.
#include "sound/io_program/io_program.h"

using namespace h8r;
namespace RG = iop_reg;
namespace M = iop_ram;

void iop_family_switches() {}

IO_ROUTINE(iop_at::SWITCH_SETUP, 0x0290) {
  op(1);
  for (u32 a = M::SW_SYSTEM; a <= M::SW_SYSTEM + 3; ++a) set8(a, 0);
  set8(M::BOARD_IN, 0);
  for (u32 a = M::SW_MASK; a <= M::SW_MASK + 2; ++a) set8(a, 0xFF);
  co_return rts();
}

// Switch read: both switch ports inverted (1 = pressed) and the port 6 input.
IO_ROUTINE(iop_at::SWITCH_READ, 0x0312) {
  op(2);
  const u8 p0 = u8(~rd8(0x6000));
  op(2);
  const u8 p1 = u8(~rd8(0x6001));
  op(1);
  const u8 p6 = rd8(RG::P6DR);

  u8 sys = 0, b1 = 0, b2 = 0;
  op(6);
  br();
  if (p0 & 0x10) sys |= 0x80;
  if (!(p6 & 0x10)) b1 |= 0x40;
  if (p0 & 0x20) b1 |= 0x20;
  if (p0 & 0x40) b1 |= 0x10;
  if (p0 & 0x80) b1 |= 0x02;
  if (p1 & 0x01) b1 |= 0x01;
  if (p1 & 0x02) b2 |= 0x80;
  if (p1 & 0x04) b2 |= 0x40;
  if (p1 & 0x08) b2 |= 0x20;
  if (p1 & 0x10) b2 |= 0x10;
  charge(2 * 10 * 3);  // a bit test, a branch and a set per bit

  op(2);
  wr8(M::SW_SYSTEM, sys);
  op(2);
  b1 = u8(b1 & rd8(M::SW_MASK));
  op(2);
  wr8(M::SW_P1, b1);
  op(2);
  b2 = u8(b2 & rd8(M::SW_MASK + 1));
  op(2);
  wr8(M::SW_P1 + 1, b2);
  op(2);
  const u8 b3 = u8(0 & rd8(M::SW_MASK + 2));
  op(2);
  wr8(M::SW_P1 + 2, b3);
  co_return rts();
}

// Board input byte: port 6 bit 1, port 4 bits 6 and 5, each 1 when low.
IO_ROUTINE(iop_at::BOARD_INPUT, 0x0338) {
  u8 v = 0;
  op(1);
  const u8 p6 = rd8(RG::P6DR);
  op(1);
  const u8 p4 = rd8(RG::P4DR);
  charge(3 * 8);
  if (!(p6 & 0x02)) v |= 0x20;
  if (!(p4 & 0x40)) v |= 0x10;
  if (!(p4 & 0x20)) v |= 0x08;
  op(2);
  wr8(M::BOARD_IN, v);
  co_return rts();
}

IO_ROUTINE(iop_at::OUTPUT_SETUP, 0x0346) {
  set8(M::OUT_BYTE, 0);
  set8(M::OUT_MASK, 7);
  co_return rts();
}

// Output latch: bit 0 = output bit 7 (recoil), bit 1 = bit 6, bit 2 = bit 5,
// within the output mask.
IO_ROUTINE(iop_at::OUTPUT_UPDATE, 0x0374) {
  op(2);
  const u8 o = rd8(M::OUT_BYTE);
  charge(3 * 8);
  u8 latch = u8((o >> 7 & 1) | (o >> 6 & 1) << 1 | (o >> 5 & 1) << 2);
  op(2);
  latch = u8(latch & rd8(M::OUT_MASK));
  op(2);
  wr8(0x6002, latch);
  co_return rts();
}
