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
// them (in proportion to the step's words, its choice's other side among
// them), charged with the step's own words and left out with it; the tests
// that read no record, the result and the return's pair take none. Each
// routine's steps are laid out below, in their order.
constexpr int kSide = 2;  // one side of a step's choice

// A result in v0: an index as a sign-extended 16-bit value, or 0 / -1; v0's
// set two words, before the return's pair.
constexpr int kResult = 2;
constexpr gx::step kResultSteps[] = {{.name = "result", .fixed = kResult}, {.name = "return_pair", .fixed = 2}};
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
// The release mark set: four words.
constexpr int kMark = 4;
template <class Lay>
void mark_released(s32 i, Lay lay, typename Lay::id s) {
  const u32 f = record(i) + REC_FLAGS;
  g::wr16(f, u16(g::rd16(f) | RECF_RELEASE));
  lay.lead(s, kMark);
}

// The take: its set-up 4, each pass 6 (the next index and the list's end 4,
// the loop's branch 2), its end 3.
constexpr int kTakeRead = 4, kTakeBranch = 2;
constexpr gx::step kTakeSteps[] = {{.name = "take_setup", .words = 4},
                                   {.name = "take_pass", .words = kTakeRead + kTakeBranch},
                                   {.name = "take_end", .words = 3}};

// The first n records of the free list: first = its head, last = the n-th,
// after = last's next. False, having written nothing, when the list ends
// before the n-th record (the walk's end left out).
template <class Lay>
bool take(s32 n, s32* first, s32* last, s32* after, Lay lay) {
  const s32 head = global(kFreeHead);
  s32 at = head;
  lay.run("take_setup");
  if (n <= 1) lay.skip("take_pass");  // the walk's pass, not entered
  for (s32 k = 1; k < n; ++k) {
    const s32 nx = next_of(at);
    lay.lead("take_pass", kTakeRead);
    if (nx == kNone) {
      gx::skips(kTakeBranch);  // the rest of the pass
      lay.skip("take_end");    // and the walk's end
      return false;
    }
    at = nx;
    gx::pass_end(k + 1 < n, kTakeBranch, lay.with("take_pass"));
  }
  *first = head;
  *last = at;
  *after = next_of(at);
  lay.run("take_end");
  return true;
}

// The free list loses its taken head run: `after` becomes its head. Six
// words and one side of its choice.
constexpr int kDetachWords = 6, kDetach = kDetachWords + kSide;
template <class Lay>
void detach(s32 after, Lay lay) {
  set_global(kFreeHead, after);
  if (after == kNone)
    set_global(kFreeTail, kNone);
  else
    set_prev(after, kNone);
  lay.lead("detach", kDetachWords);
  gx::skips(kSide);  // the other side
}

// first..last (already linked in order) at the active list's tail: 12 words
// and one side of its choice.
constexpr int kAppendWords = 12, kAppendActive = kAppendWords + kSide;
template <class Lay>
void append_active(s32 first, s32 last, Lay lay) {
  const s32 tail = global(kActiveTail);
  if (global(kActiveHead) == kNone)
    set_global(kActiveHead, first);
  else
    set_next(tail, first);
  set_prev(first, tail);
  set_global(kActiveTail, last);
  set_next(last, kNone);
  lay.lead("append", kAppendWords);
  gx::skips(kSide);  // the other side
}

// first..last between record r and its successor on the active list: 14
// words and one side of its choice.
constexpr int kInsertWords = 14, kInsertAfter = kInsertWords + kSide;
template <class Lay>
void insert_after(s32 r, s32 first, s32 last, Lay lay) {
  const s32 s = next_of(r);
  if (s == kNone)
    set_global(kActiveTail, last);
  else
    set_prev(s, last);
  set_next(r, first);
  set_prev(first, r);
  set_next(last, s);
  lay.lead("insert", kInsertWords);
  gx::skips(kSide);  // the other side
}

// first..last at the free list's tail: as the active list's append.
constexpr int kAppendFree = kAppendWords + kSide;
template <class Lay>
void append_free(s32 first, s32 last, Lay lay) {
  const s32 tail = global(kFreeTail);
  if (global(kFreeHead) == kNone)
    set_global(kFreeHead, first);
  else
    set_next(tail, first);
  set_prev(first, tail);
  set_global(kFreeTail, last);
  set_next(last, kNone);
  lay.lead("append", kAppendWords);
  gx::skips(kSide);  // the other side
}

// The active list closes over a run that left it: p and s are the run's
// neighbours as they were before it moved. Twelve words and one side of
// each of its two choices.
constexpr int kCloseWords = 12, kCloseGap = kCloseWords + 2 * kSide;
template <class Lay>
void close_gap(s32 p, s32 s, Lay lay) {
  if (p == kNone)
    set_global(kActiveHead, s);
  else
    set_next(p, s);
  if (s == kNone)
    set_global(kActiveTail, p);
  else
    set_prev(s, p);
  lay.lead("close", kCloseWords);
  gx::skips(2 * kSide);  // the other side of each choice
}

bool released(s32 i) { return (g::rd16(record(i) + REC_FLAGS) & RECF_RELEASE) != 0; }

// The tests before a one-record insertion's or a chain's: the free list,
// the anchor, its release mark (its record's address among the shares),
// the active list.
constexpr gx::step kAnchorTests[] = {{.name = "free_test", .fixed = 3},
                                     {.name = "anchor_test", .fixed = 2},
                                     {.name = "mark_test", .words = 5},
                                     {.name = "active_test", .fixed = 3}};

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
constexpr gx::step kChainSteps[] = {{.name = "tests", .fixed = 3},
                                    {.part = kTakeSteps},
                                    {.name = "append", .words = kAppendActive},
                                    {.name = "detach", .words = kDetach},
                                    {.part = kResultSteps}};
constexpr gx::layout kChain = gx::lay_out({.first = 0x800301CCu, .last = 0x80030328u}, kChainSteps);
GUEST_ROUTINE(800301CC, 80030328) {
  constexpr gx::laid<kChain> lay;
  g::pc(0x800301CCu);
  const s32 n = g::rs(g::A0);
  lay.run("tests");
  s32 first, last, after;
  if (n <= 0 || global(kFreeHead) == kNone) return refuse(lay.steps("take_setup", "detach"));
  if (!take(n, &first, &last, &after, lay)) return refuse(lay.steps("append", "detach"));
  append_active(first, last, lay);
  detach(after, lay);
  result(first);
}

// Insert a chain of a1 records after the active record a0: v0 = its first
// index or -1 (tests in this order: count, free list, anchor, anchor's
// release mark, active list, enough free records).
constexpr gx::step kChainAfterSteps[] = {{.name = "count_test", .fixed = 3},
                                         {.part = kAnchorTests},
                                         {.part = kTakeSteps},
                                         {.name = "insert", .words = kInsertAfter},
                                         {.name = "detach", .words = kDetach},
                                         {.part = kResultSteps}};
constexpr gx::layout kChainAfter = gx::lay_out({.first = 0x8003032Cu, .last = 0x80030508u}, kChainAfterSteps);
GUEST_ROUTINE(8003032C, 80030508) {
  constexpr gx::laid<kChainAfter> lay;
  g::pc(0x8003032Cu);
  const s32 r = g::rs(g::A0), n = g::rs(g::A1);
  lay.run("count_test");
  if (n <= 0) return refuse(lay.steps("free_test", "detach"));
  lay.run("free_test");
  if (global(kFreeHead) == kNone) return refuse(lay.steps("anchor_test", "detach"));
  lay.run("anchor_test");
  if (r < 0) return refuse(lay.steps("mark_test", "detach"));
  lay.run("mark_test");
  if (released(r)) return refuse(lay.steps("active_test", "detach"));
  lay.run("active_test");
  if (global(kActiveHead) == kNone) return refuse(lay.steps("take_setup", "detach"));
  s32 first, last, after;
  if (!take(n, &first, &last, &after, lay)) return refuse(lay.steps("insert", "detach"));
  insert_after(r, first, last, lay);
  detach(after, lay);
  result(first);
}

// Allocate one record at the active list's tail: v0 = its index, -1 when
// the free list is empty. The record keeps its flags, release mark included.
constexpr gx::step kOneSteps[] = {{.name = "free_test", .fixed = 3},
                                  {.name = "next_read", .words = 3},
                                  {.name = "append", .words = kAppendActive},
                                  {.name = "detach", .words = kDetach},
                                  {.part = kResultSteps}};
constexpr gx::layout kOne = gx::lay_out({.first = 0x8003050Cu, .last = 0x80030604u}, kOneSteps);
GUEST_ROUTINE(8003050C, 80030604) {
  constexpr gx::laid<kOne> lay;
  g::pc(0x8003050Cu);
  const s32 r = global(kFreeHead);
  lay.run("free_test");
  if (r == kNone) return refuse(lay.steps("next_read", "detach"));
  const s32 after = next_of(r);
  lay.run("next_read");
  append_active(r, r, lay);
  detach(after, lay);
  result(r);
}

// Insert one record after the active record a0: v0 = its index or -1.
constexpr gx::step kOneAfterSteps[] = {{.part = kAnchorTests},
                                       {.name = "next_read", .words = 3},
                                       {.name = "insert", .words = kInsertAfter},
                                       {.name = "detach", .words = kDetach},
                                       {.part = kResultSteps}};
constexpr gx::layout kOneAfter = gx::lay_out({.first = 0x80030608u, .last = 0x8003078Cu}, kOneAfterSteps);
GUEST_ROUTINE(80030608, 8003078C) {
  constexpr gx::laid<kOneAfter> lay;
  g::pc(0x80030608u);
  const s32 r = g::rs(g::A0);
  const s32 fresh = global(kFreeHead);
  lay.run("free_test");
  if (fresh == kNone) return refuse(lay.steps("anchor_test", "detach"));
  lay.run("anchor_test");
  if (r < 0) return refuse(lay.steps("mark_test", "detach"));
  lay.run("mark_test");
  if (released(r)) return refuse(lay.steps("active_test", "detach"));
  lay.run("active_test");
  if (global(kActiveHead) == kNone) return refuse(lay.steps("next_read", "detach"));
  const s32 after = next_of(fresh);
  lay.run("next_read");
  insert_after(r, fresh, fresh, lay);
  detach(after, lay);
  result(fresh);
}

// Release a1 records from the active record a0 on (fewer when the active
// list ends first), marking each: v0 = 0, or -1 with nothing written for
// a1 <= 0. A pass: the mark, the next index and the list's end, the count.
constexpr gx::step kRunSteps[] = {
    {.name = "count_test", .fixed = 3},       {.name = "prev_read", .words = 4},     {.name = "mark", .words = kMark},
    {.name = "next_read", .words = 4},        {.name = "count_stop", .fixed = 2},    {.name = "after_walk", .fixed = 2},
    {.name = "append", .words = kAppendFree}, {.name = "close", .words = kCloseGap}, {.part = kResultSteps}};
constexpr gx::layout kRun = gx::lay_out({.first = 0x80030790u, .last = 0x8003093Cu}, kRunSteps);
GUEST_ROUTINE(80030790, 8003093C) {
  constexpr gx::laid<kRun> lay;
  g::pc(0x80030790u);
  const s32 first = g::rs(g::A0), n = g::rs(g::A1);
  lay.run("count_test");
  if (n <= 0) return refuse(lay.steps("prev_read", "close"));
  const s32 p = prev_of(first);
  lay.run("prev_read");
  s32 at = first, last = first, marked = 0;
  for (;;) {
    mark_released(at, lay, "mark");
    last = at;
    ++marked;
    at = next_of(at);
    // Both stop tests end the pass, after the next index is read: the
    // next index and the list's end, the count.
    lay.run("next_read");
    if (at == kNone) {
      lay.skip("count_stop");  // the count's test
      gx::pass_end(false, 0, lay.steps("mark", "count_stop"));
      break;
    }
    const bool again = marked != n;
    gx::pass_end(again, lay.with("count_stop"), lay.steps("mark", "count_stop"));
    if (!again) break;
  }
  lay.run("after_walk");
  append_free(first, last, lay);
  close_gap(p, at, lay);
  result(0);
}

// Release the active record a0 at once, marking it: v0 = 0.
constexpr gx::step kReleaseSteps[] = {{.name = "entry", .fixed = 2},         {.name = "mark", .words = kMark},
                                      {.name = "reads", .words = 4},         {.name = "append", .words = kAppendFree},
                                      {.name = "close", .words = kCloseGap}, {.part = kResultSteps}};
constexpr gx::layout kRelease = gx::lay_out({.first = 0x80030940u, .last = 0x80030A6Cu}, kReleaseSteps);
GUEST_ROUTINE(80030940, 80030A6C) {
  constexpr gx::laid<kRelease> lay;
  g::pc(0x80030940u);
  const s32 r = g::rs(g::A0);
  lay.run("entry");
  mark_released(r, lay, "mark");
  const s32 p = prev_of(r), s = next_of(r);
  lay.run("reads");
  append_free(r, r, lay);
  close_gap(p, s, lay);
  result(0);
}

// Release the active run a0..a1, whose records carry the release mark
// already: v0 = 0.
constexpr gx::step kMarkedRunSteps[] = {{.name = "reads", .words = 8},
                                        {.name = "append", .words = kAppendFree},
                                        {.name = "close", .words = kCloseGap},
                                        {.part = kResultSteps}};
constexpr gx::layout kMarkedRun = gx::lay_out({.first = 0x80030A70u, .last = 0x80030BDCu}, kMarkedRunSteps);
GUEST_ROUTINE(80030A70, 80030BDC) {
  constexpr gx::laid<kMarkedRun> lay;
  g::pc(0x80030A70u);
  const s32 first = g::rs(g::A0), last = g::rs(g::A1);
  const s32 p = prev_of(first), s = next_of(last);
  lay.run("reads");
  append_free(first, last, lay);
  close_gap(p, s, lay);
  result(0);
}
