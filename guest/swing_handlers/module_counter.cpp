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

void count(u32 base) {
  g::pc(base);
  u16 c = u16(g::rd16(kCounter) + 1);
  g::wr16(kCounter, c);
  if (c & 0x8000u) {
    c = 0;
    g::wr16(kCounter, 0);
  }
  if (s16(c) >= 30000) g::wr16(kCounter, 30000);
  g::charge(10);
}

}  // namespace

// Counts, then the effect update of the record in a0.
GUEST_ROUTINE(800D4CE8, 800D4D34) {
  gx::frame fr(24, 16);
  count(0x800D4CF0u);
  if (!g::call(kEffectUpdate, 0x800D4D24u)) return;  // the effect's update, a0 unchanged
  fr.pop();
  g::ret();
}

// Counts; v0 = 1.
GUEST_ROUTINE(800D4D38, 800D4D70) {
  count(0x800D4D38u);
  g::r(g::V0, 1);
  g::charge(1);
  g::ret();
}

// A counting object's handler, a0 = the pool record.
GUEST_ROUTINE(800D4D74, 800D4DC4) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  g::pc(0x800D4D80u);
  g::charge(4);
  if (g::rds16(rec + SWINGER_FIRST_RUN) == 0) {
    g::wr16(rec + SWINGER_FIRST_RUN, 1);
    g::wr16(kCounter, 0);
    g::charge(3);
  }
  if (!gx::call1(kObjectStep, 0x800D4D9Cu, rec)) return;  // the object's large routine
  g::charge(4);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) == 0) g::wr16(rec + OBJ_COUNT16, g::rd16(kCounter));
  fr.pop();
  g::ret();
}
