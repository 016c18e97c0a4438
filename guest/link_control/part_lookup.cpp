// The part lookup of multi-part objects: the further records of such an
// object follow its head record in the active list, each with a part slot;
// slot 0 stands for the object itself.
#include "guest/link_control/link_control.h"

namespace link_control {

using object_pool::in_pool;

s32 part_of(s32 i, u32 slot) {
  if (!in_pool(i)) return kNoPart;
  const s32 kind = s16(g::rd16(record(i) + REC_KIND));
  g::charge(4);
  s32 j;
  if (kind == 1) {
    if (slot == 0) return i;
    j = object_pool::next_index(record(i));
  } else if (kind == 2) {
    const s32 first = s16(g::rd16(record(i) + PART_OWNER));
    g::charge(3);
    if (slot == 0) return first < object_pool::kRecords ? first : kNoPart;
    if (first < 0) return kNoPart;
    if (!in_pool(first)) return kNoPart;
    j = object_pool::next_index(record(first));
  } else {
    return kOtherKind;
  }
  for (s32 steps = 0; steps < object_pool::kRecords; ++steps) {
    g::loop(8);
    if (!in_pool(j)) return kNoPart;
    const u32 r = record(j);
    if (g::rd16(r + REC_FLAGS) & 1) return kNoPart;
    const s32 k = s16(g::rd16(r + REC_KIND));
    if (k != 1) {
      if (k != 2) return kOtherKind;
      if (u32(s32(s16(g::rd16(r + PART_NO)))) == slot) return j;
    }
    j = object_pool::next_index(r);
  }
  return kNoPart;
}

}  // namespace link_control
