// The start of the JVS bus at reset: two broadcast resets each followed by a
// delay of 120 frame ticks, the assignment of an address to every node that
// the sense line shows unaddressed, and the identification of every node;
// up to 16 attempts, with progress and errors left for the main CPU.
#include "sound/jvs.h"
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_jvs_bus() {}

namespace {

constexpr int kAttempts = 16;
constexpr u16 kResetDelay = 120;  // frame ticks
constexpr int kTries = 3;

enum : u8 { ERR_FEATURES = 0x32, ERR_IDENT = 0x33, ERR_VENDOR = 0x34 };

}  // namespace

SUB_ROUTINE(sp_at::BUS_START, 0x1C6F) {
  set16(M::BUS_ERROR, 0);
  for (;;) {
    op(2);
    const u16 attempts = rd16(M::BUS_ATTEMPTS);
    br();
    if (attempts >= kAttempts) break;
    op(2);
    wr16(M::BUS_ATTEMPTS, u16(attempts + 1));

    set16(M::BUS_PROGRESS, 0x30FF);
    for (int n = 0; n < 2; ++n) {
      op(2);
      const u16 w = u16(rd8(M::BUS_ATTEMPTS) << 8 | 0x78);
      op(2);
      wr16(M::NODE_INFO + 2, w);
      op(2);
      wr16(M::RESET_WORD, w);
      SP_CALL(sp_at::RESET_FRAME, 0x1C2A);
      SP_CALL(sp_at::RESET_DELAY, 0x1C30);
    }
    SP_CALL(sp_at::ASSIGN, 0x1C38);
    op(2);
    br();
    if (rd16(M::NODES) == 0) continue;
    SP_CALL(sp_at::IDENTIFY_ALL, 0x1C44);
    op(2);
    br();
    if (rd16(M::NODES) == 0) continue;
    op(3);
    wr16(M::BUS_PROGRESS, u16(0x3500 | rd8(M::BUS_ATTEMPTS + 1)));
    co_return rts();
  }
  SP_CALL(sp_at::CLEAR_BLOCKS, 0x1C5C);
  SP_CALL(sp_at::INFO_CLEAR, 0x1C62);
  op(3);
  wr16(M::BUS_PROGRESS, u16(0x3600 | rd8(M::BUS_ATTEMPTS + 1)));
  co_return rts();
}

// Address assignment: while the sense line shows an unaddressed node, the
// set-address broadcast for the next address.
SUB_ROUTINE(sp_at::ASSIGN, 0x1D2B) {
  set16(M::BUS_PROGRESS, 0x31FF);
  set16(M::NODE_INFO, 1);
  u16 found = 0;
  for (u32 n = 1; n <= 31; ++n) {
    const bool unaddressed = btst(RG::P6DR, 1);
    br();
    if (!unaddressed) break;
    op(3);
    er(SP_BLOCK, block(n));
    SP_CALL(sp_at::SET_ADDRESS, 0x1C9A);
    SP_CALL(sp_at::WAIT_THREE, 0x1CA0);
    SP_CALL(sp_at::CHECK_REPLY, 0x1CA6);
    bool good = reply_good();
    if (good) {
      op(2);
      br();
      good = rd8(M::RX + 4) == JVS_REPORT_OK;
    }
    if (!good) {
      op(3);
      wr32(M::BUS_ERROR, 0x00310000u | found);
      found = 0;
      set16(M::NODE_INFO, 0);
      break;
    }
    set8(block(n) + nb::PRESENT, 1);
    set16(block(n) + nb::FAILED, 0);
    set16(info(n) + ni::STATUS, 1);
    op(1);
    ++found;
    SP_CALL(sp_at::WAIT_THREE, 0x1CF4);
    op(1);
    br();
    co_await tick(0x1CFC);
  }
  op(2);
  wr16(M::NODES, found);
  op(2);
  wr8(M::NODES_SHOWN, u8(found));
  co_return rts();
}

// Identification of every present node: versions and features, the
// identification text, the vendor steps, and the choice of its poll routine.
SUB_ROUTINE(sp_at::IDENTIFY_ALL, 0x1E07) {
  for (u32 k = 1; k < 32; ++k) {
    const u32 b = block(k);
    op(2);
    br();
    if (rd8(b + nb::PRESENT) == 0) continue;
    set16(info(k) + ni::STATUS, 2);

    u8 error = 0;
    const struct {
      u32 routine;
      u8 code;
    } steps[] = {
        {sp_at::FEATURES, ERR_FEATURES},
        {sp_at::IDENT_REQUEST, ERR_IDENT},
        {sp_at::VENDOR_STATUS, ERR_VENDOR},
        {sp_at::VENDOR_SETUP, ERR_VENDOR},
    };
    for (const auto& step : steps) {
      bool ok = false;
      for (int t = 0; t < kTries; ++t) {
        op(3);
        er(SP_BLOCK, b);
        SP_CALL(step.routine, 0x1D6A);
        op(1);
        br();
        if (rl(0) != 0) {
          ok = true;
          break;
        }
        SP_CALL(sp_at::TICK_WAIT, 0x1D76);
        op(1);
        br();
        co_await tick(0x1D7C);
      }
      if (!ok) {
        error = step.code;
        break;
      }
    }
    br();
    if (error != 0) {
      op(3);
      wr16(M::BUS_ERROR, u16(error << 8 | k));
      set16(M::NODES, 0);
      co_return rts();
    }

    op(3);
    er(SP_BLOCK, b);
    SP_CALL(sp_at::CHOOSE_POLL, 0x1DCE);
    op(2);
    const u32 poll = rd32(b + nb::POLL);
    op(2);
    br();
    br();
    set16(info(k) + ni::STATUS, (poll == sp_at::POLL_NONE || poll == sp_at::POLL_SKIP) ? 4 : 3);
    op(1);
    br();
    co_await tick(0x1DF8);
  }
  co_return rts();
}

// The broadcast reset E0 FF 03 F0 D9 CB, sent byte by byte by polling; the
// line driver stays on.
SUB_ROUTINE(sp_at::RESET_FRAME, 0x1E91) {
  tx_request(JVS_BROADCAST, {JVS_CMD_RESET, JVS_RESET_ARG});
  bset(RG::PBDR, 0);
  u8 sum = 0;
  for (u32 i = 0; i <= 5; ++i) {
    u8 b;
    if (i == 0) {
      b = JVS_SYNC;
    } else if (i < 5) {
      op(2);
      b = rd8(M::TX + i);
      sum = u8(sum + b);
    } else {
      b = sum;
      op(2);
      wr8(M::TX + 5, sum);
    }
    u8 wire[2] = {b, 0};
    int n = 1;
    op(2);
    br();
    br();
    if (i > 0 && (b == JVS_SYNC || b == JVS_ESCAPE)) {
      wire[0] = JVS_ESCAPE;
      wire[1] = u8(b - 1);
      n = 2;
    }
    for (int j = 0; j < n; ++j) {
      for (;;) {
        const bool empty = btst(RG::SSR0, 7);
        br();
        if (empty) break;
        co_await idle(0x1E40, 10);
      }
      op(1);
      wr8(RG::TDR0, wire[j]);
      bclr(RG::SSR0, 7);
    }
    op(1);
    br();
    co_await tick(0x1E60);
  }
  co_return rts();
}

// The delay after a reset: 120 frame ticks, the count shown for the main CPU.
SUB_ROUTINE(sp_at::RESET_DELAY, 0x1EC5) {
  set16(M::COUNTDOWN, kResetDelay);
  for (;;) {
    pulse();
    op(2);
    const u16 left = rd16(M::COUNTDOWN);
    op(2);
    wr8(M::NODE_INFO + 3, u8(left));
    op(2);
    wr8(M::RESET_WORD + 1, u8(left));
    br();
    if (left == 0) break;
    co_await idle(0x1EA4, 16);
  }
  co_return rts();
}

// The set-address broadcast for the node of the block in ER1 (sent only).
SUB_ROUTINE(sp_at::SET_ADDRESS, 0x1F25) {
  const u32 b = er(SP_BLOCK);
  set8(M::REPLY_READY, 0);
  op(2);
  tx_request(JVS_BROADCAST, {JVS_CMD_SETADDR, rd8(b + nb::ADDR)});
  bset(RG::PBDR, 0);
  SP_CALL(sp_at::SEND_SYNC, 0x1EF2);
  SP_CALL(sp_at::SEND_FRAME, 0x1EF8);
  co_return rts();
}
