// The aim weight of the targeting parts: it fades in while the part has a
// target and out while it has none, and the part turns while it is above zero.
#include "guest/targeting_parts/targeting_parts.h"

namespace targeting_parts {

bool step_weight(u32 part, const weight_singles& s) {
  const g::fs zero = g::fs::of_bits(0);
  g::charge(kWeightTest);
  if (g::rds16(part + PART_TARGET_FLIPPED) >= 0) {
    const g::fs w = g::rdf(part + PART_AIM_WEIGHT) + g::rdf(s.up);
    g::wrf(part + PART_AIM_WEIGHT, w);
    const g::fs wmax = g::rdf(s.max);
    if (g::lt(wmax, w)) g::wrf(part + PART_AIM_WEIGHT, wmax);
    g::charge(kWeightRise);
    gx::skips(kWeightFall);  // the weight's fall
  } else {
    const g::fs w = g::rdf(part + PART_AIM_WEIGHT) - g::rdf(s.down);
    g::wrf(part + PART_AIM_WEIGHT, w);
    if (g::lt(w, zero)) g::wrf(part + PART_AIM_WEIGHT, zero);
    g::charge(kWeightFall);
    gx::skips(kWeightRise);  // the weight's rise
  }
  const bool turns = g::lt(zero, g::rdf(part + PART_AIM_WEIGHT));
  g::charge(kTurnTest);
  return turns;
}

}  // namespace targeting_parts
