// The 14-state prompt machine of the game flow: the flow handlers request a
// state every frame; the step keeps the state word and a count of the
// frames spent in it (restarted by a change of state or by credits coming
// in, frozen while paused) and runs the state's routine.
#include "guest/game_states/game_states.h"

using namespace game_states;

namespace {

// Counter restart on a change of state; `test` the words of the state's
// test (the word's read, the compare and its branch).
void enter_state(u32 s, int test) {
  g::charge(test);
  if (g::rd32(kPromptState) != s) {
    g::wr32(kStepCounter, 0);
    g::wr32(kPromptState, s);
    g::charge(2);
  } else {
    gx::skips(2);  // the two stores
  }
}
void restart_on_credits() {
  g::charge(3);
  if (g::rd32(credit_payment::kCreditAdded) != 0) {
    g::wr32(kStepCounter, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the counter's clear
  }
}
void count_unpaused() {
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kStepCounter, g::rd32(kStepCounter) + 1);
    g::charge(3);
  } else {
    gx::skips(3);  // the count's read, add and store
  }
}

}  // namespace

// One step for state 11: the credit line, called directly. a0 passes
// through untouched. 24 words: the split between the steps is an estimate
// (only the range is given); the state's test takes 2 words more than in
// the machine's step below (the constant 11 and the word's address).
GUEST_ROUTINE(8001DB08, 8001DB64) {
  gx::frame fr(24, 16, gx::charged);
  g::pc(0x8001DB10u);
  restart_on_credits();
  g::pc(0x8001DB20u);
  enter_state(11, 5);
  g::pc(0x8001DB3Cu);
  count_unpaused();
  if (!g::call(credit_payment::kCreditLine, 0x8001DB54u)) return;
  fr.pop();
  g::ret();
}

// One step of the machine for the state in a0 (14 and above, unsigned, is
// taken as 13); the state's routine gets the state in a0 and leaves v0.
// 30 words: the split between the steps is an estimate (only the range is
// given); the table's entry takes 5 (shift, address, read, a0's move). The
// step addresses are placed by these words, from the entry on.
GUEST_ROUTINE(8001DC68, 8001DCDC) {
  gx::frame fr(24, 16, gx::charged);
  g::pc(0x8001DC70u);
  u32 s = g::r(g::A0);
  g::charge(2);
  if (s >= kStateCount) {
    s = kFallbackState;
    g::charge(1);
  } else {
    gx::skips(1);  // the state's clamp
  }
  g::pc(0x8001DC7Cu);
  enter_state(s, 3);
  g::pc(0x8001DC90u);
  restart_on_credits();
  g::pc(0x8001DCA0u);
  count_unpaused();
  g::pc(0x8001DCB8u);
  const u32 routine = g::rd32(kStateTable + 4 * s);
  g::r(g::A0, s);
  g::charge(5);
  g::pc(0x8001DCCCu);
  if (!g::call_ptr(routine)) return;
  fr.pop();
  g::ret();
}
