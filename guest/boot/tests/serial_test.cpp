// The monitor's serial port: byte send and poll with their time limits and
// echo filter, the 7-bit line coding of frames (round trips through the
// sender and the receiver with real checksums and both byte orders), and the
// receive interrupt with its ring. A RAM word stands in for the ACIA where a
// test needs one; the board's own ACIA address reads 0 (an idle line).
#include <deque>

#include "core/testing/board_wired.h"
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kAcia = 0x80380000u;  // status at +1, data at +3
constexpr u32 kLock = 0x80380100u;
constexpr u32 kMonitor = 0x80380200u;

std::vector<u32> sent;     // bytes given to the byte send routine
std::deque<s32> line;      // what the poll routine delivers next (-1 when empty)
int looks;                 // calls of the lock routine
u32 count_step;            // Count ticks that pass per look
std::deque<u32> count_at;  // Count at each look, before count_step takes over
int byte_after_looks;      // a byte arrives in the ring after that many looks

void ring_put(u8 b) {
  const u32 w = g::rd8(SERIAL + SS_WRITE);
  g::wr8(SERIAL + SS_RING + w, b);
  g::wr8(SERIAL + SS_WRITE, u8((w + 1) % 64));
}

class Serial : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    sent.clear();
    line.clear();
    looks = 0;
    count_step = 0;
    count_at.clear();
    byte_after_looks = -1;
    put_monitor_tables();
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    poke32(SERIAL + SS_ACIA, kAcia);
    poke32(kRxRecord + FR_RAW, RX_RAW);
    poke32(kRxRecord + FR_FRAME, RX_FRAME);
    poke32(kTxRecord + FR_FRAME, TX_FRAME);
    rom32(kServices + CS_LOCK, kLock);
    stub(kLock, [](u32) {
      ++looks;
      if (count_at.empty()) {
        kq_set_cop0(C0_COUNT, kq_cop0(C0_COUNT) + count_step);
      } else {
        kq_set_cop0(C0_COUNT, count_at.front());
        count_at.pop_front();
      }
      if (looks == byte_after_looks) ring_put(0x5A);
      g::r(g::V0, g::mfc0(C0_STATUS));
    });
  }
  void capture_sends() {
    stub(SERIAL_SEND, [](u32) { sent.push_back(g::r(g::A0)); });
  }
  void feed_line() {
    stub(kPoll, [](u32) {
      s32 b = -1;
      if (!line.empty()) {
        b = line.front();
        line.pop_front();
      }
      g::r(g::V0, u32(b));
    });
  }
  void interrupt_port(bool on) { rom8(kPort + PR_FLAGS, on ? 1 : 0); }
  u32 poll(s32 periods) {
    EXPECT_TRUE(call(SERIAL_POLL, u32(periods)));
    return v0();
  }
};

TEST_F(Serial, SendWritesTheByteOnceTheTransmitterIsEmpty) {
  poke8(kAcia + 1, 0x02);
  ASSERT_TRUE(call(SERIAL_SEND, 0x1A5));
  EXPECT_EQ(peek8(kAcia + 3), 0xA5u);
  // A transmitter empty at the first look: the routine's thirteen words run
  // once each, the look's pass among them.
  g::r(g::A0, 0x41);
  EXPECT_EQ(spent(SERIAL_SEND), cost(13));
  EXPECT_EQ(peek8(kAcia + 3), 0x41u);
}

// On the board's ACIA, which has no device here, the transmitter never
// empties: the send waits for ever but passes tick points, so the
// emulation goes on until the instruction limit ends the run.
TEST_F(Serial, SendOnTheIdleLineWaitsWithTickPoints) {
  EXPECT_EXIT(
      {
        poke32(SERIAL + SS_ACIA, ACIA);
        kq_runtime_reset(1000);
        ins_limit = 200000;
        call(SERIAL_SEND, 0x41);
        std::exit(9);
      },
      testing::ExitedWithCode(0), "\\[VDL\\] 20[0-9]{4} instructions");
}

TEST_F(Serial, FilterTurnsEchoOnAndOffAndEchoesInBetween) {
  capture_sends();
  struct filter_case {
    u32 byte;
    u32 want_v0;
    u32 want_echo;
    std::vector<u32> want_sent;
  };
  const filter_case cases[] = {
      {'a', 0, 0, {}},
      {0x14, 0xFFFFFFFFu, 1, {'T'}},
      {'a', 0xFFFFFFFFu, 1, {'a'}},
      {0x15, 0xFFFFFFFFu, 0, {'U'}},
      {0x15, 0xFFFFFFFFu, 0, {'U'}},
  };
  for (const filter_case& c : cases) {
    SCOPED_TRACE(c.byte);
    sent.clear();
    ASSERT_TRUE(call(SERIAL_FILTER, c.byte));
    EXPECT_EQ(v0(), c.want_v0);
    EXPECT_EQ(peek32(ECHO_WORD), c.want_echo);
    EXPECT_EQ(sent, c.want_sent);
  }
}

TEST_F(Serial, PolledPortTakesTheByteOrRefusesAReceiveError) {
  poke8(kAcia + 1, 0x01);
  poke8(kAcia + 3, 0x41);
  EXPECT_EQ(poll(0), 0x41u);
  poke8(kAcia + 1, 0x21);  // overrun with a byte present
  EXPECT_EQ(poll(-1), 0xFFFFFFFFu);
  poke8(kAcia + 1, 0x00);
  EXPECT_EQ(poll(0), 0xFFFFFFFFu);
}

TEST_F(Serial, InterruptPortTakesBytesFromTheRing) {
  interrupt_port(true);
  capture_sends();
  EXPECT_EQ(poll(0), 0xFFFFFFFFu);  // empty: exactly one look
  EXPECT_EQ(looks, 1);
  poke8(SERIAL + SS_RING + 63, 0x77);
  poke8(SERIAL + SS_READ, 63);
  poke8(SERIAL + SS_WRITE, 0);
  EXPECT_EQ(poll(0), 0x77u);
  EXPECT_EQ(peek8(SERIAL + SS_READ), 0u);  // wrapped
  ring_put(0x14);
  EXPECT_EQ(poll(0), 0xFFFFFFFFu);  // consumed by the filter
  EXPECT_EQ(sent, std::vector<u32>{'T'});
  EXPECT_EQ(peek32(ECHO_WORD), 1u);
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x00400004u);  // restored after every look
}

// The wait periods are counted on Count: a0 = 2 gives up after Count has
// moved on by two periods; a period whose deadline lies beyond the wrap ends
// only after Count has wrapped and passed it; a0 < 0 waits for a byte.
TEST_F(Serial, PollWaitsWholePeriodsOnCount) {
  constexpr u32 kPeriod = 0x03F940AAu;
  interrupt_port(true);
  count_step = 0x01000000u;
  kq_set_cop0(C0_COUNT, 0x10000000u);
  EXPECT_EQ(poll(2), 0xFFFFFFFFu);
  const u32 moved = kq_cop0(C0_COUNT) - 0x10000000u;
  EXPECT_GE(moved, 2 * kPeriod);
  EXPECT_LE(moved, 2 * kPeriod + 2 * count_step);

  kq_set_cop0(C0_COUNT, 0xFF000000u);
  looks = 0;
  EXPECT_EQ(poll(1), 0xFFFFFFFFu);
  const u32 end = kq_cop0(C0_COUNT);
  EXPECT_GT(end, 0x02F940AAu);
  EXPECT_LT(end, 0x02F940AAu + 2 * count_step);

  looks = 0;
  byte_after_looks = 500;
  EXPECT_EQ(poll(-1), 0x5Au);
  EXPECT_EQ(looks, 500);
}

// A period ends at the first look whose Count is past its deadline (start +
// 0x03F940AA): Count one below the deadline and on it goes on looking, one
// above ends the period. The next period's deadline counts from the Count of
// that last look. A period whose deadline lies beyond the wrap is past only
// once Count has wrapped, reached the deadline and gone above it.
TEST_F(Serial, PollEndsAPeriodAtTheFirstCountPastItsDeadline) {
  constexpr u32 kStart = 0x10000000u, kDeadline = kStart + 0x03F940AAu;
  constexpr u32 kSecond = kDeadline + 1 + 0x03F940AAu;  // from the last look's Count
  constexpr u32 kWrapStart = 0xFF000000u, kWrapDeadline = 0x02F940AAu;
  struct period_case {
    const char* name;
    s32 periods;
    u32 start;
    std::vector<u32> counts;
    int looks;
  };
  const period_case cases[] = {
      {"one period", 1, kStart, {kDeadline - 1, kDeadline, kDeadline + 1, kDeadline + 2}, 3},
      {"two periods",
       2,
       kStart,
       {kDeadline - 1, kDeadline, kDeadline + 1, kSecond - 1, kSecond, kSecond + 1, kSecond + 2},
       6},
      {"deadline beyond the wrap",
       1,
       kWrapStart,
       {0xFFFFFFFEu, 0x00000005u, kWrapDeadline, kWrapDeadline + 1, kWrapDeadline + 2},
       4},
  };
  for (const period_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    interrupt_port(true);
    count_step = 0x00100000u;  // after the listed Counts: a faulty wait still ends
    count_at.assign(c.counts.begin(), c.counts.end());
    kq_set_cop0(C0_COUNT, c.start);
    EXPECT_EQ(poll(c.periods), 0xFFFFFFFFu);
    EXPECT_EQ(looks, c.looks);
  }
}

// ---- line coding --------------------------------------------------------------------

std::vector<u32> with_syn(std::vector<u32> body) {
  body.insert(body.begin(), SYN);
  body.push_back(SYN);
  return body;
}

TEST_F(Serial, SenderCodesSevenBitsALineByteBetweenSyns) {
  capture_sends();
  poke_bytes(0x80300000u, {0xFF, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A});
  ASSERT_TRUE(call(FRAME_SEND, 0x80300000u, 2));
  EXPECT_EQ(sent, with_syn({0xFF, 0xC0, 0x80}));
  sent.clear();
  ASSERT_TRUE(call(FRAME_SEND, 0x80300000u, 7));
  EXPECT_EQ(sent.size(), 10u);  // eight line bytes, no padding byte
  for (size_t i = 1; i + 1 < sent.size(); ++i) EXPECT_GE(sent[i], 0x80u);
  sent.clear();
  ASSERT_TRUE(call(FRAME_SEND, 0x80300000u, 0x401));  // longer than the port's 1024
  EXPECT_EQ(sent, with_syn({}));
}

// Frames built by the reply sender (checksum and length in either byte
// order) go through the line coding and come back identical.
TEST_F(Serial, FramesRoundTripThroughTheLineCoding) {
  capture_sends();
  feed_line();
  rom32(kPort + PR_SEND, FRAME_SEND);
  constexpr u32 kFrame = 0x80300000u;
  for (const u32 order : {0u, 1u}) {
    for (const u32 length : {0u, 1u, 6u, 7u, 13u, 100u, 1016u}) {
      SCOPED_TRACE(testing::Message() << "order " << order << " length " << length);
      rom32(DESCRIPTOR + MD_ORDER, order);
      poke_bytes(kFrame, {0x00, 0x11, 0x22, 0x33, 0x00, 0x00, 0x02, 0x05});
      for (u32 i = 0; i < length; ++i) poke8(kFrame + 8 + i, u8(i * 37 + order));
      sent.clear();
      ASSERT_TRUE(call(REPLY, kPort, kFrame, length));
      const u16 len_field = peek16(kFrame + MF_LENGTH);
      EXPECT_EQ(len_field, order ? u16(((length & 0xFF) << 8) | (length >> 8)) : u16(length));
      u32 sum = 0;
      for (u32 i = 0; i < length + 8; ++i) sum += peek8(kFrame + i);
      EXPECT_EQ(sum & 0xFF, 0xFFu);  // all bytes add up to 0xFF

      line.assign(sent.begin(), sent.end());
      const s32 first = line.front();
      line.pop_front();
      fill(RX_FRAME, length + 8, 0xEE);
      ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, u32(first)));
      ASSERT_EQ(v0(), RX_FRAME);
      for (u32 i = 0; i < length + 8; ++i) ASSERT_EQ(peek8(RX_FRAME + i), peek8(kFrame + i)) << i;
      EXPECT_EQ(peek16(kRxRecord + FR_COUNT), 0u);
    }
  }
}

TEST_F(Serial, ReceiverKeepsAPartialFrameAcrossCallsAndDropsBadOnes) {
  feed_line();
  capture_sends();
  rom32(kPort + PR_SEND, FRAME_SEND);
  constexpr u32 kFrame = 0x80300000u;
  poke_bytes(kFrame, {0, 0, 0, 0, 0, 0, 2, 1, 0xAB, 0xCD});
  ASSERT_TRUE(call(REPLY, kPort, kFrame, 2));
  const std::vector<u32> good = sent;  // SYN, 12 line bytes, SYN

  // The line runs dry after five line bytes: the count keeps them (+1).
  line.assign(good.begin() + 1, good.begin() + 6);
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));  // a SYN given: no hunting
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek16(kRxRecord + FR_COUNT), 6u);
  line.assign(good.begin() + 7, good.end());
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, good[6]));
  EXPECT_EQ(v0(), RX_FRAME);

  // Noise below 0x80 inside a frame is dropped.
  line.assign(good.begin() + 1, good.end());
  line.insert(line.begin() + 3, 0x41);
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));
  EXPECT_EQ(v0(), RX_FRAME);

  // An empty frame (SYN SYN) yields nothing and leaves the count.
  line.assign({SYN});
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek16(kRxRecord + FR_COUNT), 0u);

  // A damaged checksum, or a line byte too many (a wrong length): dropped,
  // and the receiver hunts for the next frame.
  std::vector<u32> damaged = good;
  damaged[2] ^= 0x01;
  line.assign(damaged.begin() + 1, damaged.end());
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek16(kRxRecord + FR_COUNT), 0u);
  std::vector<u32> longer = good;
  longer.insert(longer.end() - 1, {0x80, 0x80});
  line.assign(longer.begin() + 1, longer.end());
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));
  EXPECT_EQ(v0(), 0u);

  // Hunting: bytes before the opening SYN are skipped; a quiet line gives 0.
  line.assign({0x41, 0x42});
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, 0x40));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek16(kRxRecord + FR_COUNT), 0u);

  // Inside a frame a 0x03 is kept as a line byte, while other bytes below
  // 0x80 are dropped: the line runs dry with two bytes kept.
  fill(RX_RAW, 4, 0xEE);
  line.assign({0xC5, 0x41, 0x03});
  ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek16(kRxRecord + FR_COUNT), 3u);
  EXPECT_EQ(peek8(RX_RAW), 0xC5u);
  EXPECT_EQ(peek8(RX_RAW + 1), 0x03u);
  EXPECT_EQ(peek8(RX_RAW + 2), 0xEEu);
}

// A port that claims larger frames than the monitor's buffers hold: the
// receiver keeps to the buffers, says so once, and a flood of line bytes
// never reaches the transmit buffer behind them.
TEST_F(Serial, ReceiverKeepsToItsBuffersWhateverThePortClaims) {
  feed_line();
  rom16(kPort + PR_MAX, 0xFFFF);
  fill(TX_FRAME, 16, 0xEE);
  for (int pass = 0; pass < 2; ++pass) {
    line.assign(3000, 0xFF);
    line.push_back(SYN);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(call(FRAME_RECEIVE, kRxRecord, SYN));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(log, pass == 0 ? "[VDL] boot ROM: the monitor port's largest frame of 65535 bytes does not fit its "
                               "1024-byte buffers; frames are received up to 1024 bytes\n"
                             : "");
  }
  EXPECT_EQ(peek32(TX_FRAME), 0xEEEEEEEEu);
  EXPECT_EQ(peek8(RX_RAW + 1171), 0u);  // at most 1171 line bytes kept
  EXPECT_EQ(peek8(RX_RAW + 1170), 0xFFu);
}

// ---- the receive interrupt ---------------------------------------------------------

class SerialInterrupt : public Serial {
 protected:
  void SetUp() override {
    Serial::SetUp();
    ASSERT_TRUE(call(0xBFC0162Cu, STATE));
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    poke16(state(MS_LEVEL), 2);  // the monitor runs
    poke32(JUMP_BUFFER + JB_RA, kMonitor);
    kq_override(kMonitor, [](u32) { unwind_to_host(); });
    poke32(HANDLERS + 4 * 29, 0u - SERIAL_RX_RAW);  // line 5
    kq_set_cop0(C0_STATUS, 0x0040FF01u);
    kq_set_cop0(C0_CAUSE, 0x2000u);  // IP5
  }
  // One interrupt of the port through the boot exception entry.
  outcome interrupt(u8 status, u8 data) {
    poke8(kAcia + 1, status);
    poke8(kAcia + 3, data);
    arm_exception(INTERRUPT_ENTRY, 0);
    EXPECT_TRUE(run(kExcProgram));
    return g_exc.result;
  }
};

TEST_F(SerialInterrupt, RawVectorQueuesTheByteAndReturnsToTheMonitor) {
  g::r64(g::AT, 0x1111222233334444ull);
  g::r64(g::V0, 0x5555666677778888ull);
  ASSERT_EQ(interrupt(0x01, 0x41), outcome::eret);
  EXPECT_EQ(peek8(SERIAL + SS_RING), 0x41u);
  EXPECT_EQ(peek8(SERIAL + SS_WRITE), 1u);
  EXPECT_EQ(state32(MS_POSTED), 0x40u);
  EXPECT_EQ(g_exc.regs[g::AT], 0x1111222233334444ull);
  EXPECT_EQ(g_exc.regs[g::V0], 0x5555666677778888ull);
  EXPECT_EQ(u32(g_exc.regs[g::SP]), kStackTop);

  // A receive error: the byte is read and dropped, nothing posted.
  poke32(state(MS_POSTED), 0);
  ASSERT_EQ(interrupt(0x11, 0x42), outcome::eret);
  EXPECT_EQ(peek8(SERIAL + SS_WRITE), 1u);
  EXPECT_EQ(state32(MS_POSTED), 0u);

  // The transmitter empty: its control byte goes to the ACIA.
  poke8(SERIAL + SS_TX_CONTROL, 0x95);
  ASSERT_EQ(interrupt(0x02, 0), outcome::eret);
  EXPECT_EQ(peek8(kAcia + 1), 0x95u);
}

// While a program runs, the byte is queued and the exception entry saves the
// program and enters the monitor.
TEST_F(SerialInterrupt, RawVectorStopsARunningProgram) {
  poke16(state(MS_LEVEL), 0);
  g::r(g::T4, 0x4444);
  testing::internal::CaptureStderr();
  ASSERT_EQ(interrupt(0x01, 0x41), outcome::unwound);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(peek8(SERIAL + SS_RING), 0x41u);
  EXPECT_EQ(peek16(state(MS_LEVEL)), 2u);
  EXPECT_EQ(peek32(CONTEXT + PC_EPC), kExcPc);
  EXPECT_EQ(peek32(CONTEXT + pc_slot(g::T4) + 4), 0x4444u);
}

// Only bit 1 of the level says that the monitor runs. At 0x100 (an exception
// of the running program is being handled) and 0x101 (inside a service call
// as well) the vector hands over to the exception entry, which pushes an
// exception_frame on the monitor stack and returns at once; at 0x102 it
// returns without one.
TEST_F(SerialInterrupt, RawVectorReturnsAtOnceOnlyWhileTheMonitorRuns) {
  constexpr u32 kTop = 0x80300000u, kFrame = kTop - EF_SIZE;
  for (const u16 level : {0x100, 0x101, 0x102}) {
    SCOPED_TRACE(level);
    SetUp();
    poke16(state(MS_LEVEL), level);
    poke32(state(MS_STACK_TOP), kTop);
    fill(kFrame, EF_SIZE, 0xEE);
    g::r(g::T4, 0x4444);
    ASSERT_EQ(interrupt(0x01, 0x41), outcome::eret);
    EXPECT_EQ(peek8(SERIAL + SS_RING), 0x41u);
    EXPECT_EQ(peek16(state(MS_LEVEL)), level);
    const bool pushed = level != 0x102;
    EXPECT_EQ(peek32(kFrame + ef_reg(g::T4)), pushed ? 0x4444u : 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kFrame + EF_EPC), pushed ? kExcPc : 0xEEEEEEEEu);
  }
}

TEST_F(SerialInterrupt, FullRingKeepsTheNewestSixtyThreeBytes) {
  for (u32 i = 0; i < 64; ++i) ASSERT_EQ(interrupt(0x01, u8(0x80 + i)), outcome::eret);
  EXPECT_EQ(peek8(SERIAL + SS_WRITE), 0u);
  EXPECT_EQ(peek8(SERIAL + SS_READ), 1u);
  interrupt_port(true);
  for (u32 i = 1; i < 64; ++i) ASSERT_EQ(poll(0), 0x80 + i);  // the first one is lost
  EXPECT_EQ(poll(0), 0xFFFFFFFFu);
}

TEST_F(SerialInterrupt, OrdinaryHandlerGivesStopAndRestartBytesTheirMeaning) {
  rom8(kPort + PR_LINE, 4);
  // Only higher lines stay enabled, and interrupts are on.
  poke8(kAcia + 1, 0);
  ASSERT_TRUE(call(SERIAL_RX_HANDLER, 0x0000FF03u));
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x0000E001u);
  EXPECT_EQ(v0(), 0u);

  struct byte_case {
    const char* name;
    u8 byte, code;
    u16 level;
    u32 want_v0, want_posted, want_accepted;
    int want_lamps;  // -1: unchanged
  };
  const byte_case cases[] = {
      {"stop while the monitor sends", 0x03, 2, 2, 0, 0x0A, 0x20, -1},
      {"stop otherwise", 0x03, 5, 2, 0xFFFFFFFFu, 0x09, 0x21, 0x00},
      {"a byte while the monitor runs", 0x41, 5, 2, 0, 0x49, 0x21, -1},
      {"a byte while a program runs", 0x41, 5, 0, 0xFFFFFFFFu, 0x49, 0x21, -1},
      // Only bit 1 of the level says that the monitor runs.
      {"a byte at level 0x101", 0x41, 5, 0x101, 0xFFFFFFFFu, 0x49, 0x21, -1},
      {"a byte at level 0x102", 0x41, 5, 0x102, 0, 0x49, 0x21, -1},
  };
  for (const byte_case& c : cases) {
    SCOPED_TRACE(c.name);
    poke8(kAcia + 1, 0x01);
    poke8(kAcia + 3, c.byte);
    poke8(STATE, c.code);
    poke16(state(MS_LEVEL), c.level);
    poke32(state(MS_POSTED), 0x09);
    poke32(state(MS_ACCEPTED), 0x21);
    vdl_ctl_leds = 0x5A;
    ASSERT_TRUE(call(SERIAL_RX_HANDLER, 0x0000FF03u));
    EXPECT_EQ(v0(), c.want_v0);
    EXPECT_EQ(state32(MS_POSTED), c.want_posted);
    EXPECT_EQ(state32(MS_ACCEPTED), c.want_accepted);
    EXPECT_EQ(vdl_ctl_leds, c.want_lamps < 0 ? 0x5A : c.want_lamps);
  }
  EXPECT_EQ(peek8(SERIAL + SS_WRITE), 4u);  // the four plain bytes were queued

  // 0x04 restarts: at the reset with BEV set, else through the exception
  // entry with BEV set first.
  static u32 reached;
  stub(RESET, [](u32 pc) { reached = pc; });
  stub(EXCEPTION_ENTRY, [](u32 pc) { reached = pc; });
  for (const u32 bev : {SR_BEV, 0u}) {
    SCOPED_TRACE(bev);
    poke8(kAcia + 3, 0x04);
    reached = 0;
    ASSERT_TRUE(call(SERIAL_RX_HANDLER, 0x0000FF03u | bev));
    EXPECT_EQ(reached, bev ? RESET : EXCEPTION_ENTRY);
    EXPECT_NE(kq_cop0(C0_STATUS) & SR_BEV, 0u);
  }
}

}  // namespace
