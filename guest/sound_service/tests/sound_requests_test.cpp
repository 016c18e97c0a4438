// Sound requests: gating by the enable flag, the codes that are never doubled,
// re-tagged or replaced, refreshes of playing entries, a full table, and the
// guarded request's modulation word.
#include <gtest/gtest.h>

#include "guest/sound_service/tests/sound_test_support.h"

using namespace sound_test;

namespace {

// Drives the two guest request routines, kSoundRequest and kRequestMod, and checks the table of 30
// entries they fill. A test lays out entries, puts the arguments in registers through req() or
// req_mod(), runs the routine and reads guest memory back. A true result from these helpers says
// only that the run went through, since refused requests give it too; acceptance shows in the
// entry states and in kLastEntry.
constexpr u32 kPos = 0x80300000u;

class SoundRequestTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    g::wr16(kSoundEnable, 1);
    poke32(kPos, 0x11111111u);
    poke32(kPos + 4, 0xFFFFFF02u);
    poke32(kPos + 8, 0x33333333u);
    // A marker unlike the entry address that a stored or refreshed request leaves here; finding it
    // unchanged shows that the request touched no entry.
    poke32(kLastEntry, 0xCAFEF00Du);
  }
  bool req(u32 a0, u32 delay = 7, u32 owner = 5) {
    g::r(g::A0, a0);
    g::r(g::A1, kPos);
    g::r(g::A2, delay);
    g::r(g::A3, owner);
    return run(kSoundRequest);
  }
  bool req_mod(u32 a0, u32 mod, u32 owner = 5) {
    // The fifth argument travels on the stack, above the 16 bytes set aside for a0 to a3, so it
    // must be in place before the run.
    poke32(kStackTop + 16, mod);
    g::r(g::A0, a0);
    g::r(g::A1, kPos);
    g::r(g::A2, 0);
    g::r(g::A3, owner);
    return run(kRequestMod);
  }
  // Besides the caller's values, a fresh entry must have its keep word at 15 and its modulation
  // word at 0, so leftovers from the entry's earlier use fail here.
  void expect_new(u32 i, s16 code, u32 delay, u32 owner) {
    const u32 e = request(i);
    EXPECT_EQ(state_of(i), 1);
    EXPECT_EQ(g::rds16(e + RQ_CODE), code);
    EXPECT_EQ(peek32(e + RQ_X), 0x11111111u);
    EXPECT_EQ(peek32(e + RQ_Y), 0xFFFFFF02u);
    EXPECT_EQ(peek32(e + RQ_Z), 0x33333333u);
    EXPECT_EQ(peek32(e + RQ_DELAY), delay);
    EXPECT_EQ(peek32(e + RQ_OWNER), owner);
    EXPECT_EQ(peek32(e + RQ_KEEP), 15u);
    EXPECT_EQ(peek32(e + RQ_MOD), 0u);
    EXPECT_EQ(peek32(kLastEntry), e);
  }
};

TEST_F(SoundRequestTest, NewRequestTakesTheLowestFreeEntry) {
  entry(0, 2, 0x12);
  entry(1, -1, 0x12);  // not free: only state 0 is
  // Entry 3 is free but holds an old modulation word; the second request lands there and must
  // clear it.
  poke32(request(3) + RQ_MOD, 0x77);
  entry(4, 3, 0x12);
  ASSERT_TRUE(req(0x00010030, 3, 9));  // only the low 16 bits count
  expect_new(2, 0x30, 3, 9);
  ASSERT_TRUE(req(0x12, 0, 9));
  expect_new(3, 0x12, 0, 9);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundRequestTest, RefusedRequestsChangeNothing) {
  struct Case {
    const char* what;
    s16 enable;
    u32 code;
    // For the once codes this equals the requested code, so entry 0 already plays it; the 0 of the
    // other cases matches no request.
    s16 pre_code;  // entry 0, state 2
  };
  // Codes are judged as signed 16-bit values: 0xFFFF is -1 and 0x8000 is -32768, the two ends of
  // the negative range.
  for (const Case& c : {Case{"negative", 1, 0xFFFF, 0}, Case{"0x8000", 1, 0x8000, 0}, Case{"sound off", 0, 0x12, 0},
                        Case{"once 0x0D", 1, 0x0D, 0x0D}, Case{"once 0x0E", 2, 0x0E, 0x0E}}) {
    SetUp();
    g::wr16(kSoundEnable, u16(c.enable));
    entry(0, 2, c.pre_code);
    ASSERT_TRUE(req(c.code)) << c.what;
    // Entry 0 is taken, so entry 1 is where an accepted request would have gone.
    EXPECT_EQ(state_of(1), 0) << c.what;
    EXPECT_EQ(peek32(kLastEntry), 0xCAFEF00Du) << c.what;
    EXPECT_EQ(g::rds16(kSoundEnable), c.enable) << c.what;
    TearDown();
  }
}

TEST_F(SoundRequestTest, CoinSoundPassesTheEnableFlagAndSetsIt) {
  for (s16 en : {0, 2}) {
    SetUp();
    g::wr16(kSoundEnable, u16(en));
    ASSERT_TRUE(req(0xAF, 2, 0));
    EXPECT_EQ(g::rds16(kSoundEnable), 1);
    expect_new(0, 0xAF, 2, 0);
    ASSERT_TRUE(req(0x12));  // accepted now
    EXPECT_EQ(state_of(1), 1);
    TearDown();
  }
  SetUp();
  // A full table: the flag is still set.
  for (u32 i = 0; i < 30; ++i) entry(i, 1, 0x20);
  g::wr16(kSoundEnable, 0);
  ASSERT_TRUE(req(0xAF));
  EXPECT_EQ(g::rds16(kSoundEnable), 1);
}

// The code left in a free entry must not count as playing: the state decides, not the code.
TEST_F(SoundRequestTest, OnceCodesAcceptedAgainWhenFree) {
  entry(0, 0, 0x0D);
  ASSERT_TRUE(req(0x0D));
  expect_new(0, 0x0D, 7, 5);
}

// 0xFD turns the first active 0xFF entry into 0xFD, and 0xFE does the same for 0x100. Entry 0
// holds 0xFF but is free, so entry 1 is changed and entry 2 stays. No new entry is used and
// kLastEntry is left alone.
TEST_F(SoundRequestTest, EndCodesRetagTheFirstActiveLoop) {
  entry(0, 0, 0xFF);
  entry(1, 1, 0xFF);
  entry(2, 3, 0xFF);
  entry(3, 2, 0x100);
  ASSERT_TRUE(req(0xFD));
  EXPECT_EQ(g::rds16(request(1) + RQ_CODE), 0xFD);
  EXPECT_EQ(g::rds16(request(2) + RQ_CODE), 0xFF);
  EXPECT_EQ(g::rds16(request(0) + RQ_CODE), 0xFF);
  EXPECT_EQ(state_of(0), 0);
  EXPECT_EQ(peek32(kLastEntry), 0xCAFEF00Du);
  ASSERT_TRUE(req(0xFE));
  EXPECT_EQ(g::rds16(request(3) + RQ_CODE), 0xFE);
  EXPECT_EQ(state_of(0), 0);
  ASSERT_TRUE(req(0xFE));  // no active 0x100 left: an ordinary request
  expect_new(0, 0xFE, 7, 5);
}

// The replacement depends on who holds the code. Owner 5 repeats its own 0x30 and keeps it, while
// owner 6 gets 0x4E because entry 0 belongs to owner 5. In the same way 0x31, held by owner 6,
// becomes 0x50 for owner 5.
TEST_F(SoundRequestTest, SharedCodesOfAnotherOwnerAreReplaced) {
  entry(0, 2, 0x30, 0, 5);
  entry(1, 1, 0x31, 0, 6);
  ASSERT_TRUE(req(0x30, 0, 5));
  expect_new(2, 0x30, 0, 5);
  ASSERT_TRUE(req(0x30, 0, 6));
  expect_new(3, 0x4E, 0, 6);
  ASSERT_TRUE(req(0x31, 0, 5));
  expect_new(4, 0x50, 0, 5);
}

// A refresh needs kind 8 or more, state 3, the same code and the same owner; entries 0, 1 and 3
// each miss one of these. It renews position, keep and modulation words but not the delay, which
// stays 44 although the request passes 1.
TEST_F(SoundRequestTest, KindsFromEightRefreshAPlayingEntryOfTheSameOwner) {
  record(0x40, 5, 0, 0, 8);
  record(0x41, 5, 0, 0, 7);
  entry(0, 2, 0x40, 9, 5);  // not yet playing
  entry(1, 3, 0x40, 9, 6);  // another owner
  entry(2, 3, 0x40, 9, 5);  // this one
  entry(3, 3, 0x41, 9, 5);  // kind 7: never refreshed
  for (u32 i = 0; i < 4; ++i) {
    poke32(request(i) + RQ_DELAY, 44);
    poke32(request(i) + RQ_KEEP, 2);
    poke32(request(i) + RQ_MOD, 0x99);
  }
  for (u32 i = 4; i < 30; ++i) entry(i, 1, 0x20);  // table full: a refresh still works
  ASSERT_TRUE(req(0x40, 1, 5));
  const u32 e = request(2);
  EXPECT_EQ(peek32(kLastEntry), e);
  EXPECT_EQ(peek32(e + RQ_X), 0x11111111u);
  EXPECT_EQ(peek32(e + RQ_Z), 0x33333333u);
  EXPECT_EQ(peek32(e + RQ_KEEP), 15u);
  EXPECT_EQ(peek32(e + RQ_MOD), 0u);
  EXPECT_EQ(peek32(e + RQ_DELAY), 44u);
  EXPECT_EQ(state_of(2), 3);
  EXPECT_EQ(peek32(request(0) + RQ_KEEP), 2u);
  poke32(kLastEntry, 0xCAFEF00Du);
  // Kind 7 needs a new entry, and none of the 30 is free.
  ASSERT_TRUE(req(0x41, 1, 5));  // lost
  EXPECT_EQ(peek32(kLastEntry), 0xCAFEF00Du);
  EXPECT_EQ(peek32(request(3) + RQ_KEEP), 2u);
}

TEST_F(SoundRequestTest, EveryWalkReachesTheLastEntryAndNoFurther) {
  // The 30th entry is the only match of each walk: a playing once code, a
  // playing refresh of the same owner, and the only free entry.
  record(0x40, 5, 0, 0, 8);
  // Entry 0 is left free as a trap: a walk that stopped at entry 28 would miss the match and store
  // a new request here.
  entry(0, 0, 0x20);
  for (u32 i = 1; i < 29; ++i) entry(i, 1, 0x20);
  entry(29, 3, 0x0D);
  ASSERT_TRUE(req(0x0D));  // still playing: refused
  EXPECT_EQ(state_of(0), 0);
  EXPECT_EQ(peek32(kLastEntry), 0xCAFEF00Du);
  entry(29, 3, 0x40, 0, 5);
  poke32(request(29) + RQ_DELAY, 44);
  ASSERT_TRUE(req(0x40, 1, 5));  // refreshed in place
  EXPECT_EQ(peek32(kLastEntry), request(29));
  EXPECT_EQ(peek32(request(29) + RQ_KEEP), 15u);
  EXPECT_EQ(peek32(request(29) + RQ_DELAY), 44u);
  EXPECT_EQ(state_of(0), 0);
  // With entry 0 taken, entry 29 is the one place left for the request.
  entry(0, 1, 0x20);
  entry(29, 0, 0x20);
  ASSERT_TRUE(req(0x12, 3, 9));
  expect_new(29, 0x12, 3, 9);
  // A full table, with a free-looking word pair past its end: lost.
  entry(30, 0, 0x12);
  poke32(kLastEntry, 0xCAFEF00Du);
  ASSERT_TRUE(req(0x12, 3, 9));
  EXPECT_EQ(peek32(kLastEntry), 0xCAFEF00Du);
  EXPECT_EQ(state_of(30), 0);
}

TEST_F(SoundRequestTest, GuardedRequestStoresTheFifthArgument) {
  record(0x40, 5, 0, 0, 8);
  ASSERT_TRUE(req_mod(0x40, 0x1234));
  EXPECT_EQ(peek32(request(0) + RQ_MOD), 0x1234u);
  EXPECT_EQ(peek32(request(0) + RQ_KEEP), 15u);
  entry(0, 3, 0x40, 9, 5);
  ASSERT_TRUE(req_mod(0x40, 0x7FFF));  // refresh
  EXPECT_EQ(peek32(request(0) + RQ_MOD), 0x7FFFu);
  EXPECT_EQ(state_of(1), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // Nothing stored: nothing written anywhere.
  entry(0, 2, 0x0D);
  // kLastEntry still names entry 0 from the refresh above, so a store made through it without
  // checking that the request was taken would change 0x55 to 0x4444.
  poke32(request(0) + RQ_MOD, 0x55);
  ASSERT_TRUE(req_mod(0x0D, 0x4444));
  EXPECT_EQ(peek32(request(0) + RQ_MOD), 0x55u);
  EXPECT_EQ(peek32(request(1) + RQ_MOD), 0u);
  g::wr16(kSoundEnable, 0);
  // With the inner routine stubbed, the calls themselves can be counted: 0x12 is turned away
  // before the call, while 0x100AF is cut to 0xAF and passed on although the flag is 0.
  stub_ret(kSoundRequest, 0);
  ASSERT_TRUE(req_mod(0x12, 0x4444));
  EXPECT_EQ(count(kSoundRequest), 0);
  ASSERT_TRUE(req_mod(0x100AF, 0x4444));
  ASSERT_EQ(count(kSoundRequest), 1);
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[0], 0xAFu);
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[1], kPos);
}

}  // namespace
