// The search of an object's part chain, shared by the routines that look a
// part up: the walk from a first index for a part of a number or with its
// routine set, and the whole search by number from an object's or a part's
// record.
#include "guest/object_pool/part_search.h"

namespace object_pool {

namespace {

void loop_if(int n) {
  if (n != 0) g::loop(n);
}

bool matches(u32 part, part_match m) {
  if (m.by == part_match::ROUTINE) return g::rd32(part + PART_ROUTINE) != 0;
  return g::rds16(part + PART_NO) == m.number;
}

}  // namespace

s32 walk_part_chain(s32 first, part_match match, const part_walk& w) {
  for (s32 i = first;;) {
    if (w.pass_pc != 0) g::pc(w.pass_pc);
    g::charge(w.pass);
    loop_if(w.pass_loop);
    if (!in_pool(i)) return w.none;
    const u32 r = record(i);
    g::charge(w.in_pool);
    loop_if(w.in_pool_loop);
    if (g::rd16(r + REC_FLAGS) & RECF_FINDABLE) return w.none;
    const s32 k = g::rds16(r + REC_KIND);
    g::charge(w.kind);
    if (k != KIND_OBJECT) {
      g::charge(w.not_object);
      if (k != KIND_PART) {
        g::charge(w.wrong);
        return w.wrong_kind;
      }
      g::charge(w.part);
      if (matches(r, match)) return i;
    }
    i = next_index(r);
    loop_if(w.next_loop);
  }
}

s32 find_part_number(s32 start, s32 number, const part_search& s) {
  const u32 base = record(start);
  const s32 kind = g::rds16(base + REC_KIND);
  g::charge(s.kind);
  s32 first;
  if (kind == KIND_OBJECT) {
    g::charge(s.object);
    if (number == 0) return start;
    first = next_index(base);
    g::charge(s.object_next);
  } else if (kind == KIND_PART) {
    const s32 owner = g::rds16(base + PART_OWNER);
    g::charge(s.owner);
    if (number == 0) return owner;
    g::charge(s.owner_tested);
    if (in_pool(owner)) {
      first = next_index(record(owner));
    } else {
      if (s.outside_owner == OUTSIDE_OWNER_ANSWERS_NONE) return s.walk.none;
      first = kNone;
    }
    g::charge(s.owner_next);
  } else {
    g::charge(s.wrong);
    return s.walk.wrong_kind;
  }
  g::charge(s.chain);
  return walk_part_chain(first, number, s.walk);
}

}  // namespace object_pool
