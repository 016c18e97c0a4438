// The link message queue: game events bound for the other cabinet wait here,
// 32 records on a send list and a free list, until the send pass has written
// them often enough or the other cabinet has acknowledged them. A full table
// pushes out its least urgent message for a more urgent one.
#include "guest/link_messages/link_messages.h"

using namespace link_messages;

// Each end's two sides (the neighbour's link, or the list's head or tail)
// are charged as 2 words of the 22, the other side's 2 left out.
void link_messages::swap_with_previous(s32 i) {
  const s32 j = prev_of(i);
  const s32 before = prev_of(j);
  const s32 after = next_of(i);
  g::charge(8);
  if (before >= 0)
    set_next(before, i);
  else
    g::wr32(kSendHead, u32(i));
  set_prev(i, before);
  set_next(i, j);
  set_prev(j, i);
  set_next(j, after);
  g::charge(10);
  if (after >= 0)
    set_prev(after, j);
  else
    g::wr32(kSendTail, u32(j));
  g::charge(4);
  gx::skips(2 + 2);  // the other side of each end
}

// Initialisation: every record free, in index order; every record at
// generation 0 and every seen byte aged out. Use counters stay; no
// completion routine runs.
// The split between the steps is an estimate: 15 words of stores, 6 for
// record 31, 2 before the links' loop and its pass of 6, 7 for record 0, 6
// before the id loop and its pass of 4, 3 before the seen loop and its pass
// of 4, 1 and the return's pair at the end. The range holds each loop's
// last pass; every other pass runs its words again.
GUEST_ROUTINE(800A9D20, 800A9DFC) {
  g::wr32(kAgeAtClose, 0);
  g::wr8(kFullCount, 0);
  g::wr32(kSendSwitch, 1);
  g::wr32(kFreeHead, 0);
  g::wr32(kFreeTail, u32(kRecordCount - 1));
  g::wr32(kSendHead, 0xFFFFFFFFu);
  g::wr32(kSendTail, 0xFFFFFFFFu);
  g::charge(15);
  set_prev(kRecordCount - 1, kRecordCount - 2);
  set_next(kRecordCount - 1, -1);
  g::charge(6 + 2);
  for (s32 i = kRecordCount - 2; i >= 1; --i) {
    set_prev(i, i - 1);
    set_next(i, i + 1);
    gx::pass_end(i > 1, 6, 6);
  }
  set_prev(0, -1);
  set_next(0, 1);
  g::charge(7 + 6);
  for (s32 k = kRecordCount - 1; k >= 0; --k) {
    g::wr8(kNextId + u32(k), u8(k));
    gx::pass_end(k > 0, 4, 4);
  }
  g::charge(3);
  for (s32 k = kRecordCount - 1; k >= 0; --k) {
    g::wr8(kSeen + u32(k), 0xFF);
    gx::pass_end(k > 0, 4, 4);
  }
  g::charge(1);
  g::ret();
}

// The send switch: a0 != 0 switches sending on (1), 0 off.
GUEST_ROUTINE(800A9E00, 800A9E0C) {
  g::wr32(kSendSwitch, g::r(g::A0) != 0 ? 1u : 0u);
  g::charge(2);
  g::ret();
}

// Removal of send-list record a0 with the reason bits a1: its completion
// routine learns why (record still queued, payload intact), then the record
// goes to the tail of the free list.
// The split between the steps is an estimate: 11 words to the completion
// routine's test, 5 for its call; 13 to the free list's test, 3 for a new
// head, 8 to link the old tail; 8 to end the free list; for each neighbour
// a test of 3, 10 to link it, 1 for the list's end; 7 at the end. The
// completion routine's site is placed by these words.
GUEST_ROUTINE(800A9E10, 800A9F58) {
  gx::frame fr(32, 24);
  const s32 i = g::rs(g::A0);
  const u32 reasons = g::r(g::A1);
  const u32 done = g::rd32(record(i) + MSG_ON_DONE);
  g::charge(11);
  if (done != 0) {
    g::r(g::A0, record(i) + MSG_PAYLOAD);
    g::r(g::A1, reasons);
    g::charge(3);
    g::pc(0x800A9E48u);
    if (!g::call_ptr(done)) return;
  } else {
    gx::skips(3 + 2);  // the completion routine's call
  }
  const s32 pp = prev_of(i);
  const s32 nn = next_of(i);
  const s32 free_tail = g::rds32(kFreeTail);
  g::charge(13);
  if (g::rds32(kFreeHead) < 0) {
    g::wr32(kFreeHead, u32(i));
    g::charge(3);
    gx::skips(8);  // the old tail's link
  } else {
    set_next(free_tail, i);
    g::charge(8);
    gx::skips(3);  // the new head
  }
  set_prev(i, free_tail);
  set_next(i, -1);
  g::wr32(kFreeTail, u32(i));
  g::charge(8);
  g::charge(3);
  if (pp >= 0) {
    set_next(pp, nn);
    g::charge(10);
    gx::skips(1);  // the send list's new head
  } else {
    g::wr32(kSendHead, u32(nn));
    g::charge(1);
    gx::skips(10);  // the previous record's link
  }
  g::charge(3);
  if (nn >= 0) {
    set_prev(nn, pp);
    g::charge(10);
    gx::skips(1);  // the send list's new tail
  } else {
    g::wr32(kSendTail, u32(pp));
    g::charge(1);
    gx::skips(10);  // the next record's link
  }
  g::charge(5);
  fr.pop();
  g::ret();
}

namespace {

// With every record queued: the message that a request of priority p may
// push out (the least urgent, if less urgent than p; among those the one
// sent most often, the last on a tie), or -1.
// Its words: 6 before the loop, a pass of 20 (the priority's test 5, a new
// lowest priority's two moves, the count's test 5, the candidate's two moves,
// the next index and the branch back 6), 3 after it.
constexpr int kVictimPass = 5 + 2 + 5 + 2 + 6;
s32 choose_victim(s32 p) {
  s32 best = p, most = 0, victim = -1;
  s32 r = g::rds32(kSendHead);
  g::charge(6);
  if (r < 0) gx::skips(kVictimPass);  // the loop, not entered
  while (r >= 0) {
    const s32 pri = priority_of(r);
    g::charge(5);
    if (pri > best) {
      best = pri;
      most = 0;
      g::charge(2);
    } else {
      gx::skips(2);  // the new lowest priority's moves
    }
    const s32 sent = g::rds16(record(r) + MSG_SENT);
    g::charge(5);
    if (pri == best && sent >= most) {
      most = sent;
      victim = r;
      g::charge(2);
    } else {
      gx::skips(2);  // the candidate's moves
    }
    r = next_of(r);
    gx::pass_end(r >= 0, 6, kVictimPass);
  }
  g::charge(3);
  return best == p ? -1 : victim;
}

}  // namespace

// Queueing: a0 encoder, a1 its argument, a2 completion routine or 0, a3 the
// request word (send limit, priority, acknowledgement). v0 = the message's
// id, or -1 when the table is full of messages at least as urgent.
// The split between the steps is an estimate (only the range is given): the
// frame 2 and the arguments 10; with the table full the count 4, the choice,
// the refusal 3 with its close, the removal's call with two arguments; the
// record taken 10, the send list's end 8 with either side 2, the links 4,
// the fields 26; the priority's test 2 and a pass of 34 (the predecessor's
// test 4, the swap, the branch back 4); the free list's head 3 and its end 4
// with either side 2; the encoder's call 4, the length 5, the report's call
// with its argument 3, the id and the close 4, the return 2. The 80 words
// the steps leave of the range's 245 are shared out over them by their
// words (the frame, the loops' passes and the calls' pairs take none), so
// that a refusal charges only the shares of the steps it runs; the three
// call sites stand where that layout puts them.
constexpr gx::step kQueueSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "arguments", .words = 10},
    {.name = "full_count", .words = 4},
    {.name = "victim", .words = 6 + 3},  // the choice before and after its loop
    {.name = "victim_pass", .fixed = kVictimPass},
    {.name = "refusal", .words = 3},
    {.name = "removal", .words = 2},  // its two argument moves
    {.name = "removal_call", .fixed = 2},
    {.name = "record", .words = 10},
    {.name = "send_end", .words = 8},
    {.name = "send_end_other", .words = 2},  // the send list end's other side
    {.name = "links", .words = 4},
    {.name = "fields", .words = 26},
    {.name = "priority_test", .words = 2},
    {.name = "ahead_pass", .fixed = 4 + kSwapWords + 4},
    {.name = "free_head", .words = 3},
    {.name = "free_end", .words = 4},
    {.name = "free_end_other", .words = 2},  // the free list end's other side
    {.name = "encoder", .words = 2},         // its two argument moves
    {.name = "encoder_call", .fixed = 2},
    {.name = "length", .words = 5},
    {.name = "report", .words = 1},  // its argument's move
    {.name = "report_call", .fixed = 2},
    {.name = "close", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kQueue = gx::lay_out({.first = 0x800A9F5Cu, .last = 0x800AA32Cu}, kQueueSteps);

GUEST_ROUTINE(800A9F5C, 800AA32C) {
  constexpr gx::laid<kQueue> lay;
  constexpr int kAheadPass = lay.with("ahead_pass");
  gx::frame fr(40, 36);
  lay.run("frame");
  const u32 encoder = g::r(g::A0);
  const u32 argument = g::r(g::A1);
  const u32 done = g::r(g::A2);
  const u32 request = g::r(g::A3);
  const s32 p = s32((request >> REQUEST_PRIORITY_SHIFT) & 0xFFu);
  lay.run("arguments");
  if (g::rds32(kFreeHead) >= 0) {
    lay.skip("full_count", "removal_call");  // the full table's choice
  } else {
    g::wr8(kFullCount, u8(g::rd8(kFullCount) + 1));
    lay.run("full_count");
    lay.lead("victim");  // its share; the choice charges its own words
    const s32 victim = choose_victim(p);
    if (victim < 0) {
      g::r(g::V0, 0xFFFFFFFFu);
      lay.run("refusal");
      lay.skip("removal", "close");  // the rest of the routine
      fr.pop();
      g::ret();
      return;
    }
    lay.skip("refusal");
    lay.lead("removal");
    if (!gx::call_args(kRemove, lay.at("removal_call"), 2, u32(victim), REASON_PUSHED_OUT)) return;
  }

  // Take the head of the free list and append it to the send list.
  const s32 i = g::rds32(kFreeHead);
  const u32 rec = record(i);
  const s32 n = next_of(i);
  const s32 tail = g::rds32(kSendTail);
  lay.run("record");
  if (g::rds32(kSendHead) < 0)
    g::wr32(kSendHead, u32(i));
  else
    set_next(tail, i);
  lay.run("send_end");
  lay.skip("send_end_other");
  set_prev(i, tail);
  set_next(i, -1);
  lay.run("links");

  g::wr16(rec + MSG_PRIORITY, u16(p));
  g::wr16(rec + MSG_LIMIT, u16(request & REQUEST_LIMIT));
  g::wr16(rec + MSG_SENT, 0);
  const u8 id = g::rd8(kNextId + u32(i));
  g::wr8(rec + MSG_ID, id);
  g::wr8(kNextId + u32(i), u8(id + kGenerationStep));
  const u32 ack = (request & REQUEST_ACK) ? FLAG_ACK_WANTED : 0u;
  g::wr8(rec + MSG_FLAGS, u8(((g::rd8(rec + MSG_FLAGS) & 0xFCu) | ack) + FLAG_USE_STEP));
  g::wr32(rec + MSG_ON_DONE, done);
  g::wr32(kSendTail, u32(i));
  lay.run("fields");

  // Priority 0 goes ahead of every less urgent message.
  lay.run("priority_test");
  if (p == 0) {
    for (;;) {
      const s32 j = prev_of(i);
      g::charge(4);
      if (j < 0 || priority_of(j) <= 0) {
        gx::skips(kSwapWords + 4);  // the swap and the branch back
        gx::pass_end(false, 0, kAheadPass);
        break;
      }
      swap_with_previous(i);
      gx::loop_pass(4, kAheadPass);
    }
  } else {
    lay.skip("ahead_pass");  // the loop, not entered
  }

  g::wr32(kFreeHead, u32(n));
  lay.run("free_head");
  if (n >= 0)
    set_prev(n, -1);
  else
    g::wr32(kFreeTail, 0xFFFFFFFFu);
  lay.run("free_end");
  lay.skip("free_end_other");

  // The encoder writes the payload; v0 = the address past its last byte.
  g::r(g::A0, rec + MSG_PAYLOAD);
  g::r(g::A1, argument);
  lay.run("encoder");
  g::pc(lay.at("encoder_call"));
  if (!g::call_ptr(encoder)) return;
  const u32 length = (g::r(g::V0) - (rec + MSG_PAYLOAD)) & 0xFFFFu;
  g::wr16(rec + MSG_LENGTH, u16(length));
  lay.run("length");
  if (length >= kPayloadSize) {
    lay.lead("report");
    if (!gx::call_args(kWindowPrint, lay.at("report_call"), 1, kPayloadTooLongText)) return;
  } else {
    lay.skip("report", "report_call");  // the report
  }
  g::r(g::V0, g::rd8(rec + MSG_ID));
  lay.run("close");
  fr.pop();
  g::ret();
}
