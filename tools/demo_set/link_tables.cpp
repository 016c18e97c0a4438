// The cabinet link's tables: the cases that form the field byte of each
// packet sequence number (fields 0-7 the date-time stamp's nibbles, 8 the
// side setting, 9 the link setting), in field order; the object-transfer
// request and send machines' state handlers.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kFieldTable = 0x8011A970u;
constexpr u32 kFieldCases[10] = {0x8000C18Cu, 0x8000C198u, 0x8000C1A8u, 0x8000C1BCu, 0x8000C1CCu,
                                 0x8000C1E0u, 0x8000C1F4u, 0x8000C208u, 0x8000C218u, 0x8000C228u};
// The object-transfer request machine's handlers, by state 0-3.
constexpr u32 kReqHandlers = 0x8023FC90u;
constexpr u32 kReqStates[4] = {0x800C9344u, 0x800C9394u, 0x800C93FCu, 0x800C9444u};
// The object-transfer send machine's handlers, by state: idle, wait, then
// the steps of one transfer in order, the last one back to the wait.
constexpr u32 kSendHandlers = 0x8023FCA0u;
constexpr u32 kSendStates[8] = {0x800C94E4u, 0x800C94FCu, 0x800C956Cu, 0x800C9588u,
                                0x800C95E8u, 0x800C9630u, 0x800C9664u, 0x800C96ACu};
}  // namespace

void put_link_tables(guest_image& img) {
  for (u32 k = 0; k < 10; ++k) img.w32(kFieldTable + 4 * k, kFieldCases[k]);
  for (u32 k = 0; k < 4; ++k) img.w32(kReqHandlers + 4 * k, kReqStates[k]);
  // States 8-10 (which no handler stores here) idle.
  for (u32 k = 0; k < 11; ++k) img.w32(kSendHandlers + 4 * k, kSendStates[k < 8 ? k : 0]);
}

}  // namespace demo
