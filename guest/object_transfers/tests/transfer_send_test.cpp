// The transfer send machine through its step routine and handler table: the
// start's choice of idle or wait, the falling-edge wait, the sequence's
// handlers with a refusing queue, the pause and the variant's end marks.
#include <gtest/gtest.h>

#include "guest/object_transfers/object_transfers.h"
#include "guest/testing/routine_test.h"

using namespace object_transfers;

namespace {

// Drives the machine through kSendStep and a handler table laid out by state number, so a test can
// enter at any state by writing kSendState. The handlers of states 2 to 4 are stubs that leave the
// state alone; the tests therefore start past them.
class TransferSendTest : public GuestRoutineTest {
 protected:
  s32 answer = 0;
  std::vector<u32> encoders;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    const u32 handlers[] = {kSendIdle,   kSendWait,   kStatePass,    kPlayerBlock, kExtraPass, kSendSetPause,
                            kSendGame52, kSendGame53, kSendSaveView, kSendView54,  kSendEnd};
    // The table's order is the state numbering: 0 idles, 1 waits, 5 sets the pause, 10 ends the
    // sequence. Handlers move on by adding one to the state, so a swapped entry would change the
    // sequence.
    for (u32 k = 0; k < 11; ++k) poke32(kSendHandlers + 4 * k, handlers[k]);
    for (u32 h : {kFillIds, kStatePass, kPlayerBlock, kExtraPass}) stub(h);
    stub(kSaveView);
    answer = 0;
    encoders.clear();
    // Stands in for the link queue: notes the encoder of each attempt, refused ones included, and
    // returns `answer`. A negative answer is a refusal; zero or more means the message was taken.
    stub(prog::kLinkQueue, [this](u32) {
      EXPECT_EQ(g::r(g::A1), 0u);
      EXPECT_EQ(g::r(g::A3), kQueueFlags);
      encoders.push_back(g::r(g::A0));
      g::r(g::V0, u32(answer));
    });
  }
  void step() { ASSERT_TRUE(run(kSendStep)); }
};

}  // namespace

TEST_F(TransferSendTest, StartIdlesOnlyInLinkModeOne) {
  for (u32 mode : {0u, 1u, 2u}) {
    SetUp();
    poke32(kHoldFlag, 1);
    poke32(kLinkMode, mode);
    poke8(kGameFlags, 0xFF);
    ASSERT_TRUE(run(kSendStart));
    EXPECT_EQ(peek32(kHoldFlag), 0u);
    EXPECT_EQ(peek32(kSendState), mode == 1 ? 0u : 1u);
    step();
    // Idle and wait both clear bit 5 of this cabinet's byte, so 0xFF becomes 0xDF in each mode.
    EXPECT_EQ(peek8(kGameFlags), 0xDF);
    EXPECT_EQ(peek32(kSendState), mode == 1 ? 0u : 1u);
    EXPECT_EQ(count(kFillIds), 0);
    TearDown();
  }
}

TEST_F(TransferSendTest, WaitStartsTheSequenceOnlyOnAFallingRequestBit) {
  struct Case {
    u32 word;
    bool starts;
  } cases[] = {
      {0x20101000u, false}, {0x20000000u, false}, {0x20100000u, false}, {0x00001000u, true}, {0xC0EFFFFFu, true}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kSendState, 1);
    poke32(kGameFlags, c.word);
    step();
    EXPECT_EQ(peek8(kGameFlags), u8(c.starts ? (c.word >> 24) | 0x20 : (c.word >> 24) & 0xDF)) << std::hex << c.word;
    EXPECT_EQ(count(kFillIds), c.starts ? 1 : 0);
    EXPECT_EQ(peek32(kSendState), c.starts ? 2u : 1u);
    TearDown();
  }
}

TEST_F(TransferSendTest, SequenceWaitsForTheQueueAndThePause) {
  poke32(kSendState, 7);  // the 52-byte block
  answer = -1;
  step();
  step();
  EXPECT_EQ(peek32(kSendState), 7u);
  answer = 0;
  step();
  EXPECT_EQ(peek32(kSendState), 8u);
  step();  // view parameters saved
  EXPECT_EQ(calls_of(kSaveView).at(0).a[0], kViewBlock);
  EXPECT_EQ(peek32(kSendState), 9u);
  step();
  // Two refusals and one acceptance make three attempts at the 52-byte block, then the view block
  // goes at once.
  EXPECT_EQ(encoders, (std::vector<u32>{kEncGame53, kEncGame53, kEncGame53, kEncView54}));
  EXPECT_EQ(peek32(kSendState), 10u);

  // The pause: the 32-byte block goes on the eighth call, and is retried.
  encoders.clear();
  poke32(kSendState, 5);
  step();
  EXPECT_EQ(peek32(kSendPause), 8u);
  answer = -1;
  // The count drops before it is tested: call 7 leaves 1, call 8 reaches 0 and queues in the same
  // step. Call 9 finds 0, leaves it there and tries again, hence n - 7 attempts.
  for (int n = 1; n <= 9; ++n) {
    step();
    EXPECT_EQ(encoders.size(), n < 8 ? 0u : u32(n - 7)) << n;
  }
  EXPECT_EQ(peek32(kSendPause), 0u);
  EXPECT_EQ(peek32(kSendState), 6u);
  answer = 5;
  step();
  EXPECT_EQ(encoders.back(), kEncGame52);
  EXPECT_EQ(peek32(kSendState), 7u);
}

TEST_F(TransferSendTest, EndMarksRecordOneOnlyForTheVariant) {
  const u32 rec1 = player_record::kRecords + player_record::kRecordSize;
  // 0xBF has every bit but 6 and 0x40 has bit 6 alone, so no other bit can pass for the variant.
  for (u8 other : {u8(0xBF), u8(0x40)}) {
    SetUp();
    poke32(kSendState, 10);
    poke8(kGameFlags + 1, other);
    poke32(kLinkTimeout, 3);
    poke32(rec1 + PR_FLAGS, 0x00000002u);
    poke16(rec1 + PR_LINK_NODE_ID, 0x1234);
    step();
    const bool variant = other & 0x40;
    EXPECT_EQ(peek32(kSendState), 1u);
    EXPECT_EQ(peek32(kLinkTimeout), variant ? 16u : 3u);
    // Bit 30 is added to the flags while the seeded bit 1 survives.
    EXPECT_EQ(peek32(rec1 + PR_FLAGS), variant ? 0x40000002u : 2u);
    EXPECT_EQ(peek16(rec1 + PR_LINK_NODE_ID), variant ? 0xFFFF : 0x1234);
    TearDown();
  }
}
