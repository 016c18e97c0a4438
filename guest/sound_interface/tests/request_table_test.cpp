// Channel release, stop by code, state query, nearest sources and the
// setting level.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {

class RequestTableTest : public SoundTest {
 protected:
  // With kChannelStop stubbed, a stop shows up as a recorded call with its arguments instead of a
  // change in a channel word.
  void SetUp() override {
    SoundTest::SetUp();
    stub(kChannelStop);
  }
  // Signed, so the negative states that some entries are given compare as negative numbers.
  s16 state(int i) { return s16(peek16(request(i) + RQ_STATE)); }
  void at(int i, s32 x, s32 y, s32 z, u32 owner) {
    poke32(request(i) + RQ_X, u32(x));
    poke32(request(i) + RQ_Y, u32(y));
    poke32(request(i) + RQ_Z, u32(z));
    poke32(request(i) + RQ_OWNER, owner);
  }
};

}  // namespace

TEST_F(RequestTableTest, ChannelReleaseStopsAndFreesOnlyPlayingEntriesOfChannelsFrom3) {
  // The arguments of entry are index, state, code and channel. The table mixes states 2, 3 and 4
  // on channel 5 with entries on other channels.
  entry(0, 3, 0x10, 1);
  entry(1, 3, 0x11, 5);
  entry(2, 2, 0x12, 5);
  entry(3, 4, 0x13, 5);
  entry(29, 3, 0x14, 5);
  entry(5, 3, 0x15, 6);
  // Only the low half of A0 counts: 0x10001 means channel 1, which is below 3, so no stop goes out
  // and entry 0 stays.
  g::r(g::A0, 0x10001);
  ASSERT_TRUE(run(0x8009EEA8u));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(state(0), 3);
  g::r(g::A0, 0xFFFF0005u);
  ASSERT_TRUE(run(0x8009EEA8u));
  // Three entries are freed on channel 5, yet the stop goes out once.
  EXPECT_EQ(args_of(kChannelStop, 1), (std::vector<std::vector<u32>>{{5}}));
  // States 3 and 4 on channel 5 go to 0, state 2 stays, and entry 5 keeps state 3 because it is on
  // channel 6.
  EXPECT_EQ((std::vector<s16>{state(1), state(2), state(3), state(29), state(5)}), (std::vector<s16>{0, 2, 0, 0, 3}));
}

// Both sides of the music channels' bound: channel 2 is left alone, channel
// 3 is stopped and its playing entry freed.
TEST_F(RequestTableTest, ChannelReleaseStartsAtChannel3) {
  for (const s16 ch : {s16(2), s16(3)}) {
    // SetUp and TearDown run by hand for each case, so the calls counted belong to this channel
    // alone.
    SetUp();
    entry(4, 3, 0x10, ch);
    g::r(g::A0, u32(s32(ch)));
    ASSERT_TRUE(run(0x8009EEA8u));
    EXPECT_EQ(args_of(kChannelStop, 1),
              ch == 3 ? (std::vector<std::vector<u32>>{{3}}) : std::vector<std::vector<u32>>{})
        << ch;
    EXPECT_EQ(state(4), ch == 3 ? 0 : 3) << ch;
    TearDown();
  }
}

TEST_F(RequestTableTest, StopByCodeFreesTheFirstActiveEntryOnly) {
  struct Case {
    s16 state, ch;
    bool stops;
  };
  // Entry 4 is freed in each case, but a stop goes out only when its state is 2 or 3 and its
  // channel is at least 3.
  for (const Case c : {Case{1, 7, false}, Case{2, 0, false}, Case{3, 2, false}, Case{3, 7, true}, Case{2, 31, true}}) {
    SetUp();
    // States 0 and -1 are not active, so the search passes over entries 0 and 1 although they
    // carry the code.
    entry(0, 0, 0x33, 9);
    entry(1, -1, 0x33, 9);
    entry(4, c.state, 0x33, c.ch);
    entry(9, 3, 0x33, 8);
    g::r(g::A0, 0x20033);
    ASSERT_TRUE(run(0x8009EF28u));
    EXPECT_EQ(state(4), 0);
    EXPECT_EQ(state(9), 3);
    EXPECT_EQ(count(kChannelStop), c.stops ? 1 : 0);
    // EXPECT_EQ does not end the test, so the count is tested again before the first call is
    // indexed.
    if (c.stops && count(kChannelStop) == 1) {
      EXPECT_EQ(calls_of(kChannelStop)[0].a[0], u32(c.ch));
    }
    TearDown();
  }
}

TEST_F(RequestTableTest, StateQueryFindsTheFirstActiveEntryOfTheCode) {
  entry(0, 0, 0xAF);
  entry(1, -2, 0xAF);
  g::r(g::A0, 0xAF);
  ASSERT_TRUE(run(kRequestState));
  EXPECT_EQ(g::r(g::V0), 0u);
  // Entry 7 comes before entry 8, so its state 3 is the answer. A0 is not loaded again for this
  // run.
  entry(7, 3, 0xAF);
  entry(8, 1, 0xAF);
  ASSERT_TRUE(run(kRequestState));
  EXPECT_EQ(g::r(g::V0), 3u);
}

TEST_F(RequestTableTest, NearestSourcesOfTheTwoCodes) {
  poke32(kCameraOrigin, 1000);
  poke32(kCameraOrigin + 4, 0);
  poke32(kCameraOrigin + 8, 0);
  poke32(kNearestOwnerA, 0xAAAA);
  poke32(kNearestOwnerB, 0xBBBB);
  poke32(kNearestA, 5);
  // No active 0x9A: its distance resets, its owner stays.
  entry(0, 0, 0x9A);
  // This inactive entry sits exactly at the camera and would win with distance 0 if its state were
  // ignored.
  at(0, 1000, 0, 0, 1);
  entry(1, 1, 0x9C);
  at(1, 700, 512, 0, 0x11);  // dx = -300/256 = -1, dy = 2: 5
  entry(2, 3, 0x9C);
  at(2, 1000, 0, -512, 0x22);  // 4
  entry(3, 2, 0x9C);
  at(3, 1000, 512, 0, 0x33);  // 4 again: the earlier one stays
  ASSERT_TRUE(run(kNearest));
  EXPECT_EQ(peek32(kNearestA), 0x0FFFFFFFu);
  EXPECT_EQ(peek32(kNearestOwnerA), 0xAAAAu);
  EXPECT_EQ(peek32(kNearestB), 4u);
  EXPECT_EQ(peek32(kNearestOwnerB), 0x22u);

  // Code 0x9A: a difference of -255 divides to 0 (toward zero, not -1), so
  // entry 4 is at 0 + 3 * 3 = 9; entry 6 ties at 9 and the earlier stays;
  // entry 7 at 16 is farther.
  entry(4, 2, 0x9A);
  // Rounding down instead would give 1 + 9 = 10 here, and entry 6 at 9 would take the owner word.
  at(4, 1000 - 255, 0, 768, 0x44);
  entry(6, 3, 0x9A);
  at(6, 1000, 768, 0, 0x66);
  entry(7, 1, 0x9A);
  at(7, 1000, 0, 1024, 0x77);
  ASSERT_TRUE(run(kNearest));
  EXPECT_EQ(peek32(kNearestA), 9u);
  EXPECT_EQ(peek32(kNearestOwnerA), 0x44u);
}

TEST_F(RequestTableTest, SettingsGoOutAtSixTenthsUnlessCode0xAFIsActive) {
  stub(kSavedSettingsSend);
  std::vector<u32> sent;
  // The four bytes are copied while the call runs, so the check does not depend on that memory
  // keeping them afterwards.
  stub(kSettingSend, [&](u32) {
    for (u32 i = 0; i < 4; ++i) sent.push_back(g::rd8(g::r(g::A0) + i));
  });
  poke_bytes(kSoundSettings, {0, 1, 100, 255});
  entry(3, 0, 0xAF);
  ASSERT_TRUE(run(kSettingLevel));
  // Each byte is scaled by 6/10 and cut to a whole number: 1 gives 0, 100 gives 60 and 255 gives
  // 153.
  EXPECT_EQ(sent, (std::vector<u32>{0, 0, 60, 153}));
  EXPECT_EQ(count(kSavedSettingsSend), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Once an entry with this code is active, the saved settings go out instead. The scaled send
  // stays at the one call from the first run.
  entry(6, 1, 0xAF);
  ASSERT_TRUE(run(kSettingLevel));
  EXPECT_EQ(count(kSavedSettingsSend), 1);
  EXPECT_EQ(count(kSettingSend), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
