// The display state on which the text pages are drawn: K2R8 scroll and
// raster registers at their home values (tilemap cell (0, 0) top left, no
// raster interrupt), a black background, the pages' 133 glyph tiles and 256
// colours, and no page on screen, so that the next request draws afresh.
#include "guest/text_pages/text_pages.h"

using namespace text_pages;

// The reset: the four steps below, then no page shown.
GUEST_ROUTINE(80026700, 80026738) {
  gx::frame fr(24, 16);
  gx::stretch(0x80026700u, 0x80026704u);  // the frame
  if (!g::call(kK2r8Home, 0x80026708u)) return;
  if (!g::call(kBlackBackground, 0x80026710u)) return;
  if (!g::call(kLoadGlyphs, 0x80026718u)) return;
  if (!g::call(kLoadColours, 0x80026720u)) return;
  g::pc(0x80026728u);
  g::wr32(kShownPage, 0);
  fr.pop();
  // The store of 0 (its address's upper half first), then the exit.
  gx::exit_stretch(0x80026728u, 0x80026738u);
  g::ret();
}

// K2R8 home values, then a busy wait of 589,823 instructions that polls
// nothing. The split is an estimate (only the range is given), and so are the
// stores' addresses: the registers' address and the first value 3, the
// stores with the values between them 1, 2, 1, 2 and 1, the counter's set-up
// 11, the loop's pass 3 and the return's pair. The routine has one path: it
// runs every step.
constexpr gx::step kHomeSteps[] = {
    {.name = "address", .words = 3},  // the registers' address and the first value
    {.name = "x_scroll", .words = 1}, {.name = "y", .words = 2},      {.name = "reg4", .words = 1},
    {.name = "reg6", .words = 2},     {.name = "raster", .words = 1}, {.name = "counter", .words = 11},
    {.name = "pass", .fixed = 3},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kHome = gx::lay_out({.first = 0x80026B3Cu, .last = 0x80026BA0u}, kHomeSteps);

GUEST_ROUTINE(80026B3C, 80026BA0) {
  constexpr gx::laid<kHome> lay;
  lay.run("address");
  g::pc(lay.at("x_scroll"));
  gx::io_wr16(kPageEnd, kHomeXScroll);
  lay.run("x_scroll");
  g::pc(lay.at("y"));
  gx::io_wr16(kK2r8Y, 0);
  lay.run("y");
  g::pc(lay.at("reg4"));
  gx::io_wr16(kK2r8Reg4, kHomeReg4);
  lay.run("reg4");
  g::pc(lay.at("reg6"));
  gx::io_wr16(kK2r8Reg6, 0);
  lay.run("reg6");
  g::pc(lay.at("raster"));
  gx::io_wr16(kK2r8Raster, kNoRasterLine);
  lay.run("raster");
  lay.run("counter");
  g::pc(lay.at("pass"));
  for (s32 counter = 1; counter <= s32(kDelayLast); ++counter) gx::loop_pass(3, 3);
  g::charge(2);  // the last compare and its branch
  gx::skips(1);  // the increment, annulled in the last branch's slot
  g::ret();
}

// Background colour red, green, blue := 0.
GUEST_ROUTINE(80026BA4, 80026BCC) {
  g::pc(0x80026BACu);
  g::wr16(kBackgroundRed, 0);
  g::pc(0x80026BB4u);
  g::wr16(kBackgroundRed + 2, 0);
  g::pc(0x80026BBCu);
  g::wr16(kBackgroundRed + 4, 0);
  gx::exit_stretch(0x80026BA4u, 0x80026BCCu);
  g::ret();
}

// The pages' glyphs into tiles 0x300-0x384 of the text character RAM. The
// copy takes 128 bytes more than the 132 tiles of the glyph table: tile
// 0x384 receives the first 128 bytes of the colour table that follows it.
// The split is an estimate: 6 words before the loop's pass of 6 (from
// 0x80026BE8), then the return's 2.
GUEST_ROUTINE(80026BD0, 80026C04) {
  g::charge(6);
  for (u32 i = 0; i < kGlyphHalfwords; ++i) {
    g::pc(0x80026BE8u);
    const u16 half = g::rd16(kPageGlyphs + 2 * i);
    g::wr16(kGlyphDest + 2 * i, half);
    gx::counted_pass(i, kGlyphHalfwords, 6);
  }
  g::ret();
}

// The pages' colours into palette entries 0x7F00-0x7FFF of the red, green
// and blue planes.
GUEST_ROUTINE(80026C08, 80026C8C) {
  const u32 planes[3] = {kPlaneTopR, kPlaneTopG, kPlaneTopB};
  // The three planes' loops are written out one after another. The split is
  // an estimate: 3 words of set-up, 3 for each plane's pointers and count,
  // its loop's pass of 6 (the first plane's from 0x80026C20), 2 after the
  // last plane and the return's 2.
  g::charge(3);
  for (u32 p = 0; p < 3; ++p) {
    g::charge(3);
    for (u32 i = 0; i < kColourEntries; ++i) {
      g::pc(0x80026C20u + 0x24 * p);
      const u16 value = g::rd16(kPageColours + 2 * (kColourEntries * p + i));
      g::wr16(planes[p] + 2 * i, value);
      gx::counted_pass(i, kColourEntries, 6);
    }
  }
  g::charge(2);
  g::ret();
}
