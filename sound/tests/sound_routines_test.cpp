// Single routines of the sound CPU's system side, called from a test driver
// in place of the reset: switch and timer records, the board switches, the
// input map, credits and coin decrements, the coin mechanisms, and the JVS
// link's frames on the wire (escapes, the reset frame, replies for another
// address, a bus start without a node).
#include <vector>

#include "sound/tests/sound_board.h"

using namespace soundtest;
namespace M = sp_ram;

namespace {

constexpr u32 kDriver = 0x070000;

// The driver: runs one job (a routine with registers ER0-ER2) at a time.
u32 g_job;
u32 g_regs[3];
bool g_interrupts;
int g_done;

h8r::task driver(u32) {
  using namespace h8r;
  er(7, sp_ram::STACK_TOP);
  for (;;) {
    if (g_interrupts) andc(u8(~(CCR_I | CCR_UI)));
    if (g_job != 0) {
      const u32 target = g_job;
      g_job = 0;
      for (int n = 0; n < 3; ++n) er(n, g_regs[n]);
      const bool back = co_await call(target, kDriver + 0x10);
      if (!back) co_return;
      ++g_done;
    }
    co_await idle(kDriver + 0x20, 4);
  }
}

std::vector<u8> sent0;  // bytes the sound CPU sends on channel 0
void capture_tx(void*, int channel, u8 byte, s64 time) {
  if (channel == 0) sent0.push_back(byte);
  h8b::sub_sci_tx(nullptr, channel, byte, time);
}

h8r::task no_delay(u32) { co_return h8r::rts(); }

class SoundRoutines : public SoundBoard {
 protected:
  void SetUp() override { setup(false); }
  void setup(bool with_io) {
    boot(with_io, kDriver);
    sub_routine(kDriver, driver);
    g_job = 0;
    g_interrupts = false;
    g_done = 0;
    sent0.clear();
    h8b::subp.sci_tx = capture_tx;
    step_ = 2000;
    start_sub();
    run_ms(1);
    h8p_write(&h8b::subp, sp_reg::PBDDR, 0x3F);  // port B outputs, as the reset sets them
  }

  // Runs routine `at` with ER0-ER2 and waits until it has returned.
  void run(u32 at, u32 er0 = 0, u32 er1 = 0, u32 er2 = 0) {
    g_regs[0] = er0;
    g_regs[1] = er1;
    g_regs[2] = er2;
    const int done = g_done;
    g_job = at;
    ASSERT_TRUE(run_until([&] { return g_done != done; }, 5000)) << std::hex << at;
  }
};

// Switch record processing over a sequence of switch words.
TEST_F(SoundRoutines, SwitchRecordEdgesAndRepeats) {
  const u32 rec = blk(3) + nb::SWITCHES;
  run(sp_at::MAILBOX_TABLES);
  auto step = [&](u16 cur) {
    p16(rec, cur);
    run(sp_at::SWITCH_RECORD, 0, rec);
  };
  // Released twice, then pressed: one press edge.
  step(0);
  step(0);
  step(0x8001);
  EXPECT_EQ(m16(rec + 2), 0x8001);
  EXPECT_EQ(m16(rec + 4), 0x8001);
  step(0x8001);
  EXPECT_EQ(m16(rec + 2), 0);
  EXPECT_EQ(m16(rec + 4), 0);
  // A bounce released for one processing only gives no new edge.
  step(0);
  step(0x8001);
  EXPECT_EQ(m16(rec + 2), 0);
  // Held: repeats at hold counts 16, 24, 32, 40, then every fourth from 48.
  std::vector<int> repeats;
  for (int n = 1; n <= 60; ++n) {
    step(0x8001);
    if (m16(rec + 4)) repeats.push_back(m16(rec + 0xC));
  }
  EXPECT_EQ(repeats, (std::vector<int>{16, 24, 32, 40, 48, 52, 56, 60}));
}

TEST_F(SoundRoutines, TimerRecordCountsAndLocksOut) {
  const u32 rec = blk(2) + nb::TIMERS;
  auto step = [&](bool active) {
    p8(rec + 2, u8((m8(rec + 2) & 0x7F) | (active ? 0x80 : 0)));
    run(sp_at::TIMER_RECORD, 0, rec);
  };
  for (int n = 0; n < 7; ++n) step(true);
  EXPECT_EQ(m16(rec), 1) << "counted once the timer reached 6";
  step(false);
  EXPECT_EQ(m16(rec + 2) & 0x3FFF, 0);
  // Held for 600 processings: lockout.
  for (int n = 0; n <= 600; ++n) step(true);
  EXPECT_EQ(m8(rec + 2) & 0x60, 0x40);
  EXPECT_EQ(m16(rec), 2);
  for (int n = 0; n < 59; ++n) step(false);
  EXPECT_EQ(m8(rec + 2) & 0x40, 0x40);
  step(false);
  EXPECT_EQ(m8(rec + 2) & 0x60, 0) << "released for 60: lockout over";
}

// On this board the four switch bytes read 0: every switch closed.
TEST_F(SoundRoutines, BoardSwitchesReadClosed) {
  run(sp_at::CLEAR_BLOCKS);
  p16(M::NODES, 0);
  run(sp_at::INPUT_SCAN);
  EXPECT_EQ(m16(blk(0) + nb::SWITCHES), 0xFFF0);
  EXPECT_EQ(m16(blk(0) + nb::SWITCHES + 0x10), 0xBFF0);
  EXPECT_EQ(m16(blk(0) + nb::TEST), 0x8060);
  p16(M::NODES, 0x0100);
  run(sp_at::INPUT_SCAN);
  EXPECT_EQ(m16(blk(0) + nb::TEST), 0x0060) << "with nodes on the bus the test bit is cleared";
  EXPECT_EQ(m8(blk(0) + nb::PRESENT), 1);
  EXPECT_EQ(m8(blk(5) + nb::ADDR), 5);
  EXPECT_EQ(m32(blk(5) + nb::POLL), sp_at::POLL_NONE);
}

TEST_F(SoundRoutines, InputMapPointers) {
  run(sp_at::MAILBOX_TABLES);
  struct row {
    u32 map, table;
    u16 word;
    u32 ptr;
  } rows[] = {
      {M::MAP_SWITCH + 4, M::PTR_SWITCH + 8, 0x0201, blk(2) + 0x50},
      {M::MAP_SWITCH + 4, M::PTR_TIMER + 8, 0x0201, 0},  // odd word: no timer
      {M::MAP_SWITCH + 6, M::PTR_TIMER + 12, 0x0300, blk(3) + 0x80},
      {M::MAP_COIN + 2, M::PTR_COIN + 4, 0x1F1F, blk(31) + 0x28 + 62},
      {M::MAP_ANALOG, M::PTR_ANALOG, 0x2107, blk(1) + 0x9E},
      {M::MAP_SCREEN + 6, M::PTR_SCREEN + 12, 0x0403, blk(4) + 0xBC},
      {M::MAP_ROTARY, M::PTR_ROTARY, 0x0102, blk(1) + 0xC4},
      {M::MAP_OUTPUT, M::PTR_OUTPUT, 0x8000, 0},
      {M::MAP_AOUT, M::PTR_AOUT, 0xFFFF, 0},
  };
  for (const auto& r : rows) p16(r.map, r.word);
  p16(M::MAP_REQUEST, SP_REQUEST);
  run(sp_at::MAP_REQUEST);
  EXPECT_EQ(m16(M::MAP_REQUEST), 0);
  for (const auto& r : rows) EXPECT_EQ(m32(r.table), r.ptr) << std::hex << r.map << " " << r.word;
  // A request other than the request value leaves the tables.
  p16(M::MAP_SWITCH + 4, 0x0300);
  p16(M::MAP_REQUEST, 0x3164);
  run(sp_at::MAP_REQUEST);
  EXPECT_EQ(m32(M::PTR_SWITCH + 8), blk(2) + 0x50);
  // Unmapped entries publish nothing: their words keep their values.
  p16(M::PUB_SWITCH + 10, 0x5A5A);
  p16(blk(1) + nb::ROTARY + 4, 7);
  p16(M::PUB_ROTARY, 10);
  p16(M::ROTARY_MODE, 1);
  run(sp_at::COPY_INPUTS);
  EXPECT_EQ(m16(M::PUB_SWITCH + 10), 0x5A5A);
  EXPECT_EQ(m16(M::PUB_ROTARY), 17) << "rotary movement added";
}

TEST_F(SoundRoutines, CreditsAndCoinDecrements) {
  run(sp_at::MAILBOX_TABLES);
  p16(M::MAP_COIN, 0x0100);
  p16(M::MAP_REQUEST, SP_REQUEST);
  run(sp_at::MAP_REQUEST);
  p8(M::CREDIT_COUNT, 1);
  p16(M::UNITS_PER_COIN, 3);
  p16(blk(1) + nb::COINS, 5);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::PUB_COIN), 5);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 15);
  // A spend of 4 units takes 2 coins; 2 units remain for the next spend.
  p16(M::UNITS_SPEND, 4);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::COIN_DEC), 1);
  EXPECT_EQ(m16(M::UNITS_REMAINDER), 1);
  EXPECT_EQ(m16(blk(1) + nb::COIN_DEC), 1) << "handed to the next poll";
  EXPECT_EQ(m8(M::SPEND_PROGRESS), 1);
  // The node applies it.
  p16(blk(1) + nb::COIN_DEC, 0);
  p16(blk(1) + nb::COINS, 4);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::COIN_DEC), 0);
  EXPECT_EQ(m16(M::UNITS_SPEND), 0);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 11) << "3 x 4 coins - 1 unit already spent";
  // A coin request larger than the node's count is dropped.
  p16(M::COIN_DEC, 9);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::COIN_DEC), 0);
  EXPECT_EQ(m16(blk(1) + nb::COIN_DEC), 0);
  // Units per coin 0: the spend is dropped; a credit count out of range
  // leaves the credit table alone.
  p16(M::UNITS_PER_COIN, 0);
  p16(M::UNITS_SPEND, 1);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::UNITS_SPEND), 0);
  p8(M::CREDIT_COUNT, 33);
  p16(M::UNITS_SPEND, 1);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::UNITS_SPEND), 1);
}

TEST_F(SoundRoutines, CoinMechanismsAndMeters) {
  run(sp_at::MAILBOX_TABLES);
  // Mechanism 0 on bit 0: closed 3 samples, then open; mechanism 1 on bit 1:
  // closed 0x50 samples (too long for it).
  std::vector<u8> samples;
  for (int n = 0; n < 3; ++n) samples.push_back(0x01);
  for (int n = 0; n < 6; ++n) samples.push_back(0x00);
  for (int n = 0; n < 0x50 && samples.size() < 63; ++n) samples.push_back(0x02);  // 63: a full ring reads empty
  u32 at = M::RING;
  for (u8 s : samples) {
    p8(at, s);
    at = at + 1 == M::RING_END ? u32(M::RING) : at + 1;
  }
  run(sp_at::COIN_MECHS, at);
  EXPECT_EQ(m16(M::MECH), 1);
  EXPECT_EQ(m16(M::MECH + 8), 0);
  EXPECT_EQ(m32(M::RING_READ), at);
  // Meter 0 (port B bit 2 in the test ROM) pulses: on for 6 calls, off for 6.
  std::string seen;
  seen += (h8b::sub_pb >> 2) & 1 ? '1' : '0';
  for (int n = 0; n < 13; ++n) {
    run(sp_at::COIN_MECHS, at);
    seen += (h8b::sub_pb >> 2) & 1 ? '1' : '0';
  }
  EXPECT_EQ(seen, "11111100000000");
}

// Request frames on the wire: escapes of data and sum, the reset frame.
TEST_F(SoundRoutines, FramesOnTheWire) {
  run(sp_at::JVS_SETUP);
  g_interrupts = true;
  struct row {
    std::vector<u8> frame;  // address, length, data
    std::vector<u8> wire;
  } rows[] = {
      {{0x01, 0x02, 0x11}, {0xE0, 0x01, 0x02, 0x11, 0x14}},
      {{0x01, 0x03, 0xE0, 0x01}, {0xE0, 0x01, 0x03, 0xD0, 0xDF, 0x01, 0xE5}},
      {{0x01, 0x02, 0xCD}, {0xE0, 0x01, 0x02, 0xCD, 0xD0, 0xCF}},
      {{0x01, 0x02, 0xD0}, {0xE0, 0x01, 0x02, 0xD0, 0xCF, 0xD3}},
  };
  for (const auto& r : rows) {
    sent0.clear();
    for (u32 i = 0; i < r.frame.size(); ++i) p8(M::TX + 1 + i, r.frame[i]);
    run(sp_at::SEND_SYNC);
    run(sp_at::SEND_FRAME);
    run_ms(1);
    EXPECT_EQ(sent0, r.wire);
    EXPECT_EQ(h8b::sub_pb & 1, 0) << "line driver released";
    EXPECT_EQ(h8b::subp.sci[0].scr & (SCR_TIE | SCR_TEIE), 0);
  }
  sent0.clear();
  run(sp_at::RESET_FRAME);
  run_ms(1);
  EXPECT_EQ(sent0, (std::vector<u8>{0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}));
  EXPECT_EQ(h8b::sub_pb & 1, 1) << "the reset frame leaves the line driver on";
}

// Replies arriving on channel 0: a frame for the master, one for another
// address, one with a wrong sum, escapes.
TEST_F(SoundRoutines, ReceivedFrames) {
  run(sp_at::JVS_SETUP);
  g_interrupts = true;
  run_ms(1);
  auto arrive = [&](const std::vector<u8>& bytes) {
    p8(M::REPLY_READY, 0);
    s64 t = h8b::sub.states + 10;
    for (u8 b : bytes) h8p_sci_receive(&h8b::subp, 0, b, t += 1470);
    run_ms(2);
  };
  arrive({0xE0, 0x01, 0x03, 0x01, 0x01, 0x06});
  EXPECT_EQ(m8(M::REPLY_READY), 0);
  EXPECT_EQ(m8(M::OTHER_FRAMES), 1) << "a frame for node 1 is not for the master";
  arrive({0xE0, 0x00, 0x06, 0x01, 0x01, 0xDF, 0xD0, 0xDF, 0xD0, 0xCF, 0x97});
  EXPECT_EQ(m8(M::REPLY_READY), 1);
  EXPECT_EQ(m8(M::RX + 5), 0xDF);
  EXPECT_EQ(m8(M::RX + 6), 0xE0);
  EXPECT_EQ(m8(M::RX + 7), 0xD0);
  run(sp_at::CHECK_REPLY);
  EXPECT_EQ(m8(M::REPLY_READY), 1) << "sum right";
  arrive({0xE0, 0x00, 0x03, 0x01, 0x01, 0x07});
  run(sp_at::CHECK_REPLY);
  EXPECT_EQ(m8(M::REPLY_READY), 0);
  EXPECT_EQ(m8(M::BAD_SUMS), 1);
  arrive({0xE0, 0x00, 0x00});
  EXPECT_EQ(m8(M::OTHER_FRAMES), 2) << "length 0";
  EXPECT_EQ(m16(M::FRAMES), 2);
  // A sync byte in the middle of a frame restarts it.
  arrive({0xE0, 0x00, 0x05, 0x01, 0xE0, 0x00, 0x03, 0x01, 0x01, 0x05});
  EXPECT_EQ(m8(M::REPLY_READY), 1);
  EXPECT_EQ(m8(M::RX + 2), 3);
}

// Without a node on the bus every attempt of the bus start fails in the
// address assignment; after 16 the blocks are cleared.
TEST_F(SoundRoutines, BusStartWithoutNodes) {
  sub_routine(sp_at::RESET_DELAY, no_delay);
  run(sp_at::ITU_SETUP);  // the reply waits time out on channel 3
  run(sp_at::JVS_SETUP);
  run(sp_at::IDENTITY);
  g_interrupts = true;
  run(sp_at::BUS_START);
  EXPECT_EQ(m16(M::BUS_PROGRESS), 0x3610);
  EXPECT_EQ(m16(M::BUS_ATTEMPTS), 16);
  EXPECT_EQ(m32(M::BUS_ERROR), 0x00310000u);
  EXPECT_EQ(m16(M::NODES), 0);
  EXPECT_EQ(m16(M::NODE_INFO), 0);
  EXPECT_EQ(m8(blk(1) + nb::PRESENT), 0);
  EXPECT_EQ(vdl_h8_untranslated, 0u);
}

}  // namespace
