// The arrival block: the 32 bytes that an arrival routine gets in a0 when a
// flight ends. A flight record keeps the block at FLIGHT_ARRIVAL_BLOCK and
// names the routine in FLIGHT_ARRIVAL (the player shot test, the player zone
// test, an effect trigger); a part that tests both players' zones builds the
// same block on its stack. The routines only read it.
#pragma once
#include "core/types.h"
#include "guest/object_pool/record_layout.h"

namespace arrival_block {

enum : u32 {
  // three s32: the point of arrival in world units (those of the player
  // records' positions): the point the shot test projects, the point the
  // zone test bounds, an effect's position and its sound's position.
  ARRIVAL_POS = 0,
  // three s32: the flight's velocity per frame as integers at the arrival;
  // the shot test turns it into the player's view frame, the ballistic
  // spinner takes its angles and velocity from it.
  ARRIVAL_VEL = 12,
  // s32: the flight's kind at the arrival: the code the player hit event
  // gets from the shot test; an effect's kind (9 makes no effect, the
  // triggers compare it with their test kind, 11 makes the spinner).
  ARRIVAL_KIND = 24,
  // s32: the player the arrival concerns, 0 or 1: the flight's target
  // player (FLIGHT_TARGET, where -1 is none and 2 both: the zone test
  // answers 0 for any value but 0 and 1), the player a part's zone test
  // asks about; an effect trigger acts when it is this cabinet's player.
  ARRIVAL_PLAYER = 28,
};

// The flight record's view of the block.
static_assert(object_record::FLIGHT_ARRIVAL_BLOCK + ARRIVAL_POS == object_record::FLIGHT_DEST);
static_assert(object_record::FLIGHT_ARRIVAL_BLOCK + ARRIVAL_VEL == object_record::FLIGHT_ARRIVAL_VEL);
static_assert(object_record::FLIGHT_ARRIVAL_BLOCK + ARRIVAL_KIND == object_record::FLIGHT_ARRIVAL_KIND);
static_assert(object_record::FLIGHT_ARRIVAL_BLOCK + ARRIVAL_PLAYER == object_record::FLIGHT_TARGET);

}  // namespace arrival_block
