// The routines whose paths are not held from below yet (charge_check.h,
// kNotHeldFromBelow), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kNotHeldFromBelow[];
extern const size_t kNotHeldFromBelowCount;

const u32 kNotHeldFromBelow[] = {
    0x80030DA0u, 0x8003A9F8u, 0x8003B6ECu, 0x8003C398u, 0x8003DC9Cu, 0x80068508u, 0x8006A864u, 0x8007DBBCu, 0x80084598u,
    0x800BEE8Cu, 0x800DA934u, 0x800DB9A0u, 0x800DD828u, 0x800F7B28u, 0x8011474Cu, 0xBFC00380u, 0xBFC051D0u,
};
const size_t kNotHeldFromBelowCount = sizeof kNotHeldFromBelow / sizeof kNotHeldFromBelow[0];

}  // namespace charge_check
