// The I/O board's maker sub-commands, reached through the ROM's maker table:
// an acknowledgement, an 8-byte window on the board's RAM, 8 ROM bytes, the
// board input byte, the RAM test result and the link watchdog's arming.
#include "sound/io_program/io_program.h"
#include "sound/jvs.h"

using namespace h8r;
namespace M = iop_ram;

void iop_family_maker_commands() {}

IO_ROUTINE(iop_at::MK_ACK, 0x0B4C) {
  iop_append(JVS_REPORT_OK);
  co_return rts();
}

// RAM read: 8 bytes from an address in 0xC000-0xCFFF (others read from 0xC000).
IO_ROUTINE(iop_at::MK_RAM_READ, 0x0B78) {
  const u8 hi = iop_take();
  const u8 lo = iop_take();
  u16 at = u16(hi << 8 | lo);
  op(2);
  br();
  br();
  if (at < 0xC000 || at >= 0xD000) at = 0xC000;
  iop_append(JVS_REPORT_OK);
  for (u32 i = 0; i < 8; ++i) {
    op(1);
    iop_append(rd8(at + i));
    br();
  }
  co_return rts();
}

IO_ROUTINE(iop_at::MK_ROM_BYTES, 0x0B90) {
  iop_append(JVS_REPORT_OK);
  for (u32 i = 0; i < 8; ++i) {
    op(1);
    iop_append(rd8(iop_rom::MAKER_BYTES + i));
    br();
  }
  co_return rts();
}

IO_ROUTINE(iop_at::MK_BOARD_IN, 0x0BA0) {
  iop_append(JVS_REPORT_OK);
  op(2);
  iop_append(rd8(M::BOARD_IN));
  co_return rts();
}

IO_ROUTINE(iop_at::MK_RAM_TEST, 0x0BB4) {
  iop_append(JVS_REPORT_OK);
  op(2);
  iop_append(rd8(M::RAM_TEST));
  op(2);
  iop_append(rd8(M::RAM_TEST + 1));
  co_return rts();
}

// Link watchdog: two key bytes, then a and b; a = 0x14 sets the timeout to b.
// Arms the watchdog when it was not armed (or the board input's bit 5 is set)
// and answers whether it did.
IO_ROUTINE(iop_at::MK_WATCHDOG, 0x0BF4) {
  const u8 k1 = iop_take();
  op(1);
  br();
  if (k1 != JVS_WATCHDOG_KEY1) {
    iop_append(JVS_REPORT_DATA);
    co_return rts();
  }
  const u8 k2 = iop_take();
  op(1);
  br();
  if (k2 != JVS_WATCHDOG_KEY2) {
    iop_append(JVS_REPORT_DATA);
    co_return rts();
  }
  const u8 a = iop_take();
  const u8 b = iop_take();
  op(1);
  br();
  if (a == 0x14) {
    op(2);
    wr8(M::WD_TIMEOUT, b);
  }
  iop_append(JVS_REPORT_OK);
  op(2);
  const u8 state = rd8(M::WD_STATE);
  op(2);
  const u8 in = rd8(M::BOARD_IN);
  br();
  br();
  if (state == 0xFF || (in & 0x20)) {
    set8(M::WD_STATE, 0);
    iop_append(1);
  } else {
    iop_append(0);
  }
  co_return rts();
}
