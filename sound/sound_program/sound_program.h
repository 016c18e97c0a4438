// Addresses shared by the sound CPU's system routines (start-up, main loop,
// mailbox, JVS master, input blocks and board devices): the on-chip registers
// they use, their variables in the RAM shared with the main CPU, the ROM
// tables they read, the entry addresses of the routines that call each other,
// and a few helpers of their common forms.
#pragma once
#include "core/types.h"
#include "sound/h8_routine.h"
#include "sound/h8_serial_bits.h"

// Variables in shared RAM (and the board's own addresses).
namespace sp_ram {
enum : u32 {
  // Node information for the main CPU: 32 records, record 0 the bus summary.
  NODE_INFO = 0x082000,
  BOARD_TEXT = 0x082010,  // the main board's identification string (record 0 +0x10)

  // Mailbox.
  VERSION = 0x083000,
  COMMAND = 0x083002,
  NODES = 0x083004,
  PUBLISHED = 0x083006,
  OUT_HOLD = 0x083008,
  STARTS = 0x08300A,
  METER_SELECT = 0x08300C,
  PASSES = 0x08300E,
  IDENT_WORDS = 0x083010,
  RAM_TEST = 0x083018,
  JVS_CLEARED = 0x08301C,
  VERSION_SUMMARY = 0x08301E,
  HALT = 0x083020,
  CLOCK_DATE = 0x083030,
  CLOCK_TIME = 0x083034,
  CLOCK_SET_DATA = 0x083038,  // century, year, month, day, weekday, hour, minute, second
  CLOCK_SET = 0x083040,
  CLOCK_STATUS = 0x083042,
  VOL_LEVELS = 0x083050,  // 4 levels, then 3 extra levels at 0x083058
  VOL_EXTRA = 0x083058,
  VOL_REQUEST = 0x08305E,
  VOL_SCALES = 0x083060,
  MUTE_VALUE = 0x083068,
  MUTE_REQUEST = 0x08306A,
  VOL_TARGETS = 0x08306C,
  AD_REQUEST = 0x083078,
  AD_RESULTS = 0x08307A,  // channels 3, 4, 5
  EXT_VALUES = 0x083080,
  EXT_REQUEST = 0x083088,
  MAP_REQUEST = 0x0830F0,
  ROTARY_MODE = 0x0830F2,
  PUBLISH_PLACE = 0x0830F5,  // byte: 0 the frame tick publishes, else the main loop
  REPEAT_DELAY = 0x0830F8,
  REPEAT_FAST = 0x0830FA,
  REPEAT_MASK = 0x0830FC,
  REPEAT_MASK_FAST = 0x0830FE,
  MAP_SWITCH = 0x083100,
  PUB_SWITCH = 0x083140,
  PUB_SWITCH_OR = 0x083180,
  PUB_TIMER = 0x083200,
  TIMER_DEC = 0x083240,
  MAP_COIN = 0x083280,
  PUB_COIN = 0x0832C0,
  COIN_DEC = 0x083300,
  PUB_COIN_COND = 0x083340,
  PUB_TEST = 0x083380,
  MAP_ANALOG = 0x0833C0,
  PUB_ANALOG = 0x083400,
  MAP_OUTPUT = 0x083440,
  OUTPUT_VALUES = 0x083450,
  MAP_AOUT = 0x083460,
  AOUT_VALUES = 0x083470,
  MAP_SCREEN = 0x083480,
  PUB_SCREEN = 0x083490,
  MAP_ROTARY = 0x0834A0,
  PUB_ROTARY = 0x0834B0,
  VENDOR_BLOCKS = 0x083700,
  VENDOR_REQUEST = 0x083800,
  VENDOR_RESULT = 0x083802,
  VENDOR_SELECT = 0x083804,
  VENDOR_REFUSED = 0x083806,
  VSTATUS_NODES = 0x083810,
  VSTATUS_DATA = 0x083820,
  CREDIT_COUNT = 0x0838B1,  // byte: credit entries in use
  UNITS_PER_COIN = 0x0838C0,
  UNITS_AVAILABLE = 0x083900,
  UNITS_SPEND = 0x083940,
  UNITS_REMAINDER = 0x083980,
  BOARD_ID_REQUEST = 0x083A00,
  BUS_ATTEMPTS = 0x083A02,
  BUS_ERROR = 0x083A04,
  RAW_STATUS = 0x083A0C,
  RAW_TIME = 0x083A0E,
  RAW_SINCE = 0x083A10,
  IDENT_STRINGS = 0x083B00,

  // Private variables.
  MODE_COPY = 0x084003,
  PORT_SNAPSHOT = 0x084005,
  DRIVER_START = 0x08400C,
  LOWEST_SP = 0x084010,
  CLOCK_ERRORS = 0x084014,
  DELAY_WORD = 0x084016,
  VENDOR_VALUE = 0x08401A,
  CONST_8000 = 0x08401C,
  VENDOR_REPLIES = 0x084030,
  TICK_WAIT = 0x084050,
  SUPERVISION = 0x084051,
  COUNTDOWN = 0x084052,
  TICK_MARK = 0x084054,
  SKIP_VENDOR_SETUP = 0x084055,
  CLOCK_WORDS = 0x084060,   // century and year, month, day
  CLOCK_HOUR = 0x084064,    // weekday, hour
  CLOCK_SECOND = 0x084066,  // minute, second
  CLOCK_RAW = 0x084068,     // r7 ... r1 (r1 at 0x08406E)
  CLOCK_PASS = 0x08406F,
  VOL_BYTES = 0x084070,
  VOL_TRIMS = 0x084078,
  VOL_READINGS = 0x084080,
  FRAME_TIME = 0x084090,
  PASS_TICKS = 0x084092,
  VT_UNUSED = 0x0840A0,
  VT_SEQUENCE = 0x0840A2,
  VT_INDEX = 0x0840A3,
  VT_BYTES = 0x0840A8,
  COIN_PROGRESS = 0x084800,
  SPEND_PROGRESS = 0x084820,
  MECH = 0x084840,  // three coin mechanism records of 8 bytes
  MECH2_LAST = 0x084856,
  RING_WRITE = 0x084858,
  RING_READ = 0x08485C,
  RING = 0x084860,
  RING_END = 0x0848A0,
  PTR_SWITCH = 0x084900,
  PTR_TIMER = 0x084980,
  PTR_COIN = 0x084A00,
  PTR_ANALOG = 0x084A80,
  PTR_OUTPUT = 0x084B00,
  PTR_AOUT = 0x084B20,
  PTR_SCREEN = 0x084B40,
  PTR_ROTARY = 0x084B50,
  TX = 0x084C00,  // sync, address, length, data, sum
  RX_STATE = 0x084D10,
  REPLY_READY = 0x084D11,
  RX_LEFT = 0x084D12,
  RX_LAST = 0x084D13,
  BUS_STATE = 0x084D14,
  COIN_DEC_SENT = 0x084D18,
  RECOVERY_FAILED = 0x084D19,
  RECOVERY_APPLIED = 0x084D1A,
  RECOVERY_PENDING = 0x084D1B,
  RX_POS = 0x084D1C,
  RX_BYTES = 0x084D20,
  FRAMING_ERRORS = 0x084D21,
  OVERRUNS = 0x084D22,
  BAD_SUMS = 0x084D23,
  OTHER_FRAMES = 0x084D24,
  FAILED = 0x084D25,
  STATE_PASSES = 0x084D26,
  RESENT = 0x084D28,
  RESENT_OK = 0x084D2A,
  FRAMES = 0x084D2C,
  TX_LAST = 0x084D30,
  RX = 0x084E00,  // sync, address, length, status, reports..., sum
  BLOCKS = 0x085000,

  TRACE_REQUEST = 0x087000,
  TRACE_ON = 0x087002,
  TRACE_POS = 0x087004,
  CLOCK_STAMPS = 0x0870C0,
  BUS_PROGRESS = 0x0870DC,
  NODES_SHOWN = 0x0870DD,
  RESET_WORD = 0x0870DE,
  FRAME_STAMP = 0x0870E0,
  VT_STATE = 0x0870E4,
  TRACE_RING = 0x087100,
  TRACE_END = 0x087500,
  STACK_TOP = 0x088000,

  // Board addresses.
  BOARD_SWITCHES = 0x300000,
  MAIN_IRQ = 0x300020,
  WATCHDOG = 0x300030,
  HALT_PORT = 0x300040,
  EXT_DATA = 0x2C0000,
  EXT_CONTROL = 0x2C0002,
  ONCHIP = 0xFFFD10,
};
}  // namespace sp_ram

// Fields of an input node block (0x100 bytes each from 0x085000).
namespace nb {
enum : u32 {
  ADDR = 0x00,
  PRESENT = 0x01,
  FAILED = 0x02,
  VENDOR = 0x04,
  VERSIONS = 0x06,
  PLAYERS = 0x09,
  SW_BYTES = 0x0A,
  SLOTS = 0x0B,
  ANALOG_CH = 0x0C,
  ROTARY_CH = 0x0D,
  KEYCODE = 0x0E,
  CARD = 0x10,
  HOPPER = 0x11,
  OUT_BYTES = 0x12,
  AOUT_CH = 0x13,
  CHAR_W = 0x14,
  CHAR_H = 0x15,
  BACKUP = 0x16,
  VENDOR_XFER = 0x17,
  SCREEN_CH = 0x18,
  SCREEN_XBITS = 0x19,
  SCREEN_YBITS = 0x1A,
  SCREEN_NEXT = 0x1B,
  FLAGS = 0x24,
  TEST = 0x26,
  VSTATUS = 0x27,
  COINS = 0x28,
  COIN_DEC = 0x30,
  COIN_COND = 0x38,
  SWITCHES = 0x40,
  TIMERS = 0x80,
  ANALOG = 0x90,
  OUTPUTS = 0xA0,
  AOUTS = 0xA8,
  SCREEN = 0xB0,
  ROTARY = 0xC0,
  POLL = 0xF8,
  STAMP = 0xFE,
  SIZE = 0x100,
};
}  // namespace nb

// Fields of a node information record (0x80 bytes each from 0x082000).
namespace ni {
enum : u32 {
  STATUS = 0x00,
  FAILED = 0x02,
  SWITCHES = 0x04,
  COINS = 0x06,
  ANALOG = 0x08,
  OUTPUTS = 0x0A,
  VSTATUS = 0x0C,
  IDENT = 0x10,
  ROTARY = 0x78,
  SCREEN = 0x79,
  AOUT = 0x7A,
  FEATURES = 0x7C,
  VENDOR = 0x7E,
  SIZE = 0x80,
};
}  // namespace ni

// On-chip registers of the H8/3002.
namespace sp_reg {
enum : u32 {
  TSTR = 0xFFFF60,
  TSNC = 0xFFFF61,
  TMDR = 0xFFFF62,
  TFCR = 0xFFFF63,
  TCR0 = 0xFFFF64,  // ITU channel n: TCR, TIOR, TIER, TSR, TCNT, GRA, GRB
  TSR0 = 0xFFFF67,
  TCNT0 = 0xFFFF68,
  TCR1 = 0xFFFF6E,
  TSR1 = 0xFFFF71,
  TCNT1 = 0xFFFF72,
  TCR2 = 0xFFFF78,
  TCNT2 = 0xFFFF7C,
  TCR3 = 0xFFFF82,
  TCNT3 = 0xFFFF86,
  TOER = 0xFFFF90,
  TOCR = 0xFFFF91,
  SMR0 = 0xFFFFB0,
  BRR0 = 0xFFFFB1,
  SCR0 = 0xFFFFB2,
  TDR0 = 0xFFFFB3,
  SSR0 = 0xFFFFB4,
  RDR0 = 0xFFFFB5,
  SMR1 = 0xFFFFB8,
  BRR1 = 0xFFFFB9,
  SCR1 = 0xFFFFBA,
  TDR1 = 0xFFFFBB,
  SSR1 = 0xFFFFBC,
  RDR1 = 0xFFFFBD,
  P6DDR = 0xFFFFC9,
  P6DR = 0xFFFFCB,
  P8DDR = 0xFFFFCD,
  P7DR = 0xFFFFCE,
  P8DR = 0xFFFFCF,
  P9DDR = 0xFFFFD0,
  PADDR = 0xFFFFD1,
  P9DR = 0xFFFFD2,
  PADR = 0xFFFFD3,
  PBDDR = 0xFFFFD4,
  PBDR = 0xFFFFD6,
  ADDRA = 0xFFFFE0,
  ADDRB = 0xFFFFE2,
  ADDRD = 0xFFFFE6,
  ADCSR = 0xFFFFE8,
  ADCR = 0xFFFFE9,
  MDCR = 0xFFFFF1,
  SYSCR = 0xFFFFF2,
  ISCR = 0xFFFFF4,
  IER = 0xFFFFF5,
  ISR = 0xFFFFF6,
  IPRA = 0xFFFFF8,
  IPRB = 0xFFFFF9,
};
}  // namespace sp_reg

// Tables and texts the program reads from its ROM.
namespace sp_rom {
enum : u32 {
  CLOCK_LIMITS = 0x0734,      // eight (minimum, limit) byte pairs
  VOLUME_ADDRESSES = 0x09F6,  // seven bytes
  METER_BITS_ALT = 0x148C,    // two port B bit numbers when 0x08300C is non-zero
  METER_BITS = 0x148E,
  MECH_BITS = 0x1490,     // three sample bit numbers
  CONFIG_WORDS = 0x16CA,  // 32-bit words ended by 0, up to the next routine
  CONFIG_END = 0x16DE,
  IDENT_ENTRIES = 0x237E,  // (string address, flag word) pairs ended by address 0
  IDENT_ENTRIES_END = 0x23C2,
  IDENT_PREFIX = 0x23C2,
  FEATURE_REQUEST = 0x2570,  // length byte, commands, 0
  FEATURE_REQUEST_END = 0x2576,
  SUPERVISION_STEPS = 0x3A5A,  // four routine addresses
  IDENT_RECORD = 0x3FC4,       // two identity words
  IDENT_TEXT = 0x3FCC,
  VERSION_TEXT = 0x3FE5,
};
}  // namespace sp_rom

// Routine entries.
namespace sp_at {
enum : u32 {
  RESET = 0x0100,
  MAIN_LOOP = 0x02A0,
  EXT_DEFAULTS = 0x03AC,
  EXT_REQUEST = 0x03D6,
  ITU_SETUP = 0x041A,
  PUBLISH = 0x0484,
  CLOCK_SCI = 0x04B4,
  CLOCK_FIRST = 0x04E8,
  CLOCK_READ = 0x053C,
  CLOCK_SET = 0x0618,
  CLOCK_DECODE = 0x0744,
  BCD_BINARY = 0x07B8,
  VOL_DEFAULTS = 0x07DC,
  VOL_REQUEST = 0x086C,
  VOL_LEVEL = 0x0886,
  VOL_SEND = 0x08A4,
  MUTE_REQUEST = 0x09FE,
  AD_SETUP = 0x0A28,
  AD_REQUEST = 0x0A50,
  AD_READ = 0x0A7E,
  TRIM_CHANNELS = 0x0B4C,
  TRIM_AVERAGE = 0x0BF4,
  MAILBOX_TABLES = 0x0C7E,
  MAP_REQUEST = 0x0E5E,
  MAP_BUILD = 0x0E7C,
  INPUT_SCAN = 0x106A,
  SWITCH_RECORD = 0x1156,
  TIMER_RECORD = 0x11D4,
  BOARD_BITS = 0x123C,
  COPY_INPUTS = 0x126E,
  OUTPUTS = 0x1342,
  ANALOG_OUTPUTS = 0x1384,
  OUTPUT_HOLD = 0x13C6,
  COIN_MECHS = 0x1414,
  COIN_METERS = 0x1494,
  CREDITS_FIRST = 0x150C,
  CREDITS_SECOND = 0x15BE,
  CONFIG_SEND = 0x16B0,
  CONFIG_WORD = 0x16DE,
  TICK_WAIT = 0x174A,
  IDENTITY = 0x1774,
  VERSION_WORD = 0x1866,
  PORT_SNAPSHOT = 0x18E0,
  TRACE = 0x1918,
  JVS_SETUP = 0x1988,
  CLEAR_BLOCKS = 0x1A82,
  BUS_START = 0x1C04,
  ASSIGN = 0x1C70,
  IDENTIFY_ALL = 0x1D2C,
  RESET_FRAME = 0x1E08,
  RESET_DELAY = 0x1E92,
  SET_ADDRESS = 0x1EC6,
  POLLING = 0x1F26,
  BOARD_ID_STATE = 0x1FCA,
  BOARD_ID_SEND = 0x2056,
  VT_START = 0x2128,
  IDENT_REQUEST = 0x223C,
  IDENT_MATCH = 0x22D0,
  CHOOSE_POLL = 0x242E,
  FEATURES = 0x2474,
  STANDARD_POLL = 0x2712,
  COIN_RECOVERY = 0x2964,
  POLL_SKIP = 0x2B46,
  POLL_NONE = 0x2B48,
  SEND_SYNC = 0x2B4A,
  SEND_FRAME = 0x2B7C,
  WAIT_REPLY = 0x2BFA,
  WAIT_THREE = 0x2C56,
  WAIT_LONG = 0x2C5E,
  CHECK_REPLY = 0x2CD4,
  VT_DISPATCH = 0x2D22,
  VT_BLOCK = 0x2D86,
  VT_FINISH_BLOCK = 0x2F74,
  VT_IDLE = 0x3070,
  VT_FINISH = 0x30C6,
  VT_ABORT = 0x319A,
  VSTATUS_SEND = 0x3282,
  RX_BYTE = 0x33C6,
  RX_ERROR = 0x34C2,
  TX_LAST = 0x3510,
  TX_END = 0x352A,
  INFO_CLEAR = 0x3534,
  INFO_POLLS = 0x3580,
  VT_BYTES = 0x35AE,
  VERSION_SUMMARY = 0x366A,
  VENDOR50_OUTPUT = 0x36A4,
  VENDOR_STATUS = 0x3734,
  VENDOR_SETUP = 0x3832,
  POLL_90 = 0x38EE,
  SUPERVISE = 0x3A30,
  SUP_CHECK = 0x3A6A,
  SUP_RESET = 0x3AD2,
  SUP_TEST = 0x3AE0,
  SUP_START = 0x3B16,
  RAW_TEST = 0x3BEC,
  VENDOR_VALUE1 = 0x3D36,
  VENDOR_VALUE2 = 0x3D42,
  VENDOR_VALUE = 0x3D4E,
  SEND_BYTE = 0x3DC0,
  END_FRAME = 0x3DEC,
  IRQ_NONE_A = 0x3E28,
  IRQ_NONE_B = 0x3E2A,
  IRQ_NONE_C = 0x3E54,
  IRQ_NONE_D = 0x3F04,
  IRQ_NONE_E = 0x3F06,
  FRAME_TICK = 0x3F08,
  // Routines of the sound driver that this side calls or is interrupted by.
  DRIVER_INIT = 0x3FF0,
  DRIVER_ITU0 = 0x3E2C,
  DRIVER_TICK = 0x3E56,
};
}  // namespace sp_at

// Request and answer values of the mailbox.
enum : u16 { SP_REQUEST = 0x3163, SP_ANSWER = 0x7601, SP_RAISE = 0x3170 };

namespace sprog {

using namespace h8r;

// 32-bit accesses: two word accesses, high word first.
inline u32 rd32(u32 a) {
  charge(4);
  return h8_rl(cpu, a);
}
inline void wr32(u32 a, u32 v) {
  charge(4);
  h8_wl(cpu, a, v);
}
inline void set32(u32 a, u32 v) {
  op(3);
  wr32(a, v);
}
// The watchdog pulse: a byte write of 0x300030.
inline void pulse() {
  op(2);
  wr8(sp_ram::WATCHDOG, 0);
}
// The free-running time stamp (ITU channel 2) and the time-out counter (channel 3).
inline u16 stamp() {
  op(2);
  return rd16(sp_reg::TCNT2);
}
inline u16 timeout_count() {
  op(2);
  return rd16(sp_reg::TCNT3);
}
inline void timeout_clear() {
  op(2);
  wr16(sp_reg::TCNT3, 0);
}
// Clears the flags of `mask` in a serial status register (read, then write
// the value without them: a flag clears only after it was read as 1).
inline void ssr_clear(u32 ssr, u8 mask) {
  op(2);
  const u8 v = rd8(ssr);
  wr8(ssr, u8(v & ~mask));
}
// A call of the trace record writer with an event code and value.
inline call_awaiter trace(u8 code, u8 value, u32 ret) {
  op(2);
  rh(0, code);
  rl(0, value);
  return call(sp_at::TRACE, ret);
}
// Address of input node block k and of node information record n.
inline u32 block(u32 k) { return sp_ram::BLOCKS + nb::SIZE * (k & 0x1F); }
inline u32 info(u32 n) { return sp_ram::NODE_INFO + ni::SIZE * (n & 0x1F); }

}  // namespace sprog

// Per-node routines take the input node block in ER1; results come back in R0L.
enum : int { SP_BLOCK = 1 };

// Each family of routines defines one of these so that linking the program
// pulls its registrations in.
void sp_family_startup();
void sp_family_main_loop();
void sp_family_interrupts();
void sp_family_clock();
void sp_family_volume();
void sp_family_board_devices();
void sp_family_input_map();
void sp_family_input_scan();
void sp_family_credits();
void sp_family_jvs_link();
void sp_family_jvs_bus();
void sp_family_jvs_identify();
void sp_family_jvs_poll();
void sp_family_jvs_vendor();
void sp_family_jvs_upper();

// A call (JSR) after which the caller leaves when the callee did not come
// back. Written as a statement: GCC 12 lays some coroutine frames out wrongly
// (the resume pointer not first) when the awaited call stands in an if
// condition of a routine that has no loop before it.
#define SP_CALL(TARGET, RET)                                  \
  do {                                                        \
    const bool back_ = co_await sprog::call((TARGET), (RET)); \
    if (!back_) co_return;                                    \
  } while (0)
// A call of the trace record writer (code, value, return address).
#define SP_TRACE(CODE, VALUE, RET)                                    \
  do {                                                                \
    const bool back_ = co_await sprog::trace((CODE), (VALUE), (RET)); \
    if (!back_) co_return;                                            \
  } while (0)

// A request in the transmit buffer sent and its reply awaited: the reply flag
// cleared, the line driver on, send sync, send frame, wait for a reply, check
// the reply. The calls return to SITE, SITE + 4, SITE + 8 and SITE + 12.
#define SP_SEND_AND_WAIT(SITE)            \
  sprog::set8(sp_ram::REPLY_READY, 0);    \
  sprog::bset(sp_reg::PBDR, 0);           \
  SP_CALL(sp_at::SEND_SYNC, (SITE));      \
  SP_CALL(sp_at::SEND_FRAME, (SITE) + 4); \
  SP_CALL(sp_at::WAIT_REPLY, (SITE) + 8); \
  SP_CALL(sp_at::CHECK_REPLY, (SITE) + 12)

namespace sprog {
// A complete reply with a right sum and status 1.
inline bool reply_good() {
  op(2);
  br();
  if (rd8(sp_ram::REPLY_READY) == 0) return false;
  op(2);
  br();
  return rd8(sp_ram::RX + 3) == 1;
}
// Lays a request into the transmit buffer: address, length and data.
inline void tx_request(u8 addr, std::initializer_list<u8> data) {
  op(2);
  wr8(sp_ram::TX + 1, addr);
  op(2);
  wr8(sp_ram::TX + 2, u8(data.size() + 1));
  u32 at = sp_ram::TX + 3;
  for (const u8 b : data) {
    op(2);
    wr8(at++, b);
  }
}
// A big-endian word from two reply bytes (the reply is not word-aligned).
inline u16 rx_word(u32 a) {
  op(2);
  const u8 hi = rd8(a);
  op(2);
  return u16(hi << 8 | rd8(a + 1));
}
}  // namespace sprog
