// What the player-record tests share: the two records, scripted results of
// stubbed routines, and the calls made to one routine.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "guest/player_records/player_records.h"
#include "guest/testing/routine_test.h"

class PlayerTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kRec0 = player_records::kRecords;
  static constexpr u32 kRec1 = player_records::kRecords + player_records::kRecordSize;

  void local(u32 index) { poke32(player_records::kLocalIndex, index); }
  u32 flags(u32 rec) { return peek32(rec + player_records::PR_FLAGS); }
  void set_flags(u32 rec, u32 v) { poke32(rec + player_records::PR_FLAGS, v); }
  s16 shots(u32 rec) { return s16(peek16(rec + player_records::PR_SHOTS)); }
  void set_shots(u32 rec, s16 v) { poke16(rec + player_records::PR_SHOTS, u16(v)); }
};
