// Record state stubs: each sets the record's step period, installs its
// target handler in the record's handler word and runs it at once; the two
// pickers install one of a pair of handlers by a random bit instead.
#include "guest/sequence_handlers/sequence_handlers.h"

namespace sequence_handlers {
namespace {

void run_stub(u32 pc, u32 start, u16 period, u32 target) {
  if (pc == start + 32) {
    // Resumed at the call's return address: restore ra and sp, return.
    g::pc(pc);
    g::r(g::RA, g::rd32(g::r(g::SP) + 16));
    g::r(g::SP, g::r(g::SP) + 24);
    gx::exit_stretch(start + 32, start + 44);
    return g::ret();
  }
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::V0, period);
  g::wr16(rec + SEQ_PERIOD, period);
  g::r(g::V0, target);
  g::wr32(rec + REC_HANDLER, target);  // in the call's delay slot: before the target runs
  gx::stretch(start, start + 20);      // the frame, the period and the target's address
  g::pc(start + 24);
  if (!g::call_ptr(target)) return;
  g::pc(start + 32);
  gx::exit_stretch(start + 32, start + 44);  // ra back, the frame closed, the return
  fr.pop();
  g::ret();
}

void run_picker(u32 pc, u32 start, u32 first, u32 second) {
  if (pc == start + 68) {
    // Resumed at the handler call's return address.
    g::pc(pc);
    g::r(g::RA, g::rd32(g::r(g::SP) + 20));
    g::r(g::S0, g::rd32(g::r(g::SP) + 16));
    g::r(g::SP, g::r(g::SP) + 24);
    g::charge(3);
    return g::ret();
  }
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::charge(3);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  if (!g::call(kRandomByte, start + 12)) return;
  g::pc(start + 20);
  const bool bit = (g::r(g::V0) & 4u) != 0;
  const u32 h = bit ? first : second;
  g::r(g::V0, h);
  g::wr32(g::r(g::S0) + REC_HANDLER, h);
  g::charge(bit ? 7 : 6);
  // The other handler's words: +48 to +56 after the set bit's branch to the
  // call, +32 to +44 when the clear bit's branch passes them.
  if (bit)
    gx::skips(start + 48, start + 56);
  else
    gx::skips(start + 32, start + 44);
  g::r(g::A0, g::r(g::S0));
  g::pc(start + 60);
  if (!g::call_ptr(h)) return;
  g::pc(start + 68);
  fr.restore(g::S0, 16);
  g::charge(3);  // the return itself is charged with the call
  fr.pop();
  g::ret();
}

}  // namespace
}  // namespace sequence_handlers

using namespace sequence_handlers;

// Pickers: a0 = record.
GUEST_ROUTINE(80088180, 800881D4, 0x800881C4u) { run_picker(pc, 0x80088180u, kViewSequence, kFixedSequence); }
GUEST_ROUTINE(80089A70, 80089AC4, 0x80089AB4u) { run_picker(pc, 0x80089A70u, kDriftSequence, kDriftFixedSequence); }

// Stubs: a0 = record; each may be resumed at its call's return address.
#define STATE_STUB(start, last, period, target) \
  GUEST_ROUTINE(start, last, 0x##start##u + 32) { run_stub(pc, 0x##start##u, period, target); }

STATE_STUB(800881D8, 80088204, 1, kViewSequence)
STATE_STUB(80088208, 80088234, 2, kViewSequence)
STATE_STUB(80088238, 80088264, 3, kViewSequence)
STATE_STUB(80088268, 80088294, 4, kViewSequence)
STATE_STUB(80088298, 800882C4, 5, kViewSequence)
STATE_STUB(800882C8, 800882F4, 6, kViewSequence)
STATE_STUB(800882F8, 80088324, 7, kViewSequence)
STATE_STUB(80088328, 80088354, 8, kViewSequence)
STATE_STUB(80088358, 80088384, 9, kViewSequence)
STATE_STUB(80088388, 800883B4, 1, kFixedSequence)
STATE_STUB(800883B8, 800883E4, 2, kFixedSequence)
STATE_STUB(800883E8, 80088414, 3, kFixedSequence)
STATE_STUB(80088418, 80088444, 4, kFixedSequence)
STATE_STUB(80088448, 80088474, 5, kFixedSequence)
STATE_STUB(80088478, 800884A4, 6, kFixedSequence)
STATE_STUB(800884A8, 800884D4, 7, kFixedSequence)
STATE_STUB(800884D8, 80088504, 8, kFixedSequence)
STATE_STUB(80088508, 80088534, 9, kFixedSequence)
STATE_STUB(80088538, 80088564, 1, kPicker)
STATE_STUB(80088568, 80088594, 2, kPicker)
STATE_STUB(80088598, 800885C4, 3, kPicker)
STATE_STUB(800885C8, 800885F4, 4, kPicker)
STATE_STUB(800885F8, 80088624, 5, kPicker)
STATE_STUB(80088628, 80088654, 6, kPicker)
STATE_STUB(80088658, 80088684, 7, kPicker)
STATE_STUB(80088688, 800886B4, 8, kPicker)
STATE_STUB(800886B8, 800886E4, 9, kPicker)
STATE_STUB(80089AC8, 80089AF4, 1, kDriftSequence)
STATE_STUB(80089AF8, 80089B24, 2, kDriftSequence)
STATE_STUB(80089B28, 80089B54, 3, kDriftSequence)
STATE_STUB(80089B58, 80089B84, 1, kDriftFixedSequence)
STATE_STUB(80089B88, 80089BB4, 2, kDriftFixedSequence)
STATE_STUB(80089BB8, 80089BE4, 3, kDriftFixedSequence)
STATE_STUB(80089BE8, 80089C14, 1, kDriftPicker)
STATE_STUB(80089C18, 80089C44, 2, kDriftPicker)
STATE_STUB(80089C48, 80089C74, 3, kDriftPicker)
