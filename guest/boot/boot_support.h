// Names shared by the boot ROM's routines: the board registers the power-on
// code touches, the monitor's work area and the ROM tables it reads, and a few
// helpers the core vocabulary does not have yet.
#pragma once
#include "core/guest.h"
#include "guest/gx.h"

namespace boot {

// ---- board registers (KSEG1) ----------------------------------------------
inline constexpr u32 LAMPS = 0xAD000000u;       // 16-bit lamp latch, the board shows the low byte
inline constexpr u32 DIPS = 0xAD000002u;        // 16-bit DIP-switch word
inline constexpr u32 VBLANK_ACK = 0xAD00000Au;  // halfword write acknowledges vertical blank
inline constexpr u32 IMAGE = 0xAFC20000u;       // the program's ELF file in the boot ROM
inline constexpr u32 IMAGE_PORT = 0xA4C3FF0Eu;  // register that receives the image's halfwords
inline constexpr u32 ACIA_CONTROL = 0xAE800001u;
inline constexpr u32 ACIA = 0xAE800000u;

// ---- the monitor's work area (KSEG0 RAM) --------------------------------------
inline constexpr u32 AREA = 0x803F0000u;
inline constexpr u32 ECHO_WORD = 0x803F0000u;  // bit 0: the serial port only echoes
inline constexpr u32 HEARTBEAT_COUNTER = 0x803F0010u;
inline constexpr u32 AREA_END = 0x80400000u;
inline constexpr u32 MONITOR_SP = 0x80400000u;
inline constexpr u32 MONITOR_GP = 0x803F8000u;
inline constexpr u32 STEP_BREAKPOINTS = 0x803F0020u;
inline constexpr u32 CONTEXT = 0x803F0038u;      // program_context
inline constexpr u32 JUMP_BUFFER = 0x803F0218u;  // the monitor's jump_buffer
inline constexpr u32 RX_RAW = 0x803F0280u;
inline constexpr u32 RX_FRAME = 0x803F0718u;
inline constexpr u32 TX_FRAME = 0x803F0B18u;
inline constexpr u32 HANDLERS = 0x803F0F20u;  // exception_handler_table, 32 words
inline constexpr u32 SERIAL = 0x803F0FA0u;    // serial_state
inline constexpr u32 STATE = 0x803F0FF0u;     // monitor_state

// monitor_state fields (offsets from STATE).
inline constexpr u32 MS_CODE = 0x00;
inline constexpr u32 MS_ACCEPTED = 0x04;
inline constexpr u32 MS_POSTED = 0x08;
inline constexpr u32 MS_LEVEL = 0x0C;
inline constexpr u32 MS_FLAGS = 0x0E;
inline constexpr u32 MS_OPTIONS = 0x0F;
inline constexpr u32 MS_STACK_TOP = 0x10;
inline constexpr u32 MS_AREA = 0x14;
inline constexpr u32 MS_FRAME = 0x18;
inline constexpr u32 MS_CONTEXT = 0x1C;
inline constexpr u32 MS_JUMP_BUFFER = 0x20;
inline constexpr u32 MS_PENDING = 0x24;
inline constexpr u32 MS_DESCRIPTOR = 0x28;
inline constexpr u32 MS_SERVICES = 0x2C;
inline constexpr u32 MS_REQUEST = 0x30;
inline constexpr u32 MS_RECEIVED = 0x34;

// program_context fields.
inline constexpr u32 PC_HI = 0x0F8;
inline constexpr u32 PC_LO = 0x100;
inline constexpr u32 PC_COP0_0 = 0x108;
inline constexpr u32 PC_BADVADDR = 0x118;
inline constexpr u32 PC_COUNT = 0x11C;
inline constexpr u32 PC_COMPARE = 0x120;
inline constexpr u32 PC_STATUS = 0x124;
inline constexpr u32 PC_CAUSE = 0x128;
inline constexpr u32 PC_EPC = 0x12C;
inline constexpr u32 PC_PRID = 0x130;
inline constexpr u32 PC_CONFIG = 0x134;
inline constexpr u32 PC_COP0_17 = 0x138;
inline constexpr u32 PC_COP0_18 = 0x13C;
inline constexpr u32 PC_COP0_19 = 0x140;
inline constexpr u32 PC_ECC = 0x144;
inline constexpr u32 PC_CACHEERR = 0x148;
inline constexpr u32 PC_TAGLO = 0x14C;
inline constexpr u32 PC_ERROREPC = 0x150;
inline constexpr u32 PC_FCSR = 0x154;
inline constexpr u32 PC_FCR0 = 0x158;
inline constexpr u32 PC_FPR = 0x15C;
inline constexpr u32 PC_SIZE = 0x1E0;
// The low word of general register n (1-31) in the 32-bit form of the record;
// the doubleword form uses the whole slot at 8 x (n - 1).
inline constexpr u32 pc_slot(int n) { return 8 * u32(n - 1); }

// exception_frame fields (0xB0 bytes): register n at 0x0C + 4n.
inline constexpr u32 EF_STATUS = 0x8C;
inline constexpr u32 EF_LO = 0x90;
inline constexpr u32 EF_HI = 0x94;
inline constexpr u32 EF_CAUSE = 0x9C;
inline constexpr u32 EF_ERROREPC = 0xA0;
inline constexpr u32 EF_EPC = 0xA4;
inline constexpr u32 EF_NEXT = 0xAC;
inline constexpr u32 EF_SIZE = 0xB0;
inline constexpr u32 ef_reg(int n) { return 0x0C + 4 * u32(n); }

// jump_buffer fields.
inline constexpr u32 JB_SP = 0x20;
inline constexpr u32 JB_FP = 0x24;
inline constexpr u32 JB_RA = 0x28;
inline constexpr u32 JB_STATUS = 0x2C;
inline constexpr u32 JB_SIZE = 48;

// ---- boot ROM data ----------------------------------------------------------------
inline constexpr u32 DESCRIPTOR = 0xBFC07AF8u;     // monitor_descriptor
inline constexpr u32 SETUP_WORD = 0xBFC07B00u;     // descriptor +0x08: board initialisation
inline constexpr u32 PORT_WORD = 0xBFC07B04u;      // descriptor +0x0C: port_record
inline constexpr u32 SERVICES_WORD = 0xBFC07B08u;  // descriptor +0x10: cpu_services
inline constexpr u32 EVENT_TABLE = 0xBFC07B90u;    // event_handler_table, 12 words
inline constexpr u32 SERVICE_TABLE = 0xBFC07CB0u;
inline constexpr u32 DEFAULT_EVENTS = 0xBFC06F80u;  // default exception handler's block table
inline constexpr u32 TRAMPOLINE_CODE = 0xBFC00B68u;
inline constexpr u32 LOAD_TABLE = 0xBFC07490u;     // load-record jump table, 13 words
inline constexpr u32 STEP_TABLE = 0xBFC07520u;     // control-transfer table, 12-byte entries
inline constexpr u32 COMMAND_TABLE = 0xBFC07C30u;  // host-command handlers, 18 words
inline constexpr u32 COMMANDS = 18;
inline constexpr u32 IMAGE_PREFIX = 0xBFC07BFCu;  // 4 characters before the image's name
inline constexpr u32 DIGITS = 0xBFC07C90u;        // digit characters of the formatted output
inline constexpr u32 NULL_TEXT = 0xBFC07CA4u;     // printed for a null string argument
inline constexpr u32 REPLY_TABLE = 0xBFC07D00u;   // reply routines by request type
// Message texts of the error replies.
inline constexpr u32 TEXT_BAD_LENGTH = 0xBFC07BC0u;  // 401: wrong payload length
inline constexpr u32 TEXT_NO_ITEMS = 0xBFC07BD4u;    // 500: no item list
inline constexpr u32 TEXT_NO_NAMES = 0xBFC07BE8u;    // 500: no name list
inline constexpr u32 TEXT_BAD_COUNT = 0xBFC07C04u;   // 401: count or register data length
inline constexpr u32 TEXT_FAILED = 0xBFC07C14u;      // 500: a target routine failed
inline constexpr u32 TEXT_BAD_DATA = 0xBFC07C20u;    // 401: data or payload length
inline constexpr u32 TEXT_NO_HANDLER = 0xBFC07C78u;  // 401: a command without a handler

// monitor_descriptor words.
inline constexpr u32 MD_NAME = 0x00;
inline constexpr u32 MD_ORDER = 0x04;
inline constexpr u32 MD_SETUP = 0x08;
inline constexpr u32 MD_PORT = 0x0C;
inline constexpr u32 MD_SERVICES = 0x10;
inline constexpr u32 MD_RANGES = 0x14;
inline constexpr u32 MD_RX = 0x18;
inline constexpr u32 MD_TX = 0x1C;
// cpu_services slots (the target's routine table).
inline constexpr u32 CS_ITEMS = 0x04;  // item list; its entries are the register table
inline constexpr u32 CS_NAMES = 0x08;
inline constexpr u32 CS_INIT = 0x0C;
inline constexpr u32 CS_COMPLETE = 0x14;
inline constexpr u32 CS_INSTALL = 0x18;
inline constexpr u32 CS_IDLE = 0x1C;
inline constexpr u32 CS_LOCK = 0x20;
inline constexpr u32 CS_STEP_DONE = 0x24;
inline constexpr u32 CS_UNLOCK = 0x28;
inline constexpr u32 CS_MEM_READ = 0x2C;
inline constexpr u32 CS_MEM_WRITE = 0x30;
inline constexpr u32 CS_MEM_FILL = 0x34;
inline constexpr u32 CS_REG_READ = 0x38;
inline constexpr u32 CS_REGISTER = 0x3C;  // register write
inline constexpr u32 CS_MODE = 0x40;
inline constexpr u32 CS_WORD = 0x44;
inline constexpr u32 CS_SYNC = 0x48;
inline constexpr u32 CS_RECORDS = 0x4C;
// port_record fields (the link driver).
inline constexpr u32 PR_MAX = 0x04;  // halfword: largest frame, header included
inline constexpr u32 PR_FLAGS = 0x06;
inline constexpr u32 PR_LINE = 0x07;
inline constexpr u32 PR_OPEN = 0x0C;
inline constexpr u32 PR_POLL = 0x14;
inline constexpr u32 PR_CONSOLE = 0x18;
inline constexpr u32 PR_SEND = 0x1C;
inline constexpr u32 PR_RECEIVE = 0x20;
// frame_record fields.
inline constexpr u32 FR_COUNT = 0x00;
inline constexpr u32 FR_RAW = 0x04;
inline constexpr u32 FR_FRAME = 0x08;
// serial_state fields.
inline constexpr u32 SS_ACIA = 0x00;
inline constexpr u32 SS_TX_CONTROL = 0x05;
inline constexpr u32 SS_WRITE = 0x06;
inline constexpr u32 SS_READ = 0x07;
inline constexpr u32 SS_RING = 0x08;
inline constexpr u32 RING_SIZE = 64;
// ACIA registers (offsets from its address) and status bits.
inline constexpr u32 ACIA_STATUS_REG = 1;
inline constexpr u32 ACIA_DATA_REG = 3;
inline constexpr u32 ACIA_RX_FULL = 0x01;
inline constexpr u32 ACIA_TX_EMPTY = 0x02;
inline constexpr u32 ACIA_ERRORS = 0x70;
// The largest frame the monitor's frame buffers hold.
inline constexpr u32 FRAME_BUFFER_SIZE = 1024;

// monitor_frame fields.
inline constexpr u32 MF_CHECKSUM = 0;
inline constexpr u32 MF_LENGTH = 4;
inline constexpr u32 MF_TYPE = 6;  // flags: 0x80 reply, 0x40 error, low bits the protocol
inline constexpr u32 MF_CODE = 7;
inline constexpr u32 MF_PAYLOAD = 8;
inline constexpr u32 SYN = 0x16;

// ---- routines -----------------------------------------------------------------------
inline constexpr u32 RESET = 0xBFC00000u;
inline constexpr u32 ICACHE_ALL = 0xBFC00870u;
inline constexpr u32 ICACHE_RANGE = 0xBFC008ECu;
inline constexpr u32 DCACHE_ALL = 0xBFC00950u;
inline constexpr u32 DCACHE_RANGE = 0xBFC009CCu;
inline constexpr u32 CACHE_INIT = 0xBFC00A34u;
inline constexpr u32 EXCEPTION_ENTRY = 0xBFC00380u;
inline constexpr u32 INTERRUPT_ENTRY = 0xBFC00400u;
inline constexpr u32 LEVEL_STEP = 0xBFC00444u;  // the interrupt path's look at the level
inline constexpr u32 CONTEXT_CAPTURE = 0xBFC00BB4u;
inline constexpr u32 JB_SET = 0xBFC00C58u;
inline constexpr u32 JB_LONG_JUMP = 0xBFC00C94u;
inline constexpr u32 CONTEXT_SAVE = 0xBFC00D00u;
inline constexpr u32 CONTEXT_RESTORE = 0xBFC00E1Cu;
inline constexpr u32 EXCEPTION_RETURN = 0xBFC00F20u;
inline constexpr u32 RESUME = 0xBFC01030u;
inline constexpr u32 RESUME_MASKED = 0xBFC01054u;
inline constexpr u32 SERVICE_DISPATCH = 0xBFC011F0u;
inline constexpr u32 SERVICE_DONE = 0xBFC0138Cu;  // the completion path of a service call
inline constexpr u32 SERVICE_VECTOR = 0xBFC013BCu;
inline constexpr u32 DEFAULT_HANDLER = 0xBFC015C0u;
inline constexpr u32 RAW_FILL = 0xBFC0176Cu;
inline constexpr u32 RAW_COPY = 0xBFC01844u;
inline constexpr u32 WIDTH_CHOICE = 0xBFC0192Cu;
inline constexpr u32 CHECKED_READ = 0xBFC019A4u;
inline constexpr u32 CHECKED_WRITE = 0xBFC01A9Cu;
inline constexpr u32 CHECKED_FILL = 0xBFC01B94u;
inline constexpr u32 REG_READ = 0xBFC01CA0u;
inline constexpr u32 REG_WRITE = 0xBFC01D64u;
inline constexpr u32 CACHE_SYNC = 0xBFC01F70u;
inline constexpr u32 ELF_LOADER = 0xBFC02014u;
inline constexpr u32 LOAD_RECORDS = 0xBFC02280u;
inline constexpr u32 STEP_DECODE = 0xBFC024D0u;
inline constexpr u32 STEP_PLANT_ONE = 0xBFC02590u;
inline constexpr u32 STEP_PLANT = 0xBFC02600u;
inline constexpr u32 STEP_REMOVE = 0xBFC02738u;
inline constexpr u32 K3P7_SETUP = 0xBFC02810u;
inline constexpr u32 IMAGE_CHECK = 0xBFC02884u;
inline constexpr u32 RAM_TEST = 0xBFC02A48u;
inline constexpr u32 ENTRY0_HANDLER = 0xBFC02BC8u;
inline constexpr u32 VBLANK_ACK_ROUTINE = 0xBFC02C64u;
inline constexpr u32 HEARTBEAT = 0xBFC007E0u;
inline constexpr u32 SERIAL_SEND = 0xBFC02EF4u;
inline constexpr u32 SERIAL_FILTER = 0xBFC02F28u;
inline constexpr u32 SERIAL_POLL = 0xBFC02FB0u;
inline constexpr u32 FRAME_RECEIVE = 0xBFC03188u;
inline constexpr u32 FRAME_SEND = 0xBFC033A0u;
inline constexpr u32 SERIAL_RX_HANDLER = 0xBFC0349Cu;
inline constexpr u32 SERIAL_RX_RAW = 0xBFC03670u;
inline constexpr u32 MONITOR_START = 0xBFC03740u;
inline constexpr u32 RANGE_LOOKUP = 0xBFC03B20u;
inline constexpr u32 START_STEP = 0xBFC03BA0u;
inline constexpr u32 WAIT_EVENTS = 0xBFC03A64u;
inline constexpr u32 HANDLE_EVENT = 0xBFC0397Cu;
inline constexpr u32 EVENT_LOOP = 0xBFC03CF0u;
inline constexpr u32 ORDER16 = 0xBFC03D60u;
inline constexpr u32 ORDER32 = 0xBFC03D98u;
inline constexpr u32 CHECKSUM = 0xBFC03DD8u;
inline constexpr u32 REPLY = 0xBFC03E10u;
inline constexpr u32 ERROR_REPLY = 0xBFC03E84u;
inline constexpr u32 FORMAT = 0xBFC051D0u;
inline constexpr u32 PUT_BUFFER = 0xBFC0570Cu;
inline constexpr u32 FORMAT_CONSOLE_VA = 0xBFC057FCu;
inline constexpr u32 PUT_CONSOLE = 0xBFC0579Cu;
inline constexpr u32 SEND_REPLY = 0xBFC05860u;
inline constexpr u32 RETURN_EMPTY = 0xBFC058D4u;
inline constexpr u32 CONSOLE_REPLY = 0xBFC05AC8u;
inline constexpr u32 CONSOLE_STORE = 0xBFC05B9Cu;
inline constexpr u32 REPLY_DISPATCH = 0xBFC069B4u;
inline constexpr u32 MEM_COPY = 0xBFC06B90u;
inline constexpr u32 MEM_FILL = 0xBFC06D70u;
inline constexpr u32 STR_LEN = 0xBFC06E60u;

// Status bits.
inline constexpr u32 SR_CU1 = 0x20000000u;
inline constexpr u32 SR_BEV = 0x00400000u;

inline u32 state(u32 field) { return STATE + field; }
inline u32 descriptor() { return g::rd32(state(MS_DESCRIPTOR)); }

// The return of a routine that made calls: its ra comes back from its stack
// frame (LW, sign-extended) before the JR.
inline void ret_from(u32 ra) {
  g::r(g::RA, ra);
  g::ret();
}

// The header checks of the program image, shared by the power-on check and
// the loader, in their order: ELF magic, e_machine 8 or 10, 32-bit
// big-endian, e_phentsize 32, e_phnum not 0, e_shentsize 40. Each is laid
// into its routine's layout as a part (an estimate: the magic's constant,
// load and branch 5, e_machine's load and test of 8 4 and of 10 3, the
// class and data's load, mask and test 6, e_phentsize's 4, e_phnum's 3,
// e_shentsize's 4); the first that fails branches out and leaves the rest
// out.
constexpr gx::step kHeaderCheckSteps[] = {
    {.name = "magic", .words = 5},     {.name = "machine", .words = 4},   {.name = "machine_ten", .words = 3},
    {.name = "version", .words = 6},   {.name = "phentsize", .words = 4}, {.name = "phnum", .words = 3},
    {.name = "shentsize", .words = 4},
};
template <class Lay>
bool header_checks(Lay lay, u32 img) {
  lay.run("magic");
  if (g::rd32(img) != 0x7F454C46u) {
    lay.skip("machine", "shentsize");
    return false;
  }
  const u32 machine = g::rd16(img + 18);
  lay.run("machine");
  if (machine == 8) {
    lay.skip("machine_ten");
  } else {
    lay.run("machine_ten");
    if (machine != 10) {
      lay.skip("version", "shentsize");
      return false;
    }
  }
  lay.run("version");
  if ((g::rd32(img + 4) & 0xFFFF0000u) != 0x01020000u) {
    lay.skip("phentsize", "shentsize");
    return false;
  }
  lay.run("phentsize");
  if (g::rd16(img + 42) != 32) {
    lay.skip("phnum", "shentsize");
    return false;
  }
  lay.run("phnum");
  if (g::rd16(img + 44) == 0) {
    lay.skip("shentsize");
    return false;
  }
  lay.run("shentsize");
  return g::rd16(img + 46) == 40;
}

// The monitor descriptor's routine tables.
inline u32 port() { return g::rd32(descriptor() + MD_PORT); }
inline u32 services() { return g::rd32(descriptor() + MD_SERVICES); }
// The largest payload the link carries: its largest frame less the header.
inline u32 payload_limit() { return u32(g::rd16(port() + PR_MAX)) - 8; }

// Calls the routine whose address is the word at `slot` (JALR from `site`).
[[nodiscard]] inline bool call_slot(u32 slot, u32 site) {
  g::pc(site);
  return g::call_ptr(g::rd32(slot));
}

// ---- monitor frames -----------------------------------------------------------------
// Each helper calls a boot ROM routine from `site`; false while an unwind
// passes through (the caller returns at once).

// A halfword or word through the link's byte order (v0 of the conversion).
[[nodiscard]] inline bool order16(u32 x, u32 site, u32& out) {
  g::r(g::A0, x);
  if (!g::call(ORDER16, site)) return false;
  out = g::r(g::V0) & 0xFFFFu;
  return true;
}
[[nodiscard]] inline bool order32(u32 x, u32 site, u32& out) {
  g::r(g::A0, x);
  if (!g::call(ORDER32, site)) return false;
  out = g::r(g::V0);
  return true;
}
// The payload length of a frame, in the monitor's order.
[[nodiscard]] inline bool frame_length(u32 frame, u32 site, u32& out) {
  return order16(g::rd16(frame + MF_LENGTH), site, out);
}
// The reply and error-reply senders.
[[nodiscard]] inline bool send_reply(u32 port_rec, u32 frame, u32 length, u32 site) {
  g::r(g::A0, port_rec);
  g::r(g::A1, frame);
  g::r(g::A2, length);
  return g::call(REPLY, site);
}
[[nodiscard]] inline bool send_error(u32 port_rec, u32 frame, u32 text, u32 code, u32 site) {
  g::r(g::A0, port_rec);
  g::r(g::A1, frame);
  g::r(g::A2, text);
  g::r(g::A3, code);
  return g::call(ERROR_REPLY, site);
}
// A command's check of its request: a test (3 words); a failed one answers
// an error reply (its arguments 4, the call's pair besides) and leaves out
// the `rest` words after the answer, a passed one leaves the answer out.
inline constexpr int kAnswer = 4 + 2;
enum class checked { passed, answered, unwound };
[[nodiscard]] inline checked check_request(bool failed, u32 port_rec, u32 frame, u32 text, u32 code, u32 site,
                                           int rest) {
  g::charge(3);
  if (!failed) {
    gx::skips(kAnswer);
    return checked::passed;
  }
  gx::skips(rest);
  g::charge(4);
  return send_error(port_rec, frame, text, code, site) ? checked::answered : checked::unwound;
}
// The monitor's copy and string length.
[[nodiscard]] inline bool copy(u32 dst, u32 src, u32 n, u32 site) {
  g::r(g::A0, dst);
  g::r(g::A1, src);
  g::r(g::A2, n);
  return g::call(MEM_COPY, site);
}
[[nodiscard]] inline bool length_of(u32 text, u32 site, u32& out) {
  g::r(g::A0, text);
  if (!g::call(STR_LEN, site)) return false;
  out = g::r(g::V0);
  return true;
}
// A buffer of `n` bytes below the current stack pointer (above a 16-byte
// argument area), as a routine with a frame pointer takes one; sp moves.
inline u32 stack_buffer(u32 n) {
  const u32 sp = g::r(g::SP) - ((n + 7) & ~7u) - 16;
  g::r(g::SP, sp);
  return sp + 16;
}
// The transmit buffer in which the monitor builds its own requests, 0 when
// there is none.
inline u32 tx_buffer() { return g::rd32(g::rd32(descriptor() + MD_TX) + FR_FRAME); }

// ERET back into the program. When the resume address is the return address
// of a call that still waits on the shadow stack with the current stack
// pointer, above any interrupt entry (a service call that completes), the
// ERET is that call's return: its host frame goes on at that address.
// Otherwise it is the core's ERET (back to the interrupt entry, or a jump).
inline void eret_to_caller() {
  const u32 status = kq_cop0(C0_STATUS);
  const bool erl = (status & ST_ERL) != 0;
  const u32 target = kq_cop0(erl ? C0_ERROREPC : C0_EPC);
  const u32 sp = kq_gpr(g::SP);
  for (int k = sh_n - 1; k >= 0; --k) {
    if (sh_ret[k] == KQ_IRQ_MARK) break;
    if (sh_ret[k] != target || sh_sp[k] != sp) continue;
    g::charge(1);
    kq_set_cop0(C0_STATUS, status & (erl ? ~u32(ST_ERL) : ~u32(ST_EXL)));
    R.b[R_ISA_MODE] = u8(target & 1);
    be64_store(R.b + R_JR_TARGET, target & ~1u);
    sh_n = k;
    sh_target = k;
    kq_ret_to = target;
    return;
  }
  g::eret();
}

// One line on the host log when the program (or a service it called) stops
// in the monitor: why and where. `old_level` is the level before the monitor
// entry set it to 2.
void log_program_stop(u32 old_level);

// The lamp latch (halfword store).
inline void lamps(u16 v) { g::wr16(LAMPS, v); }

// FPU control register 0 (CFC1 from $0) and the HI/LO writes (MTHI/MTLO);
// the core vocabulary reads only the FCSR and reads HI/LO.
inline u32 fcr0() { return be32_load(R.b + R_FCR0); }
inline void set_hi(u64 v) { kq_set_hi(v); }
inline void set_lo(u64 v) { kq_set_lo(v); }
// A 32-bit value written to HI/LO from a register loaded by LW.
inline u64 sext(u32 v) { return u64(s64(s32(v))); }

// CACHE: the emulation keeps no caches, so the operation itself does nothing.
// Tests may watch the operations and their line addresses.
extern void (*cache_watch)(u32 op, u32 addr);
inline void cache(u32 op, u32 addr) {
  kq_mips_cacheOp();
  if (cache_watch) cache_watch(op, addr);
}

// JAL to `target`, at a call site a long jump can come back to. Below the
// call's own record it keeps a second shadow-stack record whose return
// address is `target` itself, taken with the current stack pointer. A long
// jump whose JR goes to `target` with that stack pointer matches this record:
// every host frame above unwinds to here and `target` is called again from
// the same frame. So repeated long jumps into `target` reuse one host frame
// and one pair of records instead of stacking a new entry of the routine
// each time. True when the routine returned to its caller; false when an
// unwind passes on to a frame further down.
//
// A landing runs no jal: the guest comes to `target` by the long jump's jr
// and its delay slot, 2 instructions, where a call charges 4 (its jal pair
// and the callee's return); the landing gives back the other 2.
[[nodiscard]] inline bool call_resumable(u32 target) {
  const u32 site = kq_pc;
  for (bool landed = false;; landed = true) {
    const int mark = kq_call_push(target);
    kq_pc = site;
    if (landed) g::charge(-2);
    if (g::call(target)) {
      sh_n = mark;  // a plain return: drop the resumption record too
      return true;
    }
    if (kq_after_call(mark)) return false;
    // A long jump landed at `target`: enter it again.
  }
}

// The endless lamp failure signal: `pattern` and 0xFFFF alternate on the
// lamps, one value per 66,666,666 Count ticks, starting with `pattern`.
// Never returns; every pass of the wait is a tick point, so the emulation
// goes on and an instruction limit can end the run.
[[noreturn]] void lamp_signal(u16 pattern);

}  // namespace boot
