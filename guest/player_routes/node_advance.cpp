// Route nodes of a player record: the check that finishes the current node
// (its own condition, or the tied object gone), the finish marking on
// request, and the move to the next node: a jump by id, the alternative
// branch, the branch record's node or the default next node.
#include "guest/player_routes/player_routes.h"

using namespace player_routes;

namespace {

void set_bit(u32 a, u32 bit, bool on) {
  const u32 f = g::rd32(a);
  g::wr32(a, on ? (f | bit) : (f & ~bit));
}

// The finish marking of the record's current node: 42 words (an estimate:
// the node's load 2, the bits' set 5, the flag word's stores 6, bit 23's
// test 3, its set 2 and the jump past its clear 2, its clear 2, the
// alternative's test 3, bit 21's set 3 and the jump past the other side 2,
// the other side 12: bit 21's clear 3, the branch's test 3, bit 22's set 2
// and the jump past its clear 2, its clear 2).
constexpr int kMarkWords = 42;
void mark_done(u32 rec, bool by_condition) {
  const u32 fa = rec + PR_FLAGS;
  const u32 node = g::rd32(rec + PR_NODE);
  g::wr32(fa, g::rd32(fa) | kNodeDoneBit | kDecisionsOpenBit | (by_condition ? kDoneByConditionBit : 0u));
  g::charge(2 + 5 + 6 + 3);
  const bool leave = (g::rd32(node + NODE_FLAGS) & 0x40u) != 0;
  set_bit(fa, kMayLeaveBit, leave);
  if (leave) {
    g::charge(2 + 2);
    gx::skips(2);  // bit 23's clear
  } else {
    g::charge(2);
    gx::skips(2 + 2);  // bit 23's set and its jump
  }
  g::charge(3);
  if (g::rds32(node + NODE_ALT) != -1) {
    set_bit(fa, kTakeAltBit, true);
    g::charge(3 + 2);
    gx::skips(12);  // the other side
  } else {
    gx::skips(3 + 2);  // bit 21's set and its jump
    set_bit(fa, kTakeAltBit, false);
    const bool branch = g::rds32(node + NODE_BRANCH) != -1;
    set_bit(fa, kTakeBranchBit, branch);
    g::charge(3 + 3);
    if (branch) {
      g::charge(2 + 2);
      gx::skips(2);  // bit 22's clear
    } else {
      g::charge(2);
      gx::skips(2 + 2);  // bit 22's set and its jump
    }
  }
}

// A node step's marking on its test's answer: the answer's test 2 and, when
// `when` and the node is not marked yet, the bit's test 2 and the marking.
void mark_when(u32 rec, bool when, bool by_condition) {
  g::charge(2);
  if (!when) {
    gx::skips(2 + kMarkWords);  // the bit's test and the marking
    return;
  }
  g::charge(2);
  if ((g::rd32(rec + PR_FLAGS) & kNodeDoneBit) == 0)
    mark_done(rec, by_condition);
  else
    gx::skips(kMarkWords);  // the marking
}

}  // namespace

// Moves record a0 to its next node. The split of the 67 words is an
// estimate: the frame, the node's load and the jump's test 6, the jump's
// side 25 (the bits' clear and the id 6, the lookup's call 3, the node's
// store and the owner's test 6, the owner's side 8, the jump past the
// others 2), the alternative's test 3 and side 7 (its jump 2 of them), the
// other side 12 (bit 12's clear 3, bit 22's test 3, the branch's node 4 and
// the jump past the next node 2), the next node 3, the two calls 6, the
// reload 3 and the return 2.
GUEST_ROUTINE(80013E9C, 80013FA4) {
  constexpr int kOwned = 8, kJump = 6 + 3 + 6 + kOwned + 2, kAlt = 5 + 2, kBranch = 4 + 2, kNext = 3;
  constexpr int kOther = 3 + 3 + kBranch + kNext;
  gx::frame fr(24, 16);
  fr.keep(g::S0, 20);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 fa = rec + PR_FLAGS;
  const u32 node = g::rd32(rec + PR_NODE);
  g::charge(6);
  if (g::rd32(fa) & kJumpBit) {
    gx::skips(3 + kAlt + kOther);  // the alternative and the other side
    g::wr32(fa, g::rd32(fa) & ~(kJumpBit | kJumpPromptBit | kJumpReadyBit));
    const u32 id = u32(s32(g::rds16(rec + PR_JUMP_ID)));
    g::charge(6);
    if (!gx::call_args(kKeyEntry, 0x80013ED0u, 1, id)) return;  // node of that id
    g::wr32(rec + PR_NODE, g::r(g::V0));
    g::charge(6);
    if (owned(g::rd32(fa))) {
      g::wr16(kSoundStop, 2);
      g::charge(2);
      if (!g::call(kSoundSetup, 0x80013F08u)) return;  // sound system re-initialised
      if (!g::call(kFadeStop, 0x80013F10u)) return;    // screen fade stopped
      g::wr16(kMusicTrack, 0xFFFF);
      g::charge(2);
    } else {
      gx::skips(kOwned);  // the owner's side
    }
    g::charge(2);  // the jump past the others
  } else {
    gx::skips(kJump);  // the jump's side
    g::charge(3);
    if (g::rd32(fa) & kTakeAltBit) {
      gx::skips(kOther);  // the other side
      g::wr32(fa, g::rd32(fa) | kAltTakenBit);
      g::wr32(rec + PR_NODE, g::rd32(node + NODE_ALT));
      g::charge(kAlt);
    } else {
      gx::skips(kAlt);  // the alternative's side
      g::wr32(fa, g::rd32(fa) & ~kAltTakenBit);
      g::charge(3 + 3);
      if (g::rd32(fa) & kTakeBranchBit) {
        g::wr32(rec + PR_NODE, g::rd32(g::rd32(node + NODE_BRANCH) + 4u));
        g::charge(kBranch);
        gx::skips(kNext);  // the next node
      } else {
        gx::skips(kBranch);  // the branch's node and its jump
        g::wr32(rec + PR_NODE, g::rd32(node + NODE_NEXT));
        g::charge(kNext);
      }
    }
  }
  if (!gx::call_args(kApplyBlockFull, 0x80013F7Cu, 1, rec)) return;  // sets the new node up
  if (!gx::call_args(kReloadRequest, 0x80013F88u, 1, rec)) return;
  fr.restore(g::S0, 20);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Marks record a0's node finished (a1 non-zero: by its own condition) unless
// it already is. The bit's test 4, the bits' choice 3 (the test with 0x110000
// in its delay slot 2, 0x130000 1), the marking and the return 2.
GUEST_ROUTINE(80013FA8, 80014070) {
  const u32 rec = g::r(g::A0);
  const bool by_condition = g::r(g::A1) != 0;
  g::pc(0x80013FA8u);
  g::charge(4);
  if ((g::rd32(rec + PR_FLAGS) & kNodeDoneBit) == 0) {
    g::charge(2);
    if (by_condition)
      g::charge(1);
    else
      gx::skips(1);  // 0x130000
    mark_done(rec, by_condition);
  } else {
    gx::skips(3 + kMarkWords);  // the marking
  }
  g::ret();
}

// Once a frame: is record a0's node finished by its condition routine or by
// the loss of its tied object? The split of the 123 words is an estimate:
// the frame 3, the condition's loads and test 6, its routine's address and
// argument 3 and call 2, the answer's test 2 and the bit's 2, the marking,
// the tied object's tests 3 (the record's bit) and 5 (the track's end), the
// lookup's call 3, its answer's test 2 and the bit's 2, the marking, the
// reloads 3 and the return 2; the word the steps so split leave over is
// charged with the frame.
GUEST_ROUTINE(80014074, 8001425C) {
  constexpr int kLookup = 3 + 2 + 2 + kMarkWords;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(3 + 1);
  const u32 cond = g::rd32(g::rd32(rec + PR_NODE) + NODE_CONDITION);
  g::charge(6);
  if (s32(cond) != -1) {
    const u32 routine = g::rd32(cond);
    g::r(g::A0, rec);
    g::charge(3);
    g::pc(0x800140A8u);
    if (!g::call_ptr(routine)) return;  // the node's condition routine
    const u32 done = g::r(g::V0);
    mark_when(rec, done != 0, true);
  } else {
    gx::skips(3 + 2 + 2 + 2 + kMarkWords);  // the condition routine and the marking
  }
  g::charge(3);
  bool look = (g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0;
  if (look) {
    gx::skips(5);  // the track's end's test
  } else {
    g::charge(5);
    look = s32(g::rds16(rec + PR_TRACK_LEN)) - s32(g::rds16(rec + PR_TRACK_POS)) < 11;
  }
  if (look) {
    if (!gx::call_args(kRingLookup, 0x800141B0u, 1, g::rd32(rec + PR_OBJECT_KEY))) return;  // tied object
    const s16 found = s16(g::r(g::V0));
    mark_when(rec, found < 0, false);
  } else {
    gx::skips(kLookup);  // the lookup and the marking
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
