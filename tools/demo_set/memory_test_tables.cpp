// The power-on memory test's tables: the 17 items with their access
// records, names and name columns, and the width label. Which memories a
// set tests comes with the ROM set; this set tests 17 stretches of work RAM
// that nothing else uses at power-on, through plain halfword accesses.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kItems = 0x802BE150u;       // 17 records of 20 bytes
constexpr u32 kNames = 0x802BE2A4u;       // 8 bytes an item
constexpr u32 kNameEnds = 0x802BE32Cu;    // word an item
constexpr u32 kWidthLabel = 0x802BE37Cu;  // string address
constexpr u32 kTested = 0xA03C0000u;      // the stretches tested, 4 KB each
// Access routines: the empty begin/end routine, halfword load and store.
constexpr u32 kEmpty = 0x80115404u;
constexpr u32 kLoadHalf = 0x8011540Cu;
constexpr u32 kStoreHalf = 0x80115418u;
}  // namespace

void put_memory_test_tables(guest_image& img) {
  const u32 access = img.alloc(16);
  img.w32(access + 0, kEmpty);
  img.w32(access + 4, kLoadHalf);
  img.w32(access + 8, kStoreHalf);
  img.w32(access + 12, kEmpty);
  const u32 second = img.alloc_str("16BIT");
  for (u32 i = 0; i < 17; ++i) {
    const u32 item = kItems + 20 * i;
    img.w32(item + 0, kTested + 0x1000 * i);  // base
    img.w32(item + 4, 0x1000);                // size
    img.w32(item + 8, 16);                    // width
    img.w32(item + 12, 2);                    // step
    img.w32(item + 16, access);
    char name[16] = "WORK RAM ";
    name[9] = char('A' + i);
    img.w32(kNames + 8 * i, img.alloc_str(name));
    img.w32(kNames + 8 * i + 4, second);
    img.w32(kNameEnds + 4 * i, 12);
  }
  img.w32(kWidthLabel, img.alloc_str("WIDTH "));
}

}  // namespace demo
