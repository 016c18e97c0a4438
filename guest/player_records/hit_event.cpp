// The player hit event: at most once until the record's next update clears
// the latch, and only for a record in play with no blocking flag; for this
// cabinet's player it takes a life, starts the hit reaction and its sound and
// ends the player when no life is left. And the reset of the counters and
// request words that the per-frame updates use, at the start of a game state.
#include "guest/player_records/player_records.h"

using namespace player_records;

// a0 = player record, a1 = hit code.
GUEST_ROUTINE(80026E00, 80026EDC) {
  gx::frame fr(40, 36);
  const u32 sp = fr.sp();
  g::wr32(sp + 32, g::r(g::S0));
  const u32 rec = g::r(g::A0), code = g::r(g::A1);
  g::r(g::S0, rec);
  auto leave = [&] {
    g::r(g::S0, g::rd32(sp + 32));
    g::charge(3);
    fr.pop();
    g::ret();
  };
  // The split between the steps is an estimate, and so are the places it
  // lays them at: the frame and s0 5, the tests 3, 3 and 3, the latch's
  // store 2, the player's test 7, the life 3 and the reaction's argument 1,
  // the player's test again 7, the sound 4 and its 2 moves, the lives' test
  // 3, their clear and the argument 2, the end 3.
  g::charge(5);
  g::pc(0x80026E14u);
  g::charge(3);
  if (g::rd32(rec + PR_FLAGS) & kHitBlockers) return leave();
  g::pc(0x80026E20u);
  g::charge(3);
  if (!(g::rd32(rec + PR_STATE) & kStateSegmentBit)) return leave();
  g::pc(0x80026E2Cu);
  const u16 latch = g::rd16(rec + PR_REQUESTS);
  g::charge(3);
  if (latch & 1u) return leave();
  g::pc(0x80026E38u);
  g::wr16(rec + PR_REQUESTS, u16(latch | 1u));
  g::charge(2);
  g::pc(0x80026E40u);
  g::charge(7);
  if (!is_local(g::rd32(rec + PR_FLAGS), g::rd32(kLocalIndex))) return leave();
  g::pc(0x80026E5Cu);
  g::wr16(rec + PR_LIVES, u16(u32(g::rd16(rec + PR_LIVES)) - 1u));
  g::charge(3);
  g::r(g::A0, code);
  g::charge(1);
  if (!g::call(kHitReaction, 0x80026E6Cu)) return;
  g::pc(0x80026E74u);
  g::charge(7);
  if (is_local(g::rd32(rec + PR_FLAGS), g::rd32(kLocalIndex))) {
    g::pc(0x80026E90u);
    const u32 set = g::rd32(kSoundSet);
    g::charge(4);
    if (g::rds16(set + 2) != 0) {
      // Two of the four moves sit in the delay slots of the test and the call.
      if (!gx::call_args(kSoundRequest, 0x80026EA8u, 2, 4, sp + 16, 0, 0)) return;
    }
  }
  g::pc(0x80026EB0u);
  g::charge(3);
  if (g::rds16(rec + PR_LIVES) > 0) return leave();
  g::pc(0x80026EBCu);
  g::wr16(rec + PR_LIVES, 0);
  g::r(g::A0, rec);
  g::charge(2);
  if (!g::call(kFlowEntry, 0x80026EC4u)) return;
  leave();
}

// The stand countdowns, the hold-off count, the stand input and the shot
// request := 0 (the shot point words between them stay).
GUEST_ROUTINE(80027640, 80027658) {
  g::pc(0x80027640u);
  g::wr32(kAutoStandDelay, 0);
  g::wr32(kDemoStandDelay, 0);
  g::wr32(kAutoHoldFrames, 0);
  g::wr32(kStandInput, 0);
  g::wr32(kShotRequest, 0);
  g::charge(5);
  g::ret();
}
