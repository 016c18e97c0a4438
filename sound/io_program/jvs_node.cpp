// The I/O board as a JVS node on its serial channel 0: set-up, the receive
// interrupt's state machine (sync, node, length, data with escapes, checksum),
// the processing of a complete request (bus reset, address assignment, resend
// and the command loop over the ROM's command table) and the transmission of
// the reply, all inside the receive interrupt with interrupts masked.
#include "sound/io_program/io_program.h"
#include "sound/jvs.h"

using namespace h8r;
namespace RG = iop_reg;
namespace M = iop_ram;

void iop_family_jvs_node() {}

namespace {

constexpr s32 kPollPass = 10;      // BTST #n,@aa:8 and a branch
constexpr u16 kReplyDelay = 0x30;  // free-running counts between request and reply

}  // namespace

IO_ROUTINE(iop_at::NODE_SETUP, 0x04EC) {
  set8(M::TX_BUF, JVS_SYNC);
  set8(M::TX_BUF + 1, JVS_MASTER);
  set8(M::NODE_ADDR, JVS_UNASSIGNED);
  for (u32 a = M::RX_BYTES; a <= M::UNKNOWN_REPLIES + 1; ++a) set8(a, 0);
  set16(M::REPLIES, 0);
  set16(M::GOOD_PACKETS, 0);
  set16(M::OTHER_NODE, 0);
  set8(M::BOARD_TEXT, 0);
  set16(M::RX_PTR, M::RX_BUF);
  set8(M::RX_PREV, JVS_SYNC);
  set8(M::RX_STATE, 0);
  bclr(RG::P5DR, 2);
  set8(RG::SCR0, 0);
  set8(RG::SMR0, 0);
  set8(RG::BRR0, 3);
  op(1);
  for (int i = 0; i < 10; ++i) {
    op(1);
    br();
  }
  op(1);
  const u8 ssr = rd8(RG::SSR0);
  (void)ssr;
  set8(RG::SSR0, 0);
  co_return rts();
}

// Receive error: counts an overrun, else a framing error, and clears the
// error and receive flags.
IO_ROUTINE(iop_at::RX_ERROR, 0x0518) {
  push16(r(0));
  op(1);
  const u8 ssr = rd8(RG::SSR0);
  br();
  if (ssr & 0x20) {
    inc8(M::OVERRUNS);
  } else if (ssr & 0x10) {
    br();
    inc8(M::FRAMING_ERRORS);
  }
  op(2);
  wr8(RG::SSR0, u8(ssr & ~0x78));
  r(0, pop16());
  co_return rte();
}

// One received byte.
IO_ROUTINE(iop_at::RX_BYTE, 0x061E) {
  push16(r(0));
  push16(r(1));
  push16(r(5));
  push16(r(6));
  op(1);
  const u8 raw = rd8(RG::RDR0);
  op(1);
  br();
  if (raw == JVS_SYNC) {
    // A new packet starts with no escape pending: a 0xD0 left over from a
    // broken packet must not change the new packet's node byte.
    set8(M::RX_PREV, JVS_SYNC);
    set8(M::RX_BUF, JVS_SYNC);
    set16(M::RX_PTR, M::RX_BUF + 1);
    set8(M::RX_STATE, 1);
    set8(M::WD_COUNT, 0);
  } else {
    op(2);
    const u8 state = rd8(M::RX_STATE);
    br();
    if (state != 0) {
      op(2);
      const u8 prev = rd8(M::RX_PREV);
      op(2);
      wr8(M::RX_PREV, raw);
      op(1);
      br();
      if (raw != JVS_ESCAPE) {
        u8 b = raw;
        op(1);
        br();
        if (prev == JVS_ESCAPE) b = u8(b + 1);
        op(2);
        const u16 at = rd16(M::RX_PTR);
        wr8(at, b);
        op(3);
        wr16(M::RX_PTR, u16(at + 1));
        op(2);
        br();
        if (state == 1) {
          op(2);
          const u8 own = rd8(M::NODE_ADDR);
          br();
          br();
          if (b == own || b == JVS_BROADCAST) {
            set8(M::RX_STATE, 2);
          } else {
            inc16(M::OTHER_NODE);
            set8(M::RX_STATE, 0);
          }
        } else if (state == 2) {
          br();
          if (b == 0) {
            inc8(M::ZERO_LENGTH);
            set8(M::RX_STATE, 0);
          } else {
            op(2);
            wr8(M::RX_LEFT, b);
            set8(M::RX_STATE, 3);
          }
        } else if (state == 3) {
          op(2);
          const u8 left = u8(rd8(M::RX_LEFT) - 1);
          op(2);
          wr8(M::RX_LEFT, left);
          br();
          if (left == 0) {
            set16(RG::FRC, 0);
            op(2);
            const u8 len = rd8(M::RX_BUF + 2);
            op(2);
            u8 sum = u8(rd8(M::RX_BUF + 1) + len);
            for (u32 i = 0; i + 1 < len; ++i) {
              op(1);
              sum = u8(sum + rd8(M::RX_BUF + 3 + i));
              op(1);
              br();
              co_await tick(0x05D8);
            }
            op(1);
            const u8 check = rd8(M::RX_BUF + 2 + len);
            br();
            if (sum == check) {
              if (!co_await call(iop_at::PROCESS, 0x05EA)) co_return;
              inc16(M::GOOD_PACKETS);
            } else {
              inc8(M::BAD_SUMS);
              if (!co_await call(iop_at::BAD_SUM_REPLY, 0x05F8)) co_return;
            }
            set8(M::RX_STATE, 0);
          }
        }
      }
    }
  }
  inc8(M::RX_BYTES);
  bclr(RG::SSR0, 6);
  r(6, pop16());
  r(5, pop16());
  r(1, pop16());
  r(0, pop16());
  co_return rte();
}

// A complete request with a good checksum.
IO_ROUTINE(iop_at::PROCESS, 0x06F0) {
  op(2);
  r(IOP_REQ, u16(M::RX_BUF + 3));
  op(2);
  r(IOP_REPLY, u16(M::TX_BUF + 4));
  op(2);
  const u8 first = rd8(M::RX_BUF + 3);
  charge(4 * 4);
  if (first == JVS_CMD_RESET) {
    op(2);
    br();
    if (rd8(M::RX_BUF + 4) == JVS_RESET_ARG) {
      bclr(RG::P4DR, 2);
      set8(M::NODE_ADDR, JVS_UNASSIGNED);
    }
    co_return rts();
  }
  if (first == JVS_CMD_SETADDR) {
    op(2);
    br();
    if (rd8(M::NODE_ADDR) != JVS_UNASSIGNED) co_return rts();
    op(1);
    const u8 p4 = rd8(RG::P4DR);
    br();
    br();
    if ((p4 & 0x10) && (p4 & 0x08)) co_return rts();
    op(2);
    const u8 addr = rd8(M::RX_BUF + 4);
    op(2);
    wr8(M::NODE_ADDR, addr);
    set8(M::TX_BUF + 2, 3);
    set8(M::TX_BUF + 3, JVS_STATUS_OK);
    set8(M::TX_BUF + 4, JVS_REPORT_OK);
    if (!co_await call(iop_at::REPLY, 0x0654)) co_return;
    co_return rts();
  }
  if (first == JVS_CMD_COMMCHG) co_return rts();
  if (first == JVS_CMD_RESEND) {
    if (!co_await call(iop_at::REPLY, 0x0660)) co_return;
    co_return rts();
  }

  // The command loop, up to the checksum byte.
  op(2);
  const u16 end = u16(M::RX_BUF + 2 + rd8(M::RX_BUF + 2));
  u8 status = JVS_STATUS_OK;
  for (;;) {
    op(1);
    br();
    if (r(IOP_REQ) >= end) break;
    const u8 code = iop_take();
    op(1);
    br();
    if (code >= 0x80) {
      status = JVS_STATUS_UNKNOWN;
      break;
    }
    op(2);
    const u16 handler = rd16(iop_rom::COMMANDS + 2u * code);
    op(1);
    br();
    if (handler == 0) {
      status = JVS_STATUS_UNKNOWN;
      break;
    }
    if (!co_await call(handler, 0x06A2)) co_return;
    op(2);
    br();
    if (r(IOP_REPLY) >= M::TX_LIMIT) {
      status = JVS_STATUS_OVERFLOW;
      r(IOP_REPLY, u16(M::TX_BUF + 4));
      break;
    }
    co_await tick(0x0680);
  }
  op(2);
  wr8(M::TX_BUF + 3, status);
  op(3);
  wr8(M::TX_BUF + 2, u8(r(IOP_REPLY) - (M::TX_BUF + 3) + 1));
  set8(M::TX_BUF + 1, JVS_MASTER);
  br();
  if (status == JVS_STATUS_UNKNOWN) inc8(M::UNKNOWN_REPLIES);
  br();
  if (status == JVS_STATUS_OVERFLOW) inc8(M::OVERFLOW_REPLIES);
  if (!co_await call(iop_at::REPLY, 0x06EC)) co_return;
  co_return rts();
}

// Sends the reply buffer: after the reply delay, with the line driver on,
// sync, then node, length and the rest with escapes, then the checksum.
IO_ROUTINE(iop_at::REPLY, 0x07A6) {
  for (;;) {
    op(2);
    const u16 frc = rd16(RG::FRC);
    op(2);
    wr16(M::FRC_WAIT, frc);
    op(2);
    br();
    if (frc >= kReplyDelay) break;
    co_await tick(iop_at::REPLY);
  }
  bset(RG::P5DR, 2);
  op(2);
  const u32 n = u32(rd8(M::TX_BUF + 2)) + 1;  // node, length, status and the rest
  u8 sum = 0;
  for (u32 i = 0; i <= n + 1; ++i) {
    // i = 0 the sync byte (not escaped, not summed); then n bytes from the
    // node byte on; then the checksum.
    u8 b;
    if (i == 0) {
      b = JVS_SYNC;
    } else if (i <= n) {
      op(1);
      b = rd8(M::TX_BUF + i);
      op(1);
      sum = u8(sum + b);
    } else {
      b = sum;
    }
    u8 wire[2] = {b, 0};
    int k = 1;
    op(2);
    br();
    br();
    if (i > 0 && (b == JVS_SYNC || b == JVS_ESCAPE)) {
      wire[0] = JVS_ESCAPE;
      wire[1] = u8(b - 1);
      k = 2;
    }
    for (int j = 0; j < k; ++j) {
      for (;;) {
        const bool empty = btst(RG::SSR0, 7);
        br();
        if (empty) break;
        co_await idle(0x0730, kPollPass);
      }
      op(1);
      wr8(RG::TDR0, wire[j]);
      bclr(RG::SSR0, 7);
    }
    op(1);
    br();
    co_await tick(0x0720);
  }
  inc16(M::REPLIES);
  for (;;) {
    const bool done = btst(RG::SSR0, 2);
    br();
    if (done) break;
    co_await idle(0x0790, kPollPass);
  }
  bclr(RG::P5DR, 2);
  bset(RG::P4DR, 2);
  op(2);
  const u16 frc = rd16(RG::FRC);
  op(2);
  wr16(M::FRC_SENT, frc);
  co_return rts();
}

// Checksum error: E0 00 02 03 05 at once, with the line driver on around it.
IO_ROUTINE(iop_at::BAD_SUM_REPLY, 0x0CDA) {
  static const u8 reply[5] = {JVS_SYNC, JVS_MASTER, 2, JVS_STATUS_CHECKSUM, 5};
  bset(RG::P5DR, 2);
  for (const u8 b : reply) {
    for (;;) {
      const bool empty = btst(RG::SSR0, 7);
      br();
      if (empty) break;
      co_await idle(0x0C04, kPollPass);
    }
    op(1);
    wr8(RG::TDR0, b);
    bclr(RG::SSR0, 7);
    op(1);
    br();
  }
  for (;;) {
    const bool done = btst(RG::SSR0, 2);
    br();
    if (done) break;
    co_await idle(0x0C20, kPollPass);
  }
  bclr(RG::P5DR, 2);
  co_return rts();
}
