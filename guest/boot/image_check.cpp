// The power-on check of the program image (the ELF file in the boot ROM): a
// header that fails stops the boot with the endless lamp signal; a good one
// is read up to the end of its loadable file data, every word's upper
// halfword going to the image port.
#include "guest/boot/boot_support.h"

using namespace boot;

// 113 words: the split between the steps is an estimate (only the range is
// given), the steps outside the two loops holding the 38 words of the range
// that no step names in proportion to their estimates, and the addresses
// follow from them in the order the steps run: the frame and the header's
// checks (24 + 16), the failure's lamp signal (22 + 15: its set-up 4, a
// phase's set-up 8 with the lamps, a Count read's pass 7, the phase's
// branch back 3), the scan's set-up (6 + 4) and pass (12: the type's test,
// the step and the branch back 6, the extent 6), the clamp (4 + 3), a port
// write's pass (5) and the return's pair.
GUEST_ROUTINE(BFC02884, BFC02A44) {
  constexpr int kSignal = 15 + 4 + 8 + 7 + 3, kScanPass = 6 + 6, kPortPass = 5;
  g::pc(0xBFC02884u);
  g::frame fr(16);
  const u32 b = IMAGE;
  const bool ok = elf_header_ok(b);
  g::charge(24 + 16);
  if (!ok) {
    g::pc(0xBFC02924u);
    g::charge(15);
    lamp_signal(0xFFCC);
  }
  gx::skips(kSignal);  // the failure's lamp signal

  g::pc(0xBFC029B8u);
  u32 extent = 0;
  const u32 n = g::rd16(b + 0x2C);
  u32 p = b + g::rd32(b + 0x1C);
  g::charge(6 + 4);
  if (s32(n) <= 0) gx::skips(kScanPass);  // the scan not entered
  for (s32 i = 0; i < s32(n); ++i) {
    if ((g::rd32(p) & 1u) != 0) {
      const u32 s = g::rd32(p + 4) + g::rd32(p + 0x10);
      if (extent < s) extent = s;
      g::charge(6);
    } else {
      gx::skips(6);  // the extent
    }
    p += 32;
    gx::pass_end(i + 1 < s32(n), 6, kScanPass);
  }
  if (0xA0000u < extent) extent = 0xA0000u;
  const u32 words = extent >> 2;
  g::charge(4 + 3);
  g::pc(0xBFC02A2Cu);
  if (words == 0) gx::skips(kPortPass);  // the port loop not entered
  for (u32 i = 0; i < words; ++i) {
    g::wr16(IMAGE_PORT, g::rd16(b + 4 * i));
    gx::counted_pass(i, words, kPortPass);
  }
  fr.pop();
  g::ret();
}
