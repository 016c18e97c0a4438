// The I/O board's bus: switch and gun ports, the output latch, RAM and ROM,
// on-chip registers, port pins and the diagnostics it logs.
#include <utility>

#include "sound/tests/h8_test_board.h"
#include "sound/tests/cabinet_side.h"

using namespace h8test;
using namespace h8b;

namespace {

class IoBus : public H8Board {
 protected:
  void SetUp() override {
    soundtest::set_cabinet_side(1);
    power_on(true, false);
  }
  void TearDown() override {
    soundtest::clear_cabinet_side();
    H8Board::TearDown();
  }
};

TEST_F(IoBus, SwitchPorts) {
  struct row {
    u16 inputs;
    int side;
    u8 p0, p1;
  } rows[] = {
      {0x0000, 1, 0xFB, 0xFF}, {0x0000, 2, 0xFB, 0xFB}, {0x0001, 1, 0xFA, 0xFF}, {0x0008, 1, 0xEB, 0xFF},
      {0x0080, 1, 0xDB, 0xFF}, {0x0040, 1, 0xBB, 0xFF}, {0x0100, 1, 0x7B, 0xFF}, {0x0010, 1, 0xFB, 0xFE},
      {0x0020, 2, 0xFB, 0xF9}, {0x0004, 1, 0xFB, 0xFF},
  };
  for (const auto& r : rows) {
    vdl_inputs = r.inputs;
    soundtest::set_cabinet_side(r.side);
    EXPECT_EQ(io_rd8(nullptr, 0x6000), r.p0) << std::hex << r.inputs;
    EXPECT_EQ(io_rd8(nullptr, 0x6001), r.p1) << std::hex << r.inputs;
  }
}

// The online session reaches the switch ports through the sound hooks: a
// held start reads the coin switch, trigger and pedal idle, an injected coin
// closes the coin switch. With no hooks at all the ports read as with no
// link (the left cabinet, nothing held or injected).
TEST_F(IoBus, SwitchPortsFollowTheSessionsCoinAndStartHold) {
  static int hold, inject, id;
  static const sound_hooks session = {
      .coin_inject = [] { return inject; },
      .hold_start = [] { return hold; },
      .link_id = [] { return id; },
      .voice_mix = [] { return 0; },
      .voice_played = [](const s16*, int, int) {},
  };
  struct row {
    bool hooked;
    int hold, inject, id;
    u16 inputs;
    u8 p0, p1;
  } rows[] = {
      {false, 0, 0, 0, 0x0031, 0xFA, 0xFC}, {false, 0, 0, 0, 0x0000, 0xFB, 0xFF}, {true, 0, 0, 0, 0x0031, 0xFA, 0xFC},
      {true, 1, 0, 0, 0x0031, 0xFB, 0xFF},  {true, 0, 1, 0, 0x0000, 0xFA, 0xFF},  {true, 1, 1, 0, 0x0031, 0xFA, 0xFF},
      {true, 1, 0, 1, 0x0031, 0xFB, 0xFB},  {true, 0, 0, 1, 0x0030, 0xFB, 0xF8},
  };
  for (const auto& r : rows) {
    hold = r.hold;
    inject = r.inject;
    id = r.id;
    vdl_sound_set_hooks(r.hooked ? &session : nullptr);
    vdl_inputs = r.inputs;
    EXPECT_EQ(io_rd8(nullptr, 0x6000), r.p0) << r.hooked << r.hold << r.inject << r.id << std::hex << r.inputs;
    EXPECT_EQ(io_rd8(nullptr, 0x6001), r.p1) << r.hooked << r.hold << r.inject << r.id << std::hex << r.inputs;
  }
}

TEST_F(IoBus, GunPorts) {
  const u8 on[] = {0xC9, 0xA1, 0xA2, 0x01, 0x00, 0x00};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(io_rd8(nullptr, 0x7000 + i), on[i]) << i;
  g_pz31_gun_off = 1;
  const u8 off[] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(io_rd8(nullptr, 0x7000 + i), off[i]) << i;
  EXPECT_EQ(io_rd8(nullptr, 0x7007), 0x00);
  EXPECT_EQ(io_rd8(nullptr, 0x7006), 0xFF);
}

TEST_F(IoBus, MemoryMap) {
  const u8 rom = io_rd8(nullptr, 0x0100);
  io_wr8(nullptr, 0x0100, u8(~rom));
  EXPECT_EQ(io_rd8(nullptr, 0x0100), rom);
  EXPECT_EQ(io_rd16(nullptr, 0x0000), iop_at::START);
  EXPECT_EQ(io_rd8(nullptr, 0x5000), 0xFF);
  EXPECT_EQ(io_rd8(nullptr, 0x4000), 0xFF);
  EXPECT_EQ(io_rd8(nullptr, 0x6002), 0xFF);
  io_wr8(nullptr, 0x6002, 0x05);
  EXPECT_EQ(vdl_h8_outputs(), 0x05);
  io_wr8(nullptr, 0x6003, 0x77);
  EXPECT_EQ(vdl_h8_aout(), 0x00) << "no analog output on this board";
  io_wr16(nullptr, 0xC010, 0xABCD);
  EXPECT_EQ(io_ram[0x10], 0xAB);
  EXPECT_EQ(io_ram[0x11], 0xCD);
  io_wr8(nullptr, 0xFF7F, 0x42);
  EXPECT_EQ(io_ram[IO_RAM_SIZE - 1], 0x42);
  EXPECT_EQ(io_rd8(nullptr, 0xFF7F), 0x42);
  // A word write to the watchdog reaches it as one 16-bit write.
  io_wr16(nullptr, 0xFFA8, 0x5A21);
  EXPECT_EQ(iop.wdt_tcnt, 0x21);
  io_wr16(nullptr, 0xFFD8, 0x1203);  // SMR0, BRR0
  EXPECT_EQ(iop.sci[0].smr, 0x12);
  EXPECT_EQ(iop.sci[0].brr, 0x03);
  // A word read at 0xFFFF takes its low byte from address 0.
  EXPECT_EQ(io_rd16(nullptr, 0xFFFF), u16(io_rd8(nullptr, 0xFFFF) << 8 | (iop_at::START >> 8)));
}

TEST_F(IoBus, PortPins) {
  struct row {
    int port;
    u16 inputs;
    u8 pins;
  } rows[] = {{4, 0x0000, 0xEF}, {4, 0x0104, 0xEF}, {6, 0x0004, 0xEF}, {6, 0x0100, 0xEF},
              {6, 0x0040, 0xFF}, {6, 0x0000, 0xFF}, {1, 0x0104, 0xFF}, {9, 0x0000, 0xFF}};
  for (const auto& r : rows) {
    vdl_inputs = r.inputs;
    EXPECT_EQ(io_port_in(nullptr, r.port), r.pins) << r.port << " " << std::hex << r.inputs;
  }
  io_port_out(nullptr, 4, 0xFC, 0x07);
  EXPECT_EQ(jvs_sense_init, 1);
  io_port_out(nullptr, 5, 0x00, 0xFF);
  EXPECT_EQ(jvs_sense_init, 1);
  io_port_out(nullptr, 4, 0xF8, 0x07);
  EXPECT_EQ(jvs_sense_init, 0);
  vdl_analog_in[3] = 0xFFC0;
  EXPECT_EQ(tirv5_adc(nullptr, 3), 0x3FF);
  EXPECT_EQ(tirv5_adc(nullptr, 11), 0x3FF) << "channel taken AND 7";
  EXPECT_EQ(iop.adc_in, nullptr) << "no A/D input on this board";
}

// A board with the alternative register layout and the analog-output byte.
const game_descriptor& variant_board() {
  static const game_descriptor board = [] {
    game_descriptor d = vdl_game;
    d.io_variant = 1;
    d.io_write_variant = 1;
    return d;
  }();
  return board;
}

// One A/D conversion of channel 3 through the bus; ADDRD high and low byte.
std::pair<u8, u8> convert_channel_3() {
  io_wr8(nullptr, 0xFFE8, 0x23);  // ADCSR: start, single mode, channel 3
  io.states += 300;               // a conversion takes 266 states
  h8p_sync(&iop);
  return {io_rd8(nullptr, 0xFFE6), io_rd8(nullptr, 0xFFE7)};
}

TEST_F(IoBus, AlternativeLayout) {
  vdl_analog_in[3] = 0x1240;  // 10-bit result 0x049
  vdl_rotary_in = 0x1234;
  // This game's board: no A/D input, nothing at 0x6004-0x6007.
  EXPECT_FALSE(io_bus_variant());
  EXPECT_EQ(convert_channel_3(), std::make_pair(u8(0x00), u8(0x00)));
  io_wr8(nullptr, 0x6004, 0x05);
  EXPECT_EQ(vdl_h8_outputs(), 0x00);
  EXPECT_EQ(io_rd8(nullptr, 0x6006), 0xFF);
  EXPECT_EQ(io_rd8(nullptr, 0x6007), 0xFF);

  power_on(true, false, nullptr, &variant_board());
  EXPECT_TRUE(io_bus_variant());
  EXPECT_EQ(iop.adc_in, &tirv5_adc);
  EXPECT_EQ(convert_channel_3(), std::make_pair(u8(0x12), u8(0x40)));
  struct row {
    u16 inputs;
    u8 ports[4];
  } rows[] = {{0x0000, {0xFB, 0xFF, 0xFF, 0xFF}},
              {0x0001, {0xFA, 0xFF, 0xFF, 0xFF}},
              {0x0010, {0xFB, 0xFE, 0xFF, 0xFF}},
              {0xFFFF, {0x0A, 0xFC, 0xFF, 0xFF}}};
  for (const auto& r : rows) {
    vdl_inputs = r.inputs;
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(io_rd8(nullptr, 0x6000 + i), r.ports[i]) << std::hex << r.inputs << " " << i;
  }
  // The latch moved to 0x6004; 0x6002 is a switch port and takes no write.
  EXPECT_EQ(io_rd8(nullptr, 0x6004), 0xFF);
  io_wr8(nullptr, 0x6004, 0x05);
  io_wr8(nullptr, 0x6002, 0x09);
  EXPECT_EQ(vdl_h8_outputs(), 0x05);
  io_wr8(nullptr, 0x6003, 0x77);
  EXPECT_EQ(vdl_h8_aout(), 0x77);
  EXPECT_EQ(io_rd8(nullptr, 0x6006), 0x12);
  EXPECT_EQ(io_rd8(nullptr, 0x6007), 0x34);
  EXPECT_EQ(io_rd8(nullptr, 0x6005), 0xFF);
  EXPECT_EQ(io_rd8(nullptr, 0x7000), 0xC9) << "the gun ports stay";
  vdl_analog_in[3] = 0;
  vdl_rotary_in = 0;
}

// The diagnostics read their settings once, so each runs in a fresh process.
class IoBusLogs : public IoBus {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(IoBusLogs, SwitchLogWindow) {
  EXPECT_EXIT(
      {
        setenv("VDL_SWLOG", "3:4", 1);
        IoBus::SetUp();
        kq_frame = 2;
        io_rd8(nullptr, 0x6000);
        kq_frame = 4;
        io_rd8(nullptr, 0x6001);
        io_rd8(nullptr, 0xFFBB);
        kq_frame = 5;
        io_rd8(nullptr, 0x6000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[SW\\] 6001 = FF frame 4\n\\[SW\\] FFBB = FF frame 4\n$");
}

TEST_F(IoBusLogs, WatchAndOutputLogs) {
  EXPECT_EXIT(
      {
        setenv("VDL_IOWATCH", "c123", 1);
        setenv("VDL_OUTLOG", "", 1);
        IoBus::SetUp();
        kq_frame = 7;
        io_wr8(nullptr, 0xC123, 0x00);  // no change: not logged
        io.pc = 0x0456;
        io_wr8(nullptr, 0xC123, 0x3C);
        io_wr8(nullptr, 0x6002, 0x01);
        io_wr8(nullptr, 0x6002, 0x01);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^\\[IOW\\] frame 7 C123 = 3C \\(was 00\\) pc 0456\n\\[OUT\\] frame 7: 0x6002 00 -> 01\n$");
}

// The pin scan starts at any frame from 0; a negative one is refused.
TEST_F(IoBusLogs, PinScanFromFrame0AndNotFromMinus1) {
  EXPECT_EXIT(
      {
        setenv("VDL_IOPINSCAN", "0", 1);
        IoBus::SetUp();
        kq_frame = 0;
        if (io_port_in(nullptr, 1) != 0xFE) std::exit(1);
        kq_frame = 320 + 40 * 5;  // port 2, bit 5
        if (io_port_in(nullptr, 2) != 0xDF) std::exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(
      {
        setenv("VDL_IOPINSCAN", "-1", 1);
        IoBus::SetUp();
        kq_frame = 0;
        if (io_port_in(nullptr, 1) != 0xFF) std::exit(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "VDL_IOPINSCAN=-1 is no frame number: no pin scan\n$");
}

TEST_F(IoBusLogs, BadWatchAddressIsIgnored) {
  EXPECT_EXIT(
      {
        setenv("VDL_IOWATCH", "zz12", 1);
        IoBus::SetUp();
        io_wr8(nullptr, 0xC000, 0x01);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "VDL_IOWATCH=zz12 is no I/O-board RAM address: not watching\n$");
  // The RAM is 0xC000-0xFF7F: both ends are watched, the addresses beside
  // them are refused.
  const struct {
    const char* text;
    u32 address;
    const char* says;
  } cases[] = {
      {"bfff", 0xBFFF, "VDL_IOWATCH=bfff is no I/O-board RAM address: not watching\n$"},
      {"c000", 0xC000, "^\\[IOW\\] frame 0 C000 = 01 \\(was 00\\)"},
      {"ff7f", 0xFF7F, "^\\[IOW\\] frame 0 FF7F = 01 \\(was 00\\)"},
      {"ff80", 0xFF80, "VDL_IOWATCH=ff80 is no I/O-board RAM address: not watching\n$"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          setenv("VDL_IOWATCH", c.text, 1);
          IoBus::SetUp();
          kq_frame = 0;
          io_wr8(nullptr, 0xC001, 0x01);  // a RAM write reads the setting
          io_wr8(nullptr, c.address, 0x01);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), c.says)
        << c.text;
  }
}

}  // namespace
