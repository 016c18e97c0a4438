// The JVS master's link on serial channel 0: its set-up, the sending of a
// request frame (sync, then address, length, data and sum with the escape
// rule; the last byte sent by the transmit interrupt, the line driver released
// by the transmit-end interrupt), the reception of reply frames in the
// receive interrupt, the waits for a reply and the check of its sum. Also the
// node information records kept for the main CPU.
#include "sound/jvs.h"
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_jvs_link() {}

namespace {

constexpr u16 kReplyWait = 0x09EC;  // time-out counts of one reply wait (1.2 ms)
constexpr u16 kFirstByte = 0x1000;  // long wait: counts until the first byte
constexpr u16 kNextByte = 0x5000;   // long wait: counts between bytes

}  // namespace

// Waits until channel 0 can take a byte.
#define WAIT_TDRE(pc)                      \
  for (;;) {                               \
    const bool empty_ = btst(RG::SSR0, 7); \
    br();                                  \
    if (empty_) break;                     \
    co_await idle(pc, 10);                 \
  }

SUB_ROUTINE(sp_at::JVS_SETUP, 0x1A81) {
  bset(RG::PBDR, 0);
  set8(RG::SMR0, 0x00);
  op(2);
  (void)rd8(RG::SSR0);
  set8(RG::SSR0, 0);
  set8(RG::BRR0, 3);
  set8(RG::SCR0, 0x72);
  SP_CALL(sp_at::CLEAR_BLOCKS, 0x19A6);
  set16(M::JVS_CLEARED, 0);
  for (u32 a = M::COIN_DEC_SENT; a <= M::FRAMES + 1; ++a) set8(a, 0);
  set8(M::RX_STATE, 0);
  set8(M::VT_UNUSED, 0);
  set8(M::VT_SEQUENCE, 0);
  set8(M::VT_STATE, 0);
  set32(M::RX_POS, M::RX);
  set8(M::TX, JVS_SYNC);
  set8(M::RX_LAST, JVS_SYNC);
  set16(0x083600, 0);
  set16(0x083604, 0);
  set16(M::VENDOR_REQUEST, 0);
  set16(M::VENDOR_RESULT, 0);
  set16(M::BOARD_ID_REQUEST, 0);
  set16(M::BUS_ATTEMPTS, 0);
  set8(M::SUPERVISION, 0);
  set32(M::BUS_STATE, sp_at::POLLING);
  SP_CALL(sp_at::INFO_CLEAR, 0x1A74);
  set16(M::VENDOR_VALUE, 0xC0D0);
  co_return rts();
}

// Send sync: trace, clear the error and receive flags, then the sync byte.
SUB_ROUTINE(sp_at::SEND_SYNC, 0x2B7B) {
  op(2);
  SP_TRACE(0x40, rd8(M::TX + 3), 0x2B54);
  ssr_clear(RG::SSR0, SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER);
  WAIT_TDRE(0x2B60);
  set8(RG::TDR0, JVS_SYNC);
  bclr(RG::SSR0, 7);
  co_return rts();
}

// Send frame: address, length and data with their sum, escaping 0xE0 and
// 0xD0; the sum is left to the transmit interrupt. Returns once the frame is
// out and the line driver is released.
SUB_ROUTINE(sp_at::SEND_FRAME, 0x2BF9) {
  op(2);
  const u32 n = u32(rd8(M::TX + 2)) + 1;
  u8 sum = 0;
  for (u32 i = 0; i < n; ++i) {
    op(1);
    u8 b = rd8(M::TX + 1 + i);
    op(1);
    sum = u8(sum + b);
    op(2);
    br();
    br();
    if (b == JVS_SYNC || b == JVS_ESCAPE) {
      WAIT_TDRE(0x2B94);
      set8(RG::TDR0, JVS_ESCAPE);
      bclr(RG::SSR0, 7);
      b = u8(b - 1);
    }
    WAIT_TDRE(0x2BA4);
    op(1);
    wr8(RG::TDR0, b);
    bclr(RG::SSR0, 7);
    op(1);
    br();
    co_await tick(0x2BB2);
  }
  op(1);
  wr8(M::TX + 1 + n, sum);
  op(2);
  br();
  br();
  if (sum == JVS_SYNC || sum == JVS_ESCAPE) {
    WAIT_TDRE(0x2BC4);
    set8(RG::TDR0, JVS_ESCAPE);
    bclr(RG::SSR0, 7);
    sum = u8(sum - 1);
  }
  op(2);
  wr8(M::TX_LAST, sum);
  bset(RG::SCR0, 7);
  for (;;) {
    op(2);
    const u8 scr = rd8(RG::SCR0);
    op(2);
    const u8 ssr = rd8(RG::SSR0);
    br();
    br();
    if (!(scr & (SCR_TIE | SCR_TEIE)) && (ssr & SSR_TEND)) break;
    co_await idle(0x2BE0, 12);
  }
  bclr(RG::PBDR, 0);
  co_return rts();
}

// Transmit data empty: the frame's last byte.
SUB_ROUTINE(sp_at::TX_LAST, 0x3529) {
  push32(er(0));
  bclr(RG::SCR0, 7);
  op(2);
  wr8(RG::TDR0, rd8(M::TX_LAST));
  bclr(RG::SSR0, 7);
  bset(RG::SCR0, 2);
  er(0, pop32());
  co_return rte();
}

// Transmit end: the line driver off.
SUB_ROUTINE(sp_at::TX_END, 0x3533) {
  bclr(RG::PBDR, 0);
  bclr(RG::SCR0, 2);
  co_return rte();
}

// One received byte: sync, address (0 = for the master), length, data with
// escapes; a complete frame sets the reply flag.
SUB_ROUTINE(sp_at::RX_BYTE, 0x34C1) {
  push32(er(0));
  push32(er(1));
  op(2);
  u8 b = rd8(RG::RDR0);
  op(1);
  br();
  if (b == JVS_SYNC) {
    set8(M::RX, JVS_SYNC);
    set32(M::RX_POS, M::RX + 1);
    set8(M::RX_STATE, 1);
    op(2);
    wr8(M::RX_LAST, b);
  } else {
    op(2);
    const u8 state = rd8(M::RX_STATE);
    br();
    if (state != 0) {
      op(2);
      const u8 prev = rd8(M::RX_LAST);
      op(2);
      wr8(M::RX_LAST, b);
      op(1);
      br();
      if (b != JVS_ESCAPE) {
        op(1);
        br();
        if (prev == JVS_ESCAPE) b = u8(b + 1);
        op(2);
        const u32 at = rd32(M::RX_POS);
        op(1);
        wr8(at, b);
        op(2);
        wr32(M::RX_POS, at + 1);
        br();
        br();
        if (state == 1) {
          br();
          if (b == JVS_MASTER) {
            set8(M::RX_STATE, 2);
          } else {
            inc8(M::OTHER_FRAMES);
            set8(M::RX_STATE, 0);
          }
        } else if (state == 2) {
          br();
          if (b == 0) {
            inc8(M::OTHER_FRAMES);
            set8(M::RX_STATE, 0);
          } else {
            op(2);
            wr8(M::RX_LEFT, b);
            set8(M::RX_STATE, 3);
          }
        } else {
          op(2);
          const u8 left = u8(rd8(M::RX_LEFT) - 1);
          op(2);
          wr8(M::RX_LEFT, left);
          br();
          if (left == 0) {
            set8(M::REPLY_READY, 1);
            inc16(M::FRAMES);
            op(2);
            SP_TRACE(0x4A, rd8(M::RX + 2), 0x347A);
            set8(M::RX_STATE, 0);
          }
        }
      }
    }
  }
  inc8(M::RX_BYTES);
  pulse();
  bclr(RG::SSR0, 6);
  er(1, pop32());
  er(0, pop32());
  co_return rte();
}

// Receive error: an overrun or a framing error counted; reception restarts.
SUB_ROUTINE(sp_at::RX_ERROR, 0x350F) {
  push32(er(0));
  op(2);
  const u8 ssr = rd8(RG::SSR0);
  br();
  if (ssr & SSR_ORER) {
    inc8(M::OVERRUNS);
  } else {
    inc8(M::FRAMING_ERRORS);
  }
  set8(M::RX_STATE, 0);
  pulse();
  op(2);
  wr8(RG::SSR0, u8(ssr & ~(SSR_ORER | SSR_FER | SSR_PER)));
  er(0, pop32());
  co_return rte();
}

// Wait for a reply: 1.2 ms after the last byte or tick, or until the frame
// is complete.
SUB_ROUTINE(sp_at::WAIT_REPLY, 0x2C55) {
  op(2);
  SP_TRACE(0x41, rd8(M::TX + 1), 0x2C00);
  for (;;) {
    op(2);
    const u8 before = rd8(M::RX_BYTES);
    timeout_clear();
    set8(M::TICK_MARK, 0);
    bool ready = false;
    for (;;) {
      pulse();
      op(2);
      br();
      if (rd8(M::REPLY_READY) != 0) {
        ready = true;
        break;
      }
      br();
      if (timeout_count() >= kReplyWait) break;
      co_await idle(0x2C18, 16);
    }
    if (ready) break;
    op(2);
    const u8 after = rd8(M::RX_BYTES);
    op(2);
    const u8 mark = rd8(M::TICK_MARK);
    br();
    br();
    if (after == before && mark == 0) break;
    co_await tick(0x2C08);
  }
  co_return rts();
}

SUB_ROUTINE(sp_at::WAIT_THREE, 0x2C5D) {
  SP_CALL(sp_at::WAIT_REPLY, 0x2C5A);
  SP_CALL(sp_at::WAIT_REPLY, 0x2C5B);
  SP_CALL(sp_at::WAIT_REPLY, 0x2C5C);
  co_return rts();
}

// Long wait: up to 0x1000 counts for the first byte, then while bytes keep
// coming within 0x5000 counts of each other.
SUB_ROUTINE(sp_at::WAIT_LONG, 0x2CD3) {
  op(2);
  const u8 start = rd8(M::RX_BYTES);
  u8 seen = start;
  u16 limit = kFirstByte;
  timeout_clear();
  for (;;) {
    pulse();
    op(2);
    const u8 now = rd8(M::RX_BYTES);
    br();
    if (now != seen) {
      seen = now;
      limit = kNextByte;
      timeout_clear();
      continue;
    }
    br();
    if (timeout_count() >= limit) break;
    co_await idle(0x2C80, 16);
  }
  SP_TRACE(0x42, u8(-(seen - start)), 0x2CC8);
  co_return rts();
}

// Check the reply: a complete frame whose sum is wrong is counted and dropped.
SUB_ROUTINE(sp_at::CHECK_REPLY, 0x2D21) {
  op(2);
  br();
  if (rd8(M::REPLY_READY) == 0) co_return rts();
  op(2);
  const u8 len = rd8(M::RX + 2);
  op(2);
  u8 sum = u8(rd8(M::RX + 1) + len);
  for (u32 i = 0; i + 1 < len; ++i) {
    op(1);
    sum = u8(sum + rd8(M::RX + 3 + i));
    op(2);
    br();
    co_await tick(0x2CF0);
  }
  op(1);
  br();
  if (sum != rd8(M::RX + 2 + len)) {
    inc8(M::BAD_SUMS);
    set8(M::REPLY_READY, 0);
  }
  co_return rts();
}

// Node information clear: the words 0x00-0x0E, 0x10 and 0x78-0x7E of all
// 32 records.
SUB_ROUTINE(sp_at::INFO_CLEAR, 0x357F) {
  for (u32 n = 0; n < 32; ++n) {
    const u32 rec = info(n);
    for (u32 w = 0; w <= 0x0E; w += 2) {
      op(1);
      wr16(rec + w, 0);
    }
    op(1);
    wr16(rec + ni::IDENT, 0);
    for (u32 w = 0x78; w <= 0x7E; w += 2) {
      op(1);
      wr16(rec + w, 0);
    }
    op(2);
    br();
    co_await tick(0x3560);
  }
  co_return rts();
}

// Failed-poll counts of the present nodes into their node information.
SUB_ROUTINE(sp_at::INFO_POLLS, 0x35AD) {
  for (u32 k = 1; k < 32; ++k) {
    op(2);
    br();
    if (rd8(block(k) + nb::PRESENT) != 0) {
      op(2);
      wr16(info(k) + ni::FAILED, rd16(block(k) + nb::FAILED));
    }
    op(2);
    br();
    co_await tick(0x3596);
  }
  co_return rts();
}
