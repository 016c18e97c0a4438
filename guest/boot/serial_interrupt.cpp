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
// 8, the ACIA's and its status's loads 2, the error test 3 and the received
// byte's 3, the discard 1, the byte's read and test 3, the code byte's test
// 3, the event swap 10, the lamps 3, the 0x04 test 2, its Status test 3 and
// its two ways out (the reset's address 1 and the jump; BEV set 3 and the
// jump to the exception entry), the ring 16, the level test 4, event 0's
// post 4, and each of the two returns (v0 = 0, v0 = -1) 2 and its pair. The
// 36 words of the range no step names are shared out over the steps by
// their words (the jumps and the returns' pairs take none), so that a path
// charges only its own steps' shares.
constexpr gx::step kHandlerSteps[] = {
    {.name = "mask", .words = 8},        {.name = "loads", .words = 2},
    {.name = "error_test", .words = 3},  {.name = "rx_test", .words = 3},
    {.name = "discard", .words = 1},     {.name = "byte", .words = 3},
    {.name = "code_test", .words = 3},   {.name = "swap", .words = 10},
    {.name = "lamps", .words = 3},       {.name = "restart_test", .words = 2},
    {.name = "bev_test", .words = 3},    {.name = "reset", .words = 1},
    {.name = "reset_jump", .fixed = 2},  {.name = "entry", .words = 3},
    {.name = "entry_jump", .fixed = 2},  {.name = "ring", .words = 16},
    {.name = "level", .words = 4},       {.name = "event0", .words = 4},
    {.name = "return_zero", .words = 2}, {.name = "return_zero_pair", .fixed = 2},
    {.name = "return_stop", .words = 2}, {.name = "return_stop_pair", .fixed = 2},
};
constexpr gx::layout kHandler = gx::lay_out({.first = 0xBFC0349Cu, .last = 0xBFC0366Cu}, kHandlerSteps);

GUEST_ROUTINE(BFC0349C, BFC0366C) {
  constexpr gx::laid<kHandler> lay;
  g::pc(lay.at("mask"));
  const u32 a0 = g::r(g::A0);
  const u32 line = g::rd8(port() + PR_LINE);
  const u32 lower_lines = ((0x100u << ((line + 1) & 31u)) - 0x100u) & 0xFF00u;  // lines 0 to n
  g::mtc0(C0_STATUS, (a0 & ~2u & ~lower_lines) | 1u);
  lay.run("mask");
  const u32 a = g::rd32(SERIAL + SS_ACIA);
  const u32 status = g::rd8(a + ACIA_STATUS_REG);
  lay.run("loads");
  // The returns: v0 = 0 (the -1 return left out) or v0 = -1; their jr ra and
  // delay slot are the entering call's.
  auto leave_zero = [&]() {
    g::r(g::V0, 0);
    lay.run("return_zero");
    lay.skip("return_stop", "return_stop_pair");
    g::ret();
  };
  auto leave_stop = [&]() {
    g::r(g::V0, 0xFFFFFFFFu);
    lay.skip("return_zero", "return_zero_pair");
    lay.run("return_stop");
    g::ret();
  };
  lay.run("error_test");
  if (status & ACIA_ERRORS) {
    lay.skip("rx_test");
    g::rd8(a + ACIA_DATA_REG);
    lay.run("discard");
    lay.skip("byte", "event0");  // the byte's meanings, the ring
    return leave_zero();
  }
  lay.run("rx_test");
  if ((status & ACIA_RX_FULL) == 0) {
    lay.skip("discard", "event0");  // the discard, the byte's meanings, the ring
    return leave_zero();
  }
  lay.skip("discard");
  const u8 c = g::rd8(a + ACIA_DATA_REG);
  lay.run("byte");
  if (c == 0x03) {
    lay.run("code_test");
    lay.skip("restart_test", "event0");  // the restart, the ring and event 0
    if (g::rd8(STATE + MS_CODE) == 2) {
      g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & ~1u);
      g::wr32(state(MS_POSTED), (g::rd32(state(MS_POSTED)) & ~1u) | 2u);
      lay.run("swap");
      lay.skip("lamps");
      return leave_zero();
    }
    lay.skip("swap");
    lamps(0xFF00);
    lay.run("lamps");
    return leave_stop();
  }
  lay.skip("code_test", "lamps");  // the stop byte
  lay.run("restart_test");
  if (c == 0x04) {
    const u32 s = g::mfc0(C0_STATUS);
    lay.run("bev_test");
    lay.skip("ring", "return_stop_pair");  // the ring, event 0, both returns
    if (s & SR_BEV) {
      lay.skip("entry", "entry_jump");  // the jump through the exception entry
      lay.run("reset");
      g::pc(lay.at("reset_jump"));
      g::jump(RESET);
      return;
    }
    lay.skip("reset", "reset_jump");  // the jump to the reset
    g::mtc0(C0_STATUS, s | SR_BEV);
    lay.run("entry");
    g::pc(lay.at("entry_jump"));
    g::jump(EXCEPTION_ENTRY);
    return;
  }
  lay.skip("bev_test", "entry_jump");  // the restart byte
  lay.lead("ring");                    // its share; the queuing charges its own words
  queue_byte(c);
  lay.run("level");
  if (g::rd16(state(MS_LEVEL)) & 2u) {
    lay.skip("event0");
    return leave_zero();
  }
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 1u);
  lay.run("event0");
  leave_stop();
}
