// The program's entry from the boot ROM's loader: global pointer and stack,
// Status and FPU control, the cleared data area, the interrupt table and the
// move of the exception vectors to RAM, then main. Beside it the data-cache
// write-back that precedes every DMA, the display re-initialisation and a few
// empty routines.
#include "guest/gx.h"
#include "guest/startup/startup.h"

using namespace startup;

namespace {

// The boot ROM table's address, from the immediates of the reset code's
// first two instructions (an upper-half load and a signed add).
u32 boot_table() {
  const u32 high = u32(s32(g::rds16(kBootImmHigh))) << 16;
  return high + u32(s32(g::rds16(kBootImmLow)));
}

}  // namespace

// Its words, from the steps (an estimate of the layout: only the range is
// given): Status (5), gp and sp (4), the FPU test (3) and FCSR (3), the
// clear's set-up (5) and its pass (4), the table's call, BEV off (4), the
// boot ROM table's address (5) and main's call; after main, the table
// routine's arguments (8), its call, the break and the branch to itself, and
// the 4 words after it that no path reaches. Main never returns, so no path
// runs past its call.
constexpr gx::step kEntrySteps[] = {
    {.name = "status", .words = 4},  // Status's read and its bits
    {.name = "status_write", .words = 1}, {.name = "pointers", .words = 4},    {.name = "fpu_test", .words = 3},
    {.name = "fcsr", .words = 3},         {.name = "clear_setup", .words = 5}, {.name = "clear_pass", .fixed = 4},
    {.name = "table_call", .fixed = 2},   {.name = "bev", .words = 4},         {.name = "boot_table", .words = 5},
    {.name = "main_call", .fixed = 2},    {.name = "routine", .words = 8},     {.name = "routine_call", .fixed = 2},
    {.name = "break", .words = 1},        {.name = "spin", .fixed = 2},  // a branch to itself
    {.name = "after_spin", .fixed = 4},                                  // no path reaches them
};
constexpr gx::layout kEntry = gx::lay_out({.first = 0x80000380u, .last = 0x80000454u}, kEntrySteps);

GUEST_ROUTINE(80000380, 80000454) {
  constexpr gx::laid<kEntry> lay;
  lay.run("status");
  g::pc(lay.at("status_write"));
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) | kEntryStatusBits);
  lay.run("status_write");
  g::pc(lay.at("pointers"));
  g::r(g::GP, kGp);
  g::r(g::SP, kInitialSp);
  lay.run("pointers");
  g::pc(lay.at("fpu_test"));
  lay.run("fpu_test");
  const bool fpu = (g::mfc0(C0_STATUS) & (1u << 29)) != 0;  // CU1: the FPU is usable
  if (fpu) g::ctc1(kEntryFcsr);
  lay.run_if(fpu, "fcsr");

  // Uninitialised data and the stack, a word at a time.
  g::pc(lay.at("clear_setup"));
  s32 n = s32(kInitialSp - kClearStart + 3) >> 2;
  u32 p = kClearStart;
  lay.run("clear_setup");
  g::pc(lay.at("clear_pass"));
  do {
    g::wr32(p, 0);
    --n;
    p += 4;
    gx::pass_end(n > 0, 4, 4);  // sw, addiu, bgtz with the pointer step in its delay slot
  } while (n > 0);

  if (!g::call(0x800006D0u, lay.at("table_call"))) return;  // the game's interrupt handlers
  g::pc(lay.at("bev"));
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) & 0xFFBFFFFFu);  // BEV off: vectors in RAM
  lay.run("bev");

  g::pc(lay.at("boot_table"));
  g::r(g::A0, boot_table());
  lay.run("boot_table");
  if (!g::call(0x80000508u, lay.at("main_call"))) return;  // main; it does not return

  // Only if main ever returned: the boot ROM table's first routine.
  g::pc(lay.at("routine"));
  g::r(g::A0, g::r(g::V0));
  const u32 routine = g::rd32(boot_table());
  g::r(g::A1, 0);
  lay.run("routine");
  g::pc(lay.at("routine_call"));
  if (!g::call_ptr(routine)) return;
  g::pc(lay.at("break"));
  gx::brk(5);
  g::pc(lay.at("spin"));
  for (;;) g::loop(2);  // a branch to itself
}

// Empty routines: main's first call, and two that nothing calls.
GUEST_ROUTINE(80000458, 8000045C) { g::ret(); }
GUEST_ROUTINE(80000460, 80000464) { g::ret(); }
GUEST_ROUTINE(800004D0, 800004D4) { g::ret(); }

// Data-cache write-back and invalidate over [a0, a0 + a1), a line at a time.
// Cache operations cost their instructions and change nothing on the host.
// The split of the 22 words is an estimate (only the range is given): the
// line's size 4 (Config's read and its bit), TagLo's write with the bounds
// and the test of n 10, the early return's pair, the pass 4 and the return
// after the loop.
constexpr gx::step kWriteBackSteps[] = {
    {.name = "line", .words = 4}, {.name = "bounds", .words = 10}, {.name = "early_return", .fixed = 2},
    {.name = "pass", .fixed = 4}, {.name = "return", .fixed = 2},
};
constexpr gx::layout kWriteBack = gx::lay_out({.first = 0x80000470u, .last = 0x800004C4u}, kWriteBackSteps);

GUEST_ROUTINE(80000470, 800004C4) {
  constexpr gx::laid<kWriteBack> lay;
  g::pc(lay.at("line"));
  const u32 line = 1u << (4 + ((g::mfc0(C0_CONFIG) >> 4) & 1));
  lay.run("line");
  g::pc(lay.at("bounds"));
  g::mtc0(C0_TAGLO, 0);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  const u32 end = (a0 + a1 + line - 1) & ~(line - 1);
  u32 start = a0 & ~(line - 1);
  s32 n = s32(end - start);
  lay.run("bounds");
  if (n <= 0) {
    lay.skip("pass", "return");  // the loop's pass and the return after it
    g::ret();
    return;
  }
  lay.skip("early_return");
  g::pc(lay.at("pass"));
  do {
    kq_mips_cacheOp();  // hit write-back and invalidate at `start`
    n -= s32(line);
    start += line;
    gx::pass_end(n > 0, 4, 4);
  } while (n > 0);
  g::ret();
}

// Re-runs main's display set-up: text layer, palette, graphics.
GUEST_ROUTINE(800004D8, 80000504) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(0x800015C0u, 0x800004E0u)) return;  // text-layer start-up
  if (!g::call(0x80002CE8u, 0x800004E8u)) return;  // palette start-up
  if (!g::call(0x80008488u, 0x800004F0u)) return;  // graphics start-up (model-draw builders)
  g::pc(0x800004F8u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Main's epilogue; no path of main reaches it.
GUEST_ROUTINE(80000698, 800006A8) {
  g::pc(0x80000698u);
  const u32 sp = g::r(g::SP);
  g::r(g::RA, g::rd32(sp + 20));
  g::r(g::S0, g::rd32(sp + 16));
  g::r(g::SP, sp + 24);
  g::charge(3);
  g::ret();
}
