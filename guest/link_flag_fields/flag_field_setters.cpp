// Four setters of the two 2-bit fields at the top of the shared flag word
// (bits 31-30 and 29-28), each setting its field to 3 or clearing it to 0 as
// a whole; the flag block travels to the other cabinet in link message 0x52.
#include "guest/gx.h"
#include "guest/swing_handlers/swing_handlers.h"

namespace {

// One setter: its range (it runs straight through), whether it ORs the masks
// in or ANDs them, and the two masks in that order.
struct setter {
  u32 first, last;
  bool set;
  u32 m1, m2;
};

// One read-modify-write of the flag word with the setter's two masks: the
// address, the load, the masks, and the return with the store in its delay
// slot. No tick point lies between the load and the store.
void rewrite(const setter& s) {
  const u32 w = swing_handlers::kGameState;
  g::r(g::A0, w);
  u32 v = g::rd32(w);
  v = s.set ? (v | s.m1) : (v & s.m1);
  v = s.set ? (v | s.m2) : (v & s.m2);
  g::r(g::V1, s.m2);
  g::r(g::V0, v);
  g::wr32(w, v);
  gx::exit_stretch(s.first, s.last);  // the whole range, straight through
  g::ret();
}

}  // namespace

// Both bits 31-30 on.
GUEST_ROUTINE(800DD788, 800DD7A8) {
  rewrite({.first = 0x800DD788u, .last = 0x800DD7A8u, .set = true, .m1 = 0x80000000u, .m2 = 0x40000000u});
}

// Both bits 31-30 off.
GUEST_ROUTINE(800DD7AC, 800DD7D4) {
  rewrite({.first = 0x800DD7ACu, .last = 0x800DD7D4u, .set = false, .m1 = 0x7FFFFFFFu, .m2 = 0xBFFFFFFFu});
}

// Both bits 29-28 on.
GUEST_ROUTINE(800DD7D8, 800DD7F8) {
  rewrite({.first = 0x800DD7D8u, .last = 0x800DD7F8u, .set = true, .m1 = 0x20000000u, .m2 = 0x10000000u});
}

// Both bits 29-28 off.
GUEST_ROUTINE(800DD7FC, 800DD824) {
  rewrite({.first = 0x800DD7FCu, .last = 0x800DD824u, .set = false, .m1 = 0xDFFFFFFFu, .m2 = 0xEFFFFFFFu});
}
