// Setters that script data calls to raise the low bit of the 2-bit field at
// bits 18-19 or at bits 16-17 of the game-state word 0x802F4010, which the
// step that spawns the two three-part groups waits for.
#include "guest/state_mailboxes/state_mailboxes.h"

using namespace state_mailboxes;

namespace {

// field = ((w >> s) AND 3) OR 1 put back in place; a0 = the stored word,
// a1 = the block's base, v0 = the field in place, v1 = the clearing mask.
void raise_field(u32 at, u32 s, u32 mask) {
  g::pc(at);
  g::r(g::A1, kGameState);
  const u32 w = g::rd32(kStateFields);
  const u32 f = (((w >> s) & 3u) | 1u) << s;
  const u32 stored = (w & mask) | f;
  g::r(g::V1, mask);
  g::r(g::V0, f);
  g::r(g::A0, stored);
  g::charge(11);
  g::pc(at + 0x30);
  g::wr32(kStateFields, stored);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F58D4, 800F5904) { raise_field(0x800F58D4u, 18, 0xFFF3FFFFu); }
GUEST_ROUTINE(800F5908, 800F5938) { raise_field(0x800F5908u, 16, 0xFFFCFFFFu); }
