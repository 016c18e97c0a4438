// The game flow's routine tables: the 14-state machine's state routines.
// Which prompt each state shows comes with a ROM set; this set gives states
// 0-10 the prompt and credit panel screens in address order, state 11 the
// credit line (as the machine's fixed entry for state 11 does) and states
// 12 and 13 the two fraction displays.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kStateTable = 0x8022A880u;
constexpr u32 kStates[14] = {
    0x8001B7B8u, 0x8001BA88u, 0x8001BD58u, 0x8001C028u, 0x8001C350u, 0x8001C67Cu, 0x8001C9A8u,
    0x8001CC78u, 0x8001CF88u, 0x8001D298u, 0x8001D5C8u, 0x8001D958u, 0x8001B4B0u, 0x8001B634u,
};
}  // namespace

void put_flow_tables(guest_image& img) {
  for (u32 s = 0; s < 14; ++s) img.w32(kStateTable + 4 * s, kStates[s]);
}

}  // namespace demo
