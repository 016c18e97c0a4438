// The sixteen entries of the attached part-state object: each runs the shared
// routine with its own variant byte and, on a record's first call, clears that
// byte and installs its variant's hit callback in the record.
#include "guest/marked_parts/marked_parts.h"

using namespace marked_parts;

namespace {

// The 23 words' split between the steps is an estimate, and so are the
// steps' addresses: the frame and the byte's address 5, the counter's read
// and test 2, the first call's stores 6, the byte's read 1, the call's pair,
// then the store of the result, s0 and ra back 5 and the return's 2.
void variant_entry(u32 start, u32 k) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, variant_byte(k));
  g::charge(5);
  g::pc(start + 0x14);
  const s16 counter = g::rds16(rec + MARKED_COUNTER);
  g::charge(2);
  if (counter == 0) {
    g::pc(start + 0x1C);
    g::wr16(rec + MARKED_COUNTER, 1);
    g::wr32(rec + OBJ_HIT_TEST, kFirstHitCallback + kHitCallbackStep * k);
    g::wr8(variant_byte(k), 0);
    g::charge(6);
  }
  g::pc(start + 0x34);
  g::r(g::A1, g::rd8(variant_byte(k)));
  g::charge(1);
  if (!g::call(kAttachedObject, start + 0x38)) return;
  g::pc(start + 0x40);
  g::wr8(g::r(g::S0), u8(g::r(g::V0)));
  fr.restore(g::S0, 16);
  g::charge(5);  // start + 0x40 up to the return: the store, s0 and ra back
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FC350, 800FC3A8) { variant_entry(0x800FC350u, 0); }
GUEST_ROUTINE(800FC3AC, 800FC404) { variant_entry(0x800FC3ACu, 1); }
GUEST_ROUTINE(800FC408, 800FC460) { variant_entry(0x800FC408u, 2); }
GUEST_ROUTINE(800FC464, 800FC4BC) { variant_entry(0x800FC464u, 3); }
GUEST_ROUTINE(800FC4C0, 800FC518) { variant_entry(0x800FC4C0u, 4); }
GUEST_ROUTINE(800FC51C, 800FC574) { variant_entry(0x800FC51Cu, 5); }
GUEST_ROUTINE(800FC578, 800FC5D0) { variant_entry(0x800FC578u, 6); }
GUEST_ROUTINE(800FC5D4, 800FC62C) { variant_entry(0x800FC5D4u, 7); }
GUEST_ROUTINE(800FC630, 800FC688) { variant_entry(0x800FC630u, 8); }
GUEST_ROUTINE(800FC68C, 800FC6E4) { variant_entry(0x800FC68Cu, 9); }
GUEST_ROUTINE(800FC6E8, 800FC740) { variant_entry(0x800FC6E8u, 10); }
GUEST_ROUTINE(800FC744, 800FC79C) { variant_entry(0x800FC744u, 11); }
GUEST_ROUTINE(800FC7A0, 800FC7F8) { variant_entry(0x800FC7A0u, 12); }
GUEST_ROUTINE(800FC7FC, 800FC854) { variant_entry(0x800FC7FCu, 13); }
GUEST_ROUTINE(800FC858, 800FC8B0) { variant_entry(0x800FC858u, 14); }
GUEST_ROUTINE(800FC8B4, 800FC90C) { variant_entry(0x800FC8B4u, 15); }
