// The system layer's own timer interrupt, used while its check screens run at
// power-on: interrupts off, the handler put into the interrupt table, the
// processor timer started, and the handler that counts ticks, blinks the
// lamps, prints the status line on row 1 and steps the message line.
#include "guest/system_startup/system_startup.h"

using namespace system_startup;

// Busy delay, then interrupts off (only IE cleared; the mask bits stay).
GUEST_ROUTINE(801100EC, 80110110) {
  g::pc(0x801100ECu);
  busy_delay();
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) & 0xFFFFFFFEu);
  g::charge(4);
  g::ret();
}

// Starts the processor timer with the system layer's period and unmasks it
// (and only it of IM0-IM5 and IM7) with interrupts on.
GUEST_ROUTINE(80110114, 80110174) {
  g::pc(0x80110114u);
  g::wr32(kBusyEscape, 0);
  g::charge(2);
  gx::io_wr16(kVblankAck, 0);
  g::charge(2);
  g::mtc0(C0_COUNT, 0);
  g::charge(1);
  busy_delay();
  g::mtc0(C0_STATUS, (g::mfc0(C0_STATUS) & kStatusKeep) | kStatusTimerOn);
  g::charge(6);
  g::mtc0(C0_COMPARE, kTimerPeriod);
  g::charge(3);
  busy_delay();
  g::charge(1);
  g::ret();
}

// Empties the interrupt-handler table and enters the timer handler for IP7.
// The split between the steps is an estimate: four words before the loop, a
// pass of three, four and the return after it.
GUEST_ROUTINE(80110968, 80110998) {
  g::pc(0x80110968u);
  g::charge(4);
  for (u32 i = 0; i < kHandlerCount; ++i) {
    g::wr32(kHandlerTable + 4 * i, 0);
    gx::pass_end(i + 1 < kHandlerCount, 3, 3);  // the pass that leaves
  }
  g::wr32(kTimerEntry, kTimerHandler);
  g::charge(4);
  g::ret();
}

// The timer interrupt: one tick of the free-running count, the next period
// from now, the lamps inverted every 16th tick, the banner (while its flag is
// exactly 1) and the tick count on row 1, then one step of the message line.
// The split between the steps is an estimate: the frame's two words, the
// count and the timer's words, the lamps' seven, the banner's test and call,
// the tick count's call and the message step, seven words after them.
GUEST_ROUTINE(8011099C, 80110A5C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored
  const u32 tick = g::rd32(kTickCount) + 1;
  g::wr32(kTickCount, tick);
  g::charge(5);
  g::mtc0(C0_COUNT, 0);
  g::mtc0(C0_COMPARE, kTimerPeriod);
  g::charge(5);

  if ((tick & 0xFu) == 0) {
    const u32 lamps = ~g::rd32(kLampWord);
    g::wr32(kLampWord, lamps);
    gx::io_wr16(kLamps, lamps & 0xFFFFu);
    g::charge(7);
  } else {
    gx::skips(7);  // the lamps' inversion
  }
  g::charge(2);

  const u32 banner = g::rd32(kBannerFlag);
  g::charge(3);
  if (banner == 1) {
    if (!print(0x80110A0Cu, 7, 1, 0, kBanner)) return;  // the banner string
  } else {
    gx::skips(6);  // the banner's call: its four moves and the jal pair
  }

  g::charge(2);
  if (!print_hex4(0x80110A2Cu, 34, 1, 0, g::rd32(kTickCount) & 0xFFFFu)) return;
  if (!g::call(kMsgStep, 0x80110A34u)) return;  // one step of the message line

  g::r(g::V0, 0);
  g::charge(7);
  fr.pop();
  g::ret();
}
