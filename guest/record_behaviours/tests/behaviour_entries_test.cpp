// The behaviour wrappers (mark, record counter with the link lag, member
// call), the update-routine installers and the counters' comparisons.
#include <gtest/gtest.h>

#include "guest/record_behaviours/record_behaviours.h"
#include "guest/record_control/tests/record_test.h"

using namespace record_behaviours;

class EntryTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec1;
};

// Each wrapper sets the mark bit 0x02000000 in the state, advances the counter and then calls its
// member with the same record; the three differ in the member, not in the counter's rule.
TEST_F(EntryTest, FrameWrappersAdvanceTheCounterThenCallTheirMember) {
  struct wrapper {
    u32 routine, member;
  };
  struct row {
    u32 control, lag, counter, after;
    bool lag_asked;
  };
  // Without kLinkDrivenBit the counter gains one step of 832 and the lag of 7 is not asked for.
  // With it the gain is lag x 832: 1664 for 2, nothing for 0. The sum wraps at 32 bits, 0xFFFFFF00
  // + 832 giving 0x240.
  const row rows[] = {
      {0x0, 7, 100, 100 + 832, false},
      {kLinkDrivenBit, 2, 100, 100 + 1664, true},
      {kLinkDrivenBit, 0, 100, 100, true},
      {0x0, 0, 0xFFFFFF00u, 0xFFFFFF00u + 832, false},  // wraps
  };
  for (const wrapper& w :
       {wrapper{kWrapFrame1, kObjectPose1}, wrapper{kWrapFrame2, kObjectPose2}, wrapper{kWrapFrame3, kTrackPosition}}) {
    for (const row& r : rows) {
      SetUp();
      stub_ret(kLinkAge, r.lag);
      u32 state_seen = 0, counter_seen = 0;
      stub(w.member, [&](u32) {
        // State and counter are read inside the member's call, since a look after the return could
        // not tell whether they were written before it.
        state_seen = g::rd32(R + PR_STATE);
        counter_seen = g::rd32(R + PR_COUNTER);
        // The member spoils S0, so the 0x5150 checked after the run comes back only if the wrapper
        // saves and restores the register itself.
        g::r(g::S0, 0xBAD);
      });
      poke32(R + PR_STATE, 0x1);
      poke32(R + PR_FLAGS, r.control);
      poke32(R + PR_COUNTER, r.counter);
      g::r(g::S0, 0x5150);
      g::r(g::A0, R);
      ASSERT_TRUE(run(w.routine));
      EXPECT_EQ(count(kLinkAge), r.lag_asked ? 1 : 0);
      EXPECT_EQ(state_seen, 0x02000001u);
      EXPECT_EQ(counter_seen, r.after) << std::hex << w.routine << " " << r.control << " " << r.lag;
      EXPECT_EQ(calls_of(w.member)[0].a[0], R);
      EXPECT_EQ(g::r(g::S0), 0x5150u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(EntryTest, StartWrappersMarkAndCallWithoutTouchingTheCounter) {
  struct wrapper {
    u32 routine, member;
  };
  for (const wrapper& w : {wrapper{kWrapStart1, kObjectStart1}, wrapper{kWrapStart2, kObjectStart2}}) {
    SetUp();
    u32 state_seen = 0;
    stub(w.member, [&](u32) { state_seen = g::rd32(R + PR_STATE); });
    poke32(R + PR_COUNTER, 1234);
    g::r(g::A0, R);
    ASSERT_TRUE(run(w.routine));
    EXPECT_EQ(state_seen, 0x02000000u);
    EXPECT_EQ(calls_of(w.member)[0].a[0], R);
    EXPECT_EQ(peek32(R + PR_COUNTER), 1234u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    // The last row is closed here, so the part after the loop needs its own SetUp; gtest's
    // TearDown after the body closes that one.
    TearDown();
  }
  // The plain counter's start: 0x20000, no call.
  SetUp();
  poke32(R + PR_COUNTER, 1234);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kWrapStart3));
  EXPECT_EQ(peek32(R + PR_COUNTER), 0x20000u);
  EXPECT_EQ(peek32(R + PR_STATE), 0x02000000u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(EntryTest, LargerCounterAndLargestValueCompareUnsigned) {
  struct pair {
    u32 a, b, larger;
  };
  // The last two pairs would come out the other way round in a signed comparison, where 0xFFFFFFFF
  // is -1 and less than 3.
  for (const pair& p : {pair{5, 7, 7}, pair{7, 5, 7}, pair{0, 0, 0}, pair{0x80000000u, 0x7FFFFFFFu, 0x80000000u},
                        pair{3, 0xFFFFFFFFu, 0xFFFFFFFFu}}) {
    poke32(kCounter0, p.a);
    poke32(kCounter1, p.b);
    ASSERT_TRUE(run(kLargerCounter));
    EXPECT_EQ(g::r(g::V0), p.larger);
  }
  struct keep {
    u32 stored, given, after;
  };
  // An equal or smaller value leaves the stored one as it is. Compared as signed, 0x80000000 would
  // be negative and lose to both 0x7FFFFFFF and 1.
  for (const keep& k : {keep{5, 9, 9}, keep{9, 9, 9}, keep{9, 5, 9}, keep{0x7FFFFFFF, 0x80000000u, 0x80000000u},
                        keep{0x80000000u, 1, 0x80000000u}}) {
    poke32(kLargestSeen, k.stored);
    g::r(g::A0, k.given);
    ASSERT_TRUE(run(kKeepLargest));
    EXPECT_EQ(peek32(kLargestSeen), k.after);
  }
}

TEST_F(EntryTest, PathInstallerPreparesTheWorkArea) {
  const u32 obj = 0x80480000u;
  // The fill covers +424 to +513, so a field that still reads 0xEE bytes was not written, and a
  // zero was really stored.
  fill(R + 424, 90, 0xEE);
  poke32(R + PR_IDLE_OBJECT, obj);
  poke32(obj + 4, 0x12345678u);
  poke32(obj + 8, 0x9ABCDEF0u);
  for (u32 k = 0; k < 3; ++k) {
    poke32(R + 4 * k, 0x01000000u * (k + 1));
    poke16(R + 12 + 2 * k, u16(0xA000 + k));
  }
  poke16(R + PR_TRACK_POS, 33);
  poke16(R + PR_TRACK_LEN, 0x4444);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kInstallPath));
  EXPECT_EQ(peek32(R + PR_STATE), 0x02000000u);
  EXPECT_EQ(peek32(R + PR_COUNTER), 0xEEEEEEEEu);
  for (u32 off : {428u, 436u, 444u, 448u, 452u, 456u, 472u, 476u, 480u, 484u, 488u, 492u})
    EXPECT_EQ(peek32(R + off), 0u) << off;
  EXPECT_EQ(peek16(R + 432), 0x5678);
  // The old track length is kept at +434 before the low halfword of the idle object's word +8,
  // 0xDEF0, replaces it; in the other order +434 would hold the new length.
  EXPECT_EQ(peek16(R + 434), 0x4444);
  EXPECT_EQ(peek16(R + 440), 0xEEEE);  // left alone
  EXPECT_EQ(peek16(R + 442), 0xEEEE);
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(peek32(R + 460 + 4 * k), 0x01000000u * (k + 1));
    EXPECT_EQ(peek16(R + 496 + 2 * k), 0xA000 + k);
  }
  EXPECT_EQ(peek16(R + 502), 0xEEEE);
  EXPECT_EQ(peek16(R + PR_TRACK_LEN), 0xDEF0);
  EXPECT_EQ(peek16(R + PR_TRACK_POS), 0);
  EXPECT_EQ(peek32(R + PR_UPDATE), kSwayDrawRamp);
}

TEST_F(EntryTest, CountInstallersTakeTheirObjectsFrameCount) {
  struct row {
    u32 routine;
    u16 count;
    bool clears;
  };
  // The idle installer takes its count from the idle object, the other two from the segment
  // object, each from the low halfword of word +4. Only kInstallCountClear resets kLargestSeen.
  for (const row& r : {row{kInstallCountClear, 0x2222, true}, row{kInstallCountIdle, 0x1111, false},
                       row{kInstallCountSegment, 0x2222, false}}) {
    SetUp();
    poke32(R + PR_IDLE_OBJECT, 0x80480000u);
    poke32(R + PR_SEGMENT_OBJECT, 0x80490000u);
    poke32(0x80480000u + 4, 0xAAAA1111u);
    poke32(0x80490000u + 4, 0xBBBB2222u);
    poke32(kLargestSeen, 77);
    poke32(R + 428, 0x3333);
    poke16(R + 434, 0x4444);
    poke32(R + PR_STATE, 0x10);
    g::r(g::A0, R);
    ASSERT_TRUE(run(r.routine));
    EXPECT_EQ(peek16(R + 432), r.count);
    EXPECT_EQ(peek32(R + 428), 0x3333u);
    // The count is stored as a halfword: a word written at +432 would also change +434.
    EXPECT_EQ(peek16(R + 434), 0x4444);
    EXPECT_EQ(peek32(R + PR_UPDATE), kSwayDrawRise);
    EXPECT_EQ(peek32(R + PR_STATE), 0x02000010u);
    EXPECT_EQ(peek32(kLargestSeen), r.clears ? 0u : 77u);
    TearDown();
  }
  // After the clearing installer any non-zero value is kept.
  SetUp();
  poke32(kLargestSeen, 0);
  g::r(g::A0, 1);
  ASSERT_TRUE(run(kKeepLargest));
  EXPECT_EQ(peek32(kLargestSeen), 1u);
  // The empty routine changes nothing.
  g::r(g::A0, R);
  ASSERT_TRUE(run(kEmptyRoutine));
  // This covers the keep routine's run as well, as no SetUp stands between the two.
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
