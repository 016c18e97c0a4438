// Received serial bytes by interrupt: the raw vector queues the byte in the
// receive ring (or answers a transmitter-empty interrupt) and either returns
// to the monitor or lets the exception entry stop the running program; the
// ordinary handler also gives 0x03 (stop) and 0x04 (restart) a meaning. The
// board's ACIA has no device here, so its line is never raised.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// Queues a byte; a full ring drops its oldest byte. Posts event 6.
void queue_byte(u8 byte) {
  u32 w = g::rd8(SERIAL + SS_WRITE);
  g::wr8(SERIAL + SS_RING + w, byte);
  w = w + 1 == RING_SIZE ? 0 : w + 1;
  g::wr8(SERIAL + SS_WRITE, u8(w));
  const u32 r = g::rd8(SERIAL + SS_READ);
  if (w == r) g::wr8(SERIAL + SS_READ, u8(r + 1 == RING_SIZE ? 0 : r + 1));
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 0x40u);
  g::charge(16);
}

}  // namespace

// The raw vector, entered from the interrupt path with EXL set; keeps at and
// v0 in 16 bytes of the current stack.
// 52 words: the split between the steps is an estimate (only the range is
// given): the saves and the status (8); the error test (3) and the error's
// read, restore and branch to the end (4); the receive test (3) and the
// receive's byte, queue, restore and branch (1 + 16 + 1 + 2); the other way's
// restore (1), transmit test (3) and control write (2); the end's level, v0
// and sp (3) and its test with k1 := 0 in the branch's delay slot (2); the
// eret (1) or the jump (2).
constexpr int kErrorWords = 4, kReceiveWords = 1 + 16 + 1 + 2, kOtherWords = 1 + 3 + 2;
GUEST_ROUTINE(BFC03670, BFC0373C) {
  g::pc(0xBFC03670u);
  const u32 sp = g::r(g::SP) - 16;
  g::r(g::SP, sp);
  g::wr64(sp, g::r64(g::AT));
  g::wr64(sp + 8, g::r64(g::V0));
  g::r(g::V0, SERIAL);
  const u32 a = g::rd32(SERIAL + SS_ACIA);
  g::r(g::K0, a);
  const u32 status = g::rd8(a + ACIA_STATUS_REG);
  g::r(g::AT, status);
  g::charge(8 + 3);
  if (status & ACIA_ERRORS) {
    g::rd8(a + ACIA_DATA_REG);  // the byte is discarded
    g::charge(kErrorWords);
    gx::skips(3 + kReceiveWords + kOtherWords);  // the receive test, the receive and the other way
  } else {
    gx::skips(kErrorWords);  // the error's read
    g::charge(3);
    if (status & ACIA_RX_FULL) {
      const u8 byte = g::rd8(a + ACIA_DATA_REG);
      g::r(g::AT, byte);
      g::charge(1);
      queue_byte(byte);
      g::charge(1 + 2);
      gx::skips(kOtherWords);  // the other way
    } else {
      gx::skips(kReceiveWords);  // the receive
      g::charge(1 + 3);
      if (status & ACIA_TX_EMPTY) {
        g::wr8(a + ACIA_STATUS_REG, g::rd8(SERIAL + SS_TX_CONTROL));
        g::charge(2);
      } else {
        gx::skips(2);  // the control write
      }
    }
  }
  g::r64(g::AT, g::rd64(sp));
  const u32 level = g::rd16(state(MS_LEVEL));
  g::r(g::K0, level);
  g::r64(g::V0, g::rd64(sp + 8));
  g::r(g::SP, sp + 16);
  g::charge(3 + 2);
  if (level & 2u) {
    gx::skips(2);  // the jump
    g::pc(0xBFC03720u);
    g::eret();  // back into the monitor
    return;
  }
  gx::skips(1);  // the eret
  // A program runs: the exception entry saves it and enters the monitor.
  g::r(g::K1, 0);
  g::pc(0xBFC03734u);
  g::jump(LEVEL_STEP);
}

// The ordinary handler, a0 = the interrupted Status: v0 = 0 to resume, -1 to
// enter the monitor. Byte 0x03 stops the program (or posts event 1 while the
// monitor sends), byte 0x04 restarts the boot ROM.
// The words of the steps are estimates (only the range is given): the mask
// and the two status tests 24, the discard 2, the byte's read and test 4, the
// code byte's test 4, the event swap 15, the lamps 4, the 0x04 test 3, its
// Status test 4 and its two ways out 3 (the jump to the reset) and 7 (BEV set
// and the jump to the exception entry), the ring 23 (the queuing's 16 with
// it), the level test 6, event 0's post 6, and each of the two returns
// (v0 = 0, v0 = -1) 6. Each holds, in proportion to its own words, its share
// of the 37 words of the range no step names, so that a path charges only
// its own steps' shares.
constexpr int kMask = 24, kDiscard = 2, kByte = 4, kCodeTest = 4, kSwap = 15, kLamps = 4;
constexpr int kRestartTest = 3, kBevTest = 4, kReset = 3, kEntry = 7;
constexpr int kRing = 23, kLevel = 6, kEvent0 = 6, kReturn = 6;
constexpr int kMeanings = kByte + kCodeTest + kSwap + kLamps + kRestartTest + kBevTest + kReset + kEntry;
constexpr int kQueued = kRing + kLevel + kEvent0;
GUEST_ROUTINE(BFC0349C, BFC0366C) {
  g::pc(0xBFC0349Cu);
  const u32 a0 = g::r(g::A0);
  const u32 line = g::rd8(port() + PR_LINE);
  const u32 lower_lines = ((0x100u << ((line + 1) & 31u)) - 0x100u) & 0xFF00u;  // lines 0 to n
  g::mtc0(C0_STATUS, (a0 & ~2u & ~lower_lines) | 1u);
  const u32 a = g::rd32(SERIAL + SS_ACIA);
  const u32 status = g::rd8(a + ACIA_STATUS_REG);
  g::charge(kMask);
  // A return's words, its jr ra and delay slot among them.
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    g::charge(kReturn - 2);
    g::ret();
  };
  if (status & ACIA_ERRORS) {
    g::rd8(a + ACIA_DATA_REG);
    g::charge(kDiscard);
    gx::skips(kMeanings + kQueued + kReturn);  // the byte's meanings, the ring, the return of -1
    return leave(0);
  }
  if ((status & ACIA_RX_FULL) == 0) {
    gx::skips(kDiscard + kMeanings + kQueued +
              kReturn);  // the discard, the byte's meanings, the ring, the return of -1
    return leave(0);
  }
  const u8 c = g::rd8(a + ACIA_DATA_REG);
  g::charge(kByte);
  if (c == 0x03) {
    g::charge(kCodeTest);
    gx::skips(kDiscard + kRestartTest + kBevTest + kReset + kEntry +
              kQueued);  // the discard, the restart, the ring and event 0
    if (g::rd8(STATE + MS_CODE) == 2) {
      g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & ~1u);
      g::wr32(state(MS_POSTED), (g::rd32(state(MS_POSTED)) & ~1u) | 2u);
      g::charge(kSwap);
      gx::skips(kLamps + kReturn);  // the lamps, the return of -1
      return leave(0);
    }
    lamps(0xFF00);
    g::charge(kLamps);
    gx::skips(kSwap + kReturn);  // the event swap, the return of 0
    return leave(0xFFFFFFFFu);
  }
  g::charge(kRestartTest);
  if (c == 0x04) {
    const u32 s = g::mfc0(C0_STATUS);
    g::charge(kBevTest);
    gx::skips(kDiscard + kCodeTest + kSwap + kLamps + kQueued +
              2 * kReturn);  // the discard, the stop byte, the ring, event 0, both returns
    if (s & SR_BEV) {
      gx::skips(kEntry);  // the jump through the exception entry
      g::charge(kReset - 2);
      g::pc(0xBFC03608u);
      g::jump(RESET);
      return;
    }
    gx::skips(kReset);  // the jump to the reset
    g::mtc0(C0_STATUS, s | SR_BEV);
    g::charge(kEntry - 2);
    g::pc(0xBFC0361Cu);
    g::jump(EXCEPTION_ENTRY);
    return;
  }
  queue_byte(c);  // the ring's 16 words
  g::charge(kRing - 16 + kLevel);
  gx::skips(kDiscard + kCodeTest + kSwap + kLamps + kBevTest + kReset +
            kEntry);  // the discard, the stop and the restart byte
  if (g::rd16(state(MS_LEVEL)) & 2u) {
    gx::skips(kEvent0 + kReturn);  // event 0, the return of -1
    return leave(0);
  }
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 1u);
  g::charge(kEvent0);
  gx::skips(kReturn);  // the return of 0
  leave(0xFFFFFFFFu);
}
