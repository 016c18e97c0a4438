// The smallest callback-table routines: two that forward to the music stop
// and the status display's band drawing, an empty one, one answering 1, and
// a coin toss on the shared random byte.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

// Forwards the call with the argument registers as received.
void forward(u32 site, u32 target) {
  gx::frame fr(24, 16);
  g::charge(2);
  g::pc(site);
  if (!g::call(target)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800C9D60, 800C9D7C) { forward(0x800C9D68u, 0x800A027Cu); }  // music stop

GUEST_ROUTINE(800C9DA4, 800C9DA8) {
  gx::exit_stretch(0x800C9DA4u, 0x800C9DA8u);
  g::ret();
}

GUEST_ROUTINE(800C9DAC, 800C9DB0) { answer_straight(true, {.first = 0x800C9DACu, .last = 0x800C9DB0u}); }

GUEST_ROUTINE(800C9DC4, 800C9DE0) { forward(0x800C9DCCu, 0x800CDC40u); }  // status display bands

// 1 for a random byte below 128.
GUEST_ROUTINE(800C9EFC, 800C9F1C) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(prog::kRandomByte, 0x800C9F04u)) return;
  answer((g::r(g::V0) & 0xFF) < 128);
  g::charge(3);
  fr.pop();
  g::ret();
}
