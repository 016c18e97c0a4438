// The link hand-over after this cabinet has left its play: a wait for the
// other cabinet, then a few seconds of answering its requests for objects by
// sending their full state, until the requests stop, the time is up or the
// link is gone; then this cabinet leaves linked play.
#include "guest/link_handover/link_handover.h"

using namespace link_handover;

namespace {

// Out of linked play: link mode 1, no link timeout, hand-over bit clear,
// hand-over over; 9 words from `at`, the stores' base among them.
void leave_link(u32 at) {
  g::pc(at);
  g::wr32(kLinkMode, 1);
  g::wr32(kLinkTimeout, 0);
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & ~kHandoverBit));
  g::wr32(kOver, 1);
  g::charge(9);
}

// The staged copy of object `obj`: its bytes +24 to +367 in 21 blocks of 16
// bytes and a last 8, then its six tail words. 25 words before the blocks'
// loop, a pass of 10 (the range holds the last), 4 for the last 8 bytes, 12
// for the tail (the split is an estimate).
constexpr int kStageWords = 25 + 10 + 4 + 12;
void stage(u32 obj) {
  const u32 from = obj + REC_BLOCK;
  u32 done = 0;
  g::charge(25);
  for (; done + 16 <= kSentBytes; done += 16) {
    for (u32 k = 0; k < 16; k += 4) g::wr32(kStaged + done + k, g::rd32(from + done + k));
    gx::pass_end(done + 32 <= kSentBytes, 10, 10);
  }
  for (; done < kSentBytes; done += 4) g::wr32(kStaged + done, g::rd32(from + done));
  g::charge(4);
  for (u32 k = 0; k < 24; k += 4) g::wr32(kStagedTail + k, g::rd32(obj + OBJ_TRACK_SCALE + k));
  g::charge(12);
}

}  // namespace

// Leaves linked play and marks the hand-over over; v0 keeps the link block's
// address. Its 9 words before the return are the stores' block.
GUEST_ROUTINE(80014E10, 80014E38) {
  g::r(g::V0, kLinkMode);  // the stores' base
  leave_link(0x80014E10u);
  g::ret();
}

// Starts the hand-over: the wait state with its full count.
GUEST_ROUTINE(80014E3C, 80014E4C) {
  g::pc(0x80014E3Cu);
  g::r(g::V0, u32(kWaitFrames));
  g::wr32(kState, 0);
  g::wr32(kCounter, u32(kWaitFrames));
  g::charge(3);
  g::ret();
}

// Wait state: the link goes on while the other cabinet holds the wait bit,
// at most 241 frames; then the answer state follows, with the link alive or,
// when the link is gone, already over.
// The split between the steps is an estimate: the frame's 2 words, 4 for
// the counter and its test, 3 for the wait bit's test; when the wait ends 6
// for its stores, 4 and 3 for the link's two tests, 10 for leaving linked
// play, 11 for the answer state's start; 4 to return.
GUEST_ROUTINE(80014E50, 80014F38) {
  constexpr int kEnds = 6 + 4 + 3 + 10 + 11;
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kLinkReceive, 0x80014E58u)) return;  // other cabinet's frame
  g::pc(0x80014E60u);
  const s32 left = g::rds32(kCounter) - 1;
  g::wr32(kCounter, u32(left));
  g::charge(4);
  bool ends = left < 0;
  if (!ends) {
    g::charge(3);
    ends = !(g::rd8(kGameFlags) & kHoldBit);
  } else {
    gx::skips(3);  // the wait bit's test
  }
  if (ends) {
    g::pc(0x80014E7Cu);
    g::wr32(kOver, 0);
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | kHandoverBit));
    g::charge(6 + 4);
    bool alive = false;
    if (g::rd32(kLinkMode) == 2) {
      g::charge(3);
      alive = g::rd32(kLinkTimeout) != 0;
    } else {
      gx::skips(3);  // the timeout's test
    }
    if (!alive) {
      leave_link(0x80014EB0u);
      g::charge(1);
    } else {
      gx::skips(10);  // leaving linked play
    }
    g::pc(0x80014ED8u);
    g::wr32(kAnswerTimeout, u32(kAnswerFrames));
    g::wr32(kIdleCount, 0);
    g::wr16(kStagedId, 0xFFFFu);
    g::wr32(kState, g::rd32(kState) + 1u);
    g::charge(11);
  } else {
    gx::skips(kEnds);  // the wait's end
  }
  if (!g::call(kRecordDriver, 0x80014F04u)) return;  // this cabinet's player record
  if (!g::call(kHookCaller, 0x80014F0Cu)) return;    // its hooks
  if (!g::call(kObjectPass, 0x80014F14u)) return;    // every active object
  if (!g::call(kLinkSend, 0x80014F1Cu)) return;      // outgoing link frame
  g::pc(0x80014F24u);
  g::r(g::V0, 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Answer state: one frame of answering the other cabinet's object requests;
// v0 = the over flag.
// The split between the steps is an estimate: the frame's 2 words, 3 for
// the over flag's test and 2 for its jump to the end; 3 to the calls; 3 for
// the request's test, 3 to count an idle frame, 2 for the fresh copy's
// test, 2 for the staged copy's arguments and 2 for the jump past the
// lookup; 1 for the lookup's argument, 5 for the index's test, 12 for the
// record and its byte's test, the staging, 5 to mark and send it; 1 to
// clear the idle count; 5 and 3 for the two tests of the end, 11 to leave
// linked play; 6 at the end.
GUEST_ROUTINE(80014F3C, 80015160) {
  constexpr int kLookup = 1 + 5 + 12 + kStageWords + 5;  // after the lookup's pair
  gx::frame fr(24, 16);
  g::charge(2);
  g::pc(0x80014F44u);
  g::charge(3);
  if (const u32 over = g::rd32(kOver); over != 0) {
    g::r(g::V0, over);
    g::charge(2 + 4);
    gx::skips(138 - 2 - 5 - 6);  // the frame's work
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(2);  // the over flag's jump
  g::pc(0x80014F58u);
  g::wr16(kRequested, 0xFFFFu);
  g::wr32(kFreshCopy, 1);
  g::charge(3);
  if (!g::call(kLinkReceive, 0x80014F64u)) return;  // the requests come in during it
  if (!g::call(kRecordDriver, 0x80014F6Cu)) return;
  if (!g::call(kHookCaller, 0x80014F74u)) return;
  if (!g::call(kObjectPass, 0x80014F7Cu)) return;

  g::pc(0x80014F84u);
  const s16 id = g::rds16(kRequested);
  g::charge(3);
  if (id == -1) {
    g::wr32(kIdleCount, g::rd32(kIdleCount) + 1u);
    g::charge(3);
    gx::skips(2 + 2 + 2 + 2 + 2 + kLookup + 2 + 1);  // the answer to a request
  } else {
    gx::skips(3);  // the idle count
    g::charge(2);
    if (g::rd32(kFreshCopy) == 0) {
      if (!gx::call_args(kSendObject, 0x80014FACu, 2, kStaged, kStagedTail)) return;  // staged copy again
      g::charge(2);
      gx::skips(2 + kLookup + 2);  // the lookup, the staging and its send
    } else {
      gx::skips(2 + 2 + 2);                                                   // the staged copy's send
      if (!gx::call_args(kFindObject, 0x80014FBCu, 1, u32(s32(id)))) return;  // pool index of the id
      g::pc(0x80014FC4u);
      const s16 i = s16(g::r(g::V0));
      g::charge(5);
      if (i != -1) {
        const u32 obj = object_pool::record(s32(i));
        g::charge(12);
        if (!(g::rd8(obj + OBJ_COUNTDOWNS) & 0xE0)) {
          stage(obj);
          g::pc(0x800150D8u);
          g::wr32(obj + OBJ_STATE_FLAGS, g::rd32(obj + OBJ_STATE_FLAGS) | OBJF_SENT);
          g::charge(3);
          if (!gx::call_args(kSendObject, 0x800150ECu, 2, kStaged, kStagedTail)) return;
        } else {
          gx::skips(kStageWords + 5 + 2);  // the staging and its send
        }
      } else {
        gx::skips(12 + kStageWords + 5 + 2);  // the record, the staging and its send
      }
    }
    g::pc(0x800150F4u);
    g::wr32(kIdleCount, 0);
    g::charge(1);
  }

  g::pc(0x800150F8u);
  const s32 timeout = g::rds32(kAnswerTimeout) - 1;
  g::wr32(kAnswerTimeout, u32(timeout));
  g::charge(5);
  bool ends = timeout < 0;
  if (!ends) {
    g::charge(3);
    ends = g::rds32(kIdleCount) >= kIdleLimit;
  } else {
    gx::skips(3);  // the idle count's test
  }
  if (ends) {
    leave_link(0x80015118u);
    g::charge(2);
  } else {
    gx::skips(11);  // leaving linked play
  }
  if (!g::call(kLinkSend, 0x80015144u)) return;  // outgoing link frame
  g::pc(0x8001514Cu);
  g::r(g::V0, g::rd32(kOver));
  g::charge(4);
  fr.pop();
  g::ret();
}

// Step: the state routine the state word selects; v0 is its result.
// 13 words (an estimate of their split): the frame's sp move and ra store
// 2, the state routine's address 5, the call, the ra reload and 1, the
// return.
GUEST_ROUTINE(80015164, 80015194) {
  gx::frame fr(24, 16);
  g::charge(2);
  g::pc(0x8001516Cu);
  const u32 routine = g::rd32(kStateTable + 4u * g::rd32(kState));
  g::charge(5);
  g::pc(0x80015180u);
  if (!g::call_ptr(routine)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Takes in one object request (a0, 16 bits). A request for the staged object
// asks for the staged copy again; a request with bit 15 set is kept against
// later ones of the frame without it.
GUEST_ROUTINE(80015198, 800151D8) {
  g::pc(0x80015198u);
  const u32 a0 = g::r(g::A0);
  const s16 id = s16(a0);
  g::charge(5);
  if (id == g::rds16(kStagedId)) {
    g::wr32(kFreshCopy, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the clear of the fresh copy's word
  }
  g::charge(3);
  // Bit 15 branches to the store past the requested halfword's test (its
  // load, compare, branch and slot: 4 words); a requested halfword below -1
  // branches past the store (2 words). Where the words stand is not given:
  // the split is an estimate.
  if (a0 & 0x8000u) {
    gx::skips(4);  // the requested halfword's test
  } else {
    g::charge(4);
    if (g::rds16(kRequested) < -1) {
      gx::skips(2);  // the store
      g::ret();
      return;
    }
  }
  g::wr16(kRequested, u16(id));
  g::charge(2);
  g::ret();
}
