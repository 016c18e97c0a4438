// The I/O board's JVS command handlers, reached through the ROM's command
// table: identification and revisions, the function list, the main board's
// text, switches, coins, the gun position, coin decrease, the output byte and
// the maker command. Each takes its parameters at R5 and appends its report
// and answer at R6.
#include "sound/io_program/io_program.h"
#include "sound/jvs.h"

using namespace h8r;
namespace M = iop_ram;

void iop_family_jvs_commands() {}

namespace {

// Report 1 and one constant byte.
void constant_answer(u8 v) {
  iop_append(JVS_REPORT_OK);
  iop_append(v);
}

}  // namespace

IO_ROUTINE(iop_at::CMD_REVISION, 0x08B4) {
  constant_answer(0x11);
  co_return rts();
}

IO_ROUTINE(iop_at::CMD_JVS_REV, 0x08C2) {
  constant_answer(0x20);
  co_return rts();
}

IO_ROUTINE(iop_at::CMD_COMM_VER, 0x08D0) {
  constant_answer(0x10);
  co_return rts();
}

// Function check: the ROM's 4-byte entries up to and including the function
// code 0. The copy stops where the reply buffer ends (a list without its end
// mark gives the overflow reply instead of running through memory).
IO_ROUTINE(iop_at::CMD_FUNCTIONS, 0x08F6) {
  iop_append(JVS_REPORT_OK);
  op(2);
  u32 at = iop_rom::FUNCTIONS;
  for (;;) {
    op(1);
    br();
    if (r(IOP_REPLY) >= M::TX_LIMIT) break;
    op(1);
    const u8 code = rd8(at);
    iop_append(code);
    br();
    if (code == 0) break;
    for (u32 k = 1; k < 4; ++k) iop_append(rd8(at + k));
    at = (at + 4) & 0xFFFF;
    co_await tick(0x08E0);
  }
  co_return rts();
}

// Identify: the ROM's identification text with its terminating 0 (bounded
// by the reply buffer like the function list).
IO_ROUTINE(iop_at::CMD_IDENTIFY, 0x0930) {
  iop_append(JVS_REPORT_OK);
  op(2);
  u32 at = iop_rom::IDENT;
  for (;;) {
    op(1);
    br();
    if (r(IOP_REPLY) >= M::TX_LIMIT) break;
    op(1);
    const u8 c = rd8(at);
    at = (at + 1) & 0xFFFF;
    iop_append(c);
    br();
    if (c == 0) break;
    co_await tick(0x0904);
  }
  co_return rts();
}

// Main board identification: the master's text, at most 101 bytes with its
// terminator, kept at 0xC300.
IO_ROUTINE(iop_at::CMD_BOARD_ID, 0x096E) {
  u8 report = JVS_REPORT_PARAM;
  op(2);
  for (u32 i = 0; i < 101; ++i) {
    const u8 c = iop_take();
    op(1);
    wr8(M::BOARD_TEXT + i, c);
    br();
    if (c == 0) {
      report = JVS_REPORT_OK;
      break;
    }
    op(1);
    br();
    co_await tick(0x0950);
  }
  iop_append(report);
  co_return rts();
}

// Switch inputs: one player with 1 to 3 bytes, freshly read.
IO_ROUTINE(iop_at::CMD_SWITCHES, 0x09A6) {
  const u8 players = iop_take();
  op(1);
  br();
  if (players != 1) {
    iop_append(JVS_REPORT_PARAM);
    co_return rts();
  }
  const u8 bytes = iop_take();
  op(2);
  br();
  br();
  if (bytes < 1 || bytes > 3) {
    iop_append(JVS_REPORT_PARAM);
    co_return rts();
  }
  if (!co_await call(iop_at::SWITCH_READ, 0x0988)) co_return;
  iop_append(JVS_REPORT_OK);
  op(2);
  iop_append(rd8(M::SW_SYSTEM));
  for (u32 i = 0; i < bytes; ++i) {
    op(1);
    iop_append(rd8(M::SW_P1 + i));
    br();
  }
  co_return rts();
}

// Coins of slot 1: counted minus used up (never below 0), the jam bit while
// the switch has been held closed for 240 samples, and the bit of a switch
// port line the ROM names.
IO_ROUTINE(iop_at::CMD_COINS, 0x09FA) {
  const u8 slots = iop_take();
  op(1);
  br();
  if (slots != 1) {
    iop_append(JVS_REPORT_PARAM);
    co_return rts();
  }
  op(2);
  const u16 counted = rd16(M::COINS1);
  op(2);
  const u16 used = rd16(M::USED1);
  u16 coins = 0;
  op(1);
  br();
  if (counted < used) {
    op(2);
    wr16(M::USED1, counted);
  } else {
    op(1);
    coins = u16(counted - used);
  }
  u8 hi = u8((coins >> 8) & 0x3F);
  op(2);
  const u8 state = rd8(M::DEB_STATE);
  op(2);
  const u8 held = rd8(M::DEB_COUNT);
  br();
  br();
  if (state == 0 && held >= 0xF0) {
    op(2);
    hi = u8(hi | (1u << (rd8(iop_rom::COIN_BITS + 1) & 7)));
  }
  op(2);
  const u8 line = rd8(iop_rom::COIN_BITS) & 7;
  op(2);
  br();
  if ((rd8(0x6000) >> line) & 1) hi |= 0x80;
  iop_append(JVS_REPORT_OK);
  iop_append(hi);
  iop_append(u8(coins));
  co_return rts();
}

// Screen position of the one gun channel, then the read of 0x7007.
IO_ROUTINE(iop_at::CMD_SCREEN, 0x0A1A) {
  const u8 channels = iop_take();
  op(1);
  br();
  if (channels != 1) {
    iop_append(JVS_REPORT_PARAM);
  } else {
    iop_append(JVS_REPORT_OK);
    for (u32 i = 0; i < 4; ++i) {
      op(2);
      iop_append(rd8(M::GUN_X + i));
    }
  }
  op(2);
  (void)rd8(0x7007);
  co_return rts();
}

// Coin decrease of slot 1 or 2: the used-up count grows by the amount, but
// not past the coins counted; an amount with bit 15 set changes nothing.
IO_ROUTINE(iop_at::CMD_COIN_DEC, 0x0A46) {
  const u8 slot = iop_take();
  op(2);
  br();
  br();
  if (slot != 1 && slot != 2) {
    iop_append(JVS_REPORT_PARAM);
    co_return rts();
  }
  const u8 hi = iop_take();
  const u8 lo = iop_take();
  const u16 amount = u16(hi << 8 | lo);
  iop_append(JVS_REPORT_OK);
  br();
  if (!(amount & 0x8000)) {
    const u32 counted_at = slot == 1 ? M::COINS1 : M::COINS2;
    const u32 used_at = slot == 1 ? M::USED1 : M::USED2;
    op(2);
    const u32 counted = rd16(counted_at);
    op(2);
    u32 used = u32(rd16(used_at)) + amount;
    op(1);
    br();
    if (used > counted) used = counted;
    op(2);
    wr16(used_at, u16(used));
  }
  co_return rts();
}

// General-purpose output: with a byte count of 0 or 1 the next byte is the
// output byte; larger counts take no data byte.
IO_ROUTINE(iop_at::CMD_OUTPUT, 0x0A66) {
  const u8 count = iop_take();
  op(1);
  br();
  if (count <= 1) {
    const u8 v = iop_take();
    op(2);
    wr8(M::OUT_BYTE, v);
  }
  iop_append(JVS_REPORT_OK);
  co_return rts();
}

// Maker command: the sub-command (AND 0x3F) picks a handler from the ROM's
// maker table, which continues in place of this routine.
IO_ROUTINE(iop_at::CMD_MAKER, 0x0AC4) {
  const u8 sub = iop_take();
  op(2);
  const u16 handler = rd16(iop_rom::MAKER + 2u * (sub & 0x3F));
  co_await go(handler);
  co_return;
}
