// Binds an object to one record of another object: that object's first
// record or one numbered part of its group, found by walking the active list
// from the object's record. The outcome (a record index, or -1, -2, -3) is
// kept in the body's binding fields.
#include "guest/object_bodies/object_bodies.h"
#include "guest/object_pool/part_search.h"

using namespace object_bodies;

namespace {

u32 rec(s32 i) { return object_pool::record(i); }

// The part chain's search: -2 at the chain's end or its stop bit, -3 at a
// record of another kind. A part record's group index outside the pool
// names no record: the scan starts at the list's end and gives -2.
constexpr object_pool::part_search kSearch{.kind = 0,
                                           .object = 4,
                                           .object_next = 0,
                                           .owner = 6,
                                           .owner_tested = 0,
                                           .owner_next = 0,
                                           .wrong = 4,
                                           .chain = 0,
                                           .outside_owner = object_pool::OUTSIDE_OWNER_WALKS_FROM_NONE,
                                           .walk = {.pass_pc = 0,
                                                    .pass = 0,
                                                    .pass_loop = 6,
                                                    .in_pool = 0,
                                                    .in_pool_loop = 0,
                                                    .kind = 0,
                                                    .not_object = 0,
                                                    .wrong = 0,
                                                    .part = 0,
                                                    .next_loop = 0,
                                                    .none = -2,
                                                    .wrong_kind = -3}};

// Resolves OBJ_PARENT_PART from OBJ_PARENT_INDEX and the part number p:
// the index's test 4 words, -1's store 2 or the search 20 and its answer's
// store 1, steps of the binder's layout `L`.
template <const gx::layout& L>
void resolve(u32 b, s32 p) {
  constexpr gx::laid<L> lay;
  const s32 i = g::rds16(b + in_block(OBJ_PARENT_INDEX));
  lay.run("test");
  if (!object_pool::in_pool(i)) {  // no object: an index outside the pool
    g::wr16(b + in_block(OBJ_PARENT_PART), 0xFFFF);
    lay.run("none");
    lay.skip("search", "answer");  // the search and its answer's store
    return;
  }
  lay.skip("none");  // -1's store
  lay.lead("search");
  g::wr16(b + in_block(OBJ_PARENT_PART), u16(object_pool::find_part_number(i, p, kSearch)));
  lay.run("answer");
}

}  // namespace

// Binds by the other object's id, found through the id lookup.
// The split between the steps is an estimate: the frame's four words and
// the id's store 6, the lookup's move and pair 3, the index's and number's
// stores 3, the binding (as above), the result 2 and the frame's three
// reloads, and the return's pair. The words of the range that no step names
// are shared out over the steps but the return in proportion to their
// words. The lookup's site is placed by these words.
constexpr gx::step kByIdSteps[] = {
    {.name = "frame", .words = 6},  {.name = "lookup", .words = 1 + 2}, {.name = "stores", .words = 3},
    {.name = "test", .words = 4},   {.name = "none", .words = 2},       {.name = "search", .words = 20},
    {.name = "answer", .words = 1}, {.name = "tail", .words = 2 + 3},   {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kById = gx::lay_out({.first = 0x800B5138u, .last = 0x800B52D0u}, kByIdSteps);
GUEST_ROUTINE(800B5138, 800B52D0) {
  constexpr gx::laid<kById> lay;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  const u32 d = g::r(g::A1), p = g::r(g::A2);
  g::wr16(b + in_block(OBJ_PARENT_ID), u16(d));
  lay.run("frame");
  lay.lead("lookup");
  g::r(g::S0, b);
  g::r(g::S1, p);
  if (!gx::call1(kFindObject, lay.site("lookup", 1), u32(s32(s16(d))))) return;  // pool index of the id, or -1
  g::wr16(b + in_block(OBJ_PARENT_INDEX), u16(g::r(g::V0)));
  g::wr16(b + in_block(OBJ_PARENT_PART_NO), u16(p));
  lay.run("stores");
  resolve<kById>(b, s16(p));
  g::r(g::V0, u32(s32(g::rds16(b + in_block(OBJ_PARENT_INDEX)))));
  lay.run("tail");
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

// Binds by the other object's pool index; the id is read from its record.
// The split between the steps is an estimate: the index's store 4, the
// index's test 2, the id's read 3 or -1's 1, the id's and number's stores
// 2, the binding (as above), the result 2 and the return's pair. The words
// of the range that no step names are shared out over the steps but the
// return in proportion to their words.
constexpr gx::step kByIndexSteps[] = {
    {.name = "index_store", .words = 4}, {.name = "index_test", .words = 2},  {.name = "id_read", .words = 3},
    {.name = "id_none", .words = 1},     {.name = "stores", .words = 2},      {.name = "test", .words = 4},
    {.name = "none", .words = 2},        {.name = "search", .words = 20},     {.name = "answer", .words = 1},
    {.name = "result", .words = 2},      {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kByIndex = gx::lay_out({.first = 0x800B52D4u, .last = 0x800B547Cu}, kByIndexSteps);
GUEST_ROUTINE(800B52D4, 800B547C) {
  constexpr gx::laid<kByIndex> lay;
  const u32 b = g::r(g::A0);
  const u32 n = g::r(g::A1), p = g::r(g::A2);
  g::pc(0x800B52D8u);
  g::wr16(b + in_block(OBJ_PARENT_INDEX), u16(n));
  lay.run("index_store");
  lay.run("index_test");
  if (!object_pool::in_pool(s16(n))) {
    g::wr16(b + in_block(OBJ_PARENT_ID), 0xFFFF);  // no object
    lay.run("id_none");
    lay.skip("id_read");  // the id's read
  } else {
    g::wr16(b + in_block(OBJ_PARENT_ID), g::rd16(rec(s16(n)) + REC_ID));
    lay.run("id_read");
    lay.skip("id_none");  // -1
  }
  g::wr16(b + in_block(OBJ_PARENT_PART_NO), u16(p));
  lay.run("stores");
  resolve<kByIndex>(b, s16(p));
  g::r(g::V0, u32(s32(g::rds16(b + in_block(OBJ_PARENT_INDEX)))));
  lay.run("result");
  g::ret();
}
