// The link hand-over: the start and leave routines, the wait state's end
// with the link alive or gone, the answer state's requests, staging and
// re-sends, its two ends, the request intake's rules within one frame, and
// the step through the state table.
#include <gtest/gtest.h>

#include "guest/link_handover/link_handover.h"
#include "guest/testing/routine_test.h"

using namespace link_handover;

namespace {

struct sent {
  u32 a0, a1;
  u32 word24;  // the object's word +24 at the time of the send
};

class HandoverTest : public GuestRoutineTest {
 protected:
  std::vector<std::vector<u32>> requests;  // ids the receive step takes in, frame by frame
  size_t frame = 0;
  std::vector<sent> sends;
  u32 watched = 0;  // object whose word +24 the send stub notes

  void SetUp() override {
    GuestRoutineTest::SetUp();
    requests.clear();
    frame = 0;
    sends.clear();
    watched = 0;
    stub(kLinkReceive, [this](u32) {
      const u32 ra = g::r(g::RA);  // the stub returns through ra: keep it over the calls
      if (frame < requests.size())
        for (u32 id : requests[frame]) {
          g::r(g::A0, id);
          if (!g::call(kHandoverRequest, 0x800B2990u)) return;
          // The jal pair is the receive step's own words, which a stub does not
          // charge: handed back, so that the caller's count holds only its own.
          g::charge(-2);
        }
      g::r(g::RA, ra);
      ++frame;
    });
    stub(kLinkSend);
    stub(kRecordDriver);
    stub(kHookCaller);
    stub(kObjectPass);
    stub(kSendObject, [this](u32) {
      sends.push_back({g::r(g::A0), g::r(g::A1), watched ? g::rd32(watched + OBJ_STATE_FLAGS) : 0});
    });
    // Canaries around the hand-over words.
    poke32(kStagedTail - 4, 0xC1C1C1C1u);
    poke32(kCounter + 4, 0xC2C2C2C2u);
  }
  void linked(u32 mode, u32 timeout, u8 flags) {
    poke32(kLinkMode, mode);
    poke32(kLinkTimeout, timeout);
    poke8(kGameFlags, flags);
  }
  // The answer state as the wait leaves it with the link alive.
  void answering() {
    linked(2, 16, 0x40 | kHandoverBit);
    poke32(kOver, 0);
    poke32(kAnswerTimeout, u32(kAnswerFrames));
    poke32(kIdleCount, 0);
    poke16(kStagedId, 0xFFFFu);
  }
  // A pool object at index i with id `id`, its sent bytes and tail words
  // patterned by i.
  u32 object(u32 i, u16 id, u8 no_send = 0) {
    const u32 obj = kPool + kRecordSize * i;
    for (u32 k = 0; k < kRecordSize; k += 4) poke32(obj + k, 0x01000000u * (i + 1) + k);
    poke32(obj + OBJ_STATE_FLAGS, 0x12345678u);
    poke16(obj + 154, id);
    poke8(obj + OBJ_COUNTDOWNS, no_send);
    return obj;
  }
  std::vector<u32> frame_calls() const {
    std::vector<u32> v;
    for (u32 a : called_addrs())
      if (a != kHandoverRequest) v.push_back(a);
    return v;
  }
};

}  // namespace

TEST_F(HandoverTest, StartAndLeaveWriteTheirWordsAndLeaveV0NonZero) {
  poke32(kState, 7);
  poke32(kCounter, 3);
  ASSERT_TRUE(run(kStart));
  EXPECT_EQ(peek32(kState), 0u);
  EXPECT_EQ(peek32(kCounter), 240u);
  EXPECT_EQ(g::r(g::V0), 240u);

  linked(2, 16, 0xFF);
  poke32(kOver, 0);
  ASSERT_TRUE(run(kLeaveLink));
  EXPECT_EQ(peek32(kLinkMode), 1u);
  EXPECT_EQ(peek32(kLinkTimeout), 0u);
  EXPECT_EQ(peek8(kGameFlags), 0xFEu);
  EXPECT_EQ(peek32(kOver), 1u);
  EXPECT_EQ(g::r(g::V0), kLinkMode);
  EXPECT_EQ(peek32(kCounter + 4), 0xC2C2C2C2u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(HandoverTest, WaitEndsOnClearHoldBitOrCountAndChecksTheLink) {
  struct row {
    s32 counter;
    u8 flags;
    u32 mode, timeout;
    bool ends;
    u32 over, mode_out, timeout_out;
    u8 flags_out;
  };
  const row rows[] = {
      {240, 0x00, 2, 16, true, 0, 2, 16, 0x01},      // hold bit clear: first frame, link alive
      {240, 0x20, 2, 16, false, 0xAA, 2, 16, 0x20},  // held
      {240, 0xDE, 2, 16, true, 0, 2, 16, 0xDF},      // every flag but the hold bit: not held
      {0, 0x20, 2, 16, true, 0, 2, 16, 0x21},        // count runs out while held
      {1, 0x20, 2, 16, false, 0xAA, 2, 16, 0x20},    // counter 0 still waits
      {240, 0x80, 2, 0, true, 1, 1, 0, 0x80},        // linked but no frames: gone
      {240, 0x00, 1, 16, true, 1, 1, 0, 0x00},       // not linked
      {240, 0x00, 3, 16, true, 1, 1, 0, 0x00},
  };
  for (const row& r : rows) {
    SetUp();
    linked(r.mode, r.timeout, r.flags);
    poke32(kCounter, u32(r.counter));
    poke32(kState, 4);
    poke32(kOver, 0xAA);
    poke32(kAnswerTimeout, 5);
    poke32(kIdleCount, 9);
    poke16(kStagedId, 0x1234);
    g::r(g::V0, 0x77);
    ASSERT_TRUE(run(kWaitState));
    SCOPED_TRACE(testing::Message() << r.counter << " " << int(r.flags) << " " << r.mode << " " << r.timeout);
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(peek32(kCounter), u32(r.counter - 1));
    EXPECT_EQ(peek32(kOver), r.over);
    EXPECT_EQ(peek32(kLinkMode), r.mode_out);
    EXPECT_EQ(peek32(kLinkTimeout), r.timeout_out);
    EXPECT_EQ(peek8(kGameFlags), r.flags_out);
    EXPECT_EQ(peek32(kState), r.ends ? 5u : 4u);
    EXPECT_EQ(peek32(kAnswerTimeout), r.ends ? 300u : 5u);
    EXPECT_EQ(peek32(kIdleCount), r.ends ? 0u : 9u);
    EXPECT_EQ(peek16(kStagedId), r.ends ? 0xFFFFu : 0x1234u);
    EXPECT_EQ(frame_calls(), (std::vector<u32>{kLinkReceive, kRecordDriver, kHookCaller, kObjectPass, kLinkSend}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(HandoverTest, HeldWaitLastsAtMost241Frames) {
  linked(2, 16, 0x20);
  ASSERT_TRUE(run(kStart));
  int frames = 0;
  while (peek32(kState) == 0 && frames < 300) {
    ASSERT_TRUE(run(kWaitState));
    ++frames;
  }
  EXPECT_EQ(frames, 241);
  EXPECT_EQ(peek32(kOver), 0u);
  EXPECT_EQ(peek8(kGameFlags), 0x21u);
}

TEST_F(HandoverTest, AnswerStateWithLinkGoneReturnsOneAndCallsNothing) {
  linked(2, 0, 0);
  poke32(kCounter, 100);
  ASSERT_TRUE(run(kWaitState));
  ASSERT_EQ(peek32(kState), 1u);
  const size_t before = calls().size();
  poke16(kRequested, 0x0042);
  poke32(kFreshCopy, 5);
  ASSERT_TRUE(run(kAnswerState));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(calls().size(), before);
  EXPECT_EQ(peek16(kRequested), 0x0042u);
  EXPECT_EQ(peek32(kFreshCopy), 5u);
}

TEST_F(HandoverTest, RequestStagesTheObjectSetsItsSentBitAndSendsIt) {
  answering();
  const u32 obj = object(7, 0x0123, 0x1F);  // bits 0-4 of the countdown byte do not keep it back
  watched = obj;
  stub_ret(kFindObject, 7);
  requests = {{0x0123}};
  fill(kStaged - 4, 4, 0xEE);
  fill(kStaged + kSentBytes, 4, 0xEE);
  ASSERT_TRUE(run(kAnswerState));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(frame_calls(), (std::vector<u32>{kLinkReceive, kRecordDriver, kHookCaller, kObjectPass, kFindObject,
                                             kSendObject, kLinkSend}));
  EXPECT_EQ(calls_of(kFindObject)[0].a[0], 0x0123u);
  // The copy holds the word +24 as it was; the object has bit 30 set before the send.
  EXPECT_EQ(peek32(kStaged), 0x12345678u);
  for (u32 k = 4; k < kSentBytes; k += 4) EXPECT_EQ(peek32(kStaged + k), peek32(obj + REC_BLOCK + k)) << k;
  EXPECT_EQ(peek32(kStaged + 4), 0x08000000u + REC_BLOCK + 4);
  EXPECT_EQ(peek16(kStagedId), 0x0123u);
  for (u32 k = 0; k < 24; k += 4) EXPECT_EQ(peek32(kStagedTail + k), 0x08000000u + OBJ_TRACK_SCALE + k) << k;
  EXPECT_EQ(peek32(kStaged - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kStaged + kSentBytes), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kStagedTail - 4), 0xC1C1C1C1u);
  EXPECT_EQ(peek32(obj + OBJ_STATE_FLAGS), 0x52345678u);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].a0, kStaged);
  EXPECT_EQ(sends[0].a1, kStagedTail);
  EXPECT_EQ(sends[0].word24, 0x52345678u);
  EXPECT_EQ(peek32(kIdleCount), 0u);
  EXPECT_EQ(peek32(kAnswerTimeout), 299u);

  // The same object asked for again: the staged copy goes out without a lookup.
  poke32(obj + REC_BLOCK + 8, 0xDEADBEEFu);
  requests.push_back({0x0123});
  poke32(kIdleCount, 20);
  ASSERT_TRUE(run(kAnswerState));
  EXPECT_EQ(count(kFindObject), 1);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[1].a0, kStaged);
  EXPECT_EQ(peek32(kStaged + 8), 0x08000000u + REC_BLOCK + 8);
  EXPECT_EQ(peek32(kIdleCount), 0u);
}

TEST_F(HandoverTest, FailedOrExcludedRequestsSendNothingButResetTheIdleCount) {
  struct row {
    u32 index;
    u8 no_send;
  };
  const row rows[] = {{0xFFFFFFFFu, 0}, {0x0000FFFFu, 0}, {3, 0x20}, {3, 0x40}, {3, 0x80}, {3, 0xE0}};
  for (const row& r : rows) {
    SetUp();
    answering();
    object(3, 0x0055, r.no_send);
    stub_ret(kFindObject, r.index);
    requests = {{0x0055}};
    poke32(kIdleCount, 31);
    fill(kStaged, 16, 0x5A);
    ASSERT_TRUE(run(kAnswerState));
    EXPECT_TRUE(sends.empty()) << r.index;
    EXPECT_EQ(count(kFindObject), 1);
    EXPECT_EQ(peek32(kIdleCount), 0u);
    EXPECT_EQ(peek32(kStaged), 0x5A5A5A5Au);
    EXPECT_EQ(peek32(kPool + kRecordSize * 3 + OBJ_STATE_FLAGS), 0x12345678u);
    EXPECT_EQ(g::r(g::V0), 0u);
    TearDown();
  }
}

TEST_F(HandoverTest, AnswerEndsAfter32IdleFramesOrWhenTheTimeoutRunsOut) {
  answering();
  int frames = 0;
  do {
    ASSERT_TRUE(run(kAnswerState));
    ++frames;
  } while (g::r(g::V0) == 0 && frames < 100);
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(peek32(kIdleCount), 32u);
  EXPECT_EQ(peek32(kLinkMode), 1u);
  EXPECT_EQ(peek32(kLinkTimeout), 0u);
  EXPECT_EQ(peek8(kGameFlags), 0x40u);
  EXPECT_EQ(count(kLinkSend), 32);  // the last frame sends too
  ASSERT_TRUE(run(kAnswerState));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(count(kLinkSend), 32);

  // A request every frame: 301 frames.
  SetUp();
  answering();
  object(2, 0x0009);
  stub_ret(kFindObject, 0xFFFFFFFFu);
  requests.assign(400, std::vector<u32>{0x0009});
  frames = 0;
  do {
    ASSERT_TRUE(run(kAnswerState));
    ++frames;
  } while (g::r(g::V0) == 0 && frames < 400);
  EXPECT_EQ(frames, 301);
  EXPECT_EQ(peek32(kAnswerTimeout), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kOver), 1u);
}

TEST_F(HandoverTest, IntakeKeepsTopBitRequestsAndNotesTheStagedObject) {
  struct row {
    s16 staged;
    std::vector<u32> ids;
    u16 requested;
    u32 fresh;
  };
  const row rows[] = {
      {-1, {}, 0xFFFF, 1},
      {-1, {0x0010, 0x0020}, 0x0020, 1},          // the last plain one wins
      {-1, {0x8010, 0x0020}, 0x8010, 1},          // a top-bit request is kept
      {-1, {0x8010, 0x0020, 0x8030}, 0x8030, 1},  // and replaced by the next one
      {-1, {0x0010, 0xFFFF}, 0xFFFF, 0},          // 0xFFFF cancels; matches "nothing staged"
      {-1, {0x0010, 0xFFFF, 0x0040}, 0x0040, 0},
      {0x0020, {0x0010, 0x0020, 0x0030}, 0x0030, 0},
      {0x0020, {0x0010}, 0x0010, 1},
      {-32752, {0x8010}, 0x8010, 0},  // staged id compared as 16 bits
  };
  for (const row& r : rows) {
    SetUp();
    answering();
    poke16(kStagedId, u16(r.staged));
    stub_ret(kFindObject, 0xFFFFFFFFu);
    requests = {r.ids};
    ASSERT_TRUE(run(kAnswerState));
    EXPECT_EQ(peek16(kRequested), r.requested) << r.ids.size() << " " << r.staged;
    EXPECT_EQ(peek32(kFreshCopy), r.fresh) << r.ids.size() << " " << r.staged;
    TearDown();
  }
}

TEST_F(HandoverTest, IntakeTakesRequestsAlsoOutsideTheHandover) {
  poke16(kRequested, 0x9000);
  poke16(kStagedId, 0x0005);
  poke32(kFreshCopy, 1);
  g::r(g::A0, 0x00000005);
  ASSERT_TRUE(run(kHandoverRequest));
  EXPECT_EQ(peek16(kRequested), 0x9000u);
  EXPECT_EQ(peek32(kFreshCopy), 0u);
  poke16(kRequested, 0x0007);
  g::r(g::A0, 0xFFFF8001u);  // sign-extended by the decoder
  ASSERT_TRUE(run(kHandoverRequest));
  EXPECT_EQ(peek16(kRequested), 0x8001u);
}

TEST_F(HandoverTest, StepRunsTheSelectedStateRoutineAndPassesItsResult) {
  poke32(kStateTable + 0, 0x80001230u);
  poke32(kStateTable + 4, 0x80001240u);
  stub_ret(0x80001230u, 0);
  stub_ret(0x80001240u, 0x5Au);
  poke32(kState, 1);
  ASSERT_TRUE(run(kStep));
  EXPECT_EQ(g::r(g::V0), 0x5Au);
  EXPECT_EQ(called_addrs(), std::vector<u32>{0x80001240u});
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(HandoverTest, StepThroughAnUnknownAddressTraps) {
  poke32(kStateTable + 8, 0x80001234u);
  poke32(kState, 2);
  EXPECT_EXIT(run(kStep), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}
