// The object pool: 400 records threaded by 16-bit indices into the active list
// (the objects the per-frame pass runs, in order) and the free list (first in,
// first out). Initialisation, allocation of one record or a chain, insertion
// after a record, and release of one record or a run back to the free list.
#include "guest/object_pool/object_pool.h"

using namespace object_pool;

namespace {

s32 prev_of(s32 i) { return g::rds16(record(i) + REC_PREV); }
s32 next_of(s32 i) { return g::rds16(record(i) + REC_NEXT); }
void set_prev(s32 i, s32 v) { g::wr16(record(i) + REC_PREV, u16(v)); }
void set_next(s32 i, s32 v) { g::wr16(record(i) + REC_NEXT, u16(v)); }
s32 global(u32 a) { return g::rds16(a); }
void set_global(u32 a, s32 v) { g::wr16(a, u16(v)); }

// The routines' ranges give only their counts: the words of each list step
// below are an estimate, said at the step, each side of a step's choice 2
// words (its store). What those estimates leave short of a routine's count
// are the records' addresses (index x 696), formed afresh at each step that
// reads or writes a record: each such step of a routine takes its share of
// them (`share`, in proportion to the step's words), charged with the step's
// own words and left out with it, said at each routine.
constexpr int kSide = 2;  // one side of a step's choice

// A result in v0: an index as a sign-extended 16-bit value, or 0 / -1; v0's
// set two words, before the return's pair.
constexpr int kResult = 2;
void result(s32 v) {
  g::r(g::V0, u32(v));
  g::charge(kResult);
  g::ret();
}
// A -1 answer taken at a test, which leaves out the `words` of the steps
// after it.
void refuse(int words) {
  gx::skips(words);  // the rest of the routine
  result(kNone);
}

// The take's words: its set-up 4, each pass 6 (the next index and the
// list's end 4, the loop's branch 2), its end 3.
constexpr int kTakeSetup = 4, kTakeRead = 4, kTakeBranch = 2, kTakeEnd = 3;
constexpr int kTakePass = kTakeRead + kTakeBranch;
constexpr int kTake = kTakeSetup + kTakePass + kTakeEnd;

// The address words a routine's take holds in its set-up, its pass and its
// end.
struct take_share {
  int setup, pass, end;
  constexpr int words() const { return kTake + setup + pass + end; }
};

// The first n records of the free list: first = its head, last = the n-th,
// after = last's next. False, having written nothing, when the list ends
// before the n-th record (the walk's end left out).
bool take(s32 n, s32* first, s32* last, s32* after, const take_share& share) {
  const s32 head = global(kFreeHead);
  s32 at = head;
  g::charge(kTakeSetup + share.setup);
  const int pass = kTakePass + share.pass;
  if (n <= 1) gx::skips(pass);  // the walk's pass, not entered
  for (s32 k = 1; k < n; ++k) {
    const s32 nx = next_of(at);
    g::charge(kTakeRead + share.pass);
    if (nx == kNone) {
      gx::skips(kTakeBranch + kTakeEnd + share.end);  // the rest of the pass and the walk's end
      return false;
    }
    at = nx;
    gx::pass_end(k + 1 < n, kTakeBranch, pass);
  }
  *first = head;
  *last = at;
  *after = next_of(at);
  g::charge(kTakeEnd + share.end);
  return true;
}

// The free list loses its taken head run: `after` becomes its head. Six
// words and one side of its choice.
constexpr int kDetachWords = 6, kDetach = kDetachWords + kSide;
void detach(s32 after, int share) {
  set_global(kFreeHead, after);
  if (after == kNone)
    set_global(kFreeTail, kNone);
  else
    set_prev(after, kNone);
  g::charge(kDetachWords + share);
  gx::skips(kSide);  // the other side
}

// first..last (already linked in order) at the active list's tail: 12 words
// and one side of its choice.
constexpr int kAppendWords = 12, kAppendActive = kAppendWords + kSide;
void append_active(s32 first, s32 last, int share) {
  const s32 tail = global(kActiveTail);
  if (global(kActiveHead) == kNone)
    set_global(kActiveHead, first);
  else
    set_next(tail, first);
  set_prev(first, tail);
  set_global(kActiveTail, last);
  set_next(last, kNone);
  g::charge(kAppendWords + share);
  gx::skips(kSide);  // the other side
}

// first..last between record r and its successor on the active list: 14
// words and one side of its choice.
constexpr int kInsertWords = 14, kInsertAfter = kInsertWords + kSide;
void insert_after(s32 r, s32 first, s32 last, int share) {
  const s32 s = next_of(r);
  if (s == kNone)
    set_global(kActiveTail, last);
  else
    set_prev(s, last);
  set_next(r, first);
  set_prev(first, r);
  set_next(last, s);
  g::charge(kInsertWords + share);
  gx::skips(kSide);  // the other side
}

// first..last at the free list's tail: as the active list's append.
constexpr int kAppendFree = kAppendWords + kSide;
void append_free(s32 first, s32 last, int share) {
  const s32 tail = global(kFreeTail);
  if (global(kFreeHead) == kNone)
    set_global(kFreeHead, first);
  else
    set_next(tail, first);
  set_prev(first, tail);
  set_global(kFreeTail, last);
  set_next(last, kNone);
  g::charge(kAppendWords + share);
  gx::skips(kSide);  // the other side
}

// The active list closes over a run that left it: p and s are the run's
// neighbours as they were before it moved. Twelve words and one side of
// each of its two choices.
constexpr int kCloseWords = 12, kCloseGap = kCloseWords + 2 * kSide;
void close_gap(s32 p, s32 s, int share) {
  if (p == kNone)
    set_global(kActiveHead, s);
  else
    set_next(p, s);
  if (s == kNone)
    set_global(kActiveTail, p);
  else
    set_prev(s, p);
  g::charge(kCloseWords + share);
  gx::skips(2 * kSide);  // the other side of each choice
}

bool released(s32 i) { return (g::rd16(record(i) + REC_FLAGS) & RECF_RELEASE) != 0; }

// The release mark set: four words.
constexpr int kMark = 4;
void mark_released(s32 i, int share) {
  const u32 f = record(i) + REC_FLAGS;
  g::wr16(f, u16(g::rd16(f) | RECF_RELEASE));
  g::charge(kMark + share);
}

}  // namespace

// Initialise: every record free, in index order, with the empty handler; the
// active list empty. Records that were active are dropped without a call.
// The split between the steps is an estimate, said at each step.
GUEST_ROUTINE(80030130, 800301C8) {
  g::pc(0x80030130u);
  constexpr int kBeforeWalk = 10, kPass = 13;
  g::charge(kBeforeWalk);
  for (s32 i = 0; i < kRecords; ++i) {
    const u32 rec = record(i);
    g::wr32(rec + REC_HANDLER, kEmptyHandler);
    g::wr16(rec + REC_PREV, u16(i - 1));
    g::wr16(rec + REC_NEXT, u16(i == kRecords - 1 ? kNone : i + 1));
    g::wr16(rec + REC_FLAGS, RECF_RELEASE);
    g::wr16(rec + REC_KIND, 0);
    g::wr16(rec + REC_INDEX, u16(i));
    gx::pass_end(i + 1 < kRecords, kPass, kPass);  // the pass that leaves
  }
  set_global(kFreeHead, 0);
  set_global(kFreeTail, kRecords - 1);
  set_global(kActiveHead, kNone);
  set_global(kActiveTail, kNone);
  constexpr int kListEnds = 14;  // the lists' four ends
  g::charge(kListEnds);
  g::ret();
}

// Allocate a chain of a0 records at the active list's tail: v0 = its first
// index, -1 when a0 <= 0 or the free list holds fewer records.
// The 46 address words of its 88: the take 5, 8 a pass and 4, the append 18,
// the detach 11.
GUEST_ROUTINE(800301CC, 80030328) {
  constexpr int kTests = 3;
  constexpr take_share kTakeShare{5, 8, 4};
  constexpr int kAppendShare = 18, kDetachShare = 11;
  constexpr int kAfterTake = kAppendActive + kAppendShare + kDetach + kDetachShare;
  g::pc(0x800301CCu);
  const s32 n = g::rs(g::A0);
  g::charge(kTests);
  s32 first, last, after;
  if (n <= 0 || global(kFreeHead) == kNone) return refuse(kTakeShare.words() + kAfterTake);
  if (!take(n, &first, &last, &after, kTakeShare)) return refuse(kAfterTake);
  append_active(first, last, kAppendShare);
  detach(after, kDetachShare);
  result(first);
}

// Insert a chain of a1 records after the active record a0: v0 = its first
// index or -1 (tests in this order: count, free list, anchor, anchor's
// release mark, active list, enough free records).
// The 63 address words of its 120: the anchor's mark test 8, the take 6, 9
// a pass and 4, the insertion 24, the detach 12.
GUEST_ROUTINE(8003032C, 80030508) {
  constexpr int kCountTest = 3, kFreeTest = 3, kAnchorTest = 2, kMarkTest = 5 + 8, kActiveTest = 3;
  constexpr take_share kTakeShare{6, 9, 4};
  constexpr int kInsertShare = 24, kDetachShare = 12;
  constexpr int kAfterTake = kInsertAfter + kInsertShare + kDetach + kDetachShare;
  constexpr int kTaken = kTakeShare.words() + kAfterTake;
  g::pc(0x8003032Cu);
  const s32 r = g::rs(g::A0), n = g::rs(g::A1);
  g::charge(kCountTest);
  if (n <= 0) return refuse(kFreeTest + kAnchorTest + kMarkTest + kActiveTest + kTaken);
  g::charge(kFreeTest);
  if (global(kFreeHead) == kNone) return refuse(kAnchorTest + kMarkTest + kActiveTest + kTaken);
  g::charge(kAnchorTest);
  if (r < 0) return refuse(kMarkTest + kActiveTest + kTaken);
  g::charge(kMarkTest);
  if (released(r)) return refuse(kActiveTest + kTaken);
  g::charge(kActiveTest);
  if (global(kActiveHead) == kNone) return refuse(kTaken);
  s32 first, last, after;
  if (!take(n, &first, &last, &after, kTakeShare)) return refuse(kAfterTake);
  insert_after(r, first, last, kInsertShare);
  detach(after, kDetachShare);
  result(first);
}

// Allocate one record at the active list's tail: v0 = its index, -1 when
// the free list is empty. The record keeps its flags, release mark included.
// The 31 address words of its 63: the next index's read 4, the append 17,
// the detach 10.
GUEST_ROUTINE(8003050C, 80030604) {
  constexpr int kFreeTest = 3, kNextRead = 3 + 4, kAppendShare = 17, kDetachShare = 10;
  g::pc(0x8003050Cu);
  const s32 r = global(kFreeHead);
  g::charge(kFreeTest);
  if (r == kNone) return refuse(kNextRead + kAppendActive + kAppendShare + kDetach + kDetachShare);
  const s32 after = next_of(r);
  g::charge(kNextRead);
  append_active(r, r, kAppendShare);
  detach(after, kDetachShare);
  result(r);
}

// Insert one record after the active record a0: v0 = its index or -1.
// The 54 address words of its 98: the anchor's mark test 8, the next
// index's read 5, the insertion 27, the detach 14.
GUEST_ROUTINE(80030608, 8003078C) {
  constexpr int kFreeTest = 3, kAnchorTest = 2, kMarkTest = 5 + 8, kActiveTest = 3;
  constexpr int kNextRead = 3 + 5, kInsertShare = 27, kDetachShare = 14;
  constexpr int kAfterTests = kNextRead + kInsertAfter + kInsertShare + kDetach + kDetachShare;
  g::pc(0x80030608u);
  const s32 r = g::rs(g::A0);
  const s32 fresh = global(kFreeHead);
  g::charge(kFreeTest);
  if (fresh == kNone) return refuse(kAnchorTest + kMarkTest + kActiveTest + kAfterTests);
  g::charge(kAnchorTest);
  if (r < 0) return refuse(kMarkTest + kActiveTest + kAfterTests);
  g::charge(kMarkTest);
  if (released(r)) return refuse(kActiveTest + kAfterTests);
  g::charge(kActiveTest);
  if (global(kActiveHead) == kNone) return refuse(kAfterTests);
  const s32 after = next_of(fresh);
  g::charge(kNextRead);
  insert_after(r, fresh, fresh, kInsertShare);
  detach(after, kDetachShare);
  result(fresh);
}

// Release a1 records from the active record a0 on (fewer when the active
// list ends first), marking each: v0 = 0, or -1 with nothing written for
// a1 <= 0.
// The 55 address words of its 108: the previous index's read 5, a pass's
// mark 5 and next index 5, the append 19, the gap's closing 21.
GUEST_ROUTINE(80030790, 8003093C) {
  constexpr int kCountTest = 3, kPrevRead = 4 + 5, kMarkShare = 5, kNextRead = 4 + 5, kCountStop = 2, kAfterWalk = 2,
                kAppendShare = 19, kCloseShare = 21;
  constexpr int kPass = kMark + kMarkShare + kNextRead + kCountStop;
  g::pc(0x80030790u);
  const s32 first = g::rs(g::A0), n = g::rs(g::A1);
  g::charge(kCountTest);
  if (n <= 0) return refuse(kPrevRead + kPass + kAfterWalk + kAppendFree + kAppendShare + kCloseGap + kCloseShare);
  const s32 p = prev_of(first);
  g::charge(kPrevRead);
  s32 at = first, last = first, marked = 0;
  for (;;) {
    mark_released(at, kMarkShare);
    last = at;
    ++marked;
    at = next_of(at);
    // Both stop tests end the pass, after the next index is read: the
    // next index and the list's end (4 and its address words), the count (2).
    g::charge(kNextRead);
    if (at == kNone) {
      gx::skips(kCountStop);  // the count's test
      gx::pass_end(false, 0, kPass);
      break;
    }
    const bool again = marked != n;
    gx::pass_end(again, kCountStop, kPass);
    if (!again) break;
  }
  g::charge(kAfterWalk);
  append_free(first, last, kAppendShare);
  close_gap(p, at, kCloseShare);
  result(0);
}

// Release the active record a0 at once, marking it: v0 = 0.
// The 32 address words of its 76: the mark 3, the neighbours' reads 3, the
// append 12, the gap's closing 14.
GUEST_ROUTINE(80030940, 80030A6C) {
  constexpr int kEntry = 2, kMarkShare = 3, kReads = 4, kReadShare = 3, kAppendShare = 12, kCloseShare = 14;
  g::pc(0x80030940u);
  const s32 r = g::rs(g::A0);
  g::charge(kEntry);
  mark_released(r, kMarkShare);
  const s32 p = prev_of(r), s = next_of(r);
  g::charge(kReads + kReadShare);
  append_free(r, r, kAppendShare);
  close_gap(p, s, kCloseShare);
  result(0);
}

// Release the active run a0..a1, whose records carry the release mark
// already: v0 = 0.
// The 50 address words of its 92: the neighbours' reads 11, the append 18,
// the gap's closing 21.
GUEST_ROUTINE(80030A70, 80030BDC) {
  constexpr int kReads = 8, kReadShare = 11, kAppendShare = 18, kCloseShare = 21;
  g::pc(0x80030A70u);
  const s32 first = g::rs(g::A0), last = g::rs(g::A1);
  const s32 p = prev_of(first), s = next_of(last);
  g::charge(kReads + kReadShare);
  append_free(first, last, kAppendShare);
  close_gap(p, s, kCloseShare);
  result(0);
}
