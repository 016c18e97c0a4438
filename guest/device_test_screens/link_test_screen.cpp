// The cabinet-link test screen: every frame a test frame of pseudo-random
// length and content goes into the outgoing link buffer, and what the other
// cabinet sent, five link-chip registers and the driver's counters are shown;
// the colour blinks with the driver's frame counter.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008DB78, 8008DCAC) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008DB7Cu)) return;
  struct text {
    u32 string, col, row, attr;
  };
  static constexpr text kTexts[] = {
      {0x802C31B4u, 15, 2, kHighlight}, {0x802C31C4u, 1, 8, kHighlight},  {0x802C31D0u, 1, 13, kHighlight},
      {0x802C31E0u, 1, 18, kHighlight}, {0x802C31F0u, 1, 23, kHighlight}, {0x802C31FCu, 5, 9, kLabel},
      {0x802C3204u, 5, 10, kLabel},     {0x802C320Cu, 5, 11, kLabel},     {0x802C31FCu, 5, 14, kLabel},
      {0x802C3204u, 5, 15, kLabel},     {0x802C320Cu, 5, 16, kLabel},
  };
  u32 site = 0x8008DB94u;  // each print after its four moves
  for (const text& t : kTexts) {
    if (!gx::call4(text_layer::kPrint, site, t.col, t.row, t.string, t.attr)) return;
    site += 0x18;
  }
  g::pc(0x8008DC8Cu);
  g::wr8(kLinkOutType, 5);
  g::wr32(kLinkSeed, 99);
  g::wr32(kTopMode, u32(kModeLinkTest));
  g::charge(7);
  fr.pop();
  g::ret();
}

namespace {

bool hex(u32 site, u32 col, u32 row, u32 value, u32 digits, u32 attr) {
  return gx::call5(text_layer::kPrintHex, site, col, row, value, digits, attr);
}
bool dec(u32 site, u32 col, u32 row, u32 value, u32 width) {
  return gx::call5(text_layer::kPrintDec, site, col, row, value, width, kLabel);
}

}  // namespace

// The split between the steps is an estimate: the frame 3; each register's
// read 2; the test frame's length and seed 24 (the words the range leaves),
// the fill's set-up 2 and its pass of 9; the colour's test 4 and its two
// values 1 each; the received bytes' set-up 2 and their pass of 4 with the
// call; each switch's test 3 and its store 2; the close 2. The calls stand
// where those words lay them, each after its moves.
GUEST_ROUTINE(8008DCB0, 8008DFBC) {
  constexpr int kBytePass = 9, kHexPass = 4 + 7;
  gx::frame fr(32, 24);
  g::charge(3);
  // The driver's counters, then the link chip's registers 0, 4, 6, 5, 7.
  if (!hex(0x8008DCD0u, 2, 27, g::rd16(0x802CEDE4u), 4, kValue)) return;
  if (!hex(0x8008DCECu, 8, 27, g::rd16(0x802CEDE2u), 4, kValue)) return;
  if (!hex(0x8008DD08u, 14, 27, g::rd16(0x802CEDE8u), 4, kValue)) return;
  struct reg {
    u32 n, col, digits;
  };
  static constexpr reg kRegs[] = {{0, 2, 2}, {4, 5, 4}, {6, 10, 4}, {5, 15, 4}, {7, 20, 4}};
  u32 site = 0x8008DD2Cu;  // each read's 2 words and the print's five moves before it
  for (const reg& r : kRegs) {
    g::pc(site - 4 * (2 + 5));
    const u32 v = gx::io_rd16(kLinkChip + 2 * r.n);
    g::charge(2);
    if (!hex(site, r.col, 25, v, r.digits, kValue)) return;
    site += 4 * (2 + 5 + 2);
  }
  // The test frame: length and bytes from the generator x := 5x + 1.
  g::pc(0x8008DDC4u);
  const u32 x = g::rd32(kLinkSeed);
  const u32 length = ((x / 13) & 0x1FF) + 64;
  g::wr32(kLinkSeed, 5 * x + 1);
  g::wr16(kLinkOutLength, u16(length));
  gx::host_divides(1);  // x / 13, its cycles in the charge
  g::charge(24 + 35 + 2);
  for (u32 i = 0; i < length; ++i) {
    const u32 s = g::rd32(kLinkSeed);
    g::wr8(kLinkOutData + i, u8(s));
    g::wr32(kLinkSeed, 5 * s + 1);
    gx::counted_pass(i, length, kBytePass);
  }
  if (!dec(0x8008DE64u, 10, 9, g::rd16(kLinkOutLength), 4)) return;
  if (!dec(0x8008DE80u, 10, 10, g::rd8(kLinkOutType), 4)) return;
  if (!dec(0x8008DE9Cu, 10, 11, g::rd8(kLinkOutType + 1), 4)) return;
  if (!dec(0x8008DEB8u, 10, 14, g::rd16(kLinkInLength), 4)) return;
  if (!dec(0x8008DED4u, 10, 15, g::rd8(kPeerFrameType), 4)) return;
  if (!dec(0x8008DEF0u, 10, 16, g::rd8(kPeerFrameType + 1), 4)) return;
  if (!dec(0x8008DF0Cu, 32, 2, g::rd16(kLinkFrameCounter), 6)) return;
  g::pc(0x8008DF14u);
  const u32 colour = (g::rd16(kLinkFrameCounter) & 0x7E) != 0 ? 0x000080u : 0xFF00FFu;
  g::charge(4 + 1);
  gx::skips(1);  // the other colour
  if (!gx::call1(prog::kBackdrop, 0x8008DF30u, colour)) return;
  if (!hex(0x8008DF4Cu, 2, 19, g::rd16(kLinkFrameAt), 2, kValue)) return;
  g::charge(2);
  for (u32 i = 0; i < 12; ++i) {
    if (!hex(0x8008DF70u, 5 + 3 * i, 19, g::rd8(kLinkInData + i), 2, kLabel)) return;
    gx::pass_end(i + 1 < 12, 4, kHexPass);
  }
  if (bit(kP1Now, 0x0800)) {
    g::wr16(kLinkOutLength, 0);
    g::charge(2);
  } else {
    gx::skips(2);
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
