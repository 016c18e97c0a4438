// Guest data of the routines that pass an object's hit on to one or both
// players.
#pragma once
#include "guest/gx.h"

namespace player_hit_relays {

constexpr u32 HIT_PLAYERS = 492;  // s32 of the pool record: 2 both, 3 player 0, 4 player 1, else nobody
constexpr u32 kPlayerHit = 0x80079A4Cu;  // (player 0 or 1, kind flag): v0 = 1 passed, 0 not taking hits

}  // namespace player_hit_relays
