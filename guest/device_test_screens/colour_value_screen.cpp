// The colour value screen: an RGB value shown as three pairs of hexadecimal
// digits, the selected component highlighted, stepped up and down and the
// selection moved on the auto-repeat bits.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008EDC0, 8008EE30) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008EDC4u)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008EDDCu, 15, 2, kColourLabels[0], kLabel)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008EDF4u, 2, 4, kColourLabels[1], kLabel)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008EE0Cu, 22, 4, kColourLabels[2], kLabel)) return;
  g::pc(0x8008EE14u);
  g::wr32(kColourValue, 0x00FFFFFFu);
  g::wr32(kColourSelect, 0);
  g::wr32(kTopMode, u32(kModeColour));
  g::charge(6);
  fr.pop();
  g::ret();
}

namespace {
// The split between the steps is an estimate: each attribute's test 3 and
// its two values 1 each; each step's switch test 3, the value's load 3, the
// component's tests 3, 2 and 2, the red and green arms 9 each with the jump
// past the others, the blue arm 7.
u32 attr_for(s32 component) {
  g::charge(3);
  gx::skips(1);  // the other attribute
  return g::rds32(kColourSelect) == component ? kHighlight : kValue;
}
constexpr int kArm = 9, kLastArm = 7;
constexpr int kStep = 3 + 3 + 2 + 2 + 2 * kArm + kLastArm;  // what a step's switch passes over
// The selected component stepped by `delta` within its own 8 bits.
void step(s32 delta) {
  const u32 v = g::rd32(kColourValue);
  g::charge(3 + 3);
  const s32 sel = g::rds32(kColourSelect);
  if (sel == 0) {
    g::wr32(kColourValue, ((v + u32(delta) * 0x10000u) & 0x00FF0000u) + (v & 0x0000FFFFu));
    g::charge(kArm);
    gx::skips(2 + 2 + kArm + kLastArm);
    return;
  }
  g::charge(2);
  if (g::rds32(kColourSelect) == 1) {
    g::wr32(kColourValue, (v & 0x00FF00FFu) + ((v + u32(delta) * 0x100u) & 0x0000FF00u));
    g::charge(kArm);
    gx::skips(2 + kArm + kLastArm);
    return;
  }
  g::charge(2);
  if (g::rds32(kColourSelect) == 2) {
    g::wr32(kColourValue, (v & 0x00FFFF00u) + ((v + u32(delta)) & 0x000000FFu));
    g::charge(kLastArm);
    gx::skips(2 * kArm);
    return;
  }
  gx::skips(2 * kArm + kLastArm);
}
}  // namespace

GUEST_ROUTINE(8008EE34, 8008F030) {
  gx::frame fr(32, 24);
  g::charge(3);  // the frame and the value's address
  u32 attr = attr_for(0);
  if (!gx::call5(text_layer::kPrintHex, 0x8008EE64u, 10, 4, u32(s32(g::rds16(kColourValue))), 2, attr)) return;
  attr = attr_for(1);
  if (!gx::call5(text_layer::kPrintHex, 0x8008EE90u, 14, 4, u32(g::rds32(kColourValue) >> 8), 2, attr)) return;
  attr = attr_for(2);
  if (!gx::call5(text_layer::kPrintHex, 0x8008EEBCu, 18, 4, g::rd32(kColourValue), 2, attr)) return;
  if (bit(kP1Repeat, 0x0040))
    step(1);
  else
    gx::skips(kStep);
  if (bit(kP1Repeat, 0x0080))
    step(-1);
  else
    gx::skips(kStep);
  if (bit(kP1Repeat, 0x0200)) {
    const u32 s = g::rd32(kColourSelect) + 1;
    g::wr32(kColourSelect, s32(s) < 9 ? s : 0u);
    g::charge(4);
  } else {
    gx::skips(4);
  }
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(2);
  } else {
    gx::skips(2);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
