// Raise the player-record event 0x67 for one player, by index or through a
// record's player selector, while the player's flags allow it (open to
// shots, hits not held); the event routine keeps its own once-only latch.
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace {

using player_record::PR_FLAGS;
using player_record::kOpenToShotsBit;
using player_record::kHitsHeldBit;
constexpr u32 kEvent = 0x67;
constexpr u32 kSelector = 492;  // word of the caller's record: 3 player 0, 4 player 1

// The words of both routines, from the call sites their descriptions give
// (the event's jal 22 words into the first, 27 into the second). The split
// of the words before the call is an estimate: the record's address 9, the
// open-to-shots test 4, the hits-held test 3, the record's move 1 (the
// event code's in the jal's slot).
constexpr int kAddress = 9, kOpenTest = 4, kHeldTest = 3, kMove = 1, kPair = 2;

// The flag tests and the event; true when the event routine was called.
// False in `ok` while an unwind passes.
bool raise(u32 rec, u32 site, bool& ok) {
  ok = true;
  g::charge(kOpenTest);
  if (!(g::rd32(rec + PR_FLAGS) & kOpenToShotsBit)) {
    gx::skips(kHeldTest + kMove + kPair);  // the second test and the event's call
    return false;
  }
  g::charge(kHeldTest);
  if (g::rd32(rec + PR_FLAGS) & kHitsHeldBit) {
    gx::skips(kMove + kPair);  // the event's call
    return false;
  }
  ok = gx::call2_in_slot(prog::kPlayerHitEvent, site, rec, kEvent);
  return true;
}

}  // namespace

// a0 = player index; v0 = 1 when the event routine was called. 31 words:
// the frame and the index's test 5, the record's steps and the call, the
// branch to the end with v0 = 1 in its slot 2, the zero result 1, the
// restore 2 and the return.
GUEST_ROUTINE(800E9EDC, 800E9F54) {
  gx::frame fr(24, 16);
  const u32 index = g::r(g::A0);
  g::charge(5);
  bool called = false, ok = true;
  if (index < 2) {
    g::charge(kAddress);
    called = raise(player_record::record(index), 0x800E9F34u, ok);
  } else {
    gx::skips(kAddress + kOpenTest + kHeldTest + kMove + kPair + 2);  // the record's steps, the call, v0 = 1
  }
  if (!ok) return;
  if (called) {
    g::charge(2);
    gx::skips(1);  // the zero result
  } else if (index < 2) {
    gx::skips(2);  // the branch with v0 = 1
    g::charge(1);
  } else {
    g::charge(1);
  }
  g::r(g::V0, called ? 1 : 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

// a0 = a record whose word +492 selects the player. 33 words: the frame
// and the selector's read 3, the test for 3 and the test for 4 3 each, the
// player's number 1, the record's steps and the call, the restore 2 and the
// return.
GUEST_ROUTINE(800E9F58, 800E9FD8) {
  gx::frame fr(24, 16);
  const u32 s = g::rd32(g::r(g::A0) + kSelector);
  g::charge(6);
  if (s == 3)
    gx::skips(3);  // the test for 4
  else
    g::charge(3);
  bool ok = true;
  if (s == 3 || s == 4) {
    g::charge(1 + kAddress);
    raise(player_record::record(s - 3), 0x800E9FC4u, ok);
  } else {
    gx::skips(1 + kAddress + kOpenTest + kHeldTest + kMove + kPair);  // the player's steps and the call
  }
  if (!ok) return;
  g::charge(2);
  fr.pop();
  g::ret();
}
