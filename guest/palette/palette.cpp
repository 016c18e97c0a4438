// The palette and brightness library of the display chip K5M1: start-up of
// the whole chip, colour sets loaded into the palette's last bank, single
// entries and colour copies, colour cycling, the background colour, the fade
// and brightness registers and one-line register setters.
#include "guest/gx.h"
#include "guest/palette/palette.h"

using namespace palette;

namespace {

// A colour word 0x00RRGGBB as three 16-bit stores: bits 31-16, 23-8, 15-0.
void store_rgb(u32 r_addr, u32 g_addr, u32 b_addr, u32 colour) {
  g::wr16(r_addr, u16(colour >> 16));
  g::wr16(g_addr, u16(colour >> 8));
  g::wr16(b_addr, u16(colour));
  g::charge(6);
}

void set_entry(u32 entry, u8 r, u8 g_, u8 b) {
  g::wr16(kPlaneR + 2 * entry, r);
  g::wr16(kPlaneG + 2 * entry, g_);
  g::wr16(kPlaneB + 2 * entry, b);
  g::charge(6);
}

u32 colour_source(s16 set) { return set == 3 ? kSetInRam : kSetsInRom + 768u * u32(s32(set)); }

// Colour c of the current set into entry `entry` of the three planes.
void copy_colour(u32 entry, u32 c) {
  const u32 src = colour_source(g::rds16(kSelector)) + 3 * c;
  set_entry(entry, g::rd8(src), g::rd8(src + 1), g::rd8(src + 2));
  g::charge(6);
}

}  // namespace

// Loads colour set a0 into bank 127 (not colour 255: entry 0x7FFF keeps the
// background colour), then the eight fixed colours.
// The split of the 110 words is an estimate: the selector's store and the
// set's test 4, set 3's base and the jump past the other arm 4, a ROM set's
// base with 768 x a0 as shifts and adds 5, the loop's set-up 6, a colour's
// pass 12 (the stores 6, the loads, the steps and the branch back 6), the
// fixed colours' values 2 and their stores 6 each, the return 2. The 27
// words these leave over are held by the estimates of the steps outside the
// loop, near their own's proportion (the test's 2, each arm's 2, the set-up's
// 3, the values' 2, each fixed colour's 2); a colour's pass keeps its 12, as
// the words run once are none of its own. The step addresses are placed by
// these words, both arms of the set's test laid before the loop.
GUEST_ROUTINE(80002B30, 80002CE4) {
  constexpr int kPass = 12, kArmShare = 2, kFixedShare = 2;
  g::pc(0x80002B30u);
  const u32 set = g::r(g::A0);
  g::wr16(kSelector, u16(set));
  g::charge(4 + 2);
  u32 src;
  if (set == 3) {
    src = kSetInRam;
    g::charge(4 + kArmShare);
    gx::skips(5 + kArmShare);  // a ROM set's base
  } else {
    src = kSetsInRom + 768u * set;
    g::charge(5 + kArmShare);
    gx::skips(4 + kArmShare);  // set 3's base and its jump
  }
  g::charge(6 + 3);
  g::pc(0x80002BA0u);
  for (u32 c = 0; c < 255; ++c) {
    set_entry(kCurrentSet + c, g::rd8(src + 3 * c), g::rd8(src + 3 * c + 1), g::rd8(src + 3 * c + 2));
    gx::pass_end(c + 1 < 255, 6, kPass);
  }
  g::charge(2 + 2);
  struct fixed {
    u32 entry;
    u8 r, g, b;
  };
  static constexpr fixed kFixed[] = {
      {0x7FF0, 0x00, 0xFF, 0x00}, {0x7FE0, 0xFF, 0xFF, 0xFF}, {0x7FD0, 0xFF, 0x00, 0x00}, {0x7FC0, 0xFF, 0xFF, 0x00},
      {0x7FB0, 0x00, 0x00, 0xFF}, {0x7FA0, 0x00, 0x00, 0x00}, {0x7FE2, 0x00, 0x00, 0x00}, {0x7FEF, 0xBB, 0x00, 0x00},
  };
  g::pc(0x80002BE0u);
  for (const fixed& f : kFixed) {
    set_entry(f.entry, f.r, f.g, f.b);
    g::charge(kFixedShare);
  }
  g::ret();
}

// Start-up: register image, gamma tables, the whole palette from the data
// ROM, colour set 0, banks 125 and 126, register 0x3A, then K7B3's flag.
// The split of the 89 words is an estimate: the frame 2, the registers'
// set-up 3 and pass 5, the gamma tables' set-up 4 and pass 7, the palette's
// set-up 3 and pass 5, the colour set's call (its argument in the delay
// slot), each bank's set-up 4 and pass 9 (the stores 6, the step and the
// branch back 3), the register's store 3, the flag's call, the reload 1 and
// the return 2. The 24 words these leave over are held by the estimates of
// the steps run once, as many as each names (the frame's 2, the set-ups'
// 3, 4, 3, 4 and 4, the register's 3, the reload's 1); the passes keep
// theirs. The step addresses and call sites are placed by these words, from
// the entry on.
GUEST_ROUTINE(80002CE8, 80002E48) {
  constexpr int kRegPass = 5, kGammaPass = 7, kPalettePass = 5, kBankPass = 9;
  gx::frame fr(24);
  g::charge(2 + 2);
  g::pc(0x80002CF8u);
  g::charge(3 + 3);
  for (u32 i = 0; i < 36; ++i) {
    g::wr16(kK5m1 + 2 * i, g::rd16(kRegImage + 2 * i));
    gx::counted_pass(i, 36, kRegPass);
  }
  g::pc(0x80002D24u);
  g::charge(4 + 4);
  for (u32 k = 0; k < 256; ++k) {
    const u16 v = g::rd8(kGammaImage + k);
    g::wr16(kGammaR + 2 * k, v);
    g::wr16(kGammaG + 2 * k, v);
    g::wr16(kGammaB + 2 * k, v);
    gx::counted_pass(k, 256, kGammaPass);
  }
  g::pc(0x80002D60u);
  g::charge(3 + 3);
  for (u32 k = 0; k < 3 * kPlaneEntries; ++k) {
    g::wr16(kPlaneR + 2 * k, g::rd8(kDataRomBank0 + k));
    gx::counted_pass(k, 3 * kPlaneEntries, kPalettePass);
  }
  g::r(g::A0, 0);
  if (!g::call(0x80002B30u, 0x80002D8Cu)) return;  // colour set 0
  g::pc(0x80002D94u);
  g::charge(4 + 4);
  for (u32 e = 0x7D00; e < 0x7E00; ++e) {
    set_entry(e, 0x0A, 0x0F, 0x19);
    gx::pass_end(e + 1 < 0x7E00, 3, kBankPass);
  }
  g::charge(4 + 4);
  for (u32 e = 0x7E00; e < 0x7F00; ++e) {
    set_entry(e, 0xFF, 0xFF, 0xFF);
    gx::pass_end(e + 1 < 0x7F00, 3, kBankPass);
  }
  g::pc(0x80002E1Cu);
  g::wr16(kK5m1 + 0x3A, 1);
  g::charge(3 + 3);
  if (!g::call(0x800266E0u, 0x80002E34u)) return;  // K7B3 flags: bit 0 cleared
  g::charge(1 + 1);
  fr.pop();
  g::ret();
}

// Entry 256 x a0 + a1 := colour word a2.
GUEST_ROUTINE(80002E4C, 80002E90) {
  g::pc(0x80002E4Cu);
  const u32 off = g::r(g::A0) * 512 + g::r(g::A1) * 2;
  store_rgb(kPlaneR + off, kPlaneG + off, kPlaneB + off, g::r(g::A2));
  // The offset and the three plane bases: the words of its range beside the
  // stores and the return (where in the range they stand is an estimate).
  g::charge(10);
  g::ret();
}

// Colour c of the current set into `entry`, with the words of the two
// routines' ranges beside the copy's: the selector's load and test, the
// entry's and the planes' addresses (15), and one arm of the colour source:
// set 3's base and the branch over the other arm (4), or a ROM set's base
// with 768 x s as shifts and adds (6). Where these words stand is not given;
// their counts are an estimate.
static void copy_current_colour(u32 entry, u32 c) {
  const s16 set = g::rds16(kSelector);
  copy_colour(entry, c);
  g::charge(15);
  if (set == 3) {
    g::charge(4);
    gx::skips(6);  // the ROM set's arm
  } else {
    g::charge(6);
    gx::skips(4);  // set 3's arm
  }
}

// Colour a0 of the current set into entry 0x7F00 + a0.
GUEST_ROUTINE(80002E94, 80002F2C) {
  g::pc(0x80002E94u);
  const u32 c = g::r(g::A0);
  copy_current_colour(kCurrentSet + c, c);
  g::ret();
}

// Colour a1 of the current set into entry 0x7F00 + a0.
GUEST_ROUTINE(80002F30, 80002FC8) {
  g::pc(0x80002F30u);
  copy_current_colour(kCurrentSet + g::r(g::A0), g::r(g::A1));
  g::ret();
}

// Background colour: registers 0x10-0x14 and entry 0x7FFF.
GUEST_ROUTINE(80002FCC, 80003020) {
  g::pc(0x80002FCCu);
  const u32 colour = g::r(g::A0);
  store_rgb(kK5m1 + 0x10, kK5m1 + 0x12, kK5m1 + 0x14, colour);
  store_rgb(kPlaneR + 2 * 0x7FFF, kPlaneG + 2 * 0x7FFF, kPlaneB + 2 * 0x7FFF, colour);
  // The chip's base and the three plane addresses of entry 0x7FFF: the words
  // of its range beside the stores and the return (placed here by estimate).
  g::charge(8);
  g::ret();
}

// Fade: a0 colour word with the flag bit 0x02000000, a1 strength.
GUEST_ROUTINE(80003024, 80003090) {
  g::pc(0x80003024u);
  const u32 colour = g::r(g::A0), strength = g::r(g::A1);
  store_rgb(kK5m1 + 0x2C, kK5m1 + 0x2E, kK5m1 + 0x30, colour);
  g::wr16(kK5m1 + 0x32, u16(strength));
  // The mode's three arms: strength 0 (the mode 0 and the branch over the
  // rest, 2 words), else the flag's test (3) and mode 3 (1) or mode 1 (in
  // the test's slot); the store of 0x34 and the return close every path.
  // The range's words beside the stores and the arms (13) stand before the
  // decision here. Where each stands is not given: the counts are an
  // estimate.
  g::charge(13);
  u16 mode;
  if (strength == 0) {
    mode = 0;
    g::charge(2);
    gx::skips(3 + 1);  // the flag's test and mode 3
  } else {
    g::charge(3);
    if (colour & 0x02000000u) {
      mode = 3;
      g::charge(1);
      gx::skips(2);  // strength 0's arm
    } else {
      mode = 1;
      gx::skips(2 + 1);  // strength 0's arm and mode 3
    }
  }
  g::wr16(kK5m1 + 0x34, mode);
  g::charge(1);
  g::ret();
}

// Brightness registers from the colour word a0.
GUEST_ROUTINE(80003094, 800030C4) {
  g::pc(0x80003094u);
  store_rgb(kK5m1 + 0x00, kK5m1 + 0x02, kK5m1 + 0x04, g::r(g::A0));
  // The chip's base and the moves of the three values: the words of its
  // range beside the stores and the return (placed here by estimate).
  g::charge(5);
  g::ret();
}

GUEST_ROUTINE(800030C8, 800030D8) {
  g::pc(0x800030C8u);
  g::wr16(kK5m1 + 0x2A, u16(g::r(g::A0)));
  g::charge(3);
  g::ret();
}

GUEST_ROUTINE(800030DC, 80003104) {
  g::pc(0x800030DCu);
  g::wr16(kK5m1 + 0x24, u16(g::r(g::A0)));
  g::wr16(kK5m1 + 0x26, u16(g::r(g::A1)));
  g::wr16(kK5m1 + 0x28, u16(g::r(g::A2)));
  gx::exit_stretch(0x800030DCu, 0x80003104u);
  g::ret();
}

// Colour cycling: colours a0..a1 into entries a0..a1 rotated by a2 entries
// towards the higher ones.
// The split of the 70 words is an estimate: the count 3, the division with
// its check 3 and its break 1, the entry 2, the loop's test 2, the colour
// source 13 (the selector's load and test 4, set 3's base and the jump past
// the other arm 4, a ROM set's base 5), a colour's pass 20 (the loads and
// the addresses 6, the stores 6, the entry's step and its test 3, its wrap
// 1, the colour's step and the branch back 4), the return 2. The 24 words
// these leave over are held by the estimates of the steps run once, near
// their own's proportion (the count's 3, the entry's 3, the test's 3, the
// selector's 5, each arm's 5); the division keeps its words and a colour's
// pass its 20. The step addresses are placed by these words, both arms of
// the selector's test laid before the loop.
GUEST_ROUTINE(80003108, 8000321C) {
  constexpr int kShare = 5, kSource = (4 + kShare) + (4 + kShare) + (5 + kShare), kPass = 20;
  g::pc(0x80003108u);
  const s32 first = g::rs(g::A0), last = g::rs(g::A1);
  const u32 count = u32(last - first + 1);
  g::charge(3 + 3);
  // The division and its zero test stand before the break, the quotient's
  // move after it.
  gx::divu_checked(g::r(g::A2), count, 0x80003120u, 2 + 35);
  gx::skips(1);  // the break on a zero count
  s32 e = first + s32(g::hi());
  g::charge(1 + (2 + 3) + (2 + 3));
  if (first > last) {
    gx::skips(kSource + kPass);  // the colour source and the copies
    g::ret();
    return;
  }
  const s16 set = g::rds16(kSelector);
  g::charge(4 + kShare);
  if (set == 3) {
    g::charge(4 + kShare);
    gx::skips(5 + kShare);  // a ROM set's base
  } else {
    g::charge(5 + kShare);
    gx::skips(4 + kShare);  // set 3's base and its jump
  }
  const u32 src = colour_source(set);
  g::pc(0x800031C8u);
  for (s32 c = first; c <= last; ++c) {
    const u32 from = src + 3 * u32(c);
    g::charge(6);
    set_entry(kCurrentSet + u32(e), g::rd8(from), g::rd8(from + 1), g::rd8(from + 2));
    ++e;
    g::charge(3);
    if (e > last) {
      e = first;
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap
    }
    gx::pass_end(c < last, 4, kPass);
  }
  g::ret();
}

// Register 0x3E: bit 0 = (a0 != 0), bit 2 = (a1 != 0).
GUEST_ROUTINE(80003220, 80003238) {
  g::pc(0x80003220u);
  g::wr16(kK5m1 + 0x3E, u16((g::r(g::A0) != 0 ? 1 : 0) + (g::r(g::A1) != 0 ? 4 : 0)));
  g::charge(5);
  g::ret();
}
