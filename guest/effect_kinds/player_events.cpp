// The hit event raised on a player record by index or by an object's target
// code (with a sound and a code chosen by the linked record's frame), and
// the small queries that objects' routine words name.
#include "guest/effect_kinds/effect_kinds.h"

using namespace effect_kinds;

namespace {

// A player can take the event while it is open to shots and its hits are not
// held: the first test charges `first` words, the second `second`; a test
// that fails declares the words after it up to the event's call, `rest` of
// them beyond the second test.
bool can_take_event(u32 p, int first, int second, int rest) {
  g::charge(first);
  if (!(g::rd32(p + PR_FLAGS) & player_record::kOpenToShotsBit)) {
    gx::skips(second + rest);  // the second test and the event's call
    return false;
  }
  g::charge(second);
  if (g::rd32(p + PR_FLAGS) & player_record::kHitsHeldBit) {
    gx::skips(rest);  // the event's call
    return false;
  }
  return true;
}

}  // namespace

// a0 = player index, a1 = code selector (0: event 100, else 101); v0 = 1
// when the event was raised. 35 words, the event's jal 27 words in: the
// frame and the index's test 5, the record's address 11, each flag test 4,
// the code 2, the record's move 1 (the other in the jal's slot); after the
// call the branch to the end with v0 = 1 in its slot 2, the zero result 1,
// the restore 1 and the return. The split before the call is an estimate.
GUEST_ROUTINE(80079A4C, 80079AD4) {
  constexpr int kAddress = 11, kTest = 4, kCall = 2 + 1 + 2;  // the code, the move, the pair
  const u32 index = g::r(g::A0);
  const u32 sel = g::r(g::A1);
  gx::frame fr(24, 16);
  g::charge(5);
  u32 raised = 0;
  if (index < 2) {
    const u32 p = player_record::record(index);
    g::charge(kAddress);
    if (can_take_event(p, kTest, kTest, kCall)) {
      g::charge(2);
      if (!gx::call2_in_slot(kPlayerHitEvent, 0x80079AB8u, p, sel == 0 ? kHitEventCodeA : kHitEventCodeB)) return;
      raised = 1;
    }
  } else {
    gx::skips(kAddress + 2 * kTest + kCall);  // the record's steps and the event's call
  }
  if (raised) {
    g::charge(2);
    gx::skips(1);  // the zero result
  } else {
    gx::skips(2);  // the branch with v0 = 1
    g::charge(1);
  }
  g::r(g::V0, raised);
  g::charge(1);
  fr.pop();
  g::ret();
}

// a0 = an object: sound 50 at its position, then the event on the player its
// target code names (3 player 0, 4 player 1), 101 while the linked record's
// frame is 287 to 290. The words of the steps are estimates: the frame and
// the kept registers' moves 10, the linked record, the owner and the sound
// set's test 13, the sound's calls 11, the frame number's tests 12 (its load
// and the code's 5, each bound's test 3, the selector 1), the target code's
// choice 12 (each code's test 3, player 0's record with the jump over the
// other 4, player 1's 2), the flag tests 4 each, the event's call 4, the
// close 7; those named come to 76 words of the 79, the other 3 charged with
// the linked record.
GUEST_ROUTINE(80079AD8, 80079C10) {
  constexpr int kSoundCalls = 11, kEventWords = 4 + 4 + 4;
  const u32 obj = g::r(g::A0);
  gx::frame fr(40, 36);
  fr.keep(g::S4, 32);
  fr.keep(g::S3, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  g::charge(10);
  auto done = [&] {
    fr.restore(g::S4, 32);
    fr.restore(g::S3, 28);
    fr.restore(g::S2, 24);
    fr.restore(g::S1, 20);
    fr.restore(g::S0, 16);
    g::charge(7);
    fr.pop();
    g::ret();
  };
  if (!shooter_owned(obj)) {
    gx::skips(13 - 4 + kSoundCalls + 12 + 12 + kEventWords);  // the rest of the routine
    return done();
  }
  const u32 linked = pool_record(g::rds16(obj + PART_OWNER));
  const u32 owner = u32(s32(g::rds16(linked + REC_ID)));
  g::charge(13);
  if (sound_on()) {
    if (!positioned_sound(50, obj + PART_POS, owner, 0x80079B38u, 0x80079B58u)) return;
  } else {
    gx::skips(kSoundCalls);  // the sound's calls
  }
  const u32 f = g::rd16(linked + EVENT_FRAME) & 0x3FFu;
  const bool late = f < 291 && f >= 287;
  const s32 code = g::rds32(obj + PART_ORDER_CODE);
  g::charge(5 + 3);
  if (f >= 291) {
    gx::skips(3 + 1);  // the lower bound's test, the selector
  } else {
    g::charge(3);
    if (late)
      g::charge(1);
    else
      gx::skips(1);  // the selector
  }
  u32 p;
  g::charge(3);
  if (code == 3) {
    p = kRecords;
    g::charge(4);
    gx::skips(3 + 2);  // the test of 4, player 1's record
  } else {
    gx::skips(4);  // player 0's record and the jump
    g::charge(3);
    if (code != 4) {
      gx::skips(2 + kEventWords);  // player 1's record, the event
      return done();
    }
    p = kRecord1;
    g::charge(2);
  }
  if (!can_take_event(p, 4, 4, 4)) return done();
  if (!gx::call2(kPlayerHitEvent, 0x80079BE8u, p, late ? kHitEventCodeB : kHitEventCodeA)) return;
  done();
}

// v0 = 1 when the other cabinet's player is open to shots.
GUEST_ROUTINE(80079E58, 80079E78) {
  const u32 p = g::rd32(kLocalIndex) == 0 ? kRecord1 : kRecords;
  g::r(g::V0, (g::rd32(p + PR_FLAGS) & player_record::kOpenToShotsBit) ? 1u : 0u);
  g::charge(7);
  g::ret();
}

// Constant answers.
GUEST_ROUTINE(80079E7C, 80079E80) {
  g::r(g::V0, 1);
  g::ret();
}
GUEST_ROUTINE(80079E84, 80079E88) {
  g::r(g::V0, 0);
  g::ret();
}
GUEST_ROUTINE(80079E8C, 80079E90) {
  g::r(g::V0, 44);
  g::ret();
}
