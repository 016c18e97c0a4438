// Main: every subsystem's initialiser in a fixed order, then the endless frame
// loop that waits for each vertical blank and runs the per-frame services,
// with the handler of the current game state between the 3D frame start and
// the 3D frame end.
#include <iterator>

#include "guest/gx.h"
#include "guest/interrupts/interrupts.h"
#include "guest/startup/startup.h"
#include "guest/program_addresses.h"

using namespace startup;

namespace {

// One call of main's sequences: the routine and the address of its jal.
struct step {
  u32 routine;
  u32 site;
};

// Start-up, after the system layer's optional start-up (its call at
// 0x80000530, after the DIP test's five words); the clock's start stands at
// 0x80000548.
constexpr step kStartup[] = {
    {0x800006D0u, 0x80000538u},  // interrupt-handler table: the game's handlers
    {0x8009CCA8u, 0x80000540u},  // sound sub-CPU stopped
    {0x8000ADC0u, 0x80000548u},  // board control registers
    {0x8000A2B0u, 0x80000550u},  // sine table
    {0x800015C0u, 0x80000558u},  // text-layer start-up
    {0x80002CE8u, 0x80000560u},  // palette and display registers
    {0x80008488u, 0x80000568u},  // graphics start-up
    {0x8000C30Cu, 0x80000570u},  // cabinet link reset
    {0x8009D184u, 0x80000578u},  // sound sub-CPU cold start
    {0x8009FED4u, 0x80000580u},  // sound system set-up
    {0x80091958u, 0x80000588u},  // screen-fade state
    {0x8009858Cu, 0x80000590u},  // colour transition to white (the stores' base in its slot)
};
// After the game state is set to 0.
constexpr step kStartupLate[] = {
    {0x80010308u, 0x800005A0u},  // settings from backup RAM
    {0x80012420u, 0x800005A8u},  // bookkeeping block from backup RAM
    {0x80023D58u, 0x800005B0u},  // ranking tables from backup RAM
    {0x80000740u, 0x800005B8u},  // board interrupt sources on
    {0x800AAB70u, 0x800005C0u},  // link date-time stamp
};
constexpr step kTextOutput = {0x800CFA78u, 0x800005C8u};  // a0 = 0 in its delay slot
constexpr step kStartupLast[] = {
    {0x800CFFD8u, 0x800005D0u},  // second text window
    {0x800A9D20u, 0x800005D8u},  // link message queue
    {0x800B3EA0u, 0x800005E0u},  // sound switch-on (the counters' base in its slot)
};

// The frame loop's services, before the empty-routine marker.
constexpr step kFrameEarly[] = {
    {0x8000BF38u, 0x80000604u},  // the other cabinet's data
    {0x800914D0u, 0x8000060Cu},  // screen fades
    {0x8009CF04u, 0x80000614u},  // sound sub-CPU supervisor
    {0x80098250u, 0x8000061Cu},  // colour transition
    {0x8000A960u, 0x80000624u},  // serial inputs
    {0x8000AB10u, 0x8000062Cu},  // coins and credits
    {0x800035E8u, 0x80000634u},  // 3D frame start
};
using prog::kEmptyHook;

constexpr u32 kWaitLoad = 0x800005F8u;    // lw of the vblank counter
constexpr u32 kWaitBranch = 0x80000600u;  // the branch back's delay slot

bool call_all(const step* s, const step* end) {
  for (; s != end; ++s)
    if (!g::call(s->routine, s->site)) return false;
  return true;
}

// The empty-routine marker with its argument: the argument's words lie in
// the delay slot of the call before it, and `words` of them before the
// marker's own jal.
bool call_marker(u32 a0, u32 site, int words) {
  g::r(g::A0, a0);
  g::charge(words);
  return g::call(kEmptyHook, site);
}

// The wait for the next vertical blank: a load and a branch back, three
// cycles a pass. Passes that cannot reach a tick point are skipped by setting
// the budget to what they would leave, so the next tick comes at the same
// guest time as without the shortcut.
void wait_for_vblank() {
  for (;;) {
    g::pc(kWaitLoad);
    g::charge(2);  // the load and the branch back
    const u32 v = g::rd32(interrupts::kVblankCounter);
    g::pc(kWaitBranch);
    g::charge(1);  // its delay slot
    if (v != 0) return;
    const s32 b = kq_budget;
    if (b >= 10) kq_budget = ((b - 7) % 3) + 7;
    const u32 skipped = u32(b - kq_budget) / 3u;
    gx::passes_again(3, skipped);
    if (g::loop_seen) g::loop_seen(skipped);
    gx::loop_pass(0, 3);  // the pass goes round again
  }
}

}  // namespace

GUEST_ROUTINE(80000508, 80000694) {
  gx::frame fr(24, 20);
  g::charge(1);  // the sp move
  g::pc(0x8000050Cu);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  g::charge(2);  // s0's and ra's stores

  if (!g::call(0x80000458u, 0x80000514u)) return;  // empty routine
  g::charge(1);                                    // the switches' base
  g::pc(0x80000520u);
  const u16 dip = gx::io_rd16(kDipSwitches);
  g::charge(4);  // the read, its mask and the branch past the call, 0x80000520-0x8000052C
  if (dip & kDipSystemLayer) {
    if (!g::call(0x80110010u, 0x80000530u)) return;  // the system layer's start-up
  } else {
    gx::skips(2);  // the call
  }
  if (!call_all(std::begin(kStartup), std::end(kStartup))) return;
  g::pc(0x80000598u);
  g::wr32(kTopMode, 0);
  g::wr32(kGameStateAux, 0);
  g::charge(2);
  if (!call_all(std::begin(kStartupLate), std::end(kStartupLate))) return;
  g::r(g::A0, 0);
  if (!g::call(kTextOutput.routine, kTextOutput.site)) return;  // text output set-up
  if (!call_all(std::begin(kStartupLast), std::end(kStartupLast))) return;

  // The loop's pass, 0x800005E8-0x80000694: the frame counter's load, step
  // and store and the vblank counter's store before the wait (their base
  // is set in the delay slots of the last start-up call and of the jump
  // back).
  for (;;) {
    g::pc(0x800005E8u);
    g::wr32(kFrameCounter, g::rd32(kFrameCounter) + 1);
    g::wr32(interrupts::kVblankCounter, 0);
    g::charge(4);
    wait_for_vblank();

    if (!call_all(std::begin(kFrameEarly), std::end(kFrameEarly))) return;
    if (!call_marker(0x00FFFFFFu, 0x80000640u, 1)) return;  // lui in the slot, ori at 0x8000063C
    // The kept result moves to s0 in the delay slot of the next jal, and every
    // later argument sits in its call's delay slot, so that the jump back and
    // its delay slot are the range's last two words.
    g::r(g::S0, g::r(g::V0));
    if (!g::call(0x80010198u, 0x80000648u)) return;  // switch handling
    if (!g::call(0x8000A370u, 0x80000650u)) return;  // the game-state handler, through its table
    if (!call_marker(g::r(g::S0), 0x80000658u, 0)) return;
    if (!g::call(0x80003998u, 0x80000660u)) return;  // 3D frame end
    if (!g::call(0x8009F268u, 0x80000668u)) return;  // sound service
    if (!g::call(0x80090990u, 0x80000670u)) return;  // empty routine (screen fades)
    if (!call_marker(0x00FF0000u, 0x80000678u, 0)) return;
    if (!g::call(0x80003B34u, 0x80000680u)) return;  // 3D frame synchronisation
    if (!call_marker(0xFFFFFFFFu, 0x80000688u, 0)) return;
    g::pc(0x80000690u);
    gx::loop_pass(2, 44);  // the jump back to the top of the loop and the base in its slot
  }
}
