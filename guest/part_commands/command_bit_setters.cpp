// The setters that other code reaches through handler words to command the
// parts: the side bits 31 and 30, the flip bits 29 and 28, and the break-off
// requests of the pairs at bits 4-15 of the game-state word.
#include "guest/part_commands/part_commands.h"

using namespace part_commands;

namespace {

// Word := (word AND clear) OR set; `own` instructions, the return included.
void change_word(u32 and_mask, u32 or_bits, int own) {
  const u32 w = (g::rd32(kStateFields) & and_mask) | or_bits;
  g::charge(own - 2);  // the return is charged by the call
  g::wr32(kStateFields, w);
  g::ret();
}

// The pair whose low bit is s: its request bit raised, its high bit kept.
void request_pair(int s) {
  const u32 w = g::rd32(kStateFields);
  const u32 field = ((w >> s) & 3u) | 1u;
  const u32 out = (w & ~(3u << s)) | (field << s);
  g::charge(s == 14 ? 11 : 10);  // 13 and 12 instructions, the return included
  g::wr32(kStateFields, out);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F75E8, 800F7604) { change_word(~kFlipA, 0, 8); }
GUEST_ROUTINE(800F7608, 800F7620) { change_word(~0u, kFlipA, 7); }
GUEST_ROUTINE(800F7624, 800F7640) { change_word(~kFlipB, 0, 8); }
GUEST_ROUTINE(800F7644, 800F765C) { change_word(~0u, kFlipB, 7); }
GUEST_ROUTINE(800F7660, 800F7690) { request_pair(14); }
GUEST_ROUTINE(800F7694, 800F76C0) { request_pair(10); }
GUEST_ROUTINE(800F76C4, 800F76F0) { request_pair(8); }
GUEST_ROUTINE(800F76F4, 800F7720) { request_pair(12); }
GUEST_ROUTINE(800F7724, 800F7750) { request_pair(6); }
GUEST_ROUTINE(800F7754, 800F7780) { request_pair(4); }
GUEST_ROUTINE(800F8614, 800F862C) { change_word(~0u, kPlusSide, 7); }
GUEST_ROUTINE(800F8630, 800F864C) { change_word(~kPlusSide, 0, 8); }
GUEST_ROUTINE(800F8650, 800F8668) { change_word(~0u, kMinusSide, 7); }
GUEST_ROUTINE(800F866C, 800F8688) { change_word(~kMinusSide, 0, 8); }
