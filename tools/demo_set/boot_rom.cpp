// The boot ROM's monitor tables and its even/odd byte files.
#include "tools/demo_set/boot_rom.h"

#include <cstdio>

#include "core/descriptor.h"
#include "guest/boot/boot_support.h"

namespace demo {

namespace {

// Records the descriptor names, in the boot ROM's free space.
constexpr u32 kPort = 0xBFC07A00u;
constexpr u32 kServices = 0xBFC07A40u;
constexpr u32 kRanges = 0xBFC07A90u;
constexpr u32 kName = 0xBFC07C80u;
constexpr u32 kRxRecord = 0x803F0258u;
constexpr u32 kTxRecord = 0x803F0268u;

// The monitor's descriptor, port record, cpu_services, event and
// default-handler tables, naming the boot ROM's own routines, and the
// memory ranges the loader may write (RAM below the monitor's stack, the
// boot ROM read-only).
void put_monitor(boot_rom& r, const char* name) {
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
  for (u32 i = 0; name[i] && i < 63; ++i) r.w8(kName + i, u8(name[i]));
  const u32 entries = kRanges + 0x10;
  r.w32(kRanges, 2);
  r.w32(kRanges + 4, entries);
  const u32 ranges[2][4] = {{0x80000000u, 0x803EFFFFu, 3, 0xF}, {0xBFC00000u, 0xBFFFFFFFu, 1, 0x7}};
  for (u32 i = 0; i < 2; ++i)
    for (u32 k = 0; k < 4; ++k) r.w32(entries + 16 * i + 4 * k, ranges[i][k]);
}

}  // namespace

boot_rom boot_rom_make(const char* name) {
  boot_rom r;
  r.b.assign(vdl_game.boot_rom_size, 0);
  put_monitor(r, name);
  return r;
}

u32 boot_rom_image_room(const boot_rom& r) { return u32(r.b.size()) - kImageOffset; }

bool write_file(const std::string& path, const std::vector<u8>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

bool boot_rom_write(const boot_rom& r, const std::string& dir) {
  // Row 2's file holds the boot ROM's even bytes, row 1's the odd bytes.
  const u32 half = u32(r.b.size() / 2);
  std::vector<u8> even(half), odd(half);
  for (u32 k = 0; k < half; ++k) {
    even[k] = r.b[2 * k];
    odd[k] = r.b[2 * k + 1];
  }
  return write_file(dir + "/" + vdl_game.chips[0].name, odd) && write_file(dir + "/" + vdl_game.chips[1].name, even);
}

}  // namespace demo
