// The routines whose paths still charge words they do not run at a place
// every path passes (lump_check.h, kLumpsLeft), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kLumpsLeft[];
extern const size_t kLumpsLeftCount;

const u32 kLumpsLeft[] = {
    0x80000A38u, 0x8002D758u, 0x8005B590u, 0x8005C6E4u, 0x8005D8E0u, 0x8005F45Cu,
    0x80065674u, 0x800665F4u, 0x80088A54u, 0x80091ADCu, 0x8009F268u,
};
const size_t kLumpsLeftCount = sizeof kLumpsLeft / sizeof kLumpsLeft[0];

}  // namespace charge_check
