// Guest data of the routines that pass an object's hit on to one or both
// players.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"

namespace player_hit_relays {

using object_record::PLAYER_CHOICE;      // the players the hit reaches
constexpr u32 kPlayerHit = 0x80079A4Cu;  // (player 0 or 1, kind flag): v0 = 1 passed, 0 not taking hits

}  // namespace player_hit_relays
