// Addresses shared by the I/O board's routines: the on-chip registers it
// uses, its RAM variables, its ROM tables and the entry addresses of the
// routines that call each other.
#pragma once
#include "core/types.h"
#include "sound/h8_routine.h"

namespace iop_ram {
enum : u32 {
  SW_SYSTEM = 0xC000,  // JVS switch byte "system"
  SW_P1 = 0xC001,      // player 1, bytes 1-3
  BOARD_IN = 0xC006,   // board input byte
  SW_MASK = 0xC007,    // masks of 0xC001-0xC003
  OUT_BYTE = 0xC00A,   // first data byte of the last output command
  OUT_MASK = 0xC00C,
  RING_WRITE = 0xC012,  // coin sample ring write pointer
  RING_READ = 0xC014,
  COINS1 = 0xC020,     // slot 1 coins counted
  DEB_STATE = 0xC022,  // coin debounce state
  DEB_COUNT = 0xC023,
  METER_OWED = 0xC024,
  METER_PHASE = 0xC025,
  USED1 = 0xC026,  // slot 1 coins used up
  COINS2 = 0xC028,
  USED2 = 0xC02E,
  RING = 0xC030,  // 64 samples
  RING_END = 0xC070,
  DEB_IDLE = 0xC070,  // returns of the debounce to idle
  WD_STATE = 0xC0A8,  // link watchdog: 0xFF not armed, 0 armed, 1 tripped
  WD_COUNT = 0xC0A9,
  WD_TIMEOUT = 0xC0AA,
  WARM_COUNT = 0xC0AC,
  PASS_GATE = 0xC0B0,
  TICKS = 0xC0B2,
  PASSES = 0xC0B4,
  FRC_WAIT = 0xC0B8,
  FRC_SENT = 0xC0BA,
  NODE_ADDR = 0xC0E0,  // own JVS address, 0xFF none
  RX_STATE = 0xC0E1,
  RX_LEFT = 0xC0E2,
  RX_PREV = 0xC0E3,
  RX_BYTES = 0xC0E4,
  FRAMING_ERRORS = 0xC0E5,
  OVERRUNS = 0xC0E6,
  BAD_SUMS = 0xC0E7,
  ZERO_LENGTH = 0xC0E8,
  UNKNOWN_REPLIES = 0xC0E9,
  OVERFLOW_REPLIES = 0xC0EA,
  REPLIES = 0xC0EE,
  GOOD_PACKETS = 0xC0F0,
  OTHER_NODE = 0xC0F2,
  RX_PTR = 0xC0FE,
  RX_BUF = 0xC100,      // sync, node, length, data..., checksum
  TX_BUF = 0xC200,      // 0xE0, 0x00, length, status, reports and answers
  TX_LIMIT = 0xC302,    // a reply that reaches this has overflowed
  BOARD_TEXT = 0xC300,  // the master's main-board text
  RAM_TEST = 0xC390,
  GUN_X = 0xC400,
  GUN_Y = 0xC402,
  SIGNATURE = 0xC500,
  WARM = 0xC540,
  STACK_TOP = 0xE000,
};
}  // namespace iop_ram

namespace iop_reg {
enum : u32 {
  P1DDR = 0xFFB0,
  P2DDR = 0xFFB1,
  P3DDR = 0xFFB4,
  P4DDR = 0xFFB5,
  P4DR = 0xFFB7,
  P5DDR = 0xFFB8,
  P6DDR = 0xFFB9,
  P5DR = 0xFFBA,
  P6DR = 0xFFBB,
  P8DDR = 0xFFBD,
  P8DR = 0xFFBF,
  P9DDR = 0xFFC0,
  WSCR = 0xFFC2,
  STCR = 0xFFC3,
  SYSCR = 0xFFC4,
  ISCR = 0xFFC6,
  IER = 0xFFC7,
  TCR0 = 0xFFC8,
  TCSR0 = 0xFFC9,
  TCORA0 = 0xFFCA,
  TCNT0 = 0xFFCC,
  TCR1 = 0xFFD0,
  TCSR1 = 0xFFD1,
  TCORA1 = 0xFFD2,
  TCNT1 = 0xFFD4,
  FRC = 0xFF92,
  FRT_TCR = 0xFF96,
  WDT = 0xFFA8,
  SCR1 = 0xFF8A,
  SMR0 = 0xFFD8,
  BRR0 = 0xFFD9,
  SCR0 = 0xFFDA,
  TDR0 = 0xFFDB,
  SSR0 = 0xFFDC,
  RDR0 = 0xFFDD,
  ADCSR = 0xFFE8,
  ADCR = 0xFFE9,
  SYS80 = 0xFF80,
};
}  // namespace iop_reg

namespace iop_rom {
enum : u32 {
  COMMANDS = 0x07A8,     // 128 handler words by command code, 0 = unknown
  FUNCTIONS = 0x0932,    // function list of the function-check command
  COIN_BITS = 0x09FC,    // switch-port bit of coin status bit 15, jam bit of the high byte
  MAKER = 0x0AC6,        // 64 maker sub-command handler words
  SIGNATURE = 0x0D8C,    // 10 words
  MAKER_BYTES = 0x0DA2,  // 8 bytes of one maker sub-command
  IDENT = 0x0DAA,        // identification text, zero-terminated
};
}  // namespace iop_rom

// Routine entries.
namespace iop_at {
enum : u32 {
  UNUSED_IRQ = 0x004C,
  START = 0x004E,
  MAIN_LOOP = 0x0174,
  TIMER_TICK = 0x01B6,
  GUN_X = 0x01FA,
  GUN_Y = 0x0208,
  LAMPS = 0x023C,
  SWITCH_SETUP = 0x026C,
  SWITCH_READ = 0x0292,
  BOARD_INPUT = 0x0314,
  OUTPUT_SETUP = 0x033A,
  OUTPUT_UPDATE = 0x0348,
  COIN_SETUP = 0x0376,
  COIN_PROCESS = 0x03C6,
  COIN_STEP = 0x041C,
  NODE_SETUP = 0x047C,
  RX_ERROR = 0x04EE,
  RX_BYTE = 0x051A,
  PROCESS = 0x0620,
  REPLY = 0x06F2,
  // Command handlers (the ROM's command table points at them).
  CMD_REVISION = 0x08A8,   // 0x11
  CMD_JVS_REV = 0x08B6,    // 0x12
  CMD_COMM_VER = 0x08C4,   // 0x13
  CMD_FUNCTIONS = 0x08D2,  // 0x14
  CMD_IDENTIFY = 0x08F8,   // 0x10
  CMD_BOARD_ID = 0x0944,   // 0x15
  CMD_SWITCHES = 0x0970,   // 0x20
  CMD_COINS = 0x09A8,      // 0x21
  CMD_SCREEN = 0x09FE,     // 0x25
  CMD_COIN_DEC = 0x0A1C,   // 0x30
  CMD_OUTPUT = 0x0A48,     // 0x32
  CMD_MAKER = 0x0A9C,      // maker command
  MK_ACK = 0x0B46,
  MK_RAM_READ = 0x0B4E,
  MK_ROM_BYTES = 0x0B7A,
  MK_BOARD_IN = 0x0B92,
  MK_RAM_TEST = 0x0BA2,
  MK_WATCHDOG = 0x0BB6,
  BAD_SUM_REPLY = 0x0BFC,
  WD_SETUP = 0x0CDC,
  WD_STEP = 0x0CF0,
  WARM_CHECK = 0x0D3A,
  FILL_FIRST = 0x1002,
  FILL_LAST = 0x3FFE,
};
}  // namespace iop_at

// Command handlers and maker sub-commands take the request read pointer in
// R5 and the reply write pointer in R6, and leave both advanced.
enum : int { IOP_REQ = 5, IOP_REPLY = 6 };

// Appends a byte to the reply at R6.
inline void iop_append(u8 v) {
  h8r::op(1);
  h8r::wr8(h8r::r(IOP_REPLY), v);
  h8r::r(IOP_REPLY, u16(h8r::r(IOP_REPLY) + 1));
}
// Takes the next request byte at R5.
inline u8 iop_take() {
  h8r::op(1);
  const u8 v = h8r::rd8(h8r::r(IOP_REQ));
  h8r::r(IOP_REQ, u16(h8r::r(IOP_REQ) + 1));
  return v;
}

// Each family of routines defines one of these so that linking the program
// pulls its registrations in.
void iop_family_startup();
void iop_family_main_loop();
void iop_family_switches();
void iop_family_coins();
void iop_family_watchdog();
void iop_family_jvs_node();
void iop_family_jvs_commands();
void iop_family_maker_commands();
