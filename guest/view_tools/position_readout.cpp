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
// The split of the 126 words is an estimate, the steps holding in
// proportion the 8 words that none of them names: the frame, the arguments
// and the tables' copies 44, each row loop's set-up 1 and pass 26 (the
// number's call 7, the separator's 6, the label's load 2 and call 6, the
// step and the branch back 5), the mode's test 2 and its limit 1, the
// string's loads 6, its call 6, the reloads 11 and the return 2. The calls
// stand where these estimates put them.
GUEST_ROUTINE(8002BB58, 8002BD4C) {
  constexpr int kCopies = 44, kLoopSetUp = 1, kLabelLoad = 2, kStep = 5, kModeTest = 2, kLimit = 1, kLoads = 6,
                kReloads = 11;
  constexpr int kRowPass = 7 + 6 + kLabelLoad + 6 + kStep;
  static_assert(kCopies + 2 * (kLoopSetUp + kRowPass) + kModeTest + kLimit + kLoads + 6 + kReloads + 2 ==
                gx::words(0x8002BB58u, 0x8002BD4Cu));
  // A row's three calls, each jal past its moves, from the pass's first word.
  constexpr u32 kWordsPass = 0x8002BB58u + 4u * (kCopies + kLoopSetUp);
  constexpr u32 kHalvesPass = kWordsPass + 4u * (kRowPass + kLoopSetUp);
  constexpr u32 kNumberAt = 4u * 5, kSeparatorAt = kNumberAt + 8u + 4u * 4,
                kLabelAt = kSeparatorAt + 8u + 4u * (kLabelLoad + 4);
  constexpr u32 kStringSite = kHalvesPass + 4u * (kRowPass + kModeTest + kLimit + kLoads + 4);
  u32 mode = gx::arg(4);
  gx::frame fr(kFrame, kRaSlot);
  const u32 sp = fr.sp();
  const u32 col = g::r(g::A0), row = g::r(g::A1), words = g::r(g::A2), halves = g::r(g::A3);
  for (u32 i = 0; i < 6; ++i) g::wr32(sp + kLabelSlots + 4 * i, g::rd32(kReadoutLabels + 4 * i));
  for (u32 i = 0; i < 4; ++i) g::wr32(sp + kModeSlots + 4 * i, g::rd32(kReadoutModes + 4 * i));
  for (u32 i = 0; i < 4; ++i) g::wr32(sp + kAttrSlots + 4 * i, g::rd32(kReadoutModeAttrs + 4 * i));
  g::charge(kCopies + kLoopSetUp);

  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(kWordsPass + kNumberAt, col, row + i, g::rd32(words + 4 * i), 6, kAttrLabel)) return;
    if (!print(kWordsPass + kSeparatorAt, col + 6, row + i, kReadoutSeparator, kAttrValue)) return;
    const u32 label = g::rd32(sp + kLabelSlots + 4 * i);
    g::charge(kLabelLoad);
    if (!print(kWordsPass + kLabelAt, col + 7, row + i, label, kAttrLabel)) return;
    gx::pass_end(i + 1 < 3, kStep, kRowPass);
  }
  g::charge(kLoopSetUp);
  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(kHalvesPass + kNumberAt, col + 2, row + 3 + i, half(g::rd16(halves + 2 * i)), 4, kAttrLabel)) return;
    if (!print(kHalvesPass + kSeparatorAt, col + 6, row + 3 + i, kReadoutSeparator, kAttrValue)) return;
    const u32 label = g::rd32(sp + kLabelSlots + 4 * (3 + i));
    g::charge(kLabelLoad);
    if (!print(kHalvesPass + kLabelAt, col + 7, row + 3 + i, label, kAttrLabel)) return;
    gx::pass_end(i + 1 < 3, kStep, kRowPass);
  }
  g::charge(kModeTest);
  if (mode >= 4) {
    mode = 0;
    g::charge(kLimit);
  } else {
    gx::skips(kLimit);  // the limit
  }
  const u32 str = g::rd32(sp + kModeSlots + 4 * mode);
  const u32 attr = g::rd32(sp + kAttrSlots + 4 * mode);
  g::charge(kLoads);
  if (!print(kStringSite, col + 2, row + 6, str, attr)) return;
  g::charge(kReloads);
  fr.pop();
  g::ret();
}
