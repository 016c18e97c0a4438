// Writes a synthetic, hostile ROM set: every file of the set at its size in
// <folder>/extracted, filled with seeded random bytes, except that the boot
// ROM holds the monitor's descriptor and tables and, as its program image, a
// valid big-endian MIPS ELF file whose entry is the program's entry and whose
// loadable data segments are random. The boot code loads those segments into
// RAM and starts the program on them, so every table, pointer, count and
// index the program reads from its data is random.
//
//   vdl_hostile_roms FOLDER SEED
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "tools/demo_set/boot_rom.h"
#include "tools/demo_set/elf_writer.h"

namespace {

// splitmix64
struct rng {
  u64 s;
  u64 next() {
    u64 z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  u32 below(u32 n) { return u32(next() % n); }
};

constexpr u32 kProgramEntry = demo::kProgramEntry;
constexpr u32 kImage = demo::kImageOffset;
using demo::boot_rom;

// A big-endian MIPS ELF executable at kImage: header, program headers, and
// three to eight loadable segments of random data placed in the program's
// RAM (its data, object pool, player records and globals lie in the low
// 4 MB), some with a zeroed tail.
void put_image(boot_rom& r, rng& g) {
  u8* b = r.b.data() + kImage;
  const u32 room = u32(r.b.size()) - kImage;
  const u32 n = 3 + g.below(6);
  u32 offset = 0x1000;
  demo::elf_header(b, kProgramEntry, n);
  for (u32 i = 0; i < n; ++i) {
    const u32 left = room - offset;
    u32 filesz = (0x1000 + g.below(0x80000)) & ~3u;
    if (filesz > left / (n - i)) filesz = (left / (n - i)) & ~3u;
    // The segments cover the program's data area; the first one the stretch
    // that most globals and tables lie in.
    const u32 vaddr = i == 0 ? 0x802C0000u : 0x80010000u + (g.below(0x3D0000u - filesz) & ~3u);
    const u32 memsz = filesz + (g.below(4) == 0 ? g.below(0x1000) & ~3u : 0);
    demo::elf_segment(b + demo::kElfHeaderSize + demo::kElfProgramHeaderSize * i, offset, vaddr, filesz, memsz);
    for (u32 k = 0; k < filesz; ++k) b[offset + k] = u8(g.next());
    offset += filesz;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER SEED\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/extracted";
  mkdir(argv[1], 0755);
  mkdir(dir.c_str(), 0755);
  rng g{std::strtoull(argv[2], nullptr, 10) * 0x2545F4914F6CDD1Dull + 1};

  boot_rom r = demo::boot_rom_make("HOSTILE TEST");
  put_image(r, g);
  bool ok = demo::boot_rom_write(r, dir);
  for (u32 i = 2; ok && i < vdl_game.chip_count; ++i) {
    std::vector<u8> data(vdl_game.chips[i].size);
    for (size_t k = 0; k + 8 <= data.size(); k += 8) {
      const u64 v = g.next();
      std::memcpy(&data[k], &v, 8);
    }
    ok = demo::write_file(dir + "/" + vdl_game.chips[i].name, data);
  }
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the ROM set into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
