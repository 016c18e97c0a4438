// The control block (DIP switches, serial inputs, lamps) and the small chips
// behind it: K4F6, K7B3 with its PCZ table, K8W2 and the constant reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/irq.h"
#include "core/runtime.h"

namespace {

u32 rd(u32 phys, int size = 2) {
  u32 v = 0xDEADu;
  const int ctl = vdl_ctl_read(phys, size, &v);
  const int chips = vdl_chips_read(phys, size, &v);
  EXPECT_TRUE(ctl + chips == 1) << std::hex << phys << " size " << size << " answered " << ctl + chips << " times";
  return v;
}

int answered(u32 phys, int size) {
  u32 v;
  return vdl_ctl_read(phys, size, &v) + vdl_chips_read(phys, size, &v);
}

void wr(u32 phys, u32 value, int size = 2) {
  EXPECT_EQ(vdl_ctl_write(phys, size, value) + vdl_chips_write(phys, size, value), 1) << std::hex << phys;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl_board_reset();
    kq_runtime_reset(1 << 20);
    kq_frame = 0;
    kq_pc = 0;
  }
};

TEST_F(BoardTest, ControlReadsAnswerOnly16BitAtTheirAddresses) {
  struct access {
    u32 addr;
    int size;
    int answers;
  };
  const access cases[] = {
      {0x0D000002u, 2, 1}, {0x0D000004u, 2, 1}, {0x0D000006u, 2, 1}, {0x0D000002u, 1, 0}, {0x0D000002u, 4, 0},
      {0x0D000003u, 2, 0}, {0x0D000000u, 2, 0}, {0x0D000008u, 2, 0}, {0x0D00000Au, 2, 0},
  };
  for (const access& c : cases) EXPECT_EQ(answered(c.addr, c.size), c.answers) << std::hex << c.addr << " " << c.size;
}

TEST_F(BoardTest, DipSwitchesShowTheRasterInterrupt) {
  if (std::getenv("VDL_DSW")) GTEST_SKIP() << "VDL_DSW is set outside the test";
  EXPECT_EQ(vdl_ctl_dsw, 0x00FF);
  EXPECT_EQ(rd(0x0D000002u), 0x00FFu);
  vdl_irq_set(IRQ_RASTER, 1);
  EXPECT_EQ(rd(0x0D000002u), 0x04FFu);
  vdl_irq_set(IRQ_RASTER, 0);
  EXPECT_EQ(rd(0x0D000002u), 0x00FFu);
}

TEST_F(BoardTest, DipSwitchesFromTheEnvironmentBeforeMain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VDL_DSW", "FD", 1);
  EXPECT_EXIT(
      {
        vdl_irq_set(IRQ_RASTER, 1);
        u32 v = 0;
        vdl_ctl_read(0x0D000002u, 2, &v);
        std::exit(vdl_ctl_dsw == 0x00FD && v == 0x04FDu ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  setenv("VDL_DSW", "1234FD", 1);  // low 16 bits
  EXPECT_EXIT(std::exit(vdl_ctl_dsw == 0x34FD ? 0 : 1), ::testing::ExitedWithCode(0), "");
  // Hexadecimal digits and nothing else: a sign, a blank, "0x" or nothing
  // at all leave the switches as they are, with a line that says so.
  for (const char* bad : {"switches", "-0", " FD", "FD ", "0xFD", ""}) {
    SCOPED_TRACE(bad);
    setenv("VDL_DSW", bad, 1);
    EXPECT_EXIT(std::exit(vdl_ctl_dsw == 0x00FF ? 0 : 1), ::testing::ExitedWithCode(0),
                "VDL_DSW: '" + std::string(bad) + "' is not a hexadecimal number, keeping 00FF");
  }
  setenv("VDL_DSW", "0", 1);
  EXPECT_EXIT(std::exit(vdl_ctl_dsw == 0x0000 ? 0 : 1), ::testing::ExitedWithCode(0), "");
  unsetenv("VDL_DSW");
}

TEST_F(BoardTest, SerialInputsShiftOutTwelveBits) {
  // Before the first latch the shifter is 0: twelve zero bits, then ones.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rd(0x0D000004u), 0u) << i;
  EXPECT_EQ(rd(0x0D000004u), 0xFFFFu);

  // A latch loads the input word; bit 11 comes first, ones follow the word.
  vdl_ctl_p1 = 0x0A50;
  vdl_ctl_p2 = 0x0FFF;
  wr(0x0D000004u, 0x1234u);  // the written value is not used
  wr(0x0D000006u, 0);
  const std::vector<u32> p1 = {0xFFFF, 0, 0xFFFF, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0xFFFF};
  for (size_t i = 0; i < p1.size(); ++i) {
    EXPECT_EQ(rd(0x0D000004u), p1[i]) << i;
    EXPECT_EQ(rd(0x0D000006u), 0xFFFFu) << i;  // the other player's shifter is its own
  }
  // Only 16-bit writes latch.
  EXPECT_EQ(vdl_ctl_write(0x0D000004u, 4, 0), 0);
  EXPECT_EQ(vdl_ctl_write(0x0D000004u, 1, 0), 0);
}

TEST_F(BoardTest, LampLatchTakesAnySize) {
  for (int size : {1, 2, 4}) {
    EXPECT_EQ(vdl_ctl_write(0x0D000000u, size, 0x100u + u32(size)), 1);
    EXPECT_EQ(vdl_ctl_leds, size);
  }
  EXPECT_EQ(vdl_ctl_write(0x0D000008u, 1, 0), 1);  // link acknowledge
  EXPECT_EQ(vdl_ctl_write(0x0D000002u, 2, 0), 0);  // the DIP switches are read-only
}

TEST_F(BoardTest, ConstantStatusReads) {
  EXPECT_EQ(rd(0x01000028u, 4), 1u);
  EXPECT_EQ(answered(0x01000028u, 2), 0);
  EXPECT_EQ(rd(0x0C000006u), 2u);
  EXPECT_EQ(rd(0x0E800000u), 3u);
  EXPECT_EQ(answered(0x0E800000u, 4), 0);
  EXPECT_EQ(answered(0x0C000004u, 2), 0);
  EXPECT_EQ(answered(0x0C000010u, 4), 0);
  EXPECT_EQ(answered(0x0C000000u, 2), 0);
  EXPECT_EQ(answered(0x06400000u, 2), 1);  // the link chip answers every register
  EXPECT_EQ(answered(0x0640000Eu, 2), 1);
  EXPECT_EQ(answered(0x06400001u, 2), 0);
  EXPECT_EQ(answered(0x06400010u, 2), 0);
}

TEST_F(BoardTest, K4F6StatusFlagAndRam) {
  EXPECT_EQ(rd(0x02000000u), 0x008Eu);
  wr(0x02000004u, 0x1111u);
  wr(0x02000006u, 0);  // sets the flag
  EXPECT_EQ(rd(0x02000000u), 0x808Eu);
  EXPECT_EQ(rd(0x02000006u), 0u);  // clears it
  EXPECT_EQ(rd(0x02000000u), 0x008Eu);

  wr(0x02000002u, 0xFFFFu);
  wr(0x02000008u, 0xBEEFu);
  EXPECT_EQ(rd(0x02000002u), 0xFFFFu);  // no increment
  EXPECT_EQ(rd(0x02000008u), 0xBEEFu);
  wr(0x02000002u, 0x0000u);
  EXPECT_EQ(rd(0x02000008u), 0u);

  EXPECT_EQ(answered(0x02000004u, 2), 0);
  EXPECT_EQ(answered(0x0200000Eu, 2), 0);
  EXPECT_EQ(vdl_chips_write(0x02000000u, 2, 0), 0);  // the geometry chip's port

  vdl_irq_set(IRQ_K3P7, 1);
  wr(0x0200000Eu, 0);
  EXPECT_EQ(vdl_irq_is(IRQ_K3P7), 0);
}

TEST_F(BoardTest, K7B3DataPortAndPczBoundary) {
  // Address halves read back; reads leave the address, writes advance it.
  wr(0x0C000012u, 0x0020u);
  wr(0x0C000010u, 0x0005u);
  EXPECT_EQ(rd(0x0C000012u), 0x0020u);
  EXPECT_EQ(rd(0x0C000010u), 0x0005u);
  wr(0x0C000014u, 0xA001u);
  wr(0x0C000014u, 0xA002u);
  EXPECT_EQ(vdl_k7b3_sram()[5], 0xA001);
  EXPECT_EQ(vdl_k7b3_sram()[6], 0xA002);
  EXPECT_EQ(rd(0x0C000010u), 0x0007u);
  wr(0x0C000010u, 0x0005u);
  EXPECT_EQ(rd(0x0C000014u), 0xA001u);
  EXPECT_EQ(rd(0x0C000014u), 0xA001u);

  // The last PCZ entry, then nothing; the address keeps counting.
  wr(0x0C000012u, 0x0022u);
  wr(0x0C000010u, 0x01FFu);
  wr(0x0C000014u, 0x1234u);
  wr(0x0C000014u, 0x5678u);
  EXPECT_EQ(vdl_k7b3_pcz()[511], 0x1234);
  EXPECT_EQ(rd(0x0C000012u), 0x0022u);
  EXPECT_EQ(rd(0x0C000010u), 0x0201u);
  EXPECT_EQ(rd(0x0C000014u), 0xFFFFu);
  wr(0x0C000010u, 0x01FFu);
  EXPECT_EQ(rd(0x0C000014u), 0x1234u);
  // Region B's last word sits just below the SRAM.
  wr(0x0C000012u, 0x001Fu);
  wr(0x0C000010u, 0xFFFFu);
  wr(0x0C000014u, 0x7777u);
  wr(0x0C000014u, 0x8888u);
  EXPECT_EQ(vdl_k7b3_sram()[0], 0x8888);
}

TEST_F(BoardTest, K7B3ToggleAndViews) {
  for (u32 want : {1u, 0u, 1u, 0u}) EXPECT_EQ(rd(0x0C000018u), want);

  struct bank_case {
    u16 bank;
    int live_offset;
  };
  for (const bank_case& c :
       {bank_case{0x0000, 0}, bank_case{0x0004, 256}, bank_case{0xFFFB, 0}, bank_case{0x0007, 256}}) {
    wr(0x0C000000u, c.bank);
    EXPECT_EQ(vdl_k7b3_pcz_live(), vdl_k7b3_pcz() + c.live_offset) << std::hex << c.bank;
  }
  wr(0x0C000004u, 0xFFFEu);
  EXPECT_EQ(vdl_k7b3_cz_on(), 0);
  wr(0x0C000004u, 0x0001u);
  EXPECT_EQ(vdl_k7b3_cz_on(), 1);
  EXPECT_EQ(vdl_chips_write(0x0C000006u, 2, 0), 0);
  EXPECT_EQ(vdl_chips_write(0x0C000018u, 2, 0), 0);
}

TEST_F(BoardTest, K8W2PortAdvancesOverItsThreeRams) {
  // Two words through the port from each start address, then read back.
  struct run {
    u32 addr;
    bool first, second;  // whether each word lands
  };
  const run runs[] = {
      {0x00000000u, true, true},   {0x0003FFFFu, true, true},   // RAM 0 into RAM 1
      {0x0007FFFFu, true, true},   {0x00087FFFu, true, false},  // RAM 1 into RAM 2, the end of RAM 2
      {0x00088000u, false, false}, {0x00100010u, true, true},   // only the low 20 bits select
  };
  auto set_addr = [](u32 a) {
    wr(0x0C400004u, a >> 16);
    wr(0x0C400006u, a & 0xFFFF);
  };
  auto addr = [] { return (rd(0x0C400004u) << 16) | rd(0x0C400006u); };
  u16 seed = 0x100;
  for (const run& r : runs) {
    set_addr(r.addr);
    wr(0x0C400000u, seed);
    wr(0x0C400000u, u16(seed + 1));
    EXPECT_EQ(addr(), r.addr + 2);
    set_addr(r.addr);
    EXPECT_EQ(rd(0x0C400000u), r.first ? seed : 0xFFFFu) << std::hex << r.addr;
    EXPECT_EQ(rd(0x0C400000u), r.second ? u32(seed + 1) : 0xFFFFu) << std::hex << r.addr;
    EXPECT_EQ(addr(), r.addr + 2);
    seed = u16(seed + 0x100);
  }
  // The plain address reads what the aliased one wrote.
  set_addr(0x10);
  EXPECT_EQ(rd(0x0C400000u), 0x0600u);
}

TEST_F(BoardTest, ChipsOwnTheirWindows) {
  const u32 owned[] = {0x01000028u, 0x0100002Bu, 0x02000000u, 0x02000009u, 0x06400000u, 0x0640000Fu,
                       0x0C000004u, 0x0C000019u, 0x0C400000u, 0x0C400007u, 0x0E800000u};
  const u32 not_owned[] = {0x01000027u, 0x0100002Cu, 0x0200000Au, 0x0200000Eu, 0x063FFFFFu, 0x06400010u,
                           0x0C000000u, 0x0C000003u, 0x0C00001Au, 0x0C400008u, 0x0E800001u, 0x0D000002u};
  for (u32 a : owned) EXPECT_EQ(vdl_chips_owns(a), 1) << std::hex << a;
  for (u32 a : not_owned) EXPECT_EQ(vdl_chips_owns(a), 0) << std::hex << a;
}

TEST_F(BoardTest, ResetClearsChipsAndInputs) {
  wr(0x0C000012u, 0x0022u);
  wr(0x0C000010u, 0);
  wr(0x0C000014u, 0x4444u);
  wr(0x0C000000u, 4);
  wr(0x0C000004u, 1);
  wr(0x02000006u, 0);
  vdl_ctl_p1 = 0;
  wr(0x0D000004u, 0);
  vdl_board_reset();
  EXPECT_EQ(vdl_k7b3_pcz()[0], 0);
  EXPECT_EQ(vdl_k7b3_pcz_live(), vdl_k7b3_pcz());
  EXPECT_EQ(vdl_k7b3_cz_on(), 0);
  EXPECT_EQ(rd(0x0C000010u), 0u);
  EXPECT_EQ(rd(0x02000000u), 0x008Eu);
  EXPECT_EQ(vdl_ctl_p1, 0x0FFF);
  EXPECT_EQ(rd(0x0D000004u), 0u);  // the shifter is empty again
}

TEST_F(BoardTest, PczChangesLogged) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VDL_PCZLOG", "1", 1);
  EXPECT_EXIT(
      {
        ::testing::internal::CaptureStderr();
        kq_frame = 9;
        kq_pc = 0x80004444u;
        auto put = [](u32 addr, u16 v) {
          vdl_chips_write(0x0C000012u, 2, addr >> 16);
          vdl_chips_write(0x0C000010u, 2, addr & 0xFFFF);
          vdl_chips_write(0x0C000014u, 2, v);
        };
        put(0x2200FFu, 0x0ABC);
        put(0x2200FFu, 0x0ABC);  // unchanged: no line
        put(0x21FFFFu, 0x0001);  // SRAM: no line
        put(0x2201FFu, 0xFFFF);
        const std::string out = ::testing::internal::GetCapturedStderr();
        std::fputs(out.c_str(), stderr);
        std::exit(out == "[PCZ] frame 9 pc 80004444: [0FF] 0000 -> 0ABC\n"
                         "[PCZ] frame 9 pc 80004444: [1FF] 0000 -> FFFF\n"
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("VDL_PCZLOG");
}

}  // namespace
