// The search of an object's part chain, shared by the routines that look a
// part up: the walk from a first index for a part of a number or with its
// routine set, and the whole search by number from an object's or a part's
// record.
#include "guest/object_pool/part_search.h"

namespace object_pool {

namespace {

bool matches(u32 part, part_match m) {
  if (m.by == part_match::ROUTINE) return g::rd32(part + PART_ROUTINE) != 0;
  return g::rds16(part + PART_NO) == m.number;
}

}  // namespace

s32 walk_part_chain(s32 first, part_match match, const part_walk& w) {
  const int words = walk_words(w);
  // A pass that leaves the walk is marked as the loop's last, so that a walk
  // or loop after it in the same routine is a loop of its own.
  auto leave = [words](s32 answer) {
    gx::pass_end(false, 0, words);
    return answer;
  };
  for (s32 i = first;;) {
    if (w.pass_pc != 0) g::pc(w.pass_pc);
    g::charge(w.pass);
    g::charge(w.pass_loop);
    if (!in_pool(i)) {
      gx::skips(words - w.pass - w.pass_loop);  // the rest of the pass
      return leave(w.none);
    }
    const u32 r = record(i);
    g::charge(w.in_pool);
    g::charge(w.in_pool_loop);
    const int tested = w.pass + w.pass_loop + w.in_pool + w.in_pool_loop;
    if (g::rd16(r + REC_FLAGS) & RECF_FINDABLE) {
      gx::skips(words - tested);  // the rest of the pass
      return leave(w.none);
    }
    const s32 k = g::rds16(r + REC_KIND);
    g::charge(w.kind);
    if (k != KIND_OBJECT) {
      g::charge(w.not_object);
      if (k != KIND_PART) {
        g::charge(w.wrong);
        gx::skips(w.part + w.next_loop);  // the part's test and the next index
        return leave(w.wrong_kind);
      }
      g::charge(w.part);
      if (matches(r, match)) {
        gx::skips(w.wrong + w.next_loop);  // the wrong-kind answer and the next index
        return leave(i);
      }
      gx::skips(w.wrong);  // the wrong-kind answer
    } else {
      gx::skips(w.not_object + w.wrong + w.part);  // the tests of a part
    }
    i = next_index(r);
    gx::loop_pass(w.next_loop, words);
  }
}

s32 find_part_number(s32 start, s32 number, const part_search& s) {
  // An answer before the walk leaves out the rest of the start's steps and
  // the walk's pass.
  const int rest = search_words(s);
  const u32 base = record(start);
  const s32 kind = g::rds16(base + REC_KIND);
  g::charge(s.kind);
  s32 first;
  if (kind == KIND_OBJECT) {
    g::charge(s.object);
    if (number == 0) {
      gx::skips(rest - s.kind - s.object);
      return start;
    }
    first = next_index(base);
    g::charge(s.object_next);
    gx::skips(s.owner + s.owner_tested + s.owner_next + s.wrong);  // a part's start and another kind's
  } else if (kind == KIND_PART) {
    const s32 owner = g::rds16(base + PART_OWNER);
    g::charge(s.owner);
    if (number == 0) {
      gx::skips(rest - s.kind - s.owner);
      return owner;
    }
    g::charge(s.owner_tested);
    if (in_pool(owner)) {
      first = next_index(record(owner));
    } else {
      if (s.outside_owner == OUTSIDE_OWNER_ANSWERS_NONE) {
        gx::skips(rest - s.kind - s.owner - s.owner_tested);
        return s.walk.none;
      }
      first = kNone;
    }
    g::charge(s.owner_next);
    gx::skips(s.object + s.object_next + s.wrong);  // an object's start and another kind's
  } else {
    g::charge(s.wrong);
    gx::skips(rest - s.kind - s.wrong);
    return s.walk.wrong_kind;
  }
  g::charge(s.chain);
  return walk_part_chain(first, number, s.walk);
}

}  // namespace object_pool
