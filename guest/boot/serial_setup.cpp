// The board initialisation the monitor start calls through the ROM's
// descriptor: it installs the descriptor, sets up the monitor state and two
// exception handlers, opens the monitor's serial port (an ACIA the system
// does not model, so the line stays silent), sets the monitor's interrupt
// mask and copies DIP switch 0x0004 into the options byte.
#include "guest/boot/boot_support.h"

using namespace boot;

// Acknowledges the vertical-blank interrupt. Its range holds a fourth word
// after the return's delay slot, before 0xBFC02C74, that no path runs.
GUEST_ROUTINE(BFC02C64, BFC02C70) {
  g::pc(0xBFC02C64u);
  gx::skips(1);  // the word past the return
  g::charge(1);
  g::wr16(VBLANK_ACK, 0);  // in the delay slot of the return
  g::ret();
}

// 79 words, nine calls: the split between the steps is an estimate (only
// the range is given): the words between the call sites as the sites place
// them, the DIP switch's two arms of one word each.
GUEST_ROUTINE(BFC02C74, BFC02DAC) {
  g::pc(0xBFC02C74u);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  const u32 status_word = g::r(g::SP) + 16;  // handed to cpu_services +0x3C
  const u32 s0 = g::r(g::A0);
  g::charge(6);
  if (!g::call(VBLANK_ACK_ROUTINE, 0xBFC02C8Cu)) return;

  g::pc(0xBFC02C94u);
  g::wr32(s0 + MS_DESCRIPTOR, DESCRIPTOR);
  const u32 services = g::rd32(SERVICES_WORD);
  const u32 port = g::rd32(PORT_WORD);
  g::charge(5);

  g::r(g::A0, s0);
  if (!call_slot(services + CS_INIT, 0xBFC02CA8u)) return;
  // The heartbeat timer vector becomes the raw handler of timer line 7.
  g::r(g::A0, 31);
  g::r(g::A1, 0u - HEARTBEAT);
  g::charge(3);
  if (!call_slot(services + CS_INSTALL, 0xBFC02CBCu)) return;
  g::r(g::A0, 0);
  g::r(g::A1, ENTRY0_HANDLER);
  g::charge(3);
  if (!call_slot(services + CS_INSTALL, 0xBFC02CD0u)) return;
  g::r(g::A0, s0);
  g::charge(2);
  if (!call_slot(port + PR_OPEN, 0xBFC02CE0u)) return;

  g::charge(1);
  if (!call_slot(services + CS_LOCK, 0xBFC02CECu)) return;
  const u32 w = (g::r(g::V0) & ~7u) | 0x8000u;  // timer line on, IE/EXL/ERL off
  g::r(g::A0, w);
  g::charge(3);
  if (!call_slot(services + CS_UNLOCK, 0xBFC02D00u)) return;

  g::pc(0xBFC02D08u);
  g::wr32(0x803F0250u, 0);
  g::wr32(g::rd32(s0 + MS_JUMP_BUFFER) + JB_STATUS, w);
  const u8 options = g::rd8(state(MS_OPTIONS));
  const bool start_after_load = (g::rd16(DIPS) & 0x0004u) != 0;
  g::wr8(state(MS_OPTIONS), u8(start_after_load ? (options | 0x08u) : (options & 0xF7u)));
  g::charge(16);
  gx::skips(1);  // the option bit's other arm

  g::r(g::A0, w | 1u);
  if (!g::call(ORDER32, 0xBFC02D4Cu)) return;
  g::pc(0xBFC02D54u);
  g::wr32(status_word, g::r(g::V0));
  g::r(g::A0, 40);
  g::r(g::A1, status_word);
  g::charge(4);
  if (!call_slot(services + CS_REGISTER, 0xBFC02D64u)) return;

  g::pc(0xBFC02D6Cu);
  g::wr8(state(MS_CODE), 11);  // the mark of a first start
  fr.pop();
  g::charge(15);
  ret_from(ra);
}

// Opens the port: clears the two frame records and the serial_state, resets
// and configures the ACIA and, for an interrupt-driven port, installs the raw
// receive handler and enables its interrupt line; the lamps show 0x3C while
// this runs and 0xC3 afterwards.
// 81 words: the split between the steps is an estimate (only the range is
// given): the words between the call sites as the sites place them; a
// polled port leaves out the handler's arguments (8) and 0xBFC02E58-
// 0xBFC02E8C (14).
GUEST_ROUTINE(BFC02DB0, BFC02EF0) {
  g::pc(0xBFC02DB0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 s0 = g::r(g::A0);
  const u32 rx = g::rd32(g::rd32(s0 + MS_DESCRIPTOR) + MD_RX);
  g::wr32(rx + 4, RX_RAW);
  g::wr16(rx + 0, 0);
  g::wr16(rx + 2, 0);
  g::wr32(rx + 8, RX_FRAME);
  const u32 tx = g::rd32(g::rd32(s0 + MS_DESCRIPTOR) + MD_TX);
  g::wr16(tx + 0, 0);
  g::wr16(tx + 2, 0);
  g::wr32(tx + 4, 0);
  g::wr32(tx + 8, TX_FRAME);
  const u32 port = g::rd32(g::rd32(s0 + MS_DESCRIPTOR) + MD_PORT);
  g::wr16(SERIAL + 4, 0);
  g::wr32(SERIAL + 0, ACIA);
  g::wr8(SERIAL + 6, 0);
  g::wr8(SERIAL + 7, 0);
  lamps(0xFF3C);
  g::wr8(ACIA_CONTROL, 0x03);  // master reset
  g::charge(34);

  u8 control = 0x15;
  if ((g::rd8(port + PR_FLAGS) & 1u) != 0) {  // receive by interrupt
    const u32 services = g::rd32(g::rd32(s0 + MS_DESCRIPTOR) + MD_SERVICES);
    const u32 line = g::rd8(port + PR_LINE);
    g::r(g::A0, 24 + line);
    g::r(g::A1, 0u - SERIAL_RX_RAW);
    g::charge(8);
    if (!call_slot(services + CS_INSTALL, 0xBFC02E58u)) return;
    g::charge(2);
    if (!call_slot(services + CS_LOCK, 0xBFC02E68u)) return;
    g::r(g::A0, g::r(g::V0) | (0x100u << (line & 31)));
    g::charge(4);
    if (!call_slot(services + CS_UNLOCK, 0xBFC02E80u)) return;
    control = 0x95;
    g::charge(2);
  } else {
    gx::skips(8 + 14);  // the handler's installation
  }
  g::pc(0xBFC02E90u);
  g::wr8(ACIA_CONTROL, control);
  kq_mips_SYNC();
  lamps(0xFFC3);
  fr.pop();
  g::charge(23);
  ret_from(ra);
}
