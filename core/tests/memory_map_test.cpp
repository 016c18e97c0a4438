// The main CPU's address decode: regions, byte order, mirrors, the order in
// which devices are asked, what is traced, and the replay inside the decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/device_replay.h"
#include "core/irq.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/screen.h"

namespace {

// The trace goes to a file in a fresh directory; the trace is set up at its
// first use, so the variable is set before any test runs.
struct trace_file {
  std::string dir, path;
  trace_file() {
    std::string tmpl = ::testing::TempDir() + "vdl_memmap_XXXXXX";
    if (mkdtemp(tmpl.data())) {
      dir = tmpl;
      path = dir + "/io.log";
      setenv("VDL_IOLOG", path.c_str(), 1);
    }
    unsetenv("VDL_IOLOG_FROM");
    unsetenv("VDL_IOLOG_MAX");
    unsetenv("VDL_IOLOG_SKIP");
    unsetenv("VDL_ENV");
  }
  ~trace_file() {
    if (dir.empty()) return;
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
} trace;

std::string file_from(const std::string& path, std::streamoff from) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(from);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The trace lines written while `body` runs.
std::string traced(const std::function<void()>& body) {
  vdl_io_flush();
  const std::streamoff from = std::streamoff(file_from(trace.path, 0).size());
  body();
  vdl_io_flush();
  return file_from(trace.path, from);
}

std::string line(u32 frame, const char* tag, u32 addr, int size, u32 value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%u %s %08X %d %08X pc %08X line %u cyc %llu\n", frame, tag, addr, size, value, kq_pc,
                vdl_vpos_dbg(), (unsigned long long)vdl_cycles_now());
  return buf;
}

// Fills n bytes with a pattern that differs per byte and per region.
void pattern(u8* p, u32 n, u8 seed) {
  for (u32 i = 0; i < n; ++i) p[i] = u8(seed + i * 7);
}

u32 be(const u8* p, int size) {
  u32 v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

class MemoryMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(trace.path.empty());
    std::memset(vdl_ram, 0, VDL_RAM_SIZE);
    pattern(vdl_boot, VDL_BOOT_BUF, 0x11);
    pattern(vdl_data, VDL_DATA_SIZE, 0x22);
    pattern(shared_ram, VDL_SHARED_SIZE, 0x33);
    pattern(vram_mem, sizeof vram_mem, 0x44);
    vdl_board_reset();
    kq_runtime_reset(1 << 20);
    kq_frame = 3;
    kq_pc = 0x80012340u;
    vdl_env_load_text("", 0);
    vdl_env_hits = vdl_env_miss = 0;
  }
};

TEST_F(MemoryMapTest, RegionsReadBigEndianWithoutTrace) {
  const u32 bank = VDL_VRAM_BANK;
  struct region {
    u32 addr;
    const u8* bytes;
  };
  const region regions[] = {
      {0x00000010u, vdl_ram + 0x10},
      {0x80FFFFFCu, vdl_ram + 0xFFFFFC},
      {0x0FC00000u, vdl_boot},
      {0xBFFFFFFCu, vdl_boot + 0x3FFFFC},
      {0x06000000u, vram_mem},
      {0x0600FFFCu, vram_mem + 0xFFFC},
      {0x06203FFCu, vram_mem + bank + 0x3FFC},
      {0x06800010u, vram_mem + 2 * bank + 0x10},
      {0x0681FFFCu, vram_mem + 2 * bank + 0x1FFFC},
      {0x06A10000u, vram_mem + 3 * bank},
      {0x06A3FFFCu, vram_mem + 3 * bank + 0x2FFFC},
      {0x06A08000u, vram_mem + 4 * bank},
      {0x06A087FCu, vram_mem + 4 * bank + 0x7FC},
      {0x08000010u, vdl_data + 0x10},
      {0x09000010u, vdl_data + 0x10},
      {0x0A000010u, vdl_data + 0x1000010},
      {0x0B000010u, vdl_data + 0x1000010},
      {0x08FFFFFEu, vdl_data + 0xFFFFFE},  // runs on into bank B
  };
  vdl_ram[0x10] = 0xDE;
  vdl_ram[0x11] = 0xAD;
  vdl_ram[0x12] = 0xBE;
  vdl_ram[0x13] = 0xEF;
  vdl_ram[0xFFFFFF] = 0x5A;
  const std::string out = traced([&] {
    for (const region& r : regions)
      for (int size : {1, 2, 4})
        EXPECT_EQ(kq_read(r.addr, size), be(r.bytes, size)) << std::hex << r.addr << " size " << size;
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(kq_read(0x00000010u, 4), 0xDEADBEEFu);
}

TEST_F(MemoryMapTest, AccessesUpToEightBytesKeepTheirLastFourBytes) {
  for (u32 i = 0; i < 9; ++i) vdl_ram[0x100 + i] = u8(0x11 * (i + 1));  // 11 22 .. 99
  EXPECT_EQ(kq_read(0x00000100u, 3), 0x112233u);
  EXPECT_EQ(kq_read(0x00000100u, 8), 0x55667788u);
  EXPECT_EQ(kq_read(0x00000100u, 9), 0u);  // more than eight: nothing
  EXPECT_EQ(kq_read(0x00000100u, -1), 0u);
  // Stores: the value's bytes last, zeros above its 32 bits.
  kq_write(0x00000200u, 8, 0xAABBCCDDu);
  EXPECT_EQ(be(vdl_ram + 0x200, 4), 0u);
  EXPECT_EQ(be(vdl_ram + 0x204, 4), 0xAABBCCDDu);
  kq_write(0x00000210u, 3, 0xAABBCCDDu);
  EXPECT_EQ(be(vdl_ram + 0x210, 4), 0xBBCCDD00u);
  vdl_ram[0x220] = 0x5A;
  kq_write(0x00000220u, 9, 0xAABBCCDDu);  // more than eight: nothing
  EXPECT_EQ(vdl_ram[0x220], 0x5A);
}

TEST_F(MemoryMapTest, EdgesOfRegionsFallThrough) {
  // A boot-ROM read running past the end gives 0, untraced.
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x0FFFFFFEu, 4), 0u); }), "");
  EXPECT_EQ(kq_read(0x0FFFFFFEu, 2), be(vdl_boot + 0x3FFFFE, 2));
  // Straddling the end of bank 0 is no bank access: nobody answers.
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x0600FFFFu, 2), 0u); }), line(3, "R?", 0x0600FFFFu, 2, 0));
  EXPECT_EQ(kq_read(0x0600FFFFu, 1), vram_mem[0xFFFF]);
  // The last data-ROM bytes, and a read running past them.
  EXPECT_EQ(kq_read(0x0BFFFFFEu, 2), be(vdl_data + 0x1FFFFFE, 2));
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x0BFFFFFEu, 4), 0u); }), line(3, "R?", 0x0BFFFFFEu, 4, 0));
  // The end of main RAM: a read that starts inside but runs past it.
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x00FFFFFEu, 4), 0u); }), line(3, "R?", 0x00FFFFFEu, 4, 0));
}

TEST_F(MemoryMapTest, JustOutsideEachWindowNobodyAnswers) {
  // The word before each window's first byte, the word at its end, and a
  // word that starts inside and runs two bytes past it: none is the
  // window's, so the read reaches the devices, which do not answer there.
  const u32 outside[] = {
      0x043FFFFCu, 0x04410000u, 0x0440FFFEu,  // shared RAM
      0x061FFFFCu, 0x06204000u, 0x06203FFEu,  // bank 1
      0x067FFFFCu, 0x06820000u, 0x0681FFFEu,  // bank 2
      0x06A07FFCu, 0x06A08800u, 0x06A087FEu,  // the K5M1 registers
      0x06A0FFFCu, 0x06A40000u, 0x06A3FFFEu,  // bank 3
      0x07FFFFFCu,                            // below the data ROM
      0x0FBFFFFCu,                            // below the boot ROM
  };
  for (u32 a : outside)
    EXPECT_EQ(traced([a] { EXPECT_EQ(kq_read(a, 4), 0u) << std::hex << a; }), line(3, "R?", a, 4, 0)) << std::hex << a;
  // The same words written change no window's bytes.
  const std::vector<u8> banks(vram_mem, vram_mem + sizeof vram_mem);
  const std::vector<u8> shared(shared_ram, shared_ram + VDL_SHARED_SIZE);
  for (u32 a : outside) kq_write(a, 4, 0xA5A5A5A5u);
  EXPECT_TRUE(std::equal(banks.begin(), banks.end(), vram_mem));
  EXPECT_TRUE(std::equal(shared.begin(), shared.end(), shared_ram));
}

TEST_F(MemoryMapTest, DevicesAnswerOnlyTheirAccessWidths) {
  // The DIP switches answer 16-bit reads only.
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x0D000002u, 1), 0u); }), line(3, "R?", 0x0D000002u, 1, 0));
  const u32 dsw = vdl_ctl_dsw;
  EXPECT_EQ(traced([] { kq_read(0xAD000002u, 2); }), line(3, "Rc", 0xAD000002u, 2, dsw));
  // K7B3 status from the chips, a screen-chip-free address nobody answers.
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x0C000006u, 2), 2u); }), line(3, "Rc", 0x0C000006u, 2, 2));
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x0C000010u, 4), 0u); }), line(3, "R?", 0x0C000010u, 4, 0));
  // 0x0C000000-0x0C000003 read 0 before any device is asked.
  EXPECT_EQ(traced([] {
              for (u32 a = 0x0C000000u; a < 0x0C000004u; ++a) EXPECT_EQ(kq_read(a, 1), 0u);
            }),
            line(3, "Ru", 0x0C000000u, 1, 0) + line(3, "Ru", 0x0C000001u, 1, 0) + line(3, "Ru", 0x0C000002u, 1, 0) +
                line(3, "Ru", 0x0C000003u, 1, 0));
}

TEST_F(MemoryMapTest, WritesLandWhereTheyBelong) {
  kq_write(0x80000020u, 4, 0x01020304u);
  EXPECT_EQ(be(vdl_ram + 0x20, 4), 0x01020304u);
  kq_write(0xA0000031u, 2, 0xFFFFABCDu);
  EXPECT_EQ(be(vdl_ram + 0x31, 2), 0xABCDu);
  kq_write(0x00000040u, 1, 0x1FFu);
  EXPECT_EQ(vdl_ram[0x40], 0xFF);
  EXPECT_EQ(vdl_ram[0x41], 0x00);

  const std::string banks = traced([] {
    kq_write(0x06200010u, 4, 0xCAFEF00Du);
    kq_write(0x0681E000u, 2, 0x1234u);
    kq_write(0x06A3FFFFu, 1, 0x99u);
    kq_write(0x06A08010u, 4, 0x55667788u);
  });
  EXPECT_EQ(banks, "");
  EXPECT_EQ(be(vdl_vram_ptr(0x06200010u), 4), 0xCAFEF00Du);
  EXPECT_EQ(be(vdl_vram_ptr(0x0681E000u), 2), 0x1234u);
  EXPECT_EQ(*vdl_vram_ptr(0x06A3FFFFu), 0x99);
  EXPECT_EQ(be(vdl_vram_ptr(0x06A08010u), 4), 0x55667788u);
  EXPECT_EQ(vdl_vram_ptr(0x06A08800u), nullptr);
  EXPECT_EQ(vdl_vram_ptr(0x06204000u), nullptr);
  EXPECT_EQ(vdl_vram_ptr(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(vdl_vram_ptr(0x06000000u), vram_mem);

  // ROM is not writable: the write reaches the devices, changes nothing.
  const u8 boot0 = vdl_boot[0], data0 = vdl_data[0];
  EXPECT_EQ(traced([] { kq_write(0x0FC00000u, 1, 0); }), line(3, "W", 0x0FC00000u, 1, 0));
  EXPECT_EQ(traced([] { kq_write(0x08000000u, 1, 0); }), line(3, "W", 0x08000000u, 1, 0));
  EXPECT_EQ(vdl_boot[0], boot0);
  EXPECT_EQ(vdl_data[0], data0);
}

TEST_F(MemoryMapTest, SharedRamWritesAreTracedAndReadsComeFromIt) {
  EXPECT_EQ(traced([] { kq_write(0x04400010u, 2, 0x4321u); }), line(3, "W", 0x04400010u, 2, 0x4321u));
  EXPECT_EQ(be(shared_ram + 0x10, 2), 0x4321u);
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0xA4400010u, 2), 0x4321u); }), line(3, "Rm", 0xA4400010u, 2, 0x4321u));
  // The sound CPU's control window takes its writes: traced once.
  EXPECT_EQ(traced([] { kq_write(0x04C3FF00u, 1, 0x80u); }), line(3, "W", 0x04C3FF00u, 1, 0x80u));
  // The geometry chip takes its registers' writes before the other models,
  // untraced.
  EXPECT_EQ(traced([] { kq_write(0x81000060u, 4, 0u); }), "");
  // A write running past the end of shared RAM does not touch it.
  const u8 last = shared_ram[0xFFFF];
  kq_write(0x0440FFFFu, 2, 0u);
  EXPECT_EQ(shared_ram[0xFFFF], last);
  EXPECT_EQ(vdl_shared_ram(), shared_ram);
}

TEST_F(MemoryMapTest, WriteGoesToEveryDeviceModel) {
  // A write that one model takes is still shown to the others and traced
  // once; here the K7B3 bank register moves the live PCZ half.
  EXPECT_EQ(traced([] { kq_write(0x0C000000u, 2, 4u); }), line(3, "W", 0x0C000000u, 2, 4u));
  EXPECT_EQ(vdl_k7b3_pcz_live(), vdl_k7b3_pcz() + 256);
  EXPECT_EQ(traced([] { kq_write(0x0D000000u, 4, 0x1234u); }), line(3, "W", 0x0D000000u, 4, 0x1234u));
  EXPECT_EQ(vdl_ctl_leds, 0x34);
}

TEST_F(MemoryMapTest, ReplayAnswersSharedRamAndUnansweredReads) {
  const char rec[] =
      "R 4400020 0 BEEF 0\n"
      "R E000000 0 1234 0\n"
      "R 4400040 0 11223344 0\n";
  ASSERT_EQ(vdl_env_load_text(rec, sizeof rec - 1), 3u);
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x04400020u, 2), 0xBEEFu); }), line(3, "R", 0x04400020u, 2, 0xBEEFu));
  EXPECT_EQ(be(shared_ram + 0x20, 2), 0xBEEFu);
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x04400020u, 2), 0xBEEFu); }), line(3, "Rm", 0x04400020u, 2, 0xBEEFu));
  EXPECT_EQ(traced([] { EXPECT_EQ(kq_read(0x8E000000u, 2), 0x1234u); }), line(3, "R", 0x8E000000u, 2, 0x1234u));
  const u8 before = shared_ram[0x3F];
  EXPECT_EQ(kq_read(0x04400040u, 4), 0x11223344u);
  EXPECT_EQ(be(shared_ram + 0x40, 4), 0x11223344u);
  EXPECT_EQ(shared_ram[0x3F], before);
  EXPECT_EQ(vdl_env_hits, 3u);
  EXPECT_EQ(vdl_env_miss, 1u);  // the second shared-RAM read found nothing
}

// Settings looked up once run in a fresh process each.
class MemoryMapDeathTest : public MemoryMapTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemoryMapTest::SetUp();
  }
};

[[noreturn]] void exit_matching(const std::string& out, const std::string& want) {
  std::fputs(out.c_str(), stderr);
  std::exit(out == want ? 0 : 1);
}

TEST_F(MemoryMapDeathTest, RomStatisticsPerFrame) {
  setenv("VDL_ROMSTAT", "1", 1);
  EXPECT_EXIT(
      {
        ::testing::internal::CaptureStderr();
        kq_frame = 0;
        kq_read(0x08000100u, 4);
        kq_read(0x0A000010u, 2);
        kq_frame = 1;
        kq_read(0x09000004u, 1);  // notices the new frame and is counted in the old
        kq_read(0x08000000u, 1);
        kq_frame = 2;
        kq_read(0x08000008u, 1);
        exit_matching(::testing::internal::GetCapturedStderr(),
                      "[ROM] frame 0: 3 reads 08000100-0A000010\n"
                      "[ROM] frame 1: 2 reads 08000000-08000008\n");
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("VDL_ROMSTAT");
}

TEST_F(MemoryMapDeathTest, K5M1RegisterWritesLogged) {
  setenv("VDL_K5M1LOG", "", 1);
  EXPECT_EXIT(
      {
        ::testing::internal::CaptureStderr();
        kq_frame = 5;
        kq_pc = 0x80001000u;
        kq_write(0x06A08004u, 4, 0x11223344u);
        kq_write(0x06A0803Fu, 1, 0xAAu);
        kq_write(0x06A08040u, 2, 0xBBBBu);  // past the first 64 bytes
        exit_matching(::testing::internal::GetCapturedStderr(),
                      "K5M1 W 06A08004 4 11223344 pc 80001000 frame 5\n"
                      "K5M1 W 06A0803F 1 000000AA pc 80001000 frame 5\n");
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("VDL_K5M1LOG");
}

}  // namespace
