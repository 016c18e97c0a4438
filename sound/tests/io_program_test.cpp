// The I/O board's program on its bus: start-up, the main loop's gun and
// switch reads, coin debounce and the coin meter, the output latch and the
// link watchdog.
#include <algorithm>

#include "sound/tests/h8_test_board.h"
#include "sound/tests/cabinet_side.h"

using namespace h8test;
namespace M = iop_ram;

namespace {

class IoProgram : public H8Board {
 protected:
  void SetUp() override {
    soundtest::set_cabinet_side(1);
    power_on(true, false);
    run_ms(15);  // start-up (RAM test) done, the first pass waiting for its tick
  }
  void TearDown() override {
    soundtest::clear_cabinet_side();
    H8Board::TearDown();
  }

  u8 p6() const { return h8b::iop.dr[6]; }

  // Runs until the timer tick counter has moved on by n.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      const u8 t = ram8(M::TICKS);
      ASSERT_TRUE(run_until([&] { return ram8(M::TICKS) != t; }, 20)) << "no timer tick";
    }
  }
  // Runs until the main loop has finished n more passes.
  void passes(int n) {
    for (int i = 0; i < n; ++i) {
      const u16 p = ram16(M::PASSES);
      ASSERT_TRUE(run_until([&] { return ram16(M::PASSES) != p; }, 40)) << "no main-loop pass";
      run_ms(0.2);  // the rest of the pass
    }
  }
};

TEST_F(IoProgram, ColdStartState) {
  EXPECT_EQ(log_.find("no I/O board"), std::string::npos);
  EXPECT_EQ(ram16(M::RAM_TEST), 0xFFFF);
  EXPECT_EQ(ram8(M::WARM), 0);
  EXPECT_EQ(ram16(M::COINS1), 0);
  EXPECT_EQ(ram8(M::NODE_ADDR), 0xFF);
  EXPECT_EQ(p6() & 0x0C, 0x0C) << "both lamps on";
  EXPECT_EQ(vdl_h8_outputs(), 0);
  EXPECT_EQ(h8b::jvs_sense_init, 0);
  EXPECT_EQ(ram8(M::WD_STATE), 0xFF);
  EXPECT_EQ(ram8(M::WD_TIMEOUT), 4);
  EXPECT_EQ(ram8(M::OUT_MASK), 7);
  EXPECT_EQ(ram16(M::RING_WRITE) & 0xFFC0, 0xC000);
  EXPECT_EQ(h8b::iop.sci[0].scr, 0x70);
  EXPECT_EQ(h8b::iop.sci[0].brr, 3);
  EXPECT_EQ(h8b::io.ccr & CCR_I, 0) << "interrupts unmasked";
  EXPECT_FALSE(h8b::io.sleeping);
  // Every signature word now stands in RAM for the next warm start.
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(ram16(M::SIGNATURE + 2 * i), u16(0x1234 + 0x1111 * i));
}

TEST_F(IoProgram, PassesFollowEverySecondTick) {
  passes(1);
  const u8 t0 = ram8(M::TICKS);
  const u16 p0 = ram16(M::PASSES);
  ticks(8);
  run_ms(0.2);
  EXPECT_EQ(u8(ram8(M::TICKS) - t0), 8);
  EXPECT_EQ(u16(ram16(M::PASSES) - p0), 4);
  EXPECT_EQ(n_irq[1][19] >= 8, true);
}

TEST_F(IoProgram, GunPositionIsAveraged) {
  struct row {
    u16 x, y;
    u8 off;
    u16 want_x, want_y;
  } rows[] = {{457, 161, 0, 457, 161},
              {91, 38, 0, 91, 38},
              {824, 285, 0, 824, 285},
              {500, 200, 1, 0, 0},
              // A second reading of 0 (y + 1 wrapped) takes the first in its place; bit 15
              // of the first is kept apart: (0x7FFF + 0x7FFF) / 2 | 0x8000, (0 + 0x8001) / 2 | 0x8000.
              {457, 0xFFFF, 0, 457, 0xFFFF},
              {457, 0x8000, 0, 457, 0xC000}};
  for (const auto& r : rows) {
    g_pz31_gun_x = r.x;
    g_pz31_gun_y = r.y;
    g_pz31_gun_off = r.off;
    passes(2);
    EXPECT_EQ(ram16(M::GUN_X), r.want_x) << r.x << "," << r.y << " off " << int(r.off);
    EXPECT_EQ(ram16(M::GUN_Y), r.want_y) << r.x << "," << r.y << " off " << int(r.off);
  }
}

TEST_F(IoProgram, SwitchBytes) {
  struct row {
    u16 inputs;
    int side;
    u8 sys, b1, b2;
  } rows[] = {
      {0x0000, 1, 0x00, 0x00, 0x00}, {0x0010, 1, 0x00, 0x01, 0x00}, {0x0020, 1, 0x00, 0x00, 0x80},
      {0x0000, 2, 0x00, 0x00, 0x40}, {0x0008, 1, 0x80, 0x00, 0x00}, {0x0004, 1, 0x00, 0x40, 0x00},
      {0x0100, 1, 0x00, 0x42, 0x00}, {0x0040, 1, 0x00, 0x10, 0x00}, {0x0080, 1, 0x00, 0x20, 0x00},
  };
  for (const auto& r : rows) {
    vdl_inputs = r.inputs;
    soundtest::set_cabinet_side(r.side);
    passes(1);
    EXPECT_EQ(ram8(M::SW_SYSTEM), r.sys) << std::hex << r.inputs;
    EXPECT_EQ(ram8(M::SW_P1), r.b1) << std::hex << r.inputs;
    EXPECT_EQ(ram8(M::SW_P1 + 1), r.b2) << std::hex << r.inputs;
    EXPECT_EQ(ram8(M::SW_P1 + 2), 0);
  }
}

TEST_F(IoProgram, OutputLatchFollowsOutputByte) {
  struct row {
    u8 out, latch;
  } rows[] = {{0x80, 0x01}, {0xE0, 0x07}, {0x40, 0x02}, {0x20, 0x04}, {0x1F, 0x00}};
  for (const auto& r : rows) {
    poke8(M::OUT_BYTE, r.out);
    passes(1);
    EXPECT_EQ(vdl_h8_outputs(), r.latch) << std::hex << int(r.out);
  }
}

TEST_F(IoProgram, CoinDebounce) {
  struct row {
    const char* name;
    std::vector<std::pair<bool, int>> samples;  // switch closed?, ticks
    u16 coins;
  } rows[] = {
      {"3 closed, 5 open", {{true, 3}, {false, 5}}, 1},
      {"3 closed, 4 open", {{true, 3}, {false, 4}}, 0},
      {"1 closed", {{true, 1}, {false, 8}}, 0},
      {"60 closed", {{true, 60}, {false, 8}}, 0},
      {"59 closed", {{true, 59}, {false, 8}}, 1},
      {"3 closed, 4 open, closed again", {{true, 3}, {false, 4}, {true, 3}}, 0},
      {"two coins", {{true, 2}, {false, 6}, {true, 4}, {false, 6}}, 2},
  };
  for (const auto& r : rows) {
    // Back to idle: the ring drained, the debounce waiting, no coins.
    vdl_inputs = 0;
    passes(1);
    poke8(M::DEB_STATE, 0);
    poke8(M::DEB_COUNT, 0);
    poke16(M::COINS1, 0);
    for (const auto& s : r.samples) {
      vdl_inputs = s.first ? IN_COIN : 0;
      ticks(s.second);
    }
    // Closed from here on: no further open sample can complete a coin.
    vdl_inputs = IN_COIN;
    passes(1);
    EXPECT_EQ(ram16(M::COINS1), r.coins) << r.name;
  }
}

// While the debounce waits, every open sample returns it to idle and is
// counted; a closure holds its counter at 0xF0 however long it lasts, and
// its release is no coin.
TEST_F(IoProgram, CoinDebounceCountsItsResetsAndHoldsAt0xF0) {
  vdl_inputs = 0;
  passes(1);
  const u8 t0 = ram8(M::TICKS), r0 = ram8(M::DEB_IDLE);
  passes(4);
  EXPECT_EQ(u8(ram8(M::DEB_IDLE) - r0), u8(ram8(M::TICKS) - t0)) << "one return to idle per open sample";
  poke16(M::COINS1, 0);
  vdl_inputs = IN_COIN;
  passes(150);  // 300 samples
  EXPECT_EQ(ram8(M::DEB_COUNT), 0xF0);
  EXPECT_EQ(ram8(M::DEB_STATE), 0);
  vdl_inputs = 0;
  passes(4);
  EXPECT_EQ(ram8(M::DEB_COUNT), 0);
  EXPECT_EQ(ram16(M::COINS1), 0);
}

TEST_F(IoProgram, CoinMeterPulse) {
  vdl_inputs = IN_COIN;
  ticks(3);
  vdl_inputs = 0;
  ticks(5);
  // Sample the meter output pass by pass from the pass that counts the coin.
  std::string seen;
  for (int i = 0; i < 16; ++i) {
    passes(1);
    seen += (p6() & 0x40) ? '1' : '0';
  }
  EXPECT_EQ(ram16(M::COINS1), 1);
  EXPECT_NE(seen.find("1111110"), std::string::npos) << seen;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '1'), 6) << seen;
}

// Two pulses owed: given one after the other, each 6 passes on and 7 off.
TEST_F(IoProgram, CoinMeterGivesOwedPulsesInTurn) {
  passes(1);
  poke8(M::METER_PHASE, 0);
  poke8(M::METER_OWED, 2);
  std::string seen;
  for (int i = 0; i < 30; ++i) {
    passes(1);
    seen += (p6() & 0x40) ? '1' : '0';
  }
  EXPECT_EQ(seen,
            "111111"
            "0000000"
            "111111"
            "0000000"
            "0000");
  EXPECT_EQ(ram8(M::METER_OWED), 0);
}

TEST_F(IoProgram, LinkWatchdogTrips) {
  poke8(M::NODE_ADDR, 1);
  poke8(M::OUT_BYTE, 0x80);
  vdl_inputs = IN_TRIGGER | IN_PEDAL;
  passes(1);
  EXPECT_EQ(vdl_h8_outputs(), 0x01);
  poke8(M::WD_STATE, 0);  // armed
  passes(3);
  EXPECT_EQ(ram8(M::WD_STATE), 0);
  EXPECT_EQ(vdl_h8_outputs(), 0x01);
  passes(2);
  EXPECT_EQ(ram8(M::WD_STATE), 1);
  EXPECT_EQ(vdl_h8_outputs(), 0x00);
  EXPECT_EQ(ram8(M::SW_P1), 0x00) << "player byte 1 loses bit 0";
  EXPECT_EQ(ram8(M::SW_P1 + 1), 0x00);
  EXPECT_EQ(p6() & 0x04, 0) << "link lamp out";
}

// Once tripped, the output mask is 0 too: a later output byte does not
// reach the latch. An address with bit 6 set is an address like any other.
TEST_F(IoProgram, TrippedWatchdogMasksLaterOutputs) {
  poke8(M::NODE_ADDR, 0x40);
  poke8(M::WD_STATE, 0);
  passes(6);
  EXPECT_EQ(ram8(M::WD_STATE), 1);
  EXPECT_EQ(ram8(M::OUT_MASK), 0);
  poke8(M::OUT_BYTE, 0xE0);
  passes(2);
  EXPECT_EQ(vdl_h8_outputs(), 0x00);
}

u8 g_port6 = 0xFF;
u8 port6_in(void* user, int port) { return port == 6 ? g_port6 : h8b::io_port_in(user, port); }

// A timeout of 0xFF holds the count while bit 5 of the board input (port 6
// pin 1 low) is set; either alone lets it run.
TEST_F(IoProgram, WatchdogHeldOnlyByTimeout0xFFWithBoardInputBit5) {
  const auto pins = h8b::iop.port_in;
  h8b::iop.port_in = port6_in;
  const struct {
    u8 timeout, port6;
    u8 state;
  } rows[] = {{0xFF, 0xFD, 0}, {0xFE, 0xFD, 1}, {0xFF, 0xFF, 1}};
  for (const auto& r : rows) {
    g_port6 = r.port6;
    poke8(M::NODE_ADDR, 1);
    poke8(M::WD_TIMEOUT, r.timeout);
    poke8(M::WD_COUNT, u8(r.timeout - 5));  // five passes short of the timeout
    poke8(M::WD_STATE, 0);
    passes(6);
    EXPECT_EQ(ram8(M::WD_STATE), r.state) << std::hex << int(r.timeout) << " " << int(r.port6);
    if (r.state == 0) {
      EXPECT_EQ(ram8(M::WD_COUNT), u8(r.timeout - 5)) << "held";
      EXPECT_EQ(ram8(M::BOARD_IN) & 0x20, 0x20);
    }
  }
  h8b::iop.port_in = pins;
  g_port6 = 0xFF;
}

// The lamps: P6 bit 3 is NOT bit 4 of the pass counter; the link lamp P6
// bit 2 is on while bits 4-5 of the good-packet count are not both 0 and the
// watchdog has not tripped.
TEST_F(IoProgram, LampsFollowThePassAndPacketCounts) {
  const struct {
    u16 passes_before;  // the next pass counts one more
    u8 good;
    u8 wd;
    u8 p6;  // bits 3 and 2
  } rows[] = {{0x000E, 0x10, 0xFF, 0x0C}, {0x000F, 0x20, 0xFF, 0x04}, {0x001F, 0x30, 0xFF, 0x0C},
              {0x002F, 0x40, 0xFF, 0x00}, {0x003F, 0x0F, 0xFF, 0x08}, {0x004F, 0x10, 0x01, 0x00}};
  for (const auto& r : rows) {
    passes(1);
    poke16(M::PASSES, r.passes_before);
    poke8(M::GOOD_PACKETS + 1, r.good);
    poke8(M::WD_STATE, r.wd);
    passes(1);
    EXPECT_EQ(p6() & 0x0C, r.p6) << std::hex << r.passes_before << " " << int(r.good) << " " << int(r.wd);
  }
}

// The timer tick writes the coin sample into bit 0 of each ring byte and
// leaves the byte's other bits.
TEST_F(IoProgram, CoinSampleTakesOnlyBit0OfTheRingByte) {
  passes(1);
  for (u32 a = M::RING; a < M::RING_END; ++a) poke8(a, 0xA4);
  const u16 at = ram16(M::RING_WRITE);
  vdl_inputs = IN_COIN;
  ticks(1);
  vdl_inputs = 0;
  ticks(1);
  EXPECT_EQ(ram8(at), 0xA5) << "closed";
  EXPECT_EQ(ram8(at + 1 == M::RING_END ? u32(M::RING) : at + 1u), 0xA4) << "open";
}

TEST_F(IoProgram, WatchdogIdleWithoutAddress) {
  poke8(M::WD_STATE, 0);
  passes(8);
  EXPECT_EQ(ram8(M::WD_STATE), 0);
  EXPECT_EQ(ram8(M::WD_COUNT), 0);
}

}  // namespace
