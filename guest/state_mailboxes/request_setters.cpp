// Setters that script data calls on a record's request halfword +108: put
// a 15-bit value in bits 0-14, or clear or set the flag in bit 15. Each
// answers 1.
#include "guest/state_mailboxes/state_mailboxes.h"

using namespace state_mailboxes;

// a1 = the value: bits 0-14 replaced, the flag kept; a1 keeps a1 AND 0x7FFF.
GUEST_ROUTINE(800F1240, 800F1258) {
  g::pc(0x800F1240u);
  const u32 rec = g::r(g::A0);
  const u32 v = g::r(g::A1) & kRequestValue;
  const u32 old = g::rd16(rec + PART_REQUESTS);
  g::r(g::A1, v);
  g::wr16(rec + PART_REQUESTS, u16((old & kRequestFlag) | v));
  g::r(g::V0, 1);
  g::charge(5);
  g::pc(0x800F1254u);
  g::ret();
}

// The flag cleared, the value kept.
GUEST_ROUTINE(800F125C, 800F126C) {
  g::pc(0x800F125Cu);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + PART_REQUESTS, u16(g::rd16(rec + PART_REQUESTS) & kRequestValue));
  g::r(g::V0, 1);
  g::charge(3);
  g::pc(0x800F1268u);
  g::ret();
}

// The flag set, the value kept.
GUEST_ROUTINE(800F1270, 800F1280) {
  g::pc(0x800F1270u);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + PART_REQUESTS, u16(g::rd16(rec + PART_REQUESTS) | kRequestFlag));
  g::r(g::V0, 1);
  g::charge(3);
  g::pc(0x800F127Cu);
  g::ret();
}
