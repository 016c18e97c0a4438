// K5M1 set-up of the system layer: the colour registers from one table, the
// three gamma tables from one shared table, the whole palette from the start
// of the data ROM and its 256 high entries from a colour table of the
// program; and the small writers of one colour triple, the layer register
// and the switchable register with its flag word.
#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

// Set-up: registers, (nothing), gamma tables, palette, high entries, switch.
GUEST_ROUTINE(80113D10, 80113D54) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kK5m1LoadRegs, 0x80113D18u)) return;
  if (!g::call(kK5m1Nothing, 0x80113D20u)) return;
  if (!g::call(kK5m1LoadGamma, 0x80113D28u)) return;
  if (!g::call(kK5m1LoadPalette, 0x80113D30u)) return;
  if (!g::call(kK5m1LoadHigh, 0x80113D38u)) return;
  if (!g::call(kK5m1SwitchLoad, 0x80113D40u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The colour triple: red a0, green a1, blue a2.
GUEST_ROUTINE(80113D58, 80113D74) {
  g::wr16(kBackgroundRed, u16(g::r(g::A0)));
  g::wr16(kBackgroundRed + 2, u16(g::r(g::A1)));
  g::wr16(kBackgroundRed + 4, u16(g::r(g::A2)));
  g::charge(6);
  g::ret();
}

// Layer register := 7.
GUEST_ROUTINE(80113D78, 80113D88) {
  g::wr16(kK5m1LayerReg, 7);
  gx::exit_stretch(0x80113D78u, 0x80113D88u);
  g::ret();
}

// Layer register := 0.
GUEST_ROUTINE(80113D8C, 80113D98) {
  g::wr16(kK5m1LayerReg, 0);
  gx::exit_stretch(0x80113D8Cu, 0x80113D98u);
  g::ret();
}

// Switch on: flag word := 1, then the register.
GUEST_ROUTINE(80113D9C, 80113DB4) {
  g::wr16(kK5m1Flag, 1);
  g::wr16(kK5m1Switch, 1);
  gx::exit_stretch(0x80113D9Cu, 0x80113DB4u);
  g::ret();
}

// Switch off: flag word := 0, then the register.
GUEST_ROUTINE(80113DB8, 80113DCC) {
  g::wr16(kK5m1Flag, 0);
  g::wr16(kK5m1Switch, 0);
  gx::exit_stretch(0x80113DB8u, 0x80113DCCu);
  g::ret();
}

// Toggle: the flag flips, goes to the register, and its state text is printed
// at (a0, a1) with attribute a2; v0 = the new flag.
GUEST_ROUTINE(80113DD0, 80113E34) {
  gx::frame fr(24, 20);
  const u32 flag = (g::rd16(kK5m1Flag) ^ 1u) & 0xFFFFu;
  g::wr16(kK5m1Flag, u16(flag));
  g::wr16(kK5m1Switch, u16(flag));
  // The split between the steps is an estimate: the description gives only
  // the range.
  g::charge(2 + 8 + 2);  // the frame, the flip and its stores, the test
  g::r(g::A3, flag != 0 ? kFlagText1 : kFlagText0);
  if (flag != 0) {
    g::charge(2);  // the text's address
    if (!g::call(kPrintString, 0x80113E08u)) return;
    g::charge(2);  // the branch over flag 0's call
    gx::skips(3);  // flag 0's text and call
  } else {
    g::charge(1);  // the text's address (its upper half set before the test)
    if (!g::call(kPrintString, 0x80113E1Cu)) return;
    gx::skips(6);  // flag 1's text, call and branch
  }
  g::r(g::V0, flag != 0 ? 1u : 0u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Register +0x3A := the flag word.
GUEST_ROUTINE(80113E38, 80113E4C) {
  g::wr16(kK5m1Switch, g::rd16(kK5m1Flag));
  gx::exit_stretch(0x80113E38u, 0x80113E4Cu);
  g::ret();
}

// Registers 0-35 from their table.
GUEST_ROUTINE(80113E50, 80113E84) {
  g::pc(0x80113E50u);
  g::charge(6);  // the pointers and the count (an estimate: the description gives only the range)
  for (u32 r = 0; r < kK5m1Regs; ++r) {
    g::wr16(k5m1_reg(r), g::rd16(kK5m1RegTable + 2 * r));
    gx::counted_pass(r, kK5m1Regs, 6);
  }
  g::ret();
}

// Nothing.
GUEST_ROUTINE(80113E88, 80113E8C) {
  g::pc(0x80113E88u);
  gx::exit_stretch(0x80113E88u, 0x80113E8Cu);
  g::ret();
}

// The three gamma tables from one table, entry by entry: red, green, blue.
GUEST_ROUTINE(80113E90, 80113EE4) {
  g::pc(0x80113E90u);
  g::charge(12);  // the pointers and the count (an estimate: the description gives only the range)
  for (u32 i = 0; i < 256; ++i) {
    const u16 v = g::rd16(kGammaTable + 2 * i);
    g::wr16(kGammaR + 2 * i, v);
    g::wr16(kGammaG + 2 * i, v);
    g::wr16(kGammaB + 2 * i, v);
    gx::counted_pass(i, 256, 8);
  }
  g::ret();
}

// The whole palette: 0x18000 data-ROM bytes, each read on its own, straight
// through the red, green and blue planes.
GUEST_ROUTINE(80113EE8, 80113F1C) {
  g::pc(0x80113EE8u);
  g::charge(6);  // the pointers and the count (an estimate: the description gives only the range)
  for (u32 k = 0; k < kPaletteRomBytes; ++k) {
    g::wr16(kPlaneR + 2 * k, g::rd8(kDataRomBank0 + k));
    gx::counted_pass(k, kPaletteRomBytes, 6);
  }
  g::ret();
}

// Entries 0x7F00-0x7FFF of the three planes from the program's colour table.
GUEST_ROUTINE(80113F20, 80113F84) {
  g::pc(0x80113F20u);
  g::charge(15);  // the pointers and the count (an estimate: the description gives only the range)
  for (u32 i = 0; i < 256; ++i) {
    const u32 rgb = kHighColours + 3 * i;
    g::wr16(kPlaneR + 2 * (0x7F00 + i), g::rd8(rgb));
    g::wr16(kPlaneG + 2 * (0x7F00 + i), g::rd8(rgb + 1));
    g::wr16(kPlaneB + 2 * (0x7F00 + i), g::rd8(rgb + 2));
    gx::counted_pass(i, 256, 11);
  }
  g::ret();
}
