// The charge check's hold on where a path's words are charged: a routine
// charges on a path only the words the path runs, where it runs them, never
// a lump of words some other path runs at a place every path passes.
//
// A path passes places that carry guest addresses: its entry, a step's
// address (g::pc), a call's jal pair (its site and delay slot), a stretch it
// names by address, and its return (the jr ra at its range's end less its
// pair, charged by the call that entered it). Between two places it passes
// one after the other going forward, with no loop pass marked between them,
// no instruction runs twice and none runs outside them, so the instructions
// the path charges there (its callees' returns and the multiplies' and
// divides' extra cycles set apart) are at most the words between the two
// addresses. A lump charged at one place for words further on, or a
// constant charged on every path for steps only some paths run, takes more
// than that on the paths that leave those steps out. A place behind the one
// before it (a jump back without a loop pass, or code laid out after its
// return) starts the count again without a bound; a place outside the
// routine's range is none of its own.
//
// And what a path declares left out against what it runs: a stretch
// declared left out by address (gx::skips(first, last)) must hold no word
// that a stretch, a call's pair or a step address of the same pass (between
// two loop passes) ran; and a path without loop passes that returns runs
// and declares no more words than its range holds, counting the words its
// places show run, the stretches it declares left out and the words it
// declares by count.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

namespace charge_check {

// A stretch of guest words, with the loop passes of its call before it.
struct lump_span {
  u32 first, last;
  u32 pass;
};

// What a call has passed so far.
struct lump_track {
  u32 start = 0, last = 0;  // the routine's range, [start, last]
  bool have = false;        // a place passed since the entry or the last loop pass
  u32 leave = 0;            // the address past what the last place charged
  s64 at = 0;               // the call's instructions at that place
  u32 pc_seen = 0;          // the step address at the call's last event
  u32 back_to = 0;          // the word a call it made returns to, till an event shows it run
  u32 passes = 0;           // loop passes so far
  // The largest excess: instructions charged past the words between two
  // places, and the two addresses.
  s64 worst = 0, worst_took = 0;
  u32 worst_from = 0, worst_to = 0;
  // Words the path shows run (step addresses, calls' pairs, stretches) and
  // the stretches it declares left out; the words it declares by count.
  std::vector<lump_span> ran, left_out;
  s64 left_out_by_count = 0;
};

// The call entered `entry` of the routine of range [start, last], with
// `pc` the step address then.
void lump_enter(lump_track& t, u32 start, u32 last, u32 entry, u32 pc);
// A place of words first..end - 4 (none where end == first) passed, the
// call's instructions `took` with them.
void lump_place(lump_track& t, u32 first, u32 end, s64 took);
// An event of the call with the step address `pc` (g::pc or a call's
// return): a place where it moved, `took` the instructions before the
// event's own. The first event after a call it made at the word the call
// returns to shows that word run.
void lump_step(lump_track& t, u32 pc, s64 took);
// A call's jal pair at `site` passed, `took` the instructions with it and
// `pc` the step address as it was made (the step passed first where it
// moved): the call returns to site + 8.
void lump_call(lump_track& t, u32 site, u32 pc, s64 took);
// A loop pass marked: the count starts again at the next place.
void lump_pass(lump_track& t, u32 pc);
// Words declared left out, by address (first..last) or by count (first and
// last 0).
void lump_left_out(lump_track& t, int words, u32 first, u32 last);
// The call returned by its return (`eret`: by its own eret, charged by it)
// with `took` instructions.
void lump_return(lump_track& t, s64 took, bool eret);
// The faults of a call that ended (`returned`; its range's words `words`):
// empty where none, else what the first says.
std::string lump_fault(const lump_track& t, bool returned, s64 words);
// Routines whose charges are still to be mended to this (a lump charged on
// every path), held without it; in address order. With VDL_CHARGE_LUMPS
// set in the environment they are held too.
bool lump_held(u32 start);
// A call of a listed routine the check passed over (`faulted`: what the check
// would have found there): counted, and said once as the program ends, so
// that what the check does not hold is never passed over unseen.
void lump_passed_over(u32 start, bool faulted);
extern const u32 kLumpsLeft[];
extern const size_t kLumpsLeftCount;

}  // namespace charge_check
