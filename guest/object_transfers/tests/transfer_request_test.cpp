// The transfer request machine through its step routine and the handler
// table: the request bit and its variant, the two waits with their run-out,
// the falling-edge test and the record-0 adjustments of the last state.
#include <gtest/gtest.h>

#include "guest/object_transfers/object_transfers.h"
#include "guest/testing/routine_test.h"

using namespace object_transfers;

namespace {

class TransferRequestTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    const u32 handlers[] = {kReqState0, kReqState1, kReqState2, kReqState3};
    for (u32 k = 0; k < 4; ++k) poke32(kReqHandlers + 4 * k, handlers[k]);
  }
  void start(u32 arg) {
    g::r(g::A0, arg);
    ASSERT_TRUE(run(kReqStart));
  }
  s32 step() {
    EXPECT_TRUE(run(kReqStep));
    return s32(g::r(g::V0));
  }
};

}  // namespace

TEST_F(TransferRequestTest, FirstStepRaisesTheRequestAndItsVariantBit) {
  struct Case {
    u32 arg;
    u8 before, after;
  } cases[] = {{1, 0x81, 0xD1}, {0, 0xC1, 0x91}, {0, 0x00, 0x10}};
  for (const auto& c : cases) {
    SetUp();
    poke8(kGameFlags, c.before);
    poke8(kGameFlags + 1, 0x5A);
    start(c.arg);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(peek8(kGameFlags), c.after) << c.arg;
    EXPECT_EQ(peek8(kGameFlags + 1), 0x5A);
    EXPECT_EQ(peek32(kHoldFlag), 1u);
    EXPECT_EQ(peek32(kReqCounter), 16u);
    EXPECT_EQ(peek32(kReqState), 1u);
    EXPECT_EQ(peek32(kReqArgument), c.arg);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TransferRequestTest, FirstWaitRunsOutAfterSixteenStepsAndKeepsCounting) {
  start(0);
  step();
  poke32(kGameFlags, 0x10200010u);  // our bit seen, but the other's transfer bit is set
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(step(), n < 16 ? 0 : -1) << n;
  EXPECT_EQ(s32(peek32(kReqCounter)), -2);
  EXPECT_EQ(peek32(kReqState), 1u);
  // A late answer still advances it.
  poke32(kGameFlags, 0x10000010u);
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(peek8(kGameFlags), 0x00);
  EXPECT_EQ(peek32(kLinkTimeout), 16u);
  EXPECT_EQ(peek32(kReqCounter), 240u);
  EXPECT_EQ(peek32(kReqState), 2u);
}

// Only bits 4 and 21 of the word (the other cabinet's copy of our request
// bit, and its own transfer bit) decide the first wait; every other bit is
// ignored. On the answer our own byte (the word's top byte) loses bit 4.
TEST_F(TransferRequestTest, FirstWaitReadsOnlyTheRequestAndTransferBits) {
  struct Case {
    u32 word;
    bool seen;
  } cases[] = {{0x00000010u, true},  {0xFFDFFFFFu, true},  {0x00200010u, false},
               {0xFFFFFFFFu, false}, {0x00000000u, false}, {0xFFDFFFEFu, false}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kReqState, 1);
    poke32(kReqCounter, 16);
    poke32(kLinkTimeout, 3);
    poke32(kGameFlags, c.word);
    EXPECT_EQ(step(), 0) << std::hex << c.word;
    EXPECT_EQ(peek32(kReqState), c.seen ? 2u : 1u) << std::hex << c.word;
    EXPECT_EQ(peek32(kReqCounter), c.seen ? 240u : 15u);
    EXPECT_EQ(peek32(kLinkTimeout), c.seen ? 16u : 3u);
    EXPECT_EQ(peek32(kGameFlags), c.seen ? c.word & ~0x10000000u : c.word);
    TearDown();
  }
}

TEST_F(TransferRequestTest, SecondWaitNeedsAFallingTransferBit) {
  struct Case {
    u32 word;
    bool done;
  } cases[] = {
      {0x00000000u, false}, {0x00202000u, false}, {0x00200000u, false}, {0x00002000u, true}, {0xFFDFFFFFu, true}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kReqState, 2);
    poke32(kReqCounter, 240);
    poke32(kGameFlags, c.word);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(peek32(kReqState), c.done ? 3u : 2u) << std::hex << c.word;
    EXPECT_EQ(peek32(kReqCounter), c.done ? 240u : 239u);
    TearDown();
  }
  SetUp();
  poke32(kReqState, 2);
  poke32(kReqCounter, 1);
  EXPECT_EQ(step(), -1);
}

TEST_F(TransferRequestTest, LastStateAdjustsRecordZeroOnlyForTheVariant) {
  const u32 rec = kRecords;
  struct Case {
    u32 arg, dc, e0;
    u8 b379;
    u32 mode;
    u16 half_39c;
    u32 want_flags;
    u16 want_39c, want_68;
  } cases[] = {
      {0, 1, 1, 0, 0x11, 0x7A5A, 0xFFFFFFFFu, 0x7A5A, 0x1234},
      {1, 1, 1, 5, 0x11, 0x7A5A, 0xBFFFEFFFu, 0x5A5A, 0},  // bit 13 cleared
      {1, 1, 1, 5, 0x11, 0x5A5A, 0xBFFFEFFFu, 0x5A5A, 0},  // and stays clear
      {1, 1, 1, 6, 0x09, 0x5A5A, 0xBFFFEFFFu, 0x7A5A, 0x1234},
      {1, 0, 1, 0, 0x01, 0x7A5A, 0xBFFFEFFFu, 0x7A5A, 0},  // set stays set
      {1, 1, 2, 0, 0x00, 0x5A5A, 0xBFFFEFFFu, 0x7A5A, 0x1234},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kReqArgument, c.arg);
    poke32(kReqState, 3);
    poke32(kGamePart, c.dc);
    poke32(kStagePoint, c.e0);
    poke32(rec + PR_FLAGS, 0xFFFFFFFFu);
    poke8(rec + PR_PROGRESS, c.b379);
    poke16(rec + PR_RESULT, c.half_39c);
    poke32(rec + PR_STATE, c.mode);
    poke16(rec + PR_TRACK_POS, 0x1234);
    for (int n = 0; n < 2; ++n) EXPECT_EQ(step(), 1);
    EXPECT_EQ(peek32(rec + PR_FLAGS), c.want_flags);
    EXPECT_EQ(peek16(rec + PR_RESULT), c.want_39c) << c.arg << " " << int(c.b379);
    EXPECT_EQ(peek16(rec + PR_TRACK_POS), c.want_68);
    EXPECT_EQ(peek32(kReqState), 3u);
    TearDown();
  }
}
