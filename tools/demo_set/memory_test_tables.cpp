// The power-on memory test's tables: the 17 items with their access
// records, names and name columns, and the width label. Which memories a
// set tests comes with the ROM set; this set tests 17 stretches of work RAM
// that nothing else uses at power-on, through plain halfword accesses (the
// last framed by a read of the K8W2's data port first).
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
// The last item begins with the K8W2's data-port read without an address,
// one of the chip's routines without arguments (its value, which no begin
// routine's caller keeps, is dropped): the item's plain accesses follow.
constexpr u32 kLastItem = 16;
constexpr u32 kDataPortRead = 0x801199C4u;

// The second form tests the chips' memories in sixteen of the items, each
// through its chip's own access routines: the K4F6 memory through its
// address and data registers, work RAM framed by the K7B3's begin and end
// (bank register and the wait for raster line 10), and stretches of the
// K8W2's third RAM through its 20-bit chip address and data port, framed by
// the K8W2's begin and end, or by a pair of its other routines without
// arguments (flag setters, address-high loaders, the control register's
// set and wait, the empty routines). Item 8, whose full pattern test the
// second pass reads, keeps its plain accesses. Items 0-5 test the K7B3's memories (its
// two regions, its SRAM and the second half of its PCZ table, whose entries
// keep 13 bits) one word at a time through its word read and write, each
// framed by two of its routines: the address-line tests of those memories,
// the counters scaled, the bank mode set to 1 and back to 0, the bank mode
// read and the presence test; item 8 is framed by the interrupts turned
// off and back on.
struct chip_item {
  u32 item, base, step;
  u32 access[4];  // begin, read, write, end
  const char* name;
  u32 width = 16;
  u32 units = 2048;
};
constexpr u32 kK7b3Read = 0x80025784u, kK7b3Write = 0x80025738u;
constexpr u32 kK7b3RegionB = 0x100000u, kK7b3Sram = 0x200000u, kK7b3PczHalf1 = 0x220100u;
constexpr u32 kK8w2Read = 0x80119A14u, kK8w2Write = 0x801199D4u;
constexpr u32 kK8w2Ram2 = 0x80000u;
constexpr u32 kInterruptsOn = 0x80000778u, kInterruptsOff = 0x80000790u;
constexpr chip_item kChipItems[] = {
    {8, kTested + 0x1000 * 8, 2, {kInterruptsOff, kLoadHalf, kStoreHalf, kInterruptsOn}, "WORK RAM I"},
    {0, 0x0000, 1, {0x80025F34u, kK7b3Read, kK7b3Write, 0x80025D44u}, "K7B3 AREA A"},
    {1, kK7b3RegionB, 1, {0x800260A0u, kK7b3Read, kK7b3Write, 0x80025D84u}, "K7B3 AREA B"},
    {2, kK7b3Sram, 1, {0x8002621Cu, kK7b3Read, kK7b3Write, 0x80025DC4u}, "K7B3 SRAM A"},
    {3, kK7b3PczHalf1, 1, {0x80026398u, kK7b3Read, kK7b3Write, 0x80025E20u}, "K7B3 PCZ", 13, 256},
    {4, kK7b3Sram + 0x10000, 1, {0x800256D0u, kK7b3Read, kK7b3Write, 0x800256A0u}, "K7B3 SRAM B"},
    {5, 0x1000, 1, {0x800266D0u, kK7b3Read, kK7b3Write, 0x80025EF4u}, "K7B3 AREA A2"},
    {6, kK8w2Ram2 + 0x1000, 1, {0x801198C4u, kK8w2Read, kK8w2Write, 0x801198A8u}, "K8W2 RAM 2A"},
    {7, kK8w2Ram2 + 0x2000, 1, {0x801198E0u, kK8w2Read, kK8w2Write, 0x801198F0u}, "K8W2 RAM 2B"},
    {9, kK8w2Ram2 + 0x3000, 1, {0x80119904u, kK8w2Read, kK8w2Write, 0x80119918u}, "K8W2 RAM 2C"},
    {10, kK8w2Ram2 + 0x4000, 1, {0x8011992Cu, kK8w2Read, kK8w2Write, 0x80119940u}, "K8W2 RAM 2D"},
    {11, kK8w2Ram2 + 0x5000, 1, {0x80119954u, kK8w2Read, kK8w2Write, 0x80119968u}, "K8W2 RAM 2E"},
    {12, kK8w2Ram2 + 0x6000, 1, {0x80119984u, kK8w2Read, kK8w2Write, 0x801199A0u}, "K8W2 RAM 2F"},
    {13, kK8w2Ram2 + 0x7000, 1, {0x8011997Cu, kK8w2Read, kK8w2Write, 0x801199BCu}, "K8W2 RAM 2G"},
    {14, 0x0000, 1, {0x80115424u, 0x8011545Cu, 0x80115474u, 0x8011548Cu}, "K4F6 RAM"},
    {15, kTested + 0x1000 * 15, 2, {0x801154D8u, kLoadHalf, kStoreHalf, 0x80115520u}, "K7B3 WORK"},
    {16, kK8w2Ram2, 1, {0x80115540u, kK8w2Read, kK8w2Write, 0x80115560u}, "K8W2 RAM 2"},
};
}  // namespace

void put_memory_test_tables(guest_image& img, bool chip_checks) {
  const u32 access = img.alloc(16);
  img.w32(access + 0, kEmpty);
  img.w32(access + 4, kLoadHalf);
  img.w32(access + 8, kStoreHalf);
  img.w32(access + 12, kEmpty);
  const u32 port_first = img.alloc(16);
  img.w32(port_first + 0, kDataPortRead);
  for (u32 w = 4; w < 16; w += 4) img.w32(port_first + w, img.r32(access + w));
  const u32 second = img.alloc_str("16BIT");
  for (u32 i = 0; i < 17; ++i) {
    const u32 item = kItems + 20 * i;
    img.w32(item + 0, kTested + 0x1000 * i);  // base
    img.w32(item + 4, 0x1000);                // size
    img.w32(item + 8, 16);                    // width
    img.w32(item + 12, 2);                    // step
    img.w32(item + 16, i == kLastItem ? port_first : access);
    char name[16] = "WORK RAM ";
    name[9] = char('A' + i);
    img.w32(kNames + 8 * i, img.alloc_str(name));
    img.w32(kNames + 8 * i + 4, second);
    img.w32(kNameEnds + 4 * i, 12);
  }
  if (!chip_checks) {
    img.w32(kWidthLabel, img.alloc_str("WIDTH "));
    return;
  }
  for (const chip_item& c : kChipItems) {
    const u32 item = kItems + 20 * c.item;
    const u32 record = img.alloc(16);
    for (u32 w = 0; w < 4; ++w) img.w32(record + 4 * w, c.access[w]);
    img.w32(item + 0, c.base);
    img.w32(item + 4, c.units * c.step);
    img.w32(item + 8, c.width);
    img.w32(item + 12, c.step);
    img.w32(item + 16, record);
    img.w32(kNames + 8 * c.item, img.alloc_str(c.name));
    if (c.width != 16) img.w32(kNames + 8 * c.item + 4, img.alloc_str("13BIT"));
  }
  img.w32(kWidthLabel, img.alloc_str("WIDTH "));
}

}  // namespace demo
