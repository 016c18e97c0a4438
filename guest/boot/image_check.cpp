// The power-on check of the program image (the ELF file in the boot ROM): a
// header that fails stops the boot with the endless lamp signal; a good one
// is read up to the end of its loadable file data, every word's upper
// halfword going to the image port.
#include "guest/boot/boot_support.h"

using namespace boot;

// 113 words: the split between the steps is an estimate (only the range is
// given): the frame's sp move 1, the image's address 2, the header's checks
// (laid in as a part), the failure's lamp signal 22 (its set-up 4, a phase's
// set-up 8 with the lamps, a Count read's pass 7, the phase's branch back 3),
// the scan's set-up 6 and pass (12: the type's test, the step and the branch
// back 6, the extent 6), the clamp 4, a port write's pass 5 and the return's
// pair. The words the steps leave of the range are shared out over the steps
// outside the loops by their words, so that a check that fails charges only
// the checks it ran; the places stand where that layout puts the steps.
constexpr gx::step kImageSteps[] = {
    {.name = "frame", .fixed = 1},   {.name = "image", .words = 2},      {.name = "checks", .part = kHeaderCheckSteps},
    {.name = "signal", .words = 22}, {.name = "scan_start", .words = 6}, {.name = "scan_pass", .fixed = 6},
    {.name = "extent", .fixed = 6},  {.name = "clamp", .words = 4},      {.name = "port_pass", .fixed = 5},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kImage = gx::lay_out({.first = 0xBFC02884u, .last = 0xBFC02A44u}, kImageSteps);

GUEST_ROUTINE(BFC02884, BFC02A44) {
  constexpr gx::laid<kImage> lay;
  g::pc(lay.at("frame"));
  g::frame fr(16);
  lay.run("frame");
  const u32 b = IMAGE;
  lay.run("image");
  if (!header_checks(lay, b)) {
    g::pc(lay.at("signal"));
    lay.lead("signal");  // its share; the signal charges its own words
    lamp_signal(0xFFCC);
  }
  lay.skip("signal");  // the failure's lamp signal

  g::pc(lay.at("scan_start"));
  u32 extent = 0;
  const u32 n = g::rd16(b + 0x2C);
  u32 p = b + g::rd32(b + 0x1C);
  lay.run("scan_start");
  if (s32(n) <= 0) lay.skip("scan_pass", "extent");  // the scan not entered
  for (s32 i = 0; i < s32(n); ++i) {
    if ((g::rd32(p) & 1u) != 0) {
      const u32 s = g::rd32(p + 4) + g::rd32(p + 0x10);
      if (extent < s) extent = s;
      lay.run("extent");
    } else {
      lay.skip("extent");
    }
    p += 32;
    gx::pass_end(i + 1 < s32(n), lay.with("scan_pass"), lay.steps("scan_pass", "extent"));
  }
  if (0xA0000u < extent) extent = 0xA0000u;
  const u32 words = extent >> 2;
  lay.run("clamp");
  g::pc(lay.at("port_pass"));
  if (words == 0) lay.skip("port_pass");  // the port loop not entered
  for (u32 i = 0; i < words; ++i) {
    g::wr16(IMAGE_PORT, g::rd16(b + 4 * i));
    gx::counted_pass(i, words, lay.with("port_pass"));
  }
  fr.pop();
  g::ret();
}
