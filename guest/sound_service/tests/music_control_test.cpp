// Music control: naming a track stops channel 0 only on a change; after a
// release the next track turns the music step back on.
#include <gtest/gtest.h>

#include "guest/sound_service/tests/sound_test_support.h"

using namespace sound_test;

namespace {

class MusicControlTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kChannelStop);
    stub(kChannelRelease);
  }
  bool select(u32 track) {
    g::r(g::A0, track);
    return run(kMusicSelect);
  }
};

TEST_F(MusicControlTest, SelectStopsChannelZeroOnlyOnAChange) {
  struct Case {
    u32 a0;
    s16 requested, current;
    u32 stop_flag;
    int stops;
    s16 requested_after, current_after;
  };
  const Case cases[] = {
      {0x101, 0x101, 7, 0, 0, 0x101, 7},    // same track: nothing at all
      {0x10101, 0x101, 7, 0, 0, 0x101, 7},  // only the low 16 bits count
      {0x10D, 0x101, 7, 0, 1, 0x10D, 7},    // change
      {0xFFFFFFFF, 0x101, 7, 0, 1, -1, 7},  // to none
      {0xFFFFFFFF, -1, 7, 1, 1, -1, 0},     // after a release: current 0xFFFF + 1
      {0x110, -1, 7, 1, 2, 0x110, 0x111},   // after a release, a new track
  };
  for (const Case& c : cases) {
    SetUp();
    g::wr16(kRequestedTrack, u16(c.requested));
    g::wr16(kCurrentTrack, u16(c.current));
    poke32(kMusicStop, c.stop_flag);
    ASSERT_TRUE(select(c.a0));
    EXPECT_EQ(count(kChannelStop), c.stops) << std::hex << c.a0;
    for (const auto& k : calls()) EXPECT_EQ(k.a[0], 0u);
    EXPECT_EQ(g::rds16(kRequestedTrack), c.requested_after) << std::hex << c.a0;
    EXPECT_EQ(g::rds16(kCurrentTrack), c.current_after) << std::hex << c.a0;
    EXPECT_EQ(peek32(kMusicStop), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(MusicControlTest, ReleaseMarksChannelZeroAndHoldsTheMusicStepOff) {
  g::wr16(kRequestedTrack, 0x101);
  g::wr16(kCurrentTrack, 0x101);
  ASSERT_TRUE(run(kMusicRelease));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kChannelRelease}));
  EXPECT_EQ(calls()[0].a[0], 0u);
  EXPECT_EQ(g::rds16(kRequestedTrack), -1);
  EXPECT_EQ(g::rds16(kCurrentTrack), 0x101);
  EXPECT_EQ(peek32(kMusicStop), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
