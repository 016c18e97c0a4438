// The view tools' labelled read-out of a position and three angles: three
// words as six hexadecimal digits and three halfwords as four, each with a
// separator and a label, then one of four mode strings.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr u32 kFrame = 120;
constexpr u32 kRaSlot = 116;
constexpr u32 kLabelSlots = 24;  // the three tables copied into the frame
constexpr u32 kModeSlots = 48;
constexpr u32 kAttrSlots = 64;

}  // namespace

// a0 column, a1 row, a2 three words, a3 three halfwords; fifth: mode 0-3.
// The split of the 126 words is an estimate: the frame, the arguments and
// the tables' copies 40, each row loop's set-up 1 and pass 25 (the number's
// call 7, the separator's 6, the label's load 2 and call 6, the step and the
// branch back 4), the mode's test 2 and its limit 1, the string's loads 5,
// its call 6, the reloads 10 and the return 2; the 8 words the steps so
// split leave over are charged with the copies.
GUEST_ROUTINE(8002BB58, 8002BD4C) {
  constexpr int kRowPass = 25;
  u32 mode = gx::arg(4);
  gx::frame fr(kFrame, kRaSlot);
  const u32 sp = fr.sp();
  const u32 col = g::r(g::A0), row = g::r(g::A1), words = g::r(g::A2), halves = g::r(g::A3);
  for (u32 i = 0; i < 6; ++i) g::wr32(sp + kLabelSlots + 4 * i, g::rd32(kReadoutLabels + 4 * i));
  for (u32 i = 0; i < 4; ++i) g::wr32(sp + kModeSlots + 4 * i, g::rd32(kReadoutModes + 4 * i));
  for (u32 i = 0; i < 4; ++i) g::wr32(sp + kAttrSlots + 4 * i, g::rd32(kReadoutModeAttrs + 4 * i));
  g::charge(40 + 8 + 1);

  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(0x8002BC30u, col, row + i, g::rd32(words + 4 * i), 6, kAttrLabel)) return;
    if (!print(0x8002BC48u, col + 6, row + i, kReadoutSeparator, kAttrValue)) return;
    const u32 label = g::rd32(sp + kLabelSlots + 4 * i);
    g::charge(2);
    if (!print(0x8002BC68u, col + 7, row + i, label, kAttrLabel)) return;
    gx::pass_end(i + 1 < 3, 4, kRowPass);
  }
  g::charge(1);
  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(0x8002BC98u, col + 2, row + 3 + i, half(g::rd16(halves + 2 * i)), 4, kAttrLabel)) return;
    if (!print(0x8002BCB0u, col + 6, row + 3 + i, kReadoutSeparator, kAttrValue)) return;
    const u32 label = g::rd32(sp + kLabelSlots + 4 * (3 + i));
    g::charge(2);
    if (!print(0x8002BCD0u, col + 7, row + 3 + i, label, kAttrLabel)) return;
    gx::pass_end(i + 1 < 3, 4, kRowPass);
  }
  g::charge(2);
  if (mode >= 4) {
    mode = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the limit
  }
  const u32 str = g::rd32(sp + kModeSlots + 4 * mode);
  const u32 attr = g::rd32(sp + kAttrSlots + 4 * mode);
  g::charge(5);
  if (!print(0x8002BD18u, col + 2, row + 6, str, attr)) return;
  g::charge(10);
  fr.pop();
  g::ret();
}
