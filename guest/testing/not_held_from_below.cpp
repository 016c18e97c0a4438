// The routines whose paths are not held from below yet (charge_check.h,
// kNotHeldFromBelow), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kNotHeldFromBelow[];
extern const size_t kNotHeldFromBelowCount;

const u32 kNotHeldFromBelow[] = {
    0,
};
const size_t kNotHeldFromBelowCount = 0;

}  // namespace charge_check
