// What the palette test pages load on entry: one of two full palette
// patterns (written only when not already loaded), each ending with sixteen
// falling colour ramps in bank 127; the system layer's character set over
// the text layer's first glyphs; and the K7B3 depth-cue table.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

namespace {

void put_entry(u32 n, u32 red, u32 green, u32 blue) {
  g::wr16(kPlaneR + 2 * n, u16(red));
  g::wr16(kPlaneG + 2 * n, u16(green));
  g::wr16(kPlaneB + 2 * n, u16(blue));
}

// A call of the bank fill with its four arguments set (4 instructions).
[[nodiscard]] bool fill_bank(u32 site, u32 bank, u32 red, u32 green, u32 blue) {
  g::charge(4);
  return call(kBankFill, site, {bank, red, green, blue});
}

// One component of a ramp after an entry: 16 less, 0 once that leaves 0..255.
u32 ramp_step(u32 c, int& zeroed) {
  const u32 next = u16(c - 16);
  if (next >= 256) {
    ++zeroed;
    return 0;
  }
  return next;
}

// Bank 127: 16 ramps of 16 entries, ramp r from triple r mod 3 of the ramp
// table, each component falling by 16 an entry and held at 0. Its words:
// the set-up (3) and a ramp's pass (the table read again 3, the triple 6,
// an entry's pass of 24: 20, one for each component set to 0 and one that
// every entry after the first runs; the ramp's step and branch back 2, an
// estimate).
constexpr int kEntryPass = 20 + 3 + 1, kRampPass = 3 + 6 + kEntryPass + 2, kRampWords = 3 + kRampPass;
void ramps() {
  u32 triple = kRampStarts;
  g::charge(3);
  for (u32 r = 0; r < 16; ++r) {
    if (r % 3 == 0) {
      triple = kRampStarts;
      g::charge(3);
    } else {
      gx::skips(3);  // the table read again
    }
    u32 red = g::rd16(triple), green = g::rd16(triple + 2), blue = g::rd16(triple + 4);
    triple += 6;
    g::charge(6);
    for (u32 e = 0; e < 16; ++e) {
      put_entry(0x7F00 + 16 * r + e, red, green, blue);
      int zeroed = 0;
      red = ramp_step(red, zeroed);
      green = ramp_step(green, zeroed);
      blue = ramp_step(blue, zeroed);
      gx::skips(3 - zeroed + (e == 0 ? 1 : 0));  // the components not set to 0, the first entry's word
      gx::pass_end(e + 1 < 16, 20 + zeroed + (e > 0 ? 1 : 0), kEntryPass);
    }
    gx::pass_end(r + 1 < 16, 2, kRampPass);
  }
}

constexpr u32 kLevels[4] = {0x3F, 0x6F, 0x9F, 0xCF};

void restore_frame(gx::frame& fr) {
  fr.restore(g::S2, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// Pattern A: a grey ramp under 16 table colours, a 3-3-2 colour cube, four
// solid banks, level groups in banks 6 and 7, banks 8-126 from three table
// colours in turn, and the ramps of bank 127.
// 270 words: the passes' words are given, the rest is an estimate: the frame
// and the state's test (6), the state's write (4), the passes of steps 2 to
// 4 (10, 15, 15) with two set-ups (3 each), the four fills (6 each with their
// pairs), the set-ups of steps 6 to 8 (3 each) and their passes (33, 9, 18
// with the fill's pair), the ramps (kRampWords), the frame's release (5) and
// the return's pair; the 76 words of the range beyond these are charged with
// the state's write.
GUEST_ROUTINE(80118884, 80118CB8) {
  constexpr int kAfterTest = 4 + 76 + 10 + 3 + 15 + 3 + 15 + 4 * 6 + 3 + 33 + 3 + 9 + 3 + 18 + kRampWords;
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  g::charge(6);
  g::pc(0x801188A0u);
  if (g::rds32(kPatternState) == 0) {
    gx::skips(kAfterTest);  // the whole pattern
    restore_frame(fr);
    return;
  }
  g::wr32(kPatternState, 0);
  g::charge(4 + 76);
  for (u32 i = 0; i < 256; ++i) {
    put_entry(i, i, i, i);
    gx::counted_pass(i, 256, 10);
  }
  g::charge(3);
  for (u32 k = 0; k < 16; ++k) {
    const u32 t = kLowColours + 6 * k;
    const u32 red = g::rd16(t), green = g::rd16(t + 2), blue = g::rd16(t + 4);
    put_entry(k, red, green, blue);
    gx::counted_pass(k, 16, 15);
  }
  g::charge(3);
  for (u32 i = 0; i < 256; ++i) {
    put_entry(256 + i, (i & 7) << 5, ((i >> 3) & 7) << 5, i & 0xC0);
    gx::counted_pass(i, 256, 15);
  }
  if (!fill_bank(0x801189A4u, 2, 255, 255, 255)) return;
  if (!fill_bank(0x801189BCu, 3, 255, 0, 0)) return;
  if (!fill_bank(0x801189D4u, 4, 0, 255, 0)) return;
  if (!fill_bank(0x801189ECu, 5, 0, 0, 255)) return;
  g::pc(0x801189F4u);
  g::charge(3);
  for (u32 pass = 0; pass < 64; ++pass) {
    const u32 group = pass / 4, j = pass % 4, L = kLevels[j];
    const u32 n = 0x600 + 16 * group + 4 * j;
    put_entry(n + 0, L, 0, 0);
    put_entry(n + 1, 0, L, 0);
    put_entry(n + 2, 0, 0, L);
    put_entry(n + 3, L, L, L);
    if (j != 3) gx::skips(5);  // the group's step
    gx::pass_end(pass + 1 < 64, 28 + (j == 3 ? 5 : 0), 28 + 5);
  }
  g::charge(3);
  for (u32 n = 0; n < 256; ++n) {
    const u32 L = kLevels[n / 64], kind = (n / 16) % 4;
    put_entry(0x700 + n, kind == 0 || kind == 3 ? L : 0, kind == 1 || kind == 3 ? L : 0,
              kind == 2 || kind == 3 ? L : 0);
    gx::counted_pass(n, 256, 9);
  }
  g::charge(3);
  u32 t = kBankColours;
  for (u32 b = 8; b <= 126; ++b) {
    if ((b - 8) % 3 == 0) {
      t = kBankColours;
      g::charge(3);
    } else {
      gx::skips(3);  // the table read again
    }
    const u32 red = g::rd16(t), green = g::rd16(t + 2), blue = g::rd16(t + 4);
    t += 6;
    g::charge(11);
    if (!call(kBankFill, 0x80118BC8u, {b, red, green, blue})) return;
    gx::pass_end(b < 126, 2, 3 + 11 + 2 + 2);
  }
  ramps();
  restore_frame(fr);
}

// Pattern B: banks 0-126 black, then red, green and blue banks down from
// 126 to 16, white, red, green and blue marks at 126, 122, 118 and 114, and
// the ramps of bank 127.
// 121 words: the passes' words are given, the rest is an estimate: the frame
// and the state's test (6), the state's write (5), step 2's pass (9), step
// 3's set-up (2) and pass (20 with the fills' pairs), the four fills (6 each
// with their pairs), the ramps (kRampWords), the frame's release (5) and the
// return's pair; the 10 words of the range beyond these are charged with the
// state's write.
GUEST_ROUTINE(80118CBC, 80118E9C) {
  constexpr int kAfterTest = 5 + 10 + 9 + 2 + 20 + 4 * 6 + kRampWords;
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  g::charge(6);
  g::pc(0x80118CD8u);
  if (g::rds32(kPatternState) == 1) {
    gx::skips(kAfterTest);  // the whole pattern
    restore_frame(fr);
    return;
  }
  g::wr32(kPatternState, 1);
  g::charge(5 + 10);
  for (u32 n = 0; n < 0x7F00; ++n) {
    put_entry(n, 0, 0, 0);
    gx::counted_pass(n, 0x7F00, 9);
  }
  g::charge(2);
  for (u32 n = 126; n >= 18; n -= 3) {
    g::charge(6);
    if (!call(kBankFill, 0x80118D3Cu, {n, 255, 0, 0})) return;
    g::charge(4);
    if (!call(kBankFill, 0x80118D54u, {n - 1, 0, 255, 0})) return;
    g::charge(2);
    if (!call(kBankFill, 0x80118D68u, {n - 2, 0, 0, 255})) return;
    gx::pass_end(n - 3 >= 18, 2, 20);
  }
  if (!fill_bank(0x80118D88u, 126, 255, 255, 255)) return;
  if (!fill_bank(0x80118DA0u, 122, 255, 0, 0)) return;
  if (!fill_bank(0x80118DB8u, 118, 0, 255, 0)) return;
  if (!fill_bank(0x80118DD0u, 114, 0, 0, 255)) return;
  g::pc(0x80118DD8u);
  ramps();
  restore_frame(fr);
}

// Bank fill (a0 bank, a1-a3 red, green, blue): the 256 entries of bank
// a0 & 0x7F.
GUEST_ROUTINE(80118EA0, 80118EEC) {
  const u32 first = (g::r(g::A0) & 0x7F) * 256;
  const u32 red = g::r(g::A1), green = g::r(g::A2), blue = g::r(g::A3);
  g::charge(9);
  for (u32 i = 0; i < 256; ++i) {
    put_entry(first + i, red, green, blue);
    gx::pass_end(i + 1 < 256, 9, 9);
  }
  g::ret();
}

// Character set: 6,144 halfwords of program data over the first glyphs of
// the text layer.
GUEST_ROUTINE(80118EF0, 80118F20) {
  g::charge(4);
  for (u32 i = 0; i < kCharsetHalfwords; ++i) {
    g::wr16(kGlyphRam + 2 * i, g::rd16(kCharset + 2 * i));
    gx::pass_end(i + 1 < kCharsetHalfwords, 7, 7);
  }
  g::ret();
}

// Depth-cue table: the 256 halfwords of program data into the K7B3.
GUEST_ROUTINE(80118F24, 80118F48) {
  gx::frame fr(24, 16);
  gx::stretch(0x80118F24u, 0x80118F2Cu);  // the frame, the table's upper half (its lower in the jal's slot)
  if (!call(kDepthCueLoad, 0x80118F30u, {kPczTable})) return;
  fr.pop();
  gx::exit_stretch(0x80118F38u, 0x80118F48u);
  g::ret();
}
