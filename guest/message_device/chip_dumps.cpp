// Dumps of the K8W2 and K4F6 memories to the peer: an opening message with
// the chip's transfer code, segments read from the chip's data port into a
// buffer of the frame (sent again from it when the peer asks), the closing
// message; plus the wait for the end of a vertical blank.
#include "guest/message_device/message_device.h"

using namespace message_device;

namespace {

// Until the end of a vertical blank (one under way counts): the first test,
// a loop of four words a pass that reads until the bit is set (entered when
// it was clear), another that reads until it is clear. `rest`: the member's
// words beyond these, charged at the first test (an estimate of the split;
// none in the dump's inline copies).
void blank_end(u32 at, int rest) {
  g::pc(at);
  g::charge(3 + rest);
  if ((gx::io_rd16(kK2r8Status) & 1) == 0) {
    bool clear = true;
    while (clear) {
      clear = (gx::io_rd16(kK2r8Status) & 1) == 0;
      gx::pass_end(clear, 4, 4);
    }
  } else {
    gx::skips(4);  // the wait for the bit
  }
  bool set = true;
  while (set) {
    set = (gx::io_rd16(kK2r8Status) & 1) != 0;
    gx::pass_end(set, 4, 4);
  }
}

// The frame: the segment buffer at sp + 32, then s0-s2 above its end and ra
// in the top word.
constexpr u32 kDumpFrame = 6704;
constexpr u32 kDumpBuffer = 32;
constexpr u32 kDumpSaves = kDumpBuffer + kSegmentBytes;  // s0, s1, s2

struct dump {
  u32 code;
  u32 data_port;
  u32 size;        // bytes
  u32 open_at;     // call site of the opening message
  u32 loop_at;     // the first word of a segment's pass
  u32 close_at;    // call site of the closing message
  int open_rest;   // the words the range holds beyond the steps' estimates,
  int close_rest;  // with the opening message and with the closing one
};

// The transfer of one chip; `before` and `after` are the chip's own steps.
// Only the range is given: the words of each step are an estimate, and the
// addresses follow from them, each step's right after the words before it.
// The frame's opening takes 5 words (sp, ra and s0-s2); the words the range
// holds beyond the steps' estimates go with the opening message and with the
// closing one, the steps outside the segments' loop: half each, less the
// receive flag's clear of the repeat loop (2) on the closing side, whose
// words lie between them. False while an unwind passes.
template <class Before, class After>
bool run_dump(const dump& d, u32 base, Before before, After after) {
  gx::frame fr(kDumpFrame, kDumpFrame - 4);
  const u32 buffer = fr.sp() + kDumpBuffer;
  for (int k = 0; k < 3; ++k) fr.keep(g::S0 + k, kDumpSaves + 4 * u32(k));
  g::charge(5);  // the frame opened, ra and s0-s2 stored
  const u32 t0 = take_token(base + 0x14, true);
  g::charge(d.open_rest);
  if (!gx::call2(kSendHeader, d.open_at, t0, d.code)) return false;
  before();
  u32 seg = kSegmentBytes, done = 0;
  g::charge(2);
  // A segment's pass: the receive (7), the read's pass (6), the send (6),
  // the pass of the repeat loop (17: the receive 5, the test 2, the receive
  // flag's clear 2, the send 6, the jump back 2) and the advance with its
  // test (8).
  constexpr int kRepeatPass = 5 + 2 + 2 + 6 + 2;
  const u32 at = d.loop_at;
  bool more = true;
  while (more) {
    const u32 t = take_token(at, true);
    g::pc(at + 0x1C);
    for (u32 i = 0; i < seg / 2; ++i) {
      g::wr16(buffer + 2 * i, gx::io_rd16(d.data_port));
      gx::counted_pass(i, seg / 2, 6);
    }
    g::r(g::S0, t);
    g::r(g::S1, seg);
    g::r(g::S2, done);
    if (!gx::call4(kSendPayload, at + 0x44, t, buffer, seg, 0)) return false;
    for (;;) {
      const u32 n = take_token(at + 0x4C, false);
      g::charge(2);
      if (n != (g::r(g::S0) & 0xFFFFu)) {
        gx::skips(2 + 6 + 2);  // the flag cleared, the segment sent again and the jump back
        gx::pass_end(false, 0, kRepeatPass);
        break;
      }
      g::pc(at + 0x68);
      gx::io_wr16(kRxFlag, 0);
      g::charge(2);
      if (!gx::call4(kSendPayload, at + 0x80, g::r(g::S0), buffer, g::r(g::S1), 0)) return false;
      gx::loop_pass(2, kRepeatPass);
    }
    seg = g::r(g::S1);
    done = g::r(g::S2) + seg;
    if (done + seg > d.size - 1) seg = d.size - done;
    more = done < d.size;
    gx::pass_end(more, 8, 7 + 6 + 6 + kRepeatPass + 8);
  }
  g::charge(d.close_rest);
  if (!g::call(kSendClose, d.close_at)) return false;
  after();
  for (int k = 0; k < 3; ++k) fr.restore(g::S0 + k, kDumpSaves + 4 * u32(k));
  g::charge(3);
  fr.pop();
  return true;
}

}  // namespace

// K8W2 dump: 0x88000 bytes from the data port, with the address set to
// 0x8000 / 0 before and the chip's registers left as the game's code leaves
// them after. The two waits for the end of a vertical blank are inline
// copies of the wait below (its steps' 11 words each).
GUEST_ROUTINE(8008CD6C, 8008D03C) {
  const dump d{kCodeK8w2, kK8w2Data, 0x88000u, 0x8008CE44u, 0x8008CE90u, 0x8008CFD8u, 40, 38};
  const bool ok = run_dump(
      d, 0x8008CD6Cu,
      [] {
        blank_end(0x8008CE4Cu, 0);
        gx::io_wr16(kK8w2AddressHigh, 0x8000);
        gx::io_wr16(kK8w2AddrLow, 0);
        g::charge(4);
      },
      [] {
        gx::io_wr16(kK8w2AddressHigh, 0x0300);
        gx::io_rd16(kK4f6Flag);
        gx::io_wr16(kK8w2Control, 0x8000);
        g::charge(6);
        blank_end(0x8008CFF8u, 0);
      });
  if (!ok) return;
  g::r(g::V0, 0);
  g::charge(2);
  g::ret();
}

// K4F6 dump: 0x10000 bytes from the RAM data port, the address and the
// shift register cleared before, the flag read after.
GUEST_ROUTINE(8008D040, 8008D260) {
  const dump d{kCodeK4f6, kK4f6Data, 0x10000u, 0x8008D0F4u, 0x8008D114u, 0x8008D238u, 31, 29};
  const bool ok = run_dump(
      d, 0x8008D040u,
      [] {
        gx::io_wr16(kK4f6Flag, 0);
        gx::io_wr16(kK4f6Address, 0);
        g::charge(4);
      },
      [] {
        gx::io_rd16(kK4f6Flag);
        g::charge(2);
      });
  if (!ok) return;
  g::r(g::V0, 0);
  g::charge(2);
  g::ret();
}

// Until the end of a vertical blank; v0 = 0.
GUEST_ROUTINE(8008C8C0, 8008C910) {
  blank_end(0x8008C8C4u, 7);
  g::r(g::V0, 0);
  g::charge(1);
  g::ret();
}
