// The part lookup of multi-part objects: the further records of such an
// object follow its head record in the active list, each with a part slot;
// slot 0 stands for the object itself.
#include "guest/link_control/link_control.h"

namespace link_control {

using object_pool::in_pool;

// The lookup's words (an estimate: the routines that hold it inline give no
// addresses inside it): the kind's load and test for kind 1 4; kind 1's
// slot-0 test 2, its answer 3 and the next index 2; the test for kind 2 with
// the owner's load 3; kind 2's slot-0 test 2 and answer 3, the owner's test
// 2 and answer 3, the owner's next index 2; the other kinds' answer 3; the
// walk's pass 12 (the index's test, the flags', each kind's, the slot's, and
// the next index with the branch back, 2 each) and its three answers 3 each.
// Each path declares the words it leaves out where it leaves them.
constexpr int kAnswer = 3;
constexpr int kOneWords = 2 + kAnswer + 2, kTwoWords = 2 + kAnswer + 2 + kAnswer + 2;
constexpr int kWalkPass = 12, kWalkWords = kWalkPass + 3 * kAnswer;
static_assert(kLookupWords == 4 + kOneWords + 3 + kTwoWords + kAnswer + kWalkWords);

s32 part_of(s32 i, u32 slot) {
  if (!in_pool(i)) {
    // Under the pool rule an index outside the pool is "none" at once.
    gx::skips(kLookupWords);
    return kNoPart;
  }
  const s32 kind = s16(g::rd16(record(i) + REC_KIND));
  g::charge(4);
  s32 j;
  if (kind == 1) {
    gx::skips(3 + kTwoWords + kAnswer);  // the other kinds' tests and answers
    g::charge(2);
    if (slot == 0) {
      g::charge(kAnswer);
      gx::skips(2 + kWalkWords);  // the next index and the walk
      return i;
    }
    gx::skips(kAnswer);  // the slot-0 answer
    j = object_pool::next_index(record(i));
    g::charge(2);
  } else if (kind == 2) {
    gx::skips(kOneWords + kAnswer);  // kind 1's steps, the other kinds' answer
    const s32 first = s16(g::rd16(record(i) + PART_OWNER));
    g::charge(3 + 2);  // the test for kind 2 and the owner's load, the slot-0 test
    if (slot == 0) {
      g::charge(kAnswer);
      gx::skips(2 + kAnswer + 2 + kWalkWords);  // the owner's test and answer, the walk
      return first < object_pool::kRecords ? first : kNoPart;
    }
    gx::skips(kAnswer);  // the slot-0 answer
    g::charge(2);        // the owner's test
    if (first < 0 || !in_pool(first)) {
      g::charge(kAnswer);
      gx::skips(2 + kWalkWords);  // the owner's next index and the walk
      return kNoPart;
    }
    gx::skips(kAnswer);  // the owner's answer
    j = object_pool::next_index(record(first));
    g::charge(2);
  } else {
    gx::skips(kOneWords + kTwoWords + kWalkWords);  // both kinds' steps and the walk
    g::charge(3 + kAnswer);                         // the test for kind 2, the answer
    return kOtherKind;
  }
  // The walk; each answer leaves out the other two.
  for (s32 steps = 0;; ++steps) {
    g::charge(2);  // the index's test
    if (steps >= object_pool::kRecords || !in_pool(j)) {
      g::charge(kAnswer);
      gx::skips(kWalkPass - 2 + 2 * kAnswer);  // the rest of the pass, the other answers
      return kNoPart;
    }
    const u32 r = record(j);
    g::charge(2);  // the flags' test
    if (g::rd16(r + REC_FLAGS) & 1) {
      g::charge(kAnswer);
      gx::skips(kWalkPass - 4 + 2 * kAnswer);
      return kNoPart;
    }
    const s32 k = s16(g::rd16(r + REC_KIND));
    g::charge(2);  // the test for kind 1
    if (k != 1) {
      g::charge(2);  // the test for kind 2
      if (k != 2) {
        g::charge(kAnswer);
        gx::skips(kWalkPass - 8 + 2 * kAnswer);
        return kOtherKind;
      }
      g::charge(2);  // the slot's test
      if (u32(s32(s16(g::rd16(r + PART_NO)))) == slot) {
        g::charge(kAnswer);
        gx::skips(2 + 2 * kAnswer);  // the next index, the other answers
        return j;
      }
    } else {
      gx::skips(2 + 2);  // a part's tests
    }
    j = object_pool::next_index(r);
    gx::loop_pass(2, kWalkPass);  // the next index and the branch back
  }
}

}  // namespace link_control
