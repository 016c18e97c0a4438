// The link message test screen: encoders, decoders with their counters, the
// completion report, the start, and one frame with the stream, the bursts,
// the stall, the counters and the leave button.
#include <gtest/gtest.h>

#include "guest/developer_screens/developer_screens.h"
#include "guest/testing/routine_test.h"

using namespace developer_screens;

namespace {

// Runs guest routines at fixed addresses against stubbed callees and checks the registers, guest
// memory and recorded calls they leave behind. The start at 0x800CCAB4 clears the counters and
// runs one frame; the frame at 0x800CCBB4 reads kP1New and kNextSeq to decide what it queues.
// Tests that loop over cases call SetUp and TearDown themselves, and install their queue and
// random answers after SetUp.
constexpr u32 kBuf = 0x80420001u;  // odd: the payloads are bytes

class LinkMessageTestTest : public GuestRoutineTest {
 protected:
  // The value of kNextSeq at the moment of each kLinkQueue call, which shows whether the number
  // moved on between two calls.
  std::vector<u32> seq_at_queue;
  std::vector<std::vector<u32>> printed;  // the decimal prints with their fifth argument
  void SetUp() override {
    GuestRoutineTest::SetUp();
    seq_at_queue.clear();
    printed.clear();
    for (u32 a : {kClearPage, kSetWindow, kInitQueue, kPrint, kInterpret, kCloseFrame, kQueueMonitor, kWindowHex,
                  kPutChar, kWindowPrint})
      stub(a);
    stub(kPrintDec, [this](u32) {
      // The MIPS o32 convention passes four arguments in A0-A3 and the fifth on the stack at SP +
      // 16, so it is read from guest memory.
      printed.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)});
    });
  }
  void queue_answers(std::vector<u32> v0s) {
    // Shared, because the stub runs after this function has returned and must keep its place in
    // the list. The last answer repeats once the list is used up, so the list needs at least one
    // entry.
    auto at = std::make_shared<size_t>(0);
    stub(kLinkQueue, [this, at, v0s](u32) {
      seq_at_queue.push_back(peek32(kNextSeq));
      g::r(g::V0, v0s[std::min(*at, v0s.size() - 1)]);
      ++*at;
    });
  }
};

}  // namespace

TEST_F(LinkMessageTestTest, EncodersWriteTheCodeAndTheNumberBytes) {
  poke32(0x80430000u, 0x12345678u);
  // The fill marks untouched bytes: the sixth still holds 0xEE after the run, so the encoder
  // stopped after the code and four number bytes.
  fill(kBuf, 8, 0xEE);
  g::r(g::A0, kBuf);
  g::r(g::A1, 0x80430000u);
  ASSERT_TRUE(run(0x800CC95Cu));
  EXPECT_EQ(g::r(g::V0), kBuf + 5);
  const u8 bytes[] = {0x01, 0x12, 0x34, 0x56, 0x78, 0xEE};
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(peek8(kBuf + k), bytes[k]) << k;
  g::r(g::A0, kBuf);
  ASSERT_TRUE(run(0x800CC994u));
  EXPECT_EQ(g::r(g::V0), kBuf + 1);
  EXPECT_EQ(peek8(kBuf), 0x02);
  // 0x12 is left from the first encoder's run, so the second wrote its code byte alone.
  EXPECT_EQ(peek8(kBuf + 1), 0x12);
}

TEST_F(LinkMessageTestTest, NumberDecoderCountsRepeatsAndGaps) {
  struct Case {
    u32 v;
    s32 last, repeats, skipped;
  } cases[] = {
      {5, 5, 11, 20},            // repeat
      {6, 6, 10, 20},            // the next one
      {9, 9, 10, 23},            // 6, 7, 8 skipped
      {7, 7, 10, 21},            // 6 skipped: a gap of one
      {3, 5, 10, 20},            // lower: only logged
      {0x80000000u, 5, 10, 20},  // negative: below as a signed number
  };
  // Each case starts from last 5, repeats 10 and skipped 20. A jump ahead adds v - last - 1 to the
  // skipped count: 9 - 5 - 1 = 3 gives 23.
  for (const auto& c : cases) {
    SetUp();
    poke32(kLastSeq, 5);
    poke32(kRepeats, 10);
    poke32(kSkipped, 20);
    // Most significant byte first, so 6 is stored as 00 00 00 06.
    for (u32 k = 0; k < 4; ++k) poke8(kBuf + k, u8(c.v >> (24 - 8 * k)));
    g::r(g::A0, kBuf);
    // S0 is callee-saved, so the routine must hand this marker back however it uses the register.
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(0x800CC9A4u));
    EXPECT_EQ(g::r(g::V0), kBuf + 4);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(s32(peek32(kLastSeq)), c.last) << c.v;
    EXPECT_EQ(s32(peek32(kRepeats)), c.repeats) << c.v;
    EXPECT_EQ(s32(peek32(kSkipped)), c.skipped) << c.v;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kWindowHex, kPutChar}));
    EXPECT_EQ(calls_of(kWindowHex)[0].a[0], c.v);
    EXPECT_EQ(calls_of(kWindowHex)[0].a[1], 8u);
    EXPECT_EQ(calls_of(kPutChar)[0].a[0], 10u);
    TearDown();
  }
}

TEST_F(LinkMessageTestTest, BurstDecoderLogsAndCompletionReportsOnlyTheSendLimit) {
  g::r(g::A0, kBuf);
  ASSERT_TRUE(run(0x800CCA7Cu));
  EXPECT_EQ(g::r(g::V0), kBuf);
  ASSERT_EQ(count(kWindowPrint), 1);
  EXPECT_EQ(calls_of(kWindowPrint)[0].a[0], kLogCode2);
  // The reason is tested as a bit mask: 3 holds the 2 bit and prints, which a comparison with 2
  // would miss.
  for (auto [reason, prints] : {std::pair{1u, 0}, {2u, 1}, {4u, 0}, {8u, 0}, {3u, 1}}) {
    SetUp();
    g::r(g::A1, reason);
    ASSERT_TRUE(run(0x800CCB84u));
    EXPECT_EQ(count(kWindowPrint), prints) << reason;
    if (prints) {
      EXPECT_EQ(calls_of(kWindowPrint)[0].a[0], kLogLimit);
    }
    TearDown();
  }
}

TEST_F(LinkMessageTestTest, StartClearsSetsUpAndRunsTheFirstStep) {
  queue_answers({0});
  // Nonzero values make the clearing visible.
  for (u32 a : {kNextSeq, kRepeats, kSkipped, kLastSeq}) poke32(a, 9);
  ASSERT_TRUE(run(0x800CCAB4u));
  EXPECT_EQ(peek32(kTopMode), 0x34u);
  for (u32 a : {kNextSeq, kRepeats, kSkipped, kLastSeq}) EXPECT_EQ(peek32(a), 0u);
  const auto calls = called_addrs();
  // Guards the range below, which would run past the end of a shorter list.
  ASSERT_GE(calls.size(), 8u);
  EXPECT_EQ(std::vector<u32>(calls.begin(), calls.begin() + 8),
            (std::vector<u32>{kClearPage, kSetWindow, kInitQueue, kPrint, kPrint, kPrint, kPrint, kInterpret}));
  const auto w = calls_of(kSetWindow)[0];
  EXPECT_EQ((std::vector<u32>{w.a[0], w.a[1], w.a[2], w.a[3]}), (std::vector<u32>{22, 0, 17, 16}));
  // The labels lie 12 bytes apart and go to rows 20 to 23, the rows where the frame prints its
  // numbers at column 31.
  for (u32 k = 0; k < 4; ++k) {
    const auto p = calls_of(kPrint)[k];
    EXPECT_EQ((std::vector<u32>{p.a[0], p.a[1], p.a[2], p.a[3]}),
              (std::vector<u32>{22, 20 + k, kLabels + 12 * k, 0xF000}));
  }
  EXPECT_EQ(count(kCloseFrame), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(LinkMessageTestTest, FrameReadsWithTheDecodersOnlyForTypeFive) {
  for (auto [type, table] : {std::pair{u8(5), kDecoders}, {u8(0), 0u}, {u8(4), 0u}}) {
    SetUp();
    queue_answers({0});
    poke8(kPeerFrameType, type);
    ASSERT_TRUE(run(0x800CCBB4u));
    EXPECT_EQ(calls_of(kInterpret)[0].a[0], table);
    EXPECT_EQ(count(kLinkQueue), 0);
    EXPECT_EQ(called_addrs(),
              (std::vector<u32>{kInterpret, kCloseFrame, kQueueMonitor, kPrintDec, kPrintDec, kPrintDec}));
    EXPECT_EQ(calls_of(kCloseFrame)[0].a[0], 5u);
    TearDown();
  }
}

TEST_F(LinkMessageTestTest, StartButtonSendsOneToThirtyTwoNumberedMessages) {
  struct Case {
    u32 random;
    std::vector<u32> answers, seqs;
    u32 next;
  } cases[] = {
      {0x23, {0, 0xFFFFFFFFu, 2, 3}, {1, 2, 2, 3}, 4},  // a refused message keeps its number
      {0xE0, {0}, {1}, 2},
      {0xFF, {7}, {}, 33},
  };
  for (const auto& c : cases) {
    SetUp();
    queue_answers(c.answers);
    stub_ret(kRandomByte, c.random);
    poke16(kP1New, 0x0008);
    ASSERT_TRUE(run(0x800CCBB4u));
    EXPECT_EQ(peek32(kNextSeq), c.next);
    // The low five bits of the random byte plus one give the count: 0x23 gives 4, 0xE0 gives 1 and
    // 0xFF gives 32. In the first case 1 is accepted, 2 is refused and tried again, then 3 goes
    // out, leaving 4.
    const size_t n = (c.random & 0x1F) + 1;
    ASSERT_EQ(size_t(count(kLinkQueue)), n);
    if (!c.seqs.empty()) {
      EXPECT_EQ(seq_at_queue, c.seqs);
    }
    // The queue gets the address of the number, which the encoder reads through its second
    // argument, not the number itself.
    for (const auto& q : calls_of(kLinkQueue))
      EXPECT_EQ((std::vector<u32>{q.a[0], q.a[1], q.a[2], q.a[3]}),
                (std::vector<u32>{kEncodeSeq, kNextSeq, 0, 0x01000064u}));
    TearDown();
  }
}

TEST_F(LinkMessageTestTest, StreamGoesOnWithoutTheButtonOnceStarted) {
  queue_answers({0});
  stub_ret(kRandomByte, 1);
  poke32(kNextSeq, 40);
  ASSERT_TRUE(run(0x800CCBB4u));
  EXPECT_EQ(seq_at_queue, (std::vector<u32>{40, 41}));
  EXPECT_EQ(peek32(kNextSeq), 42u);
  // A negative number is not above 0: nothing is sent, start input or not.
  poke32(kNextSeq, 0xFFFFFFFFu);
  poke16(kP1New, 0x0008);
  ASSERT_TRUE(run(0x800CCBB4u));
  EXPECT_EQ(count(kLinkQueue), 2);  // the two of the frame before
  EXPECT_EQ(count(kRandomByte), 1);
  EXPECT_EQ(peek32(kNextSeq), 0xFFFFFFFFu);
}

TEST_F(LinkMessageTestTest, BurstButtonQueuesTenWithRandomPriorities) {
  // Refusing each message shows that the burst goes on to ten regardless of the answers.
  queue_answers({0xFFFFFFFFu});
  stub_seq(kRandomByte, {0x3A, 0xF1, 0x00, 0x0F, 0x10, 0x25, 0x36, 0x47, 0x58, 0x69});
  poke16(kP1New, 0x0400);
  ASSERT_TRUE(run(0x800CCBB4u));
  ASSERT_EQ(count(kLinkQueue), 10);
  // The low four bits of each random byte, placed from bit 16 up: 0x3A gives 0xA and the argument
  // 0x000A00C8.
  const u32 prio[] = {0xA, 0x1, 0x0, 0xF, 0x0, 0x5, 0x6, 0x7, 0x8, 0x9};
  for (u32 k = 0; k < 10; ++k) {
    const auto q = calls_of(kLinkQueue)[k];
    EXPECT_EQ((std::vector<u32>{q.a[0], q.a[1], q.a[2], q.a[3]}),
              (std::vector<u32>{kEncodeBurst, 0, kBurstDone, (prio[k] << 16) | 0xC8}));
  }
  EXPECT_EQ(peek32(kNextSeq), 0u);
}

TEST_F(LinkMessageTestTest, StallButtonSpendsTwoMillionPasses) {
  queue_answers({0});
  // An idle frame's cost is subtracted so that the stall remains: 2,000,000 passes at 2 each make
  // 4,000,000, with a few units of slack.
  const s32 idle = spent(0x800CCBB4u);
  poke16(kP1New, 0x0800);
  const s32 stalled = spent(0x800CCBB4u);
  EXPECT_GE(stalled - idle, 4000000 - 2);
  EXPECT_LE(stalled - idle, 4000000 + 8);
}

TEST_F(LinkMessageTestTest, CountersAndTheRatioOnlyWhileALastNumberStands) {
  struct Case {
    s32 last, skipped;
    bool ratio_row;
    u32 ratio;
  } cases[] = {{7, 3, true, 4285}, {0, 3, false, 0}, {-1, 3, false, 0}, {300000, 1, true, 0}};
  for (const auto& c : cases) {
    SetUp();
    queue_answers({0});
    poke32(kRepeats, 2);
    poke32(kSkipped, u32(c.skipped));
    poke32(kLastSeq, u32(c.last));
    ASSERT_TRUE(run(0x800CCBB4u));
    std::vector<std::vector<u32>> expect{
        {31, 20, 2, 4, 0xD000}, {31, 21, u32(c.skipped), 4, 0xD000}, {31, 22, u32(c.last), 8, 0xE000}};
    // The fourth row appears only for a last number above 0. Its value is skipped * 10000 / last,
    // rounded down: 3 * 10000 / 7 = 4285, and 1 * 10000 / 300000 = 0.
    if (c.ratio_row) expect.push_back({31, 23, c.ratio, 5, 0xD000});
    EXPECT_EQ(printed, expect) << c.last;
    TearDown();
  }
}

TEST_F(LinkMessageTestTest, LeaveButtonActsAfterTheOtherButtons) {
  queue_answers({0});
  stub_ret(kRandomByte, 0);
  poke32(kTopMode, 0x34);
  // Leave and start arrive together: the message is still queued and the counters printed in the
  // frame that sets mode 3.
  poke16(kP1New, 0x0108);
  ASSERT_TRUE(run(0x800CCBB4u));
  EXPECT_EQ(peek32(kTopMode), 3u);
  EXPECT_EQ(count(kLinkQueue), 1);
  EXPECT_EQ(count(kPrintDec), 3);
  poke32(kTopMode, 0x34);
  poke16(kP1New, 0x0208);
  ASSERT_TRUE(run(0x800CCBB4u));
  EXPECT_EQ(peek32(kTopMode), 0x34u);
}
