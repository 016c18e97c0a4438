// The sound CPU's JVS master against the I/O board's program over the serial
// model: the bus start (reset, address, identification), the polling of every
// frame that brings the cabinet's switches, coins and gun position into the
// node block and the mailbox, credits from coins, the outputs, the main
// board's identification, and the restart of a failed bus.
#include "sound/tests/sound_board.h"
#include "sound/tests/cabinet_side.h"

using namespace soundtest;
namespace M = sp_ram;
namespace IO = iop_ram;

namespace {

class SoundJvs : public SoundBoard {
 protected:
  void SetUp() override {
    soundtest::set_cabinet_side(1);
    boot();
    start_sub();
    ASSERT_TRUE(run_until([] { return m16(M::BUS_PROGRESS) >> 8 == 0x35 || m16(M::BUS_PROGRESS) >> 8 == 0x36; }, 4000))
        << "bus start did not end";
    ASSERT_TRUE(run_passes(3));
  }
  void TearDown() override {
    soundtest::clear_cabinet_side();
    SoundBoard::TearDown();
  }

  // A coin: the switch closed for about 50 ms, then open for 60 ms.
  void coin() {
    vdl_inputs |= IN_COIN;
    run_ms(50);
    vdl_inputs &= u16(~IN_COIN);
    run_ms(60);
  }
};

TEST_F(SoundJvs, BusStartIdentifiesTheBoard) {
  EXPECT_EQ(m16(M::BUS_PROGRESS), 0x3501);
  EXPECT_EQ(m16(M::NODES), 1);
  EXPECT_EQ(m16(M::BUS_ERROR), 0);
  EXPECT_EQ(m16(M::NODE_INFO), 1);
  EXPECT_EQ(ram8(IO::NODE_ADDR), 1);
  const u32 b = blk(1), i = inf(1);
  EXPECT_EQ(m8(b + nb::PRESENT), 1);
  EXPECT_EQ(m8(b + nb::VERSIONS), 0x11);
  EXPECT_EQ(m8(b + nb::VERSIONS + 1), 0x20);
  EXPECT_EQ(m8(b + nb::VERSIONS + 2), 0x10);
  EXPECT_EQ(m8(b + nb::PLAYERS), 1);
  EXPECT_EQ(m8(b + nb::SW_BYTES), 2);
  EXPECT_EQ(m8(b + nb::SLOTS), 1);
  EXPECT_EQ(m8(b + nb::SCREEN_CH), 1);
  EXPECT_EQ(m8(b + nb::SCREEN_XBITS), 0x10);
  EXPECT_EQ(m8(b + nb::OUT_BYTES), 1);
  EXPECT_EQ(m8(b + nb::VENDOR), 0x41);
  EXPECT_EQ(m16(b + nb::FLAGS), 0x0201);
  EXPECT_EQ(m8(b + nb::VENDOR_XFER), 1);
  EXPECT_EQ(m32(b + nb::POLL), sp_at::STANDARD_POLL);
  EXPECT_EQ(m16(i + ni::STATUS), 3);
  EXPECT_EQ(m16(i + ni::SWITCHES), 0x010C);
  EXPECT_EQ(m16(i + ni::COINS), 1);
  EXPECT_EQ(m16(i + ni::OUTPUTS), 3);
  EXPECT_EQ(m8(i + ni::SCREEN), 1);
  EXPECT_EQ(m8(i + ni::VENDOR), 0x41);
  EXPECT_EQ(m16(i + ni::FEATURES), 0x0201);
  EXPECT_EQ(text(i + ni::IDENT), kIdent);
  // The vendor set-up armed the node's link watchdog; the polls keep it calm.
  EXPECT_EQ(ram8(IO::WD_STATE), 0);
  EXPECT_EQ(vdl_h8_untranslated, 0u);
}

TEST_F(SoundJvs, PollingKeepsTheNodeHealthy) {
  const u16 polls = m16(M::NODE_INFO + 2);
  const u16 frames = m16(M::FRAMES);
  ASSERT_TRUE(run_passes(20));
  EXPECT_GE(u16(m16(M::NODE_INFO + 2) - polls), 20);
  EXPECT_GE(u16(m16(M::FRAMES) - frames), 20);
  EXPECT_EQ(m16(blk(1) + nb::FAILED), 0);
  EXPECT_EQ(m16(inf(1) + ni::FAILED), 0);
  EXPECT_EQ(m8(M::FAILED), 0);
  EXPECT_EQ(m8(M::BAD_SUMS), 0);
  EXPECT_EQ(m8(M::OTHER_FRAMES), 0);
  EXPECT_EQ(ram8(IO::WD_STATE), 0) << "the link watchdog stays armed, not tripped";
}

TEST_F(SoundJvs, SwitchesReachTheMailbox) {
  struct row {
    u16 inputs;
    u16 word;  // player 1's switch word (first byte high)
  } rows[] = {{0, 0x0000}, {IN_TRIGGER, 0x0100}, {IN_PEDAL, 0x0080}, {IN_TRIGGER | IN_PEDAL, 0x0180}};
  for (const auto& r : rows) {
    vdl_inputs = r.inputs;
    ASSERT_TRUE(run_passes(6));
    EXPECT_EQ(m16(blk(1) + nb::SWITCHES), r.word) << std::hex << r.inputs;
    EXPECT_EQ(m16(M::PUB_SWITCH), r.word) << std::hex << r.inputs;
    EXPECT_EQ(m16(M::PUB_SWITCH_OR) & r.word, r.word);
  }
  // A press shows once in the press edges.
  vdl_inputs = 0;
  ASSERT_TRUE(run_passes(6));
  int edges = 0;
  vdl_inputs = IN_TRIGGER;
  for (int n = 0; n < 10; ++n) {
    ASSERT_TRUE(run_passes(1));
    if (m16(blk(1) + nb::SWITCHES + 2) & 0x0100) ++edges;
  }
  EXPECT_EQ(edges, 1);
}

TEST_F(SoundJvs, GunPositionArrivesInTheNodeBlock) {
  struct row {
    u16 x, y;
  } rows[] = {{457, 161}, {91, 38}, {824, 285}};
  p16(M::MAP_SCREEN, 0x0100);
  p16(M::MAP_REQUEST, SP_REQUEST);
  for (const auto& r : rows) {
    g_pz31_gun_x = r.x;
    g_pz31_gun_y = r.y;
    ASSERT_TRUE(run_passes(6));
    EXPECT_EQ(m16(blk(1) + nb::SCREEN), r.x);
    EXPECT_EQ(m16(blk(1) + nb::SCREEN + 2), r.y);
    EXPECT_EQ(m16(M::PUB_SCREEN), r.x);
    EXPECT_EQ(m16(M::PUB_SCREEN + 2), r.y);
  }
  EXPECT_EQ(m8(blk(1) + nb::SCREEN_NEXT), 0) << "one channel: the cursor stays at 0";
}

TEST_F(SoundJvs, CoinsBecomeCredits) {
  p8(M::CREDIT_COUNT, 1);  // one credit entry, one unit per coin (the default)
  for (int n = 0; n < 3; ++n) coin();
  ASSERT_TRUE(run_passes(4));
  EXPECT_EQ(ram16(IO::COINS1), 3);
  EXPECT_EQ(m16(blk(1) + nb::COINS), 3);
  EXPECT_EQ(m16(M::PUB_COIN), 3);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 3);

  // The main CPU spends two credits: two coins are used up on the I/O board.
  p16(M::UNITS_SPEND, 2);
  ASSERT_TRUE(run_until([] { return m16(M::UNITS_SPEND) == 0; }, 500));
  ASSERT_TRUE(run_passes(2));
  EXPECT_EQ(ram16(IO::USED1), 2);
  EXPECT_EQ(m16(blk(1) + nb::COINS), 1);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 1);
  EXPECT_EQ(m16(M::COIN_DEC), 0);
  EXPECT_EQ(m8(M::SPEND_PROGRESS), 0);
  EXPECT_EQ(m8(M::COIN_PROGRESS), 0);

  // A spend larger than the credits is dropped.
  p16(M::UNITS_SPEND, 5);
  ASSERT_TRUE(run_passes(3));
  EXPECT_EQ(m16(M::UNITS_SPEND), 0);
  EXPECT_EQ(ram16(IO::USED1), 2);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 1);
}

TEST_F(SoundJvs, OutputWordDrivesTheRecoil) {
  p16(M::OUTPUT_VALUES, 0x8000);
  ASSERT_TRUE(run_passes(4));
  run_ms(40);
  EXPECT_EQ(m8(blk(1) + nb::OUTPUTS), 0x80);
  EXPECT_EQ(ram8(IO::OUT_BYTE), 0x80);
  EXPECT_EQ(vdl_h8_outputs(), 0x01);
  // The output hold clears the words after its count of passes.
  p16(M::OUT_HOLD, 0x3E03);
  ASSERT_TRUE(run_passes(5));
  EXPECT_EQ(m16(M::OUTPUT_VALUES), 0);
  EXPECT_EQ(m16(M::OUT_HOLD), 0x3E00);
  run_ms(40);
  EXPECT_EQ(vdl_h8_outputs(), 0x00);
}

TEST_F(SoundJvs, MainBoardIdentification) {
  const char* id = "MAIN;AB;C;1234567;Z";
  std::memcpy(&ram(M::BOARD_TEXT), id, std::strlen(id) + 1);
  p16(M::BOARD_ID_REQUEST, SP_REQUEST);
  ASSERT_TRUE(run_until([] { return m16(M::BOARD_ID_REQUEST) == 0; }, 500));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h8b::io_ram[IO::BOARD_TEXT - 0xC000])), id);
  EXPECT_EQ(m32(M::BUS_STATE), sp_at::POLLING);
  ASSERT_TRUE(run_passes(3));
  EXPECT_EQ(m16(blk(1) + nb::FAILED), 0);
}

// The I/O board loses its address (as after a power glitch): its polls go
// unanswered, the supervision clears the bus, resets it, tests it and starts
// it again.
TEST_F(SoundJvs, FailedBusIsRestarted) {
  poke8(IO::NODE_ADDR, 0xFF);
  ASSERT_TRUE(run_until([] { return m16(M::BUS_PROGRESS) == 0x38FF; }, 3000)) << "no restart";
  EXPECT_EQ(m16(M::NODES), 0);
  EXPECT_EQ(m8(blk(1) + nb::PRESENT), 0);
  EXPECT_EQ(m8(M::SKIP_VENDOR_SETUP), 1);
  EXPECT_GE(m16(inf(1) + ni::FAILED), 0) << "cleared with the node information";
  ASSERT_TRUE(run_until([] { return m8(M::BUS_PROGRESS) == 0x3D; }, 5000)) << "not started again";
  EXPECT_EQ(m8(M::SUPERVISION), 0);
  EXPECT_EQ(m16(M::NODES), 1);
  EXPECT_EQ(m16(inf(1) + ni::STATUS), 3);
  EXPECT_EQ(ram8(IO::NODE_ADDR), 1);
  ASSERT_TRUE(run_passes(10));
  EXPECT_EQ(m16(blk(1) + nb::FAILED), 0);
  g_pz31_gun_x = 300;
  ASSERT_TRUE(run_passes(4));
  EXPECT_EQ(m16(blk(1) + nb::SCREEN), 300) << "polled again";
}

// Supervision steps run only in passes whose counter's low byte, without bit
// 7, is 0x69.
TEST_F(SoundJvs, SupervisionRunsEvery128Passes) {
  poke8(IO::NODE_ADDR, 0xFF);
  ASSERT_TRUE(run_until([] { return m16(M::BUS_PROGRESS) == 0x38FF; }, 3000));
  const u16 first = passes();
  EXPECT_EQ(first & 0x7F, 0x69) << std::hex << first;
  ASSERT_TRUE(run_until([] { return m8(M::SUPERVISION) != 1; }, 3000));
  const u16 next = passes();
  EXPECT_EQ(u16(next - first), 128) << "the next step, 128 passes later";
}

}  // namespace
