// JVS routines of the program's upper half: the supervision that restarts a
// bus on which no node stays healthy (one step every 128 main-loop passes:
// clear, reset, test with a set-address frame, start again), the vendor
// set-up request that arms a node's link watchdog, the poll of vendor-type
// 0x90 nodes, and the frames sent byte by byte by polling: the raw frame test
// and the vendor value requests.
#include "sound/jvs.h"
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_jvs_upper() {}

namespace {

constexpr u16 kHealthyFailures = 0x40;
constexpr u16 kRawLate = 0x918;

enum : u8 { RESTART_DONE = 0x3D, RESTART_FAILED = 0x3E };

}  // namespace

// Waits until channel 0 can take a byte.
#define WAIT_TDRE(pc)                      \
  for (;;) {                               \
    const bool empty_ = btst(RG::SSR0, 7); \
    br();                                  \
    if (empty_) break;                     \
    co_await idle(pc, 10);                 \
  }

// Vendor set-up: arms the link watchdog of a node whose flag word has bit 9
// (not after a supervision restart). R0L = 1 done or skipped, 0 failed.
SUB_ROUTINE(sp_at::VENDOR_SETUP, 0x38ED) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 skip = rd8(M::SKIP_VENDOR_SETUP);
  op(2);
  const u16 flags = rd16(b + nb::FLAGS);
  br();
  br();
  if (skip != 0 || !(flags & 0x0200)) {
    op(1);
    rl(0, 1);
    co_return rts();
  }
  set8(M::REPLY_READY, 0);
  op(2);
  tx_request(rd8(b + nb::ADDR), {0x70, 0x18, JVS_WATCHDOG_KEY1, JVS_WATCHDOG_KEY2, 0x01, 0x04});
  bset(RG::PBDR, 0);
  SP_CALL(sp_at::SEND_SYNC, 0x3880);
  SP_CALL(sp_at::SEND_FRAME, 0x3886);
  SP_CALL(sp_at::WAIT_THREE, 0x388C);
  bset(RG::PBDR, 0);
  SP_CALL(sp_at::CHECK_REPLY, 0x3896);
  op(2);
  br();
  if (rd8(M::REPLY_READY) != 0) {
    op(1);
    rl(0, 1);
  } else {
    inc8(M::FAILED);
    op(1);
    rl(0, 0);
  }
  co_return rts();
}

// Poll of a vendor-type 0x90 node: switches, analog inputs, outputs.
SUB_ROUTINE(sp_at::POLL_90, 0x3A2F) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 players = rd8(b + nb::PLAYERS);
  op(2);
  const u8 bytes = rd8(b + nb::SW_BYTES);
  op(2);
  const u8 analog = rd8(b + nb::ANALOG_CH);
  op(2);
  const u8 out_bytes = rd8(b + nb::OUT_BYTES);
  op(2);
  const u8 aouts = rd8(b + nb::AOUT_CH);
  u32 at = M::TX + 3;
  auto put = [&at](u8 v) {
    op(1);
    wr8(at++, v);
  };
  const bool switches = players != 0 && bytes != 0;
  br();
  if (switches) {
    put(0x20);
    put(players);
    put(bytes);
  }
  br();
  if (analog != 0) {
    put(0x22);
    put(analog);
  }
  br();
  if (out_bytes != 0) {
    put(0x32);
    put(out_bytes);
    for (u32 i = 0; i < out_bytes; ++i) {
      op(2);
      put(rd8(b + nb::OUTPUTS + i));
      co_await tick(0x3940);
    }
  }
  br();
  if (aouts != 0) {
    put(0x33);
    put(aouts);
    for (u32 i = 0; i < 2u * aouts; ++i) {
      op(2);
      put(rd8(b + nb::AOUTS + i));
      co_await tick(0x3960);
    }
  }
  op(2);
  wr8(M::TX + 2, u8(at - (M::TX + 2)));
  op(2);
  wr8(M::TX + 1, rd8(b + nb::ADDR));
  bset(RG::PBDR, 0);
  SP_CALL(sp_at::SEND_SYNC, 0x3980);
  SP_CALL(sp_at::SEND_FRAME, 0x3986);
  SP_CALL(sp_at::WAIT_REPLY, 0x398C);
  bset(RG::PBDR, 0);
  SP_CALL(sp_at::CHECK_REPLY, 0x3996);
  op(2);
  br();
  if (rd8(M::REPLY_READY) == 0) co_return rts();

  u32 p = M::RX + 4;
  bool ok = true;
  if (switches) {
    op(2);
    br();
    if (rd8(p++) != JVS_REPORT_OK) {
      ok = false;
    } else {
      op(2);
      wr8(b + nb::TEST, rd8(p++));
      u32 row = b + nb::SWITCHES;
      for (u32 pl = 0; pl < players; ++pl) {
        for (u32 j = 0; j < bytes; ++j) {
          op(2);
          wr8(row + (j & 1), rd8(p++));
          br();
          if ((j & 1) || j + 1 == bytes) row += 0x10;
          co_await tick(0x39E0);
        }
      }
    }
  }
  if (ok && analog != 0) {
    op(2);
    br();
    if (rd8(p++) != JVS_REPORT_OK) {
      ok = false;
    } else {
      for (u32 c = 0; c < analog; ++c) {
        op(2);
        wr16(b + nb::ANALOG + 2 * c, rx_word(p));
        p += 2;
        co_await tick(0x3A10);
      }
    }
  }
  if (!ok) inc8(M::FAILED);
  co_return rts();
}

// Bus supervision: one step of four in the passes whose counter's low byte,
// without bit 7, is 0x69; the step's routine from the ROM's table.
SUB_ROUTINE(sp_at::SUPERVISE, 0x3A59) {
  op(2);
  br();
  if ((rd8(M::PASSES + 1) & 0x7F) != 0x69) co_return rts();
  op(2);
  const u32 step = rd8(M::SUPERVISION) & 3;
  op(2);
  const u32 routine = rd32(sp_rom::SUPERVISION_STEPS + 4 * step);
  SP_CALL(routine, 0x3A52);
  co_return rts();
}

// Step 0: with no node polled and healthy, clear the bus for a restart.
SUB_ROUTINE(sp_at::SUP_CHECK, 0x3AD1) {
  bool healthy = false;
  for (u32 n = 1; n < 32 && !healthy; ++n) {
    op(4);
    br();
    br();
    if (rd16(info(n) + ni::STATUS) == 3 && rd16(info(n) + ni::FAILED) < kHealthyFailures) healthy = true;
    co_await tick(0x3A80);
  }
  br();
  if (healthy) co_return rts();
  set8(M::SUPERVISION, 1);
  set16(M::NODES, 0);
  set8(M::SKIP_VENDOR_SETUP, 1);
  SP_CALL(sp_at::CLEAR_BLOCKS, 0x3AA8);
  op(2);
  const u16 keep = rd16(M::BOARD_TEXT);
  SP_CALL(sp_at::INFO_CLEAR, 0x3AB4);
  op(2);
  wr16(M::BOARD_TEXT, keep);
  set16(M::BUS_PROGRESS, 0x38FF);
  co_return rts();
}

// Step 1: the broadcast reset.
SUB_ROUTINE(sp_at::SUP_RESET, 0x3ADF) {
  SP_CALL(sp_at::RESET_FRAME, 0x3AD8);
  set8(M::SUPERVISION, 2);
  co_return rts();
}

// Step 2: a set-address frame to node 1; with a reply, reset again.
SUB_ROUTINE(sp_at::SUP_TEST, 0x3B15) {
  set8(M::REPLY_READY, 0);
  op(3);
  er(SP_BLOCK, block(1));
  SP_CALL(sp_at::SET_ADDRESS, 0x3AEC);
  SP_CALL(sp_at::WAIT_REPLY, 0x3AF2);
  bset(RG::PBDR, 0);
  SP_CALL(sp_at::CHECK_REPLY, 0x3AFC);
  op(2);
  br();
  if (rd8(M::REPLY_READY) != 0) {
    SP_CALL(sp_at::RESET_FRAME, 0x3B06);
    set8(M::SUPERVISION, 3);
  } else {
    set8(M::SUPERVISION, 1);
  }
  co_return rts();
}

// Step 3: address assignment and identification again.
SUB_ROUTINE(sp_at::SUP_START, 0x3BEB) {
  u8 code = RESTART_FAILED;
  u8 step = 1;
  const bool unaddressed = btst(RG::P6DR, 1);
  br();
  if (unaddressed) {
    SP_CALL(sp_at::ASSIGN, 0x3B26);
    op(2);
    br();
    if (rd16(M::NODES) != 0) {
      SP_CALL(sp_at::IDENTIFY_ALL, 0x3B34);
      op(2);
      br();
      if (rd16(M::NODES) != 0) {
        code = RESTART_DONE;
        step = 0;
      }
    }
  }
  op(2);
  wr8(M::SUPERVISION, step);
  op(2);
  wr8(M::BUS_PROGRESS, code);
  co_return rts();
}

// One byte (R0L) after the sync, by polling, escaped; added to the sum in R4L.
SUB_ROUTINE(sp_at::SEND_BYTE, 0x3DEB) {
  u8 b = rl(0);
  op(1);
  rl(4, u8(rl(4) + b));
  op(2);
  br();
  br();
  if (b == JVS_SYNC || b == JVS_ESCAPE) {
    WAIT_TDRE(0x3DCC);
    set8(RG::TDR0, JVS_ESCAPE);
    bclr(RG::SSR0, 7);
    b = u8(b - 1);
  }
  WAIT_TDRE(0x3DDA);
  op(1);
  wr8(RG::TDR0, b);
  bclr(RG::SSR0, 7);
  co_return rts();
}

// End of a polled frame: the sum (R4L) sent the same way and kept, then the
// transmit interrupts and the wait until the frame is out; line driver off.
SUB_ROUTINE(sp_at::END_FRAME, 0x3E27) {
  u8 sum = rl(4);
  op(2);
  br();
  br();
  if (sum == JVS_SYNC || sum == JVS_ESCAPE) {
    WAIT_TDRE(0x3DF8);
    set8(RG::TDR0, JVS_ESCAPE);
    bclr(RG::SSR0, 7);
    sum = u8(sum - 1);
  }
  WAIT_TDRE(0x3E04);
  op(1);
  wr8(RG::TDR0, sum);
  bclr(RG::SSR0, 7);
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
    co_await idle(0x3E14, 12);
  }
  bclr(RG::PBDR, 0);
  co_return rts();
}

// Raw frame test: the frame in the buffer sent by polling, then a reply wait;
// the sense line and the time word give the status.
SUB_ROUTINE(sp_at::RAW_TEST, 0x3D35) {
  set8(M::REPLY_READY, 0);
  set16(M::RAW_SINCE, 0);
  bset(RG::PBDR, 0);
  ssr_clear(RG::SSR0, SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER);
  WAIT_TDRE(0x3C04);
  op(2);
  wr8(RG::TDR0, rd8(M::TX));
  bclr(RG::SSR0, 7);
  op(1);
  rl(4, 0);
  op(2);
  const u32 n = u32(rd8(M::TX + 2)) + 1;
  for (u32 i = 0; i < n; ++i) {
    op(2);
    rl(0, rd8(M::TX + 1 + i));
    SP_CALL(sp_at::SEND_BYTE, 0x3C2A);
    op(1);
    br();
    co_await tick(0x3C30);
  }
  SP_CALL(sp_at::END_FRAME, 0x3C38);
  SP_CALL(sp_at::WAIT_REPLY, 0x3C3E);
  bset(RG::PBDR, 0);
  u16 status = 0;
  const bool sense = btst(RG::P6DR, 1);
  br();
  if (sense) status |= 0x8000;
  op(2);
  const u16 time = rd16(M::RAW_SINCE);
  op(2);
  const u8 ready = rd8(M::REPLY_READY);
  br();
  br();
  const bool late = time >= kRawLate || ready == 0;
  if (late) status |= 0x4000;
  op(2);
  wr16(M::RAW_STATUS, status);
  u16 shown = time;
  if (!late) {
    op(2);
    shown = rd16(RG::TCNT0);
  }
  op(2);
  wr16(M::RAW_TIME, shown);
  co_return rts();
}

// Vendor value request of node 1 (reply to 0x084030) and node 2 (0x084038).
SUB_ROUTINE(sp_at::VENDOR_VALUE1, 0x3D41) {
  op(3);
  er(SP_BLOCK, block(1));
  op(3);
  er(2, M::VENDOR_REPLIES);
  co_await go(sp_at::VENDOR_VALUE);
  co_return;
}
SUB_ROUTINE(sp_at::VENDOR_VALUE2, 0x3D4D) {
  op(3);
  er(SP_BLOCK, block(2));
  op(3);
  er(2, M::VENDOR_REPLIES + 8);
  co_await go(sp_at::VENDOR_VALUE);
  co_return;
}

// Common part: 0x70 0x01 and the vendor value to the node of ER1, repeated
// until it answers with status 1 and report 1; its 8 bytes to ER2.
SUB_ROUTINE(sp_at::VENDOR_VALUE, 0x3DBF) {
  const u32 b = er(SP_BLOCK);
  const u32 to = er(2);
  for (;;) {
    set8(M::REPLY_READY, 0);
    bset(RG::PBDR, 0);
    WAIT_TDRE(0x3D58);
    set8(RG::TDR0, JVS_SYNC);
    bclr(RG::SSR0, 7);
    op(2);
    const u8 value_hi = rd8(M::VENDOR_VALUE);
    op(2);
    const u8 value_lo = rd8(M::VENDOR_VALUE + 1);
    op(2);
    const u8 bytes[6] = {rd8(b + nb::ADDR), 5, 0x70, 0x01, value_hi, value_lo};
    op(1);
    rl(4, 0);
    for (const u8 v : bytes) {
      op(1);
      rl(0, v);
      SP_CALL(sp_at::SEND_BYTE, 0x3D80);
    }
    SP_CALL(sp_at::END_FRAME, 0x3D88);
    SP_CALL(sp_at::WAIT_REPLY, 0x3D8E);
    bset(RG::PBDR, 0);
    SP_CALL(sp_at::CHECK_REPLY, 0x3D98);
    op(6);
    br();
    br();
    br();
    if (rd8(M::REPLY_READY) != 0 && rd8(M::RX + 3) == 1 && rd8(M::RX + 4) == 1) break;
    co_await tick(0x3DA8);
  }
  for (u32 i = 0; i < 8; ++i) {
    op(2);
    wr8(to + i, rd8(M::RX + 5 + i));
  }
  co_return rts();
}
