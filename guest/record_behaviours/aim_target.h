// The aim-target search that the aim per-frame routines share: from the
// watched id at +428 to the pool index of the record to aim at, or -1, -2,
// -3 for no target. Its steps are laid into each caller's layout as one part
// (kAimSearchSteps), and the search runs over the caller's layout.
#pragma once
#include "guest/record_behaviours/record_behaviours.h"
#include "guest/object_pool/part_search.h"

namespace record_behaviours {

// The record of part `wanted` of the linked object: -2 at the chain's end or
// its stop bit, -3 at a record of another kind.
constexpr object_pool::part_search kAimSearch{.kind = 8,
                                              .object = 0,
                                              .object_next = 0,
                                              .owner = 3,
                                              .owner_tested = 0,
                                              .owner_next = 0,
                                              .wrong = 0,
                                              .chain = 3,
                                              .outside_owner = object_pool::OUTSIDE_OWNER_ANSWERS_NONE,
                                              .walk = {.pass_pc = 0,
                                                       .pass = 0,
                                                       .pass_loop = 0,
                                                       .in_pool = 6,
                                                       .in_pool_loop = 0,
                                                       .kind = 0,
                                                       .not_object = 2,
                                                       .wrong = 0,
                                                       .part = 3,
                                                       .next_loop = 4,
                                                       .none = -2,
                                                       .wrong_kind = -3}};

// The search's steps, estimates (no inner address is given): the watched
// record's lookup (the set-up 2, the id's move and the pair), its test, the
// link's read and test, the linked object's lookup (the link's move and the
// pair), the index's test, and the part search, whose points charge its
// words themselves.
constexpr gx::step kAimSearchSteps[] = {
    {.name = "lookup", .words = 5},     {.name = "block_test", .words = 3},
    {.name = "link_test", .words = 3},  {.name = "index", .words = 3},
    {.name = "index_test", .words = 3}, {.name = "search", .fixed = object_pool::search_words(kAimSearch)},
};

// The search over the caller's layout `lay`, which holds kAimSearchSteps.
// False while an unwind passes.
template <class Lay>
[[nodiscard]] bool aim_target(Lay lay, u32 rec, s32* target) {
  *target = -1;
  lay.lead("lookup", 2);
  if (!gx::call_args(kFindBody, lay.site("lookup", 3), 1, u32(s32(g::rds16(rec + PR_AIM_ID))))) return false;
  const u32 block = g::r(g::V0);
  g::pc(lay.at("block_test"));
  lay.run("block_test");
  if (block == 0xFFFFFFFFu) {
    lay.skip("link_test", "search");  // the link, the object and the search
    return true;
  }
  const s16 link = g::rds16(block + in_block(WATCHED_ID));
  lay.run("link_test");
  if (link == -1) {
    lay.skip("index", "search");  // the object and the search
    return true;
  }
  lay.lead("index");
  if (!gx::call_args(kFindObject, lay.site("index", 1), 1, u32(s32(link)))) return false;
  g::pc(lay.at("index_test"));
  const s16 i = s16(g::r(g::V0));
  lay.run("index_test");
  if (!object_pool::in_pool(i)) {  // no linked record: an index outside the pool
    lay.skip("search");
    return true;
  }
  const u32 wanted = g::rd8(block + in_block(WATCHED_PART));
  *target = object_pool::find_part_number(i, s32(wanted), kAimSearch);
  return true;
}

}  // namespace record_behaviours
