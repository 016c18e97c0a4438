// The setters of the four group fields of the module state word: each moves
// its group's field from 0 to 1 (or 2 to 3), which ends the group's parts and
// makes its counter report all 32 parts; every other bit stays.
#include "guest/marked_parts/marked_parts.h"

using namespace marked_parts;

namespace {

// v0 = the new field in place, v1 = the clearing mask, a0 = the new word,
// a1 = the base of the module's state.
void set_group_field(u32 start, u32 shift) {
  g::charge(2);  // the state's base, its upper half and its low part
  g::pc(start + 8);
  g::r(g::A1, kGameState);
  g::r(g::A0, g::rd32(kGameState + 16));
  const u32 field = ((g::r(g::A0) >> shift) & 3u) | 1u;
  g::r(g::V0, field << shift);
  g::r(g::V1, ~(3u << shift));
  g::r(g::A0, (g::r(g::A0) & g::r(g::V1)) | g::r(g::V0));
  g::charge(9);  // the load, the field's 4 steps, the mask's 2 and its 2
  g::pc(start + 0x30);
  g::wr32(kGameState + 16, g::r(g::A0));  // the return's delay slot
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FA7A0, 800FA7D0) { set_group_field(0x800FA7A0u, 26); }
GUEST_ROUTINE(800FA7D4, 800FA804) { set_group_field(0x800FA7D4u, 24); }
GUEST_ROUTINE(800FA808, 800FA838) { set_group_field(0x800FA808u, 22); }
GUEST_ROUTINE(800FA83C, 800FA86C) { set_group_field(0x800FA83Cu, 20); }
