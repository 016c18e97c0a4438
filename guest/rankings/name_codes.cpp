// Name characters and their 5-bit codes: a ranking row stores characters, the
// name entry and the link's packed table use codes, and the character map in
// the program's data turns one into the other.
#include "guest/rankings/rankings.h"

using namespace rankings;

// The character of a code: map byte (code & 31).
GUEST_ROUTINE(80021460, 80021474) {
  g::pc(0x80021460u);
  const u32 code = g::r(g::A0) & 31u;
  g::r(g::V0, g::rd8(kCharMap + code));
  gx::exit_stretch(0x80021460u, 0x80021474u);
  g::ret();
}

// The code of a character: the first of map bytes 0-29 equal to it, else 30.
// The split between the steps is an estimate (the range is all the layout
// gives): 4 before the walk, 6 a pass (the byte's address and read, the
// match test with its slot, the count, its bound and the branch back with
// its slot), of which the pass that finds the character runs its first 4,
// and the result's move with the return (3).
GUEST_ROUTINE(80021478, 800214A8) {
  g::pc(0x80021478u);
  const u32 c = g::r(g::A0) & 0xFFu;
  g::charge(4);
  u32 i = 0;
  for (; i < kCodedChars; ++i) {
    if (g::rd8(kCharMap + i) == c) {
      g::charge(4);
      gx::skips(2);  // the count and the branch back
      break;
    }
    gx::counted_pass(i, kCodedChars, 6);
  }
  g::r(g::V0, i);
  g::charge(1);
  g::ret();
}
