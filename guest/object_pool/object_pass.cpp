// The per-frame object pass: one walk of the active list calls the handler of
// every record without the release mark, publishing each record in the
// current-object word; a second walk gives every run of marked records back
// to the free list. Beside it the deferred-release marking and the empty
// handler that every record carries after the pool's initialisation.
#include "guest/object_pool/object_pool.h"

using namespace object_pool;

namespace {

u16 flags_of(s32 i) { return g::rd16(record(i) + REC_FLAGS); }
s32 next_of(s32 i) { return next_index(record(i)); }
bool marked(s32 i) { return (flags_of(i) & RECF_RELEASE) != 0; }

}  // namespace

// Deferred releases: every active record with the deferred-release mark gets
// the release mark (the deferred mark stays). The split between the steps is
// an estimate: eight words before the walk (the head and the pool's base),
// two of the empty list's exit, a pass of thirteen, two after the walk.
GUEST_ROUTINE(80030BE0, 80030C48) {
  g::pc(0x80030BE0u);
  s32 i = first_active();
  g::charge(8);
  if (i == kNone) {
    g::charge(2);
    gx::skips(13 + 2);  // the walk and the words after it
    g::ret();
    return;
  }
  gx::skips(2);  // the empty list's exit
  for (;;) {
    const u32 f = record(i) + REC_FLAGS;
    const u16 v = g::rd16(f);
    g::wr16(f, u16(v | ((v & RECF_DEFERRED) << 1)));
    i = next_of(i);
    if (i < 0) {
      g::charge(13);  // the pass that leaves
      break;
    }
    gx::loop_pass(13, 13);
  }
  g::charge(2);
  g::ret();
}

// The object pass. 81 words: the split between the steps is an estimate
// (only the count is given), the steps laid out in the order the code runs
// them: the opening 8, the empty list's own return 5 and its pair, a first
// walk's pass of 20 (the record and its flags' test 8, the handler's moves 4
// and call, the next index and the branch back 6), the second walk's head
// 4, its pass of 32 (the mark's test 3, a passed-over record's next index
// and branch back 6, a run's pass of 11 (its test 4, its step on 7), its
// call's moves 2 and call, the run's end test 2, the next index and branch
// back 6), the closing 8. The estimates hold their share of the 15 words of
// the count no step names, in proportion to their words, and the two calls
// stand at the sites that layout gives them.
GUEST_ROUTINE(80030C4C, 80030D8C) {
  constexpr int kEntry = 8, kEmptyReturn = 5 + 2, kCurrent = 8, kHandler = 4 + 2, kNext = 6;
  constexpr int kFirstPass = kCurrent + kHandler + kNext, kSecondHead = 4;
  constexpr int kMarkTest = 3, kPassedOver = 6, kRunTest = 4, kRunStep = 7, kRunPass = kRunTest + kRunStep;
  constexpr int kRunEnd = 2, kRunNext = 6, kClosing = 8;
  constexpr int kRun = kRunPass + 2 + 2 + kRunEnd + kRunNext, kSecondPass = kMarkTest + kPassedOver + kRun;
  constexpr u32 kFirstWalk = 0x80030C4Cu + 4 * (kEntry + kEmptyReturn);
  constexpr u32 kHandlerSite = kFirstWalk + 4 * (kCurrent + kHandler - 2);  // the jalr, after the moves
  constexpr u32 kSecondWalk = kFirstWalk + 4 * (kFirstPass + kSecondHead);
  constexpr u32 kReleaseSite = kSecondWalk + 4 * (kMarkTest + kPassedOver + kRunPass + 2);  // after a0, a1
  static_assert(kSecondWalk + 4 * (kSecondPass + kClosing + 2) == 0x80030D8Cu + 4, "the estimates fill the range");
  gx::frame fr(32, 28);
  s32 i = first_active();
  g::charge(kEntry);
  if (i == kNone) {
    g::charge(kEmptyReturn - 2);
    gx::skips(kFirstPass + kSecondHead + kSecondPass + kClosing + 2);  // the walks, the closing and its return
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kEmptyReturn);  // the empty list's return
  // First walk: run the objects. Records allocated meanwhile join the tail
  // and are reached in the same walk.
  do {
    const u32 rec = record(i);
    g::wr32(kCurrentObject, rec);
    g::charge(kCurrent);
    if (!(g::rd16(rec + REC_FLAGS) & RECF_RELEASE)) {
      const u32 handler = g::rd32(rec + REC_HANDLER);
      g::r(g::A0, rec);
      g::charge(kHandler - 2);
      g::pc(kHandlerSite);
      if (!g::call_ptr(handler)) return;
    } else {
      gx::skips(kHandler);  // the handler's call
    }
    i = next_index(g::rd32(kCurrentObject));
    gx::pass_end(i >= 0, kNext, kFirstPass);
  } while (i >= 0);

  // Second walk: every maximal run of marked records goes back with one call.
  i = first_active();
  g::charge(kSecondHead);
  if (i == kNone) gx::skips(kSecondPass);  // the walk's pass, not entered
  while (i != kNone) {
    g::charge(kMarkTest);
    if (!marked(i)) {
      gx::skips(kRun);  // a run's steps
      i = next_of(i);
      gx::pass_end(i != kNone, kPassedOver, kSecondPass);
      continue;
    }
    gx::skips(kPassedOver);  // a passed-over record's steps
    const s32 first = i;
    s32 last = i, after;
    for (;;) {
      after = next_of(last);
      g::charge(kRunTest);
      if (after == kNone || !marked(after)) {
        gx::skips(kRunStep);  // the run's step on
        gx::pass_end(false, 0, kRunPass);
        break;
      }
      last = after;
      gx::loop_pass(kRunStep, kRunPass);
    }
    g::r(g::A0, u32(first));
    g::r(g::A1, u32(last));
    g::charge(2);
    if (!g::call(kReleaseRun, kReleaseSite)) return;
    // The record after the run carries no mark: its next index is taken as is.
    g::charge(kRunEnd);
    if (after == kNone) {
      gx::skips(kRunNext);  // the next index and the branch back
      gx::pass_end(false, 0, kSecondPass);
      break;
    }
    i = next_of(after);
    gx::pass_end(i != kNone, kRunNext, kSecondPass);
  }
  g::charge(kClosing);
  fr.pop();
  g::ret();
}

// The empty handler.
GUEST_ROUTINE(80030D90, 80030D94) {
  g::pc(0x80030D90u);
  g::ret();
}
