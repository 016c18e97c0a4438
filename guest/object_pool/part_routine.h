// A part record's own routine (PART_ROUTINE), called once per request: the
// step that the part routines of many topics make after the part's pose and
// draw, written once with each routine's pcs and charges.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/required_field.h"

namespace object_pool {

// The step: PART_REQUESTS is read (at `read_pc`) and `test_charge` charged;
// without PARTREQ_ROUTINE `idle_charge` more (words that only this way runs)
// and the step ends. Else the bit is cleared (the other bits stored as they
// were read), PART_ROUTINE is read and `taken_charge` charged; a routine word
// other than 0 is called with a0 = the part, `call_charge` charged before the
// call and the call made at `call_pc`, with the word ANDed with
// `address_mask` (the routines that drop bit 0 of the word pass ~1). A pc of
// 0 leaves kq_pc as it stands. Each way declares the step's words it leaves
// out: the request's clear and the call (its moves and its jal pair), the
// call, or the words without a request.
// With `v0_copies`, v0 holds the request halfword and then the routine word
// as the code reads them.
struct part_routine_step {
  gx::required<u32> read_pc;
  gx::required<int> test_charge, idle_charge, taken_charge, call_charge;
  gx::required<u32> call_pc;
  gx::required<u32> address_mask;
  gx::required<bool> v0_copies;
};
enum part_routine_flow { ROUTINE_UNWIND, ROUTINE_IDLE, ROUTINE_SERVED };

// ROUTINE_IDLE when no request was pending, ROUTINE_SERVED when one was taken
// (called or not), ROUTINE_UNWIND while an unwind passes.
[[nodiscard]] inline part_routine_flow part_routine(u32 part, const part_routine_step& s) {
  if (s.read_pc) g::pc(s.read_pc);
  const u16 req = g::rd16(part + PART_REQUESTS);
  if (s.v0_copies) g::r(g::V0, req);
  g::charge(s.test_charge);
  if (!(req & PARTREQ_ROUTINE)) {
    g::charge(s.idle_charge);
    gx::skips(s.taken_charge + s.call_charge + 2);  // the request's clear and the call
    return ROUTINE_IDLE;
  }
  gx::skips(s.idle_charge);  // the way without a request
  g::wr16(part + PART_REQUESTS, u16(req & ~PARTREQ_ROUTINE));
  const u32 routine = g::rd32(part + PART_ROUTINE);
  if (s.v0_copies) g::r(g::V0, routine);
  g::charge(s.taken_charge);
  if (routine != 0) {
    g::r(g::A0, part);
    g::charge(s.call_charge);
    if (s.call_pc) g::pc(s.call_pc);
    if (!g::call_ptr(routine & s.address_mask)) return ROUTINE_UNWIND;
  } else {
    gx::skips(s.call_charge + 2);  // the call
  }
  return ROUTINE_SERVED;
}

}  // namespace object_pool
