// Model-sequence spawners: each sets its mark bit in the module state word
// (taking one sub-model out of the attached object's drawing) and starts a
// record that plays a fixed model sequence at the caller's point.
#include "guest/swing_handlers/swing_handlers.h"

using namespace swing_handlers;

namespace {

// The split between the steps is an estimate: 4 for the frame's words, 12
// for the mark, 3 for the index's test, 31 for the record's fields, 2 for
// v0 and the frame's other words charged with the return; and so are the
// two calls' sites, each just past the words charged before it.
void spawn_sequence(u32 base, u32 mark) {
  gx::frame fr(32, 24);
  g::charge(4);
  const u32 point = g::r(g::A0);
  const u32 w = g::rd32(kGameState);
  const u32 f = ((w >> 20) & 0xFu) | mark;
  g::wr32(kGameState, (w & 0xFF0FFFFFu) | (f << 20));
  g::charge(12);
  if (!g::call(object_pool::kAlloc, base + 0x40u)) return;  // one free pool record
  const s32 index = s32(g::r(g::V0));
  g::charge(3);
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 rec = object_pool::record(index);
    g::wr16(rec + object_pool::REC_INDEX, u16(index));
    g::wr16(rec + object_pool::REC_FLAGS, object_pool::RECF_DEFERRED);
    g::wr16(rec + object_pool::REC_KIND, object_pool::KIND_TYPED);
    for (u32 o = 14; o <= 20; o += 2) g::wr16(rec + o, 0);
    g::wr32(rec + object_pool::REC_HANDLER, kSequenceDraw);
    g::wr16(rec + SEQ_FRAME, 0);
    g::wr32(rec + SEQ_TABLE, kSequenceList);
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + SEQ_POS + 4 * i, g::rd32(point + 4 * i));
    g::charge(31);
    if (!gx::call4(prog::kAngleMatrix, base + 0xE0u, 0, 0, 0xFFFFC000u, rec + SEQ_MATRIX)) return;
  } else {
    gx::skips(31 + 4 + 2);  // the record's fields and the matrix's call
  }
  g::r(g::V0, 1);
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D41AC, 800D42A0) { spawn_sequence(0x800D41ACu, 1); }
GUEST_ROUTINE(800D42A4, 800D4398) { spawn_sequence(0x800D42A4u, 2); }
GUEST_ROUTINE(800D439C, 800D4490) { spawn_sequence(0x800D439Cu, 4); }
GUEST_ROUTINE(800D4494, 800D4588) { spawn_sequence(0x800D4494u, 8); }
