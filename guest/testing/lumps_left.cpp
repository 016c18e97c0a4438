// The routines whose paths still charge words they do not run at a place
// every path passes (lump_check.h, kLumpsLeft), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kLumpsLeft[];
extern const size_t kLumpsLeftCount;

const u32 kLumpsLeft[] = {
    0x8000A2B0u, 0x80018820u, 0x80018C48u, 0x800213D4u, 0x8002EB6Cu,
};
const size_t kLumpsLeftCount = sizeof kLumpsLeft / sizeof kLumpsLeft[0];

}  // namespace charge_check
