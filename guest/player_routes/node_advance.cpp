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

// The finish marking of the record's current node.
void mark_done(u32 rec, bool by_condition) {
  const u32 fa = rec + PR_FLAGS;
  const u32 node = g::rd32(rec + PR_NODE);
  g::wr32(fa, g::rd32(fa) | kNodeDoneBit | kDecisionsOpenBit | (by_condition ? kDoneByConditionBit : 0u));
  set_bit(fa, kMayLeaveBit, (g::rd32(node + NODE_FLAGS) & 0x40u) != 0);
  g::charge(14);
  if (g::rds32(node + NODE_ALT) != -1) {
    set_bit(fa, kTakeAltBit, true);
    g::charge(3);
  } else {
    set_bit(fa, kTakeAltBit, false);
    set_bit(fa, kTakeBranchBit, g::rds32(node + NODE_BRANCH) != -1);
    g::charge(8);
  }
}

}  // namespace

// Moves record a0 to its next node.
GUEST_ROUTINE(80013E9C, 80013FA4) {
  gx::frame fr(24, 16);
  fr.keep(g::S0, 20);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 fa = rec + PR_FLAGS;
  g::pc(0x80013EA8u);
  const u32 node = g::rd32(rec + PR_NODE);
  g::charge(6);
  if (g::rd32(fa) & kJumpBit) {
    g::wr32(fa, g::rd32(fa) & ~(kJumpBit | kJumpPromptBit | kJumpReadyBit));
    const u32 id = u32(s32(g::rds16(rec + PR_JUMP_ID)));
    g::charge(6);
    if (!gx::call_args(kKeyEntry, 0x80013ED0u, 1, id)) return;  // node of that id
    g::pc(0x80013ED8u);
    g::wr32(rec + PR_NODE, g::r(g::V0));
    g::charge(6);
    if (owned(g::rd32(fa))) {
      g::wr16(kSoundStop, 2);
      g::charge(2);
      if (!g::call(kSoundSetup, 0x80013F08u)) return;  // sound system re-initialised
      if (!g::call(kFadeStop, 0x80013F10u)) return;    // screen fade stopped
      g::pc(0x80013F18u);
      g::wr16(kMusicTrack, 0xFFFF);
      g::charge(2);
    }
  } else if (g::rd32(fa) & kTakeAltBit) {
    g::wr32(fa, g::rd32(fa) | kAltTakenBit);
    g::wr32(rec + PR_NODE, g::rd32(node + NODE_ALT));
    g::charge(8);
  } else {
    g::wr32(fa, g::rd32(fa) & ~kAltTakenBit);
    g::charge(6);
    if (g::rd32(fa) & kTakeBranchBit) {
      g::wr32(rec + PR_NODE, g::rd32(g::rd32(node + NODE_BRANCH) + 4u));
      g::charge(4);
    } else {
      g::wr32(rec + PR_NODE, g::rd32(node + NODE_NEXT));
      g::charge(3);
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
// it already is.
GUEST_ROUTINE(80013FA8, 80014070) {
  const u32 rec = g::r(g::A0);
  const bool by_condition = g::r(g::A1) != 0;
  g::pc(0x80013FA8u);
  g::charge(4);
  if ((g::rd32(rec + PR_FLAGS) & kNodeDoneBit) == 0) mark_done(rec, by_condition);
  g::charge(2);
  g::ret();
}

// Once a frame: is record a0's node finished by its condition routine or by
// the loss of its tied object?
GUEST_ROUTINE(80014074, 8001425C) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::pc(0x80014084u);
  const u32 cond = g::rd32(g::rd32(rec + PR_NODE) + NODE_CONDITION);
  g::charge(6);
  if (s32(cond) != -1) {
    g::pc(0x80014098u);
    const u32 routine = g::rd32(cond);
    g::r(g::A0, rec);
    g::charge(3);
    g::pc(0x800140A0u);
    if (!g::call_ptr(routine)) return;  // the node's condition routine
    g::pc(0x800140A8u);
    const u32 done = g::r(g::V0);
    g::charge(4);
    if (done != 0 && (g::rd32(rec + PR_FLAGS) & kNodeDoneBit) == 0) mark_done(rec, true);
  }
  g::pc(0x80014180u);
  g::charge(8);
  const bool on_track = (g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0;
  if (on_track || s32(g::rds16(rec + PR_TRACK_LEN)) - s32(g::rds16(rec + PR_TRACK_POS)) < 11) {
    if (!gx::call_args(kRingLookup, 0x800141B0u, 1, g::rd32(rec + PR_OBJECT_KEY))) return;  // tied object
    g::pc(0x800141B8u);
    const s16 found = s16(g::r(g::V0));
    g::charge(4);
    if (found < 0 && (g::rd32(rec + PR_FLAGS) & kNodeDoneBit) == 0) mark_done(rec, false);
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
