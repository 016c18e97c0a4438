// The search of the object pool's active list for a part record by its tag,
// which the models drawn between found records run inline for each of
// their three ids: the part chain's search by number (the stop bit, bit 0
// of a record's flags, ends it).
#include "guest/stretched_draws/stretched_draws.h"
#include "guest/object_pool/part_search.h"

namespace stretched_draws {

namespace {

constexpr object_pool::part_search kSearch{.kind = 6,
                                           .object = 0,
                                           .object_next = 0,
                                           .owner = 2,
                                           .owner_tested = 0,
                                           .owner_next = 0,
                                           .wrong = 0,
                                           .chain = 0,
                                           .outside_owner = object_pool::OUTSIDE_OWNER_ANSWERS_NONE,
                                           .walk = {.pass_pc = 0,
                                                    .pass = 0,
                                                    .pass_loop = 0,
                                                    .in_pool = 0,
                                                    .in_pool_loop = 0,
                                                    .kind = 0,
                                                    .not_object = 0,
                                                    .wrong = 0,
                                                    .part = 0,
                                                    .next_loop = 14,
                                                    .none = -2,
                                                    .wrong_kind = -3}};

}  // namespace

int find_by_id_words() { return object_pool::search_words(kSearch); }

s32 find_by_id(s32 id, s32 start) {
  if (!object_pool::in_pool(start)) {
    gx::skips(object_pool::search_words(kSearch));  // the search
    return -3;
  }
  return object_pool::find_part_number(start, id, kSearch);
}

}  // namespace stretched_draws
