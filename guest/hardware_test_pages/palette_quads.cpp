// What the palette test pages share: the page change that clears the text
// layer once when another page is drawn, the background colour stepped every
// 32 frames, and the quad record packed into a K3P7 direct-quad entry with
// its corner positions taken from lists.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

// Page change (a0 = page number): v0 = 1 and the tilemap cleared when it
// differs from the page drawn last, else 0. The clear's site is placed by
// the steps' words (an estimate).
GUEST_ROUTINE(8011882C, 80118880) {
  const u32 page = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  g::charge(7);
  const u32 shown = g::rd32(kPageShown);
  u32 result = 0;
  if (shown != page) {
    g::wr32(kPageBefore, shown);
    g::charge(1);
    if (!g::call(kClearText, 0x8011884Cu)) return;
    result = 1;
    g::charge(1);  // v0 := 1
  } else {
    gx::skips(1 + 2 + 1);  // the store, the clear's call and v0 := 1
  }
  g::wr32(kPageShown, page);
  g::r(g::V0, result);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(9);
  fr.pop();
  g::ret();
}

// Background colour (a0 = frame count): colour (f >> 5) & 7 of the table
// into the K5M1 background registers.
GUEST_ROUTINE(80119180, 801191D0) {
  const u32 f = g::r(g::A0);
  g::wr32(kPageFrame, f);
  const u32 i = (f >> 5) & 7;
  g::r(g::A0, i);
  g::wr16(kBgRed, g::rd8(kBackground + i));
  g::wr16(kBgGreen, g::rd8(kBackground + 8 + i));
  g::wr16(kBgBlue, g::rd8(kBackground + 16 + i));
  gx::exit_stretch(0x80119180u, 0x801191D0u);
  g::ret();
}

// Quad packing (a0 = quad record): the 28-halfword direct-quad entry on the
// stack, handed to the direct-buffer writer; v0 is its result.
GUEST_ROUTINE(80118F4C, 801190D8) {
  const u32 r = g::r(g::A0);
  gx::frame fr(96, 88);
  const u32 q = fr.sp() + 16;
  auto h = [r](u32 off) { return u32(g::rd16(r + off)); };
  g::wr16(q + 0, u16(g::rd32(r + Q_SORT) & 0x0FFFu));
  g::wr16(q + 2, u16((g::rd32(r + Q_SORT) >> 12) & 0x0FFFu));
  g::wr16(q + 4, u16((h(Q_FLAG) << 15) | ((h(Q_BANK) & 0x7F) << 8) | ((h(Q_MODE) & 0xF) << 4) | (h(Q_TEX) & 0xF)));
  g::wr16(q + 6, u16(((h(Q_W3_HIGH) << 2) & 0x7FFC) | (h(Q_W3_LOW) & 3)));
  auto corner_words = [&](u32 c) {
    const u32 base = q + 8 + 12 * c;
    g::wr16(base + 0, u16(h(corner(c, C_U))));
    g::wr16(base + 2, u16(h(corner(c, C_V))));
    g::wr16(base + 4, u16(h(corner(c, C_X))));
    g::wr16(base + 6, u16(h(corner(c, C_Y))));
    if (c == 3) return;
    g::wr16(base + 8, u16((h(corner(c, C_SHADE)) << 8) | (h(corner(c, C_DEPTH_EXP)) & 0x3F)));
    g::wr16(base + 10, u16(h(corner(c, C_DEPTH))));
  };
  for (u32 c = 0; c < 4; ++c) corner_words(c);
  // q27 is written before q26, which goes out in the call's delay slot.
  g::wr16(q + 54, u16(h(corner(3, C_DEPTH))));
  g::wr16(q + 52, u16((h(corner(3, C_SHADE)) << 8) | (h(corner(3, C_DEPTH_EXP)) & 0x3F)));
  gx::stretch(0x80118F4Cu, 0x801190C4u);  // the frame and the entry's halfwords, a0 := the entry
  if (!call(kSendDirect, 0x801190C8u, {q})) return;
  fr.pop();
  gx::exit_stretch(0x801190D0u, 0x801190D8u);
  g::ret();
}

// Corner positions (a0 = quad record, a1 = address of a list cursor): the
// next eight halfwords of the list become x, y of corners 0-3.
GUEST_ROUTINE(801190DC, 8011917C) {
  const u32 r = g::r(g::A0);
  const u32 cursor = g::r(g::A1);
  for (u32 c = 0; c < 4; ++c) {
    for (u32 field : {C_X, C_Y}) {
      const u32 p = g::rd32(cursor);
      g::wr32(cursor, p + 2);
      g::wr16(r + corner(c, field), g::rd16(p));
    }
  }
  gx::exit_stretch(0x801190DCu, 0x8011917Cu);
  g::ret();
}
