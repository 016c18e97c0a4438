// The aim weight of the targeting parts: it fades in while the part has a
// target and out while it has none, and the part turns while it is above zero.
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/targeting_parts/targeting_parts.h"

namespace targeting_parts {

bool step_weight(u32 part, const weight_singles& s) {
  linked_part_aim::step_weight(
      part, g::rds16(part + PART_TARGET_FLIPPED) >= 0, s.up, s.max, s.down,
      {.both = kWeightTest, .rise = kWeightRise, .rise_clamp = 0, .fall = kWeightFall, .fall_clamp = 0});
  const bool turns = g::lt(g::fs::of_bits(0), g::rdf(part + PART_AIM_WEIGHT));
  g::charge(kTurnTest);
  return turns;
}

}  // namespace targeting_parts
