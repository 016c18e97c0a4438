// The record state stubs and the pickers: each stub's step period and
// target, written before the target runs once in the same call; the
// pickers' choice by bit 2 of the random byte; and the chain from a stub
// through a picker to a record handler.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/sequence_handlers/sequence_handlers.h"

using namespace drawn_test;
using namespace sequence_handlers;

namespace {
// Runs the record state stubs and the two pickers and checks what they leave in the record. Where
// a test calls target(), that handler address gets a stub that logs a0 and the record's handler
// and period as they stand at that moment, so a store made after the jump would show in runs. The
// stub's 0x600D in v0 shows whether the target's result comes back to the caller. SetUp does not
// empty runs, so a test that loops over cases clears it itself.
class StateStubsTest : public DrawnTest {
 protected:
  struct seen {
    u32 a0, handler;
    u16 period;
  };
  std::vector<seen> runs;
  void target(u32 addr) {
    stub(addr, [this](u32) {
      const u32 rec = g::r(g::A0);
      runs.push_back({rec, g::rd32(rec + REC_HANDLER), g::rd16(rec + SEQ_PERIOD)});
      g::r(g::V0, 0x600D);
    });
  }
};
}  // namespace

TEST_F(StateStubsTest, EveryStubSetsItsPeriodAndRunsItsTarget) {
  const u32 first[3] = {kViewSequence, kFixedSequence, kPicker};
  const u32 second[3] = {kDriftSequence, kDriftFixedSequence, kDriftPicker};
  for (u32 i = 0; i < 36; ++i) {
    SetUp();
    const bool one = i < 27;
    // For i = 20, k is 20: period 20 % 9 + 1 = 3 and target first[2], the picker. For i = 31, k is
    // 4: period 4 % 3 + 1 = 2 and target second[1], kDriftFixedSequence.
    const u32 k = one ? i : i - 27;
    const u32 stub_at = one ? kFirstStubs + kStubSize * k : kSecondStubs + kStubSize * k;
    const u16 period = u16(one ? k % 9 + 1 : k % 3 + 1);
    const u32 tgt = one ? first[k / 9] : second[k / 3];
    runs.clear();
    target(tgt);
    poke32(kRec + REC_HANDLER, stub_at);
    // Marks in the fields that a stub must leave alone; they are compared again after the run.
    poke16(kRec + SEQ_COUNTDOWN, 0x1111);
    poke16(kRec + 18, 0x2222);
    frame(0x3333);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(stub_at), cost(12, 1)) << std::hex << stub_at;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].a0, kRec);
    EXPECT_EQ(runs[0].handler, tgt);
    EXPECT_EQ(runs[0].period, period);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), tgt);
    EXPECT_EQ(peek16(kRec + SEQ_PERIOD), period);
    EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), 0x1111u);
    EXPECT_EQ(peek16(kRec + 18), 0x2222u);
    EXPECT_EQ(frame(), 0x3333);
    EXPECT_EQ(g::r(g::V0), 0x600Du);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(StateStubsTest, PickersChooseByBitTwo) {
  // 0x03 and 0x07 differ in bit 2 alone, and 0xFB has each bit of the byte set but that one, so a
  // test of the whole byte or of another bit would fail.
  struct Case {
    u32 random;
    bool first;
  } cases[] = {{0x04, true}, {0x07, true}, {0xFF, true}, {0x00, false}, {0x03, false}, {0xFB, false}};
  struct Picker {
    u32 at, h1, h2;
  } pickers[] = {{kPicker, kViewSequence, kFixedSequence}, {kDriftPicker, kDriftSequence, kDriftFixedSequence}};
  for (const auto& p : pickers) {
    for (const auto& c : cases) {
      SetUp();
      runs.clear();
      stub_ret(kRandomByte, c.random);
      target(p.h1);
      target(p.h2);
      // Zero lies outside the stubs' periods, so a picker that wrote one of its own would show.
      poke16(kRec + SEQ_PERIOD, 0);
      g::r(g::S0, 0x5050);
      g::r(g::A0, kRec);
      EXPECT_EQ(spent(p.at), cost(c.first ? 19 : 18, 2)) << std::hex << p.at << " " << c.random;
      const u32 h = c.first ? p.h1 : p.h2;
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, h}));
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0].a0, kRec);
      EXPECT_EQ(runs[0].handler, h);
      EXPECT_EQ(peek32(kRec + REC_HANDLER), h);
      EXPECT_EQ(peek16(kRec + SEQ_PERIOD), 0u);
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::V0), 0x600Du);
      TearDown();
    }
  }
}

// The picker is not stubbed here, so its own code runs and the period 3 must pass through it
// unchanged. Random byte 0x00 has bit 2 clear, which selects kFixedSequence.
TEST_F(StateStubsTest, StubThroughPickerEndsOnARecordHandler) {
  stub_ret(kRandomByte, 0x00);
  target(kViewSequence);
  target(kFixedSequence);
  const u32 stub_at = 0x80088598u;  // period 3, the picker
  poke32(kRec + REC_HANDLER, stub_at);
  handle(stub_at);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kFixedSequence}));
  EXPECT_EQ(peek32(kRec + REC_HANDLER), kFixedSequence);
  EXPECT_EQ(peek16(kRec + SEQ_PERIOD), 3u);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].period, 3u);
}

TEST_F(StateStubsTest, ResumedAtTheReturnAddressOnlyClosesTheFrame) {
  struct Case {
    u32 entry;
    u32 ra_slot;
    bool restores_s0;
  } cases[] = {{0x80088208u + 32, 16, false},
               {0x80089C48u + 32, 16, false},
               {kPicker + 68, 20, true},
               {kDriftPicker + 68, 20, true}};
  for (const auto& c : cases) {
    SetUp();
    const u32 sp = kStackTop - 24;
    g::r(g::SP, sp);
    poke32(sp + c.ra_slot, kHostSite + 8);
    // The pickers reload s0 from sp + 16; the other two have ra there, so the mark goes to sp + 20
    // and must not reach s0.
    poke32(sp + 16 + (c.restores_s0 ? 0 : 4), 0xABCD);
    g::r(g::S0, 0x5050);
    poke32(kRec + REC_HANDLER, 0x1234);
    g::r(g::A0, kRec);
    kq_pc = kHostSite;
    g::r(g::RA, kHostSite + 8);
    const int depth = kq_call_push(kHostSite + 8);
    kq_enter(c.entry);
    EXPECT_EQ(kq_after_call(depth), 0) << std::hex << c.entry;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), c.restores_s0 ? 0xABCDu : 0x5050u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kRec + REC_HANDLER), 0x1234u);
    TearDown();
  }
}
