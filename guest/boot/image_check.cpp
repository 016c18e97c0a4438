// The power-on check of the program image (the ELF file in the boot ROM): a
// header that fails stops the boot with the endless lamp signal; a good one
// is read up to the end of its loadable file data, every word's upper
// halfword going to the image port.
#include "guest/boot/boot_support.h"

using namespace boot;

GUEST_ROUTINE(BFC02884, BFC02A44) {
  g::pc(0xBFC02884u);
  g::frame fr(16);
  const u32 b = IMAGE;
  const bool ok = elf_header_ok(b);
  g::charge(24);
  if (!ok) {
    g::pc(0xBFC029F0u);
    lamp_signal(0xFFCC);
  }

  g::pc(0xBFC02910u);
  u32 extent = 0;
  const u32 n = g::rd16(b + 0x2C);
  u32 p = b + g::rd32(b + 0x1C);
  g::charge(6);
  for (s32 i = 0; i < s32(n); ++i) {
    if ((g::rd32(p) & 1u) != 0) {
      const u32 s = g::rd32(p + 4) + g::rd32(p + 0x10);
      if (extent < s) extent = s;
      g::charge(6);
    }
    p += 32;
    g::loop(6);
  }
  if (0xA0000u < extent) extent = 0xA0000u;
  const u32 words = extent >> 2;
  g::charge(4);
  g::pc(0xBFC029B0u);
  for (u32 i = 0; i < words; ++i) {
    g::wr16(IMAGE_PORT, g::rd16(b + 4 * i));
    g::loop(5);
  }
  fr.pop();
  g::pc(0xBFC029E8u);
  g::ret();
}
