// The search of the object pool's active list for a part record by its tag,
// which the models drawn between found records run inline for each of
// their three ids.
#include "guest/stretched_draws/stretched_draws.h"
#include "guest/object_pool/object_pool.h"

namespace stretched_draws {

using object_pool::in_pool;

s32 find_by_id(s32 id, s32 start) {
  using object_pool::record;
  if (!in_pool(start)) return -3;
  const u32 t = record(start);
  const s32 kind = g::rds16(t + object_pool::REC_KIND);
  s32 j;
  g::charge(6);
  if (kind == object_pool::KIND_OBJECT) {
    if (id == 0) return start;
    j = object_pool::next_index(t);
  } else if (kind == object_pool::KIND_PART) {
    const s32 o = g::rds16(t + PART_OWNER);
    g::charge(2);
    if (id == 0) return o;
    if (!in_pool(o)) return -2;
    j = object_pool::next_index(record(o));
  } else {
    return -3;
  }
  for (;;) {
    if (!in_pool(j)) return -2;
    const u32 r = record(j);
    // Flag bit 0 on a record ends this walk.
    if (g::rd16(r + object_pool::REC_FLAGS) & object_pool::RECF_FINDABLE) return -2;
    const s32 k = g::rds16(r + object_pool::REC_KIND);
    if (k != object_pool::KIND_OBJECT) {
      if (k != object_pool::KIND_PART) return -3;
      if (g::rds16(r + PART_NO) == id) return j;
    }
    j = object_pool::next_index(r);
    g::loop(14);
  }
}

}  // namespace stretched_draws
