// Names shared by the boot ROM's routines: the board registers the power-on
// code touches, the monitor's work area and the ROM tables it reads, and a few
// helpers the core vocabulary does not have yet.
#pragma once
#include "core/guest.h"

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

// monitor_descriptor words.
inline constexpr u32 MD_ORDER = 0x04;
inline constexpr u32 MD_SETUP = 0x08;
inline constexpr u32 MD_PORT = 0x0C;
inline constexpr u32 MD_SERVICES = 0x10;
inline constexpr u32 MD_RANGES = 0x14;
inline constexpr u32 MD_RX = 0x18;
inline constexpr u32 MD_TX = 0x1C;
// cpu_services slots.
inline constexpr u32 CS_INIT = 0x0C;
inline constexpr u32 CS_INSTALL = 0x18;
inline constexpr u32 CS_IDLE = 0x1C;
inline constexpr u32 CS_LOCK = 0x20;
inline constexpr u32 CS_STEP_DONE = 0x24;
inline constexpr u32 CS_UNLOCK = 0x28;
inline constexpr u32 CS_REGISTER = 0x3C;
inline constexpr u32 CS_MODE = 0x40;
// port_record fields.
inline constexpr u32 PR_FLAGS = 0x06;
inline constexpr u32 PR_LINE = 0x07;
inline constexpr u32 PR_OPEN = 0x0C;
inline constexpr u32 PR_POLL = 0x14;
inline constexpr u32 PR_SEND = 0x1C;
inline constexpr u32 PR_RECEIVE = 0x20;

// ---- routines -----------------------------------------------------------------------
inline constexpr u32 RESET = 0xBFC00000u;
inline constexpr u32 ICACHE_ALL = 0xBFC00870u;
inline constexpr u32 ICACHE_RANGE = 0xBFC008ECu;
inline constexpr u32 DCACHE_ALL = 0xBFC00950u;
inline constexpr u32 DCACHE_RANGE = 0xBFC009CCu;
inline constexpr u32 CACHE_INIT = 0xBFC00A34u;
inline constexpr u32 CONTEXT_CAPTURE = 0xBFC00BB4u;
inline constexpr u32 JB_SET = 0xBFC00C58u;
inline constexpr u32 JB_LONG_JUMP = 0xBFC00C94u;
inline constexpr u32 CONTEXT_SAVE = 0xBFC00D00u;
inline constexpr u32 CONTEXT_RESTORE = 0xBFC00E1Cu;
inline constexpr u32 EXCEPTION_RETURN = 0xBFC00F20u;
inline constexpr u32 RESUME = 0xBFC01030u;
inline constexpr u32 RESUME_MASKED = 0xBFC01054u;
inline constexpr u32 DEFAULT_HANDLER = 0xBFC015C0u;
inline constexpr u32 RAW_FILL = 0xBFC0176Cu;
inline constexpr u32 RAW_COPY = 0xBFC01844u;
inline constexpr u32 WIDTH_CHOICE = 0xBFC0192Cu;
inline constexpr u32 CHECKED_READ = 0xBFC019A4u;
inline constexpr u32 CHECKED_WRITE = 0xBFC01A9Cu;
inline constexpr u32 CHECKED_FILL = 0xBFC01B94u;
inline constexpr u32 CACHE_SYNC = 0xBFC01F70u;
inline constexpr u32 ELF_LOADER = 0xBFC02014u;
inline constexpr u32 STEP_PLANT = 0xBFC02600u;
inline constexpr u32 STEP_REMOVE = 0xBFC02738u;
inline constexpr u32 K3P7_SETUP = 0xBFC02810u;
inline constexpr u32 IMAGE_CHECK = 0xBFC02884u;
inline constexpr u32 RAM_TEST = 0xBFC02A48u;
inline constexpr u32 ENTRY0_HANDLER = 0xBFC02BC8u;
inline constexpr u32 VBLANK_ACK_ROUTINE = 0xBFC02C64u;
inline constexpr u32 HEARTBEAT = 0xBFC007E0u;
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
inline constexpr u32 MEM_COPY = 0xBFC06B90u;
inline constexpr u32 MEM_FILL = 0xBFC06D70u;
inline constexpr u32 STR_LEN = 0xBFC06E60u;

// Status bits.
inline constexpr u32 SR_CU1 = 0x20000000u;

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
// big-endian, e_phentsize 32, e_phnum not 0, e_shentsize 40.
inline bool elf_header_ok(u32 img) {
  if (g::rd32(img) != 0x7F454C46u) return false;
  const u32 machine = g::rd16(img + 18);
  if (machine != 8 && machine != 10) return false;
  if ((g::rd32(img + 4) & 0xFFFF0000u) != 0x01020000u) return false;
  if (g::rd16(img + 42) != 32) return false;
  if (g::rd16(img + 44) == 0) return false;
  return g::rd16(img + 46) == 40;
}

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
[[nodiscard]] inline bool call_resumable(u32 target) {
  const u32 site = kq_pc;
  for (;;) {
    const int mark = kq_call_push(target);
    kq_pc = site;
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
