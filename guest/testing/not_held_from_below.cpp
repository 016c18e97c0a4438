// The routines whose paths are not held from below yet (charge_check.h,
// kNotHeldFromBelow), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kNotHeldFromBelow[];
extern const size_t kNotHeldFromBelowCount;

const u32 kNotHeldFromBelow[] = {
    0x8009F268u,
};
const size_t kNotHeldFromBelowCount = sizeof kNotHeldFromBelow / sizeof kNotHeldFromBelow[0];

}  // namespace charge_check
