// An editor for sixteen words of RAM: one player's buttons pick a word and a
// hexadecimal digit of it and raise or lower that digit; the picked word is
// shown in eight digits with its index in front. Works once a frame.
#include "guest/mode_choice/mode_choice.h"

using namespace mode_choice;

namespace {

// One column to the left, from column 0 on to column 63.
s32 left(s32 col) {
  g::charge(3);
  return col - 1 < 0 ? 63 : col - 1;
}

}  // namespace

// The split between the steps is an estimate: the buttons' four tests take
// the words the range holds beyond the others. The calls stand where those
// words lay them, after their moves.
GUEST_ROUTINE(8001E990, 8001EBA0) {
  g::pc(0x8001E990u);
  const u32 now = g::rd32(kFrameCounter);
  g::charge(5);
  // The words after the early return: the frame and the inputs (2 + 10), the
  // buttons (24 + 29), the digit's step (5 + 3 + 3 + 4), the first column
  // (4), a digit's pass (22), the colon and the index (6 + 3 + 7), the end
  // and its return (2 + 2).
  constexpr int kDigitPass = 10 + 6 + 3 + 3;
  if (g::rd32(kEditFrame) == now) {
    gx::skips(2 + 10 + 24 + 29 + 5 + 3 + 3 + 4 + 4 + kDigitPass + 6 + 3 + 7 + 2 + 2);  // the editor
    g::ret();
    return;
  }
  gx::skips(2);  // the early return
  gx::frame fr(48, 40);
  g::charge(2);  // the frame's sp move and ra store
  const s32 base = g::rs(g::A0);
  const u32 row = g::r(g::A1);
  const bool p1 = g::r(g::A2) == 0;
  g::wr32(kEditFrame, now);
  const u32 e = u32(s32(g::rds16(p1 ? kNewP1 : kNewP2)));
  const u32 rep = u32(s32(g::rds16(p1 ? kRepeatP1 : kRepeatP2)));
  g::charge(10);

  u32 index = g::rd32(kEditIndex);
  u32 digit = g::rd32(kEditDigit);
  if (e & 0x004) index += 1;
  if (e & 0x400) index -= 1;
  if (e & 0x011) digit -= 1;
  if (e & 0x022) digit += 1;
  index &= 15;
  digit &= 7;
  g::wr32(kEditIndex, index);
  g::wr32(kEditDigit, digit);
  g::charge(24 + 29);

  const u32 word = kEditWords + 4 * index;
  const u32 d = 1u << (4 * digit);
  g::charge(5);
  if (rep & 0x80) {
    g::wr32(word, g::rd32(word) + d);
    g::charge(3);
  } else {
    gx::skips(3);  // the digit's raise
  }
  if (rep & 0x40) {
    g::wr32(word, g::rd32(word) - d);
    g::charge(3);
  } else {
    gx::skips(3);  // the digit's fall
  }
  g::charge(4);

  s32 col = base + 7;
  if (col >= 64) col -= 63;
  g::charge(4);
  for (u32 k = 0; k < 8; ++k) {
    const u32 ch = g::rd8(kEditGlyphs + ((g::rd32(word) >> (4 * k)) & 15));
    const u32 attr = k == digit ? kPickedAttr : kDigitAttr;
    g::charge(10);
    if (!gx::call4(kPutTile, 0x8001EB34u, u32(col), row, ch, attr)) return;
    col = left(col);
    gx::pass_end(k < 7, 3, kDigitPass);
  }
  if (!gx::call4(kPutTile, 0x8001EB64u, u32(col), row, 58, kIndexAttr)) return;
  col = left(col);
  if (!gx::call5(kPrintHex, 0x8001EB8Cu, u32(col), row, index, 1, kIndexAttr)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}
