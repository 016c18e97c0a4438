// The boot ROM's exception entry while Status.BEV is set, which also serves
// the game's interrupts and exceptions that its own handler passes on: it
// picks the handler word of the exception code or of the highest pending
// interrupt, then either jumps to a raw vector that saves nothing or saves
// the interrupted registers (into the program_context at level 0, as an
// exception_frame otherwise) and enters the handler with its exit at
// 0xBFC00F20. Beside it the heartbeat timer vector, a raw vector that keeps
// the timer running and shows a running light on the lamps.
#include "core/log.h"
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

enum : u32 {
  FCSR_KEEP = 0xFFFC0FFFu,     // clears the FCSR cause bits
  CAUSE_KEEP = 0xFF7FFFFFu,    // clears Cause.IV
  STATUS_KEEP = 0xFFFFFFFCu,   // clears IE and EXL
  IP_WORDS = HANDLERS + 0x60,  // table words 24-31, one per interrupt-pending bit
  TIMER_PERIOD = 0x0043D11Cu,
};

// The words of the steps. The two interior entries fix the exception path
// (0xBFC00380-0xBFC003FC) at 32 words and the interrupt path
// (0xBFC00400-0xBFC00440) at 17; from 0xBFC00444 on, 231 words hold the
// look at the level, the two saves and the frame push, each with its own
// copy of the common end. The split of each part between its steps is an
// estimate (only the range and the steps are given).
enum : int {
  // Exception path.
  E_CODE = 4,     // Cause's code, the branch to the interrupt path and its delay slot
  E_WORD = 4,     // the table word's address and its load
  E_LEVEL = 3,    // level, the branch to level 0 and its delay slot
  E_DEEP = 3,     // level - 3, its test and delay slot
  E_WORD0 = 1,    // table word 0's load, run above level 3
  E_TO_PUSH = 2,  // the jump to the frame push and its delay slot
  E_FLAGS = 3,    // flags, the branch to the 64-bit save and its delay slot
  E_TO_SAVE = 2,  // the jump to the 32-bit save and its delay slot
  E_PAD = 5,      // the words up to the interrupt vector, which no path runs
  // Interrupt path.
  I_MASK = 8,  // the pending and enabled lines with IP0, the shift, the word past the table
  I_PASS = 3,  // one pass of the bit scan: the doubling, the branch back, the step down
  I_WORD = 1,  // the handler word's load
  // Either path's raw vector test.
  RAW_TEST = 2,  // the sign test of the handler word and its delay slot
  RAW_JUMP = 3,  // the negation, the jump and its delay slot
  // From 0xBFC00444: the interrupt path's look at the level.
  L_LEVEL = 3,  // level, the branch to the frame push and its delay slot
  L_FLAGS = 3,  // flags, the branch to the 64-bit save and its delay slot (the 32-bit save follows)
  // Either save: the context pointer, the registers, Status, Cause, LO, HI,
  // ErrorEPC and EPC; the CU1 test (at := 0 in its delay slot), the FCSR
  // read and masked write it leaves out when CU1 is clear, at's store.
  S_REGS = 47,
  S_CU1 = 4,
  S_FCSR = 5,
  S_FCSR_STORE = 1,
  // The frame push: the test of the handler word, the three stores below
  // the current stack with the frame word read and the jump past the other
  // placement, or the three below the monitor stack top with sp and v0 set;
  // the frame and its link, the other registers' stores, the FCSR's mask.
  P_TEST = 2,
  P_CURRENT = 7,
  P_MONITOR = 6,
  P_FRAME = 5,
  P_STORES = 38,
  P_FCSR = 5,
  // The common end: level + 0x100, Cause, ra, the test of k1 and its set
  // to the exit (left out for a handler word not 0), Status's mask, the jump
  // with Status in its delay slot.
  END_BODY = 13,
  END_EXIT = 1,
  END_JUMP = 2,
  END = END_BODY + END_EXIT + END_JUMP,
  SAVE = S_REGS + S_CU1 + S_FCSR + S_FCSR_STORE + END,
  PUSH = P_TEST + P_CURRENT + P_MONITOR + P_FRAME + P_STORES + P_FCSR + END,
  // What of the exception path a path that takes the interrupt path leaves
  // out, and the interrupt path itself.
  E_REST = E_WORD + RAW_TEST + RAW_JUMP + E_LEVEL + E_DEEP + E_WORD0 + E_TO_PUSH + E_FLAGS + E_TO_SAVE + E_PAD,
  I_ALL = I_MASK + I_PASS + I_WORD + RAW_TEST + RAW_JUMP,
  LEVEL_BLOCK = L_LEVEL + L_FLAGS + SAVE + SAVE + PUSH,
};
static_assert(E_CODE + E_REST == 32, "the exception path up to the interrupt vector");
static_assert(I_ALL == 17, "the interrupt path up to the level step");
static_assert(LEVEL_BLOCK == 231, "the level step to the range's end");

// The registers that a save or a frame push stores (all but zero, k0, k1).
bool saved_register(int n) { return n != g::K0 && n != g::K1; }

// Common end of a save and a frame push: one more level, Cause without IV,
// the exit as the return address, and the jump to the handler (to the exit
// itself for a handler word of 0) with interrupts and EXL off.
void enter_handler(u32 k1, u32 status, u32 cause) {
  g::wr16(state(MS_LEVEL), u16(g::rd16(state(MS_LEVEL)) + 0x100));
  g::mtc0(C0_CAUSE, cause & CAUSE_KEEP);
  g::r(g::RA, EXCEPTION_RETURN);
  g::charge(END_BODY);
  if (k1 == 0) {
    k1 = EXCEPTION_RETURN;
    g::charge(END_EXIT);
  } else {
    gx::skips(END_EXIT);
  }
  g::r(g::K1, k1);
  g::mtc0(C0_STATUS, status & STATUS_KEEP);  // in the delay slot of the jump
  g::jr(k1);
}

// Level 0: the program's registers go into the program_context, as low words
// or (flags bit 7) as doublewords; the handler runs on the monitor stack.
void save_program(u32 k1, bool wide) {
  const u32 ctx = g::rd32(state(MS_CONTEXT));
  g::r(g::K0, ctx);
  const u32 status = g::mfc0(C0_STATUS);
  const u32 cause = g::mfc0(C0_CAUSE);
  for (int n = 1; n < 32; ++n) {
    if (!saved_register(n)) continue;
    if (wide)
      g::wr64(ctx + pc_slot(n), g::r64(n));
    else
      g::wr32(ctx + pc_slot(n) + 4, g::r(n));
  }
  if (wide) {
    g::wr64(ctx + PC_HI, kq_hi());
    g::wr64(ctx + PC_LO, kq_lo());
  } else {
    g::wr32(ctx + PC_HI + 4, g::hi());
    g::wr32(ctx + PC_LO + 4, g::lo());
  }
  g::wr32(ctx + PC_STATUS, status);
  g::wr32(ctx + PC_CAUSE, cause);
  g::wr32(ctx + PC_ERROREPC, g::mfc0(C0_ERROREPC));
  g::wr32(ctx + PC_EPC, g::mfc0(C0_EPC));
  g::charge(S_REGS + S_CU1);
  u32 at = 0;
  if (status & SR_CU1) {
    at = g::cfc1();
    g::ctc1(at & FCSR_KEEP);
    g::charge(S_FCSR);
  } else {
    gx::skips(S_FCSR);
  }
  g::wr32(ctx + PC_FCSR, at);
  g::r(g::AT, at);
  g::r(g::V0, STATE);
  g::r(g::SP, g::rd32(state(MS_STACK_TOP)));
  g::r(g::A0, status);
  g::r(g::A1, cause);
  g::charge(S_FCSR_STORE);
  enter_handler(k1, status, cause);
}

// Any other level: an exception_frame goes on the current stack, or on the
// monitor stack with link 0 when the handler word is 0.
void push_frame(u32 k1) {
  const u32 status = g::mfc0(C0_STATUS);
  const u32 cause = g::mfc0(C0_CAUSE);
  const u32 sp = g::r(g::SP);
  u32 top, link;
  g::charge(P_TEST);
  if (k1 != 0) {
    top = sp;
    link = g::rd32(state(MS_FRAME));
    g::charge(P_CURRENT);
    gx::skips(P_MONITOR);
  } else {
    top = g::rd32(state(MS_STACK_TOP));
    link = 0;
    gx::skips(P_CURRENT);
    g::charge(P_MONITOR);
  }
  const u32 f = top - EF_SIZE;
  g::wr32(f + ef_reg(g::V0), g::r(g::V0));
  g::wr32(f + ef_reg(g::GP), g::r(g::GP));
  g::wr32(f + ef_reg(g::SP), sp);
  g::r(g::K0, STATE);
  g::wr32(f + EF_NEXT, link);
  g::wr32(state(MS_FRAME), f);
  for (int n = 1; n < 32; ++n) {
    if (!saved_register(n) || n == g::V0 || n == g::GP || n == g::SP) continue;
    g::wr32(f + ef_reg(n), g::r(n));
  }
  g::wr32(f + EF_STATUS, status);
  g::wr32(f + EF_CAUSE, cause);
  g::wr32(f + EF_LO, g::lo());
  g::wr32(f + EF_HI, g::hi());
  g::wr32(f + EF_EPC, g::mfc0(C0_EPC));
  g::wr32(f + EF_ERROREPC, g::mfc0(C0_ERROREPC));
  const u32 fcsr = g::cfc1();
  g::ctc1(fcsr & FCSR_KEEP);
  g::r(g::AT, fcsr);
  g::r(g::SP, f);
  g::r(g::V0, link);
  g::r(g::A0, status);
  g::r(g::A1, cause);
  g::charge(P_FRAME + P_STORES + P_FCSR);
  enter_handler(k1, status, cause);
}

// A handler word with bit 31 clear names a raw vector by its negated
// address. Its sign test runs on either side; a raw vector's path leaves
// out `rest`, the words past the jump that it does not reach.
bool raw_vector(u32 k1, int rest) {
  g::charge(RAW_TEST);
  if (s32(k1) < 0) {
    gx::skips(RAW_JUMP);
    return false;
  }
  g::r(g::K1, 0u - k1);
  g::charge(RAW_JUMP - 2);
  gx::skips(rest);
  g::jr(0u - k1);
  return true;
}

// The interrupt path's look at the level, with the handler word in k1.
void by_level(u32 k1) {
  const u32 level = g::rd16(state(MS_LEVEL));
  g::r(g::K0, level);
  g::charge(L_LEVEL);
  if (level != 0) {
    gx::skips(L_FLAGS + SAVE + SAVE);
    return push_frame(k1);
  }
  const bool wide = g::rds8(state(MS_FLAGS)) < 0;
  g::charge(L_FLAGS);
  gx::skips(SAVE + PUSH);  // the other save and the frame push
  save_program(k1, wide);
}

}  // namespace

// Entry 0xBFC00380: the general exception vector. 0xBFC00400: the interrupt
// vector. 0xBFC00444: the step that looks at the level, jumped to by the
// serial receive vector with k1 = 0.
GUEST_ROUTINE(BFC00380, BFC007DC, INTERRUPT_ENTRY, LEVEL_STEP) {
  if (pc == LEVEL_STEP) {
    g::pc(LEVEL_STEP);
    return by_level(g::r(g::K1));
  }
  if (pc == EXCEPTION_ENTRY) {
    g::pc(EXCEPTION_ENTRY);
    const u32 code4 = g::mfc0(C0_CAUSE) & 0x7Cu;
    g::r(g::K0, code4);
    g::charge(E_CODE);
    if (code4 != 0) {
      const u32 word = HANDLERS + code4;
      u32 k1 = g::rd32(word);
      g::r(g::K0, word);
      g::charge(E_WORD);
      gx::skips(I_ALL);  // the interrupt path
      if (raw_vector(k1, E_REST - E_WORD - RAW_TEST - RAW_JUMP + LEVEL_BLOCK)) return;
      const u32 level = g::rd16(state(MS_LEVEL));
      g::r(g::K0, level);
      g::charge(E_LEVEL);
      if (level != 0) {
        g::charge(E_DEEP);
        // Deeper than a service call or the monitor: table word 0 serves.
        if (s32(level) - 3 > 0) {
          k1 = g::rd32(HANDLERS);
          g::charge(E_WORD0);
        } else {
          gx::skips(E_WORD0);
        }
        g::charge(E_TO_PUSH);
        // The exception path's level 0 steps and the words up to the
        // interrupt vector; of the level block all but the frame push.
        gx::skips(E_FLAGS + E_TO_SAVE + E_PAD + L_LEVEL + L_FLAGS + SAVE + SAVE);
        return push_frame(k1);
      }
      const bool wide = g::rds8(state(MS_FLAGS)) < 0;
      g::charge(E_FLAGS);
      gx::step_if(!wide, E_TO_SAVE);
      gx::skips(E_DEEP + E_WORD0 + E_TO_PUSH + E_PAD + L_LEVEL + L_FLAGS + SAVE + PUSH);
      return save_program(k1, wide);
    }
    gx::skips(E_REST);  // the rest of the exception path
  }
  // The interrupt path: the highest pending and enabled line, IP0 when none.
  g::pc(INTERRUPT_ENTRY);
  u32 k0 = ((g::mfc0(C0_CAUSE) & 0xFF00u & g::mfc0(C0_STATUS)) | 0x100u) << 15;
  u32 k1 = IP_WORDS + 0x20;
  g::charge(I_MASK);
  bool again;
  do {
    k0 += k0;
    k1 -= 4;
    again = s32(k0) >= 0;
    gx::pass_end(again, I_PASS, I_PASS);
  } while (again);
  g::r(g::K0, k0);
  k1 = g::rd32(k1);
  g::r(g::K1, k1);
  g::charge(I_WORD);
  if (raw_vector(k1, LEVEL_BLOCK)) return;
  by_level(k1);
}

// The timer's raw vector: the next deadline a whole number of periods on,
// never behind Count; the heartbeat counter runs 14 down to 1 and lights one
// lamp, inverted while the program runs (no level above it).
// 36 words: the split between the steps is an estimate (only the range is
// given): the saves and the distance (6), the pass of 4, the counter, the
// lamp and the restores (20) with the counter's reset, the distance's
// negation and the lamp's inversion (one word each, left out where not
// taken), the eret, its last word. The two words up to the next routine
// lie past the eret and no path runs them.
GUEST_ROUTINE(BFC007E0, BFC00864) {
  g::pc(0xBFC007E0u);
  const u32 sp = g::r(g::SP) - 8;
  g::r(g::SP, sp);
  u32 k0 = g::mfc0(C0_COUNT);
  u32 k1 = g::mfc0(C0_COMPARE);
  g::wr64(sp, g::r64(g::AT));
  k0 -= k1;  // how far Count is past the deadline
  g::charge(6);
  do {
    k0 -= TIMER_PERIOD;
    k1 += TIMER_PERIOD;
    gx::pass_end(s32(k0) > 0, 4, 4);
  } while (s32(k0) > 0);
  // One word where an arm is taken, its word left out where not.
  auto arm = [](bool taken) {
    gx::step_if(taken, 1);
    return taken;
  };
  s32 c = g::rds32(HEARTBEAT_COUNTER);
  g::mtc0(C0_COMPARE, k1);
  c -= 1;
  if (arm(c <= 0)) c = 14;
  g::wr32(HEARTBEAT_COUNTER, u32(c));
  s32 d = c - 8;
  if (arm(d < 0)) d = -d;
  u32 lamp = 1u << (u32(d) & 31u);  // sllv: the amount's low five bits
  if (arm((g::rd16(state(MS_LEVEL)) & 0xFF00u) == 0)) lamp = ~lamp;
  g::r(g::K0, lamp);
  g::r(g::K1, k1);
  g::r64(g::AT, g::rd64(sp));
  g::wr16(LAMPS, u16(lamp));
  g::r(g::SP, sp + 8);
  g::charge(20);
  gx::skips(2);  // the words past the eret
  g::pc(0xBFC00860u);
  g::eret();
}

namespace {

const char* exception_name(u32 code) {
  static const char* const names[32] = {
      "interrupt",
      "TLB modification",
      "TLB miss on load",
      "TLB miss on store",
      "address error on load",
      "address error on store",
      "bus error on fetch",
      "bus error on data",
      "system call",
      "breakpoint",
      "reserved instruction",
      "coprocessor unusable",
      "integer overflow",
      "trap",
      nullptr,
      "floating-point exception",
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      "watch",
  };
  return code < 32 ? names[code] : nullptr;
}

}  // namespace

void boot::log_program_stop(u32 old_level) {
  // Stops of the monitor's own work (its level 2) are not the program's.
  if ((old_level & 0xFFu) == 2) return;
  const u32 ctx = g::rd32(state(MS_CONTEXT));
  if (old_level == 1) {
    const u32 ra = g::rd32(ctx + PC_EPC);
    vdl_log(
        "[VDL] the game program stopped in the boot monitor: a boot ROM service called from 0x%08X "
        "waits for the monitor's debugger\n",
        ra - 8);
    return;
  }
  // The exception that entered the monitor: the program_context when the
  // program itself was interrupted, else the innermost exception_frame.
  u32 cause, status, epc;
  if (old_level == 0x100) {
    cause = g::rd32(ctx + PC_CAUSE);
    status = g::rd32(ctx + PC_STATUS);
    epc = g::rd32(ctx + PC_EPC);
  } else {
    const u32 f = g::rd32(state(MS_FRAME));
    cause = g::rd32(f + EF_CAUSE);
    status = g::rd32(f + EF_STATUS);
    epc = g::rd32(f + EF_EPC);
  }
  const u32 code = (cause >> 2) & 31u;
  char what[64];
  if (code == 0) {
    const u32 lines = cause & status & 0xFF00u;
    int ip = -1;
    for (int n = 7; n >= 0 && ip < 0; --n)
      if (lines & (0x100u << n)) ip = n;
    if (ip >= 0)
      std::snprintf(what, sizeof what, "interrupt on line IP%d with no handler", ip);
    else
      std::snprintf(what, sizeof what, "interrupt with no enabled line pending");
  } else if (const char* name = exception_name(code)) {
    std::snprintf(what, sizeof what, "%s (exception code %u)", name, code);
  } else {
    std::snprintf(what, sizeof what, "exception code %u", code);
  }
  vdl_log("[VDL] the game program stopped in the boot monitor: %s at 0x%08X (Cause 0x%08X, Status 0x%08X)\n", what, epc,
          cause, status);
}
