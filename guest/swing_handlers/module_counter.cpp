// The module's counter: counted up by two routines (held at 30,000), reset
// when a counting object starts and copied into its record after each of
// its updates.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/program_addresses.h"

using namespace swing_handlers;

namespace {

constexpr u32 kCounter = 0x802CECCAu;  // u16
constexpr u32 kEffectUpdate = 0x8007A05Cu;
using prog::kObjectStep;

void count() {
  // The split between the steps is an estimate: 4 for the count and its
  // store, 2 for the sign's test, 1 for the reset, 3 for the bound's test,
  // 2 for the clamp.
  u16 c = u16(g::rd16(kCounter) + 1);
  g::wr16(kCounter, c);
  g::charge(4 + 2);
  if (c & 0x8000u) {
    c = 0;
    g::wr16(kCounter, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the reset
  }
  g::charge(3);
  if (s16(c) >= 30000) {
    g::wr16(kCounter, 30000);
    g::charge(2);
  } else {
    gx::skips(2);  // the clamp
  }
}

}  // namespace

// Counts, then the effect update of the record in a0.
GUEST_ROUTINE(800D4CE8, 800D4D34) {
  gx::frame fr(24, 16);
  g::charge(4);  // the frame's words: sp down and up, ra kept and back
  count();
  if (!g::call(kEffectUpdate, 0x800D4D24u)) return;  // the effect's update, a0 unchanged
  fr.pop();
  g::ret();
}

// Counts; v0 = 1.
GUEST_ROUTINE(800D4D38, 800D4D70) {
  count();
  g::r(g::V0, 1);
  g::charge(1);
  g::ret();
}

// A counting object's handler, a0 = the pool record.
GUEST_ROUTINE(800D4D74, 800D4DC4) {
  // The split between the steps is an estimate: 5 for the frame's first
  // words and the first run's test, 3 for its stores, 4 for the flag's
  // test, 2 for the copy, 2 for the frame's last words, 2 to return.
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  g::charge(5);
  if (g::rds16(rec + SWINGER_FIRST_RUN) == 0) {
    g::wr16(rec + SWINGER_FIRST_RUN, 1);
    g::wr16(kCounter, 0);
    g::charge(3);
  } else {
    gx::skips(3);  // the first run's stores
  }
  if (!gx::call1(kObjectStep, 0x800D4D98u, rec)) return;  // the object's large routine
  g::charge(4);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) == 0) {
    g::wr16(rec + OBJ_COUNT16, g::rd16(kCounter));
    g::charge(2);
  } else {
    gx::skips(2);  // the copy
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
