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

// The object pass.
GUEST_ROUTINE(80030C4C, 80030D8C) {
  gx::frame fr(32, 28);
  g::pc(0x80030C50u);
  s32 i = first_active();
  g::charge(6);
  if (i == kNone) {
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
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
    }
    g::pc(0x80030C98u);
    i = next_index(g::rd32(kCurrentObject));
    g::loop(5);
  } while (i >= 0);

  // Second walk: every maximal run of marked records goes back with one call.
  g::pc(0x80030CB0u);
  i = first_active();
  g::charge(3);
  while (i != kNone) {
    if (!marked(i)) {
      i = next_of(i);
      g::loop(7);
      continue;
    }
    const s32 first = i;
    s32 last = i, after;
    for (;;) {
      after = next_of(last);
      g::charge(3);
      if (after == kNone || !marked(after)) break;
      last = after;
      g::loop(6);
    }
    g::r(g::A0, u32(first));
    g::r(g::A1, u32(last));
    g::charge(2);
    if (!g::call(kReleaseRun, 0x80030D40u)) return;
    g::pc(0x80030D48u);
    // The record after the run carries no mark: its next index is taken as is.
    if (after == kNone) break;
    i = next_of(after);
    g::loop(5);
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
