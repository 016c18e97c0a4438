// Steps of an object's two counters that the other cabinet's counter link
// messages apply; copies keep their counters.
#include "guest/object_update/object_update.h"

using namespace object_update;

namespace object_update {

// Adds the amount byte to the halfword (select bit 0 clear) or the byte
// counter (set) of the body, unless the body is a copy.
void step_counter(u32 b, u32 select, u32 amount) {
  g::charge(3);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    gx::skips(5);  // the counter's step
    return;
  }
  g::charge(5);
  if (select & 1u) {
    g::wr8(b + in_block(OBJ_COUNT8), u8(g::rd8(b + in_block(OBJ_COUNT8)) + amount));
  } else {
    g::wr16(b + in_block(OBJ_COUNT16), u16(g::rd16(b + in_block(OBJ_COUNT16)) + u16(s16(s8(u8(amount))))));
  }
}

}  // namespace object_update

GUEST_ROUTINE(800B80B4, 800B80E8) {
  g::pc(0x800B80B4u);
  step_counter(g::r(g::A0), g::r(g::A1), 1);
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(800B80EC, 800B812C) {
  g::pc(0x800B80ECu);
  step_counter(g::r(g::A0), g::r(g::A1), g::r(g::A2));
  g::charge(3);
  g::ret();
}
