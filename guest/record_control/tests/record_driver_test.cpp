// The play globals, the per-frame record driver (order of its steps, fades,
// holds, timed callback, the other record's step), the hook caller's start
// routines and draw pass, and the track positioning of a record.
#include <gtest/gtest.h>

#include "guest/record_control/tests/record_test.h"

using namespace record_control;

TEST_F(RecordTest, PlayGlobalsStartFromTheDefaults) {
  poke32(kLocalIndex, 1);
  const std::vector<u8> light = {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x61, 0x62};
  poke_bytes(kDefaultLight, light);
  poke8(kDefaultPair, 0xA3);
  poke8(kDefaultPair + 1, 0x40);
  for (u32 i = 0; i < 16; ++i) poke32(kColourTable + 4 * i, 0x00100000u + i);
  for (u32 a : {kSeenA, kSeenB, kSlot1Left, kSlot2Left}) poke32(a, 0xDEAD);
  fill(kViewBlock, 64, 0xEE);
  fill(kSlot1Prev, 32, 0xEE);
  stub(kDepthFade);
  ASSERT_TRUE(run(kPlayGlobals));
  EXPECT_EQ(peek32(kViewInUse), kRec1);
  EXPECT_EQ(peek32(kLightInUse), kRec1 + 842);
  EXPECT_EQ(peek16(kProjectionParam), 1440);
  for (u32 a : {kSeenA, kSeenB, kSlot1Left, kSlot2Left}) EXPECT_EQ(peek32(a), 0u);
  for (u32 dst : {kSlot1Prev, kSlot2Prev, kSlot1Target, kSlot2Target})
    for (u32 b = 0; b < 12; ++b) EXPECT_EQ(peek8(dst + b), light[b]) << std::hex << dst;
  EXPECT_EQ(peek32(kPairA), 0xA340A340u);
  EXPECT_EQ(peek8(kViewBlock + 60), 0xEE);  // neighbours of the copies untouched
  EXPECT_EQ(peek8(kViewBlock + 31), 0xEE);
  EXPECT_EQ(peek32(kSlot1Length), 0xEEEEEEEEu);
  const auto calls = calls_of(kDepthFade);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a[0], 3u);
  EXPECT_EQ(calls[0].a[1], 0x40u);
  EXPECT_EQ(calls[0].a[2], 0x0010000Au);
  EXPECT_EQ(calls[0].a[3], 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

class DriverTest : public RecordTest {
 protected:
  u32 block_ = 0x80400000u;
  bool open_segment_ = false;  // the track step sets the fade-stop request
  void arrange(u32 index, u32 state, u8 mode, s16 frame, s16 limit) {
    poke32(kLocalIndex, index);
    poke32(kTopMode, state);
    const u32 rec = record(index);
    poke32(rec + PR_NODE, block_);
    poke8(block_ + NODE_FADE_MODE, mode);
    poke16(rec + PR_TRACK_POS, u16(frame));
    poke16(rec + PR_TRACK_LEN, u16(limit));
    poke32(kSegmentOpened, 0x55);
    logging(kGauge);
    logging(kEmptyHook, [] { g::r(g::V0, g::r(g::A0) == 0x008080FFu ? 0x12345u : 0u); });
    logging(kTrackStep, [this] {
      if (open_segment_) poke32(kSegmentOpened, 1);
    });
    for (u32 a : {kDisplayBits, kFadeDown, kFadeUp, kFadeStop, kShake, kViewSetup, kLightBlend}) logging(a);
  }
};

TEST_F(DriverTest, StepsFadesAndSwitchBitsInOrder) {
  const u32 G = kGauge, I = kEmptyHook, T = kTrackStep, S = kDisplayBits, D = kFadeDown, U = kFadeUp, X = kFadeStop,
            K = kShake, V = kViewSetup, B = kLightBlend;
  struct row {
    u32 index, state;
    u8 mode;
    s16 frame, limit;
    bool open, other;
    std::vector<logged> expect;
  };
  const row rows[] = {
      // Mode 0 two frames before the end: the fade down, switch bits (1,1) then (0,1); stop request ends it.
      {0,
       5,
       0,
       98,
       100,
       true,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 1, 1},
        {D, 0, 60},
        {S, 0, 1},
        {X, 0, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
      // Mode 0 elsewhere: only the switch bits; no stop request.
      {0,
       5,
       0,
       97,
       100,
       false,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 1, 1},
        {S, 0, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
      // States 20 and 22: no forced switch bits, the stop request is ignored; mode 101-254 fades up at -31.
      {1,
       20,
       101,
       69,
       100,
       true,
       true,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec1, 0},
        {U, 0, 30},
        {K, kRec1, 0},
        {V, kRec1, 0},
        {B, kRec1, 0},
        {T, kRec0, 0},
        {I, 0x12345, 0}}},
      {1,
       22,
       254,
       69,
       100,
       false,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec1, 0},
        {U, 0, 30},
        {K, kRec1, 0},
        {V, kRec1, 0},
        {B, kRec1, 0},
        {I, 0x12345, 0}}},
      // States 21, 22 and 23 with the stop request: only 22 ignores it and
      // leaves out the forced switch bits.
      {0,
       21,
       0,
       97,
       100,
       true,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 1, 1},
        {S, 0, 1},
        {X, 0, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
      {0,
       22,
       0,
       97,
       100,
       true,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 0, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
      {0,
       23,
       0,
       97,
       100,
       true,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 1, 1},
        {S, 0, 1},
        {X, 0, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
      // Modes 1-100 and 255: no fade.
      {0,
       7,
       100,
       98,
       100,
       false,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 1, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
      {0,
       7,
       255,
       69,
       100,
       false,
       false,
       {{G, 0, 0},
        {I, 0x008080FF, 0},
        {T, kRec0, 0},
        {S, 1, 1},
        {K, kRec0, 0},
        {V, kRec0, 0},
        {B, kRec0, 0},
        {I, 0x12345, 0}}},
  };
  for (const row& r : rows) {
    SetUp();
    log_.clear();
    open_segment_ = r.open;
    arrange(r.index, r.state, r.mode, r.frame, r.limit);
    const u32 other = record(1 - r.index);
    poke32(other + PR_FLAGS, r.other ? 0x8000u : 0xFFFF7FFFu & ~kFrozenBit);
    ASSERT_TRUE(run(kRecordDriver));
    EXPECT_EQ(log_, r.expect) << r.index << " state " << r.state << " mode " << int(r.mode);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The game-state word is read again for the fade-stop request: a call in
// between that changes it decides the request by the new value.
TEST_F(DriverTest, TheFadeStopRequestReadsTheGameStateAgain) {
  struct row {
    u32 state;
    u8 mode;
    s16 frame;
    u32 changer, changed;  // the call that writes the word, and its value
    bool stopped;
  };
  const row rows[] = {
      {5, 7, 50, kDisplayBits, 22, false},  // forced switch bits, then state 22
      {5, 7, 50, kDisplayBits, 20, false}, {21, 7, 50, kDisplayBits, 23, true},
      {20, 101, 69, kFadeUp, 5, true},  // no switch bits in state 20; the fade up sets 5
      {22, 0, 98, kFadeDown, 21, true},
  };
  for (const row& r : rows) {
    SetUp();
    log_.clear();
    open_segment_ = true;
    arrange(0, r.state, r.mode, r.frame, 100);
    logging(r.changer, [v = r.changed] { g::wr32(kTopMode, v); });
    ASSERT_TRUE(run(kRecordDriver));
    EXPECT_EQ(count(kFadeStop), r.stopped ? 1 : 0) << r.state << " then " << r.changed;
    TearDown();
  }
}

TEST_F(DriverTest, HoldOfRecordZeroOrSuspensionLeavesOnlyTheGauge) {
  struct row {
    u32 index, hold0, suspended;
  };
  for (const row& r : {row{1, kFrozenBit, 0}, row{0, kFrozenBit, 0}, row{1, 0, 1}}) {
    SetUp();
    log_.clear();
    arrange(r.index, 5, 0, 0, 10);
    poke32(kRec0 + PR_FLAGS, r.hold0);
    poke32(kHoldFlag, r.suspended);
    ASSERT_TRUE(run(kRecordDriver));
    EXPECT_EQ(log_, (std::vector<logged>{{kGauge, 0, 0}})) << r.index;
    EXPECT_EQ(peek32(kSegmentOpened), 0x55u);
    TearDown();
  }
  // The hold bit of record 1 does not stop the driver.
  SetUp();
  arrange(1, 5, 0, 0, 10);
  poke32(kRec1 + PR_FLAGS, kFrozenBit);
  ASSERT_TRUE(run(kRecordDriver));
  EXPECT_EQ(count(kTrackStep), 1);
}

TEST_F(DriverTest, TimedCallbackRunsUnpausedUntilItsLimit) {
  struct row {
    s16 pause, count, limit;
    int calls;
    u16 count_after;
    bool bit_after;
  };
  const row rows[] = {
      {0, 0, 1, 1, 1, false},  // a limit of 1 runs once
      {0, 3, 10, 1, 4, true},
      {1, 3, 10, 0, 3, true},                // paused: neither called nor counted
      {0, 0x7FFF, 0x7FFF, 1, 0x8000, true},  // the count wraps negative, below the limit
  };
  for (const row& r : rows) {
    SetUp();
    log_.clear();
    arrange(0, 5, 50, 0, 10);
    poke16(kPause, u16(r.pause));
    poke32(kRec0 + PR_STATE, 0x80000020u);
    poke32(kRec0 + PR_CALLBACK, 0x80500000u);
    poke16(kRec0 + PR_CALLBACK_COUNT, u16(r.count));
    poke16(kRec0 + PR_CALLBACK_LIMIT, u16(r.limit));
    logging(0x80500000u);
    ASSERT_TRUE(run(kRecordDriver));
    const auto cb = calls_of(0x80500000u);
    ASSERT_EQ(int(cb.size()), r.calls);
    if (r.calls) {
      EXPECT_EQ(cb[0].a[0], kRec0);
    }
    EXPECT_EQ(peek16(kRec0 + PR_CALLBACK_COUNT), r.count_after);
    EXPECT_EQ(peek32(kRec0 + PR_STATE), r.bit_after ? 0x80000020u : 0x80000000u);
    // The record's own steps still run while paused.
    EXPECT_EQ(count(kTrackStep), 1);
    TearDown();
  }
}

class HookTest : public RecordTest {
 protected:
  static constexpr u32 kA = 0x80600000u, kB = 0x80600100u;
  u32 a0_of_b_ = 0;
  void SetUp() override {
    RecordTest::SetUp();
    logging(kA, [] { g::r(g::A0, 0x777); });
    logging(kB);
    logging(kDrawPass);
  }
};

TEST_F(HookTest, NewStartRoutinesRunOnceThenTheDrawPass) {
  struct row {
    u32 index, a, b, seen_a, seen_b, suspended;
    std::vector<logged> expect;
  };
  const u32 base = kRecords;
  const row rows[] = {
      {0, kA, 0, 0, 0, 0, {{kA, base, 0}, {kDrawPass, kRec0, 0}}},
      {1, 0, kB, 0, 0, 0, {{kB, base, 0}, {kDrawPass, kRec1, 0}}},  // a0 still the records' base
      {1, kA, kB, 0, 0, 0, {{kA, base, 0}, {kB, 0x777, 0}, {kDrawPass, kRec1, 0}}},
      {0, kA, kA, 0, 0, 0, {{kA, base, 0}, {kA, 0x777, 0}, {kDrawPass, kRec0, 0}}},  // called twice
      {0, kB, kA, kA, kB, 0, {{kDrawPass, kRec0, 0}}},  // moved between the words: not run again
      {0, kA, 0, 0, 0, 1, {{kA, base, 0}}},             // suspended: no draw pass
  };
  for (const row& r : rows) {
    SetUp();
    log_.clear();
    poke32(kLocalIndex, r.index);
    const u32 rec = record(r.index);
    poke32(rec + PR_START_A, r.a);
    poke32(rec + PR_START_B, r.b);
    poke32(kSeenA, r.seen_a);
    poke32(kSeenB, r.seen_b);
    poke32(kHoldFlag, r.suspended);
    poke32(kRec0 + PR_FLAGS, kFrozenBit);  // record 0's hold matters only when it is this cabinet's
    if (r.index == 0) poke32(kRec0 + PR_FLAGS, 0);
    ASSERT_TRUE(run(kHookCaller));
    EXPECT_EQ(log_, r.expect) << r.index << " " << std::hex << r.a << " " << r.b;
    EXPECT_EQ(peek32(kSeenA), r.a);
    EXPECT_EQ(peek32(kSeenB), r.b);
    TearDown();
  }
}

TEST_F(HookTest, HeldRecordRunsNothing) {
  poke32(kLocalIndex, 1);
  poke32(kRec1 + PR_FLAGS, kFrozenBit);
  poke32(kRec1 + PR_START_A, kA);
  poke32(kSeenA, 0x99);
  ASSERT_TRUE(run(kHookCaller));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(peek32(kSeenA), 0x99u);
}

TEST_F(RecordTest, TrackPositionMirrorsTheEndBitThenEvaluates) {
  for (u32 state : {0x2u, 0xFFFFFFFDu}) {
    SetUp();
    const u32 q = kRec1;
    poke32(q + PR_STATE, state);
    poke32(q + PR_FLAGS, state & 2 ? 0x00000001u : 0xFFFFFFFFu);
    poke16(q + PR_TRACK_POS, 0xFFF0);
    stub(kTrackEval);
    g::r(g::A0, q);
    ASSERT_TRUE(run(kTrackPosition));
    EXPECT_EQ(peek32(q + PR_FLAGS), state & 2 ? 0x04000001u : 0xFBFFFFFFu);
    const auto c = calls_of(kTrackEval);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].a[0], 0xFFFFFFF0u);
    EXPECT_EQ(c[0].a[1], q + 224);
    EXPECT_EQ(c[0].a[2], q);
    EXPECT_EQ(c[0].a[3], q + 12);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
