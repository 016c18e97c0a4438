// The 4 MB boot ROM of a synthetic set: the debug monitor's descriptor and
// tables naming the boot ROM's own routines, and the program image (an ELF
// file) at its place; split into the set's even and odd byte files.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

namespace demo {

constexpr u32 kImageOffset = 0x20000u;  // boot ROM offset of the program image

struct boot_rom {
  std::vector<u8> b;
  u8* at(u32 guest) { return b.data() + (guest & 0x003FFFFFu); }
  void w8(u32 guest, u8 v) { *at(guest) = v; }
  void w16(u32 guest, u16 v) { be16_store(at(guest), v); }
  void w32(u32 guest, u32 v) { be32_store(at(guest), v); }
};

// A boot ROM of the set's size holding the monitor's tables, with the given
// name in the descriptor.
boot_rom boot_rom_make(const char* name);
// Room for the program image in the boot ROM.
u32 boot_rom_image_room(const boot_rom& r);
// Writes the two boot ROM files into `dir`; false when a file cannot be
// written.
bool boot_rom_write(const boot_rom& r, const std::string& dir);

bool write_file(const std::string& path, const std::vector<u8>& data);

}  // namespace demo
