// Part action messages: an action started on a part of a multi-part object
// is copied to the other cabinet, which writes the same fields into the
// action record of its copy of the object. The opcode tells the action code.
#include "guest/link_codecs/link_codecs.h"
#include "guest/object_pool/part_search.h"

namespace link_codecs {

u32 action_record(s32 head) {
  const s32 j = object_pool::next_index(record(head));
  g::charge(3);
  // The chain's end, the next object's head and a record of another kind all
  // answer no record.
  static constexpr object_pool::part_walk kWalk{.pass_pc = 0,
                                                .pass = 0,
                                                .pass_loop = 0,
                                                .in_pool = 4,
                                                .in_pool_loop = 0,
                                                .kind = 3,
                                                .not_object = 0,
                                                .wrong = 0,
                                                .part = 2,
                                                .next_loop = 3,
                                                .none = -1,
                                                .wrong_kind = -1};
  static_assert(kActionRecordWords == 3 + 4 + 3 + 2 + 3, "the walk's words");
  const s32 i = object_pool::walk_part_chain(j, object_pool::part_with_routine(), kWalk);
  return i >= 0 ? record(i) : 0;
}

}  // namespace link_codecs

using namespace link_codecs;

namespace {

// The head record of a copy the other cabinet drives, by id: its index, or
// -1 when the id names no object here or this cabinet drives it: the steps
// "lookup" (its 2 words, its call's move and pair), "answer" and "flag".
template <class Lay>
bool remote_head(Lay lay, u32 id, s32* head) {
  *head = -1;
  lay.lead("lookup", 2);
  if (!gx::call_args(kFindObject, lay.site("lookup", 3), 1, u32(s32(s16(u16(id)))))) return false;
  const s32 i = g::rs(g::V0);
  lay.run("answer");
  if (!object_pool::in_pool(i)) {  // no object here: an index outside the pool
    lay.skip("flag");
    return true;
  }
  lay.run("flag");
  if (g::rd32(record(i) + OBJ_STATE_FLAGS) & OBJF_LINK_FED) *head = i;
  return true;
}

template <class Lay>
void done(Lay lay, const gx::frame& fr, u32 v0) {
  g::r(g::V0, v0);
  lay.run("end");
  fr.pop();
  g::ret();
}

// The long message: n = opcode - base; id, c, four values, two bytes.
// v0 = a0 + 17.
// The split between the steps is an estimate: the operands 70 words, the
// lookup 2 and its call's move and pair, its answer's test 3, the flag's
// test 4, the walk, the stores 14, the end 3; the words of the range that
// no step names are shared out over them, and the lookup's call stands
// where they put it.
constexpr gx::step kLongSteps[] = {{.name = "operands", .words = 70},
                                   {.name = "lookup", .words = 2 + 3},
                                   {.name = "answer", .words = 3},
                                   {.name = "flag", .words = 4},
                                   {.name = "walk", .words = kActionRecordWords},
                                   {.name = "stores", .words = 14},
                                   {.name = "end", .words = 3},
                                   {.name = "return", .fixed = 2}};
template <class Lay>
void take_long(Lay lay, u32 base) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 17, 204)) return give(kInEnd);
  gx::frame fr(32, 24);
  const u32 n = g::rd8(a0 - 1) - base;
  reader in{a0};
  const u32 id = in.h(), c = in.b();
  s32 v[4];
  for (s32& x : v) x = in.s24();
  const u32 b1 = in.b(), b2 = in.b();
  lay.run("operands");
  s32 head;
  if (!remote_head(lay, id, &head)) return;
  if (head >= 0) lay.lead("walk");
  const u32 r = head >= 0 ? action_record(head) : 0;
  if (head < 0)
    lay.skip("walk", "stores");
  else if (!r)
    lay.skip("stores");
  if (r) {
    g::wr16(r + PART_REQUESTS, 1);
    g::wr32(r + PART_ORDER_CODE, n);
    g::wr32(r + PART_ORDER_TAG, u32(s32(id << 16) >> 8) | c);
    for (u32 k = 0; k < 4; ++k) g::wr32(r + PART_ORDER_POINT + 4 * k, u32(v[k]));
    g::wr16(r + PART_ORDER_CODE_A, u16(b1));
    g::wr16(r + PART_ORDER_CODE_B, u16(b2));
    lay.run("stores");
  }
  done(lay, fr, a0 + 17);
}

}  // namespace

GUEST_ROUTINE(800ACDA8, 800ACE44) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(g::rd8(kShortOpcodes + g::rd32(blk)));
  out.h(g::rd16(blk + 18));
  for (u32 k = 1; k <= 3; ++k) out.w24(g::rd32(blk + 4 * k));
  out.b(g::rd8(blk + 17));
  g::charge(38);
  give(out.p);
}

// Short message decoder: action code opcode - 0x21, three values and the
// selector's word of the table. v0 = a0 + 12.
// The split between the steps is an estimate: the operands 50 words, the
// lookup 2 and its call's move and pair, its answer's test 3, the flag's
// test 4, the walk, the stores 14 (the selector's test 3 and its entry 0 1
// among them), the end 3; the words of the range that no step names are
// shared out over them, and the lookup's call stands where they put it.
constexpr gx::step kShortSteps[] = {{.name = "operands", .words = 50},
                                    {.name = "lookup", .words = 2 + 3},
                                    {.name = "answer", .words = 3},
                                    {.name = "flag", .words = 4},
                                    {.name = "walk", .words = kActionRecordWords},
                                    {.name = "stores", .words = 14},
                                    {.name = "end", .words = 3},
                                    {.name = "return", .fixed = 2}};
constexpr gx::layout kShortDecoder = gx::lay_out({.first = 0x800ACE48u, .last = 0x800AD110u}, kShortSteps);
GUEST_ROUTINE(800ACE48, 800AD110) {
  constexpr gx::laid<kShortDecoder> lay;
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 12, 179)) return give(kInEnd);
  gx::frame fr(32, 24);
  const u32 n = g::rd8(a0 - 1) - 0x21;
  reader in{a0};
  const u32 id = in.h();
  s32 v[3];
  for (s32& x : v) x = in.s24();
  const u32 s = in.b();
  lay.run("operands");
  s32 head;
  if (!remote_head(lay, id, &head)) return;
  if (head >= 0) lay.lead("walk");
  const u32 r = head >= 0 ? action_record(head) : 0;
  if (head < 0)
    lay.skip("walk", "stores");
  else if (!r)
    lay.skip("stores");
  if (r) {
    g::wr16(r + PART_REQUESTS, 1);
    g::wr32(r + PART_ORDER_CODE, n);
    for (u32 k = 0; k < 3; ++k) g::wr32(r + PART_ORDER_POINT + 4 * k, u32(v[k]));
    const bool listed = s >= 1 && s < kSelectorCount;
    const u32 e = listed ? s : 0;
    g::wr32(r + PART_ORDER_WORD, g::rd32(kRequestRoutines + 4 * e));
    lay.lead("stores", 13);
    gx::step_if(!listed, 1);  // entry 0
  }
  done(lay, fr, a0 + 12);
}

// Long message encoder: a1 = {kind, four values, two bytes, id, c}.
// v0 = a0 + 18. The split between the steps is an estimate: 3 words to the
// kind's test, 5 for the table's opcode, 4 for 0x2D or 0x2E, 50 for the
// operands, 2 to return.
GUEST_ROUTINE(800AD114, 800AD210) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  const s32 k = g::rds32(blk);
  g::charge(3);
  u32 op;
  if (k < 5) {
    op = g::rd8(kLongOpcodes + (u32(k - 2) & 3));
    g::charge(5);
    gx::skips(4);  // the opcode of a kind of 5 or more
  } else {
    op = k == 9 ? 0x2D : 0x2E;
    g::charge(4);
    gx::skips(5);  // the table's opcode
  }
  out.b(op);
  out.h(g::rd16(blk + 24));
  out.b(g::rd8(blk + 26));
  for (u32 j = 1; j <= 4; ++j) out.w24(g::rd32(blk + 4 * j));
  out.b(g::rd8(blk + 21));
  out.b(g::rd8(blk + 23));
  g::charge(50);
  give(out.p);
}

constexpr gx::layout kLongA = gx::lay_out({.first = 0x800AD214u, .last = 0x800AD540u}, kLongSteps);
constexpr gx::layout kLongB = gx::lay_out({.first = 0x800AD544u, .last = 0x800AD870u}, kLongSteps);
GUEST_ROUTINE(800AD214, 800AD540) { take_long(gx::laid<kLongA>(), 0x28); }
GUEST_ROUTINE(800AD544, 800AD870) { take_long(gx::laid<kLongB>(), 0x24); }
