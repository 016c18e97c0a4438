// Start-up of the sound CPU: on-chip and port set-up, the RAM test that spares
// the mailbox, the identity and variables the main CPU reads, the timers, the
// set-up of every service and of the sound driver, the first clock read and
// the start of the I/O bus, then the main loop. Also the trace record writer
// and the port snapshot.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_startup() {}

namespace {

// MOV.B #imm,R0L; MOV.B R0L,@reg.
void reg8(u32 a, u8 v) {
  op(1);
  op(2);
  wr8(a, v);
}

// One long word of the RAM test: 0xAAAAAAAA, 0x55555555, then 0. False at
// the first value that does not read back.
bool test_long(u32 a) {
  op(3);
  wr32(a, 0xAAAAAAAAu);
  const u32 first = rd32(a);
  op(1);
  br();
  if (first != 0xAAAAAAAAu) return false;
  op(3);
  wr32(a, 0x55555555u);
  const u32 second = rd32(a);
  op(1);
  br();
  if (second != 0x55555555u) return false;
  op(1);
  wr32(a, 0);
  return true;
}

}  // namespace

SUB_ROUTINE(sp_at::RESET, 0x029F) {
  orc(CCR_I);
  op(3);
  er(7, M::STACK_TOP);

  reg8(RG::SYSCR, 0x03);
  reg8(0xFFFFEC, 0x00);
  reg8(0xFFFFED, 0xFF);
  reg8(0xFFFFEE, 0xF3);
  reg8(0xFFFFEF, 0xFE);
  reg8(0xFFFFF3, 0xDE);
  reg8(RG::IPRA, 0x04);
  reg8(RG::IPRB, 0x08);
  reg8(RG::ISR, 0x00);
  reg8(RG::IER, 0x02);
  reg8(RG::ISCR, 0x02);

  reg8(RG::P6DDR, 0xFC);
  reg8(RG::P8DDR, 0x01);
  reg8(RG::P9DDR, 0x23);
  reg8(RG::PADDR, 0x7F);
  bclr(RG::PADR, 4);
  bclr(RG::PADR, 1);
  bclr(RG::PADR, 0);
  reg8(RG::PBDDR, 0x3F);
  bclr(RG::PBDR, 4);
  bset(RG::PBDR, 2);
  bclr(RG::PBDR, 3);
  bclr(RG::PBDR, 1);
  bclr(RG::PBDR, 0);

  // RAM test: the on-chip RAM, then the shared RAM without the mailbox.
  u32 result = 0xFFFFFFFFu;
  bool failed = false;
  op(3);
  for (u32 a = M::ONCHIP; a < M::ONCHIP + 512; a += 4) {
    if (!test_long(a)) {
      result = a;
      failed = true;
      break;
    }
    op(2);
    br();
    co_await tick(0x016A);
  }
  op(3);
  for (u32 a = 0x080000; !failed && a < 0x090000; a += 4) {
    op(2);
    br();
    br();
    if (a >= M::VERSION && a < 0x084000) continue;
    if (!test_long(a)) {
      result = a;
      break;
    }
    op(2);
    br();
    co_await tick(0x0190);
  }
  set32(M::RAM_TEST, result);

  SP_CALL(sp_at::CONFIG_SEND, 0x01A8);

  // A delay of 16,384 long-word writes.
  op(3);
  for (u32 n = 0; n < 16384; ++n) {
    op(3);
    wr32(M::DELAY_WORD, 0x61616161u);
    op(1);
    br();
    co_await tick(0x01B6);
  }

  SP_CALL(sp_at::IDENTITY, 0x01C0);
  set8(M::BOARD_TEXT, 0);
  set16(M::NODES, 1);
  SP_CALL(sp_at::JVS_SETUP, 0x01CE);
  SP_CALL(sp_at::MAILBOX_TABLES, 0x01D4);

  // Input map defaults: both players' switches and coins of node 1, its
  // analog channels and its first output word.
  set16(M::MAP_SWITCH, 0x0100);
  set16(M::MAP_SWITCH + 2, 0x0101);
  set16(M::MAP_COIN, 0x0100);
  set16(M::MAP_COIN + 2, 0x0101);
  for (u32 i = 0; i < 8; ++i) set16(M::MAP_ANALOG + 2 * i, u16(0x0100 + i));
  set16(M::MAP_OUTPUT, 0x0100);
  set16(M::MAP_REQUEST, SP_REQUEST);
  SP_CALL(sp_at::MAP_REQUEST, 0x0222);

  SP_CALL(sp_at::CLOCK_SCI, 0x0228);
  SP_CALL(sp_at::ITU_SETUP, 0x022E);
  SP_CALL(sp_at::DRIVER_INIT, 0x0234);
  bset(RG::PBDR, 5);
  SP_CALL(sp_at::AD_SETUP, 0x023E);
  SP_CALL(sp_at::VOL_DEFAULTS, 0x0244);
  SP_CALL(sp_at::EXT_DEFAULTS, 0x024A);

  pulse();
  andc(u8(~(CCR_I | CCR_UI)));

  SP_CALL(sp_at::CLOCK_FIRST, 0x0256);
  SP_CALL(sp_at::BUS_START, 0x025C);
  co_await go(sp_at::MAIN_LOOP);
  co_return;
}

// ITU timers: channels 0-3 count at clock/8; 0 and 1 overflow 120 times a
// second (0x10000 - 0xBB18 counts) and interrupt; 2 is the free-running time
// stamp; 3 the time-out counter of the waiting loops.
SUB_ROUTINE(sp_at::ITU_SETUP, 0x0483) {
  for (const u32 tcr : {RG::TCR0, RG::TCR1, RG::TCR2, RG::TCR3}) reg8(tcr, 0x83);
  reg8(RG::TSNC, 0xE0);
  reg8(RG::TMDR, 0x80);
  reg8(RG::TFCR, 0xC0);
  reg8(RG::TOER, 0xC0);
  reg8(RG::TOCR, 0xFF);
  for (const u32 tcr : {RG::TCR0, RG::TCR1}) {
    set16(tcr + 4, 0xBB18);
    reg8(tcr + 1, 0x88);
    reg8(tcr + 2, 0xFC);
  }
  for (const u32 tcr : {RG::TCR2, RG::TCR3}) {
    set16(tcr + 4, 0x0000);
    reg8(tcr + 2, 0xF8);
  }
  reg8(RG::TSTR, 0xEF);
  co_return rts();
}

// Tick wait: one main-loop pass per frame tick at most.
SUB_ROUTINE(sp_at::TICK_WAIT, 0x1773) {
  set8(M::TICK_WAIT, 1);
  for (;;) {
    pulse();
    op(2);
    br();
    if (rd8(M::TICK_WAIT) == 0) break;
    co_await idle(0x1752, 12);
  }
  inc16(M::PASSES);
  pulse();
  co_return rts();
}

// Identity and variables: the version word, the identity strings and words
// from the ROM's identity record, the start-up count and the private
// variables of the main loop and the trace.
SUB_ROUTINE(sp_at::IDENTITY, 0x1865) {
  SP_CALL(sp_at::VERSION_WORD, 0x177A);

  op(3);
  for (u32 a = M::IDENT_STRINGS; a < M::IDENT_STRINGS + 64; ++a) {
    op(1);
    wr8(a, 0);
    op(2);
    br();
    co_await tick(0x1782);
  }
  // The two strings one after the other, each with its terminator; a string
  // that would not fit stops at the end of the area, which keeps its last 0.
  u32 to = M::IDENT_STRINGS;
  for (const u32 from : {u32(sp_rom::IDENT_TEXT), u32(sp_rom::VERSION_TEXT)}) {
    op(3);
    for (u32 at = from; to < M::IDENT_STRINGS + 63; ++at) {
      op(1);
      const u8 c = rd8(at);
      op(1);
      wr8(to++, c);
      op(2);
      br();
      if (c == 0) break;
      co_await tick(0x1796);
    }
  }
  op(3);
  wr32(M::IDENT_WORDS, rd32(sp_rom::IDENT_RECORD));
  op(3);
  wr32(M::IDENT_WORDS + 4, rd32(sp_rom::IDENT_RECORD + 4));

  set16(M::PUBLISHED, 0);
  set16(M::OUT_HOLD, 0);
  set16(M::METER_SELECT, 0);
  set8(M::SKIP_VENDOR_SETUP, 0);
  inc16(M::STARTS);

  set32(M::DRIVER_START, sp_at::DRIVER_INIT);
  op(1);
  wr32(M::LOWEST_SP, sp());
  set16(M::COUNTDOWN, 0);

  set32(M::TRACE_POS, M::TRACE_RING);
  set8(M::TRACE_ON, 0);
  set16(M::TRACE_REQUEST, 0);
  set8(M::PASS_TICKS, 0);

  set16(M::PASSES, 0);
  set16(M::HALT, 0);
  set32(M::CONST_8000, 0x00008000u);
  op(2);
  wr8(M::MODE_COPY, rd8(RG::MDCR));
  co_return rts();
}

// Version word: "M.mm" or "MM.mm" from the identity record, as BCD.
SUB_ROUTINE(sp_at::VERSION_WORD, 0x18DF) {
  op(2);
  const u8 c0 = rd8(sp_rom::VERSION_TEXT);
  op(2);
  const u8 c1 = rd8(sp_rom::VERSION_TEXT + 1);
  u8 major;
  u32 minor_at;
  op(1);
  br();
  if (c1 == '.') {
    op(2);
    major = u8((c0 - 0x30) & 0x0F);
    minor_at = sp_rom::VERSION_TEXT + 2;
  } else {
    op(5);
    major = u8(((c0 - 0x30) & 0x0F) << 4 | ((c1 - 0x30) & 0x0F));
    minor_at = sp_rom::VERSION_TEXT + 3;
  }
  op(2);
  const u8 m0 = rd8(minor_at);
  op(2);
  const u8 m1 = rd8(minor_at + 1);
  op(5);
  const u8 minor = u8(((m0 - 0x30) & 0x0F) << 4 | ((m1 - 0x30) & 0x0F));
  op(2);
  wr16(M::VERSION, u16(major << 8 | minor));
  co_return rts();
}

// Port snapshot: R0L and the levels of ports 6, 7, 8, 9, A and B.
SUB_ROUTINE(sp_at::PORT_SNAPSHOT, 0x1917) {
  op(2);
  wr8(M::PORT_SNAPSHOT, rl(0));
  u32 to = M::PORT_SNAPSHOT + 1;
  for (const u32 dr : {RG::P6DR, RG::P7DR, RG::P8DR, RG::P9DR, RG::PADR, RG::PBDR}) {
    op(2);
    const u8 v = rd8(dr);
    op(2);
    wr8(to++, v);
  }
  co_return rts();
}

// Trace record writer: event code in R0H, value in R0L; only while the pass
// is traced. The position wraps from the end of the ring to its start.
SUB_ROUTINE(sp_at::TRACE, 0x1987) {
  push32(er(0));
  push32(er(1));
  op(2);
  br();
  if (rd8(M::TRACE_ON) != 0) {
    op(1);
    u32 pos = rd32(M::TRACE_POS);
    op(1);
    wr8(pos, rh(0));
    op(1);
    wr8(pos + 1, rl(0));
    const u16 t = stamp();
    op(1);
    wr16(pos + 2, t);
    op(2);
    pos += 4;
    op(3);
    br();
    if (pos == M::TRACE_END) pos = M::TRACE_RING;
    op(1);
    wr32(M::TRACE_POS, pos);
  }
  er(1, pop32());
  er(0, pop32());
  co_return rts();
}
