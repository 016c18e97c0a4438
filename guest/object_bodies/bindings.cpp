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

// The shares of a binder's words that no step names held by the binding's
// steps (see each binder).
struct resolve_shares {
  int test, none, search, answer;
};

// Resolves OBJ_PARENT_PART from OBJ_PARENT_INDEX and the part number p:
// the index's test 4 words, -1's store 2 or the search and its answer's
// store 1, each with its share.
void resolve(u32 b, s32 p, const resolve_shares& sh) {
  const s32 i = g::rds16(b + in_block(OBJ_PARENT_INDEX));
  const int none = 2 + sh.none, search = object_pool::search_words(kSearch) + sh.search, answer = 1 + sh.answer;
  g::charge(4 + sh.test);
  if (!object_pool::in_pool(i)) {  // no object: an index outside the pool
    g::wr16(b + in_block(OBJ_PARENT_PART), 0xFFFF);
    g::charge(none);
    gx::skips(search + answer);  // the search and its answer's store
    return;
  }
  gx::skips(none);  // -1's store
  g::charge(sh.search);
  g::wr16(b + in_block(OBJ_PARENT_PART), u16(object_pool::find_part_number(i, p, kSearch)));
  g::charge(answer);
}

}  // namespace

// Binds by the other object's id, found through the id lookup.
// The split between the steps is an estimate: the frame's four words and
// the id's store 6, the lookup's move and pair 3, the index's and number's
// stores 3, the binding (its test 4, -1's store 2, the search 20 and its
// answer's store 1), the result 2 and the frame's three reloads. Each holds
// its share of the 57 words of the range that no step names, in proportion
// to its words: 8, 4, 4, the binding's 5, 3, 26 and 1, and 6. The lookup's site is placed by
// these words.
GUEST_ROUTINE(800B5138, 800B52D0) {
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  const u32 d = g::r(g::A1), p = g::r(g::A2);
  g::wr16(b + in_block(OBJ_PARENT_ID), u16(d));
  g::charge(6 + 8 + 4);  // the frame and the id's store, the lookup's share
  g::r(g::S0, b);
  g::r(g::S1, p);
  if (!gx::call1(kFindObject, 0x800B5138u + 4 * (18 + 1), u32(s32(s16(d))))) return;  // pool index of the id, or -1
  g::wr16(b + in_block(OBJ_PARENT_INDEX), u16(g::r(g::V0)));
  g::wr16(b + in_block(OBJ_PARENT_PART_NO), u16(p));
  g::charge(3 + 4);
  resolve(b, s16(p), {.test = 5, .none = 3, .search = 26, .answer = 1});
  g::r(g::V0, u32(s32(g::rds16(b + in_block(OBJ_PARENT_INDEX)))));
  g::charge(2 + 3 + 6);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

// Binds by the other object's pool index; the id is read from its record.
// The split between the steps is an estimate: the index's store 4, the
// index's test 2, the id's read 3 or -1's 1, the id's and number's stores
// 2, the binding (as above), the result 2. Each holds its share of the 64
// words of the range that no step names, in proportion to its words: 6, 3,
// 5 or 2, 3, the binding's 6, 3, 31 and 2, and 3.
GUEST_ROUTINE(800B52D4, 800B547C) {
  const u32 b = g::r(g::A0);
  const u32 n = g::r(g::A1), p = g::r(g::A2);
  g::pc(0x800B52D8u);
  g::wr16(b + in_block(OBJ_PARENT_INDEX), u16(n));
  constexpr int kRead = 3 + 5, kNone = 1 + 2;  // the id's read, -1's
  g::charge(4 + 6 + 2 + 3);
  if (!object_pool::in_pool(s16(n))) {
    g::wr16(b + in_block(OBJ_PARENT_ID), 0xFFFF);  // no object
    g::charge(kNone);
    gx::skips(kRead);  // the id's read
  } else {
    g::wr16(b + in_block(OBJ_PARENT_ID), g::rd16(rec(s16(n)) + REC_ID));
    g::charge(kRead);
    gx::skips(kNone);  // -1
  }
  g::wr16(b + in_block(OBJ_PARENT_PART_NO), u16(p));
  g::charge(2 + 3);
  resolve(b, s16(p), {.test = 6, .none = 3, .search = 31, .answer = 2});
  g::r(g::V0, u32(s32(g::rds16(b + in_block(OBJ_PARENT_INDEX)))));
  g::charge(2 + 3);
  g::ret();
}
