// Steps of an object's two counters that the other cabinet's counter link
// messages apply; copies keep their counters.
#include "guest/object_update/object_update.h"

using namespace object_update;

namespace object_update {

namespace {

// The step itself: the amount's low byte added to the byte counter (select
// bit 0 set) or, sign-extended, to the halfword counter.
void add_to_counter(u32 b, u32 select, u32 amount) {
  if (select & 1u) {
    g::wr8(b + in_block(OBJ_COUNT8), u8(g::rd8(b + in_block(OBJ_COUNT8)) + amount));
  } else {
    g::wr16(b + in_block(OBJ_COUNT16), u16(g::rd16(b + in_block(OBJ_COUNT16)) + u16(s16(s8(u8(amount))))));
  }
}

// The two leaves: the flag word's read and sign test 3 words, the select
// test 2, the byte counter's add `byte_words` (its jump back included), the
// halfword counter's `half_words`, the return 2. The split between the steps
// is an estimate (no addresses inside the ranges).
void counter_leaf(u32 amount, int byte_words, int half_words) {
  const u32 b = g::r(g::A0), select = g::r(g::A1);
  g::charge(3);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    gx::skips(2 + byte_words + half_words);  // the select test and both adds
    return;
  }
  g::charge(2);
  add_to_counter(b, select, amount);
  if (select & 1u) {
    g::charge(byte_words);
    gx::skips(half_words);  // the halfword counter's add
  } else {
    g::charge(half_words);
    gx::skips(byte_words);  // the byte counter's add
  }
}

}  // namespace

// Adds the amount byte to the halfword (select bit 0 clear) or the byte
// counter (set) of the body, unless the body is a copy.
void step_counter(u32 b, u32 select, u32 amount) {
  g::charge(3);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    gx::skips(5);  // the counter's step
    return;
  }
  g::charge(5);
  add_to_counter(b, select, amount);
}

}  // namespace object_update

// 14 words: the byte counter's add 4 (load, add, jump, store in its slot),
// the halfword counter's 3.
GUEST_ROUTINE(800B80B4, 800B80E8) {
  g::pc(0x800B80B4u);
  counter_leaf(1, 4, 3);
  g::ret();
}

// 17 words: the byte counter's add 4, the halfword counter's 6 (the amount's
// sign extension from 8 bits among them).
GUEST_ROUTINE(800B80EC, 800B812C) {
  g::pc(0x800B80ECu);
  counter_leaf(g::r(g::A2), 4, 6);
  g::ret();
}
