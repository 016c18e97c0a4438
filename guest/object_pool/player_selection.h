// The players an object selects: its OBJ_DRAW_FLAGS bits DRAWF_TARGET_1 and
// DRAWF_TARGET_2 name player value 1 and 2, and a player record answers when
// its flags word has that value's bit and kPlayerBit (the player is in play)
// and, for an object bound to another (OBJ_BOUND_INDEX not -1), its
// PR_POOL_INDEX is the bound object. Routines read the answer their own way
// (one player only, the first or the second of two, this cabinet's) and
// charge their own counts: these steps only read.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"

namespace object_pool {

constexpr s32 kAnyBound = -1;  // OBJ_BOUND_INDEX of an object bound to none: every selected player answers

// The player flag bits that a value of OBJ_DRAW_FLAGS selects: kPlayer1Bit
// for DRAWF_TARGET_1, kPlayer2Bit for DRAWF_TARGET_2.
inline u32 selection_mask(u32 draw_flags) {
  return ((draw_flags & object_record::DRAWF_TARGET_1) ? player_record::kPlayer1Bit : 0u) |
         ((draw_flags & object_record::DRAWF_TARGET_2) ? player_record::kPlayer2Bit : 0u);
}

// How far the player record at `rec` answers the selection `mask`, its tests
// in the program's order: a bit of the mask in its PR_FLAGS, kPlayerBit, and
// its PR_POOL_INDEX equal to `bound` unless that is kAnyBound. The first test
// it fails, or PLAYER_ANSWERS.
enum player_test_stage { PLAYER_NOT_SELECTED, PLAYER_NOT_IN_PLAY, PLAYER_OTHER_KEY, PLAYER_ANSWERS };
inline player_test_stage player_stage(u32 rec, u32 mask, s32 bound) {
  const u32 f = g::rd32(rec + player_record::PR_FLAGS);
  if ((f & mask) == 0) return PLAYER_NOT_SELECTED;
  if ((f & player_record::kPlayerBit) == 0) return PLAYER_NOT_IN_PLAY;
  if (bound != kAnyBound && g::rds16(rec + player_record::PR_POOL_INDEX) != bound) return PLAYER_OTHER_KEY;
  return PLAYER_ANSWERS;
}
// Whether the player record at `rec` answers the selection `mask` (all three
// tests above).
inline bool player_answers(u32 rec, u32 mask, s32 bound = kAnyBound) {
  return player_stage(rec, mask, bound) == PLAYER_ANSWERS;
}

// The records that answer: bit 0 for the first record, bit 1 for the second
// (0 none, 3 both).
inline u32 selected_players(u32 mask, s32 bound = kAnyBound) {
  u32 s = 0;
  if (player_answers(player_record::record(0), mask, bound)) s = 1;
  if (player_answers(player_record::record(1), mask, bound)) s |= 2;
  return s;
}

// The one record a selection names: 0 or 1; -1 when none answers or both do.
inline s32 sole_player(u32 selected) { return selected == 1 ? 0 : selected == 2 ? 1 : -1; }

}  // namespace object_pool
