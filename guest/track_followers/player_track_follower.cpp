// The track follower of a player side: a pool record that starts at the
// side's start pose, opens the side's track and, while the side's player
// record drives it, applies as many track steps as the player's step counter
// is ahead, hands its position to the side's hook, then ages and ends itself.
#include "guest/track_followers/track_followers.h"

using namespace track_followers;

namespace {

// The side slot, start tables, bank-number pointer and hook of side p.
u32 side(u32 base, u32 p, u32 stride) { return base + stride * p; }

void count_life(u32 rec) {
  if (g::rds16(kPause) == 0) g::wr16(rec + FOLLOWER_TIMER, u16(g::rd16(rec + FOLLOWER_TIMER) + 1));
  g::charge(5);
}

}  // namespace

// The handler: a0 = the record, a1 = the side. The first call sets the
// record up and applies the track's frame 1; every call then follows the
// side's player record and reads the orientation back.
GUEST_ROUTINE(80043AE4, 80044B24) {
  const u32 rec = g::r(g::A0);
  const u32 p = g::r(g::A1);
  gx::frame fr(128, 0x60);
  const step_locals loc{fr.sp() + 0x10, fr.sp() + 0x1C, fr.sp() + 0x24};
  g::pc(0x80043B14u);
  g::wr16(rec + OBJ_DRAW_FLAGS, g::rd16(rec + OBJ_DRAW_FLAGS) | 0x1000);
  g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) & 0xFFF9);
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(22);
  const u32 slot = side(kSlotObject, p, 4);

  if (g::rds16(rec + FOLLOWER_READY) == 0) {
    g::wr16(rec + FOLLOWER_READY, 1);
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(side(kSlotStart, p, 12) + 4 * i));
    for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * i, g::rd16(side(kSideAngles, p, 6) + 2 * i));
    g::charge(24);
    if (!gx::call4(kRotYXZ, 0x80043BA8u, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                   u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                   rec + OBJ_LOCAL_MATRIX))
      return;
    g::pc(0x80043BB0u);
    g::wr16(rec + OBJ_TRACK_FRAME, 0);
    const u32 n = g::rd32(g::rd32(side(kSideBank, p, 4))) & 0x3FFu;
    g::charge(8);
    if (n >= u32(kBanks)) {
      g::wr16(rec + OBJ_TRACK_STATE, 0);
      g::wr16(rec + OBJ_TRACK_STATE + 2, 0);
      g::wr16(rec + OBJ_FRAME_COUNT, 0);
      g::wr32(slot, 0xFFFFFFFFu);
      g::wr16(rec + OBJ_FRAME_STATE, 0);
      g::charge(8);
    } else {
      const u32 bank = g::rd32(kBankTableA + 8 * n);
      g::wr32(rec + OBJ_TRACK_BANK, bank);
      g::charge(6);
      if (!gx::call4(kTrackOpen, 0x80043BF4u, bank, u32(s32(g::rds16(rec + OBJ_TRACK_ENTRY))), rec + OBJ_TRACK_STATE,
                     rec + OBJ_FRAME_COUNT))
        return;
      g::pc(0x80043BFCu);
      const fs scale = g::rdf(kFollowerScale);
      for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, scale);
      for (u32 i = 0; i < 4; ++i) g::wr16(rec + OBJ_TURN_STEP + 2 * i, 0);
      g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
      g::wr32(slot, u32(s32(g::rds16(rec + REC_INDEX))));
      g::wr16(rec + OBJ_PART_CONTROL, 0);
      g::wr16(rec + OBJ_TRACK_FRAME, 1);
      g::charge(24);
      if (!track_step(rec, 1, g::rdf(kFollowerK0), false, loc, {0x80043C64u, 0x80043EE0u})) return;
      g::pc(0x80044088u);
      g::wr16(rec + OBJ_FRAME_STATE, 1);
      g::charge(2);
    }
  }

  // Per-call control.
  g::pc(0x80044090u);
  g::charge(4);
  if (g::rds32(slot) < 0) {
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    count_life(rec);
    if (g::rds16(rec + FOLLOWER_TIMER) >= 201) g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) | 0x8000);
    g::charge(6);
    fr.pop();
    g::ret();
    return;
  }
  const u32 player = kRecords + player_record::kRecordSize * p;
  g::charge(6);
  if (g::rd32(player + PR_STATE) & kStatePathBit) {
    g::wr16(rec + FOLLOWER_TIMER, 200);
    const fs k = g::rdf(kFollowerK);
    g::charge(6);
    while (g::rds16(rec + FOLLOWER_STEPS) < g::rds16(player + PR_WORK_HALF)) {
      g::wr16(rec + FOLLOWER_STEPS, u16(g::rd16(rec + FOLLOWER_STEPS) + 1));
      g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
      if (s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1 < g::rds16(rec + OBJ_TRACK_FRAME)) g::wr16(rec + OBJ_TRACK_FRAME, 1);
      g::charge(16);
      if (!track_step(rec, g::rds16(rec + OBJ_TRACK_FRAME), k, false, loc, {0x80044140u, 0x800443C0u})) return;
      g::pc(0x80044568u);
      g::loop(8);
    }
    g::pc(0x80044600u);
    const u32 hook = g::rd32(side(kSlotRoutine, p, 4));
    g::charge(5);
    if (hook != 0) {
      g::r(g::A0, player);
      g::r(g::A1, player + PR_TARGET_POS);
      g::r(g::A2, rec + OBJ_LOCAL_POS);
      g::charge(3);
      g::pc(0x80044620u);
      if (!g::call_ptr(hook)) return;
    }
  } else {
    count_life(rec);
    if (g::rds16(rec + FOLLOWER_TIMER) >= 201) {
      g::wr32(slot, 0xFFFFFFFFu);
      g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) | 0x8000);
      g::charge(6);
    }
  }

  // Orientation read-back: copies of the position and matrix, the angles
  // derived from the matrix, and their copies.
  g::pc(0x80044634u);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(24);
  if (!read_angles(rec + OBJ_LOCAL_MATRIX, rec + OBJ_LOCAL_ANGLES, kFollowerAngles, 0x800446A0u)) return;
  g::pc(0x80044AC0u);
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  g::charge(8);
  fr.pop();
  g::ret();
}

// The entry of the side that player record 0's kSecondSetBit names.
GUEST_ROUTINE(80044B28, 80044B50) {
  gx::frame fr(24, 0x10);
  g::pc(0x80044B30u);
  g::r(g::A1, (g::rd32(kRecords + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u);
  g::charge(5);
  if (!g::call(kFollower, 0x80044B40u)) return;
  g::pc(0x80044B48u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// The same for player record 1's.
GUEST_ROUTINE(80044B54, 80044B7C) {
  gx::frame fr(24, 0x10);
  g::pc(0x80044B5Cu);
  g::r(g::A1, (g::rd32(player_record::kRecord1 + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u);
  g::charge(5);
  if (!g::call(kFollower, 0x80044B6Cu)) return;
  g::pc(0x80044B74u);
  g::charge(2);
  fr.pop();
  g::ret();
}
