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
#include "guest/boot/boot_support.h"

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

constexpr u32 kProgramEntry = 0x80000380u;  // the program's entry from the boot loader
constexpr u32 kImage = 0x20000u;            // boot ROM offset of the program image
// Records the descriptor names, in the boot ROM's free space.
constexpr u32 kPort = 0xBFC07A00u;
constexpr u32 kServices = 0xBFC07A40u;
constexpr u32 kRanges = 0xBFC07A90u;
constexpr u32 kName = 0xBFC07C80u;
constexpr u32 kRxRecord = 0x803F0258u;
constexpr u32 kTxRecord = 0x803F0268u;

struct boot_rom {
  std::vector<u8> b;
  u8* at(u32 guest) { return b.data() + (guest & 0x003FFFFFu); }
  void w8(u32 guest, u8 v) { *at(guest) = v; }
  void w16(u32 guest, u16 v) { be16_store(at(guest), v); }
  void w32(u32 guest, u32 v) { be32_store(at(guest), v); }
};

// The monitor's descriptor, port record, cpu_services, event and
// default-handler tables, naming the boot ROM's own routines, and the
// memory ranges the loader may write (RAM below the monitor's stack, the
// boot ROM read-only).
void put_monitor(boot_rom& r) {
  using namespace boot;
  r.w32(DESCRIPTOR + MD_NAME, kName);
  r.w32(DESCRIPTOR + MD_ORDER, 0);
  r.w32(DESCRIPTOR + MD_SETUP, 0xBFC02C74u);
  r.w32(DESCRIPTOR + MD_PORT, kPort);
  r.w32(DESCRIPTOR + MD_SERVICES, kServices);
  r.w32(DESCRIPTOR + MD_RANGES, kRanges);
  r.w32(DESCRIPTOR + MD_RX, kRxRecord);
  r.w32(DESCRIPTOR + MD_TX, kTxRecord);
  r.w16(kPort + PR_MAX, 0x400);
  r.w8(kPort + PR_FLAGS, 0);
  r.w8(kPort + PR_LINE, 5);
  r.w32(kPort + PR_OPEN, 0xBFC02DB0u);
  r.w32(kPort + PR_POLL, 0xBFC02FB0u);
  r.w32(kPort + PR_SEND, 0xBFC033A0u);
  r.w32(kPort + PR_RECEIVE, 0xBFC03188u);
  r.w32(kServices + CS_INIT, 0xBFC0162Cu);
  r.w32(kServices + CS_INSTALL, 0xBFC01730u);
  r.w32(kServices + CS_IDLE, 0xBFC02EF4u);
  r.w32(kServices + CS_LOCK, 0xBFC00CD0u);
  r.w32(kServices + CS_STEP_DONE, 0xBFC01CA0u);
  r.w32(kServices + CS_UNLOCK, 0xBFC00CF8u);
  r.w32(kServices + CS_REGISTER, 0xBFC01D64u);
  r.w32(kServices + CS_MODE, 0xBFC01E28u);
  r.w32(EVENT_TABLE + 0, 0xBFC03910u);
  r.w32(EVENT_TABLE + 4 * 6, 0xBFC037D0u);
  static const u32 blocks[6] = {0xBFC015ECu, 0xBFC015F4u, 0xBFC015FCu, 0xBFC01604u, 0xBFC0160Cu, 0xBFC015ECu};
  for (u32 i = 0; i < 6; ++i) r.w32(DEFAULT_EVENTS + 4 * i, blocks[i]);
  const char* name = "HOSTILE TEST";
  for (u32 i = 0; name[i]; ++i) r.w8(kName + i, u8(name[i]));
  const u32 entries = kRanges + 0x10;
  r.w32(kRanges, 2);
  r.w32(kRanges + 4, entries);
  const u32 ranges[2][4] = {{0x80000000u, 0x803EFFFFu, 3, 0xF}, {0xBFC00000u, 0xBFFFFFFFu, 1, 0x7}};
  for (u32 i = 0; i < 2; ++i)
    for (u32 k = 0; k < 4; ++k) r.w32(entries + 16 * i + 4 * k, ranges[i][k]);
}

// A big-endian MIPS ELF executable at kImage: header, program headers, and
// three to eight loadable segments of random data placed in the program's
// RAM (its data, object pool, player records and globals lie in the low
// 4 MB), some with a zeroed tail.
void put_image(boot_rom& r, rng& g) {
  u8* b = r.b.data() + kImage;
  const u32 room = u32(r.b.size()) - kImage;
  const u32 n = 3 + g.below(6);
  const u32 phoff = 0x34;
  u32 offset = 0x1000;
  std::memset(b, 0, 0x34);
  be32_store(b + 0, 0x7F454C46u);
  b[4] = 1;  // 32-bit
  b[5] = 2;  // big-endian
  b[6] = 1;
  be16_store(b + 16, 2);  // executable
  be16_store(b + 18, 8);  // MIPS
  be32_store(b + 20, 1);
  be32_store(b + 24, kProgramEntry);
  be32_store(b + 28, phoff);
  be16_store(b + 40, 52);
  be16_store(b + 42, 32);
  be16_store(b + 44, u16(n));
  be16_store(b + 46, 40);
  for (u32 i = 0; i < n; ++i) {
    const u32 left = room - offset;
    u32 filesz = (0x1000 + g.below(0x80000)) & ~3u;
    if (filesz > left / (n - i)) filesz = (left / (n - i)) & ~3u;
    // The segments cover the program's data area; the first one the stretch
    // that most globals and tables lie in.
    const u32 vaddr = i == 0 ? 0x802C0000u : 0x80010000u + (g.below(0x3D0000u - filesz) & ~3u);
    const u32 memsz = filesz + (g.below(4) == 0 ? g.below(0x1000) & ~3u : 0);
    u8* h = b + phoff + 32 * i;
    std::memset(h, 0, 32);
    be32_store(h + 0, 1);  // loadable
    be32_store(h + 4, offset);
    be32_store(h + 8, vaddr);
    be32_store(h + 12, vaddr);
    be32_store(h + 16, filesz);
    be32_store(h + 20, memsz);
    be32_store(h + 24, 7);
    for (u32 k = 0; k < filesz; ++k) b[offset + k] = u8(g.next());
    offset += filesz;
  }
}

bool write_file(const std::string& path, const std::vector<u8>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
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

  boot_rom r;
  r.b.assign(vdl_game.boot_rom_size, 0);
  put_monitor(r);
  put_image(r, g);
  // Row 2's file holds the boot ROM's even bytes, row 1's the odd bytes.
  const u32 half = vdl_game.boot_rom_size / 2;
  std::vector<u8> even(half), odd(half);
  for (u32 k = 0; k < half; ++k) {
    even[k] = r.b[2 * k];
    odd[k] = r.b[2 * k + 1];
  }
  bool ok = write_file(dir + "/" + vdl_game.chips[0].name, odd) && write_file(dir + "/" + vdl_game.chips[1].name, even);
  for (u32 i = 2; ok && i < vdl_game.chip_count; ++i) {
    std::vector<u8> data(vdl_game.chips[i].size);
    for (size_t k = 0; k + 8 <= data.size(); k += 8) {
      const u64 v = g.next();
      std::memcpy(&data[k], &v, 8);
    }
    ok = write_file(dir + "/" + vdl_game.chips[i].name, data);
  }
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the ROM set into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
