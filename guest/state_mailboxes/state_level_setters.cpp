// Setters that script data calls to raise the game-state level (the top
// byte of the word 0x802F4014) to at least 1, 2 or 3, and to set the stop
// bit 23 of the same word that the three-record model answers.
#include "guest/state_mailboxes/state_mailboxes.h"

using namespace state_mailboxes;

namespace {

// The level byte becomes max(byte, n) (stored also when it equals n); v0 = n.
void raise_level(u32 at, u32 n) {
  g::pc(at);
  const u32 b = g::rd8(kPartCommandWord);
  g::charge(4);
  if (b < n + 1) {
    g::pc(at + 0x10);
    g::wr8(kPartCommandWord, u8(n));
    g::charge(1);
  } else {
    gx::skips(1);  // the store: the path that stores runs all 9 words
  }
  g::r(g::V0, n);
  g::charge(2);
  g::pc(at + 0x1C);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F1D10, 800F1D30) { raise_level(0x800F1D10u, 1); }
GUEST_ROUTINE(800F1D34, 800F1D54) { raise_level(0x800F1D34u, 2); }
GUEST_ROUTINE(800F1D58, 800F1D78) { raise_level(0x800F1D58u, 3); }

// Bit 23 set by a whole-word read-modify-write; v0 = the block's base,
// v1 = the stored word, a0 = the bit.
GUEST_ROUTINE(800F2540, 800F2558) {
  g::pc(0x800F2540u);
  g::r(g::V0, kGameState);
  const u32 w = g::rd32(kPartCommandWord) | kStopBit;
  g::r(g::A0, kStopBit);
  g::r(g::V1, w);
  g::charge(5);
  g::pc(0x800F2554u);
  g::wr32(kPartCommandWord, w);
  g::ret();
}
