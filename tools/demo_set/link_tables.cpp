// The cabinet link's tables: the cases that form the field byte of each
// packet sequence number (fields 0-7 the date-time stamp's nibbles, 8 the
// side setting, 9 the link setting), in field order.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kFieldTable = 0x8011A970u;
constexpr u32 kFieldCases[10] = {0x8000C18Cu, 0x8000C198u, 0x8000C1A8u, 0x8000C1BCu, 0x8000C1CCu,
                                 0x8000C1E0u, 0x8000C1F4u, 0x8000C208u, 0x8000C218u, 0x8000C228u};
}  // namespace

void put_link_tables(guest_image& img) {
  for (u32 k = 0; k < 10; ++k) img.w32(kFieldTable + 4 * k, kFieldCases[k]);
}

}  // namespace demo
