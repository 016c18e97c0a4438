// The routines whose paths still charge words they do not run at a place
// every path passes (lump_check.h, kLumpsLeft), in address order.
#include <cstddef>

#include "core/types.h"

namespace charge_check {

extern const u32 kLumpsLeft[];
extern const size_t kLumpsLeftCount;

const u32 kLumpsLeft[] = {
    0x80049DB8u, 0x8004A748u, 0x8004B510u, 0x8004BBC8u, 0x8004C4ACu, 0x8004CAECu, 0x8005D8E0u, 0x8005F45Cu,
    0x80099534u, 0x800B3EC8u, 0x800B4244u, 0x800B6B28u, 0x800BC004u, 0x800BEE8Cu, 0x800D4F80u, 0x800DA934u,
    0x800DB9A0u, 0x800F593Cu, 0x80103B94u, 0x80112C80u, 0x80116770u, 0xBFC03740u,
};
const size_t kLumpsLeftCount = sizeof kLumpsLeft / sizeof kLumpsLeft[0];

}  // namespace charge_check
