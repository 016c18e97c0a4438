// Two text lines stored in the data ROM, printed on the text layer one tile
// per character (character code plus attribute), up to the first code that
// is not printable or 31 characters.
#include "guest/rom_text/rom_text.h"

using namespace rom_text;

namespace {

// a0 = column, a1 = row, a2 = attribute; `at` is the routine's first
// instruction.
void print_line(u32 text, u32 at) {
  gx::frame fr(32, 28);
  g::pc(at + 4);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  u32 col = g::r(g::A0);
  const u32 row = g::r(g::A1), attr = g::r(g::A2);
  g::pc(at + 0x14);
  u32 c = g::rd8(text);
  g::charge(10);
  if (c != 0 && c != 0xFF && printable(c)) {
    s32 remaining = s32(kMaxChars) - 1;
    u32 at_char = text;
    for (;;) {
      if (!gx::call4(kPutTile, at + 0x4C, col, row, c, attr)) return;
      g::pc(at + 0x54);
      col += 1;
      // The count's test stands in the middle of the pass, after the call:
      // the pass that prints the 31st character runs the column's and the
      // count's steps and the branch with its delay slot (an estimate, three
      // words of the pass's six) and leaves.
      if (--remaining < 0) {
        g::charge(3);
        break;
      }
      c = g::rd8(++at_char);
      g::charge(6);
      if (!printable(c)) break;
      g::loop(2);
    }
  }
  g::pc(at + 0x90);
  fr.restore(g::S2, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// The first data-ROM line.
GUEST_ROUTINE(8003471C, 800347C4) { print_line(kTextA, 0x8003471Cu); }

// The second data-ROM line.
GUEST_ROUTINE(800347C8, 80034874) { print_line(kTextB, 0x800347C8u); }
