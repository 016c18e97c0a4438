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
// (only the count is given): the opening 6, the empty list's own return 4
// and its pair, a first walk's pass of 16 (the record and its flags' test 6,
// the handler's moves and call 5, the next index and the branch back 5), the
// second walk's head 3, its pass of 27 (the mark's test 2, a passed-over
// record's next index and branch back 5, a run's pass of 9, its call's
// moves and call 4, the run's end test 2, the next index and branch back
// 5), the closing 6; the 15 words the steps leave short of the count are
// charged with the opening.
GUEST_ROUTINE(80030C4C, 80030D8C) {
  constexpr int kFirstPass = 6 + 5 + 5, kRunPass = 3 + 6;
  constexpr int kRun = kRunPass + 4 + 2 + 5, kSecondPass = 2 + 5 + kRun;
  gx::frame fr(32, 28);
  g::pc(0x80030C50u);
  s32 i = first_active();
  g::charge(6 + 15);
  if (i == kNone) {
    g::charge(4);
    gx::skips(kFirstPass + 3 + kSecondPass + 6 + 2);  // the walks, the closing and its return
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(4 + 2);  // the empty list's return
  // First walk: run the objects. Records allocated meanwhile join the tail
  // and are reached in the same walk.
  do {
    g::pc(0x80030C6Cu);
    const u32 rec = record(i);
    g::wr32(kCurrentObject, rec);
    g::charge(6);
    if (!(g::rd16(rec + REC_FLAGS) & RECF_RELEASE)) {
      const u32 handler = g::rd32(rec + REC_HANDLER);
      g::r(g::A0, rec);
      g::charge(3);
      g::pc(0x80030C90u);
      if (!g::call_ptr(handler)) return;
    } else {
      gx::skips(5);  // the handler's call
    }
    g::pc(0x80030C98u);
    i = next_index(g::rd32(kCurrentObject));
    gx::pass_end(i >= 0, 5, kFirstPass);
  } while (i >= 0);

  // Second walk: every maximal run of marked records goes back with one call.
  g::pc(0x80030CB0u);
  i = first_active();
  g::charge(3);
  if (i == kNone) gx::skips(kSecondPass);  // the walk's pass, not entered
  while (i != kNone) {
    g::charge(2);
    if (!marked(i)) {
      gx::skips(kRun);  // a run's steps
      i = next_of(i);
      gx::pass_end(i != kNone, 5, kSecondPass);
      continue;
    }
    gx::skips(5);  // a passed-over record's steps
    const s32 first = i;
    s32 last = i, after;
    for (;;) {
      after = next_of(last);
      g::charge(3);
      if (after == kNone || !marked(after)) {
        gx::skips(6);  // the run's step on
        gx::pass_end(false, 0, kRunPass);
        break;
      }
      last = after;
      gx::loop_pass(6, kRunPass);
    }
    g::r(g::A0, u32(first));
    g::r(g::A1, u32(last));
    g::charge(2);
    if (!g::call(kReleaseRun, 0x80030D40u)) return;
    g::pc(0x80030D48u);
    // The record after the run carries no mark: its next index is taken as is.
    g::charge(2);
    if (after == kNone) {
      gx::skips(5);  // the next index and the branch back
      gx::pass_end(false, 0, kSecondPass);
      break;
    }
    i = next_of(after);
    gx::pass_end(i != kNone, 5, kSecondPass);
  }
  g::pc(0x80030D70u);
  g::charge(6);
  fr.pop();
  g::ret();
}

// The empty handler.
GUEST_ROUTINE(80030D90, 80030D94) {
  g::pc(0x80030D90u);
  g::ret();
}
