// Script steps that hand the object record to two of the object decision
// routines: one that completes at once, one that completes when the decision
// routine answers non-zero.
#include "guest/script_steps/script_steps.h"

using namespace script_steps;

// The pool-record decision with the step's own a0-a3; always complete.
GUEST_ROUTINE(800CC5B0, 800CC5CC) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's): its
  // opening before the call, the answer and ra's reload after it.
  g::charge(2);
  if (!g::call(kDecidePool, 0x800CC5B8u)) return;
  g::r(g::V0, 1);
  g::charge(2);
  fr.pop();
  g::ret();
}

// The drawn decision with the step's own a0-a3; complete on a non-zero answer.
GUEST_ROUTINE(800CC5D0, 800CC5EC) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's): its
  // opening before the call, the answer and ra's reload after it.
  g::charge(2);
  if (!g::call(kDecideDrawn, 0x800CC5D8u)) return;
  g::r(g::V0, g::r(g::V0) != 0 ? 1u : 0u);
  g::charge(2);
  fr.pop();
  g::ret();
}
