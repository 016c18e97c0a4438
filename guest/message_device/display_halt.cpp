// Two routines before the test screens: the display reset that selects
// mode 0x22, and the halt that leaves only the interrupt handlers running
// (with the epilogue that its loop never reaches).
#include "guest/message_device/message_device.h"
#include "guest/program_addresses.h"

using namespace message_device;

GUEST_ROUTINE(8008D520, 8008D544) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kDisplayReset, 0x8008D528u)) return;
  g::wr32(prog::kTopMode, 0x22);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The halt: a frame of 32 bytes, then a branch to itself for ever (each
// round a tick point, so the interrupt handlers keep running).
GUEST_ROUTINE(8008D548, 8008D550) {
  g::r(g::SP, g::r(g::SP) - 32);
  gx::stretch(0x8008D548u, 0x8008D548u);  // the frame
  g::pc(0x8008D54Cu);
  for (;;) gx::loop_stretch(0x8008D54Cu, 0x8008D550u);  // the branch to itself and its slot
}

// The halt's epilogue.
GUEST_ROUTINE(8008D554, 8008D55C) {
  g::r(g::SP, g::r(g::SP) + 32);
  gx::exit_stretch(0x8008D554u, 0x8008D55Cu);  // the whole leaf
  g::ret();
}
