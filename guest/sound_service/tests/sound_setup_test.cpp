// Sound set-up and stopping: which entries are freed, which channels are
// stopped, the channel 30/31 reset, the flags and music variables; and the
// numbered sounds' choice of channel.
#include <gtest/gtest.h>

#include "guest/sound_service/tests/sound_test_support.h"

using namespace sound_test;

namespace {

struct op {
  u32 addr, a0, a1;
  bool operator==(const op& o) const { return addr == o.addr && a0 == o.a0 && a1 == o.a1; }
};
std::ostream& operator<<(std::ostream& os, const op& o) {
  return os << std::hex << "{" << o.addr << ", " << o.a0 << ", " << o.a1 << "}" << std::dec;
}

const std::vector<op> kReset = {
    {kParamWrite, 253, 745}, {kChannelStart, 30, 14}, {kParamWrite, 254, 745}, {kChannelStart, 31, 15}};

class SoundSetupTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {kParamWrite, kChannelStart, kChannelStop, kDefaults, kSendLevels}) stub(a);
    g::wr16(0x8023EE76u, 9);  // channel of sound record 0xAF
    g::wr16(kCurrentTrack, 0x101);
    g::wr16(kRequestedTrack, 0x101);
  }
  std::vector<op> ops() const {
    std::vector<op> v;
    for (const auto& c : calls())  // a1 only where the callee takes it
      v.push_back({c.addr, c.a[0], c.addr == kChannelStart || c.addr == kParamWrite ? c.a[1] : 0});
    return v;
  }
  static std::vector<op> cat(std::vector<op> a, const std::vector<op>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(SoundSetupTest, SetUpFreesEveryEntryAndKeepsItsFields) {
  for (u32 i = 0; i < 30; ++i) {
    entry(i, s16(i % 4), s16(0x20 + i), s16(i), 0x100 + i);
    poke32(request(i) + RQ_DELAY, 0xD0 + i);
  }
  // The loop runs from entry 29 down to entry 0: both ends hold a state.
  g::wr16(request(0) + RQ_STATE, 2);
  g::wr16(request(29) + RQ_STATE, 3);
  g::wr16(kSoundEnable, 0);
  ASSERT_TRUE(run(kSoundSetup));
  const auto got = ops();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].addr, kDefaults);
  EXPECT_EQ(got[1].addr, kSendLevels);
  EXPECT_EQ(got[1].a0, 0x802CEE08u);
  EXPECT_EQ(std::vector<op>(got.begin() + 2, got.end()), kReset);
  for (u32 i = 0; i < 30; ++i) {
    EXPECT_EQ(state_of(i), 0);
    EXPECT_EQ(g::rds16(request(i) + RQ_CODE), s16(0x20 + i));
    EXPECT_EQ(g::rds16(request(i) + RQ_CHANNEL), s16(i));
    EXPECT_EQ(peek32(request(i) + RQ_DELAY), 0xD0 + i);
  }
  EXPECT_EQ(g::rds16(kSoundInit), 1);
  EXPECT_EQ(g::rds16(kSoundEnable), 1);
  EXPECT_EQ(g::rds16(kCurrentTrack), -1);
  EXPECT_EQ(g::rds16(kRequestedTrack), -1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundSetupTest, StopAllButCoinKeepsCoinEntriesAndTheirChannel) {
  entry(0, 1, 0x20, 12);  // state 1: judged by its old channel
  entry(1, 3, 0xAF, 4);   // kept; its record names channel 9
  entry(2, 3, 0x21, 9);   // on the kept channel: freed without a stop
  entry(3, 2, 0x22, 2);   // below 3: freed without a stop
  entry(4, 3, 0x23, 31);  // stopped after the reset
  entry(5, 0, 0x24, 17);  // free: untouched
  entry(6, 1, 0xAF, 5);   // a second coin entry: kept too
  g::wr16(kSoundEnable, 2);
  ASSERT_TRUE(run(kStopAllButCoin));
  EXPECT_EQ(ops(), cat(kReset, {{kChannelStop, 12, 0}, {kChannelStop, 31, 0}, {kChannelStart, 0, 0}}));
  const s16 want[] = {0, 3, 0, 0, 0, 0, 1};
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(state_of(i), want[i]) << i;
  EXPECT_EQ(g::rds16(kSoundInit), 1);
  EXPECT_EQ(g::rds16(kSoundEnable), 1);
  EXPECT_EQ(g::rds16(kCurrentTrack), -1);
  EXPECT_EQ(g::rds16(kRequestedTrack), -1);

  // Without an active coin entry, channel 9 is stopped like any other.
  SetUp();
  entry(0, 0, 0xAF, 4);
  entry(1, 3, 0x21, 9);
  ASSERT_TRUE(run(kStopAllButCoin));
  EXPECT_EQ(ops(), cat(kReset, {{kChannelStop, 9, 0}, {kChannelStart, 0, 0}}));
  EXPECT_EQ(state_of(1), 0);

  // Channels of 3 or more are stopped: channel 3 is, channel 2 is not; both
  // entries are freed.
  SetUp();
  entry(0, 3, 0x21, 2);
  entry(1, 2, 0x22, 3);
  ASSERT_TRUE(run(kStopAllButCoin));
  EXPECT_EQ(ops(), cat(kReset, {{kChannelStop, 3, 0}, {kChannelStart, 0, 0}}));
  EXPECT_EQ(state_of(0), 0);
  EXPECT_EQ(state_of(1), 0);
}

TEST_F(SoundSetupTest, StopAllStopsOnlyStartedEntriesOnHighChannels) {
  entry(0, 1, 0x20, 12);  // state 1: no stop
  entry(1, 3, 0xAF, 30);
  entry(2, 2, 0x21, 1);
  entry(3, 2, 0x22, 7);
  entry(4, -2, 0x23, 8);
  g::wr16(kSoundEnable, 2);
  g::wr16(kSoundInit, 0);
  ASSERT_TRUE(run(kStopAll));
  EXPECT_EQ(ops(), cat(kReset, {{kChannelStop, 30, 0}, {kChannelStop, 7, 0}}));
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(state_of(i), 0) << i;
  EXPECT_EQ(g::rds16(kSoundEnable), 2);
  EXPECT_EQ(g::rds16(kSoundInit), 0);
  EXPECT_EQ(g::rds16(kRequestedTrack), 0x101);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // Channels of 3 or more are stopped: channel 3 is, channel 2 is not.
  SetUp();
  entry(0, 3, 0x21, 2);
  entry(1, 2, 0x22, 3);
  ASSERT_TRUE(run(kStopAll));
  EXPECT_EQ(ops(), cat(kReset, {{kChannelStop, 3, 0}}));
  EXPECT_EQ(state_of(0), 0);
  EXPECT_EQ(state_of(1), 0);
}

TEST_F(SoundSetupTest, NumberedSoundsChooseTheirChannel) {
  g::wr16(kSoundEnable, 1);
  for (u32 n : {700u, 749u, 817u, 849u, 916u, 917u, 699u, 750u, 818u, 850u, 878u, 915u, 918u, 0x102BCu}) {
    SetUp();
    g::wr16(kSoundEnable, 2);
    g::r(g::A0, n);
    ASSERT_TRUE(run(kNumberedSound));
    const bool ch30 = (n >= 700 && n <= 749) || n == 817 || n == 849 || n == 916 || n == 917;
    const u32 f = ch30 ? 65 : 68;
    EXPECT_EQ(ops(), (std::vector<op>{{kParamWrite, f, 0},
                                      {kParamWrite, f + 1, 0},
                                      {kParamWrite, f + 2, 0},
                                      {kParamWrite, ch30 ? 253u : 254u, n},
                                      {kChannelStart, ch30 ? 30u : 31u, ch30 ? 14u : 15u}}))
        << n;
    TearDown();
  }
  SetUp();
  g::wr16(kSoundEnable, 0);
  g::r(g::A0, 700);
  ASSERT_TRUE(run(kNumberedSound));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
