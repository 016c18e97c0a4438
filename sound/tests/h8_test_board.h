// Test board for the two H8 CPUs: synthetic ROM images (only the tables and
// texts the I/O-board program reads from its ROM, and the sound CPU's reset
// vector), written into a fresh ROM folder and loaded through the start-up
// path, and helpers that run the board against main-CPU time.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/inputs.h"
#include "core/irq.h"
#include "core/runtime.h"
#include "core/testing/scratch_dir.h"
#include "sound/h8_board.h"
#include "sound/h8_host.h"
#include "sound/h8_routine.h"
#include "sound/io_program/io_program.h"
#include "sound/jvs.h"

namespace h8test {

constexpr u32 kSubEntry = 0x000100;  // the sound CPU's reset vector in the test ROM
constexpr u64 kTicksPerMs = 169344;  // main-CPU ticks per emulated millisecond
constexpr const char* kIdent = "TEST I/O BOARD;VER1.0";
constexpr u8 kFunctions[] = {0x01, 0x01, 0x0C, 0x00, 0x02, 0x01, 0x00, 0x00, 0x06,
                             0x10, 0x10, 0x01, 0x12, 0x03, 0x00, 0x00, 0x00};
constexpr u8 kMakerBytes[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
// Maker sub-commands of the test ROM's maker table.
enum : u8 {
  MK_RAM_READ = 0x01,
  MK_ACK = 0x02,
  MK_ROM_BYTES = 0x03,
  MK_BOARD_IN = 0x04,
  MK_RAM_TEST = 0x05,
  MK_WATCHDOG = 0x18,
  MK_EMPTY = 0x3F
};

inline void put16(std::vector<u8>& rom, u32 at, u16 v) {
  rom[at] = u8(v >> 8);
  rom[at + 1] = u8(v);
}

// The I/O board's ROM: vectors, command and maker tables, function list,
// coin report bits, warm-start signature, maker bytes and identification.
inline std::vector<u8> io_rom_image() {
  std::vector<u8> rom(0x4000, 0xFF);
  std::memset(rom.data(), 0, 0x1002);
  for (int v = 0; v < 38; ++v) put16(rom, 2 * v, iop_at::UNUSED_IRQ);
  put16(rom, 0, iop_at::START);
  put16(rom, 2 * 19, iop_at::TIMER_TICK);
  put16(rom, 2 * 27, iop_at::RX_ERROR);
  put16(rom, 2 * 28, iop_at::RX_BYTE);
  const struct {
    u8 code;
    u16 at;
  } cmds[] = {
      {0x10, iop_at::CMD_IDENTIFY}, {0x11, iop_at::CMD_REVISION},  {0x12, iop_at::CMD_JVS_REV},
      {0x13, iop_at::CMD_COMM_VER}, {0x14, iop_at::CMD_FUNCTIONS}, {0x15, iop_at::CMD_BOARD_ID},
      {0x20, iop_at::CMD_SWITCHES}, {0x21, iop_at::CMD_COINS},     {0x25, iop_at::CMD_SCREEN},
      {0x30, iop_at::CMD_COIN_DEC}, {0x32, iop_at::CMD_OUTPUT},    {0x70, iop_at::CMD_MAKER},
  };
  for (const auto& c : cmds) put16(rom, iop_rom::COMMANDS + 2 * c.code, c.at);
  std::memcpy(&rom[iop_rom::FUNCTIONS], kFunctions, sizeof kFunctions);
  rom[iop_rom::COIN_BITS] = 2;
  rom[iop_rom::COIN_BITS + 1] = 6;
  const struct {
    u8 sub;
    u16 at;
  } maker[] = {
      {MK_RAM_READ, iop_at::MK_RAM_READ}, {MK_ACK, iop_at::MK_ACK},           {MK_ROM_BYTES, iop_at::MK_ROM_BYTES},
      {MK_BOARD_IN, iop_at::MK_BOARD_IN}, {MK_RAM_TEST, iop_at::MK_RAM_TEST}, {MK_WATCHDOG, iop_at::MK_WATCHDOG},
  };
  for (const auto& m : maker) put16(rom, iop_rom::MAKER + 2 * m.sub, m.at);
  for (u32 i = 0; i < 10; ++i) put16(rom, iop_rom::SIGNATURE + 2 * i, u16(0x1234 + 0x1111 * i));
  std::memcpy(&rom[iop_rom::MAKER_BYTES], kMakerBytes, 8);
  std::memcpy(&rom[iop_rom::IDENT], kIdent, std::strlen(kIdent) + 1);
  return rom;
}

// The sound CPU's ROM as the CPU sees it: only the reset vector.
inline std::vector<u8> sub_rom_image() {
  std::vector<u8> rom(0x80000, 0);
  put16(rom, 0, u16(kSubEntry >> 16));
  put16(rom, 2, u16(kSubEntry));
  return rom;
}

// The sound program's ROM as the CPU sees it: the vectors of its reset and
// interrupt handlers (the reset vector at `entry`), and the tables and texts
// the program reads: identity record, clock limits, volume addresses, coin
// mechanism and meter bits, configuration words, the maker prefix and board
// table for the I/O board's identification text, the feature request and the
// supervision steps.
constexpr const char* kSoundIdent = "SOUND TEST";
constexpr const char* kSoundVersion = "1.02";
constexpr u32 kBoardNameAt = 0x07F000;   // text of the board table's entry
constexpr u32 kBoardFlags = 0x00410201;  // vendor type 0x41, vendor set-up, vendor transfer
constexpr u32 kConfigWords[] = {0x00123456, 0x00ABCDEF};
constexpr u8 kVolumeAddresses[7] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76};

inline void put32(std::vector<u8>& rom, u32 at, u32 v) {
  put16(rom, at, u16(v >> 16));
  put16(rom, at + 2, u16(v));
}

inline std::vector<u8> sound_rom_image(u32 entry = 0x0100) {
  std::vector<u8> rom(0x80000, 0);
  for (u32 v = 0; v < 64; ++v) put32(rom, 4 * v, 0x3E28);
  put32(rom, 0, entry);
  put32(rom, 4 * 13, 0x3F08);  // IRQ1: the frame tick
  put32(rom, 4 * 26, 0x3E2C);  // ITU channel 0 overflow
  put32(rom, 4 * 30, 0x3E56);  // ITU channel 1 overflow: the sound tick
  put32(rom, 4 * 52, 0x34C2);
  put32(rom, 4 * 53, 0x33C6);
  put32(rom, 4 * 54, 0x3510);
  put32(rom, 4 * 55, 0x352A);
  const u8 limits[16] = {19, 21, 0, 100, 1, 13, 1, 32, 1, 8, 0, 24, 0, 60, 0, 60};
  std::memcpy(&rom[0x0734], limits, sizeof limits);
  std::memcpy(&rom[0x09F6], kVolumeAddresses, sizeof kVolumeAddresses);
  const u8 meter_bits[8] = {6, 7, 2, 3, 0, 1, 2, 0};
  std::memcpy(&rom[0x148C], meter_bits, sizeof meter_bits);
  put32(rom, 0x16CA, kConfigWords[0]);
  put32(rom, 0x16CE, kConfigWords[1]);
  put32(rom, 0x237E, kBoardNameAt);
  put32(rom, 0x2382, kBoardFlags);
  std::memcpy(&rom[kBoardNameAt], "I/O BOARD", 10);
  std::memcpy(&rom[0x23C2], "TEST ", 6);
  const u8 request[6] = {0x05, 0x11, 0x12, 0x13, 0x14, 0x00};
  std::memcpy(&rom[0x2570], request, sizeof request);
  const u32 steps[4] = {0x3A6A, 0x3AD2, 0x3AE0, 0x3B16};
  for (u32 i = 0; i < 4; ++i) put32(rom, 0x3A5A + 4 * i, steps[i]);
  put32(rom, 0x3FC4, 0x12345678);
  put32(rom, 0x3FC8, 0x9ABCDEF0);
  std::memcpy(&rom[0x3FCC], kSoundIdent, std::strlen(kSoundIdent) + 1);
  std::memcpy(&rom[0x3FE5], kSoundVersion, std::strlen(kSoundVersion) + 1);
  return rom;
}

inline bool write_file(const std::string& path, const std::vector<u8>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector may hold no buffer at all: write nothing then.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Writes the ROM files the loaders read (the sound CPU's file holds its
// words byte-swapped; the I/O file is 256 KB of which the CPU sees 16 KB).
inline bool write_roms(const std::string& dir, const std::vector<u8>* io_rom, const std::vector<u8>* sub_rom) {
  if (io_rom) {
    std::vector<u8> file(vdl_game.chips[3].size, 0xFF);
    std::memcpy(file.data(), io_rom->data(), io_rom->size());
    if (!write_file(dir + "/" + vdl_game.chips[3].name, file)) return false;
  }
  if (sub_rom) {
    std::vector<u8> file(*sub_rom);
    for (size_t i = 0; i + 1 < file.size(); i += 2) std::swap(file[i], file[i + 1]);
    if (!write_file(dir + "/" + vdl_game.chips[2].name, file)) return false;
  }
  return true;
}

// A board with both ROMs (or only the I/O board's) loaded from a fresh
// folder, run forward in main-CPU slices (1,000 ticks unless a test says).
class H8Board : public ::testing::Test {
 protected:
  void SetUp() override { power_on(true, true); }
  void TearDown() override {
    // Back to what was registered before, newest stub first.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) h8r::add(H8_SUB, it->first, it->second);
    added_.clear();
    if (!dir_.empty()) scratch_dir_remove(dir_);
  }

  // `board` (this game's when null) chooses the I/O board's layout.
  void power_on(bool with_io, bool with_sub, const std::vector<u8>* sub_image = nullptr,
                const game_descriptor* board = nullptr) {
    if (!dir_.empty()) scratch_dir_remove(dir_);
    dir_ = scratch_dir_make("h8board");
    ASSERT_FALSE(dir_.empty());
    const std::vector<u8> io_rom = io_rom_image();
    const std::vector<u8> sub_rom = sub_image ? *sub_image : sub_rom_image();
    ASSERT_TRUE(write_roms(dir_, with_io ? &io_rom : nullptr, with_sub ? &sub_rom : nullptr));
    kq_runtime_reset(1000);
    kq_frame = 0;
    vdl_h8_untranslated = 0;
    vdl_inputs = 0;
    g_pz31_gun_off = 0;
    g_pz31_gun_x = 457;
    g_pz31_gun_y = 161;
    now_ = 0;
    testing::internal::CaptureStderr();
    if (board)
      h8b::h8_power_on(dir_.c_str(), *board);
    else
      vdl_h8_init(dir_.c_str());
    log_ = testing::internal::GetCapturedStderr();
  }

  // Registers a sound-CPU routine for this test.
  void sub_routine(u32 addr, h8r::routine fn) {
    added_.emplace_back(addr, h8r::find(H8_SUB, addr));
    h8r::add(H8_SUB, addr, fn);
  }

  void run_ticks(u64 ticks) {
    const u64 end = now_ + ticks;
    while (now_ < end) {
      now_ = now_ + step_ < end ? now_ + step_ : end;
      vdl_h8_run(now_);
    }
  }
  void run_ms(double ms) { run_ticks(u64(ms * double(kTicksPerMs))); }
  // Runs until `done` holds or `ms` have passed; true when it held.
  template <class F>
  bool run_until(F done, double ms) {
    const u64 end = now_ + u64(ms * double(kTicksPerMs));
    while (!done()) {
      if (now_ >= end) return false;
      run_ticks(step_);
    }
    return true;
  }

  void start_sub() { vdl_h8_main_write(0x04C3FF0A, 2, 1); }

  u8 ram8(u32 a) const { return h8b::io_ram[a - h8b::IO_RAM_BASE]; }
  u16 ram16(u32 a) const { return u16(ram8(a) << 8 | ram8(a + 1)); }
  void poke8(u32 a, u8 v) { h8b::io_ram[a - h8b::IO_RAM_BASE] = v; }
  void poke16(u32 a, u16 v) {
    poke8(a, u8(v >> 8));
    poke8(a + 1, u8(v));
  }

  std::string dir_;
  std::string log_;
  u64 now_ = 0;
  u64 step_ = 1000;  // main-CPU ticks per slice
  std::vector<std::pair<u32, h8r::routine>> added_;
};

}  // namespace h8test
