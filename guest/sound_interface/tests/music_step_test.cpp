// The music step: early ends, stop and fade-out, start, re-synchronisation
// to the other cabinet, position timing and the published sync word. The
// shared words are real; the fade-out and the request query are stubbed.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {

constexpr u32 kStep = 0x8009DBBCu;
constexpr u32 kPositionTest = 0x8009DB80u;

class MusicStepTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    stub_ret(kRequestState, 0);
    stub(kMusicRelease);
    poke16(kSoundInit, 1);
    poke16(kSoundEnable, 1);
    record(5, 0, 0x0925, 0x33, 0, 200);
    record(0x15, 0, 0x0015, 0x44, 0, 200);
    record(0x101, 0, 0x0101, 0x55, 0, 200);
    record(0x110, 0, 0x0110, 0x66, 0, 200);
    record(0x10A, 0, 0x010A, 0x77, 0, 200);
  }
  void step() {
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  void playing(s16 w) {
    poke16(kRequestedTrack, u16(w));
    poke16(kCurrentTrack, u16(w));
    set_sh(SH_CHANNEL, 0x8000);
  }
};

}  // namespace

TEST_F(MusicStepTest, SwitchOffOrFadeOutEndsTheStepEarly) {
  poke16(kMusicState, 0x1234);
  poke16(kPeerMusicState, 0x5A72);
  poke16(kSoundInit, 0);
  step();
  EXPECT_EQ(peek16(kMusicState), 0);
  EXPECT_EQ(peek16(kPeerMusicState), 0x5A72);
  EXPECT_TRUE(calls().empty());
  poke16(kSoundInit, 1);
  poke32(kMusicStop, 1);
  poke16(kRequestedTrack, 0x110);
  step();
  EXPECT_EQ(s16(peek16(kRequestedTrack)), -1);  // dropped before the flag is tested
  EXPECT_EQ(peek16(kPeerMusicState), 0x5A72);
  EXPECT_EQ(channel(0), 0);
}

TEST_F(MusicStepTest, StartsFromTheBeginningWhenTheChannelsAreIdle) {
  struct Case {
    s16 w;
    u16 e2;
    u16 f0;
    u16 command;
  };
  for (const Case c : {Case{5, 1, 0x33, 0x4125}, Case{0x101, 0, 0x55, 0x4101}}) {
    SetUp();
    poke16(kRequestedTrack, u16(c.w));
    step();
    EXPECT_EQ(param(0xE2), c.e2);
    EXPECT_EQ(param(0xF0), c.f0);
    EXPECT_EQ(channel(0), c.command);
    EXPECT_EQ(peek16(kCurrentTrack), u16(c.w));
    TearDown();
  }
  // 0x110 is dropped once channel 0 is idle, not started again.
  SetUp();
  poke16(kRequestedTrack, 0x110);
  step();
  EXPECT_EQ(s16(peek16(kRequestedTrack)), -1);
  EXPECT_EQ(channel(0), 0);
  EXPECT_EQ(param(0xE2), 0);
}

TEST_F(MusicStepTest, Music0x110ReSynchronisesWithTheSecondStartForm) {
  playing(0x110);
  poke16(kPeerMusicState, 0x0A73);
  step();
  EXPECT_EQ(param(0xE2), 0xA8);
  EXPECT_EQ(param(0xF0), 0x66);
  EXPECT_EQ(channel(0), 0x6110);
}

TEST_F(MusicStepTest, NoMusicWantedStopsOrFadesTheMusic) {
  playing(5);
  poke16(kSoundEnable, 0);
  set_sh(SH_PARAMETER + 2 * 0xE4, 0x40);
  poke32(kMusicPosition, 0x40);
  step();
  EXPECT_EQ(channel(0), 0);
  EXPECT_EQ(param(0xE4), 0);
  EXPECT_EQ(s32(peek32(kPositionFrames)), -1);
  EXPECT_EQ(peek16(kCurrentTrack), 0xFFFF);
  SetUp();
  playing(-1);
  stub_ret(kRequestState, 3);
  step();
  EXPECT_EQ(count(kMusicRelease), 1);
  EXPECT_EQ(channel(0), 0x8000);
}

TEST_F(MusicStepTest, AnotherWantedMusicStopsTheOneThatSounds) {
  playing(5);
  poke16(kRequestedTrack, 0x15);
  step();
  EXPECT_EQ(channel(0), 0);
  EXPECT_EQ(peek16(kCurrentTrack), 0x15);
}

TEST_F(MusicStepTest, ReSynchronisesToTheOtherCabinet) {
  struct Case {
    u16 pos;
    s32 len, frames;
    bool restart;
  };
  // Same position: restarted unless the previous length minus the frame
  // count is below 6 (30 - 25 = 5 stays, 30 - 24 = 6 restarts).
  for (const Case c : {Case{0x40, 30, 26, true}, Case{0xA7, 30, 26, false}, Case{0xA7, 30, 20, true},
                       Case{0xA7, 30, 25, false}, Case{0xA7, 30, 24, true}}) {
    SetUp();
    playing(0x15);
    poke16(kPeerMusicState, 0x5A72);
    set_sh(SH_PARAMETER + 2 * 0xE4, c.pos);
    poke32(kMusicPosition, c.pos);
    poke32(kPositionInterval, u32(c.len));
    poke32(kPositionFrames, u32(c.frames));
    step();
    EXPECT_EQ(param(0xE2), c.restart ? 0xA8 : 0);
    EXPECT_EQ(channel(0), c.restart ? 0x4015 : 0x8000);
    if (c.restart) {
      EXPECT_EQ(s32(peek32(kPositionInterval)), 0);
      EXPECT_EQ(s32(peek32(kPositionFrames)), -1);  // not counting until the position changes
    }
    EXPECT_EQ(peek16(kPeerMusicState), 0);
    TearDown();
  }
  // Music 0x10A joins only some positions; the final position never.
  struct Limited {
    u16 in;
    u16 e2;
  };
  for (const Limited c : {Limited{0xA142, 0}, Limited{0xA132, 20}, Limited{0xA252, 38}}) {
    SetUp();
    poke16(kRequestedTrack, 0x10A);
    poke16(kPeerMusicState, c.in);
    step();
    EXPECT_EQ(param(0xE2), c.e2 == 0 ? 0 : c.e2);
    TearDown();
  }
}

TEST_F(MusicStepTest, TheTailMeasuresPositionsAndPublishesTheSyncWord) {
  struct Case {
    s32 len, frames;
    u16 out;
  };
  // The frame count grows by one first: a length of 5 publishes (5 - 3 = 2);
  // d = 30 - 14 = 16 is above 15 and becomes 15.
  for (const Case c : {Case{30, 28, 0x5A7F}, Case{30, 9, 0x5A7F}, Case{30, 27, 0x5A72}, Case{4, 0, 0},
                       Case{5, 2, 0x5A72}, Case{30, 13, 0x5A7F}}) {
    SetUp();
    playing(0x15);
    set_sh(SH_PARAMETER + 2 * 0xE4, 0xA7);
    poke32(kMusicPosition, 0xA7);
    poke32(kPositionInterval, u32(c.len));
    poke32(kPositionFrames, u32(c.frames));
    step();
    EXPECT_EQ(peek16(kMusicState), c.out);
    TearDown();
  }
  SetUp();
  playing(0x15);
  set_sh(SH_PARAMETER + 2 * 0xE4, 0x09);
  poke32(kMusicPosition, 0x08);
  poke32(kPositionInterval, 40);
  poke32(kPositionFrames, 15);
  step();
  EXPECT_EQ(peek32(kPositionInterval), 40u);  // 15 is below 21
  EXPECT_EQ(peek32(kPositionFrames), 0u);
  EXPECT_EQ(peek32(kMusicPosition), 9u);
  record(0x15, 0, 0x0015, 0x44, 0, 300);
  poke32(kPositionFrames, 21);
  set_sh(SH_PARAMETER + 2 * 0xE4, 0x0A);
  step();
  EXPECT_EQ(peek32(kPositionInterval), 21u);
  EXPECT_EQ(peek16(kMusicState), 0);  // a final position of 300 is never published
}

// Both sides of the two bounds of the tail: a position change after 20
// frames keeps the previous length, after 21 takes it; a final position of
// 256 still publishes (30 - 28 = 2), 257 does not.
TEST_F(MusicStepTest, TheTailsBoundsOnTheFrameCountAndTheFinalPosition) {
  for (const s32 frames : {20, 21, 22}) {
    SetUp();
    playing(0x15);
    set_sh(SH_PARAMETER + 2 * 0xE4, 0x09);
    poke32(kMusicPosition, 0x08);
    poke32(kPositionInterval, 40);
    poke32(kPositionFrames, u32(frames));
    step();
    EXPECT_EQ(peek32(kPositionInterval), frames < 21 ? 40u : u32(frames)) << frames;
    EXPECT_EQ(peek32(kPositionFrames), 0u) << frames;
    TearDown();
  }
  for (const s16 final_pos : {s16(255), s16(256), s16(257), s16(-1)}) {
    SetUp();
    record(0x15, 0, 0x0015, 0x44, 0, final_pos);
    playing(0x15);
    set_sh(SH_PARAMETER + 2 * 0xE4, 0xA7);
    poke32(kMusicPosition, 0xA7);
    poke32(kPositionInterval, 30);
    poke32(kPositionFrames, 27);
    step();
    EXPECT_EQ(peek16(kMusicState), final_pos < 257 ? 0x5A72 : 0) << final_pos;
    TearDown();
  }
}

TEST_F(MusicStepTest, PositionTest) {
  struct Case {
    s32 code, pos;
    u32 want;
  };
  for (const Case c :
       {Case{5, -4, 1}, Case{0x10A, 5, 0}, Case{0x10A, 6, 1}, Case{0x10A, 19, 1}, Case{0x10A, 20, 0},
        Case{0x10A, 27, 0}, Case{0x10A, 28, 1}, Case{0x10A, 37, 1}, Case{0x10A, 38, 0}, Case{0x10A, -7, 0}}) {
    g::r(g::A0, u32(c.code));
    g::r(g::A1, u32(c.pos));
    ASSERT_TRUE(run(kPositionTest));
    EXPECT_EQ(g::r(g::V0), c.want) << c.pos;
  }
}
