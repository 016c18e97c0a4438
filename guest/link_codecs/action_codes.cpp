// Action code messages: a new action of an object reaches the other
// cabinet, which writes the action code, a tag of the object's id and
// sequence byte, and the new-action flag into its copy's action record.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

namespace {

// a1 = {selector word, id halfword, sequence byte}. v0 = a0 + 4. `load` is
// what the opcode's load takes (1 for a constant; a table's opcode charges
// its own).
void encode(u32 op, int load) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(op);
  out.h(g::rd16(blk + 4));
  out.b(g::rd8(blk + 6));
  g::charge(10 + load);
  give(out.p);
}
// The opcode of a table-coded encoder: entry (selector - 3) & 1.
u32 table_opcode(u32 table) {
  g::charge(6);
  return g::rd8(table + ((g::rd32(g::r(g::A1)) - 3) & 1));
}

// id, sequence byte; the copy's action record takes the code. v0 = a0 + 3.
// The split between the steps is an estimate: the operands 11 words with
// the opcode's 3, the lookup's move and its pair 3, its answer's test 3, the
// flag's test 4, the walk, the stores 8, the end 3, each with its share of
// the 68 words of the range that no step names; the lookup's call site is
// placed by them, from the routine's `start`.
void take(bool from_opcode, u32 base, u32 start, int range) {
  const action_steps w = hold({.operands = 11 + (from_opcode ? 3 : 0),
                               .lookup = 3,
                               .answer = 3,
                               .flag = 4,
                               .walk = kActionRecordWords,
                               .stores = 8,
                               .end = 3},
                              68);
  const u32 site = start + 4u * u32(w.operands + w.lookup - 2);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3, range)) return give(kInEnd);
  gx::frame fr(32, 24);
  const u32 code = from_opcode ? g::rd8(a0 - 1) - base : 2u;
  reader in{a0};
  const u32 id = in.h(), seq = in.b();
  g::charge(w.operands + w.lookup - 3);  // the operands, the lookup's share
  if (!gx::call_args(kFindObject, site, 1, u32(s32(s16(u16(id)))))) return;
  const s32 i = g::rs(g::V0);
  g::charge(w.answer);
  if (!object_pool::in_pool(i)) {           // an index outside the pool names no object
    gx::skips(w.flag + w.walk + w.stores);  // the flag's test, the walk, the stores
  } else {
    g::charge(w.flag);
    if (!(g::rd32(record(i) + OBJ_STATE_FLAGS) & OBJF_LINK_FED)) {
      gx::skips(w.walk + w.stores);  // the walk, the stores
    } else {
      g::charge(w.walk - kActionRecordWords);  // the walk's share
      if (const u32 r = action_record(i)) {
        g::wr16(r + PART_REQUESTS, 1);
        g::wr32(r + PART_ORDER_TAG, u32(s32(id << 16) >> 8) | seq);
        g::wr32(r + PART_ORDER_CODE, code);
        g::charge(w.stores);
      } else {
        gx::skips(w.stores);  // the stores
      }
    }
  }
  g::r(g::V0, a0 + 3);
  g::charge(w.end);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800AD874, 800AD8B8) { encode(table_opcode(kActionOpcodesA), 0); }
GUEST_ROUTINE(800AD8BC, 800ADA98) { take(true, 0x2D, 0x800AD8BCu, 120); }
GUEST_ROUTINE(800ADA9C, 800ADACC) { encode(0x2F, 1); }
GUEST_ROUTINE(800ADAD0, 800ADCA0) { take(false, 0, 0x800ADAD0u, 117); }
GUEST_ROUTINE(800ADCA4, 800ADCE8) { encode(table_opcode(kActionOpcodesB), 0); }
GUEST_ROUTINE(800ADCEC, 800ADEC8) { take(true, 0x2F, 0x800ADCECu, 120); }
