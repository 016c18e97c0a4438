// The setters of the two switch fields of the shared state word: 0 makes the
// running parts of a pair hand themselves back, 2 lets a waiting part switch
// over. One read-modify-write each; the other bits stay as they are.
#include "guest/switched_parts/switched_parts.h"

using namespace switched_parts;

namespace {

// Field := 0: base in v0, word in v1, mask in a0.
void clear_field(u32 start, u32 keep) {
  g::r(g::V0, kGameState);
  g::r(g::V1, g::rd32(kGameState + 0x14));
  g::r(g::A0, keep);
  g::r(g::V1, g::r(g::V1) & keep);
  g::charge(6);
  g::pc(start + 0x1C);
  g::wr32(kGameState + 0x14, g::r(g::V1));  // the return's delay slot
  g::ret();
}

// Field := 2: base in a0, word in v0, mask then bit in v1.
void arm_field(u32 start, u32 keep, u32 bit) {
  g::r(g::A0, kGameState);
  g::r(g::V0, g::rd32(kGameState + 0x14));
  g::r(g::V1, keep);
  g::r(g::V0, g::r(g::V0) & keep);
  g::r(g::V1, bit);
  g::r(g::V0, g::r(g::V0) | bit);
  g::charge(8);
  g::pc(start + 0x24);
  g::wr32(kGameState + 0x14, g::r(g::V0));  // the return's delay slot
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D9D7C, 800D9D98) { clear_field(0x800D9D7Cu, kFieldAKeep); }
GUEST_ROUTINE(800D9D9C, 800D9DB8) { clear_field(0x800D9D9Cu, kFieldBKeep); }
GUEST_ROUTINE(800D9DBC, 800D9DE0) { arm_field(0x800D9DBCu, kFieldAKeep, kFieldASet2); }
GUEST_ROUTINE(800D9DE4, 800D9E08) { arm_field(0x800D9DE4u, kFieldBKeep, kFieldBSet2); }
