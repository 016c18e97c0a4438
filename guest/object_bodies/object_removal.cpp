// Ending an object's life and keeping the other cabinet in step: the removal
// (marked in the flag word, announced for shared objects owned here, the id
// released, the ring entry freed, attached objects removed too), the removal
// that asks the owner of a copy, the script restart, routines run on both
// cabinets, and the per-frame service of a copy.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

namespace {

// Queues the removal message 0x20 for a body; the queue's answer is not used.
bool queue_remove(u32 b, u32 site) { return gx::call4(kLinkQueue, site, kEncodeRemove, b, 0, kRemoveFlags); }

}  // namespace

// (body): the removal on this cabinet.
// The split between the steps is an estimate: the frame and the flag's
// clear 8 words; the removal's steps 19 (the shared test 6, the message 6,
// the id's release 3, the mark 4); bit 4's test 3; the ring's set-up 3, a
// pass 7 (the entry's test 5, the step and branch back 2) and the entry's
// store 2; the walk's set-up 3, a pass 20 (the index's test 2, the record's
// live test 6, the binding's tests 6, the call 3, the next index and branch
// back 3); the end 6. Each holds its share of the 58 words of the range that
// no step names, in proportion to its words (the second term of each; a
// call's share with its moves). The call sites are placed by these words.
GUEST_ROUTINE(800B5BC8, 800B5DD0) {
  constexpr int kOpen = 8 + 7, kShared = 6 + 5, kQueueShare = 5, kQueue = 4 + 2 + kQueueShare, kReleaseShare = 3,
                kRelease = 3 + kReleaseShare, kMark = 4 + 3, kRemoval = kShared + kQueue + kRelease + kMark;
  constexpr int kLocal = 3 + 2, kRingSetUp = 3 + 2, kRingTest = 5 + 4, kRingStep = 2 + 2,
                kRingPass = kRingTest + kRingStep, kFree = 2 + 2, kRing = kRingSetUp + kRingPass + kFree;
  constexpr int kWalkSetUp = 3 + 2, kIndex = 2 + 2, kLive = 6 + 5, kBound = 6 + 5, kCallShare = 2,
                kCall = 1 + 2 + kCallShare, kNext = 3 + 2;
  constexpr int kWalkPass = kIndex + kLive + kBound + kCall + kNext, kWalk = kWalkSetUp + kWalkPass;
  constexpr int kEnd = 6 + 5;
  // The sites: each jal after the words before it.
  constexpr u32 kStart = 0x800B5BC8u;
  constexpr u32 kQueueSite = kStart + 4 * (kOpen + kShared + kQueueShare + 4);
  constexpr u32 kReleaseSite = kQueueSite + 4 * (2 + kReleaseShare + 1);
  constexpr u32 kWalkCallSite =
      kReleaseSite + 4 * (2 + kMark + kLocal + kRing + kWalkSetUp + kIndex + kLive + kBound + kCallShare + 1);
  static_assert(kWalkCallSite + 4 * (2 + kNext + kEnd + 2) == 0x800B5DD0u + 4);  // the range's end
  gx::frame fr(40, 32);
  fr.keep(g::S2, 28);
  fr.keep(g::S1, 24);
  fr.keep(g::S0, 20);
  auto leave = [&] {
    g::charge(kEnd);
    fr.restore(g::S0, 20);
    fr.restore(g::S1, 24);
    fr.restore(g::S2, 28);
    fr.pop();
    g::ret();
  };
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~OBJF_CONTEXT2;
  g::wr32(b + in_block(OBJ_STATE_FLAGS), f);
  g::charge(kOpen);
  if (!(f & OBJF_REMOVE)) {
    g::charge(kShared);
    if (is_shared(f) && !(f & OBJF_LINK_FED)) {
      g::charge(kQueueShare);
      if (!queue_remove(b, kQueueSite)) return;  // tell the other cabinet
    } else {
      gx::skips(kQueue);  // the message
    }
    g::charge(kReleaseShare);
    if (!gx::call1(kCacheRemove, kReleaseSite, u32(s32(g::rds16(b + in_block(REC_ID)))))) return;
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_REMOVE);
    g::charge(kMark);
  } else {
    gx::skips(kRemoval);  // the removal's steps
  }
  g::charge(kLocal);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LOCAL) {
    gx::skips(kRing + kWalk);  // the ring, the walk
    return leave();
  }
  // The ring entry remembering the object's key becomes free.
  const u32 s = g::rd32(kRingStart);
  const u32 key = g::rd32(b + in_block(REC_DESCRIPTOR));
  g::charge(kRingSetUp);
  bool freed = false;
  for (u32 k = 4; k-- > 0;) {
    const u32 e = ring_entry(s + k);
    g::charge(kRingTest);
    if (g::rd32(e) == key) {
      gx::skips(kRingStep);  // the pass's step
      g::wr16(e + 4, 0xFFFF);
      g::charge(kFree);
      freed = true;
      break;
    }
    gx::pass_end(k != 0, kRingStep, kRingPass);
  }
  if (!freed) gx::skips(kFree);  // the entry's store
  // Objects attached to this one go with it.
  s32 j = object_pool::first_active();
  g::charge(kWalkSetUp);
  for (;;) {
    g::charge(kIndex);
    if (j < 0) {
      gx::skips(kWalkPass - kIndex);  // the rest of the pass
      break;
    }
    const u32 r = object_pool::record(j);
    g::r(g::S1, u32(j));
    g::charge(kLive);
    if (live(g::rd16(r + REC_FLAGS))) {
      const u32 other = r + object_pool::REC_BLOCK;
      g::charge(kBound);
      if ((g::rd32(other + in_block(OBJ_STATE_FLAGS)) & OBJF_BOUND) &&
          g::rds16(other + in_block(OBJ_BOUND_ID)) == g::rds16(b + in_block(REC_ID))) {
        g::charge(kCallShare);
        if (!gx::call1(kRemoveByOwner, kWalkCallSite, other)) return;
      } else {
        gx::skips(kCall);  // the call
      }
    } else {
      gx::skips(kBound + kCall);  // the binding's tests, the call
    }
    j = object_pool::next_index(r);
    gx::loop_pass(kNext, kWalkPass);
  }
  leave();
}

// (body): a copy asks its owner for the removal; an object owned here goes now.
GUEST_ROUTINE(800B5DD4, 800B5E18) {
  gx::frame fr(24, 16);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: 5 to the flag's test, the
  // message's call and a jump past the removal's (7), the removal's call
  // (2), 2 for the frame's close, 2 to return; the call sites are placed by
  // these words.
  g::charge(5);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    if (!queue_remove(b, 0x800B5DF8u)) return;
    g::charge(1);
    gx::skips(2);  // the removal's call
  } else {
    if (!g::call(kRemoveBody, 0x800B5E04u)) return;
    gx::skips(7);  // the message's call and its jump
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// (body, low, high): the script starts again at the fixed script.
GUEST_ROUTINE(800B5E1C, 800B5E68) {
  const u32 b = g::r(g::A0);
  g::charge(4);
  if (g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & DRAWF_RESET_AIM) {
    gx::skips(14);  // the restart's stores
    g::ret();
    return;
  }
  g::wr32(b + in_block(OBJ_REACTION), 0xFFFFFFFFu);
  g::wr32(b + in_block(OBJ_SUBSCRIPT), 0xFFFFFFFFu);
  g::wr8(b + in_block(OBJ_ACTION_SETUP), u8((g::r(g::A2) << 4) | g::r(g::A1)));
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~OBJF_CONTEXT2);
  g::wr32(b + in_block(OBJ_SCRIPT2_PC), 0xFFFFFFFFu);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), kReactionScript);
  g::charge(14);
  g::ret();
}

namespace {

// Runs routine n of the table on this cabinet and, for a shared object, sends
// it to the other one first. `args` halfwords on the stack are the message's
// argument; a refused message runs nothing. The split of the words between
// the steps is an estimate: the frame, the load and the test of bit 23 take
// 10 (11 where the value is kept), the test of bits 4 and 5 after it 4, the
// message's stores 4 (5 with the value), its call's moves 4 and its answer's
// test 2, the refusal and its return 3, the routine's address 4 (6 with the value's
// extension), the result and the close 3 (4 with the value's reload). The
// two calls' sites are placed by these words, from the routine's `base`.
void run_both(u32 base, u32 encoder, bool with_value) {
  const int value = with_value ? 1 : 0;
  constexpr int kRefusal = 3;
  const int run_here = 4 + 2 * value + 2 + 3 + value;  // the routine's call and the result
  const int message = 4 + value + 4 + 2 + 2;           // the stores, the call and its test
  gx::frame fr(32, 24);
  const u32 b = g::r(g::A0), n = g::r(g::A1), v = g::r(g::A2);
  const u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(10 + value);
  if (f & OBJF_SHARED)
    gx::skips(4);  // the test of bits 4 and 5
  else
    g::charge(4);
  if (is_shared(f)) {
    const u32 arg = fr.sp() + 16;
    g::wr16(arg, u16(n));
    if (with_value) g::wr16(arg + 2, u16(v));
    g::charge(4 + value);
    if (!gx::call4(kLinkQueue, base + 4u * u32(22 + 2 * value), encoder, arg, 0, kAckFlags)) return;
    g::charge(2);
    if (g::rs(g::V0) < 0) {
      gx::skips(run_here);
      g::r(g::V0, 0xFFFFFFFFu);
      g::charge(kRefusal);
      fr.pop();
      g::ret();
      return;
    }
  } else {
    gx::skips(message);
  }
  gx::skips(kRefusal);
  const u32 routine = g::rd32(kSharedRoutines + 4u * n);
  g::charge(4 + 2 * value);
  if (with_value) g::r(g::A0, u32(s32(s16(v))));
  g::pc(base + 4u * u32(33 + 4 * value));  // the routine's call
  if (!g::call_ptr(routine)) return;
  g::r(g::V0, 0);
  g::charge(3 + value);
  fr.pop();
  g::ret();
}

}  // namespace

// (body, n): v0 = 0, or -1 when the message for the other cabinet was refused.
GUEST_ROUTINE(800B5E6C, 800B5F08) { run_both(0x800B5E6Cu, kEncodeRun, false); }

// (body, n, value): the same, the routine gets the value in a0.
GUEST_ROUTINE(800B5F0C, 800B5FBC) { run_both(0x800B5F0Cu, kEncodeRunArg, true); }

// (body): the per-frame service of a copy of the other cabinet's object. The
// split of the words between the steps is an estimate: 5 to the test of
// +134, 3 to that of +132, the lookup's move and store 2, the flags' load and
// the test of bit 6 3, the test of +256 3, the activation's move and the jump
// to the bind 3, the test of bit 28 3, the byte's load and test 4, its
// decrement 2, the test for 0 2, the request's moves 4, its answer's test 2,
// the store of 8 2, the bind's moves 3, the close 3. The call sites are
// placed by these words.
GUEST_ROUTINE(800B6A50, 800B6B24) {
  constexpr int kLookup = 1 + 2 + 1;                          // the lookup's move, pair and store
  constexpr int kRequest = 4 + 2 + 2 + 2;                     // the request's call, its test, the store of 8
  constexpr int kAsk = 4 + 2 + 2 + kRequest;                  // the byte's steps and the request
  constexpr int kActivationCall = 1 + 2 + 2;                  // the activation's call and the jump past the ask
  constexpr int kAfterBit6 = 3 + kActivationCall + 3 + kAsk;  // steps 3 and 4
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::charge(5);
  bool look_up = false;
  if (g::rds16(b + in_block(OBJ_BOUND_ID)) == -1) {
    gx::skips(3);  // the test of +132
  } else {
    g::charge(3);
    look_up = g::rds16(b + in_block(OBJ_BOUND_INDEX)) == -1;
  }
  if (look_up) {
    if (!gx::call1(kFindObject, 0x800B6A74u, u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID)))))) return;
    g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
    g::charge(1);
  } else {
    gx::skips(kLookup);
  }
  const u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(3);
  if (f & OBJF_TARGETABLE) {
    gx::skips(kAfterBit6);
  } else {
    g::charge(3);
    if (g::rd16(b + in_block(OBJ_ANNOUNCE)) != 0) {
      gx::skips(3 + kAsk);
      if (!gx::call1(kActivation, 0x800B6A9Cu, b)) return;  // activation test; result unused
      g::charge(2);
    } else {
      gx::skips(kActivationCall);
      g::charge(3);
      if (!(f & OBJF_ASK)) {
        gx::skips(kAsk);
      } else {
        u8 c = g::rd8(b + in_block(OBJ_ASK_AGAIN));
        g::charge(4);
        if (c != 0) {
          c = u8(c - 1);
          g::wr8(b + in_block(OBJ_ASK_AGAIN), c);
          g::charge(2);
        } else {
          gx::skips(2);  // the decrement
        }
        g::charge(2);
        if (c != 0) {
          gx::skips(kRequest);
        } else {
          if (!gx::call4(kLinkQueue, 0x800B6AE8u, kEncodeAsk, b, 0, kAckFlags)) return;
          g::charge(2);
          if (g::rs(g::V0) >= 0) {
            g::wr8(b + in_block(OBJ_ASK_AGAIN), 8);
            g::charge(2);
          } else {
            gx::skips(2);  // the store of 8
          }
        }
      }
    }
  }
  if (!gx::call3(kBindById, 0x800B6B0Cu, b, u32(s32(g::rds16(b + in_block(OBJ_PARENT_ID)))),
                 u32(s32(g::rds16(b + in_block(OBJ_PARENT_PART_NO))))))
    return;
  g::charge(3);
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}
