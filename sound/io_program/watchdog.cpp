// The I/O board's link watchdog: once a maker command has armed it, a link
// that brings no sync byte for the timeout's passes is taken as lost, and the
// outputs are dropped and the switch bytes masked until the next start.
#include "sound/io_program/io_program.h"

using namespace h8r;
namespace M = iop_ram;

void iop_family_watchdog() {}

IO_ROUTINE(iop_at::WD_SETUP, 0x0CEE) {
  set8(M::WD_STATE, 0xFF);
  set8(M::WD_COUNT, 0);
  set8(M::WD_TIMEOUT, 4);
  co_return rts();
}

IO_ROUTINE(iop_at::WD_STEP, 0x0D38) {
  op(2);
  const u8 node = rd8(M::NODE_ADDR);
  br();
  if (node & 0x80) co_return rts();
  op(2);
  const u8 state = rd8(M::WD_STATE);
  br();
  if (state != 0) co_return rts();
  op(2);
  const u8 timeout = rd8(M::WD_TIMEOUT);
  br();
  if (timeout == 0xFF) {
    op(2);
    const u8 in = rd8(M::BOARD_IN);
    br();
    if (in & 0x20) co_return rts();
  }
  op(2);
  const u8 n = u8(rd8(M::WD_COUNT) + 1);
  op(3);
  wr8(M::WD_COUNT, n);
  br();
  if (n >= timeout) {
    set8(M::OUT_BYTE, 0);
    set8(M::OUT_MASK, 0);
    set8(M::SW_MASK, 0xFE);
    set8(M::SW_MASK + 1, 0x00);
    set8(M::SW_MASK + 2, 0x00);
    set8(M::WD_STATE, 1);
  }
  co_return rts();
}
