// The flag merge that every part record makes on each call: it keeps its own
// flag bits and takes every other bit, the release mark included, from the
// two records it hangs on (its root or owner, and its parent), so a part is
// released together with either of them; and the reading of those two
// records' indices, with the entry steps that lead to the merge.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/required_field.h"

namespace object_pool {

constexpr u16 PART_OWN_FLAGS = 0x4007;    // bits 0-2 and 14: the part's own
constexpr u16 PART_TAKEN_FLAGS = 0xBFF8;  // bits 3-13 and 15: the OR of the two records' bits

// Whether the part's kept bits are stored before the two records' flags are
// read (a part that names itself then adds only its kept bits), or the
// merged value is stored once after all three reads.
enum flags_order { KEPT_STORED_FIRST, STORED_ONCE };

// How one routine merges: the order of its stores, and the bits it keeps
// (PART_OWN_FLAGS for most part routines; the track-driven ones keep
// 0x4001, so their bits 1 and 2 end cleared).
struct flag_merge {
  gx::required<flags_order> order;
  gx::required<u16> own;
};

// part +8 := (part +8 AND own) OR ((a +8 OR b +8) AND 0xBFF8), the store(s)
// in the routine's order; the merged flags. No charge: each routine charges
// its own instructions.
inline u16 merge_part_flags(u32 part, u32 a, u32 b, const flag_merge& m) {
  const u16 kept = u16(g::rd16(part + REC_FLAGS) & m.own);
  if (m.order == KEPT_STORED_FIRST) g::wr16(part + REC_FLAGS, kept);
  const u16 merged = u16(kept | ((g::rd16(a + REC_FLAGS) | g::rd16(b + REC_FLAGS)) & PART_TAKEN_FLAGS));
  g::wr16(part + REC_FLAGS, merged);
  return merged;
}

// The two records a part hangs on: its owner (PART_OWNER, the multi-part
// object's head) and its parent (PART_PARENT), their indices tested against
// the pool: false when either lies outside it (the part then hangs on
// nothing, and its routine leaves at once without touching it: no flag
// merge, no pose, no draw). The game's code uses the indices as they are,
// and reading outside the pool on an index that names no record is its
// fault, mended here for every part routine (guest/README.md). No charge.
[[nodiscard]] inline bool part_links(u32 part, u32* owner, u32* parent) {
  const s32 o = g::rds16(part + PART_OWNER), p = g::rds16(part + PART_PARENT);
  if (!in_pool(o) || !in_pool(p)) return false;
  *owner = record(o);
  *parent = record(p);
  return true;
}

// The opening steps of a part routine that keeps its two records in
// registers: at pc `related` the owner and parent (part_links) into
// `owner_reg` and `parent_reg`, charged up to `merge`; there the flag merge
// in the routine's form, charged up to `next`. False when the part hangs on
// nothing or the merge brings in the release mark: the routine is done with
// it.
struct part_entry {
  gx::required<u32> related, merge, next;  // guest pcs
  gx::required<int> owner_reg, parent_reg;
  flag_merge flags;
};
[[nodiscard]] inline bool enter_part(const part_entry& e, u32 part, u32* owner, u32* parent) {
  g::pc(e.related);
  if (!part_links(part, owner, parent)) return false;
  g::r(e.owner_reg, *owner);
  g::r(e.parent_reg, *parent);
  g::charge(gx::words(e.related, e.merge - 4));
  g::pc(e.merge);
  const u16 f = merge_part_flags(part, *owner, *parent, e.flags);
  g::charge(gx::words(e.merge, e.next - 4));
  return (f & RECF_RELEASE) == 0;
}

}  // namespace object_pool
