// The top-level mode dispatch that the main loop runs once a frame: the
// routine of the current mode, taken from the program's mode table; and the
// two empty hooks that the main loop, the interrupt handlers and the link
// code call around their work.
#include "guest/modes/modes.h"

using namespace modes;

// Empty hook: v0 = -1, a0 ignored.
GUEST_ROUTINE(8000A2A0, 8000A2A4) {
  g::pc(0x8000A2A0u);
  g::r(g::V0, 0xFFFFFFFFu);
  g::ret();
}

// Empty hook of the vertical-blank handler.
GUEST_ROUTINE(8000A2A8, 8000A2AC) { g::ret(); }

// Calls the routine of mode `top_mode`; the mode number is not checked (an
// entry that is no routine stops at the core's trap).
GUEST_ROUTINE(8000A370, 8000A3A0) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's).
  g::charge(2);
  g::pc(0x8000A378u);
  const u32 routine = g::rd32(kGameStateTable + (g::rd32(kTopMode) << 2));
  g::charge(5);
  g::pc(kDispatchReturn - 8);
  if (!g::call_ptr(routine)) return;
  g::pc(kDispatchReturn);
  g::charge(2);
  fr.pop();
  g::ret();
}
