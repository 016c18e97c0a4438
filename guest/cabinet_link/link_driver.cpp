// The cabinet-link chip driver: the chip's reset, its interrupt service, the
// transmit step that hands a packet in link RAM to the transmitter in pieces
// of at most 255 words (and repeats it while sends are left), and the
// receive step that finds each received packet in the receive area and
// enters it into the 16-slot ring.
#include <initializer_list>

#include "guest/cabinet_link/cabinet_link.h"

using namespace cabinet_link;

namespace {

u32 rd(u32 n) { return gx::io_rd16(reg(n)); }
void wr(u32 n, u32 v) { gx::io_wr16(reg(n), v); }

// The steps' descriptions give no addresses inside the routines: the split
// of their words between the steps is an estimate (a register write 3 words
// with its address, a re-arm 5).

// Clear interrupt latch bits in register 1: both causes, or receive only.
void rearm_both() {
  const u32 v = rd(1);
  wr(1, v & 0xFFF9u);
  g::charge(5);
}
void rearm_receive() {
  const u32 v = rd(1);
  wr(1, v & 0xFFFDu);
  g::charge(5);
}
constexpr int kRearm = 5, kWrite = 3;

// Start a piece of `n` words (at most 255 are handed over at once): the
// test 3 words, the long piece 7, the last piece 3.
void start_piece(u32 n) {
  g::charge(3);
  if (s32(s16(n)) >= 256) {
    wr(5, 255);
    g::wr16(kTxLeft, u16(n - 255));
    g::charge(7);
    gx::skips(3);  // the last piece
  } else {
    wr(5, n);
    g::wr16(kTxLeft, 0);
    g::charge(3);
    gx::skips(7);  // the long piece
  }
}
constexpr int kStartPiece = 3 + 7 + 3;

void count_up(u32 addr) {
  g::wr16(addr, u16(g::rd16(addr) + 1u));
  g::charge(3);
}

}  // namespace

// Link reset: registers to a known state with both interrupt causes latched
// off, frame lengths and driver counters to 0.
GUEST_ROUTINE(8000C30C, 8000C398) {
  const u32 values[] = {0x00FF, 0, 3, 0, 0, 0, 0};
  for (u32 n = 1; n <= 7; ++n) {
    g::pc(0x8000C30Cu + 8 * (n - 1));
    wr(n, values[n - 1]);
    g::charge(2);
  }
  g::pc(0x8000C30Cu + 8 * 7);
  g::wr16(0x802F3100u, 0);  // incoming frame length
  g::wr16(kLinkOutLength, 0);
  for (u32 w : {kRxDone, kRxHead, kTxBuf, kTxSends, kLinkNoEndCount, kLinkBadMarkerCount, kLinkBadSumCount}) {
    g::wr16(w, 0);
    g::charge(1);
  }
  // The second term: words that no charge held (the count is the range's,
  // their place an estimate).
  g::charge(8 + 5);
  g::ret();
}

// Link interrupt service: receive step when a packet waits, transmit step
// when the transmitter is idle, and the receive step again for a packet
// delivered meanwhile.
GUEST_ROUTINE(8000BEAC, 8000BF34) {
  gx::frame fr(32, 24);
  const u32 sp = fr.sp();
  g::wr32(sp + 20, g::r(g::S1));
  g::wr32(sp + 16, g::r(g::S0));
  g::r(g::A0, 0x00333333u);
  // The split between the steps is an estimate: the frame and the hook's
  // argument 6 words, each test 4, 2 and 4, the move of s1 1, the frame's
  // end 6; each call not made leaves out its pair. The calls stand where
  // those words lay them.
  g::charge(6);
  if (!g::call(kEmptyHook, 0x8000BEC4u)) return;
  g::r(g::S1, g::r(g::V0));
  g::pc(0x8000BECCu);
  const u32 status = rd(0);
  g::r(g::S0, status);
  g::charge(4);
  if (status & R0_RX_WAITING) {
    if (!g::call(kReceive, 0x8000BEDCu)) return;
  } else {
    gx::skips(2);  // the receive step's call
  }
  g::pc(0x8000BEE4u);
  g::charge(2);
  if (status & R0_TX_IDLE) {
    if (!g::call(kTransmit, 0x8000BEECu)) return;
  } else {
    gx::skips(2);  // the transmit step's call
  }
  g::pc(0x8000BEF4u);
  g::charge(4);
  if (rd(0) & R0_RX_WAITING) {
    if (!g::call(kReceive, 0x8000BF04u)) return;
  } else {
    gx::skips(2);  // the second receive step's call
  }
  g::r(g::A0, g::r(g::S1));
  g::charge(1);
  if (!g::call(kEmptyHook, 0x8000BF10u)) return;
  g::pc(0x8000BF18u);
  g::r(g::S1, g::rd32(sp + 20));
  g::r(g::S0, g::rd32(sp + 16));
  g::charge(6);
  fr.pop();
  g::ret();
}

// Transmit step: finish the piece running, hand over the next piece, or
// start the next send of the newest packet; nothing left leaves the
// transmitter-idle interrupt latched.
// The words: 7 to the busy test; 7 for the busy path (its re-arm and the
// jump to the end), 4 for the test of the words left, 26 to continue the
// packet, 6 for the count of sends, 12 to leave the transmitter idle, 43 to
// start a send (16 for the packet's count); 5 at the end.
GUEST_ROUTINE(8000BB6C, 8000BD20) {
  constexpr int kBusy = kRearm + 2, kGoOn = kWrite + kStartPiece + kRearm + kWrite + 2;
  constexpr int kIdle = kWrite + 2 + kRearm + 2, kStart = 16 + kWrite + kWrite + kStartPiece + kRearm + kWrite;
  g::r(g::SP, g::r(g::SP) - 24);
  g::charge(7);
  if (rd(5) & 0xFFu) {  // busy
    rearm_both();
    g::charge(2);
    gx::skips(4 + kGoOn + 6 + kIdle + kStart);  // every other path
  } else {
    gx::skips(kBusy);  // the busy path
    g::charge(4);
    if (const s32 left = g::rds16(kTxLeft); left >= 1) {
      wr(3, 3);
      g::charge(kWrite);
      start_piece(u32(left));
      rearm_both();
      wr(3, 2);
      g::charge(kWrite + 2);
      gx::skips(6 + kIdle + kStart);  // the next send
    } else {
      gx::skips(kGoOn);  // the packet's next piece
      const u16 sends = u16(g::rd16(kTxSends) - 1u);
      g::wr16(kTxSends, sends);
      g::charge(6);
      if (s16(sends) < 0) {
        wr(3, 3);
        wr(5, 0);
        g::charge(kWrite + 2);
        rearm_receive();
        g::charge(2);
        gx::skips(kStart);  // the send's start
      } else {
        gx::skips(kIdle);  // the idle transmitter
        const u32 b = u32(s32(g::rds16(kTxBuf)));
        const u32 n = ((g::rd16(link_word(b)) & 0xFFu) << 8) + (g::rd16(link_word(b + 1)) & 0xFFu);
        g::wr16(kTxLeft, u16(n));
        g::charge(16);
        wr(3, 3);
        wr(7, b + 2);
        g::charge(kWrite + kWrite);
        start_piece(n);
        rearm_both();
        wr(3, 2);
        g::charge(kWrite);
      }
    }
  }
  g::charge(3);
  g::r(g::SP, g::r(g::SP) + 24);
  g::ret();
}

// Receive step: acknowledge, re-arm, find the packet's end mark at most
// eight words back from the receiver's index, and enter the packet into the
// ring when its length leads back to a marker byte.
// The words: 8 to the test of the sends left, 7 and 5 for the two re-arms,
// 4 before the search; a pass of 8 (the count's test 2, the mark's 3, the
// step 3); 14 to strip the mark and store k; 5 to count a missing end, 22
// for the count, the start and the marker's test, 5 to count a bad marker,
// 15 for the slot; 3 at the end.
GUEST_ROUTINE(8000BD24, 8000BEA8) {
  constexpr int kNoEnd = 3 + 2, kBadMarker = 3 + 2, kSlot = 15;
  g::r(g::SP, g::r(g::SP) - 8);
  const u32 r0 = rd(0);
  wr(0, r0 & 0xFFFDu);
  g::charge(8);
  if (g::rds16(kTxSends) >= 0) {
    rearm_both();
    g::charge(2);
    gx::skips(kRearm);  // the receive-only re-arm
  } else {
    rearm_receive();
    gx::skips(kRearm + 2);  // the re-arm of both
  }

  u32 e = rd(6) & 0x0FFFu;
  u32 k = 0;
  g::charge(4);
  for (;;) {
    g::charge(2);
    if (k >= kEndSearch) {
      gx::skips(3 + 3);  // the mark's test and the step
      break;
    }
    g::charge(3);
    if (g::rd16(rx_word(e)) & kEndMark) {
      gx::skips(3);  // the step
      break;
    }
    e = (e - 1u) & 0x0FFFu;
    ++k;
    gx::loop_pass(3, 8);
  }
  g::wr16(rx_word(e), u16(g::rd16(rx_word(e)) & 0x00FFu));
  const u32 slot = ring_slot(u32(s32(g::rds16(kRxHead))));
  g::wr16(slot + 4, u16(k));
  g::charge(14);
  if (k == kEndSearch) {
    count_up(kLinkNoEndCount);
    g::charge(2);
    gx::skips(22 + kBadMarker + kSlot);  // the packet's entry
  } else {
    gx::skips(kNoEnd);  // the missing end's count
    const u32 n = (g::rd16(rx_word(e - 1u)) & 0xFFu) * 256u + (g::rd16(rx_word(e)) & 0xFFu);
    const u32 s = (e - n + 1u) & 0x0FFFu;
    g::charge(22);
    if ((g::rd16(rx_word(s)) & 0xFFu) != kMarker) {
      count_up(kLinkBadMarkerCount);
      g::charge(2);
      gx::skips(kSlot);  // the slot's stores
    } else {
      gx::skips(kBadMarker);  // the bad marker's count
      g::wr16(slot, u16(n));
      g::wr16(slot + 2, u16(s));
      g::wr16(kRxHead, u16((g::rd16(kRxHead) + 1u) & (kRingSlots - 1)));
      g::charge(kSlot);
    }
  }
  g::charge(3);
  g::r(g::SP, g::r(g::SP) + 8);
  g::ret();
}
