// When a transfer begins, the ids of this cabinet's live objects are taken
// into a table; the passes then send each object's state (and, for moving
// kinds, its extra state) and one block of both players' data, a few link
// messages per frame, retrying whatever the full queue refused.
#include "guest/object_pool/object_pool.h"
#include "guest/object_transfers/object_transfers.h"

using namespace object_transfers;

namespace {

u32 rec(s32 i) { return object_pool::kPool + object_pool::kRecordSize * u32(i); }

// One queued transfer message; v0 is the id, negative when refused.
bool queue(u32 site, u32 encoder, u32 arg, s32* answer) {
  if (!gx::call_args(prog::kLinkQueue, site, 4, encoder, arg, 0, kQueueFlags)) return false;
  *answer = s32(g::r(g::V0));
  return true;
}

void finish_if_done(bool reset_pos) {
  if (s32(g::rd32(kIdPos)) >= s32(g::rd32(kIdCount))) {
    g::wr32(kSendState, g::rd32(kSendState) + 1);
    if (reset_pos) g::wr32(kIdPos, 0);
  }
}

}  // namespace

// Fills the id table with the live objects that are not held out, in list
// order, at most 128 (more prints the overflow message).
// The split of the 90 words is an estimate (only the range is given): the
// frame 2, the set-up 10 (the saved halfwords, the three zeros and cur); a
// pass 48: cur's test 2, the next index of cur 9 or the list's head 2, the
// walk's pass 18 (the end test 2, the record's address and flags 7, the two
// bit tests 3 each, the next index and the branch back 3), the count's test
// 5, the held-out test 3, the store 7 and the branch back 2; the overflow 10
// (its two moves, the three calls' pairs, the jump to the end 2); the end 1
// and the return 2. The 17 words the steps leave of the range are shared out
// over them by their words (the frame, the pairs and the return take none),
// the passes' among them, so that the walk that finds the list's end
// charges only the steps it runs. The calls stand where that layout puts
// them.
constexpr gx::step kIdsSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "setup", .words = 10},     {.name = "pick", .words = 2},       {.name = "next", .words = 9},
    {.name = "head", .words = 2},       {.name = "walk_end", .words = 2},   {.name = "address", .words = 7},
    {.name = "bit", .words = 3},        {.name = "bit15", .words = 3},      {.name = "walk_step", .words = 3},
    {.name = "count", .words = 5},      {.name = "held_out", .words = 3},   {.name = "store", .words = 7},
    {.name = "back", .words = 2},       {.name = "attr", .words = 1},        // its argument's move
    {.name = "attr_call", .fixed = 2},  {.name = "print", .words = 1},       // the text's address, one word of it
    {.name = "print_call", .fixed = 2}, {.name = "attr2_call", .fixed = 2},  // its move in the delay slot
    {.name = "over_jump", .words = 2},  {.name = "end", .words = 1},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kIds = gx::lay_out({.first = 0x800C8DA8u, .last = 0x800C8F0Cu}, kIdsSteps);

GUEST_ROUTINE(800C8DA8, 800C8F0C) {
  constexpr gx::laid<kIds> lay;
  constexpr int kWalk = lay.steps("walk_end", "walk_step"), kPass = lay.steps("pick", "back");
  gx::frame fr(32, 24);
  lay.run("frame");
  g::wr16(kStartKeys, g::rd16(player_record::kRecords + PR_NODE_ID));
  g::wr16(kSaved35C1, g::rd16(player_record::kRecords + player_record::kRecordSize + PR_NODE_ID));
  g::wr32(kIdCount, 0);
  g::wr32(kIdPos, 0);
  g::wr32(kPassPause, 0);
  lay.run("setup");
  s32 cur = -1;
  for (;;) {
    lay.run("pick");
    s32 i;
    if (cur < 0) {
      i = object_pool::first_active();
      lay.skip("next");  // cur's next index
      lay.run("head");
    } else {
      i = object_pool::next_index(rec(cur));
      lay.run("next");
      lay.skip("head");  // the list's head
    }
    // The walk to the next live record; its end test leaves for the return.
    for (;;) {
      lay.run("walk_end");
      if (i < 0) {
        lay.skip("address", "over_jump");  // the walk's rest, the count, the store, the overflow
        lay.run("end");
        fr.pop();
        g::ret();
        return;
      }
      const u16 f = g::rd16(rec(i) + 8);
      lay.run("address");
      lay.run("bit");
      if (f & 1) {
        lay.run("bit15");
        if (!(f & 0x8000)) {
          lay.skip("walk_step");
          break;
        }
      } else {
        lay.skip("bit15");  // the bit-15 test
      }
      i = object_pool::next_index(rec(i));
      gx::loop_pass(lay.with("walk_step"), kWalk);
    }
    const u32 count = g::rd32(kIdCount);
    lay.run("count");
    if (s32(count) >= s32(kIdCapacity)) {
      lay.skip("held_out", "back");  // the held-out test, the store
      lay.lead("attr");
      if (!gx::call_args(kWindowAttr, lay.at("attr_call"), 1, 0xD000)) return;
      // The text's address takes one word between the calls, one in a delay
      // slot; the last attribute's move sits in its call's delay slot.
      lay.lead("print");
      if (!gx::call_args(kWindowPrint, lay.at("print_call"), 1, kOverflowText)) return;
      if (!gx::call_args(kWindowAttr, lay.at("attr2_call"), 0, 0xF000)) return;
      lay.run("over_jump");
      lay.run("end");
      fr.pop();
      g::ret();
      return;
    }
    lay.run("held_out");
    if (s32(g::rd32(rec(i) + 0x18)) >= 0) {
      g::wr16(kIdTable + 2 * count, g::rd16(rec(i) + 0x9A));
      g::wr32(kIdCount, count + 1);
      lay.run("store");
    } else {
      lay.skip("store");
    }
    cur = i;
    gx::loop_pass(lay.with("back"), kPass);
  }
}

// Object state pass: after a pause call, up to four objects a call, one
// message each by its state class.
// The split between the steps is an estimate: the pause's test 6 words and
// its step 4; a pass 79: the cursor's test 4, the state's step, the cursor's
// reset and the jump to the end 8, the id and its lookup 8, the lookup's
// test 2, a missing object's step 6, the class's load and tests 8, the four
// queue blocks 30 (each call 6 and a jump to the answer's test 2, the last
// without), the bit-19 test 2, the answer's test 2, the cursor's step and
// the pause's store 6, the count 3; the end test 4 and its steps 6; the end
// 2 with the word of the range that no step names.
GUEST_ROUTINE(800C8F10, 800C90B8) {
  constexpr int kPause = 4, kLeave = 8, kMissing = 6, kQueues = 4 * 6 + 3 * 2, kAdvance = 6;
  constexpr int kPass = 4 + kLeave + 8 + 2 + kMissing + 8 + kQueues + 2 + 2 + kAdvance + 3;
  constexpr int kEnd = 4 + 6;
  gx::frame fr(32, 28, gx::charged);
  const s32 pause = s32(g::rd32(kPassPause));
  g::charge(6);
  if (pause > 0) {
    g::wr32(kPassPause, u32(pause - 1));
    g::charge(kPause);
    gx::skips(kPass + kEnd);  // the passes, the end test
    g::charge(2 + 1);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kPause);  // the pause's step
  for (int n = 0; n < 4; ++n) {
    const s32 pos = s32(g::rd32(kIdPos));
    g::charge(4);
    if (pos >= s32(g::rd32(kIdCount))) {
      g::wr32(kSendState, g::rd32(kSendState) + 1);
      g::wr32(kIdPos, 0);
      g::charge(kLeave);
      gx::skips(kPass - 4 - kLeave + kEnd);  // the rest of the pass, the end test
      g::charge(2 + 1);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kLeave);  // the state's step
    const u32 id = u32(s32(s16(g::rd16(kIdTable + 2 * u32(pos)))));
    g::charge(3);
    if (!gx::call_args(prog::kFindBody, 0x800C8F7Cu, 3, id)) return;
    const u32 b = g::r(g::V0);
    g::charge(2);
    if (b == 0xFFFFFFFFu) {
      g::wr32(kIdPos, g::rd32(kIdPos) + 1);
      g::charge(kMissing);
      gx::skips(8 + kQueues + 2 + 2 + kAdvance);  // the class's steps, the queue, the answer
      gx::pass_end(n + 1 < 4, 3, kPass);
      continue;
    }
    gx::skips(kMissing);  // a missing object's step
    const u32 flags = g::rd32(b);
    s32 answer = 0;
    g::charge(8);
    const int cls = state_class(flags);
    // Each class runs its own queue block and passes over the others'.
    switch (cls) {
      case 2:
        gx::skips(kQueues - 8 + 2);  // the other blocks, the bit-19 test
        if (!queue(0x800C8FC8u, kEncClass2, b, &answer)) return;
        g::charge(2);
        break;
      case 0:
        gx::skips(kQueues - 8 + 2);  // the other blocks, the bit-19 test
        if (!queue(0x800C8FECu, kEncClass0, b, &answer)) return;
        g::charge(2);
        break;
      case 1:
        gx::skips(kQueues - 8 + 2);  // the other blocks, the bit-19 test
        if (!queue(0x800C9010u, kEncClass1, b, &answer)) return;
        g::charge(2);
        break;
      default:
        gx::skips(kQueues - 6);  // the other blocks
        g::charge(2);
        if (!(flags & 0x00080000u)) {
          if (!queue(0x800C9038u, kEncClass3, b, &answer)) return;
        } else {
          gx::skips(6);  // the queue
        }
        break;
    }
    g::charge(2);
    if (answer >= 0) {
      g::wr32(kIdPos, g::rd32(kIdPos) + 1);
      g::wr32(kPassPause, 1);
      g::charge(kAdvance);
    } else {
      gx::skips(kAdvance);  // the cursor's step
    }
    gx::pass_end(n + 1 < 4, 3, kPass);
  }
  const bool done = s32(g::rd32(kIdPos)) >= s32(g::rd32(kIdCount));
  finish_if_done(true);
  g::charge(4);
  if (done)
    g::charge(6);
  else
    gx::skips(6);  // the state's step and the cursor's reset
  g::charge(2 + 1);
  fr.pop();
  g::ret();
}

// Player transfer block: both records' transfer fields (record 1's entry
// first) with this cabinet's +0x390 and +0x394, queued as one message. The
// split between the steps is an estimate, and the queue's place is laid out
// from it: each entry 24 words, then the queue's moves and call.
GUEST_ROUTINE(800C90BC, 800C91B8) {
  gx::frame fr(80, 72);
  const u32 block = fr.sp() + 16;
  const u32 p = player_record::kRecords + player_record::kRecordSize * g::rd32(player_record::kLocalIndex);
  const u32 w390 = g::rd32(p + PR_TIME_A), w394 = g::rd32(p + PR_TIME_B);
  for (int k = 1; k >= 0; --k) {
    const u32 r = player_record::kRecords + player_record::kRecordSize * u32(k);
    const u32 e = block + 28 * u32(k);
    g::wr16(e + 0, g::rd16(r + PR_NODE_ID));
    g::wr16(e + 2, g::rd16(k ? kSaved35C1 : kStartKeys));
    g::wr32(e + 4, g::rd32(r + PR_FLAGS));
    g::wr16(e + 8, (g::rd32(r + PR_STATE) & kStateSegmentBit) ? u16(0xFFFE) : g::rd16(r + PR_TRACK_POS));
    g::wr16(e + 10, g::rd16(r + PR_MARK_A));
    g::wr16(e + 12, g::rd16(r + PR_MARK_B));
    g::wr8(e + 14, g::rd8(r + PR_PROGRESS));
    g::wr32(e + 16, w390);
    g::wr32(e + 20, w394);
    g::wr32(e + 24, g::rd32(r + PR_SEG_FRAMES));
    g::charge(24);
  }
  s32 answer = 0;
  if (!queue(0x800C918Cu, kEncPlayers, block, &answer)) return;
  if (answer >= 0) g::wr32(kSendState, g::rd32(kSendState) + 1);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Extra-state pass: up to four objects a call; moving kinds (classes 1 and
// 2) with a non-zero +0x11C or +0x120 get one message.
// The split between the steps is an estimate: the set-up 7 words (with the 5
// of the range that no step names); a pass 45: the cursor's test 4, the
// state's step and the jump to the end 6, the id and its lookup 8, the
// lookup's test 2, the class's tests 6, the extra words' 4, the queue's call
// 6, its answer's test 2, the cursor's step 4, the count 3; the end test 4
// and its state step 4; the end 8. The calls' places are laid out from
// these estimates, word after word.
GUEST_ROUTINE(800C91BC, 800C92DC) {
  constexpr int kLeave = 6, kQueue = 6 + 2, kStep = 4, kPass = 4 + kLeave + 8 + 2 + 6 + 4 + kQueue + kStep + 3;
  gx::frame fr(32, 24, gx::charged);
  g::charge(7);
  for (int n = 0; n < 4; ++n) {
    const s32 pos = s32(g::rd32(kIdPos));
    g::charge(4);
    if (pos >= s32(g::rd32(kIdCount))) {
      g::wr32(kSendState, g::rd32(kSendState) + 1);
      g::charge(kLeave);
      gx::skips(kPass - 4 - kLeave + 4 + 4);  // the rest of the pass, the end test
      g::charge(8);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kLeave);  // the state's step
    const u32 id = u32(s32(s16(g::rd16(kIdTable + 2 * u32(pos)))));
    g::charge(3);
    if (!gx::call_args(prog::kFindBody, 0x800C9220u, 3, id)) return;
    const u32 b = g::r(g::V0);
    g::charge(2);
    bool advance = true;
    if (b == 0xFFFFFFFFu) {
      gx::skips(6 + 4 + kQueue);  // the tests, the queue
    } else {
      const int cls = state_class(g::rd32(b));
      g::charge(6);
      if (cls != 1 && cls != 2) {
        gx::skips(4 + kQueue);  // the extra words' tests, the queue
      } else {
        g::charge(4);
        if (g::rd32(b + 0x11C) == 0 && g::rd32(b + 0x120) == 0) {
          gx::skips(kQueue);  // the queue
        } else {
          s32 answer = 0;
          if (!queue(0x800C9268u, kEncExtra, b, &answer)) return;
          advance = answer >= 0;
          g::charge(2);
        }
      }
    }
    if (advance) {
      g::wr32(kIdPos, g::rd32(kIdPos) + 1);
      g::charge(kStep);
    } else {
      gx::skips(kStep);  // the cursor's step
    }
    gx::pass_end(n + 1 < 4, 3, kPass);
  }
  const bool done = s32(g::rd32(kIdPos)) >= s32(g::rd32(kIdCount));
  finish_if_done(false);
  g::charge(4);
  if (done)
    g::charge(4);
  else
    gx::skips(4);  // the state's step
  g::charge(8);
  fr.pop();
  g::ret();
}
