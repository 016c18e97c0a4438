// Single routines of the sound CPU's system side, called from a test driver
// in place of the reset: switch and timer records, the board switches, the
// input map, credits and coin decrements, the coin mechanisms, and the JVS
// link's frames on the wire (escapes, the reset frame, replies for another
// address, a bus start without a node), and the volume trims against the
// A/D readings.
#include <array>
#include <cstring>
#include <functional>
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
s64 g_done_at;  // the sound CPU's clock when the last job returned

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
      g_done_at = h8b::sub.states;
      ++g_done;
    }
    co_await idle(kDriver + 0x20, 4);
  }
}

// A node on the line played by the test: it reads the master's frames and
// answers each with what `g_answer` gives (status and reports; nothing: the
// frame is lost).
using request = std::vector<u8>;  // address, length, data (no sum)
std::vector<request> g_requests;
std::function<std::vector<u8>(const request&)> g_answer;
std::vector<u8> g_frame;
bool g_in_frame, g_escape;
std::vector<u8> g_reply_wire;  // the next reply, escaped, waiting to be put on the line
s64 g_reply_at;

// A frame to the master as it goes on the wire.
std::vector<u8> to_wire(const std::vector<u8>& payload) {
  std::vector<u8> body = {0x00, u8(payload.size() + 1)};
  body.insert(body.end(), payload.begin(), payload.end());
  u8 sum = 0;
  for (u8 b : body) sum = u8(sum + b);
  body.push_back(sum);
  std::vector<u8> wire = {0xE0};
  for (u8 b : body) {
    if (b == 0xE0 || b == 0xD0) {
      wire.push_back(0xD0);
      wire.push_back(u8(b - 1));
    } else {
      wire.push_back(b);
    }
  }
  return wire;
}

void node_byte(u8 b, s64 time) {
  if (b == 0xE0) {
    g_frame.clear();
    g_in_frame = true;
    g_escape = false;
    return;
  }
  if (!g_in_frame) return;
  if (b == 0xD0) {
    g_escape = true;
    return;
  }
  if (g_escape) b = u8(b + 1);
  g_escape = false;
  g_frame.push_back(b);
  if (g_frame.size() < 2 || g_frame.size() != size_t(g_frame[1]) + 2) return;
  g_in_frame = false;
  const request req(g_frame.begin(), g_frame.end() - 1);
  g_requests.push_back(req);
  if (!g_answer) return;
  const std::vector<u8> payload = g_answer(req);
  if (payload.empty()) return;
  g_reply_wire = to_wire(payload);
  g_reply_at = time + 2000;
}

// Puts a waiting reply on the line (between slices of the run).
void feed_reply() {
  if (g_reply_wire.empty()) return;
  s64 t = g_reply_at > h8b::sub.states ? g_reply_at : h8b::sub.states + 10;
  for (u8 b : g_reply_wire) h8p_sci_receive(&h8b::subp, 0, b, t += 1470);
  g_reply_wire.clear();
}

std::vector<u8> sent0;  // bytes the sound CPU sends on channel 0
void capture_tx(void*, int channel, u8 byte, s64 time) {
  if (channel == 0) {
    sent0.push_back(byte);
    node_byte(byte, time);
  }
  h8b::sub_sci_tx(nullptr, channel, byte, time);
}

h8r::task no_delay(u32) { co_return h8r::rts(); }

// Port A's data (bit 2) and clock (bit 3) pins after each write to it.
std::vector<u8> g_port_a;
void capture_port(void* user, int port, u8 pins, u8 mask) {
  if (port == 10) g_port_a.push_back(pins & 0x0C);
  h8b::sub_port_out(user, port, pins, mask);
}

u8 g_port7;  // the pins of port 7 where a test sets them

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
    g_requests.clear();
    g_answer = nullptr;
    g_in_frame = false;
    g_reply_wire.clear();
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
    ASSERT_TRUE(run_until(
        [&] {
          feed_reply();
          return g_done != done;
        },
        5000))
        << std::hex << at;
  }
  // The JVS channel and the reply time-outs set up, interrupts on.
  void line_up() {
    run(sp_at::ITU_SETUP);
    run(sp_at::JVS_SETUP);
    g_interrupts = true;
    run_ms(1);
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
  // The delay, the fast start and the two masks are the main CPU's words:
  // from 4 at every second count, from 11 (the fast mask from there on) at
  // every count.
  p16(M::REPEAT_DELAY, 4);
  p16(M::REPEAT_FAST, 11);
  p16(M::REPEAT_MASK, 1);
  p16(M::REPEAT_MASK_FAST, 0);
  step(0);
  repeats.clear();
  for (int n = 0; n <= 14; ++n) {
    step(0x8001);
    if (m16(rec + 4)) repeats.push_back(m16(rec + 0xC));
  }
  EXPECT_EQ(repeats, (std::vector<int>{4, 6, 8, 10, 11, 12, 13, 14}));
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
  // Port 7's pins 7 and 6, low when closed, give bits 6 and 5 of the word.
  const auto pins = h8b::subp.port_in;
  h8b::subp.port_in = [](void* user, int port) { return port == 7 ? g_port7 : h8b::sub_port_in(user, port); };
  for (const auto& [p7, test] : {std::pair<u8, u16>{0x7F, 0x0040}, {0xBF, 0x0020}, {0xFF, 0x0000}}) {
    g_port7 = p7;
    run(sp_at::INPUT_SCAN);
    EXPECT_EQ(m16(blk(0) + nb::TEST), test) << std::hex << int(p7);
  }
  h8b::subp.port_in = pins;
  EXPECT_EQ(m8(blk(0) + nb::PRESENT), 1);
  EXPECT_EQ(m8(blk(5) + nb::ADDR), 5);
  EXPECT_EQ(m32(blk(5) + nb::POLL), sp_at::POLL_NONE);
  // Coin mechanism 2's new coins go to block 0's first timer count, which
  // never goes below 0.
  p16(M::MECH + 0x10, 0);
  p16(M::MECH2_LAST, 0);
  p16(blk(0) + nb::TIMERS, 0);
  const struct {
    u16 count, timer;
  } coins[] = {{3, 3}, {1, 1}, {0, 0}, {0xFFFF, 0}, {2, 3}};  // 0 reached exactly; -1 refused
  for (const auto& c : coins) {
    p16(M::MECH + 0x10, c.count);
    run(sp_at::INPUT_SCAN);
    EXPECT_EQ(m16(blk(0) + nb::TIMERS), c.timer) << c.count;
    EXPECT_EQ(m16(M::MECH2_LAST), c.count);
  }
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
  // Mapped words are published; the switch word is also ORed into its
  // collector; the test word of present blocks only; rotary copied while
  // the mode word is 0, which the publication then sets.
  p16(blk(2) + 0x50, 0x1234);
  p16(M::PUB_SWITCH_OR + 4, 0x0001);
  p16(blk(1) + 0x9E, 0x0321);
  p16(blk(4) + 0xBC, 0x0111);
  p16(blk(4) + 0xBE, 0x0222);
  p8(blk(3) + nb::PRESENT, 1);
  p16(blk(3) + nb::TEST, 0x8040);
  p8(blk(6) + nb::PRESENT, 0);
  p16(blk(6) + nb::TEST, 0x7777);
  p16(M::PUB_TEST + 12, 0x5555);
  p16(M::ROTARY_MODE, 0);
  run(sp_at::COPY_INPUTS);
  EXPECT_EQ(m16(M::PUB_SWITCH + 4), 0x1234);
  EXPECT_EQ(m16(M::PUB_SWITCH_OR + 4), 0x1235);
  EXPECT_EQ(m16(M::PUB_ANALOG), 0x0321);
  EXPECT_EQ(m16(M::PUB_SCREEN + 12), 0x0111);
  EXPECT_EQ(m16(M::PUB_SCREEN + 14), 0x0222);
  EXPECT_EQ(m16(M::PUB_TEST + 6), 0x8040);
  EXPECT_EQ(m16(M::PUB_TEST + 12), 0x5555) << "block 6 is not present";
  EXPECT_EQ(m16(M::PUB_ROTARY), 7) << "copied";
  EXPECT_EQ(m16(M::ROTARY_MODE), 1);
}

// The output hold counts down only when armed with 0x3E, and at 0 clears
// the sixteen output words.
TEST_F(SoundRoutines, OutputHold) {
  const struct {
    u16 hold, after;
    bool cleared;
  } rows[] = {{0x3D05, 0x3D05, false}, {0x3E02, 0x3E01, false}, {0x3E00, 0x3E00, true}};
  for (const auto& r : rows) {
    for (u32 i = 0; i < 8; ++i) {
      p16(M::OUTPUT_VALUES + 2 * i, 0x1111);         // 0x083450-0x08345E
      p16(M::OUTPUT_VALUES + 0x20 + 2 * i, 0x1111);  // 0x083470-0x08347E
    }
    p16(M::OUTPUT_VALUES + 0x10, 0x0102);  // a map word between them stays
    p16(M::OUT_HOLD, r.hold);
    run(sp_at::OUTPUT_HOLD);
    EXPECT_EQ(m16(M::OUT_HOLD), r.after) << std::hex << r.hold;
    EXPECT_EQ(m16(M::OUTPUT_VALUES), r.cleared ? 0 : 0x1111) << std::hex << r.hold;
    EXPECT_EQ(m16(M::OUTPUT_VALUES + 0x2E), r.cleared ? 0 : 0x1111) << std::hex << r.hold;
    EXPECT_EQ(m16(M::OUTPUT_VALUES + 0x10), 0x0102);
  }
}

// Spends at the edges of the units available, a spend smaller than one
// coin, the units never negative, and timer count decrements.
TEST_F(SoundRoutines, CreditAndTimerEdges) {
  run(sp_at::MAILBOX_TABLES);  // map word 0x0000: block 0's first switch and timer records
  p16(M::MAP_COIN, 0x0100);
  p16(M::MAP_REQUEST, SP_REQUEST);
  run(sp_at::MAP_REQUEST);
  p8(M::CREDIT_COUNT, 1);
  p16(M::UNITS_PER_COIN, 3);
  p16(blk(1) + nb::COINS, 1);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 3);
  // More than available: dropped.
  p16(M::UNITS_SPEND, 4);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::UNITS_SPEND), 0);
  EXPECT_EQ(m16(M::COIN_DEC), 0);
  // Less than a coin: kept as the remainder, no coin taken.
  p16(M::UNITS_SPEND, 1);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::UNITS_SPEND), 0);
  EXPECT_EQ(m16(M::UNITS_REMAINDER), 1);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 1);
  EXPECT_EQ(m16(M::COIN_DEC), 0);
  EXPECT_EQ(m8(M::SPEND_PROGRESS), 0);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 2) << "3 x 1 coin - 1 spent";
  // Exactly what is available: 2 + the remainder 1 take the coin.
  p16(M::UNITS_SPEND, 2);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::COIN_DEC), 1);
  EXPECT_EQ(m16(M::UNITS_REMAINDER), 0);
  EXPECT_EQ(m8(M::SPEND_PROGRESS), 1);
  p16(blk(1) + nb::COIN_DEC, 0);
  p16(blk(1) + nb::COINS, 0);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 0);
  EXPECT_EQ(m16(M::UNITS_SPEND), 0);
  EXPECT_EQ(m8(M::SPEND_PROGRESS), 0);
  // Units below 0 (here 0 x 3 - 1) give 0 and drop the remainder.
  p16(M::UNITS_REMAINDER, 1);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 0);
  EXPECT_EQ(m16(M::UNITS_REMAINDER), 0);

  // Entries past the count are left alone; 32 entries are all used.
  p16(M::UNITS_PER_COIN + 2, 1);
  p16(M::PUB_COIN + 2, 5);
  p16(M::UNITS_PER_COIN + 62, 1);
  p16(M::PUB_COIN + 62, 6);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE + 2), 0);
  p8(M::CREDIT_COUNT, 32);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE + 62), 6);
  p8(M::CREDIT_COUNT, 1);
  // Units of exactly 0 keep the remainder.
  p16(blk(1) + nb::COINS, 1);
  p16(M::UNITS_REMAINDER, 3);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::UNITS_AVAILABLE), 0);
  EXPECT_EQ(m16(M::UNITS_REMAINDER), 3);

  // Timer counts: a request up to the count is taken off it.
  const u32 timer = blk(0) + nb::TIMERS;
  const struct { u16 count, request, after, left; } timers[] = {{5, 6, 5, 6}, {5, 5, 0, 0}, {5, 4, 1, 0}, {5, 0, 5, 0}};
  for (const auto& t : timers) {
    p16(timer, t.count);
    p16(M::TIMER_DEC, t.request);
    run(sp_at::CREDITS_SECOND);
    EXPECT_EQ(m16(timer), t.after) << t.request;
    EXPECT_EQ(m16(M::PUB_TIMER), t.after) << t.request;
    EXPECT_EQ(m16(M::TIMER_DEC), t.left) << t.request;
  }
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
  // A spend of 4 units at 3 a coin takes 1 coin; the 1 unit over is kept
  // as the remainder for the next spend.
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
  // One equal to the count (all 4 coins left) is handed on.
  p16(M::COIN_DEC, 4);
  run(sp_at::CREDITS_FIRST);
  EXPECT_EQ(m16(M::COIN_DEC), 4);
  EXPECT_EQ(m16(blk(1) + nb::COIN_DEC), 4);
  EXPECT_EQ(m8(M::COIN_PROGRESS), 1);
  p16(blk(1) + nb::COIN_DEC, 0);
  p16(blk(1) + nb::COINS, 0);
  run(sp_at::CREDITS_SECOND);
  EXPECT_EQ(m16(M::COIN_DEC), 0);
  EXPECT_EQ(m8(M::COIN_PROGRESS), 0);
  EXPECT_EQ(m16(M::PUB_COIN), 0);
  p16(blk(1) + nb::COINS, 4);
  run(sp_at::CREDITS_SECOND);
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

// Each meter owing pulses gives them one after the other, 6 calls on and 7
// off, on its own port B bit: bits 2 and 3 in the test ROM (0x148E), bits 6
// and 7 (0x148C) while 0x08300C is not 0 (port B's data register then, as
// pins 6 and 7 are inputs on this board).
TEST_F(SoundRoutines, CoinMetersPulseInTurnOnTheirOwnBits) {
  run(sp_at::MAILBOX_TABLES);
  p8(M::MECH + 4, 2);      // mechanism 0 owes two pulses
  p8(M::MECH + 8 + 4, 1);  // mechanism 1 one
  std::string m0, m1;
  for (int n = 0; n < 30; ++n) {
    run(sp_at::COIN_METERS);
    m0 += (h8b::sub_pb >> 2) & 1 ? '1' : '0';
    m1 += (h8b::sub_pb >> 3) & 1 ? '1' : '0';
  }
  EXPECT_EQ(m0,
            "111111"
            "0000000"
            "111111"
            "0000000"
            "0000");
  EXPECT_EQ(m1,
            "111111"
            "0000000"
            "0000000"
            "0000000"
            "000");
  EXPECT_EQ(m8(M::MECH + 4), 0);
  p16(M::METER_SELECT, 1);
  p8(M::MECH + 4, 1);
  std::string alt, normal;
  for (int n = 0; n < 8; ++n) {
    run(sp_at::COIN_METERS);
    alt += (h8b::subp.dr[11] >> 6) & 1 ? '1' : '0';  // pin 6 is an input here: the data register
    normal += (h8b::sub_pb >> 2) & 1 ? '1' : '0';
  }
  EXPECT_EQ(alt, "11111100");
  EXPECT_EQ(normal, "00000000");
}

// The vendor transfer's selector: 0xFFFD starts (the result word cleared,
// the start bytes made, the sequence counted), 0xFFFE aborts, 0xFFFF
// finishes, any other value is a block number (sub-block 0, the sequence
// counted); each enters its state with the pass count at 0.
TEST_F(SoundRoutines, VendorSelectorChoosesTheTransferState) {
  struct Case {
    u16 select;
    u32 state;
    u8 sequence_step;
  } cases[] = {
      {0xFFFD, sp_at::VT_START, 1}, {0xFFFE, sp_at::VT_ABORT, 0}, {0xFFFF, sp_at::VT_FINISH, 0},
      {0xFFFC, sp_at::VT_BLOCK, 1}, {0x0012, sp_at::VT_BLOCK, 1},
  };
  for (const Case& c : cases) {
    p16(M::VENDOR_SELECT, c.select);
    p16(M::VENDOR_RESULT, 0x8688);
    p8(M::VT_SEQUENCE, 0x41);
    p8(M::VT_INDEX, 3);
    p16(M::STATE_PASSES, 9);
    run(sp_at::VT_DISPATCH);
    EXPECT_EQ(m32(M::BUS_STATE), c.state) << std::hex << c.select;
    EXPECT_EQ(m8(M::VT_SEQUENCE), 0x41 + c.sequence_step) << std::hex << c.select;
    EXPECT_EQ(m16(M::STATE_PASSES), 0) << std::hex << c.select;
    EXPECT_EQ(m16(M::VENDOR_RESULT), c.select == 0xFFFD ? 0 : 0x8688) << std::hex << c.select;
    EXPECT_EQ(m8(M::VT_INDEX), c.state == sp_at::VT_BLOCK ? 0 : 3) << std::hex << c.select;
  }
}

// The frame tick's wait, counted and returned from at once.
int g_tick_waits;
h8r::task counted_tick_wait(u32) {
  ++g_tick_waits;
  co_return h8r::rts();
}

// The vendor transfer's state steps over four nodes: addresses 1, 2 and 0x1F
// take part (block +0x17 = 1, the last in the last block), address 3 is
// present with +0x17 = 2 and address 4 takes part but is absent; neither of
// those two gets a frame. Each node answers status 1, its report and the byte
// after it; the step's outcome follows from all three answers.
TEST_F(SoundRoutines, VendorStatesStepByEveryTakingNodesAnswer) {
  line_up();
  sub_routine(sp_at::TICK_WAIT, counted_tick_wait);
  const struct {
    u32 k;
    u8 present, xfer;
  } nodes[] = {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {4, 0, 1}, {31, 1, 1}};
  for (const auto& n : nodes) {
    p8(blk(n.k) + nb::PRESENT, n.present);
    p8(blk(n.k) + nb::ADDR, u8(n.k));
    p8(blk(n.k) + nb::VENDOR_XFER, n.xfer);
  }
  constexpr u16 kReq = 0x3163;
  struct Case {
    const char* what;
    u32 state;
    u8 index;
    u16 passes;
    u8 after[3];  // addresses 1, 2, 0x1F
    u8 report2;   // address 2's report
    u32 next;
    u8 sequence, next_index;
    u16 next_passes, request, refused, result;
  } cases[] = {
      // A block's sub-block: low nibble 1 accepts (other bits aside), top two
      // bits both set refuses, anything else repeats.
      {"block accepted", sp_at::VT_BLOCK, 2, 9, {0x01, 0x41, 0x81}, 1, sp_at::VT_BLOCK, 0x42, 3, 10, kReq, 0, 0x1234},
      {"fourth sub-block",
       sp_at::VT_BLOCK,
       3,
       9,
       {0x01, 0x01, 0x11},
       1,
       sp_at::VT_FINISH_BLOCK,
       0x42,
       4,
       0,
       kReq,
       0,
       0x1234},
      {"block: low nibble 2",
       sp_at::VT_BLOCK,
       2,
       9,
       {0x01, 0x02, 0x01},
       1,
       sp_at::VT_BLOCK,
       0x41,
       2,
       10,
       kReq,
       0,
       0x1234},
      {"block: low nibble 0",
       sp_at::VT_BLOCK,
       2,
       9,
       {0x01, 0x01, 0x10},
       1,
       sp_at::VT_BLOCK,
       0x41,
       2,
       10,
       kReq,
       0,
       0x1234},
      {"block: report 2", sp_at::VT_BLOCK, 2, 9, {0x01, 0x01, 0x01}, 2, sp_at::VT_BLOCK, 0x41, 2, 10, kReq, 0, 0x1234},
      {"block refused", sp_at::VT_BLOCK, 2, 9, {0x01, 0xC1, 0x01}, 1, sp_at::VT_ABORT, 0x41, 2, 0, 0, kReq, 0x1234},
      {"refused, then a repeat",
       sp_at::VT_BLOCK,
       2,
       9,
       {0xC0, 0x02, 0x01},
       1,
       sp_at::VT_ABORT,
       0x41,
       2,
       0,
       0,
       kReq,
       0x1234},
      {"refused, then a bad report",
       sp_at::VT_BLOCK,
       2,
       9,
       {0xC0, 0x01, 0x01},
       2,
       sp_at::VT_ABORT,
       0x41,
       2,
       0,
       0,
       kReq,
       0x1234},
      {"a repeat, then refused by the last",
       sp_at::VT_BLOCK,
       2,
       9,
       {0x02, 0x01, 0xC1},
       1,
       sp_at::VT_ABORT,
       0x41,
       2,
       0,
       0,
       kReq,
       0x1234},
      {"block: one top bit",
       sp_at::VT_BLOCK,
       2,
       9,
       {0x81, 0x41, 0x01},
       1,
       sp_at::VT_BLOCK,
       0x42,
       3,
       10,
       kReq,
       0,
       0x1234},
      // The finish of a block.
      {"finish accepted",
       sp_at::VT_FINISH_BLOCK,
       4,
       9,
       {0x01, 0x21, 0x01},
       1,
       sp_at::VT_IDLE,
       0x41,
       4,
       0,
       0,
       0,
       0x1234},
      {"finish repeated",
       sp_at::VT_FINISH_BLOCK,
       4,
       9,
       {0x01, 0x03, 0x01},
       1,
       sp_at::VT_FINISH_BLOCK,
       0x41,
       4,
       10,
       kReq,
       0,
       0x1234},
      {"finish refused",
       sp_at::VT_FINISH_BLOCK,
       4,
       9,
       {0x01, 0x01, 0xC2},
       1,
       sp_at::VT_ABORT,
       0x41,
       4,
       0,
       0,
       kReq,
       0x1234},
      // The start: a non-zero byte accepts (0xC0 too: no refusal here), 2
      // marks the result; a 0 repeats, up to 128 passes.
      {"start accepted", sp_at::VT_START, 0, 9, {0x01, 0x02, 0xC0}, 1, sp_at::POLLING, 0x41, 0, 0, 0, 0, 0x8688},
      {"start: a 0", sp_at::VT_START, 0, 126, {0x03, 0x02, 0x00}, 1, sp_at::VT_START, 0x41, 0, 127, kReq, 0, 0x8688},
      {"start: a 0 at pass 128",
       sp_at::VT_START,
       0,
       127,
       {0x00, 0x01, 0x01},
       1,
       sp_at::POLLING,
       0x41,
       0,
       0,
       0,
       0,
       0x1234},
      // The abort: up to 128 passes.
      {"abort: report 2",
       sp_at::VT_ABORT,
       0,
       126,
       {0x01, 0x01, 0x01},
       2,
       sp_at::VT_ABORT,
       0x41,
       0,
       127,
       kReq,
       0,
       0x1234},
      {"abort: report 2 at pass 128",
       sp_at::VT_ABORT,
       0,
       127,
       {0x01, 0x01, 0x01},
       2,
       sp_at::POLLING,
       0x41,
       0,
       0,
       0,
       0,
       0x1234},
      {"abort accepted", sp_at::VT_ABORT, 0, 9, {0x00, 0xC0, 0x05}, 1, sp_at::POLLING, 0x41, 0, 0, 0, 0, 0x1234},
  };
  for (const Case& c : cases) {
    g_answer = [&c](const request& r) {
      const u8 at = r[0] == 1 ? 0 : r[0] == 2 ? 1 : 2;
      return std::vector<u8>{0x01, r[0] == 2 ? c.report2 : u8(0x01), c.after[at]};
    };
    g_requests.clear();
    p32(M::BUS_STATE, c.state);
    p8(M::VT_SEQUENCE, 0x41);
    p8(M::VT_INDEX, c.index);
    p16(M::STATE_PASSES, c.passes);
    p16(M::VENDOR_REQUEST, kReq);
    p16(M::VENDOR_REFUSED, 0);
    p16(M::VENDOR_RESULT, 0x1234);
    g_tick_waits = 0;
    run(c.state);
    EXPECT_EQ(g_tick_waits, 2) << c.what << ": the step ends with two tick waits";
    std::vector<u8> asked;
    for (const request& r : g_requests) asked.push_back(r[0]);
    EXPECT_EQ(asked, (std::vector<u8>{1, 2, 0x1F})) << c.what;
    EXPECT_EQ(m32(M::BUS_STATE), c.next) << c.what;
    EXPECT_EQ(m8(M::VT_SEQUENCE), c.sequence) << c.what;
    EXPECT_EQ(m8(M::VT_INDEX), c.next_index) << c.what;
    EXPECT_EQ(m16(M::STATE_PASSES), c.next_passes) << c.what;
    EXPECT_EQ(m16(M::VENDOR_REQUEST), c.request) << c.what;
    EXPECT_EQ(m16(M::VENDOR_REFUSED), c.refused) << c.what;
    EXPECT_EQ(m16(M::VENDOR_RESULT), c.result) << c.what;
  }
  g_answer = nullptr;
}

// Pass limits of two states. The main-board identification repeats while
// a node answers with status 2, up to its 16th pass (the count is raised
// before the check); a pass where every node answers 1 ends it at once.
// The idle state of the vendor transfer falls back to polling on its 256th
// pass without a request.
TEST_F(SoundRoutines, BoardIdAndVendorIdleEndAfterTheirPasses) {
  line_up();
  sub_routine(sp_at::TICK_WAIT, no_delay);
  p8(blk(1) + nb::PRESENT, 1);
  p8(blk(1) + nb::ADDR, 1);
  constexpr u16 kReq = 0x3163;
  const struct {
    u32 state;
    u16 passes;
    u8 status;  // the node's answer
    u32 next;
    u16 request;
  } rows[] = {
      {sp_at::BOARD_ID_STATE, 0, 2, sp_at::BOARD_ID_STATE, kReq},
      {sp_at::BOARD_ID_STATE, 14, 2, sp_at::BOARD_ID_STATE, kReq},
      {sp_at::BOARD_ID_STATE, 15, 2, sp_at::POLLING, 0},
      {sp_at::BOARD_ID_STATE, 0, 1, sp_at::POLLING, 0},
      {sp_at::VT_IDLE, 254, 1, sp_at::VT_IDLE, 0},
      {sp_at::VT_IDLE, 255, 1, sp_at::POLLING, 0},
  };
  for (const auto& r : rows) {
    g_answer = [&r](const request&) { return std::vector<u8>{r.status, 0x01}; };
    p32(M::BUS_STATE, r.state);
    p16(M::STATE_PASSES, r.passes);
    p16(M::BOARD_ID_REQUEST, r.state == sp_at::BOARD_ID_STATE ? kReq : 0);
    p16(M::VENDOR_REQUEST, 0);
    run(r.state);
    EXPECT_EQ(m32(M::BUS_STATE), r.next) << std::hex << r.state << " after " << std::dec << r.passes;
    EXPECT_EQ(m16(M::STATE_PASSES), u16(r.passes + 1)) << std::hex << r.state;
    EXPECT_EQ(m16(M::BOARD_ID_REQUEST), r.request) << std::hex << r.state << " after " << std::dec << r.passes;
  }
  g_answer = nullptr;
}

// The raw frame test's time word (written by the main CPU while the test
// waits; here when the node takes the frame): below 0x918 with a reply the
// result shows ITU channel 0's count (0xBB18 up, its reload); from 0x918 on,
// or without a reply, the late bit and the time word itself.
TEST_F(SoundRoutines, RawFrameTestLateFrom0x918) {
  line_up();
  const struct {
    u16 since;
    bool answer;
    bool late;
  } rows[] = {{0x0917, true, false}, {0x0918, true, true}, {0x0001, false, true}};
  for (const auto& r : rows) {
    const std::vector<u8> frame = {0x01, 0x02, 0x11};
    for (u32 i = 0; i < frame.size(); ++i) p8(M::TX + 1 + i, frame[i]);
    g_answer = [&r](const request&) {
      p16(M::RAW_SINCE, r.since);
      return r.answer ? std::vector<u8>{0x01, 0x01} : std::vector<u8>{};
    };
    p16(M::RAW_STATUS, 0);
    p16(M::RAW_TIME, 0);
    run(sp_at::RAW_TEST);
    EXPECT_EQ(m16(M::RAW_STATUS) & 0x4000, r.late ? 0x4000 : 0) << std::hex << r.since;
    if (r.late) {
      EXPECT_EQ(m16(M::RAW_TIME), r.since);
    } else {
      EXPECT_GE(m16(M::RAW_TIME), 0xBB18) << std::hex << r.since;
    }
  }
  g_answer = nullptr;
}

// The supervision's check: a node with status 3 and fewer than 0x40 failed
// polls keeps the bus (node 31 counts too); 0x40 failed polls, or status 4,
// does not, and the bus is cleared for a restart.
TEST_F(SoundRoutines, SupervisionKeepsABusWithANodeBelow0x40FailedPolls) {
  line_up();
  const struct {
    u32 node;
    u16 status, failed;
    bool kept;
  } rows[] = {{1, 3, 0x003F, true},   {1, 3, 0x0040, false}, {31, 3, 0x003F, true},
              {31, 3, 0x0040, false}, {1, 4, 0x0000, false}, {1, 2, 0x0000, false}};
  for (const auto& r : rows) {
    run(sp_at::INFO_CLEAR);
    p16(inf(r.node) + ni::STATUS, r.status);
    p16(inf(r.node) + ni::FAILED, r.failed);
    p8(M::SUPERVISION, 0);
    p16(M::NODES, 1);
    p16(M::BUS_PROGRESS, 0x3501);
    run(sp_at::SUP_CHECK);
    const std::string what = std::to_string(r.node) + " " + std::to_string(r.status) + " " + std::to_string(r.failed);
    EXPECT_EQ(m8(M::SUPERVISION), r.kept ? 0 : 1) << what;
    EXPECT_EQ(m16(M::NODES), r.kept ? 1 : 0) << what;
    EXPECT_EQ(m16(M::BUS_PROGRESS), r.kept ? 0x3501 : 0x38FF) << what;
  }
}

// The start frame's 8 bytes from the main board's text: the two characters
// after the first ';', the first of the field after the second (a space when
// it is empty), the fourth and fifth characters after the third ';' (the
// fifth a space when it is ';'), three spaces; eight spaces without three ';'
// within 100 characters.
TEST_F(SoundRoutines, VendorStartBytesComeFromTheBoardText) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"BOARD;AB12;C;xyz78;rest", "ABC78   "},
      {"B;QR;;abcd;e", "QR d    "},                           // an empty field; the fifth is ';'
      {"A;BC;D", "        "},                                 // two ';' only
      {";;" + std::string(98, 'x') + ";abcdef", "        "},  // the third ';' at 100
  };
  for (const Case& c : cases) {
    for (u32 i = 0; i < 110; ++i) p8(M::BOARD_TEXT + i, i < c.text.size() ? u8(c.text[i]) : 0);
    run(sp_at::VT_BYTES);
    std::string got;
    for (u32 i = 0; i < 8; ++i) got += char(m8(M::VT_BYTES + i));
    EXPECT_EQ(got, c.bytes) << c.text;
  }
  // The third ';' at 99 is within the 100 characters.
  const std::string at99 = ";;" + std::string(97, 'x') + ";abcdef";
  for (u32 i = 0; i < 110; ++i) p8(M::BOARD_TEXT + i, i < at99.size() ? u8(at99[i]) : 0);
  run(sp_at::VT_BYTES);
  EXPECT_EQ(m8(M::VT_BYTES), ';');
  EXPECT_EQ(m8(M::VT_BYTES + 1), 'x');
  EXPECT_EQ(m8(M::VT_BYTES + 2), 'x');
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

// The reply waits count ITU channel 3 (8 states a count; the sound ticks
// stopped here). One wait ends 0x09EC counts after its start unless a byte
// or a sound tick came meanwhile, which starts it once more; the long wait
// takes a first byte within 0x1000 counts and then further bytes within
// 0x5000 counts of each other. Bytes land 48 counts on either side of each
// limit (a pass of the wait's loop and the return take some counts); each
// case gives the wait's end in counts from its start, to within 48.
TEST_F(SoundRoutines, ReplyWaitsEndAtTheirLimits) {
  line_up();
  h8p_write(&h8b::subp, sp_reg::TSTR, u8(h8p_read(&h8b::subp, sp_reg::TSTR) & ~0x03));
  step_ = 100;
  // Starts routine `at`; returns the state at which its time-out count started.
  auto start = [&](u32 at) {
    g_job = at;
    EXPECT_TRUE(run_until([] { return g_job == 0; }, 5));
    run_ticks(2000);
    const u16 c = u16(h8p_read(&h8b::subp, sp_reg::TCNT3) << 8 | h8p_read(&h8b::subp, sp_reg::TCNT3 + 1));
    return h8b::sub.states - 8 * s64(c);
  };
  auto end_in_counts = [&](s64 t0) {
    const int done = g_done;
    EXPECT_TRUE(run_until([&] { return g_done != done; }, 100));
    return (g_done_at - t0) / 8;
  };
  const s64 L = 0x09EC, M = 48;
  struct row {
    const char* what;
    u32 routine;
    std::vector<s64> bytes;  // arrival, counts after the start (each after the one before)
    s64 mark;                // a sound tick's mark, counts after the start (0: none)
    s64 end;                 // the wait's end, counts after the start
  } rows[] = {
      {"nothing comes", sp_at::WAIT_REPLY, {}, 0, L},
      {"a byte before the limit", sp_at::WAIT_REPLY, {L - M}, 0, 2 * L},
      {"a byte after the limit", sp_at::WAIT_REPLY, {L + M}, 0, L},
      {"a byte in the second wait", sp_at::WAIT_REPLY, {L - M, 2 * L - M}, 0, 3 * L},
      {"a tick before the limit", sp_at::WAIT_REPLY, {}, L - M, 2 * L},
      {"three waits", sp_at::WAIT_THREE, {}, 0, 3 * L},
      {"long: nothing", sp_at::WAIT_LONG, {}, 0, 0x1000},
      {"long: first byte before", sp_at::WAIT_LONG, {0x1000 - M}, 0, 0x1000 - M + 0x5000},
      {"long: first byte after", sp_at::WAIT_LONG, {0x1000 + M}, 0, 0x1000},
      {"long: next byte before", sp_at::WAIT_LONG, {0x0800, 0x0800 + 0x5000 - M}, 0, 0x0800 + 0xA000 - M},
      {"long: next byte after", sp_at::WAIT_LONG, {0x0800, 0x0800 + 0x5000 + M}, 0, 0x0800 + 0x5000},
  };
  for (const auto& r : rows) {
    p8(M::REPLY_READY, 0);
    const s64 t0 = start(r.routine);
    for (s64 at : r.bytes) h8p_sci_receive(&h8b::subp, 0, 0x00, t0 + 8 * at);
    if (r.mark != 0) {
      EXPECT_TRUE(run_until([&] { return h8b::sub.states >= t0 + 8 * r.mark; }, 5));
      p8(M::TICK_MARK, 1);
    }
    const s64 end = end_in_counts(t0);
    EXPECT_GE(end, r.end) << r.what;
    EXPECT_LT(end, r.end + M) << r.what;
    run_ms(12);  // late bytes in before the next case
  }
}

// The link's counters step by one in their own width: the byte counters
// at 0xFF wrap to 0 without carrying into the counter beside them, the
// frame count is a word. Two bytes landing at once overrun; a framing error
// is set on the channel here (the line model makes none); either restarts
// the reception (state 3 back to 0) and clears its flag.
TEST_F(SoundRoutines, LinkCountersStepInTheirOwnWidth) {
  line_up();
  auto preset = [&] {
    for (u32 a = M::RX_BYTES; a <= M::FAILED; ++a) p8(a, u8(0xF0 + (a - M::RX_BYTES)));
    p16(M::FRAMES, 0x00FF);
  };
  auto arrive = [&](std::initializer_list<u8> bytes, s64 gap) {
    s64 t = h8b::sub.states + 10;
    for (u8 b : bytes) h8p_sci_receive(&h8b::subp, 0, b, t += gap);
    run_ms(2);
  };
  // One byte outside a frame: only the byte count moves.
  preset();
  p8(M::RX_BYTES, 0xFF);
  arrive({0x00}, 1470);
  EXPECT_EQ(m8(M::RX_BYTES), 0x00);
  EXPECT_EQ(m8(M::FRAMING_ERRORS), 0xF1);
  // An overrun.
  preset();
  p8(M::OVERRUNS, 0xFF);
  p8(M::RX_STATE, 3);
  arrive({0x00, 0x00}, 0);
  EXPECT_EQ(m8(M::OVERRUNS), 0x00);
  EXPECT_EQ(m8(M::FRAMING_ERRORS), 0xF1);
  EXPECT_EQ(m8(M::BAD_SUMS), 0xF3);
  EXPECT_EQ(m8(M::RX_STATE), 0);
  EXPECT_EQ(h8b::subp.sci[0].ssr & (SSR_ORER | SSR_FER), 0);
  // A framing error.
  preset();
  p8(M::FRAMING_ERRORS, 0xFF);
  p8(M::RX_STATE, 3);
  h8b::subp.sci[0].ssr |= SSR_FER;
  run_ms(1);
  EXPECT_EQ(m8(M::FRAMING_ERRORS), 0x00);
  EXPECT_EQ(m8(M::RX_BYTES), 0xF0);
  EXPECT_EQ(m8(M::OVERRUNS), 0xF2);
  EXPECT_EQ(m8(M::RX_STATE), 0);
  EXPECT_EQ(h8b::subp.sci[0].ssr & (SSR_ORER | SSR_FER), 0);
  // A frame for node 1, then a good frame for the master with a wrong sum.
  preset();
  p8(M::OTHER_FRAMES, 0xFF);
  arrive({0xE0, 0x01, 0x03, 0x01, 0x01, 0x06}, 1470);
  EXPECT_EQ(m8(M::OTHER_FRAMES), 0x00);
  EXPECT_EQ(m8(M::FAILED), 0xF5);
  EXPECT_EQ(m8(M::BAD_SUMS), 0xF3);
  p8(M::BAD_SUMS, 0xFF);
  p8(M::REPLY_READY, 0);
  arrive({0xE0, 0x00, 0x03, 0x01, 0x01, 0x07}, 1470);
  EXPECT_EQ(m16(M::FRAMES), 0x0100);
  run(sp_at::CHECK_REPLY);
  EXPECT_EQ(m8(M::BAD_SUMS), 0x00);
  EXPECT_EQ(m8(M::OVERRUNS), 0xF2);
  EXPECT_EQ(m8(M::OTHER_FRAMES), 0x00);
}

// The start-up configuration on port A: a bit is the data pin (bit 2) at a
// rising edge of the clock pin (bit 3). With the clock low before it, a word
// gives the lead-in edge with data 1, five pulses with data 1, two with data
// 0, the low 24 bits from bit 0 up, and a last pulse with data 1; the
// words' bits 24-31 are not sent. The table's zero word ends it: both words of the test ROM
// (0x00123456, 0x00ABCDEF), each after the last pulse of the one before
// (its clock high: no lead-in edge).
TEST_F(SoundRoutines, ConfigurationWordsGoOutBitByBit) {
  h8p_write(&h8b::subp, sp_reg::PADDR, 0x7F);
  h8b::subp.port_out = capture_port;
  auto edges = [] {
    std::vector<int> bits;
    for (size_t i = 1; i < g_port_a.size(); ++i) {
      const u8 was = g_port_a[i - 1], now = g_port_a[i];
      if (!(was & 8) && (now & 8)) bits.push_back((now >> 2) & 1);
    }
    return bits;
  };
  auto stream = [](u32 w, bool lead_in) {
    std::vector<int> bits;
    if (lead_in) bits.push_back(1);
    for (int n = 0; n < 5; ++n) bits.push_back(1);
    bits.push_back(0);
    bits.push_back(0);
    for (int b = 0; b < 24; ++b) bits.push_back((w >> b) & 1);
    bits.push_back(1);
    return bits;
  };
  h8p_write(&h8b::subp, sp_reg::PADR, 0x00);
  g_port_a.assign(1, 0x00);
  run(sp_at::CONFIG_WORD, 0xC531E2D3);
  // 0x31E2D3: bits 0 and 1 set, 2 clear; bit 23 clear, so that the last
  // pulse's own data 1 shows.
  EXPECT_EQ(edges(), stream(0x31E2D3, true));
  EXPECT_EQ(g_port_a.back(), 0x0C) << "data and clock left high";

  h8p_write(&h8b::subp, sp_reg::PADR, 0x00);
  g_port_a.assign(1, 0x00);
  run(sp_at::CONFIG_SEND);
  std::vector<int> want = stream(kConfigWords[0], true);
  const std::vector<int> second = stream(kConfigWords[1], false);
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(edges(), want);
}

// The function list of a node: each descriptor into its input block
// (clamped to what the block holds) and node information record; codes
// above 0x1F and unknown codes are skipped; the list ends at code 0.
TEST_F(SoundRoutines, FeatureListFillsTheBlockAndTheRecord) {
  line_up();
  const std::vector<u8> versions = {0x01, 0x01, 0x13, 0x01, 0x30, 0x01, 0x10, 0x01};
  auto reply_with = [&](std::vector<u8> list) {
    std::vector<u8> r = versions;
    r.insert(r.end(), list.begin(), list.end());
    g_answer = [r](const request&) { return r; };
  };
  reply_with({0x01, 0x03, 0x14, 0x00, 0x02, 0x03, 0x00, 0x00, 0x03, 0x09, 0x00, 0x00, 0x04, 0x05, 0x00,
              0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x0A, 0x0B, 0x05, 0x10, 0x07, 0x00, 0x00, 0x11, 0x08,
              0x00, 0x00, 0x12, 0x41, 0x00, 0x00, 0x13, 0x06, 0x00, 0x00, 0x14, 0x1E, 0x02, 0x00, 0x15,
              0x00, 0x00, 0x00, 0x16, 0x01, 0x01, 0x00, 0x21, 0x01, 0x08, 0x00,  // no function; 0x21 is not 0x01
              0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00});                  // after the end mark: not read
  const u32 b = blk(1), i = inf(1);
  run(sp_at::FEATURES, 0, b);
  EXPECT_EQ(h8b::sub.er[0] & 0xFF, 1u);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0][0], 1) << "to the block's node";
  EXPECT_EQ(m8(b + nb::VERSIONS), 0x13);
  EXPECT_EQ(m8(b + nb::VERSIONS + 1), 0x30);
  EXPECT_EQ(m8(b + nb::VERSIONS + 2), 0x10);
  const struct {
    u32 at;
    u8 v;
  } bytes[] = {{b + nb::PLAYERS, 2},
               {b + nb::SW_BYTES, 3},
               {b + nb::SLOTS, 2},
               {b + nb::ANALOG_CH, 8},
               {b + nb::ROTARY_CH, 4},
               {b + nb::KEYCODE, 1},
               {b + nb::SCREEN_XBITS, 0x0A},
               {b + nb::SCREEN_YBITS, 0x0B},
               {b + nb::SCREEN_CH, 4},
               {b + nb::CARD, 7},
               {b + nb::HOPPER, 8},
               {b + nb::OUT_BYTES, 8},
               {b + nb::AOUT_CH, 4},
               {b + nb::CHAR_W, 0x1E},
               {b + nb::CHAR_H, 2},
               {b + nb::BACKUP, 1},
               {i + ni::ROTARY, 5},
               {i + ni::SCREEN, 5},
               {i + ni::AOUT, 6}};
  for (const auto& x : bytes) EXPECT_EQ(m8(x.at), x.v) << std::hex << x.at;
  EXPECT_EQ(m16(i + ni::SWITCHES), 0x0314) << "players x 256 + switches, as reported";
  EXPECT_EQ(m16(i + ni::COINS), 3);
  EXPECT_EQ(m16(i + ni::ANALOG), 9);
  EXPECT_EQ(m16(i + ni::OUTPUTS), 0x41);
  EXPECT_EQ(m16(i + ni::FEATURES), 0x000E) << "keycode, backup, character output";

  // Bytes per player and output bytes round up to whole bytes.
  const struct {
    u8 code, p1, p2;
    u32 at;
    u8 v;
  } rounding[] = {{0x01, 1, 8, nb::SW_BYTES, 1},  {0x01, 1, 9, nb::SW_BYTES, 2},   {0x01, 1, 32, nb::SW_BYTES, 4},
                  {0x01, 1, 33, nb::SW_BYTES, 4}, {0x12, 56, 0, nb::OUT_BYTES, 7}, {0x12, 57, 0, nb::OUT_BYTES, 8}};
  for (const auto& r : rounding) {
    reply_with({r.code, r.p1, r.p2, 0x00, 0x00, 0x00, 0x00, 0x00});
    run(sp_at::FEATURES, 0, b);
    EXPECT_EQ(m8(b + r.at), r.v) << int(r.code) << " " << int(r.p1) << " " << int(r.p2);
  }
  // A report other than 1 fails the request.
  const u8 failed = m8(M::FAILED);
  g_answer = [](const request&) { return std::vector<u8>{0x01, 0x01, 0x13, 0x02, 0x30}; };
  run(sp_at::FEATURES, 0, b);
  EXPECT_EQ(h8b::sub.er[0] & 0xFF, 0u);
  EXPECT_EQ(m8(M::FAILED), u8(failed + 1));
}

// The identification text against the maker's prefix ("TEST " in the test
// ROM) and the board table (one entry, "I/O BOARD"): a match gives its flag
// word, a maker's board without a match 0x00FF0000, another maker's 0.
TEST_F(SoundRoutines, IdentificationMatch) {
  const struct {
    const char* text;
    u8 vendor;
    u16 flags, features;
  } rows[] = {
      {"TEST I/O BOARD;VER1.0", 0x41, 0x0201, 0x020F},
      {"TEST I/O BOAR", 0xFF, 0x0000, 0x000E},
      {"TEST ", 0xFF, 0x0000, 0x000E},
      {"TESTI/O BOARD", 0x00, 0x0000, 0x000E},
      {"OTHER I/O BOARD", 0x00, 0x0000, 0x000E},
  };
  const u32 b = blk(2), i = inf(2);
  for (const auto& r : rows) {
    p8(b + nb::ADDR, 2);
    p8(b + nb::VENDOR_XFER, 7);
    p16(i + ni::FEATURES, 0x000E);  // from the function list: kept
    std::memcpy(&ram(i + ni::IDENT), r.text, std::strlen(r.text) + 1);
    run(sp_at::IDENT_MATCH, 0, b);
    EXPECT_EQ(m8(b + nb::VENDOR), r.vendor) << r.text;
    EXPECT_EQ(m8(i + ni::VENDOR), r.vendor) << r.text;
    EXPECT_EQ(m16(b + nb::FLAGS), r.flags) << r.text;
    EXPECT_EQ(m16(i + ni::FEATURES), r.features) << r.text;
    EXPECT_EQ(m8(b + nb::VENDOR_XFER), r.flags & 1) << r.text;
  }
}

TEST_F(SoundRoutines, PollRoutineChoice) {
  const struct {
    u8 vendor, players, bytes, slots;
    u32 poll;
  } rows[] = {
      {0x90, 0, 0, 0, sp_at::POLL_90},       {0xAF, 1, 1, 1, sp_at::POLL_SKIP}, {0x41, 1, 1, 1, sp_at::STANDARD_POLL},
      {0x00, 1, 1, 1, sp_at::STANDARD_POLL}, {0x41, 0, 1, 1, sp_at::POLL_NONE}, {0x41, 1, 0, 1, sp_at::POLL_NONE},
      {0x41, 1, 1, 0, sp_at::POLL_NONE},
  };
  const u32 b = blk(3);
  for (const auto& r : rows) {
    p8(b + nb::VENDOR, r.vendor);
    p8(b + nb::PLAYERS, r.players);
    p8(b + nb::SW_BYTES, r.bytes);
    p8(b + nb::SLOTS, r.slots);
    run(sp_at::CHOOSE_POLL, 0, b);
    EXPECT_EQ(m32(b + nb::POLL), r.poll) << std::hex << int(r.vendor) << " " << int(r.players) << int(r.bytes)
                                         << int(r.slots);
  }
}

// The standard poll of a node with two players of three switch bytes, two
// coin slots, analog, rotary and screen position inputs and an output byte.
class StandardPoll : public SoundRoutines {
 protected:
  void SetUp() override {
    SoundRoutines::SetUp();
    line_up();
    const u32 b = blk(1);
    const struct {
      u32 at;
      u8 v;
    } setup[] = {{nb::PRESENT, 1},   {nb::PLAYERS, 2},   {nb::SW_BYTES, 3},  {nb::SLOTS, 2},
                 {nb::ANALOG_CH, 2}, {nb::ROTARY_CH, 1}, {nb::SCREEN_CH, 2}, {nb::SCREEN_NEXT, 1},
                 {nb::VENDOR, 0x41}, {nb::OUT_BYTES, 1}, {nb::OUTPUTS, 0x80}};
    for (const auto& x : setup) p8(b + x.at, x.v);
    p16(b + nb::COINS, 0x0C05);
    p16(b + nb::COINS + 2, 1);
    p16(b + nb::COIN_DEC, 2);      // slot 1: 2 of 0x0C05, sent
    p16(b + nb::COIN_DEC + 2, 3);  // slot 2: 3 of 1, dropped
  }
  void poll() { run(sp_at::STANDARD_POLL, 0, blk(1)); }
  // Status 1, then the reports in request order.
  const std::vector<u8> good_ = {0x01, 0x01, 0x80, 0x41, 0x02, 0x03, 0x04, 0x05, 0x06,  // test, 2 x 3 switch bytes
                                 0x01,                                                  // the decrement
                                 0x01, 0x40, 0x03, 0x00, 0x01,                          // coins
                                 0x01, 0x12, 0x34, 0x56, 0x78,                          // analog
                                 0x01, 0x0A, 0x0B,                                      // rotary
                                 0x01, 0x01, 0x23, 0x04, 0x56,                          // screen position 2
                                 0x01};                                                 // outputs
};

TEST_F(StandardPoll, OneFrameAsksForEverythingAndTheReplyFillsTheBlock) {
  g_answer = [this](const request&) { return good_; };
  poll();
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0], (request{0x01, 19,   0x20, 0x02, 0x03, 0x30, 0x01, 0x00, 0x02, 0x21,
                                    0x02, 0x22, 0x02, 0x23, 0x01, 0x25, 0x02, 0x32, 0x01, 0x80}));
  const u32 b = blk(1);
  EXPECT_EQ(m8(b + nb::TEST), 0x80);
  // Three bytes a player: two switch records and two timer records each.
  EXPECT_EQ(m16(b + nb::SWITCHES), 0x4102);
  EXPECT_EQ(m8(b + nb::SWITCHES + 0x10), 0x03);
  EXPECT_EQ(m16(b + nb::SWITCHES + 0x20), 0x0405);
  EXPECT_EQ(m8(b + nb::SWITCHES + 0x30), 0x06);
  EXPECT_EQ(m8(b + nb::TIMERS + 2) & 0x80, 0x80) << "bit 6 of player 1's first byte";
  EXPECT_EQ(m8(b + nb::TIMERS + 8 + 2) & 0x80, 0) << "player 2's first timer record";
  EXPECT_EQ(m16(b + nb::COIN_DEC), 0) << "reported done";
  EXPECT_EQ(m16(b + nb::COIN_DEC + 2), 0) << "more than the count: dropped, not sent";
  EXPECT_EQ(m16(b + nb::COIN_COND), 0x4000);
  EXPECT_EQ(m16(b + nb::COINS), 3);
  EXPECT_EQ(m16(b + nb::COINS + 2), 1);
  EXPECT_EQ(m16(b + nb::ANALOG), 0x1234);
  EXPECT_EQ(m16(b + nb::ANALOG + 2), 0x5678);
  EXPECT_EQ(m16(b + nb::ROTARY), 0x0A0B);
  EXPECT_EQ(m16(b + nb::SCREEN + 4), 0x0123) << "the channel the cursor named";
  EXPECT_EQ(m16(b + nb::SCREEN + 6), 0x0456);
  EXPECT_EQ(m8(b + nb::SCREEN_NEXT), 0) << "the cursor wraps at the channel count";
  EXPECT_EQ(m8(M::FAILED), 0);
  // Without a vendor type the outputs are not sent.
  p8(b + nb::VENDOR, 0);
  g_answer = nullptr;
  g_requests.clear();
  poll();
  ASSERT_GE(g_requests.size(), 1u);
  EXPECT_EQ(std::vector<u8>(g_requests[0].end() - 2, g_requests[0].end()), (std::vector<u8>{0x25, 0x01}))
      << "the frame ends with the screen position command, now for channel 1";
}

// A lost poll without decrements is sent once more; a second loss counts as
// a failed request.
TEST_F(StandardPoll, ALostPollIsSentOnceMore) {
  p16(blk(1) + nb::COIN_DEC, 0);
  p16(blk(1) + nb::COIN_DEC + 2, 0);
  // The two counts are words (from 0x00FF and 0x01FF: their carries show),
  // the failure count a byte (from 0xFF, beside the frame count's word).
  p16(M::RESENT, 0x00FF);
  p16(M::RESENT_OK, 0x01FF);
  p8(M::FAILED, 0xFF);
  p16(M::STATE_PASSES, 0x1234);
  int n = 0;
  std::vector<u8> reply = good_;
  reply.erase(reply.begin() + 9);  // no decrement report
  g_answer = [&](const request&) { return ++n == 1 ? std::vector<u8>{} : reply; };
  poll();
  EXPECT_EQ(g_requests.size(), 2u);
  EXPECT_EQ(g_requests[1], g_requests[0]);
  EXPECT_EQ(m16(M::RESENT), 0x0100);
  EXPECT_EQ(m16(M::RESENT_OK), 0x0200);
  EXPECT_EQ(m16(blk(1) + nb::ANALOG), 0x1234) << "the second reply is parsed";
  g_answer = nullptr;
  g_requests.clear();
  poll();
  EXPECT_EQ(g_requests.size(), 2u);
  EXPECT_EQ(m16(M::RESENT), 0x0101);
  EXPECT_EQ(m16(M::RESENT_OK), 0x0200);
  EXPECT_EQ(m8(M::FAILED), 0x00);
  EXPECT_EQ(m16(M::STATE_PASSES), 0x1234);
}

// A lost poll that carried a decrement is not repeated: the coins are read
// back (twice at most) to tell whether the node applied it.
TEST_F(StandardPoll, ALostDecrementIsJudgedByTheCoinCount) {
  const struct {
    const char* name;
    std::vector<u8> coins;  // the reply to the coin read; empty: none
    u16 count, cond, pending;
    u32 flag;             // the counter that moves
    u16 stored = 0x0C05;  // slot 1's count before the poll
  } rows[] = {
      {"count moved: applied", {0x01, 0x01, 0x4C, 0x03, 0x0C, 0x06}, 0x0C03, 0x4000, 0, M::RECOVERY_APPLIED},
      {"count unchanged: still pending", {0x01, 0x01, 0x0C, 0x05, 0x0C, 0x07}, 0x0C05, 0x0000, 2, M::RECOVERY_PENDING},
      {"no coin read: dropped", {}, 0x0C05, 0x0000, 0, M::RECOVERY_FAILED},
      // An unchanged count whose upper six bits (bits 8-13) are zero is
      // taken as applied too; the condition bits above it do not count.
      {"small count unchanged: applied",
       {0x01, 0x01, 0x00, 0x05, 0x0C, 0x06},
       0x0005,
       0x0000,
       0,
       M::RECOVERY_APPLIED,
       0x0005},
      {"condition bits over a small unchanged count: applied",
       {0x01, 0x01, 0xC0, 0xFF, 0x0C, 0x06},
       0x00FF,
       0xC000,
       0,
       M::RECOVERY_APPLIED,
       0x00FF},
      {"bit 8 of an unchanged count: pending",
       {0x01, 0x01, 0x01, 0x00, 0x0C, 0x07},
       0x0100,
       0x0000,
       2,
       M::RECOVERY_PENDING,
       0x0100},
      {"bit 13 of an unchanged count: pending",
       {0x01, 0x01, 0x60, 0x05, 0x0C, 0x07},
       0x2005,
       0x4000,
       2,
       M::RECOVERY_PENDING,
       0x2005},
  };
  for (const auto& r : rows) {
    SetUp();
    p16(blk(1) + nb::COINS, r.stored);
    p16(blk(1) + nb::COIN_COND, 0x8000);
    p16(blk(1) + nb::COINS + 2, 0x0C07);  // slot 2 sends 1 of 0x0C07
    p16(blk(1) + nb::COIN_DEC + 2, 1);
    const std::vector<u8> coins = r.coins;
    g_answer = [coins](const request& q) { return q[2] == 0x21 ? coins : std::vector<u8>{}; };
    // The three counts are bytes: from 0xFF the one that moves wraps alone.
    for (u32 f : {u32(M::RECOVERY_FAILED), u32(M::RECOVERY_APPLIED), u32(M::RECOVERY_PENDING)}) p8(f, 0xFF);
    poll();
    const size_t reads = r.coins.empty() ? 2 : 1;
    ASSERT_EQ(g_requests.size(), 1 + reads) << r.name;
    EXPECT_EQ(g_requests[0][2], 0x20) << r.name;
    for (size_t k = 1; k <= reads; ++k) EXPECT_EQ(g_requests[k], (request{0x01, 0x03, 0x21, 0x02})) << r.name;
    EXPECT_EQ(m16(M::RESENT), 0) << r.name << ": the poll is not repeated";
    EXPECT_EQ(m16(blk(1) + nb::COINS), r.count) << r.name;
    EXPECT_EQ(m16(blk(1) + nb::COIN_DEC), r.pending) << r.name;
    if (!r.coins.empty()) {
      EXPECT_EQ(m16(blk(1) + nb::COIN_COND), r.cond) << r.name;
    }
    EXPECT_EQ(m16(blk(1) + nb::COIN_DEC + 2), r.pending ? 1 : 0) << r.name << ": slot 2 alike";
    const int slots = r.flag == M::RECOVERY_FAILED ? 1 : 2;  // a failed read counts once
    for (u32 f : {u32(M::RECOVERY_FAILED), u32(M::RECOVERY_APPLIED), u32(M::RECOVERY_PENDING)})
      EXPECT_EQ(m8(f), f == r.flag ? u8(0xFF + slots) : 0xFF) << r.name << " " << std::hex << f;
    EXPECT_EQ(m8(M::COIN_DEC_SENT), 1) << r.name;
  }
}

// Clearing keeps what the list of cleared fields leaves out: the flag word,
// the rotary words, the stamp, the unnamed bytes and word +0x6 of each
// switch record.
TEST_F(SoundRoutines, ClearingKeepsTheUnlistedFields) {
  const u32 b = blk(7);
  for (u32 i = 0; i < 0x100; ++i) p8(b + i, 0xAA);
  run(sp_at::CLEAR_BLOCKS);
  const struct {
    u32 first, last;
  } kept[] = {{0x05, 0x05}, {0x0F, 0x0F}, {0x1C, 0x25}, {0x2C, 0x2F}, {0x34, 0x37}, {0x3C, 0x3F},
              {0x46, 0x47}, {0x56, 0x57}, {0x66, 0x67}, {0x76, 0x77}, {0xC0, 0xF7}, {0xFC, 0xFF}};
  for (u32 i = 1; i < 0xF8; ++i) {
    bool keep = false;
    for (const auto& k : kept) keep = keep || (i >= k.first && i <= k.last);
    EXPECT_EQ(m8(b + i), keep ? 0xAA : 0x00) << std::hex << i;
  }
  EXPECT_EQ(m8(b + nb::ADDR), 7);
  EXPECT_EQ(m32(b + nb::POLL), sp_at::POLL_NONE);
}

// The node information clear: words 0x00-0x0E, 0x10 and 0x78-0x7E of each of
// the 32 records, nothing between or beside them.
TEST_F(SoundRoutines, NodeInformationClearTakesItsWordsOnly) {
  for (u32 n : {0u, 31u}) {
    for (u32 i = 0; i < 0x80; ++i) p8(sp_ram::NODE_INFO + 0x80 * n + i, 0xAA);
  }
  run(sp_at::INFO_CLEAR);
  for (u32 n : {0u, 31u}) {
    for (u32 i = 0; i < 0x80; ++i) {
      const bool cleared = i <= 0x0F || i == 0x10 || i == 0x11 || i >= 0x78;
      EXPECT_EQ(m8(sp_ram::NODE_INFO + 0x80 * n + i), cleared ? 0x00 : 0xAA) << n << " " << std::hex << i;
    }
  }
}

// Which records of a present node the scan processes: players x ((bytes +
// 1) / 2) switch records and one timer record a player, none without
// players or bytes.
TEST_F(SoundRoutines, ScanProcessesEachPlayersRecords) {
  const struct {
    u8 players, bytes;
    int records, timers;
  } rows[] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {1, 2, 1, 1}, {1, 3, 2, 1}, {2, 1, 2, 2}, {2, 4, 4, 2}};
  const u32 b = blk(2);
  for (const auto& r : rows) {
    run(sp_at::CLEAR_BLOCKS);
    p8(b + nb::PRESENT, 1);
    p8(b + nb::PLAYERS, r.players);
    p8(b + nb::SW_BYTES, r.bytes);
    for (u32 k = 0; k < 4; ++k) {
      p16(b + nb::SWITCHES + 0x10 * k, u16(0x1230 + k));
      p8(b + nb::TIMERS + 4 * k + 2, 0x80);  // input active
    }
    run(sp_at::INPUT_SCAN);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(m16(b + nb::SWITCHES + 0x10 * k + 0xE), k < r.records ? 0x1230 + k : 0)
          << int(r.players) << "x" << int(r.bytes) << " switch record " << k;
      EXPECT_EQ(m8(b + nb::TIMERS + 4 * k + 2) & 0x20, k < r.timers ? 0x20 : 0)
          << int(r.players) << "x" << int(r.bytes) << " timer record " << k;
    }
  }
}

// A coin counts when the switch was closed for 2 to 0x3F samples (0xEE for
// mechanism 2, which has no upper limit of its own below that) and then
// open for the release and four more samples; closing again before that
// discards it.
TEST_F(SoundRoutines, CoinMechanismPulseLengths) {
  const struct {
    u32 mech;
    int closed, open, reclosed;
    u16 counted;
  } rows[] = {
      {0, 1, 5, 0, 0},     {0, 2, 5, 0, 1},    {0, 0x3F, 5, 0, 1}, {0, 0x40, 5, 0, 0},
      {1, 0x40, 5, 0, 0},  {2, 0x40, 5, 0, 1}, {2, 0xEE, 5, 0, 1}, {2, 0xEF, 5, 0, 0},
      {2, 0x100, 5, 0, 0}, {0, 2, 4, 0, 0},    {0, 2, 4, 1, 0},
  };
  for (const auto& r : rows) {
    run(sp_at::MAILBOX_TABLES);
    std::vector<u8> samples;
    const u8 bit = u8(1 << r.mech);  // the test ROM numbers mechanism m's input bit m
    samples.insert(samples.end(), size_t(r.closed), bit);
    samples.insert(samples.end(), size_t(r.open), 0);
    samples.insert(samples.end(), size_t(r.reclosed), bit);
    samples.insert(samples.end(), size_t(r.reclosed ? 5 : 0), 0);
    u32 at = m32(M::RING_READ);
    for (size_t i = 0; i < samples.size();) {
      for (int n = 0; n < 32 && i < samples.size(); ++n, ++i) {
        p8(at, samples[i]);
        at = at + 1 == M::RING_END ? u32(M::RING) : at + 1;
      }
      run(sp_at::COIN_MECHS, at);
    }
    EXPECT_EQ(m16(M::MECH + 8 * r.mech), r.counted)
        << "mechanism " << r.mech << ": " << r.closed << " closed, " << r.open << " open";
  }
}

// The clock chip's seven bytes r1-r7 decoded into the clock words, the bits
// outside each field ignored; a field at its limit (year 0x9A, month 0x13,
// day 0x32, hour 0x24, minute or second 0x61) leaves the words as they were,
// one below it is taken. Bit 7 of r1 marks the stopped oscillator.
TEST_F(SoundRoutines, ClockBytesDecodedWithinTheirLimits) {
  const u32 kKept = 0xAAAAAAAA;
  const struct {
    const char* what;
    u8 r[7];  // r1 ... r7
    bool taken;
    u32 date;
    u16 hour, second;
    u16 status;
  } rows[] = {
      {"2024-12-31 day 2 23:59:59 with every other bit set",
       {0xD9, 0xD9, 0xE3, 0x1A, 0x2F, 0x4F, 0xF2},
       true,
       0x20241231,
       0x0223,
       0x5959,
       0x4933},
      {"year 0x99", {0x59, 0x59, 0x23, 0x12, 0x23, 0x91, 0x09}, true, 0x19991231, 0x0223, 0x5959, 0},
      {"year 0x9A", {0x59, 0x59, 0x23, 0x12, 0x23, 0xA1, 0x09}, false, 0, 0, 0, 0},
      {"month 0x13", {0x59, 0x59, 0x23, 0x12, 0x33, 0x41, 0x02}, false, 0, 0, 0, 0},
      {"day 0x32", {0x59, 0x59, 0x23, 0x22, 0x23, 0x41, 0x02}, false, 0, 0, 0, 0},
      {"hour 0x24", {0x59, 0x59, 0x24, 0x12, 0x23, 0x41, 0x02}, false, 0, 0, 0, 0},
      {"minute 0x60", {0x59, 0x60, 0x23, 0x12, 0x23, 0x41, 0x02}, true, 0x20241231, 0x0223, 0x6059, 0},
      {"minute 0x61", {0x59, 0x61, 0x23, 0x12, 0x23, 0x41, 0x02}, false, 0, 0, 0, 0},
      {"second 0x60", {0x60, 0x59, 0x23, 0x12, 0x23, 0x41, 0x02}, true, 0x20241231, 0x0223, 0x5960, 0},
      {"second 0x61", {0x61, 0x59, 0x23, 0x12, 0x23, 0x41, 0x02}, false, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    for (u32 i = 0; i < 7; ++i) p8(M::CLOCK_RAW + 6 - i, r.r[i]);
    p32(M::CLOCK_WORDS, kKept);
    p32(M::CLOCK_HOUR, kKept);
    p16(M::CLOCK_STATUS, 0);
    run(sp_at::CLOCK_DECODE);
    EXPECT_EQ(m32(M::CLOCK_WORDS), r.taken ? r.date : kKept) << r.what;
    EXPECT_EQ(m16(M::CLOCK_HOUR), r.taken ? r.hour : u16(kKept)) << r.what;
    EXPECT_EQ(m16(M::CLOCK_SECOND), r.taken ? r.second : u16(kKept)) << r.what;
    EXPECT_EQ(m16(M::CLOCK_STATUS), r.status) << r.what;
  }
}

// A closed input counts up to 0xF0 and stays there; one call takes at most
// 64 samples, so a write position outside the ring brings the read position
// once round it.
TEST_F(SoundRoutines, CoinMechanismTimerStopsAt0xF0AndACallTakes64Samples) {
  const u32 timer = M::MECH + 8 * 2 + 3;
  const struct {
    int closed;
    u8 timer;
  } rows[] = {{0xEF, 0xEF}, {0xF0, 0xF0}, {0xF1, 0xF0}};
  for (const auto& r : rows) {
    run(sp_at::MAILBOX_TABLES);
    u32 at = m32(M::RING_READ);
    for (int i = 0; i < r.closed;) {
      for (int n = 0; n < 32 && i < r.closed; ++n, ++i) {
        p8(at, 0x04);  // mechanism 2's input
        at = at + 1 == M::RING_END ? u32(M::RING) : at + 1;
      }
      run(sp_at::COIN_MECHS, at);
    }
    EXPECT_EQ(m8(timer), r.timer) << r.closed << " closed";
  }
  const u32 start = m32(M::RING_READ);
  for (u32 a = M::RING; a < M::RING_END; ++a) p8(a, 0x04);
  p8(timer, 0);
  run(sp_at::COIN_MECHS, M::RING_END);
  EXPECT_EQ(m32(M::RING_READ), start);
  EXPECT_EQ(m8(timer), 64);
}

// A decrement equal to the slot's count is sent; analog outputs go with a
// node that has a vendor type.
TEST_F(StandardPoll, EqualCountAndAnalogOutputsInTheRequest) {
  const u32 b = blk(1);
  p16(b + nb::COINS, 2);
  p16(b + nb::COIN_DEC, 2);
  p16(b + nb::COIN_DEC + 2, 0);
  p8(b + nb::AOUT_CH, 1);
  p16(b + nb::AOUTS, 0x1234);
  poll();
  ASSERT_GE(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0], (request{0x01, 23,   0x20, 0x02, 0x03, 0x30, 0x01, 0x00, 0x02, 0x21, 0x02, 0x22,
                                    0x02, 0x23, 0x01, 0x25, 0x02, 0x32, 0x01, 0x80, 0x33, 0x01, 0x12, 0x34}));
}

// A node's failed polls count up to 0xFFF0 and stay there.
// A poll routine standing in for a node that answers: the reply flag set.
h8r::task answered_poll(u32) {
  h8r::set8(sp_ram::REPLY_READY, 1);
  co_return h8r::rts();
}

// A pass without a reply counts a failed poll up to 0xFFF0; a reply clears
// the count, also from the cap.
TEST_F(SoundRoutines, FailedPollsStopAt0xFFF0) {
  run(sp_at::MAILBOX_TABLES);
  run(sp_at::CLEAR_BLOCKS);
  const u32 b = blk(5);
  p8(b + nb::PRESENT, 1);
  const u32 silent = m32(b + nb::POLL);
  const struct {
    u16 failed;
    bool reply;
    u16 next;
  } rows[] = {{0x0005, false, 0x0006},
              {0xFFEF, false, 0xFFF0},
              {0xFFF0, false, 0xFFF0},
              {0xFFF0, true, 0x0000},
              {0x0005, true, 0x0000}};
  sub_routine(kDriver + 0x100, answered_poll);
  for (const auto& r : rows) {
    p32(b + nb::POLL, r.reply ? kDriver + 0x100 : silent);
    p16(b + nb::FAILED, r.failed);
    run(sp_at::POLLING);
    EXPECT_EQ(m16(b + nb::FAILED), r.next) << std::hex << r.failed << (r.reply ? " answered" : " silent");
  }
}

// Output words to the nodes through their pointers.
TEST_F(SoundRoutines, OutputWordsGoToTheMappedNodes) {
  run(sp_at::MAILBOX_TABLES);
  p16(M::MAP_OUTPUT + 4, 0x0302);
  p16(M::MAP_AOUT + 2, 0x0201);
  p16(M::MAP_REQUEST, SP_REQUEST);
  run(sp_at::MAP_REQUEST);
  p16(M::OUTPUT_VALUES + 4, 0x8001);
  p16(M::AOUT_VALUES + 2, 0x4321);
  run(sp_at::OUTPUTS);
  run(sp_at::ANALOG_OUTPUTS);
  EXPECT_EQ(m16(blk(3) + nb::OUTPUTS + 4), 0x8001);
  EXPECT_EQ(m16(blk(2) + nb::AOUTS + 2), 0x4321);
}

// The identification text is kept to 101 bytes with its terminator.
// Each identification step has three tries: node 1 loses the first
// `lost` replies of one request (0x11: versions and features, 0x10: the
// identification text) and answers the others. Two lost replies leave the
// node identified; three fail the bus start with the step's code and the
// node, and the steps after it are not asked.
TEST_F(SoundRoutines, IdentificationStepsTakeThreeTries) {
  line_up();
  sub_routine(sp_at::TICK_WAIT, no_delay);
  const struct {
    u8 command;
    int lost;
    u16 error, nodes;
    size_t features, idents;  // requests of each kind sent
  } rows[] = {
      {0x11, 2, 0x0000, 1, 3, 1},
      {0x11, 3, 0x3201, 0, 3, 0},
      {0x10, 2, 0x0000, 1, 1, 3},
      {0x10, 3, 0x3301, 0, 1, 3},
  };
  for (const auto& r : rows) {
    p8(blk(1) + nb::PRESENT, 1);
    p16(M::NODES, 1);
    p16(M::BUS_ERROR, 0);
    g_requests.clear();
    int lost = 0;
    g_answer = [&](const request& q) -> std::vector<u8> {
      if (q[2] == r.command && lost < r.lost) {
        ++lost;
        return {};
      }
      if (q[2] == 0x11) return {0x01, 0x01, 0x13, 0x01, 0x30, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00};
      return {0x01, 0x01, 'O', 'T', 'H', 'E', 'R', 0x00};
    };
    run(sp_at::IDENTIFY_ALL);
    size_t features = 0, idents = 0;
    for (const auto& q : g_requests) {
      features += q[2] == 0x11;
      idents += q[2] == 0x10;
    }
    const std::string what = std::to_string(r.command) + " lost " + std::to_string(r.lost);
    EXPECT_EQ(m16(M::BUS_ERROR), r.error) << what;
    EXPECT_EQ(m16(M::NODES), r.nodes) << what;
    EXPECT_EQ(features, r.features) << what;
    EXPECT_EQ(idents, r.idents) << what;
    if (r.error == 0) {
      EXPECT_EQ(m16(inf(1) + ni::STATUS), 4) << what << ": identified, no poll routine";
    }
  }
}

// The failure count is a byte: a refused version request and a refused
// identification request each step it from 0xFF to 0, leaving the byte
// before it (frames for others) and the word after it (the state's passes).
TEST_F(SoundRoutines, RefusedRequestsCountInTheFailureByte) {
  line_up();
  const u32 b = blk(1);
  for (u32 routine : {u32(sp_at::FEATURES), u32(sp_at::IDENT_REQUEST)}) {
    p8(M::OTHER_FRAMES, 0x37);
    p8(M::FAILED, 0xFF);
    p16(M::STATE_PASSES, 0x1234);
    g_answer = [](const request&) { return std::vector<u8>{0x01, 0x02}; };
    run(routine, 0, b);
    EXPECT_EQ(h8b::sub.er[0] & 0xFF, 0u) << std::hex << routine;
    EXPECT_EQ(m8(M::FAILED), 0x00) << std::hex << routine;
    EXPECT_EQ(m8(M::OTHER_FRAMES), 0x37) << std::hex << routine;
    EXPECT_EQ(m16(M::STATE_PASSES), 0x1234) << std::hex << routine;
  }
  g_answer = nullptr;
}

TEST_F(SoundRoutines, IdentificationTextIsCutAt100Characters) {
  line_up();
  const u32 b = blk(1), i = inf(1);
  p8(i + ni::IDENT + 101, 0x5A);
  std::vector<u8> reply = {0x01, 0x01};
  reply.insert(reply.end(), 120, 'A');
  reply.push_back(0);
  g_answer = [reply](const request&) { return reply; };
  run(sp_at::IDENT_REQUEST, 0, b);
  EXPECT_EQ(h8b::sub.er[0] & 0xFF, 1u);
  EXPECT_EQ(g_requests.at(0), (request{0x01, 0x02, 0x10}));
  EXPECT_EQ(text(i + ni::IDENT), std::string(100, 'A'));
  EXPECT_EQ(m8(i + ni::IDENT + 101), 0x5A) << "nothing written past the 101 bytes";
}

// The vendor status request goes only to a node with a vendor type and bit
// 15 of its flag word; the others pass the step without a frame.
TEST_F(SoundRoutines, VendorStatusOnlyForMarkedNodes) {
  line_up();
  const u32 b = blk(1);
  const struct {
    u8 vendor;
    u16 flags;
    bool asks;
  } rows[] = {{0x00, 0x8000, false}, {0x41, 0x7FFF, false}, {0x41, 0x8000, true}};
  for (const auto& r : rows) {
    g_requests.clear();
    p8(b + nb::VENDOR, r.vendor);
    p16(b + nb::FLAGS, r.flags);
    const u8 failed = m8(M::FAILED);
    run(sp_at::VENDOR_STATUS, 0, b);
    if (!r.asks) {
      EXPECT_TRUE(g_requests.empty()) << int(r.vendor) << " " << r.flags;
      EXPECT_EQ(h8b::sub.er[0] & 0xFF, 1u);
      continue;
    }
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0], (request{0x01, 0x05, 0x70, 0x04, 0x70, 0x02}));
    EXPECT_EQ(h8b::sub.er[0] & 0xFF, 0u) << "no reply";
    EXPECT_EQ(m8(M::FAILED), u8(failed + 1));
  }
  // A report other than 1 at the first command fails the request.
  g_answer = [](const request&) { return std::vector<u8>{0x01, 0x02, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44}; };
  run(sp_at::VENDOR_STATUS, 0, b);
  EXPECT_EQ(h8b::sub.er[0] & 0xFF, 0u);
}

// Without a node on the bus every attempt of the bus start fails in the
// address assignment; after 16 the blocks are cleared.
// Address assignment while the sense line shows an unaddressed node: node
// n answers its set-address broadcast (report 1) for n up to `answered`;
// the sense line goes off after `sense_until` nodes. Addresses stop at 31;
// a lost or refused reply fails the assignment with 0x0031 << 16 | the nodes
// found so far and counts none.
TEST_F(SoundRoutines, AddressAssignmentUpTo31Nodes) {
  line_up();
  const struct {
    const char* what;
    u32 answered, sense_until;
    u8 report;
    size_t asked;
    u16 nodes, summary;
    u32 error;
  } rows[] = {
      {"31 nodes", 40, 40, 0x01, 31, 31, 1, 0},
      {"the third is lost", 2, 40, 0x01, 3, 0, 0, 0x00310002},
      {"the sense line off after two", 40, 2, 0x01, 2, 2, 1, 0},
      {"the first refuses", 40, 40, 0x02, 1, 0, 0, 0x00310000},
  };
  for (const auto& r : rows) {
    run(sp_at::CLEAR_BLOCKS);
    p32(M::BUS_ERROR, 0);
    h8b::jvs_sense_init = 0;
    g_requests.clear();
    g_answer = [&r](const request& q) -> std::vector<u8> {
      const u32 n = q[3];
      if (n >= r.sense_until) h8b::jvs_sense_init = 1;
      if (n > r.answered) return {};
      return {0x01, r.report};
    };
    run(sp_at::ASSIGN);
    EXPECT_EQ(g_requests.size(), r.asked) << r.what;
    for (size_t k = 0; k < g_requests.size(); ++k) {
      EXPECT_EQ(g_requests[k], (request{0xFF, 0x03, 0xF1, u8(k + 1)})) << r.what;
    }
    EXPECT_EQ(m16(M::NODES), r.nodes) << r.what;
    EXPECT_EQ(m8(M::NODES_SHOWN), r.nodes) << r.what;
    EXPECT_EQ(m16(M::NODE_INFO), r.summary) << r.what;
    EXPECT_EQ(m32(M::BUS_ERROR), r.error) << r.what;
    const u32 marked = r.report == 1 ? std::min<u32>(u32(r.asked), r.answered) : 0;
    for (u32 n = 1; n < 32; ++n) EXPECT_EQ(m8(blk(n) + nb::PRESENT), n <= marked ? 1 : 0) << r.what << " " << n;
  }
  h8b::jvs_sense_init = 0;
  g_answer = nullptr;
}

// The delay after a reset counts 120 frame ticks (the test plays the frame
// tick by lowering the count) and shows the count left in node information
// +0x03 and in the reset word's low byte; it ends when the count is 0.
TEST_F(SoundRoutines, ResetDelayCounts120FrameTicks) {
  const int done = g_done;
  g_job = sp_at::RESET_DELAY;
  ASSERT_TRUE(run_until([] { return g_job == 0; }, 5));
  run_ms(0.2);
  EXPECT_EQ(m16(M::COUNTDOWN), 120);
  EXPECT_EQ(m8(M::NODE_INFO + 3), 120);
  EXPECT_EQ(m8(M::RESET_WORD + 1), 120);
  p16(M::COUNTDOWN, 1);
  run_ms(0.2);
  EXPECT_EQ(g_done, done) << "one tick left";
  EXPECT_EQ(m8(M::NODE_INFO + 3), 1);
  EXPECT_EQ(m8(M::RESET_WORD + 1), 1);
  p16(M::COUNTDOWN, 0);
  run_ms(0.2);
  EXPECT_EQ(g_done, done + 1);
  EXPECT_EQ(m8(M::NODE_INFO + 3), 0);
  EXPECT_EQ(m8(M::RESET_WORD + 1), 0);
}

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
  EXPECT_EQ(m16(M::RESET_WORD), 0x0078) << "the high byte of the attempt count, then 0x78";
  EXPECT_EQ(m16(M::NODES), 0);
  EXPECT_EQ(m16(M::NODE_INFO), 0);
  EXPECT_EQ(m8(blk(1) + nb::PRESENT), 0);
  EXPECT_EQ(vdl_h8_untranslated, 0u);
}

// The volume trims, with the A/D read played by the test: each call of the
// read gives the next row of readings (channels 3, 4, 5).
std::vector<std::array<u16, 3>> g_ad_rows;
size_t g_ad_calls;
h8r::task scripted_ad_read(u32) {
  const auto& row = g_ad_rows[g_ad_calls < g_ad_rows.size() ? g_ad_calls : g_ad_rows.size() - 1];
  ++g_ad_calls;
  for (u32 j = 0; j < 3; ++j) h8r::wr16(M::AD_RESULTS + 2 * j, row[j]);
  co_return h8r::rts();
}
u8 g_trim_rounds;
// Enters the trim of levels 1-3 with its round count in R6L.
constexpr u32 kTrimRounds = kDriver + 0x100;
h8r::task trim_rounds(u32) {
  using namespace h8r;
  er(6, 0x12345600u | g_trim_rounds);
  if (!co_await call(sp_at::TRIM_CHANNELS, kTrimRounds + 0x10)) co_return;
  co_return rts();
}

class VolumeTrims : public SoundRoutines {
 protected:
  void SetUp() override {
    SoundRoutines::SetUp();
    sub_routine(sp_at::AD_READ, scripted_ad_read);
    sub_routine(kTrimRounds, trim_rounds);
    g_ad_calls = 0;
    // Levels 0x20, 0x30, 0x50, 0x70, unscaled; trims 7, 5, -3, 0x20; the
    // six targets all different (the first three for the average).
    const u16 levels[4] = {0x20, 0x30, 0x50, 0x70}, trims[4] = {7, 5, 0xFFFD, 0x20};
    const u16 targets[6] = {0x3001, 0x4002, 0x5005, 0x5000, 0x6000, 0x7000};
    for (u32 k = 0; k < 4; ++k) {
      p16(M::VOL_LEVELS + 2 * k, levels[k]);
      p16(M::VOL_TRIMS + 2 * k, trims[k]);
      p16(M::VOL_SCALES + 2 * k, 0x100);
    }
    for (u32 i = 0; i < 6; ++i) p16(M::VOL_TARGETS + 2 * i, targets[i]);
    for (u32 i = 0; i < 4; ++i) p16(M::VOL_READINGS + 2 * i, u16(0xC0DE + i));
  }
  static s16 trim(u32 k) { return s16(m16(M::VOL_TRIMS + 2 * k)); }
};

// Three rounds; each channel's reading below, on and above its own target
// (0x5000, 0x6000, 0x7000 for channels 3, 4, 5) in its own order. Each round
// sends the levels with the trims of the rounds before it.
TEST_F(VolumeTrims, ChannelTrimsStepTowardTheirOwnTargets) {
  g_ad_rows = {{0x4FFF, 0x6001, 0x7000}, {0x5000, 0x6000, 0x7001}, {0x5001, 0x5FFF, 0x7001}};
  g_trim_rounds = 3;
  run(kTrimRounds);
  EXPECT_EQ(g_ad_calls, 3u) << "one read a round, R6L rounds";
  EXPECT_EQ(trim(1), 5 + 1 + 1 - 1);
  EXPECT_EQ(trim(2), -3 - 1 + 1 + 1);
  EXPECT_EQ(trim(3), 0x20 + 1 - 1 - 1);
  EXPECT_EQ(trim(0), 7) << "trim 0 is the average's";
  EXPECT_EQ(m16(M::VOL_READINGS + 2), 0x5001) << "the last round's readings";
  EXPECT_EQ(m16(M::VOL_READINGS + 4), 0x5FFF);
  EXPECT_EQ(m16(M::VOL_READINGS + 6), 0x7001);
  EXPECT_EQ(m16(M::VOL_READINGS), 0xC0DE) << "the average's reading is not kept here";
  // The last send: trims after two rounds, 7, 5 + 2, -3, 0x20.
  EXPECT_EQ(m8(M::VOL_BYTES), 0x27);
  EXPECT_EQ(m8(M::VOL_BYTES + 1), 0x37);
  EXPECT_EQ(m8(M::VOL_BYTES + 2), 0x4D);
  EXPECT_EQ(m8(M::VOL_BYTES + 3), 0x90);
}

// Sixteen rounds against target (0x3001 + 0x4002 + 0x5005) / 3 = 49160 / 3 =
// 0x4002 (truncated from 16386.67): four rows whose sums are 49158 (average
// 0x4002, on the target: +1), 49161 (0x4003: -1), 49160 (0x4002 truncated,
// rounded it would be 0x4003: +1) and 49159 (+1), four times: +8.
TEST_F(VolumeTrims, AverageTrimStepsSixteenTimesOnTheTruncatedAverages) {
  const std::array<u16, 3> rows[4] = {
      {12288, 16386, 20484}, {12289, 16386, 20486}, {12290, 16385, 20485}, {12288, 16387, 20484}};
  g_ad_rows.clear();
  for (int n = 0; n < 4; ++n) g_ad_rows.insert(g_ad_rows.end(), std::begin(rows), std::end(rows));
  g_ad_rows.push_back({0x7FFF, 0x7FFF, 0x7FFF});  // a 17th round would step down
  run(sp_at::TRIM_AVERAGE);
  EXPECT_EQ(g_ad_calls, 16u);
  EXPECT_EQ(trim(0), 7 + 8);
  EXPECT_EQ(m16(M::VOL_READINGS), 0x4002) << "the last average, (12288 + 16387 + 20484) / 3";
  EXPECT_EQ(trim(1), 5) << "trims 1-3 are not moved";
  EXPECT_EQ(trim(2), -3);
  EXPECT_EQ(trim(3), 0x20);
  EXPECT_EQ(m16(M::VOL_READINGS + 2), 0xC0DF);
  // The last send: trim 0 after fifteen rounds, 7 + 7.
  EXPECT_EQ(m8(M::VOL_BYTES), 0x2E);
}

}  // namespace
