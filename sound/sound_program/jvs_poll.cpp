// The JVS master's polling: once per main-loop pass the outputs go to the
// nodes and every present node is polled through its poll routine. The
// standard poll asks in one frame for the switches, coin decrements, coins,
// analog, rotary and screen position inputs and sends the outputs, parses the
// reply into the node's input block, resends a lost poll once, and after a
// lost poll that carried coin decrements reads the coins back to tell whether
// the node applied them.
#include <cstring>

#include "sound/jvs.h"
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;

void sp_family_jvs_poll() {}

namespace {

constexpr u16 kMostFailures = 0xFFF0;

}  // namespace

SUB_ROUTINE(sp_at::POLLING, 0x1FC9) {
  op(3);
  br();
  if (rd16(M::BOARD_ID_REQUEST) == SP_REQUEST) {
    set16(M::STATE_PASSES, 0);
    set32(M::BUS_STATE, sp_at::BOARD_ID_STATE);
    co_return rts();
  }
  // A vendor transfer request brings the bus into the transfer's idle
  // state, which takes it.
  op(3);
  br();
  if (rd16(M::VENDOR_REQUEST) == SP_REQUEST) {
    set16(M::STATE_PASSES, 0);
    set32(M::BUS_STATE, sp_at::VT_IDLE);
    co_return rts();
  }
  SP_CALL(sp_at::OUTPUT_HOLD, 0x1F3E);
  SP_CALL(sp_at::OUTPUTS, 0x1F44);
  SP_CALL(sp_at::ANALOG_OUTPUTS, 0x1F4A);
  for (u32 k = 1; k < 32; ++k) {
    const u32 b = block(k);
    op(2);
    br();
    if (rd8(b + nb::PRESENT) != 0) {
      set8(M::REPLY_READY, 0);
      op(2);
      const u32 poll = rd32(b + nb::POLL);
      op(3);
      er(SP_BLOCK, b);
      SP_CALL(poll, 0x1F6A);
      op(2);
      const u8 ready = rd8(M::REPLY_READY);
      op(2);
      u16 failed = rd16(b + nb::FAILED);
      br();
      if (ready != 0) {
        failed = 0;
      } else if (failed < kMostFailures) {
        op(1);
        ++failed;
      }
      op(2);
      wr16(b + nb::FAILED, failed);
      op(2);
      wr16(b + nb::STAMP, stamp());
    }
    op(2);
    br();
    co_await tick(0x1F96);
  }
  inc16(M::STATE_PASSES);
  op(2);
  wr16(M::NODE_INFO + 2, rd16(M::STATE_PASSES));
  SP_CALL(sp_at::INFO_POLLS, 0x1FC2);
  co_return rts();
}

// Poll routines that ask nothing.
SUB_ROUTINE(sp_at::POLL_SKIP, 0x2B47) { co_return rts(); }
SUB_ROUTINE(sp_at::POLL_NONE, 0x2B49) { co_return rts(); }

// The standard poll of the node whose block is in ER1.
SUB_ROUTINE(sp_at::STANDARD_POLL, 0x2963) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 addr = rd8(b + nb::ADDR);
  op(2);
  const u8 players = rd8(b + nb::PLAYERS);
  op(2);
  const u8 bytes = rd8(b + nb::SW_BYTES);
  op(2);
  const u8 slots = rd8(b + nb::SLOTS);
  op(2);
  const u8 analog = rd8(b + nb::ANALOG_CH);
  op(2);
  const u8 rotary = rd8(b + nb::ROTARY_CH);
  op(2);
  const u8 screens = rd8(b + nb::SCREEN_CH);
  op(2);
  const u8 cursor = rd8(b + nb::SCREEN_NEXT);
  op(2);
  const u8 vendor = rd8(b + nb::VENDOR);
  op(2);
  const u8 out_bytes = rd8(b + nb::OUT_BYTES);
  op(2);
  const u8 aouts = rd8(b + nb::AOUT_CH);

  set8(M::COIN_DEC_SENT, 0);
  bool sent[256];
  std::memset(sent, 0, sizeof sent);
  u32 at = M::TX + 3;
  auto put = [&at](u8 v) {
    op(1);
    wr8(at++, v);
  };
  put(0x20);
  put(players);
  put(bytes);
  for (u32 s = 1; s <= slots; ++s) {
    const u32 pending_at = b + nb::COIN_DEC + 2 * (s - 1);
    op(2);
    const u16 d = rd16(pending_at);
    br();
    if (d != 0) {
      op(2);
      br();
      if (rd16(b + nb::COINS + 2 * (s - 1)) >= d) {
        put(0x30);
        put(u8(s));
        put(u8(d >> 8));
        put(u8(d));
        sent[s] = true;
        set8(M::COIN_DEC_SENT, 1);
      } else {
        set16(pending_at, 0);
      }
    }
    op(1);
    br();
    co_await tick(0x2760);
  }
  put(0x21);
  put(slots);
  br();
  if (analog != 0) {
    put(0x22);
    put(analog);
  }
  br();
  if (rotary != 0) {
    put(0x23);
    put(rotary);
  }
  br();
  if (screens != 0) {
    put(0x25);
    put(u8(cursor + 1));
  }
  br();
  if (vendor != 0) {
    br();
    if (out_bytes != 0) {
      put(0x32);
      put(out_bytes);
      for (u32 i = 0; i < out_bytes; ++i) {
        op(2);
        put(rd8(b + nb::OUTPUTS + i));
        co_await tick(0x27C0);
      }
    }
    br();
    if (aouts != 0) {
      put(0x33);
      put(aouts);
      for (u32 i = 0; i < 2u * aouts; ++i) {
        op(2);
        put(rd8(b + nb::AOUTS + i));
        co_await tick(0x27E0);
      }
    }
  }
  op(2);
  wr8(M::TX + 2, u8(at - (M::TX + 2)));
  op(2);
  wr8(M::TX + 1, addr);

  SP_SEND_AND_WAIT(0x2800);
  bool good = reply_good();
  if (!good) {
    op(2);
    br();
    if (rd8(M::COIN_DEC_SENT) != 0) {
      // The node may have applied the decrements: read the coins back instead.
      op(3);
      er(SP_BLOCK, b);
      SP_CALL(sp_at::COIN_RECOVERY, 0x2820);
      co_return rts();
    }
    inc16(M::RESENT);
    SP_SEND_AND_WAIT(0x2830);
    good = reply_good();
    if (!good) {
      inc8(M::FAILED);
      co_return rts();
    }
    inc16(M::RESENT_OK);
  }

  // The reply, in request order.
  u32 p = M::RX + 4;
  bool ok = true;
  auto report = [&p, &ok]() {
    op(2);
    br();
    if (rd8(p) != JVS_REPORT_OK) ok = false;
    ++p;
    return ok;
  };
  if (report()) {
    op(2);
    wr8(b + nb::TEST, rd8(p++));
    u32 rec = b + nb::SWITCHES, timer = b + nb::TIMERS;
    for (u32 pl = 0; pl < players; ++pl) {
      const u32 first_timer = timer;
      u8 first = 0;
      for (u32 j = 0; j < bytes; ++j) {
        op(2);
        const u8 v = rd8(p++);
        if (j == 0) first = v;
        op(2);
        wr8(rec + (j & 1), v);
        br();
        br();
        if ((j & 1) || j + 1 == bytes) {
          rec += 0x10;
          timer += 4;
        }
        co_await tick(0x2890);
      }
      op(2);
      const u8 t = rd8(first_timer + 2);
      op(3);
      wr8(first_timer + 2, u8((t & 0x7F) | (first & 0x40) << 1));
      co_await tick(0x28A8);
    }
  }
  for (u32 s = 1; ok && s <= slots; ++s) {
    if (!sent[s]) continue;
    if (!report()) break;
    set16(b + nb::COIN_DEC + 2 * (s - 1), 0);
  }
  if (ok && report()) {
    for (u32 s = 1; s <= slots; ++s) {
      const u16 w = rx_word(p);
      p += 2;
      op(3);
      wr16(b + nb::COIN_COND + 2 * (s - 1), u16(w & 0xC000));
      op(3);
      wr16(b + nb::COINS + 2 * (s - 1), u16(w & 0x3FFF));
      co_await tick(0x28E0);
    }
  }
  if (ok && analog != 0 && report()) {
    for (u32 c = 0; c < analog; ++c) {
      op(2);
      wr16(b + nb::ANALOG + 2 * c, rx_word(p));
      p += 2;
      co_await tick(0x2904);
    }
  }
  if (ok && rotary != 0 && report()) {
    for (u32 c = 0; c < rotary; ++c) {
      op(2);
      wr16(b + nb::ROTARY + 2 * c, rx_word(p));
      p += 2;
      co_await tick(0x2920);
    }
  }
  if (ok && screens != 0 && report()) {
    op(2);
    wr16(b + nb::SCREEN + 4 * cursor, rx_word(p));
    op(2);
    wr16(b + nb::SCREEN + 4 * cursor + 2, rx_word(p + 2));
    p += 4;
    op(2);
    br();
    set8(b + nb::SCREEN_NEXT, u8(cursor + 1 >= screens ? 0 : cursor + 1));
  }
  if (!ok) inc8(M::FAILED);
  co_return rts();
}

// Coin recovery after a lost poll that carried coin decrements: the coins
// read back (twice at most); a decrement is taken as applied when the node's
// count moved, else it stays pending for the next poll.
SUB_ROUTINE(sp_at::COIN_RECOVERY, 0x2B45) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 addr = rd8(b + nb::ADDR);
  op(2);
  const u8 slots = rd8(b + nb::SLOTS);
  bool good = false;
  for (int t = 0; t < 2 && !good; ++t) {
    tx_request(addr, {0x21, slots});
    SP_SEND_AND_WAIT(0x2990);
    good = reply_good();
    if (good) {
      op(2);
      br();
      good = rd8(M::RX + 4) == JVS_REPORT_OK;
    }
  }
  if (!good) {
    for (u32 s = 1; s <= slots; ++s) {
      set16(b + nb::COIN_DEC + 2 * (s - 1), 0);
      co_await tick(0x29D0);
    }
    inc8(M::RECOVERY_FAILED);
    co_return rts();
  }
  u32 p = M::RX + 5;
  for (u32 s = 1; s <= slots; ++s) {
    const u32 pending_at = b + nb::COIN_DEC + 2 * (s - 1);
    const u16 w = rx_word(p);
    p += 2;
    op(2);
    br();
    if (rd16(pending_at) != 0) {
      op(3);
      wr16(b + nb::COIN_COND + 2 * (s - 1), u16(w & 0xC000));
      const u16 count = w & 0x3FFF;
      const u32 count_at = b + nb::COINS + 2 * (s - 1);
      op(2);
      br();
      // Taken as applied when the new count's upper six bits (8-13) are
      // zero or the count moved.
      if ((count & 0x3F00) == 0 || count != rd16(count_at)) {
        op(2);
        wr16(count_at, count);
        set16(pending_at, 0);
        inc8(M::RECOVERY_APPLIED);
      } else {
        inc8(M::RECOVERY_PENDING);
      }
    }
    co_await tick(0x2A40);
  }
  co_return rts();
}
