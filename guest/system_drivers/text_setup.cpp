// Text-layer set-up of the system layer: the scroll chip K2R8 set so that
// columns 0-39 of rows 0-29 fill the screen, the system layer's character set
// copied into glyph slots 0-959, a cleared page; and one text colour taken
// from a small colour table.
#include "guest/system_drivers/system_drivers.h"
#include "guest/gx.h"

using namespace system_drivers;

// Text-layer start-up: scroll registers, character set, cleared page.
GUEST_ROUTINE(80113680, 801136AC) {
  gx::frame fr(24, 16);
  gx::stretch(0x80113680u, 0x80113684u);
  if (!g::call(kScrollSetup, 0x80113688u)) return;
  if (!g::call(kLoadGlyphs, 0x80113690u)) return;
  if (!g::call(kClearText, 0x80113698u)) return;
  fr.pop();
  gx::exit_stretch(0x801136A0u, 0x801136ACu);
  g::ret();
}

// Scroll registers in the order X, Y, two spare registers, raster line; then
// a delay of 196,608 passes of three instructions.
GUEST_ROUTINE(80113C78, 80113CC8) {
  gx::io_wr16(kK2r8X, 0x035C);
  gx::io_wr16(kK2r8Y, 0);
  gx::io_wr16(kK2r8Reg4, 0x0087);
  gx::io_wr16(kK2r8Reg6, 0);
  gx::io_wr16(kK2r8Raster, 0);
  // The split between the writes and the delay is an estimate: the
  // description gives only the range.
  g::charge(16);
  // The counter from 1, raised while it is at most 0x2FFFF: its test runs
  // 196,608 times, the last with the counter at 0x30000.
  gx::delay_loop(0x30000u, 3);
  g::ret();
}

// The character set: 61,440 halfwords from program data to glyph slots
// 0-959, ending right where the tile page begins.
GUEST_ROUTINE(80113CCC, 80113D0C) {
  g::pc(0x80113CCCu);
  g::charge(9);  // the pointers and the count (an estimate: the description gives only the range)
  constexpr u32 kHalfwords = kSystemGlyphs * kGlyphBytes / 2;
  for (u32 k = 0; k < kHalfwords; ++k) {
    g::wr16(kGlyphRam + 2 * k, g::rd16(kSystemGlyphSet + 2 * k));
    gx::counted_pass(k, kHalfwords, 6);
  }
  g::ret();
}

// Palette entry 0x7FF0 := colour a0 of the text colour table, taken from a
// copy of the table in the stack frame (a colour number above 7 reads what
// lies beyond the copy).
GUEST_ROUTINE(80113B98, 80113C3C) {
  g::frame fr(24);
  const u32 sp = g::r(g::SP);
  for (u32 w = 0; w < 6; ++w) g::wr32(sp + 4 * w, g::rd32(kTextColours + 4 * w));
  // The split between the steps is an estimate: the description gives only
  // the range.
  g::charge(20);  // the frame and the copy
  const u32 at = sp + 3 * g::r(g::A0);
  const u32 red = g::rd8(at), green = g::rd8(at + 1), blue = g::rd8(at + 2);
  g::charge(11);
  g::wr16(kPlaneR + 2 * kTextColourEntry, u16(red));
  g::wr16(kPlaneG + 2 * kTextColourEntry, u16(green));
  g::wr16(kPlaneB + 2 * kTextColourEntry, u16(blue));
  g::charge(9);
  fr.pop();
  g::ret();
}
