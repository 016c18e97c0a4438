// The routines whose paths still charge words they do not run at a place
// every path passes (lump_check.h, kLumpsLeft), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kLumpsLeft[];
extern const size_t kLumpsLeftCount;

const u32 kLumpsLeft[] = {
    0,
};
const size_t kLumpsLeftCount = 0;

}  // namespace charge_check
