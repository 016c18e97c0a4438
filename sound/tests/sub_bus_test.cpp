// The sound CPU's board: memory map, the word that interrupts the main CPU,
// ports, the clock chip and the serial line to the I/O board.
#include <ctime>

#include "core/memory.h"
#include "sound/k9t4.h"
#include "sound/tests/h8_test_board.h"

using namespace h8test;
using namespace h8b;

namespace {

class SubBus : public H8Board {};

TEST_F(SubBus, MemoryMap) {
  // The ROM file holds swapped words; the CPU sees the vector as stored.
  EXPECT_EQ(sub_rd16(nullptr, 0), 0x0000);
  EXPECT_EQ(sub_rd16(nullptr, 2), 0x0100);
  sub_wr8(nullptr, 0x000003, 0x55);
  EXPECT_EQ(sub_rd8(nullptr, 0x000003), 0x00) << "ROM ignores writes";

  sub_wr16(nullptr, 0x081234, 0xBEEF);
  EXPECT_EQ(vdl_shared_ram()[0x1234], 0xBE);
  EXPECT_EQ(vdl_shared_ram()[0x1235], 0xEF);
  vdl_shared_ram()[0xFFFF] = 0x5A;
  EXPECT_EQ(sub_rd8(nullptr, 0x08FFFF), 0x5A);

  sub_wr8(nullptr, 0xFFFD10, 0x11);
  sub_wr8(nullptr, 0xFFFF0F, 0x22);
  EXPECT_EQ(sub_onchip[0], 0x11);
  EXPECT_EQ(sub_onchip[511], 0x22);

  sub_wr8(nullptr, 0x090000, 0x77);
  EXPECT_EQ(sub_rd8(nullptr, 0x090000), 0x00) << "unmapped";
  EXPECT_EQ(sub_rd8(nullptr, 0xFFFD0F), 0x00);
  EXPECT_EQ(sub_rd16(nullptr, 0x300020), 0x0000);

  // On-chip registers: a word write reaches the watchdog as one access.
  sub_wr16(nullptr, 0xFFFFA8, 0xA512);
  EXPECT_EQ(subp.wdt_tcsr, 0x12);
  sub_wr16(nullptr, 0xFFFFB2, 0x3000);  // SCR0, then TDR0
  EXPECT_EQ(subp.sci[0].scr, 0x30);
  EXPECT_EQ(sub_rd8(nullptr, 0xFFFFB2), 0x30);
}

// The PCM chip's window from 0x280000: register index = offset / 2, the even
// byte the high half, the odd byte the low half; only a word write to 0x280404
// works the key strobe.
TEST_F(SubBus, PcmWindowBytesWordsAndTheStrobe) {
  sub_wr16(nullptr, 0x280000, 0x3456);
  EXPECT_EQ(g_k9t4.voices[0].vol_front, 0x3456);
  sub_wr8(nullptr, 0x280001, 0x12);
  EXPECT_EQ(g_k9t4.voices[0].vol_front, 0x3412);
  sub_wr8(nullptr, 0x280000, 0x78);
  EXPECT_EQ(g_k9t4.voices[0].vol_front, 0x7812);
  EXPECT_EQ(sub_rd8(nullptr, 0x280000), 0x78);
  EXPECT_EQ(sub_rd8(nullptr, 0x280001), 0x12);
  sub_wr16(nullptr, 0x2801FE, 0xA1B2);  // index 255: voice 31's loop
  EXPECT_EQ(g_k9t4.voices[31].loop, 0xA1B2);
  EXPECT_EQ(sub_rd16(nullptr, 0x2801FE), 0xA1B2);

  sub_wr16(nullptr, 0x280000 + (3 * 8 + 3) * 2, K9T4_KEY_ON);
  sub_wr8(nullptr, 0x280404, 0);
  sub_wr8(nullptr, 0x280405, 0);
  EXPECT_EQ(g_k9t4.voices[3].flags & K9T4_BUSY, 0) << "byte writes do not strobe";
  sub_wr16(nullptr, 0x280404, 0);
  EXPECT_NE(g_k9t4.voices[3].flags & K9T4_BUSY, 0);
}

TEST_F(SubBus, InterruptWordNeedsTheWholeWord) {
  struct row {
    u32 addr;
    u16 value;
    bool word;
    int raised;
  } rows[] = {{0x300020, 0x3170, true, 1},
              {0x300020, 0x3171, true, 0},
              {0x300020, 0x3170, false, 0},
              {0x300022, 0x3170, true, 0}};
  for (const auto& r : rows) {
    vdl_irq_set(IRQ_SUB, 0);
    if (r.word) {
      sub_wr16(nullptr, r.addr, r.value);
    } else {
      sub_wr8(nullptr, r.addr, u8(r.value >> 8));
      sub_wr8(nullptr, r.addr + 1, u8(r.value));
    }
    EXPECT_EQ(vdl_irq_is(IRQ_SUB), r.raised) << std::hex << r.addr << " " << r.value << " word " << r.word;
  }
}

TEST_F(SubBus, PortInputs) {
  EXPECT_EQ(sub_port_in(nullptr, 7), vdl_game.sub_port7);
  EXPECT_EQ(sub_port_in(nullptr, 9), 0xFF);
  EXPECT_EQ(sub_port_in(nullptr, 4), 0xFF);
  EXPECT_EQ(sub_port_in(nullptr, 8) & 0x02, 0x02) << "IRQ1 not asserted";
  // Reset drove ports A and B with their pins high.
  EXPECT_EQ(sub_port_in(nullptr, 10), 0xFF);
  EXPECT_EQ(sub_port_in(nullptr, 11), 0x7F);
  jvs_sense_init = 1;
  EXPECT_EQ(sub_port_in(nullptr, 6), 0xFD);
  jvs_sense_init = 0;
  EXPECT_EQ(sub_port_in(nullptr, 6), 0xFF);
  // Outputs: port 8 keeps the IRQ1 bit, port B keeps bits 6 and 7.
  sub_port_out(nullptr, 8, 0x00, 0xF0);
  EXPECT_EQ(sub_p8, 0x02);
  sub_port_out(nullptr, 11, 0x00, 0x3F);
  EXPECT_EQ(sub_pb, 0x40);
  sub_port_out(nullptr, 10, 0x5A, 0xFF);
  EXPECT_EQ(sub_port_in(nullptr, 10), 0x5A);
  // Port B's bit 6 reads 1 whatever the latch holds.
  sub_pb = 0x95;
  EXPECT_EQ(sub_port_in(nullptr, 11), 0xD5);
}

u8 bcd(int v) { return u8((v / 10) << 4 | (v % 10)); }

TEST_F(SubBus, ClockChip) {
  // Reset left both enable pins high; the chip is disabled while either is low.
  sub_port_out(nullptr, 10, 0x00, 0xFF);
  EXPECT_EQ(sub_sync_rx(nullptr, 1), 0xFF);
  sub_port_out(nullptr, 11, 0x00, 0x3F);
  sub_port_out(nullptr, 10, 0x01, 0xFF);
  EXPECT_EQ(sub_sync_rx(nullptr, 1), 0xFF) << "port B bit 5 low";
  sub_port_out(nullptr, 11, 0x20, 0x3F);
  std::vector<u8> b;
  for (int i = 0; i < 8; ++i) b.push_back(sub_sync_rx(nullptr, 1));
  EXPECT_EQ(sub_sync_rx(nullptr, 0), 0xFF) << "channel 0 never reads the chip";
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // bits 24-27 day of the week, 28-35 day, 36-43 month, 44-51 year.
  EXPECT_EQ(b[3] & 0x0F, tm.tm_wday == 0 ? 7 : tm.tm_wday);
  EXPECT_EQ(u8((b[3] >> 4) | (b[4] << 4)), bcd(tm.tm_mday));
  EXPECT_EQ(u8((b[4] >> 4) | (b[5] << 4)), bcd(tm.tm_mon + 1));
  const u8 year = bcd(tm.tm_year % 100);
  EXPECT_EQ(b[5] >> 4, year & 0x0F);
  // The seventh byte: the year's tens in its low nibble, bit 51 repeated above.
  const u8 bit51 = (year >> 7) & 1;
  EXPECT_EQ(b[6], u8((year >> 4) | (bit51 ? 0xF0 : 0x00)));
  EXPECT_EQ(b[7], bit51 ? 0xFF : 0x00);
  // Enabling again restarts at the seconds.
  sub_port_out(nullptr, 10, 0x00, 0xFF);
  sub_port_out(nullptr, 10, 0x01, 0xFF);
  const u8 sec = sub_sync_rx(nullptr, 1);
  EXPECT_LT(sec & 0x0F, 10);
  EXPECT_LT(sec >> 4, 6);
}

// A fixed time, Sunday 31 October 2087, 23:58:49, packed from bit 0 up:
// seconds 0x49, minutes 0x58, hours 0x23, day of the week 7 (bits 24-27),
// day 0x31 (28-35), month 0x10 (36-43), year 0x87 (44-51). Bytes of eight
// bits: 49 58 23 17 03 71, then the year's tens 8 with bit 51 (set) repeated
// above it, F8, and bit 51 alone from then on.
TEST_F(SubBus, ClockChipPacksAFixedTime) {
  h8b::rtc_clock = [](std::tm* t) {
    *t = std::tm{};
    t->tm_sec = 49;
    t->tm_min = 58;
    t->tm_hour = 23;
    t->tm_wday = 0;
    t->tm_mday = 31;
    t->tm_mon = 9;
    t->tm_year = 187;
    return 1;
  };
  sub_port_out(nullptr, 11, 0x20, 0x3F);
  sub_port_out(nullptr, 10, 0x00, 0xFF);
  sub_port_out(nullptr, 10, 0x01, 0xFF);
  std::vector<u8> b;
  for (int i = 0; i < 9; ++i) b.push_back(sub_sync_rx(nullptr, 1));
  EXPECT_EQ(b, (std::vector<u8>{0x49, 0x58, 0x23, 0x17, 0x03, 0x71, 0xF8, 0xFF, 0xFF}));
  h8b::rtc_clock = nullptr;
}

TEST_F(SubBus, SerialLineBetweenTheCpus) {
  sub_sci_tx(nullptr, 0, 0x12, 7350);
  sub_sci_tx(nullptr, 1, 0x34, 7350);
  ASSERT_EQ(iop.sci[0].rx_count, 1u);
  EXPECT_EQ(iop.sci[0].rx_queue[iop.sci[0].rx_head], 0x12);
  EXPECT_EQ(iop.sci[0].rx_time[iop.sci[0].rx_head], 6400);
  EXPECT_EQ(iop.sci[1].rx_count, 0u);
  io_sci_tx(nullptr, 0, 0x56, 6400);
  io_sci_tx(nullptr, 1, 0x78, 6400);
  ASSERT_EQ(subp.sci[0].rx_count, 1u);
  EXPECT_EQ(subp.sci[0].rx_time[subp.sci[0].rx_head], 7350);
  EXPECT_EQ(subp.sci[1].rx_count, 0u);
}

TEST_F(SubBus, ReelWind) {
  struct row {
    int n, before, after;
  } rows[] = {// the size of a move counts, its sign does not: the direction turns at the ends
              {100, 0, 100},
              {100, 100, 0},
              {30, 0, -30},
              {-500, -30, 70},
              {1, 70, 71},
              {60, 71, 11},
              // a size of 101 moves by 100; -120 and 120 are reached, one past them turns
              {101, 11, -89},
              {31, -89, -120},
              {1, -120, -119},
              {100, -119, -19},
              {100, -19, 81},
              {39, 81, 120},
              {1, 120, 119},
              {-101, 119, 19}};
  for (const auto& r : rows) {
    EXPECT_EQ(vdl_reel_wind(r.n), r.before) << r.n;
    EXPECT_EQ(s16(vdl_rotary_in), r.after) << r.n;
  }
}

}  // namespace

namespace {

// The diagnostics read their settings once, so each runs in a fresh process.
class SubBusLogs : public SubBus {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SubBusLogs, InterruptWordSerialBytesAndWatch) {
  EXPECT_EXIT(
      {
        setenv("VDL_SUBIRQLOG", "1", 1);
        setenv("VDL_JVSLOG", "", 1);
        setenv("VDL_SUBWATCH", "081001", 1);  // an odd address watches its word
        SubBus::SetUp();
        kq_frame = 12;
        sub.pc = 0x001234;
        sub_wr16(nullptr, 0x300020, 0x3170);
        sub_sci_tx(nullptr, 1, 0xE0, 100);
        sub_wr16(nullptr, 0x081000, 0xBEEF);
        sub_rd16(nullptr, 0x081000);
        sub_rd16(nullptr, 0x081002);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^\\[SUBIRQ\\] 3170 frame 12 line 0\n\\[JVS\\] sub->io E0 frame 12 line 0\n"
      "\\[SUBW\\] frame 12 W 081000 = BEEF pc 001234\n\\[SUBW\\] frame 12 R 081000 = BEEF pc 001234\n$");
}

TEST_F(SubBusLogs, BadSettingsAreReportedAndIgnored) {
  EXPECT_EXIT(
      {
        setenv("VDL_SUBWATCH", "12345678", 1);
        setenv("VDL_SUBPINSCAN", "-1", 1);
        SubBus::SetUp();
        sub_rd16(nullptr, 0x000000);
        if (sub_port_in(nullptr, 1) != 0xFF) std::exit(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "VDL_SUBWATCH=12345678 is no sound-CPU address: not watching\n.*VDL_SUBPINSCAN=-1 is no frame number");
}

// The highest address and the first frame are settings like any other.
TEST_F(SubBusLogs, SettingsAtTheirBounds) {
  EXPECT_EXIT(
      {
        setenv("VDL_SUBWATCH", "FFFFFF", 1);
        setenv("VDL_SUBPINSCAN", "0", 1);
        SubBus::SetUp();
        kq_frame = 0;
        sub.pc = 0x000100;
        if (sub_port_in(nullptr, 1) != 0xFE) std::exit(1);
        sub_wr16(nullptr, 0xFFFFFE, 0x1234);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[SUBW\\] frame 0 W FFFFFE = 1234 pc 000100\n$");
}

TEST_F(SubBusLogs, PinScanWalksThePorts) {
  EXPECT_EXIT(
      {
        setenv("VDL_SUBPINSCAN", "100", 1);
        SubBus::SetUp();
        kq_frame = 99;
        if (sub_port_in(nullptr, 1) != 0xFF) std::exit(1);
        kq_frame = 100 + 320 + 40 * 3;  // port 2, bit 3
        if (sub_port_in(nullptr, 2) != 0xF7) std::exit(2);
        if (sub_port_in(nullptr, 1) != 0xFF) std::exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
