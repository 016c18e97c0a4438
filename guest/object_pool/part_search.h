// The search of an object's part chain for a part: the object's further
// records follow its first record in the active list, each part (kind 2)
// with its PART_NO and its own routine (PART_ROUTINE). A search looks for the
// part of a given number (number 0 standing for the object itself) or for
// the first part whose routine is set. The routines that search it read the
// same fields in the same order and differ only in what they charge at each
// point and in the codes they answer, which are the parameters here.
#pragma once
#include "guest/object_pool/object_pool.h"
#include "guest/required_field.h"

namespace object_pool {

// What the walk looks for in a part: its PART_NO (a halfword) equal to a
// number, or its PART_ROUTINE (a word) other than 0.
struct part_match {
  enum by_field { NUMBER, ROUTINE } by;
  s32 number;  // NUMBER: the part number compared
};
constexpr part_match numbered_part(s32 number) { return {part_match::NUMBER, number}; }
constexpr part_match part_with_routine() { return {part_match::ROUTINE, 0}; }

// The walk along the chain from its first index. Each pass: the index tested
// (one outside the pool ends the walk as the end marker does), the stop bit
// (RECF_FINDABLE) of REC_FLAGS tested, REC_KIND read; a record of kind 1 is
// passed over, one of another kind than 1 or 2 answers `wrong_kind`, a part
// that matches answers its index; then the next index (next_index). What
// each point charges is the routine's own; the pass's words are the words of
// all its points together, and the pass that goes round is marked at its
// branch back, after the next index. A pass that leaves, or leaves out the
// tests of a part, declares the words of the points it does not reach.
struct part_walk {
  gx::required<u32> pass_pc;       // pc set at the head of each pass; 0 for none
  gx::required<int> pass;          // charged at the head of each pass, before the index test
  gx::required<int> pass_loop;     // charged there too, after `pass`
  gx::required<int> in_pool;       // the index in the pool, before the stop bit is read
  gx::required<int> in_pool_loop;  // charged there too, after `in_pool`
  gx::required<int> kind;          // the stop bit clear, after REC_KIND is read
  gx::required<int> not_object;    // a kind other than 1, before the kind-2 test
  gx::required<int> wrong;         // a kind neither 1 nor 2, before the wrong-kind answer
  gx::required<int> part;          // a part, before its number is compared
  gx::required<int> next_loop;     // charged at the branch back, after the next index
  gx::required<s32> none;          // the answer at the chain's end or its stop bit
  gx::required<s32> wrong_kind;    // the answer at a record of another kind
};
s32 walk_part_chain(s32 first, part_match match, const part_walk& w);
// The words of the walk's pass: every point of it, each charging the words
// of its step (a step that some passes leave out among them); what a caller
// that does not walk leaves out. A constant where the walk's settings are,
// so that a caller's layout can lay the walk as a step.
constexpr int walk_words(const part_walk& w) {
  return w.pass + w.pass_loop + w.in_pool + w.in_pool_loop + w.kind + w.not_object + w.wrong + w.part + w.next_loop;
}
// The walk for the part of a number.
inline s32 walk_part_chain(s32 first, s32 number, const part_walk& w) {
  return walk_part_chain(first, numbered_part(number), w);
}

// The whole search from the record `start` (taken as it is: a caller that
// reads it from guest data tests it first). An object (kind 1) answers
// itself for number 0 and is walked from its next index; a part (kind 2)
// answers its PART_OWNER as it stands for number 0 and is walked from the
// owner's next index; any other kind answers `walk.wrong_kind`. What an
// owner outside the pool does is the routine's own (`outside_owner`). An
// answer before the walk declares the words of the steps it does not reach,
// the walk's pass among them; a start of one kind those of the others.
enum owner_outside {
  // No chain opens: the search answers `walk.none` at once.
  OUTSIDE_OWNER_ANSWERS_NONE,
  // The walk starts at "none" (charged as the owner's next index and the
  // walk's first pass are), so it answers `walk.none` too.
  OUTSIDE_OWNER_WALKS_FROM_NONE,
};
struct part_search {
  gx::required<int> kind;          // after the start record's REC_KIND is read
  gx::required<int> object;        // an object start, before its number-0 test
  gx::required<int> object_next;   // an object start, after its next index is read
  gx::required<int> owner;         // a part start, after PART_OWNER is read
  gx::required<int> owner_tested;  // a part start, after its number-0 test
  gx::required<int> owner_next;    // a part start, after the owner's next index is read
  gx::required<int> wrong;         // a start of another kind, before the wrong-kind answer
  gx::required<int> chain;         // an object or part start, before the walk
  gx::required<owner_outside> outside_owner;
  part_walk walk;
};
s32 find_part_number(s32 start, s32 number, const part_search& s);
// The words of the whole search: the start's steps and the walk's pass, what
// a caller that does not search leaves out (a constant, as the walk's).
constexpr int search_words(const part_search& s) {
  return s.kind + s.object + s.object_next + s.owner + s.owner_tested + s.owner_next + s.wrong + s.chain +
         walk_words(s.walk);
}

}  // namespace object_pool
