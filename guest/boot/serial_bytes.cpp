// Single bytes through the monitor's serial port: the send, which waits for
// an empty transmitter; the receive filter with its echo mode; and the poll,
// which takes a byte from the receive ring (interrupt-driven port) or from
// the ACIA (polled port) within a limit of wait periods counted on Count.
// The board's ACIA has no device here: its status reads 0, so a polled port
// never has a byte and a send waits for ever; every wait passes tick points.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

enum : u32 { WAIT_PERIOD = 0x03F940AAu, ECHO_ON = 0x14, ECHO_OFF = 0x15 };

u32 acia() { return g::rd32(SERIAL + SS_ACIA); }

}  // namespace

// Send, a0 = byte.
GUEST_ROUTINE(BFC02EF4, BFC02F24) {
  g::pc(0xBFC02EF4u);
  const u32 a0 = g::r(g::A0);
  g::charge(3);
  // Thirteen words: the address, a pass of four that tests the status at
  // its end (the pass that finds the transmitter empty runs all of it),
  // then the address again, the store, the sync and the no-operation, and
  // the return. The pass's four are an estimate of the seven words before
  // the store.
  for (;;) {
    g::pc(0xBFC02F00u);
    const bool empty = g::rd8(acia() + ACIA_STATUS_REG) & ACIA_TX_EMPTY;
    g::charge(4);
    if (empty) break;
    gx::loop_pass(0, 4);
  }
  g::pc(0xBFC02F10u);
  g::wr8(acia() + ACIA_DATA_REG, u8(a0));
  kq_mips_SYNC();
  g::charge(4);
  g::ret();
}

// Receive filter, a0 = byte: 0x14 turns echo mode on (answered "T"), 0x15
// off ("U"); in echo mode every other byte goes back. v0 = -1 when the byte
// was consumed, 0 when the caller is to use it.
// 34 words: the split between the steps is an estimate (only the range is
// given): the frame and the 0x14 test (5), its arm (4, the answer's pair
// besides), the 0x15 test (3) and arm (3, the pair besides), the echo bit's
// test (3), the echo (1, the pair besides) or the 0 with the branch to the
// end (3), the -1 of an answer (1), the frame's release (3, the return's
// pair besides).
GUEST_ROUTINE(BFC02F28, BFC02FAC) {
  g::pc(0xBFC02F28u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 c = g::r(g::A0);
  g::charge(5);
  auto answer = [&](u32 byte, u32 site) -> bool {
    g::r(g::A0, byte);
    if (!g::call(SERIAL_SEND, site)) return false;
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(1);
    return true;
  };
  if (c == ECHO_ON) {
    gx::skips(3 + 5 + 3 + 3 + 3);  // the other tests and arms
    g::wr32(ECHO_WORD, g::rd32(ECHO_WORD) | 1u);
    g::charge(4);
    if (!answer('T', 0xBFC02F4Cu)) return;
  } else {
    gx::skips(6);  // the 0x14 arm
    g::charge(3);
    if (c == ECHO_OFF) {
      gx::skips(3 + 3 + 3);  // the echo bit's test and arms
      g::wr32(ECHO_WORD, g::rd32(ECHO_WORD) & ~1u);
      g::charge(3);
      if (!answer('U', 0xBFC02F54u)) return;
    } else {
      gx::skips(5);  // the 0x15 arm
      g::charge(3);
      if (g::rd32(ECHO_WORD) & 1u) {
        gx::skips(3);  // the 0
        g::charge(1);
        if (!answer(c, 0xBFC02F5Cu)) return;
      } else {
        gx::skips(3 + 1);  // the echo and the -1
        g::r(g::V0, 0);
        g::charge(3);
      }
    }
  }
  fr.pop();
  g::charge(3);
  ret_from(ra);
}

// Poll, a0 = wait periods (negative: for ever, 0: one look): v0 = a usable
// byte, or -1 (time-out, nothing there, or a receive error of a polled port).
// The split of its 118 words between the steps is an estimate: the frame
// and the set-up 22, a period's start 8, a look (kPollPass) of the port
// kind's test 4, the ring's 23, the polled port's 11, the filter's 5, the
// return of the byte 2, the clock's 15 and the decision 4, then the period
// count's 5, the time-out's -1 2 and the shared exit 17. The steps outside
// the loops hold, in proportion to their words, the 15 words of the range no
// step names, and the places in the loops follow from the estimates.
enum : int {
  kPollPass = 4 + 23 + 11 + 5 + 2 + 15 + 4,  // a look, to its branch back
  kPeriodPass = 8 + kPollPass + 5,           // a period, to its branch back
};
GUEST_ROUTINE(BFC02FB0, BFC03184) {
  g::pc(0xBFC02FB0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  s32 periods = g::rs(g::A0);
  const u32 length = periods >= 0 ? u32(WAIT_PERIOD) : 0u;
  const u32 port_rec = port();
  const u32 svc = services();
  u32 start = g::mfc0(C0_COUNT);
  g::charge(22);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(15);
    ret_from(ra);
  };
  for (;;) {
    // A period: its deadline, the phases left and the wrap flag.
    const u32 deadline = start + length;
    s32 phases = deadline == start ? 0 : deadline < start ? 2 : 1;
    u32 wrap = deadline >= start ? 1 : 0;
    g::charge(8);
    for (;;) {
      // A look for a byte.
      g::pc(0xBFC03028u);
      s32 byte = -1;
      g::charge(4);
      if (g::rd8(port_rec + PR_FLAGS) & 1u) {
        g::charge(1);
        if (!call_slot(svc + CS_LOCK, 0xBFC0303Cu)) return;
        const u32 s = g::r(g::V0);
        const u32 w = g::rd8(SERIAL + SS_WRITE), r = g::rd8(SERIAL + SS_READ);
        g::charge(6);
        if (w != r) {
          byte = g::rd8(SERIAL + SS_RING + r);
          g::wr8(SERIAL + SS_READ, u8(r + 1 == RING_SIZE ? 0 : r + 1));
          g::charge(6);
        } else {
          gx::skips(6);  // the byte's take
        }
        g::r(g::A0, s);
        g::charge(2);
        if (!call_slot(svc + CS_UNLOCK, 0xBFC0307Cu)) return;
        g::charge(2);
        if (byte >= 0) {
          g::charge(2);
          gx::skips(11);  // the polled port's look
        } else {
          gx::skips(2 + 11 + 5 + 2);  // the jump over the polled look, it, the filter
        }
      } else {
        gx::skips(23);  // the ring's look
        const u32 a = acia();
        const u32 status = g::rd8(a + ACIA_STATUS_REG);
        g::charge(5);
        if (status & ACIA_ERRORS) {
          g::rd8(a + ACIA_DATA_REG);  // the byte is discarded
          g::charge(1 + 2);
          // The rest of the look and of the period, the time-out's -1.
          gx::skips(2 + 1 + 5 + 2 + 15 + 4 + 5 + 2);
          return leave(0xFFFFFFFFu);
        }
        gx::skips(1 + 2);  // the discard
        g::charge(2);
        if (status & ACIA_RX_FULL) {
          byte = g::rd8(a + ACIA_DATA_REG);
          g::charge(1);
        } else {
          gx::skips(1 + 5 + 2);  // the byte's read, the filter
        }
      }
      bool look_at_clock = true;
      if (byte >= 0) {
        g::r(g::A0, u32(byte));
        g::charge(1);
        if (!g::call(SERIAL_FILTER, 0xBFC03098u)) return;
        g::charge(2);
        if (g::r(g::V0) == 0) {
          g::charge(2);
          gx::skips(15 + 4 + 5 + 2);  // the clock, the decisions, the time-out's -1
          return leave(u32(byte));
        }
        gx::skips(2 + 15);      // the byte's return, the clock
        look_at_clock = false;  // consumed: decide without the clock
      }
      if (look_at_clock) {
        g::pc(0xBFC030A0u);
        const u32 now = g::mfc0(C0_COUNT);
        g::charge(4);
        if (deadline < now) {
          gx::skips(4);  // the side of a deadline not passed
          g::charge(2);
          if (wrap == 1) {
            --phases;
            wrap = 0;
            g::charge(4);
          } else {
            gx::skips(4);  // the phase step, the jump over the other side
          }
        } else {
          gx::skips(6);  // the side of a passed deadline
          g::charge(2);
          if (wrap == 0) {
            --phases;
            wrap = 1;
            g::charge(2);
          } else {
            gx::skips(2);  // the phase step
          }
        }
        start = now;
        g::charge(1);
      }
      // Decide.
      g::charge(2);
      if (phases <= 0) gx::skips(2);  // the period count's test
      const bool again = phases > 0 && periods > 0;
      gx::pass_end(again, phases > 0 ? 2 : 0, kPollPass);
      if (!again) break;
    }
    g::charge(2);
    bool again = true;
    if (periods >= 0) {
      --periods;
      g::charge(3);
      again = periods > 0;
    } else {
      gx::skips(3);  // the count's step and test
    }
    gx::pass_end(again, 0, kPeriodPass);
    if (!again) {
      g::charge(2);
      return leave(0xFFFFFFFFu);
    }
  }
}
