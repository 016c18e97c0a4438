// The shot test's callbacks of the sixteen variants: a hit on a part that is
// already marked gets the farthest possible distance, so the shot passes on to
// other records; and the setter of one part-event bit of a block.
#include "guest/marked_parts/marked_parts.h"

using namespace marked_parts;

namespace {

// a0 = hit code (its low four bits are the part), a1 = the hit record.
// Its 11 words: the byte's address's upper half, the byte's load, the mask
// and shift 3, the test with 0x7FFF0000 in its delay slot, the 0xFFFF and
// the store of the marked side, and the return that the test's branch
// reaches.
void hit_callback(u32 start, u32 k) {
  g::charge(1);
  g::pc(start + 4);
  const u32 byte = g::rd8(variant_byte(k));
  g::r(g::A0, g::r(g::A0) & 15u);
  const u32 bit = (byte >> g::r(g::A0)) & 1u;
  g::r(g::V0, 0x7FFF0000u);  // loaded in the delay slot of the test
  g::charge(6);
  if (bit == 0) {
    gx::skips(2);  // the 0xFFFF and the store of the marked side
    g::ret();
    return;
  }
  g::r(g::V0, 0x7FFFFFFFu);
  g::charge(1);
  g::pc(start + 0x20);
  g::wr32(g::r(g::A1) + 12, g::r(g::V0));
  g::charge(1);
  g::ret();
}

}  // namespace

// Sets bit a1 (its low five bits) of the halfword at a0 + 266; v0 = 1.
GUEST_ROUTINE(800FAE28, 800FAE40) {
  g::r(g::V1, 1u << (g::r(g::A1) & 31u));
  g::charge(2);  // the 1 and its shift
  g::pc(0x800FAE30u);
  const u32 v = g::rd16(g::r(g::A0) + 266) | g::r(g::V1);
  g::r(g::V0, v);
  g::wr16(g::r(g::A0) + 266, u16(v));
  g::charge(3);
  g::r(g::V0, 1);  // the return's delay slot
  g::ret();
}

GUEST_ROUTINE(800FAE44, 800FAE6C) { hit_callback(0x800FAE44u, 0); }
GUEST_ROUTINE(800FAE70, 800FAE98) { hit_callback(0x800FAE70u, 1); }
GUEST_ROUTINE(800FAE9C, 800FAEC4) { hit_callback(0x800FAE9Cu, 2); }
GUEST_ROUTINE(800FAEC8, 800FAEF0) { hit_callback(0x800FAEC8u, 3); }
GUEST_ROUTINE(800FAEF4, 800FAF1C) { hit_callback(0x800FAEF4u, 4); }
GUEST_ROUTINE(800FAF20, 800FAF48) { hit_callback(0x800FAF20u, 5); }
GUEST_ROUTINE(800FAF4C, 800FAF74) { hit_callback(0x800FAF4Cu, 6); }
GUEST_ROUTINE(800FAF78, 800FAFA0) { hit_callback(0x800FAF78u, 7); }
GUEST_ROUTINE(800FAFA4, 800FAFCC) { hit_callback(0x800FAFA4u, 8); }
GUEST_ROUTINE(800FAFD0, 800FAFF8) { hit_callback(0x800FAFD0u, 9); }
GUEST_ROUTINE(800FAFFC, 800FB024) { hit_callback(0x800FAFFCu, 10); }
GUEST_ROUTINE(800FB028, 800FB050) { hit_callback(0x800FB028u, 11); }
GUEST_ROUTINE(800FB054, 800FB07C) { hit_callback(0x800FB054u, 12); }
GUEST_ROUTINE(800FB080, 800FB0A8) { hit_callback(0x800FB080u, 13); }
GUEST_ROUTINE(800FB0AC, 800FB0D4) { hit_callback(0x800FB0ACu, 14); }
GUEST_ROUTINE(800FB0D8, 800FB100) { hit_callback(0x800FB0D8u, 15); }
