// The colour value screen: an RGB value shown as three pairs of hexadecimal
// digits, the selected component highlighted, stepped up and down and the
// selection moved on the auto-repeat bits.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008EDC0, 8008EE30) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008EDC8u)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008EDDCu, 15, 2, kColourLabels[0], kLabel)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008EDF0u, 2, 4, kColourLabels[1], kLabel)) return;
  if (!gx::call4(text_layer::kPrint, 0x8008EE04u, 22, 4, kColourLabels[2], kLabel)) return;
  g::pc(0x8008EE0Cu);
  g::wr32(kColourValue, 0x00FFFFFFu);
  g::wr32(kColourSelect, 0);
  g::wr32(kTopMode, u32(kModeColour));
  g::charge(6);
  fr.pop();
  g::ret();
}

namespace {
u32 attr_for(s32 component) {
  g::charge(3);
  return g::rds32(kColourSelect) == component ? kHighlight : kValue;
}
// The selected component stepped by `delta` within its own 8 bits.
void step(s32 delta) {
  const u32 v = g::rd32(kColourValue);
  g::charge(3);
  if (g::rds32(kColourSelect) == 0) {
    g::wr32(kColourValue, ((v + u32(delta) * 0x10000u) & 0x00FF0000u) + (v & 0x0000FFFFu));
  } else if (g::charge(2), g::rds32(kColourSelect) == 1) {
    g::wr32(kColourValue, (v & 0x00FF00FFu) + ((v + u32(delta) * 0x100u) & 0x0000FF00u));
  } else if (g::charge(2), g::rds32(kColourSelect) == 2) {
    g::wr32(kColourValue, (v & 0x00FFFF00u) + ((v + u32(delta)) & 0x000000FFu));
  }
  g::charge(5);
}
}  // namespace

GUEST_ROUTINE(8008EE34, 8008F030) {
  gx::frame fr(32, 24);
  g::pc(0x8008EE3Cu);
  u32 attr = attr_for(0);
  if (!gx::call5(text_layer::kPrintHex, 0x8008EE60u, 10, 4, u32(s32(g::rds16(kColourValue))), 2, attr)) return;
  attr = attr_for(1);
  if (!gx::call5(text_layer::kPrintHex, 0x8008EE94u, 14, 4, u32(g::rds32(kColourValue) >> 8), 2, attr)) return;
  attr = attr_for(2);
  if (!gx::call5(text_layer::kPrintHex, 0x8008EEC4u, 18, 4, g::rd32(kColourValue), 2, attr)) return;
  if (bit(kP1Repeat, 0x0040)) step(1);
  if (bit(kP1Repeat, 0x0080)) step(-1);
  if (bit(kP1Repeat, 0x0200)) {
    const u32 s = g::rd32(kColourSelect) + 1;
    g::wr32(kColourSelect, s32(s) < 9 ? s : 0u);
    g::charge(4);
  }
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(2);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
