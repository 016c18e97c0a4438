// The start-up's tables: the text layer's screen modes.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kModeTable = 0x8011A000u;  // 30 code addresses, one per mode
// The bodies of modes 0-27, in mode order.
constexpr u32 kModeBodies[28] = {
    0x80000AACu, 0x80000AD0u, 0x80000BA4u, 0x80000C20u, 0x80000C74u, 0x80000CC4u, 0x80000D30u,
    0x80000D70u, 0x80000DC8u, 0x80000E78u, 0x80000F38u, 0x80000F78u, 0x80000FC0u, 0x80001000u,
    0x80001050u, 0x800010A0u, 0x800010E0u, 0x80001130u, 0x80001180u, 0x800011F0u, 0x80001240u,
    0x80001298u, 0x800012F0u, 0x80001348u, 0x800013A0u, 0x800013F8u, 0x80001450u, 0x800014A8u,
};
}  // namespace

void put_startup_tables(guest_image& img) {
  for (u32 m = 0; m < 28; ++m) img.w32(kModeTable + 4 * m, kModeBodies[m]);
  // Modes 28 and 29 name code of the set's choosing: the plain mode 0.
  img.w32(kModeTable + 4 * 28, kModeBodies[0]);
  img.w32(kModeTable + 4 * 29, kModeBodies[0]);
}

}  // namespace demo
