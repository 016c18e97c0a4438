// A player record's segment chain: the set-up's copies and derived fields, the
// chain length (also as its own routine), the segment step's end point and
// routines called, and the segment-end routine's value.
#include <gtest/gtest.h>

#include "guest/sound_service/tests/sound_test_support.h"
#include "guest/player_record.h"

namespace {

// The first three are the routines under test, each started through go() with the record in A0.
// The next two lines name routines they call, which the tests replace with stubs so that the calls
// and their arguments can be checked.
constexpr u32 kChainLength = 0x800A0B70u, kSoundSetup = 0x800A0BECu, kStep = 0x800A0E5Cu;
constexpr u32 kOpenTrack = 0x80034A8Cu, kEvalTrack = 0x80034B84u, kRotation = 0x8008FD64u;
constexpr u32 kRestart = 0x80013C54u, kChainCue = 0x800B4244u;
constexpr u32 kSetUpFn = 0x800A10DCu, kEndFn = 0x800A15A0u;  // routines reached through entries
using player_record::kRecords;
// Blocks sit 0x100 bytes apart, so the highest offset used here, +84, stays well inside its own
// block.
constexpr u32 kBlock = 0x80310000u, kBlock2 = 0x80310100u, kBlock3 = 0x80310200u;
// Routines are reached through two steps: the pointer word leads to an entry, and the entry holds
// the routine's address followed by a value word.
constexpr u32 kEntryPtr = 0x80311000u, kEntry = 0x80311010u;
constexpr u32 kEndPtr = 0x80311020u, kEndEntry = 0x80311030u;
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kBanks = 0x80152DD0u;

class SegmentChainTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // kRotation is not stubbed here; a test whose step gets that far has to install its own stub,
    // since the step uses the matrix it returns.
    for (u32 f : {kOpenTrack, kEvalTrack, kRestart, kChainCue, kSetUpFn, kEndFn}) stub(f);
    for (u32 b : {kBlock, kBlock2, kBlock3}) {
      // The low half 0xFFFF in the track word means no track, so a block starts empty until a test
      // fills it in.
      block(b, 0xFFFF, kNone, kNone);
      poke32(b + 84, kNone);
      poke32(b + 72, kNone);
    }
    poke32(kRecords + 856, kBlock);
    // Track id n gets the count 100 * n in its 8-byte bank entry, so an expected total shows which
    // tracks were added: 500 can be track 5 alone or tracks 2 and 3.
    for (u32 id = 1; id < 40; ++id) poke16(kBanks + 8 * id + 4, u16(100 * id));
    poke32(kEntryPtr, kEntry);
    poke32(kEntry, kSetUpFn);
    poke32(kEntry + 4, 0x5151);
    poke32(kEndPtr, kEndEntry);
    poke32(kEndEntry, kEndFn);
    poke32(kEndEntry + 4, 0x7272);
  }
  // Writes the track, follow-on track and next-block words and sets the optional fields to none.
  // The stop word at +84 is left alone, so a test that wants one must poke it separately.
  void block(u32 b, u32 track, u32 next_track, u32 next) {
    poke32(b + 24, track);
    poke32(b + 32, next_track);
    poke32(b + 72, next);
    poke32(b + 28, kNone);
    poke32(b + 36, kNone);
    poke32(b + 44, kNone);
    poke32(b + 52, kNone);
    poke32(b + 56, kNone);
    poke32(b + 60, kNone);
  }
  // Checks the stack pointer after every run, and returns the result so that the caller can abort
  // its test with ASSERT_TRUE.
  bool go(u32 routine) {
    g::r(g::A0, kRecords);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(SegmentChainTest, SetUpCopiesTheBlockAndOpensItsTrack) {
  // Both track words carry extra high bits: only the low halves, 5 and 7, may reach the opener and
  // the record.
  block(kBlock, 0x12340005, 0x10007, kNone);
  poke32(kBlock + 28, kEntryPtr);
  poke32(kBlock + 36, kEndPtr);
  poke32(kBlock + 68, 0xFFFFFFFFu);
  poke32(kBlock + 40, 0x40404040);
  poke32(kBlock + 48, 0x48484848);
  poke32(0x80312000u, kNone);  // pair {-1, 7}
  poke32(0x80312004u, 7);
  poke32(kBlock + 44, 0x80312000u);
  poke32(0x80312008u, 0x11);
  poke32(0x8031200Cu, 0x22);
  poke32(kBlock + 52, 0x80312008u);
  poke32(kBlock + 56, 0x00012345);
  poke32(kBlock + 60, 0x66);
  // Starting from all ones, the expected 0x1000 proves that every other flag bit is cleared.
  poke32(kRecords + 92, 0xFFFFFFFFu);
  // In these tests -30 at +108 is the value that makes set-up work out a length; it stays there
  // when the chain gives none.
  poke16(kRecords + 108, u16(-30));
  poke16(kRecords + 840, 0x99);
  for (u32 o : {80u, 84u, 88u}) poke32(kRecords + o, 0xABCD);
  ASSERT_TRUE(go(kSoundSetup));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kOpenTrack, kSetUpFn, kChainCue}));
  const auto open = calls_of(kOpenTrack)[0];
  EXPECT_EQ(open.a[0], 5u);
  EXPECT_EQ(open.a[1], kNone);
  EXPECT_EQ(open.a[2], kRecords + 224);
  EXPECT_EQ(open.a[3], kRecords + 106);
  EXPECT_EQ(calls_of(kSetUpFn)[0].a[0], kRecords);
  EXPECT_EQ(calls_of(kChainCue)[0].a[0], kRecords);
  EXPECT_EQ(peek32(kRecords + 92), 0x1000u);
  EXPECT_EQ(peek32(kRecords + 116), kEntryPtr);
  EXPECT_EQ(peek16(kRecords + 112), 7u);
  EXPECT_EQ(peek32(kRecords + 120), kEndPtr);
  EXPECT_EQ(peek32(kRecords + 100), 0xFA00u);
  EXPECT_EQ(peek16(kRecords + 840), 0u);
  EXPECT_EQ(peek16(kRecords + 110), 5u);
  EXPECT_EQ(peek16(kRecords + 104), 0u);
  EXPECT_EQ(g::rds16(kRecords + 108), 500);  // names a follow-on track: its own count
  for (u32 o : {80u, 84u, 88u}) EXPECT_EQ(peek32(kRecords + o), 0u);
  EXPECT_EQ(peek32(kRecords + 132), 0u);
  EXPECT_EQ(peek32(kRecords + 140), 7u);
  EXPECT_EQ(peek32(kRecords + 136), 0x11u);
  EXPECT_EQ(peek32(kRecords + 144), 0x22u);
  EXPECT_EQ(peek32(kRecords + 148), 0x40404040u);
  EXPECT_EQ(peek32(kRecords + 152), 0x48484848u);
  EXPECT_EQ(peek16(kRecords + 156), 0x2345u);
  EXPECT_EQ(peek32(kRecords + 160), 0x66u);
}

TEST_F(SegmentChainTest, SetUpWithoutATrack) {
  // The whole word is not -1, yet its low half is 0xFFFF, which is enough to mean no track.
  block(kBlock, 0x0001FFFF, kNone, kNone);
  poke16(kRecords + 106, 0);  // 0 - 1 in 16 bits
  poke16(kRecords + 108, u16(-30));
  poke16(kRecords + 110, 9);
  ASSERT_TRUE(go(kSoundSetup));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(kRecords + 110), 0u);
  EXPECT_EQ(peek16(kRecords + 104), 0xFFFFu);
  EXPECT_EQ(g::rds16(kRecords + 108), -30);
  EXPECT_EQ(peek32(kRecords + 132), 0u);
  EXPECT_EQ(peek32(kRecords + 140), kNone);
  EXPECT_EQ(peek32(kRecords + 160), 0u);
}

TEST_F(SegmentChainTest, DerivedHalfword) {
  // With the block's +56 left at none, the halfword comes from this word instead. Values above 3
  // become 1 and lower ones pass through. The comparison is signed: -5 keeps its low half 0xFFFB,
  // where an unsigned one would turn it into 1.
  for (auto [word, want] : std::vector<std::pair<u32, u16>>{{2, 2}, {3, 3}, {4, 1}, {100, 1}, {u32(-5), 0xFFFB}}) {
    SetUp();
    poke32(0x802F3FDCu, word);
    ASSERT_TRUE(go(kSoundSetup));
    EXPECT_EQ(peek16(kRecords + 156), want) << s32(word);
    TearDown();
  }
}

TEST_F(SegmentChainTest, ChainLength) {
  // own_stop and b2_stop go to +84 of the first and second block. Any value but -1 there ends the
  // walk, 0 included. A total counts only once some block names a follow-on track; otherwise the
  // result is -30.
  struct Case {
    const char* what;
    u32 own_stop, b2_track, b2_next_track, b2_next, b2_stop, b3_track, b3_next_track;
    s16 want;
  };
  const Case cases[] = {
      {"second block names a follow-on", kNone, 3, 1, kNone, 5, 0, kNone, 200 + 300},  // its +84 not read
      {"chain ends", kNone, 3, kNone, kNone, kNone, 0, kNone, -30},
      {"own block stops the walk", 0, 3, 1, kNone, kNone, 0, kNone, -30},
      {"no track in the middle", kNone, 0xFFFF, kNone, kBlock3, kNone, 4, 1, 200 + 400},
      {"stopped in the middle", kNone, 3, kNone, kBlock3, 0, 4, 1, -30},
  };
  for (const Case& c : cases) {
    // Both routes must agree on the length: set-up stores it at +108, while the chain routine
    // returns it in V0 and calls nothing.
    for (u32 routine : {kSoundSetup, kChainLength}) {
      SetUp();
      block(kBlock, 2, kNone, kBlock2);
      poke32(kBlock + 84, c.own_stop);
      block(kBlock2, c.b2_track, c.b2_next_track, c.b2_next);
      poke32(kBlock2 + 84, c.b2_stop);
      block(kBlock3, c.b3_track, c.b3_next_track, kNone);
      // If the trackless middle block were looked up by its id, the total would be 607 instead of
      // 600.
      poke16(kBanks + 8 * 0xFFFFu + 4, 7);  // the entry an id of -1 would name: never added
      poke16(kRecords + 108, u16(-30));
      // Set-up fills in +110 itself; for the direct run of the chain routine the test has to
      // supply the block's track.
      poke16(kRecords + 110, 2);
      ASSERT_TRUE(go(routine)) << c.what;
      if (routine == kSoundSetup) {
        EXPECT_EQ(g::rds16(kRecords + 108), c.want) << c.what;
        EXPECT_EQ(count(kChainCue), c.want != -30 ? 1 : 0) << c.what;
      } else {
        EXPECT_EQ(g::rs(g::V0), c.want) << c.what;
        EXPECT_TRUE(calls().empty());
      }
      TearDown();
    }
  }
  // A length already known is kept; the cue still comes for an opened track.
  SetUp();
  block(kBlock, 2, kNone, kNone);
  poke16(kRecords + 108, 0xFFFF);
  ASSERT_TRUE(go(kSoundSetup));
  EXPECT_EQ(g::rds16(kRecords + 108), -1);
  EXPECT_EQ(count(kChainCue), 1);
  // Totals wrap to 16 bits, sign-extended.
  for (auto [count, want] : std::vector<std::pair<u16, s32>>{{0x8000, -32768}, {0xFFE2, -30}}) {
    SetUp();
    poke16(kBanks + 8 * 2 + 4, count);
    // The first block names a follow-on itself, so the total is its own count: 0x8000 reads back
    // as -32768.
    block(kBlock, 2, 9, kNone);
    poke16(kRecords + 110, 2);
    ASSERT_TRUE(go(kChainLength));
    EXPECT_EQ(g::rs(g::V0), want);
    TearDown();
  }
}

TEST_F(SegmentChainTest, SegmentStepEndsAtTheFollowOnTrack) {
  poke16(kRecords + 112, 0x8005);  // zero-extended to the opener
  poke32(kRecords + 92, 0x12);
  poke16(kRecords + 840, 7);
  poke16(kRecords + 104, 50);
  poke32(kRecords + 120, kEndPtr);
  poke32(kRecords + 124, 0);
  // The opener's stub reports a count of 0x40 through A3; the step must then evaluate the track at
  // one less, 0x3F.
  stub(kOpenTrack, [](u32) { g::wr16(g::r(g::A3), 0x40); });
  // Stands in for the evaluation by writing three position words through A2 and three angle
  // halfwords through A3. Angles with the top bit set show that they are sign-extended on the way
  // to kRotation: 0x8000 arrives as 0xFFFF8000.
  stub(kEvalTrack, [](u32) {
    const u32 w = g::r(g::A2), h = g::r(g::A3);
    g::wr32(w, 10);
    g::wr32(w + 4, u32(-10));
    g::wr32(w + 8, 1000);
    g::wr16(h, 0x1000);
    g::wr16(h + 2, 0x8000);
    g::wr16(h + 4, 0xFFFF);
  });
  // The matrix: identity in Q14 with a negative element in the last column.
  stub(kRotation, [](u32) {
    const u32 b = g::r(g::A3);
    const s16 m[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, -16384};
    for (int i = 0; i < 9; ++i) g::wr16(b + 2 * i, u16(m[i]));
    g::r(g::V0, b);
  });
  // This scale turns the Q14 element 16384 into 1.0, so each offset below is added whole, with Z
  // negated by the last element.
  pokef(0x802C1330u, 1.0f / 16384.0f);
  poke32(0x802C34A0u, u32(-3));  // X: sum 10 - 3 = 7
  poke32(0x802C34A4u, 2);        // Y: -10 + 2 = -8
  poke32(0x802C34A8u, 5);        // Z: 1000 - 5 = 995
  ASSERT_TRUE(go(kStep));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kOpenTrack, kEvalTrack, kRotation, kRestart, kEndFn}));
  EXPECT_EQ(calls_of(kOpenTrack)[0].a[0], 0x8005u);
  EXPECT_EQ(calls_of(kOpenTrack)[0].a[1], kNone);
  EXPECT_EQ(calls_of(kEvalTrack)[0].a[0], 0x3Fu);
  EXPECT_EQ(calls_of(kEvalTrack)[0].a[1], kRecords + 224);
  EXPECT_EQ(calls_of(kEvalTrack)[0].a[2], kRecords + 40);
  EXPECT_EQ(calls_of(kEvalTrack)[0].a[3], kRecords + 52);
  const auto rot = calls_of(kRotation)[0];
  EXPECT_EQ(rot.a[0], 0x1000u);
  EXPECT_EQ(rot.a[1], 0xFFFF8000u);
  EXPECT_EQ(rot.a[2], 0xFFFFFFFFu);
  EXPECT_GE(rot.a[3], rot.sp);  // the buffer lies in the step's frame
  EXPECT_LT(rot.a[3] + 18, kStackTop);
  EXPECT_EQ(g::rds32(kRecords + 60), 7);
  EXPECT_EQ(g::rds32(kRecords + 64), -8);
  EXPECT_EQ(g::rds32(kRecords + 68), 995);
  EXPECT_EQ(peek16(kRecords + 72), 0x1000u);
  EXPECT_EQ(peek16(kRecords + 74), 0x8000u);
  EXPECT_EQ(peek16(kRecords + 76), 0xFFFFu);
  // From 0x12, bit 1 is cleared and bit 0 set, while bit 4 is kept.
  EXPECT_EQ(peek32(kRecords + 92), 0x11u);
  EXPECT_EQ(peek16(kRecords + 104), 0u);
  EXPECT_EQ(g::rds16(kRecords + 108), -1);
  EXPECT_EQ(peek16(kRecords + 840), 0u);
  EXPECT_EQ(peek32(0x802CEB74u), 1u);
  EXPECT_EQ(calls_of(kEndFn)[0].a[0], kRecords);
  EXPECT_EQ(peek32(kRecords + 124), 0x7272u);
}

TEST_F(SegmentChainTest, SegmentStepTruncatesTowardZero) {
  // The two cases pin down the rounding. Truncating the product before the addition would leave 3
  // instead of 2, and rounding down would give -3 instead of -2.
  for (auto [pos, want] : std::vector<std::pair<s32, s32>>{{3, 2}, {-2, -2}}) {
    SetUp();
    poke16(kRecords + 112, 1);
    poke32(kRecords + 120, kNone);
    // Only X is written, and the matrix below has a single non-zero element, so nothing else adds
    // to the result.
    stub(kEvalTrack, [pos](u32) { g::wr32(g::r(g::A2), u32(pos)); });
    stub(kRotation, [](u32) {
      const u32 b = g::r(g::A3);
      for (int i = 0; i < 9; ++i) g::wr16(b + 2 * i, 0);
      g::wr16(b, 16384);
      g::r(g::V0, b);
    });
    pokef(0x802C1330u, -0.9f / 16384.0f);  // a = about -0.9, X = 1
    poke32(0x802C34A0u, 1);
    ASSERT_TRUE(go(kStep));
    EXPECT_EQ(g::rds32(kRecords + 60), want) << pos;  // 3 - 0.9 = 2.1 -> 2; -2 - 0.9 = -2.9 -> -2
    TearDown();
  }
}

TEST_F(SegmentChainTest, SegmentStepWithoutFollowOnTrack) {
  poke16(kRecords + 112, 0xFFFF);
  poke32(kRecords + 120, kNone);
  poke32(kRecords + 92, 0x13);
  poke16(kRecords + 840, 7);
  // This value and the one at +60 are markers: without a follow-on track the step must leave the
  // length and the end point untouched.
  poke16(kRecords + 108, 0x55);
  poke32(kRecords + 60, 0x66);
  ASSERT_TRUE(go(kStep));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek32(kRecords + 92), 0x11u);
  EXPECT_EQ(peek16(kRecords + 840), 0u);
  EXPECT_EQ(peek16(kRecords + 108), 0x55u);
  EXPECT_EQ(peek32(kRecords + 60), 0x66u);
  EXPECT_EQ(peek32(0x802CEB74u), 0u);
  // With a segment-end routine: only that, and its value.
  poke32(kRecords + 120, kEndPtr);
  // The first run made no calls, so the list checked next holds just those of this second run.
  ASSERT_TRUE(go(kStep));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kEndFn}));
  EXPECT_EQ(peek32(kRecords + 124), 0x7272u);
}

}  // namespace
