// The program image in the boot ROM. The game program is an ELF file at
// offset 0x20000 of the boot ROM; the boot code checks its header at power-on
// and, when a check fails, stops for good, signalling on the lamps. Nothing
// on the host would ever see that: a headless run would idle to its
// instruction limit and end as if all went well. So the same header checks
// run here, in the boot code's order, before power-on, and a failed one ends
// start-up with what failed.
//
// When the program stops on a fault, the image also tells which ROM file the
// code it was running came from: the segment the boot code loaded at that
// address, and the boot ROM files whose bytes hold it.
#include <cstdio>

#include "core/descriptor.h"
#include "core/log.h"
#include "core/memory.h"
#include "rom/rom_setup.h"

#include <cstring>

namespace {

constexpr u32 kImageOffset = 0x20000;  // the program's ELF file in the boot ROM
constexpr u32 kHeaderBytes = 0x30;     // the header fields the boot code reads

// What the first failed header check found, in `why`; 1 when all pass.
int header_ok(const u8* h, char* why, size_t size) {
  const u32 magic = be32_load(h);
  const u32 machine = be16_load(h + 0x12);
  const u32 ident = be16_load(h + 0x04);
  const u32 phentsize = be16_load(h + 0x2A);
  const u32 phnum = be16_load(h + 0x2C);
  const u32 shentsize = be16_load(h + 0x2E);
  if (magic != 0x7F454C46u)
    std::snprintf(why, size, "it begins %02X %02X %02X %02X, not with the ELF mark 7F 45 4C 46", h[0], h[1], h[2],
                  h[3]);
  else if (machine != 8 && machine != 10)
    std::snprintf(why, size, "its machine field is %u, not 8 (MIPS) or 10", unsigned(machine));
  else if (ident != 0x0102)
    std::snprintf(why, size, "its class and byte order are %02X %02X, not 01 02 (32-bit, big-endian)", h[4], h[5]);
  else if (phentsize != 0x20)
    std::snprintf(why, size, "its program header entries are %u bytes long, not 32", unsigned(phentsize));
  else if (phnum == 0)
    std::snprintf(why, size, "it has no program header entries");
  else if (shentsize != 0x28)
    std::snprintf(why, size, "its section header entries are %u bytes long, not 40", unsigned(shentsize));
  else
    return 1;
  return 0;
}

// Where the boot ROM files hold byte `offset` of the boot ROM: row 2's file
// its even bytes, row 1's its odd bytes, byte k of each file at 2k and 2k+1.
void boot_bytes(u32 offset, char* out, size_t size) {
  std::snprintf(out, size, "the boot ROM files %s and %s, at byte 0x%X of each", vdl_game.chips[1].name,
                vdl_game.chips[0].name, unsigned(offset / 2));
}

}  // namespace

int vdl_rom_code_source(u32 pc, char* out, size_t size) {
  u32 bytes = 0;
  const u8* at = kq_plain_bytes(pc, &bytes);
  const u32 boot = vdl_game.boot_rom_size;
  char where[300];
  if (at && at >= vdl_boot && at < vdl_boot + boot) {
    boot_bytes(u32(at - vdl_boot), where, sizeof where);
    std::snprintf(out, size, "the code at pc %08X stands in the boot ROM: %s", unsigned(pc), where);
    return 1;
  }
  if (at && at >= vdl_data && at < vdl_data + VDL_DATA_SIZE) {
    const u32 d = u32(at - vdl_data);
    const u32 bank = d / 0x1000000u, k = d % 0x1000000u;
    std::snprintf(out, size, "the code at pc %08X stands in the data ROM: the file %s, at byte 0x%X", unsigned(pc),
                  vdl_game.data_roms[2 * bank + (k & 1)], unsigned(k / 2));
    return 1;
  }
  // In RAM: the last loadable segment of the program image that covers the
  // address (a later segment is loaded over an earlier one).
  const char* even = vdl_game.chips[1].name;
  const char* odd = vdl_game.chips[0].name;
  if (at && boot >= kImageOffset + kHeaderBytes && header_ok(vdl_boot + kImageOffset, where, sizeof where)) {
    const u8* img = vdl_boot + kImageOffset;
    const u32 room = boot - kImageOffset;
    const u32 phoff = be32_load(img + 0x1C), phnum = be16_load(img + 0x2C);
    const u32 ram = pc & 0x0FFFFFFFu;
    u32 found = 0, from = 0;
    for (u32 i = 0; i < phnum; i++) {
      const u64 h = u64(phoff) + 32ull * i;
      if (h + 32 > room) break;
      const u8* ph = img + h;
      const u32 type = be32_load(ph), offset = be32_load(ph + 4), vaddr = be32_load(ph + 8);
      const u32 filesz = be32_load(ph + 16);
      if (!(type & 1) || !filesz) continue;
      const u32 start = vaddr & 0x0FFFFFFFu;
      if (ram >= start && ram - start < filesz) {
        found = 1;
        from = offset + (ram - start);
      }
    }
    if (found && u64(from) + kImageOffset < boot) {
      boot_bytes(kImageOffset + from, where, sizeof where);
      std::snprintf(out, size, "the code at pc %08X was loaded from the game program in %s", unsigned(pc), where);
      return 1;
    }
  }
  std::snprintf(out, size,
                "pc %08X lies in no part of the game program that the boot code loads from the boot ROM files %s "
                "and %s",
                unsigned(pc), even, odd);
  return 0;
}

int vdl_program_image_ok(const u8* boot) {
  char why[128];
  if (vdl_game.boot_rom_size >= kImageOffset + kHeaderBytes && header_ok(boot + kImageOffset, why, sizeof why))
    return 1;
  if (vdl_game.boot_rom_size < kImageOffset + kHeaderBytes)
    std::snprintf(why, sizeof why, "the boot ROM is too small to hold it");
  const char* even = vdl_game.chips[1].name;
  const char* odd = vdl_game.chips[0].name;
  vdl_log("[ROM] the game program in the boot ROM (%s and %s, offset 0x%X) fails the boot code's image check: %s\n",
          even, odd, unsigned(kImageOffset), why);
  std::snprintf(vdl_rom_error, sizeof vdl_rom_error,
                "%s cannot start: the game program in its boot ROM files (%s and %s) is damaged or not this "
                "game's: %s.\n\nPut %s in the \"roms\" folder next to the game, or its files into the \"extracted\" "
                "folder, then start it again.",
                vdl_game.title, even, odd, why, vdl_game.set_description);
  return 0;
}
