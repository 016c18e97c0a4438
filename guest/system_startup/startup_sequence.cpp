// The system layer's power-on start-up: the board's chips put into a known
// state, its timer started, then its check screens one after the other. With
// it the two waits for a button and the small routines that chain screens.
#include <initializer_list>

#include "guest/system_startup/system_startup.h"

using namespace system_startup;

namespace {

struct step {
  u32 routine, site;
};

// Steps 4-11 of the start-up (their sites follow from the words before them): display off, K5M1 and palette, text layer,
// input ports, display off and on again, message line reset and hidden.
constexpr step kDeviceSetup[] = {
    {kK5m1LayersOff, 0x80110040u}, {kK5m1Setup, 0x80110048u},     {kTextStartup, 0x80110050u},
    {kProbePorts, 0x80110058u},    {kK5m1LayersOff, 0x80110060u}, {kK5m1LayersOn, 0x80110068u},
    {kMsgReset, 0x80110070u},      {kMsgHide, 0x80110078u},       {kTimerStart, 0x80110080u},
};

// The check screens after the sound check when switch 2 is off.
constexpr step kFullSequence[] = {
    {kMemoryTestStep, 0x801100BCu},
    {kSecondPassStep, 0x801100C4u},
    {kDataRomCheck, 0x801100CCu},
    {kHardwareCheckStep, 0x801100D4u},
};

}  // namespace

// The start-up. Interrupts go off before the handler table is touched and on
// again only once the timer handler stands in it. The split between the
// steps is an estimate: the frame's two words, the sound check alone with a
// jump to the return (four), the full sequence's five calls (ten).
GUEST_ROUTINE(80110010, 801100E8) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kInterruptsOff, 0x80110018u)) return;
  if (!g::call(kTimerInstall, 0x80110020u)) return;

  gx::io_wr32(kK3p7Reg3C, 1);
  gx::io_wr32(kK3p7Reg44, 0);
  g::charge(6);

  for (const step& s : kDeviceSetup)
    if (!g::call(s.routine, s.site)) return;

  // Text layer shown, its two other bits cleared.
  g::wr16(kK5m1LayerReg, 4);
  g::charge(3);

  const u16 dip = gx::io_rd16(kDipSwitches);
  g::charge(4);
  if (!(dip & kDipFullSequence)) {
    if (!g::call(kSoundCheck, 0x801100A4u)) return;  // the only screen with switch 2 on
    g::charge(2);                                    // the jump to the return
    gx::skips(10);                                   // the full sequence's five calls
  } else {
    gx::skips(4);  // the sound check alone and its jump
    if (!g::call(kSoundCheck, 0x801100B4u)) return;
    for (const step& s : kFullSequence)
      if (!g::call(s.routine, s.site)) return;
  }

  g::charge(2);
  fr.pop();
  g::ret();
}

// Waits for a newly pressed player-1 input, giving up after 131,072 polls.
// The split between the steps is an estimate: five words up to the first
// call, a pass of ten (the call's pair, the word's load and count, the press
// test, the limit test and the branch back), seven of the return.
GUEST_ROUTINE(80110178, 801101CC) {
  gx::frame fr(24, 20);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  g::r(g::S0, 0);
  g::charge(5);
  for (;;) {
    if (!g::call(kReadInputs, 0x8011018Cu)) return;
    const u32 pressed = g::rd32(kP1Pressed);
    g::r(g::S0, g::r(g::S0) + 1);
    g::charge(4);
    if (pressed != 0) {
      gx::skips(4);  // the limit test and the branch back
      break;
    }
    g::charge(4);
    if (g::r(g::S0) > 0x1FFFFu) break;
    gx::loop_pass(0, 10);
  }
  g::r(g::S0, g::rd32(fr.sp() + 16));
  g::charge(5);
  fr.pop();
  g::ret();
}

// Waits without limit for a newly pressed player-1 input.
// The split between the steps is an estimate: the frame's two words, a pass
// of six (the call's pair, the word's load and the branch back with its
// slot), the four of the return.
GUEST_ROUTINE(801101D0, 801101FC) {
  gx::frame fr(24, 16);
  g::charge(2);
  for (;;) {
    if (!g::call(kReadInputs, 0x801101D8u)) return;
    const u32 pressed = g::rd32(kP1Pressed);
    g::charge(4);
    if (pressed != 0) break;
    gx::loop_pass(0, 6);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// The hardware-check screen as a step of the sequence.
GUEST_ROUTINE(80110200, 8011021C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored (an estimate of the split)
  if (!g::call(kInterruptCheck, 0x80110208u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The memory-test screen (its error count unused), then the text page
// cleared twice.
GUEST_ROUTINE(80110220, 8011024C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored (an estimate of the split)
  if (!g::call(kMemoryTestScreen, 0x80110228u)) return;
  if (!g::call(kClearText, 0x80110230u)) return;
  if (!g::call(kClearText, 0x80110238u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The second pass over the memory-test items with the message line shown.
GUEST_ROUTINE(80110250, 80110284) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored (an estimate of the split)
  if (!g::call(kMsgShow, 0x80110258u)) return;
  if (!g::call(kSecondPass, 0x80110260u)) return;
  if (!g::call(kMsgHide, 0x80110268u)) return;
  if (!g::call(kClearText, 0x80110270u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Message line reset: counters, flags and place 0, attribute 0x8000; the
// last idle frame is kept.
GUEST_ROUTINE(80110A60, 80110AA0) {
  g::pc(0x80110A60u);
  for (u32 a : {kMsgTick, kMsgShown, kMsgDrawn, kMsgNumber, kMsgColumn, kMsgRow}) g::wr32(a, 0);
  g::wr32(kMsgAttribute, 0x8000u);
  g::charge(15);  // an estimate of the split: each store with its address, the attribute's value
  g::ret();
}
