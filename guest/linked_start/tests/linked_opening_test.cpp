// The linked game start and the opening frame: the start without linked play
// touches nothing but the mode word; the set-up's calls in order with their
// arguments and the words it writes; each frame's record writes, its verdict
// on the state machine's result and the services that run in every case.
#include <gtest/gtest.h>

#include "guest/linked_start/linked_start.h"
#include "guest/testing/routine_test.h"

using namespace linked_start;

namespace {

struct arg_call {
  u32 addr, a0, a1;
  bool operator==(const arg_call& o) const { return addr == o.addr && a0 == o.a0 && a1 == o.a1; }
};
// Lets a failed EXPECT_EQ on two calls show the address and both arguments in hex.
std::ostream& operator<<(std::ostream& os, const arg_call& c) {
  return os << std::hex << "{" << c.addr << ", " << c.a0 << ", " << c.a1 << "}" << std::dec;
}

// Listed in the order the frame calls them, since the frame test compares the log entry by entry.
const u32 kFrameServices[] = {kLocalCounters, kRecordDriver, kHookCaller, kRecordsUpdate,
                              kObjectPass,    kFrameEnd3d,   kLinkSend};

class LinkedOpeningTest : public GuestRoutineTest {
 protected:
  // One entry for each stubbed call, in the order of the calls; a0 and a1 are the registers as
  // they stood on entry, whether or not the callee takes arguments.
  std::vector<arg_call> log;
  // The mode word as the first frame service finds it; -99 is no mode, so a frame that never
  // reaches the service is noticed.
  s32 mode_at_frame = -99;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Tests with several rows call SetUp again for each row, and without this the log would still
    // hold the calls of the row before.
    log.clear();
    // kOpeningFrame is left out on purpose of this list: unless a test stubs it, the start's last
    // call runs the real frame.
    const u32 all[] = {kNewGameStart,  kSeedRandom,    kDisplayBits,  kRasterSplit,    kBackdrop,
                       kFadeDown,      kClearPage,     kSetTextMode,  kDisplayReset,   kLinkEventsClear,
                       kAutoFireClose, kCountersClear, kSoundOn,      kSetSendSwitch,  kEmptyRoutine,
                       kStatusReset,   kPlayGlobals,   kInit,         kResetGameState, kLinkTrackReset,
                       kCountersReset, kCoinDisarm,    kReqStart,     kLinkReceive,    kLinkSend,
                       kWindowPrint,   kLocalCounters, kRecordDriver, kHookCaller,     kRecordsUpdate,
                       kObjectPass,    kFrameEnd3d};
    for (u32 a : all) log_calls(a);
    // The result is read when the stub runs, not when it is installed, so a test may set
    // opening_result after SetUp.
    stub(kReqStep, [this](u32) {
      log.push_back({kReqStep, 0, 0});
      g::r(g::V0, u32(opening_result));
    });
    // Both records: distinct flag words, canaries around the written fields.
    poke32(record(0) + PR_FLAGS, 0x00008002u);
    poke32(record(1) + PR_FLAGS, 0x80008000u);
    poke16(record(0) + PR_HOLD, 0x1111);
    poke16(record(1) + PR_HOLD, 0x2222);
    poke16(record(0) + PR_HOLD - 2, 0xC0C0);
    poke16(record(0) + PR_HOLD + 2, 0xC0C0);
    // Bits 0 and 2 are set beforehand, so that a plain store of the failure bit would show: 0x05
    // must become 0x85, not 0x80.
    poke8(kGameFlags, 0x05);
    poke32(kLinkTimeout, 16);
    // 0x77 is none of the modes written here; finding it afterwards means that the mode word was
    // not stored.
    poke32(kTopMode, 0x77);
  }
  s32 opening_result = 0;
  void log_calls(u32 addr) {
    stub(addr, [this, addr](u32) {
      log.push_back({addr, g::r(g::A0), g::r(g::A1)});
      if (addr == kLocalCounters) mode_at_frame = s32(peek32(kTopMode));
    });
  }
};

TEST_F(LinkedOpeningTest, StartWithoutLinkedPlayOnlySelectsModeFive) {
  // The whole word must equal 2: 3 and 0x80000002 also have bit 1 set, so a test of that bit alone
  // would wrongly take them for linked play.
  for (u32 link : {0u, 1u, 3u, 0x80000002u}) {
    SetUp();
    poke32(kLinkMode, link);
    // A nonzero index shows that this path skips the set-up, which would clear it.
    poke32(kLocalIndex, 1);
    ASSERT_TRUE(run(kLinkedStart));
    EXPECT_EQ(peek32(kTopMode), 5u) << link;
    EXPECT_TRUE(calls().empty()) << link;
    EXPECT_EQ(peek32(kLinkMode), link);
    EXPECT_EQ(peek32(kLocalIndex), 1u);
    EXPECT_EQ(peek32(record(0) + PR_FLAGS), 0x00008002u);
    EXPECT_EQ(peek32(record(1) + PR_FLAGS), 0x80008000u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LinkedOpeningTest, LinkedStartPreparesInOrderThenRunsTheFirstFrame) {
  poke32(kLinkMode, 2);
  poke32(kLocalIndex, 1);
  // The link mode word is stored again between the sound switch-on and the
  // message switch: a stub in between changes it first.
  stub(kSoundOn, [this](u32) {
    log.push_back({kSoundOn, 0, 0});
    poke32(kLinkMode, 9);
  });
  std::vector<s32> mode_seen, index_seen;
  std::vector<u32> flags_seen;
  // Stands in for the real frame, so that the log ends with the start's own calls; it notes the
  // mode because 8 must be stored before the frame is entered.
  stub(kOpeningFrame, [&](u32) {
    log.push_back({kOpeningFrame, 0, 0});
    mode_seen.push_back(s32(peek32(kTopMode)));
  });
  // This is the first call after the flag and index stores, so what it sees proves that they were
  // made by then and not merely by the end.
  stub(kLinkEventsClear, [&](u32) {
    log.push_back({kLinkEventsClear, 0, 0});
    index_seen.push_back(s32(peek32(kLocalIndex)));
    flags_seen = {peek32(record(0) + PR_FLAGS), peek32(record(1) + PR_FLAGS)};
  });
  ASSERT_TRUE(run(kLinkedStart));
  const std::vector<arg_call> want = {{kNewGameStart, 1, 0},   {kSeedRandom, 0, 0},
                                      {kDisplayBits, 0, 1},    {kRasterSplit, 0xFFFFFFFFu, 0},
                                      {kBackdrop, 0, 0},       {kFadeDown, 0, 0x2000},
                                      {kClearPage, 0, 0},      {kSetTextMode, 2, 0},
                                      {kDisplayReset, 0, 0},   {kLinkEventsClear, 0, 0},
                                      {kAutoFireClose, 0, 0},  {kCountersClear, 0, 0},
                                      {kSoundOn, 0, 0},        {kSetSendSwitch, 1, 0},
                                      {kEmptyRoutine, 0, 0},   {kStatusReset, 0, 0},
                                      {kPlayGlobals, 0, 0},    {kInit, 0, 0},
                                      {kResetGameState, 0, 0}, {kLinkTrackReset, 0, 0},
                                      {kCountersReset, 0, 0},  {kCoinDisarm, 0, 0},
                                      {kReqStart, 1, 0},       {kOpeningFrame, 0, 0}};
  // Arguments are compared only where the routine passes them.
  ASSERT_EQ(log.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(log[i].addr, want[i].addr) << i;
    const u32 a = want[i].addr;
    // These routines get one argument, so a1 holds whatever was left in the register and is not
    // compared.
    if (a == kNewGameStart || a == kSetTextMode || a == kSetSendSwitch || a == kReqStart || a == kBackdrop) {
      EXPECT_EQ(log[i].a0, want[i].a0) << i;
    }
    if (a == kDisplayBits || a == kRasterSplit || a == kFadeDown) {
      EXPECT_EQ(log[i], want[i]) << i;
    }
  }
  EXPECT_EQ(mode_seen, std::vector<s32>{8});
  EXPECT_EQ(index_seen, std::vector<s32>{0});
  // Bit 29 is added to both records and the other bits stay: 0x00008002 becomes 0x20008002, and
  // 0x80008000 becomes 0xA0008000.
  EXPECT_EQ(flags_seen, (std::vector<u32>{0x20008002u, 0xA0008000u}));
  EXPECT_EQ(peek32(kLinkMode), 2u);
  EXPECT_EQ(peek32(kTopMode), 8u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(LinkedOpeningTest, FrameActsOnTheOpeningResultAndAlwaysRunsTheServices) {
  struct row {
    s32 result;
    u32 index;
    u32 mode_after;
    bool failed;
  };
  // Only the sign of the result counts: -1 and the lowest s32 both fail, 1 and 0x7FFF both end the
  // opening, and 0 leaves the mode at 0x77. The index varies so that each record is the own one in
  // some row.
  const row rows[] = {
      {0, 0, 0x77, false}, {-1, 1, 5, true}, {s32(0x80000000u), 0, 5, true}, {1, 1, 6, false}, {0x7FFF, 0, 6, false}};
  for (const row& r : rows) {
    SetUp();
    opening_result = r.result;
    poke32(kLocalIndex, r.index);
    ASSERT_TRUE(run(kOpeningFrame));
    std::vector<arg_call> want = {{kLinkReceive, 0, 0}, {kReqStep, 0, 0}};
    // The outcome's calls come between the state machine's step and the services; a result of 0
    // adds none.
    if (r.failed) want.push_back({kWindowPrint, kFailureText, 0});
    if (r.result > 0) {
      want.push_back({kFadeDown, 0x02000000u, 10});
      want.push_back({kDisplayBits, 1, 1});
    }
    for (u32 s : kFrameServices) want.push_back({s, 0, 0});
    ASSERT_EQ(log.size(), want.size()) << r.result;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(log[i].addr, want[i].addr) << r.result << " " << i;
      if (want[i].addr == kWindowPrint) {
        EXPECT_EQ(log[i].a0, kFailureText);
      }
      if (want[i].addr == kFadeDown || want[i].addr == kDisplayBits) {
        EXPECT_EQ(log[i], want[i]);
      }
    }
    EXPECT_EQ(peek32(kTopMode), r.mode_after) << r.result;
    // Taken at kLocalCounters, the first service, so the new mode must already stand when the
    // services begin.
    EXPECT_EQ(mode_at_frame, s32(r.mode_after)) << "the services run after the choice";
    EXPECT_EQ(peek8(kGameFlags), r.failed ? 0x85 : 0x05) << r.result;
    EXPECT_EQ(peek32(kLinkTimeout), r.failed ? 0u : 16u) << r.result;
    // The own record gets bit 11 and the hold halfword, the other none.
    const u32 own = record(r.index), other = record(1 - r.index);
    // Bit 11 is ORed in: 0x80008000 gives 0x80008800, and 0x00008002 gives 0x00008802.
    const u32 own_flags = r.index ? 0x80008800u : 0x00008802u;
    const u32 other_flags = r.index ? 0x00008002u : 0x80008000u;
    EXPECT_EQ(peek32(own + PR_FLAGS), own_flags);
    EXPECT_EQ(peek32(other + PR_FLAGS), other_flags);
    EXPECT_EQ(peek16(own + PR_HOLD), 240u);
    EXPECT_EQ(peek16(other + PR_HOLD), r.index ? 0x1111u : 0x2222u);
    // With index 0 these are the neighbours of the stored halfword, which a wider store would
    // overwrite; with index 1 record 0 must not be written at all.
    EXPECT_EQ(peek16(record(0) + PR_HOLD - 2), 0xC0C0u);
    EXPECT_EQ(peek16(record(0) + PR_HOLD + 2), 0xC0C0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LinkedOpeningTest, StartRunsTheRealFrameOnRecordZero) {
  poke32(kLinkMode, 2);
  // The start clears this index before the frame reads it, so the frame must work on record 0
  // although 1 stood here.
  poke32(kLocalIndex, 1);
  opening_result = 0;
  ASSERT_TRUE(run(kLinkedStart));
  EXPECT_EQ(peek32(kTopMode), 8u);
  // Record 0 gets bit 29 from the start and bit 11 from the frame, while record 1 gets bit 29
  // alone and keeps its hold value.
  EXPECT_EQ(peek32(record(0) + PR_FLAGS), 0x20008802u);
  EXPECT_EQ(peek32(record(1) + PR_FLAGS), 0xA0008000u);
  EXPECT_EQ(peek16(record(0) + PR_HOLD), 240u);
  EXPECT_EQ(peek16(record(1) + PR_HOLD), 0x2222u);
  ASSERT_FALSE(log.empty());
  // The frame ends with the link send, and the start makes no further call once the frame returns.
  EXPECT_EQ(log.back().addr, kLinkSend);
}

}  // namespace
