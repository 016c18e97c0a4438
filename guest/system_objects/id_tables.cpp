// Two-level id tables of the program data (128 block pointers, blocks of 256
// words after a header word) read by 15-bit id, and the split of a 16-bit
// code into the two small numbers the player records keep.
#include "guest/system_objects/system_objects.h"

using namespace system_objects;

namespace {

// v0 = the entry word of the table for a0's id, or 0 when its block is absent.
// The split between the steps is an estimate, and so are their places laid
// out from it: the block's read and test 6 words from the entry, then the
// entry's read 6 (of which a missing block runs 2) up to the return.
void table_read(u32 table, u32 at) {
  const u32 id = g::r(g::A0);
  const u32 block = g::rd32(table + 4u * ((id >> 8) & 0x7Fu));
  g::charge(6);
  if (block == 0) {
    g::r(g::V0, 0);
    g::charge(2);
    gx::skips(4);  // the entry's read
    g::ret();
    return;
  }
  g::pc(at + 0x18);
  g::r(g::V0, g::rd32(block + 4u + 4u * (id & 0xFFu)));
  g::charge(6);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(8010FC10, 8010FC44) { table_read(kIdTableA, 0x8010FC10u); }

GUEST_ROUTINE(8010FC48, 8010FC7C) { table_read(kIdTableB, 0x8010FC48u); }

// Word at a1 := bits 10-11 of a0, plus 1; word at a2 := bits 8-9 of a0.
GUEST_ROUTINE(8010FC80, 8010FC9C) {
  const u32 code = g::r(g::A0);
  g::pc(0x8010FC84u);
  g::wr32(g::r(g::A1), ((code >> 10) & 3u) + 1u);
  g::wr32(g::r(g::A2), (code >> 8) & 3u);
  gx::exit_stretch(0x8010FC80u, 0x8010FC9Cu);
  g::ret();
}
