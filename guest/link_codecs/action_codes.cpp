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
// The split between the steps is an estimate: the operands 11 words (14
// with the opcode's 3), the lookup's move and its pair 3, its answer's test
// 3, the flag's test 4, the walk, the stores 8, the end 3; the words of the
// range that no step names are shared out over them, and the lookup's call
// stands where they put it.
template <int Operands>
constexpr gx::step kTakeSteps[] = {{.name = "operands", .words = Operands},
                                   {.name = "lookup", .words = 3},
                                   {.name = "answer", .words = 3},
                                   {.name = "flag", .words = 4},
                                   {.name = "walk", .words = kActionRecordWords},
                                   {.name = "stores", .words = 8},
                                   {.name = "end", .words = 3},
                                   {.name = "return", .fixed = 2}};
template <class Lay>
void take(Lay lay, bool from_opcode, u32 base, int range) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3, range)) return give(kInEnd);
  gx::frame fr(32, 24);
  const u32 code = from_opcode ? g::rd8(a0 - 1) - base : 2u;
  reader in{a0};
  const u32 id = in.h(), seq = in.b();
  lay.run("operands");
  lay.lead("lookup");
  if (!gx::call_args(kFindObject, lay.site("lookup", 1), 1, u32(s32(s16(u16(id)))))) return;
  const s32 i = g::rs(g::V0);
  lay.run("answer");
  if (!object_pool::in_pool(i)) {  // an index outside the pool names no object
    lay.skip("flag", "stores");
  } else {
    lay.run("flag");
    if (!(g::rd32(record(i) + OBJ_STATE_FLAGS) & OBJF_LINK_FED)) {
      lay.skip("walk", "stores");
    } else {
      lay.lead("walk");
      if (const u32 r = action_record(i)) {
        g::wr16(r + PART_REQUESTS, 1);
        g::wr32(r + PART_ORDER_TAG, u32(s32(id << 16) >> 8) | seq);
        g::wr32(r + PART_ORDER_CODE, code);
        lay.run("stores");
      } else {
        lay.skip("stores");
      }
    }
  }
  g::r(g::V0, a0 + 3);
  lay.run("end");
  fr.pop();
  g::ret();
}

constexpr gx::layout kTakeA = gx::lay_out({.first = 0x800AD8BCu, .last = 0x800ADA98u}, kTakeSteps<11 + 3>);
constexpr gx::layout kTakeConstant = gx::lay_out({.first = 0x800ADAD0u, .last = 0x800ADCA0u}, kTakeSteps<11>);
constexpr gx::layout kTakeB = gx::lay_out({.first = 0x800ADCECu, .last = 0x800ADEC8u}, kTakeSteps<11 + 3>);

}  // namespace

GUEST_ROUTINE(800AD874, 800AD8B8) { encode(table_opcode(kActionOpcodesA), 0); }
GUEST_ROUTINE(800AD8BC, 800ADA98) { take(gx::laid<kTakeA>(), true, 0x2D, 120); }
GUEST_ROUTINE(800ADA9C, 800ADACC) { encode(0x2F, 1); }
GUEST_ROUTINE(800ADAD0, 800ADCA0) { take(gx::laid<kTakeConstant>(), false, 0, 117); }
GUEST_ROUTINE(800ADCA4, 800ADCE8) { encode(table_opcode(kActionOpcodesB), 0); }
GUEST_ROUTINE(800ADCEC, 800ADEC8) { take(gx::laid<kTakeB>(), true, 0x2F, 120); }
