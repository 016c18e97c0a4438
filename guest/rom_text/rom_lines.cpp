// Two text lines stored in the data ROM, printed on the text layer one tile
// per character (character code plus attribute), up to the first code that
// is not printable or 31 characters.
#include "guest/rom_text/rom_text.h"

using namespace rom_text;

namespace {

constexpr int kPass = 16;  // the words of a pass

// a0 = column, a1 = row, a2 = attribute; `at` is the routine's first
// instruction, `entry` the words up to the first byte's read (the frame,
// the three moves into s0-s2, the text's address, one word more for an
// address whose low half is not 0, and the read). The split of the other
// words is an estimate: the first byte's three tests 2, 3 and 4, the count's
// start 1, a pass of 16 (the call's four moves and pair, the column's and
// the count's steps with the count's branch 4, the next byte and its test
// with the branch back 6), the return 6.
void print_line(u32 text, u32 at, int entry) {
  gx::frame fr(32, 28);
  // The pass and the return stand where those words lay them.
  const u32 pass_at = at + 4 * u32(entry + 2 + 3 + 4 + 1);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  u32 col = g::r(g::A0);
  const u32 row = g::r(g::A1), attr = g::r(g::A2);
  u32 c = g::rd8(text);
  g::charge(entry + 2);
  int left = 7 + 1 + kPass;  // the tests not made, the count's start and the pass
  bool go = c != 0;
  if (go) {
    g::charge(3);
    left -= 3;
    go = c != 0xFF;
  }
  if (go) {
    g::charge(4);
    left -= 4;
    go = printable(c);
  }
  if (go) {
    s32 remaining = s32(kMaxChars) - 1;
    u32 at_char = text;
    g::charge(1);
    for (;;) {
      if (!gx::call4(kPutTile, pass_at + 4 * 4, col, row, c, attr)) return;
      g::pc(pass_at + 4 * (4 + 2));
      col += 1;
      g::charge(4);
      if (--remaining < 0) {
        gx::skips(6);  // the next byte and its test
        break;
      }
      c = g::rd8(++at_char);
      gx::pass_end(printable(c), 6, kPass);
      if (!printable(c)) break;
    }
  } else {
    gx::skips(left);  // the tests not made, the count's start and the pass
  }
  g::pc(pass_at + 4 * kPass);
  fr.restore(g::S2, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// The first data-ROM line.
GUEST_ROUTINE(8003471C, 800347C4) { print_line(kTextA, 0x8003471Cu, 11); }

// The second data-ROM line.
GUEST_ROUTINE(800347C8, 80034874) { print_line(kTextB, 0x800347C8u, 12); }
