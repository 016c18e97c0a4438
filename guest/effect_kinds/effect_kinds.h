// Guest data of the effect object kinds: the launch stubs that throw
// projectiles, the hit-event triggers and small queries on the player
// records, the effect spawned at a point of a parent's model, and the drawn
// effects with their init/update pairs. Record fields and the shared spawner
// steps come from the shots topic.
#pragma once
#include "guest/arrival_block.h"
#include "guest/shots/shots.h"
#include "guest/program_addresses.h"

namespace effect_kinds {

using namespace shots;

// Parent fields the launch stubs switch: PART_MODEL (0x1535 becomes 0x1532 before a throw), PART_MODEL_ALT.
// Linked record fields.
using object_record::EVENT_FRAME;
using object_record::EVENT_SPAWN;
// The arrival block the drawn effects get.
using arrival_block::ARRIVAL_POS;
using arrival_block::ARRIVAL_KIND;
using arrival_block::ARRIVAL_PLAYER;

constexpr u32 kHitEventCodeA = 100, kHitEventCodeB = 101;
using prog::kFiveStepShake;

}  // namespace effect_kinds
