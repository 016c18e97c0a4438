// The 64 services the boot ROM offers the program it runs: a vector of
// two-instruction entries, each a jump to the dispatcher with its table
// offset, and the dispatcher, which records the caller in the
// program_context as if stopped at its return address, runs the service on
// the caller's stack with the boot exception vector in force, and then
// returns the result or hands the call to the debug monitor.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

enum : u32 {
  HANDLER_RETURN = 0xBFC01344u,  // where the service routine returns to
  RESUME_BUFFER = 0x30,          // the resume buffer's size on the caller's stack
};

// The completion path: the result goes into the v0 slot of the record and
// the caller resumes at its return address with every register from it.
void complete() {
  g::pc(SERVICE_DONE);
  g::r(g::A0, STATE);
  const s8 flags = g::rds8(state(MS_FLAGS));
  g::r(g::AT, u32(s32(flags)));
  const u32 ctx = g::rd32(state(MS_CONTEXT));
  g::r(g::A1, ctx);
  g::wr16(state(MS_LEVEL), 1);
  g::wr32(state(MS_PENDING), 0);
  if (flags < 0)
    g::wr64(ctx + pc_slot(g::V0), g::r64(g::V0));
  else
    g::wr32(ctx + pc_slot(g::V0) + 4, g::r(g::V0));
  g::r(g::SP, g::r(g::SP) + RESUME_BUFFER);
  g::charge(10);  // the jump's pair ends the path's 12 words
  g::jump(RESUME);
}

}  // namespace

// The dispatcher: v0 = 4 x the service number, ra = the caller's return
// address. Entry 0xBFC0138C is the completion path, which a long jump into a
// waiting call's resume buffer reaches with the final result.
// Words of the range: 85 up to the handler call's delay slot (0xBFC01340),
// 18 from the handler's return to the completion path (the sign test's 12,
// the monitor hand-over's 6), the completion path's 12.
GUEST_ROUTINE(BFC011F0, BFC013B8, SERVICE_DONE) {
  if (pc == SERVICE_DONE) return complete();
  g::pc(SERVICE_DISPATCH);
  const u32 offset = g::r(g::V0);
  const u32 caller_status = g::mfc0(C0_STATUS);
  g::r(g::V1, caller_status);
  g::mtc0(C0_STATUS, (caller_status & 0xFFFFFFFAu) | 2u);
  const u32 table = g::rd32(state(MS_SERVICES));
  g::r(g::AT, table);
  g::charge(8);
  auto refuse = [&]() {
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(2);
    g::mtc0(C0_STATUS, caller_status);  // in the delay slot of the return
    g::ret();
  };
  if (table == 0) {
    gx::skips(103);  // the handler's word on to the completion path's end
    return refuse();
  }
  const u32 handler = g::rd32(table + offset);
  g::r(g::V0, handler);
  g::charge(3);
  if (handler == 0) {
    gx::skips(100);  // the caller's record on to the completion path's end
    return refuse();
  }
  gx::skips(4);  // the refusal and its return

  // The caller as if stopped at its return address.
  g::wr16(state(MS_LEVEL), 1);
  const bool wide = g::rds8(state(MS_FLAGS)) < 0;
  const u32 ctx = g::rd32(state(MS_CONTEXT));
  auto store = [&](int n) {
    if (wide)
      g::wr64(ctx + pc_slot(n), g::r64(n));
    else
      g::wr32(ctx + pc_slot(n) + 4, g::r(n));
  };
  g::wr32(ctx + PC_STATUS, caller_status | 2u);
  store(g::GP);
  store(g::SP);
  store(g::FP);
  store(g::RA);
  g::wr32(ctx + PC_EPC, g::r(g::RA));
  for (int n = g::A0; n <= g::A3; ++n) store(n);
  const u32 cause = g::mfc0(C0_CAUSE);
  g::r(g::AT, cause);
  for (int n = g::S0; n <= g::S3; ++n) store(n);
  g::wr32(ctx + PC_CAUSE, cause);
  for (int n = g::S4; n <= g::S7; ++n) store(n);
  if (caller_status & SR_CU1) g::wr32(ctx + PC_FCSR, g::cfc1());
  // The split of the first 85 words between the steps is an estimate: the
  // entry's 8, the handler's test 3, the refusal 4, the call 5 and the
  // record's 65 (35 of them beyond the stores the steps name).
  g::charge(65);

  // The service runs with the boot exception vector and the boot ROM's gp.
  const u32 status = caller_status | SR_BEV;
  g::r(g::V1, status);
  g::r(g::GP, MONITOR_GP);
  g::charge(3);
  g::pc(HANDLER_RETURN - 8);
  g::mtc0(C0_STATUS, status);  // in the delay slot of the call
  if (!g::call_ptr(handler)) return;

  g::pc(HANDLER_RETURN);
  const u32 a2 = g::mfc0(C0_STATUS);
  g::r(g::A2, a2);
  const u32 masked = (a2 & 0xFFFFFFFAu) | 2u;
  g::mtc0(C0_STATUS, masked);
  g::r(g::A0, STATE);
  g::r(g::A1, SERVICE_DONE);
  const u32 sp = g::r(g::SP) - RESUME_BUFFER;
  g::r(g::SP, sp);
  g::wr32(sp + JB_SP, sp);
  g::wr32(sp + JB_RA, SERVICE_DONE);
  g::wr32(sp + JB_STATUS, masked);
  g::charge(12);
  if (g::rs(g::V0) < 0) {
    gx::skips(6);  // the hand-over to the monitor
    return complete();
  }
  // Zero or more: the call waits in the monitor with its resume buffer.
  gx::skips(12);  // the completion path
  g::r(g::V0, 0xFFFFFFFFu);
  g::mtc0(C0_STATUS, a2);
  g::wr32(state(MS_PENDING), sp);
  g::charge(4);
  g::jump(EXCEPTION_RETURN);
}

namespace {

// Entry k of the vector: the dispatcher with v0 = 4k.
void service_entry(u32 pc) {
  g::pc(pc);
  g::r(g::V0, (pc - SERVICE_VECTOR) >> 1);
  // The last entry's range holds the word after it, before the default
  // handler at 0xBFC015C0, that no path runs.
  if (pc == 0xBFC015B4u) gx::skips(1);
  // Entry 2's range runs on over entries 3 to 62 (60 entries of two words),
  // which its path does not run.
  if (pc == 0xBFC013CCu) gx::skips(120);
  g::jump(SERVICE_DISPATCH);
}

}  // namespace

#define SERVICE_ENTRY(start, last) \
  GUEST_ROUTINE(start, last) { service_entry(pc); }

SERVICE_ENTRY(BFC013BC, BFC013C0)
SERVICE_ENTRY(BFC013C4, BFC013C8)
SERVICE_ENTRY(BFC013CC, BFC013D0)
SERVICE_ENTRY(BFC013D4, BFC013D8)
SERVICE_ENTRY(BFC013DC, BFC013E0)
SERVICE_ENTRY(BFC013E4, BFC013E8)
SERVICE_ENTRY(BFC013EC, BFC013F0)
SERVICE_ENTRY(BFC013F4, BFC013F8)
SERVICE_ENTRY(BFC013FC, BFC01400)
SERVICE_ENTRY(BFC01404, BFC01408)
SERVICE_ENTRY(BFC0140C, BFC01410)
SERVICE_ENTRY(BFC01414, BFC01418)
SERVICE_ENTRY(BFC0141C, BFC01420)
SERVICE_ENTRY(BFC01424, BFC01428)
SERVICE_ENTRY(BFC0142C, BFC01430)
SERVICE_ENTRY(BFC01434, BFC01438)
SERVICE_ENTRY(BFC0143C, BFC01440)
SERVICE_ENTRY(BFC01444, BFC01448)
SERVICE_ENTRY(BFC0144C, BFC01450)
SERVICE_ENTRY(BFC01454, BFC01458)
SERVICE_ENTRY(BFC0145C, BFC01460)
SERVICE_ENTRY(BFC01464, BFC01468)
SERVICE_ENTRY(BFC0146C, BFC01470)
SERVICE_ENTRY(BFC01474, BFC01478)
SERVICE_ENTRY(BFC0147C, BFC01480)
SERVICE_ENTRY(BFC01484, BFC01488)
SERVICE_ENTRY(BFC0148C, BFC01490)
SERVICE_ENTRY(BFC01494, BFC01498)
SERVICE_ENTRY(BFC0149C, BFC014A0)
SERVICE_ENTRY(BFC014A4, BFC014A8)
SERVICE_ENTRY(BFC014AC, BFC014B0)
SERVICE_ENTRY(BFC014B4, BFC014B8)
SERVICE_ENTRY(BFC014BC, BFC014C0)
SERVICE_ENTRY(BFC014C4, BFC014C8)
SERVICE_ENTRY(BFC014CC, BFC014D0)
SERVICE_ENTRY(BFC014D4, BFC014D8)
SERVICE_ENTRY(BFC014DC, BFC014E0)
SERVICE_ENTRY(BFC014E4, BFC014E8)
SERVICE_ENTRY(BFC014EC, BFC014F0)
SERVICE_ENTRY(BFC014F4, BFC014F8)
SERVICE_ENTRY(BFC014FC, BFC01500)
SERVICE_ENTRY(BFC01504, BFC01508)
SERVICE_ENTRY(BFC0150C, BFC01510)
SERVICE_ENTRY(BFC01514, BFC01518)
SERVICE_ENTRY(BFC0151C, BFC01520)
SERVICE_ENTRY(BFC01524, BFC01528)
SERVICE_ENTRY(BFC0152C, BFC01530)
SERVICE_ENTRY(BFC01534, BFC01538)
SERVICE_ENTRY(BFC0153C, BFC01540)
SERVICE_ENTRY(BFC01544, BFC01548)
SERVICE_ENTRY(BFC0154C, BFC01550)
SERVICE_ENTRY(BFC01554, BFC01558)
SERVICE_ENTRY(BFC0155C, BFC01560)
SERVICE_ENTRY(BFC01564, BFC01568)
SERVICE_ENTRY(BFC0156C, BFC01570)
SERVICE_ENTRY(BFC01574, BFC01578)
SERVICE_ENTRY(BFC0157C, BFC01580)
SERVICE_ENTRY(BFC01584, BFC01588)
SERVICE_ENTRY(BFC0158C, BFC01590)
SERVICE_ENTRY(BFC01594, BFC01598)
SERVICE_ENTRY(BFC0159C, BFC015A0)
SERVICE_ENTRY(BFC015A4, BFC015A8)
SERVICE_ENTRY(BFC015AC, BFC015B0)
SERVICE_ENTRY(BFC015B4, BFC015B8)
