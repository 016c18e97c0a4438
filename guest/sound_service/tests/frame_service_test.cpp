// The per-frame sound service: the music step's three cases and its
// resynchronisation with the other cabinet, the state word it reports, the
// setting upkeep, the request pass (delays, gating, channel 30/31, evictions,
// commands) and the sweep of unclaimed effect channels.
#include <gtest/gtest.h>

#include <map>

#include "guest/sound_service/tests/sound_test_support.h"

using namespace sound_test;

namespace {

constexpr u32 kStart = 0x8009E1DCu;  // kind 1 start routine: copies the record
constexpr u32 kStep = 0x8009EBB0u;   // kind 1 step routine

struct op {
  u32 addr, a0, a1;
  bool operator==(const op& o) const { return addr == o.addr && a0 == o.a0 && a1 == o.a1; }
};
std::ostream& operator<<(std::ostream& os, const op& o) {
  return os << std::hex << "{" << o.addr << ", " << o.a0 << ", " << o.a1 << "}" << std::dec;
}

class FrameServiceTest : public GuestRoutineTest {
 protected:
  bool busy[32] = {};
  // Reads of a channel that still find it busy before it reads as `busy`
  // says: the sound CPU may end a channel between two of the service's reads.
  int busy_reads[32] = {};
  std::map<u32, u32> params;
  u32 coin_state = 0;
  std::vector<op> ops;

  // A call with the arguments its callee takes.
  void log(u32 addr, int args) { ops.push_back({addr, args > 0 ? g::r(g::A0) : 0, args > 1 ? g::r(g::A1) : 0}); }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    std::fill(std::begin(busy), std::end(busy), false);
    std::fill(std::begin(busy_reads), std::end(busy_reads), 0);
    params.clear();
    coin_state = 0;
    ops.clear();
    stub(kChannelBusy, [this](u32) {
      const u32 ch = g::r(g::A0) & 31;
      const bool b = busy_reads[ch] > 0 || busy[ch];
      if (busy_reads[ch] > 0) --busy_reads[ch];
      g::r(g::V0, b ? 1 : 0);
    });
    stub(kParamRead, [this](u32) { g::r(g::V0, params[g::r(g::A0)]); });
    stub(kParamWrite, [this](u32) {
      log(kParamWrite, 2);
      params[g::r(g::A0)] = g::r(g::A1) & 0xFFFF;
    });
    for (u32 a : {kChannelStart, kChannelStartB}) stub(a, [this, a](u32) { log(a, 2); });
    for (u32 a : {kChannelStop, kMusicRelease, kNearest, kScaledSettings, kSavedSettingsSend})
      stub(a, [this, a](u32) { log(a, a == kChannelStop ? 1 : 0); });
    stub(kSoundActive, [this](u32) { g::r(g::V0, g::r(g::A0) == 0xAF ? coin_state : 0); });
    stub(kStart, [this](u32) {
      const u32 e = g::r(g::A0);
      const s32 code = g::rds16(e + RQ_CODE);
      g::wr16(e + RQ_CHANNEL, g::rd16(sound_record(code) + SR_CHANNEL));
      g::wr16(e + RQ_SOUND, g::rd16(sound_record(code) + SR_SOUND));
      g::wr16(e + RQ_SLOT, g::rd16(sound_record(code) + SR_VALUE));
      ops.push_back({kStart, e, 0});
    });
    stub(kStep, [this](u32) { ops.push_back({kStep, g::r(g::A0), 0}); });
    poke32(kind_entry(1), kStart);
    poke32(kind_entry(1) + 4, kStep);
    g::wr16(kSoundInit, 1);
    g::wr16(kSoundEnable, 1);
    g::wr16(kRequestedTrack, 0xFFFF);
    g::wr16(kCurrentTrack, 0xFFFF);
    poke32(kPositionFrames, 0xFFFFFFFFu);
    // Tracks: sound number, parameter 240 value, limit.
    record(0x101, 0, 0x31, 0x4401, 0, 100);
    record(0x10A, 0, 0x3A, 0x440A, 0, 40);
    record(0x110, 0, 0x40, 0x4410, 0, 300);
  }
  // The service once; the music operations only (no settings, no sweep).
  std::vector<op> frame() {
    ops.clear();
    EXPECT_TRUE(run(kService));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ops;
  }
  std::vector<op> music() {
    std::vector<op> v;
    for (const op& o : frame())
      if (o.addr != kNearest && o.addr != kSavedSettingsSend && o.addr != kScaledSettings) v.push_back(o);
    return v;
  }
  void playing(s16 track) {
    g::wr16(kRequestedTrack, u16(track));
    g::wr16(kCurrentTrack, u16(track));
    busy[0] = true;
  }
};

TEST_F(FrameServiceTest, InitFlagZeroSkipsTheMusicAndKeepsThePeerWord) {
  g::wr16(kSoundInit, 0);
  g::wr16(kRequestedTrack, 0x101);
  poke16(kMusicState, 0x1234);
  poke16(kPeerMusicState, 0x5678);
  for (s16 en : {0, 1, 2, 3}) {
    g::wr16(kSoundEnable, u16(en));
    const auto got = frame();
    std::vector<op> want = {{kNearest, 0, 0}};
    if (en == 1) want.push_back({kSavedSettingsSend, 0, 0});
    if (en == 2) want.push_back({kScaledSettings, 0, 0});
    EXPECT_EQ(got, want) << en;
  }
  EXPECT_EQ(peek16(kMusicState), 0u);
  EXPECT_EQ(peek16(kPeerMusicState), 0x5678u);
  EXPECT_EQ(g::rds16(kCurrentTrack), -1);
}

TEST_F(FrameServiceTest, StopFlagSkipsTheMusicStep) {
  poke32(kMusicStop, 1);
  g::wr16(kRequestedTrack, 0x110);  // channel 0 idle: still dropped at step 3
  poke16(kMusicState, 0x1234);
  EXPECT_TRUE(music().empty());
  EXPECT_EQ(peek16(kMusicState), 0u);
  EXPECT_EQ(g::rds16(kRequestedTrack), -1);
}

TEST_F(FrameServiceTest, NoTrackPaths) {
  // Idle: position cleared.
  EXPECT_EQ(music(), (std::vector<op>{{kParamWrite, 228, 0}}));
  // Track 0 behaves like none; a music channel busy: channel 0 cut.
  g::wr16(kRequestedTrack, 0);
  busy[2] = true;
  poke32(kMusicPosition, 9);
  poke32(kPositionInterval, 50);
  EXPECT_EQ(music(), (std::vector<op>{{kChannelStop, 0, 0}, {kParamWrite, 228, 0}, {kParamWrite, 228, 0}}));
  EXPECT_EQ(peek32(kPositionInterval), 0u);
  EXPECT_EQ(peek32(kMusicPosition), 0u);
  EXPECT_EQ(g::rds16(kCurrentTrack), 0);
  // Sound off while a track plays and a coin request is active: released.
  playing(0x101);
  g::wr16(kSoundEnable, 0);
  coin_state = 2;
  EXPECT_EQ(music(), (std::vector<op>{{kMusicRelease, 0, 0}, {kParamWrite, 228, 0}}));
  EXPECT_EQ(g::rds16(kCurrentTrack), -1);
}

TEST_F(FrameServiceTest, FreshStartsAndTrackChanges) {
  struct Case {
    s16 track;
    u32 start_pos, value, sound, cmd;
  };
  for (const Case& c : {Case{0x101, 0, 0x4401, 0x31, kChannelStart}, Case{0x10A, 1, 0x440A, 0x3A, kChannelStart}}) {
    SetUp();
    g::wr16(kRequestedTrack, u16(c.track));
    poke32(kPositionInterval, 77);
    const std::vector<op> want = {{kParamWrite, 226, c.start_pos}, {kParamWrite, 240, c.value}, {c.cmd, 0, c.sound}};
    EXPECT_EQ(music(), want) << c.track;
    EXPECT_EQ(music(), want) << c.track;  // again while the channels stay idle
    EXPECT_EQ(peek32(kPositionInterval), 77u);
    EXPECT_EQ(g::rds16(kCurrentTrack), c.track);
    TearDown();
  }
  SetUp();
  // Track 0x110 is dropped as soon as channel 0 reads idle, before the
  // music step could start it.
  g::wr16(kRequestedTrack, 0x110);
  EXPECT_EQ(music(), (std::vector<op>{{kParamWrite, 228, 0}}));
  EXPECT_EQ(g::rds16(kRequestedTrack), -1);
  // Restarted in step with the other cabinet, it is commanded with bit 0x2000.
  playing(0x110);
  poke16(kPeerMusicState, 0x0073);
  params[228] = 1;
  EXPECT_EQ(music(), (std::vector<op>{{kParamWrite, 226, 8}, {kParamWrite, 240, 0x4410}, {kChannelStartB, 0, 0x40}}));
  // Track 0x110 ended: dropped once channel 0 is idle.
  busy[0] = false;
  g::wr16(kRequestedTrack, 0x110);
  g::wr16(kCurrentTrack, 0x110);
  busy[1] = true;
  EXPECT_EQ(music(), (std::vector<op>{{kChannelStop, 0, 0}, {kParamWrite, 228, 0}, {kParamWrite, 228, 0}}));
  EXPECT_EQ(g::rds16(kRequestedTrack), -1);
  // A change while the music plays: channel 0 cut, nothing commanded.
  playing(0x101);
  g::wr16(kRequestedTrack, 0x10A);
  EXPECT_EQ(music(), (std::vector<op>{{kChannelStop, 0, 0}, {kParamWrite, 228, 0}}));
  EXPECT_EQ(g::rds16(kCurrentTrack), 0x10A);
  EXPECT_EQ(music(), std::vector<op>{});  // same track now: playing
}

TEST_F(FrameServiceTest, ResynchronisesWithTheOtherCabinet) {
  const std::vector<op> restart6 = {{kParamWrite, 226, 6}, {kParamWrite, 240, 0x4401}, {kChannelStart, 0, 0x31}};
  struct Case {
    const char* what;
    s16 track;
    u16 peer;
    u32 own_pos;
    s32 interval, frames;
    bool idle;
    bool restarts;
  };
  const Case cases[] = {
      {"two frames before", 0x101, 0x1053, 5, 120, 30, false, true},
      {"own position differs", 0x101, 0x1053, 9, 0, 0, false, true},
      {"four frames before", 0x101, 0x1054, 5, 120, 30, false, false},
      {"other track", 0x101, 0x2053, 5, 120, 30, false, false},
      {"nothing reported", 0x101, 0x0000, 5, 120, 30, false, false},
      {"same position, own change near", 0x101, 0x1053, 5, 120, 115, false, false},
      {"same position, 6 frames", 0x101, 0x1053, 5, 120, 114, false, true},
      {"at the limit", 0x101, u16(0x1000 | (100 << 4) | 2), 5, 0, 0, false, false},
      {"idle channels wait for the peer", 0x101, 0x1053, 5, 120, 115, true, true},  // test 4 not made
      {"idle, peer not ready", 0x101, 0x1051, 5, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    playing(c.track);
    busy[0] = !c.idle;
    poke16(kPeerMusicState, c.peer);
    params[228] = c.own_pos;
    poke32(kMusicPosition, c.own_pos);
    poke32(kPositionInterval, u32(c.interval));
    poke32(kPositionFrames, u32(c.frames));
    EXPECT_EQ(music(), c.restarts ? restart6 : std::vector<op>{}) << c.what;
    if (c.restarts) {
      EXPECT_EQ(peek32(kPositionInterval), 0u) << c.what;
      EXPECT_EQ(g::rds32(kPositionFrames), -1) << c.what;
      EXPECT_EQ(peek16(kMusicState), 0u) << c.what;
    }
    EXPECT_EQ(peek16(kPeerMusicState), 0u) << c.what;
    TearDown();
  }
}

// Track 0x110 still wanted while channel 0 reads busy at the fading test,
// then the three music channels idle at the music step's own reads: it is
// started, or joins the other cabinet, with the second command form, and
// stays wanted.
TEST_F(FrameServiceTest, FadingTrackStartsWithTheSecondFormOnceTheChannelsFallIdle) {
  const std::vector<op> fresh = {{kParamWrite, 226, 1}, {kParamWrite, 240, 0x4410}, {kChannelStartB, 0, 0x40}};
  const std::vector<op> joins = {{kParamWrite, 226, 8}, {kParamWrite, 240, 0x4410}, {kChannelStartB, 0, 0x40}};
  struct Case {
    const char* what;
    u16 peer;
    const std::vector<op>& want;
    bool measure_reset;
  };
  const std::vector<op> none;
  const Case cases[] = {
      {"nothing reported: fresh start", 0x0000, fresh, false},
      {"another track's word: fresh start", 0x1073, fresh, false},
      {"the other cabinet 3 frames before: joins at p + 1", 0x0073, joins, true},
      {"the other cabinet 2 frames before: joins at p + 1", 0x0072, joins, true},
      {"the other cabinet 4 frames before: waits", 0x0074, none, false},
  };
  for (const Case& c : cases) {
    SetUp();
    g::wr16(kRequestedTrack, u16(kFadingTrack));
    busy_reads[0] = 1;  // busy at the fading test only
    poke16(kPeerMusicState, c.peer);
    poke32(kPositionInterval, 77);
    poke32(kPositionFrames, 5);
    EXPECT_EQ(music(), c.want) << c.what;
    EXPECT_EQ(busy_reads[0], 0) << c.what;
    EXPECT_EQ(g::rds16(kRequestedTrack), kFadingTrack) << c.what;
    EXPECT_EQ(g::rds16(kCurrentTrack), kFadingTrack) << c.what;
    EXPECT_EQ(g::rds32(kPositionInterval), c.measure_reset ? 0 : 77) << c.what;
    EXPECT_EQ(g::rds32(kPositionFrames), c.measure_reset ? -1 : 6) << c.what;
    EXPECT_EQ(peek16(kPeerMusicState), 0u) << c.what;
    TearDown();
  }
}

TEST_F(FrameServiceTest, TrackTenOnlyInItsWindows) {
  for (u32 p : {5u, 6u, 19u, 20u, 27u, 28u, 37u, 38u}) {
    SetUp();
    playing(0x10A);
    poke16(kPeerMusicState, u16(0xA000 | (p << 4) | 3));
    params[228] = 200;
    const bool in = (p >= 6 && p <= 19) || (p >= 28 && p <= 37);
    const auto got = music();
    ASSERT_EQ(got.size(), in ? 3u : 0u) << p;
    if (in) {
      EXPECT_EQ(got[0], (op{kParamWrite, 226, p + 1}));
    }
    TearDown();
  }
}

TEST_F(FrameServiceTest, PositionMeasureAndStateWord) {
  playing(0x10A);
  // A change after 30 frames: the interval is recorded.
  params[228] = 0x123;
  poke32(kMusicPosition, 0x122);
  poke32(kPositionFrames, 30);
  poke32(kPositionInterval, 0);
  frame();
  EXPECT_EQ(peek32(kPositionInterval), 30u);
  EXPECT_EQ(peek32(kPositionFrames), 0u);
  EXPECT_EQ(peek32(kMusicPosition), 0x123u);
  EXPECT_EQ(peek16(kMusicState), 0xA000u + 0x230u + 15u);  // r = 30: sent as 15
  // Counting on: r = 30 - 1 ... down to 2..15.
  poke32(kPositionFrames, 20);
  frame();
  EXPECT_EQ(g::rds32(kPositionFrames), 21);
  EXPECT_EQ(peek16(kMusicState), 0xA000u + 0x230u + 9u);
  poke32(kPositionFrames, 29);  // r = 0 after the step: 15
  frame();
  EXPECT_EQ(peek16(kMusicState), 0xA000u + 0x230u + 15u);
  // A short interval is not recorded; an interval below 5 reports nothing.
  params[228] = 0x124;
  poke32(kPositionFrames, 20);
  poke32(kPositionInterval, 4);
  frame();
  EXPECT_EQ(peek32(kPositionInterval), 4u);
  EXPECT_EQ(peek16(kMusicState), 0u);
  // Not counting stays -1; a position of 0 reports nothing; a limit of 257 neither.
  poke32(kPositionFrames, 0xFFFFFFFFu);
  poke32(kPositionInterval, 40);
  frame();
  EXPECT_EQ(g::rds32(kPositionFrames), -1);
  record(0x10A, 0, 0x3A, 0x440A, 0, 257);
  frame();
  EXPECT_EQ(peek16(kMusicState), 0u);
}

TEST_F(FrameServiceTest, PositionMeasureBoundsAndStateWordFields) {
  // Track 0x10A playing, no word from the other cabinet. Position 0x19C:
  // (0x19C x 16) AND 0xFF0 = 0x9C0, so the state word is 0xA9C0 + r.
  struct Case {
    const char* what;
    u32 pos_before;
    s32 frames, interval;
    s16 limit;
    s32 frames_after, interval_after;
    u16 state;
  };
  const Case cases[] = {
      {"change after 21 frames: recorded", 0x19B, 21, 7, 40, 0, 21, 0xA9CF},  // r = 21 -> 15
      {"change after 20 frames: kept", 0x19B, 20, 7, 40, 0, 7, 0xA9C7},
      {"counting from 0", 0x19C, 0, 9, 40, 1, 9, 0xA9C8},
      {"not counting", 0x19C, -1, 9, 40, -1, 9, 0xA9CA},
      {"interval 5, r = 1: sent as 15", 0x19C, 3, 5, 40, 4, 5, 0xA9CF},
      {"interval 5, r = 2", 0x19C, 2, 5, 40, 3, 5, 0xA9C2},
      {"interval 4: nothing", 0x19C, 2, 4, 40, 3, 4, 0},
      {"r = 15", 0x19C, 3, 19, 40, 4, 19, 0xA9CF},
      {"r = 14", 0x19C, 3, 18, 40, 4, 18, 0xA9CE},
      {"r = 16: sent as 15", 0x19C, 3, 20, 40, 4, 20, 0xA9CF},
      {"limit 256", 0x19C, 3, 9, 256, 4, 9, 0xA9C5},
      {"limit 257: nothing", 0x19C, 3, 9, 257, 4, 9, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    record(0x10A, 0, 0x3A, 0x440A, 0, c.limit);
    playing(0x10A);
    params[228] = 0x19C;
    poke32(kMusicPosition, c.pos_before);
    poke32(kPositionFrames, u32(c.frames));
    poke32(kPositionInterval, u32(c.interval));
    EXPECT_TRUE(music().empty()) << c.what;
    EXPECT_EQ(g::rds32(kPositionFrames), c.frames_after) << c.what;
    EXPECT_EQ(g::rds32(kPositionInterval), c.interval_after) << c.what;
    EXPECT_EQ(peek32(kMusicPosition), 0x19Cu) << c.what;
    EXPECT_EQ(peek16(kMusicState), c.state) << c.what;
    TearDown();
  }
}

TEST_F(FrameServiceTest, ChannelTwoIsStartedWithoutStopOrCommand) {
  g::wr16(kSoundInit, 0);
  record(0x20, 2, 0x123, 40, 1);  // channel 2, slot 40
  entry(0, 1, 0x20);
  entry(1, 3, 0x21, 2);  // playing on channel 2: not evicted
  record(0x21, 2, 0x124, 0, 1);
  busy[2] = true;
  EXPECT_EQ(music(), (std::vector<op>{{kStart, request(0), 0}, {kStep, request(1), 0}}));
  EXPECT_EQ(state_of(0), 2);
  EXPECT_EQ(state_of(1), 3);
  EXPECT_EQ(music(), (std::vector<op>{{kStep, request(0), 0}, {kStep, request(1), 0}}));
  EXPECT_EQ(state_of(0), 3);
}

TEST_F(FrameServiceTest, SweepStopsUnclaimedChannelsSixteenToTwentyNineOnly) {
  g::wr16(kSoundInit, 0);
  for (u32 ch : {3u, 15u, 16u, 29u, 30u, 31u}) busy[ch] = true;
  EXPECT_EQ(music(), (std::vector<op>{{kChannelStop, 16, 0}, {kChannelStop, 29, 0}}));
}

TEST_F(FrameServiceTest, RequestPassStartsStepsAndFrees) {
  g::wr16(kRequestedTrack, 0);
  g::wr16(kCurrentTrack, 0);
  record(0x20, 7, 0x123, 40, 1);  // channel 7, slot 40
  record(0x21, 7, 0x124, 0, 1);   // channel 7, no slot
  record(0x22, 1, 0x125, 5, 1);   // channel 1
  record(3, 8, 0x126, 0, 1);
  record(0x0D, 2, 0, 0, 1);
  // Entry 0: delay 1; entry 1: playing on 7 (evicted later in the pass);
  // entry 2: starts 0x21 on channel 7; entry 3: playing on 7 after it.
  entry(0, 1, 0x20);
  poke32(request(0) + RQ_DELAY, 1);
  entry(1, 3, 0x20, 7);
  entry(2, 1, 0x21, 99);
  entry(3, 3, 0x20, 7);
  entry(4, 1, 0x22, 7);  // channel 1: no stop
  entry(5, 1, 3);        // gated while 0x0D is active
  entry(6, 2, 0x0D, 2);
  busy[7] = true;
  busy[20] = true;  // unclaimed: swept
  busy[16] = true;
  entry(7, 2, 0x20, 16);  // claims 16
  auto got = music();
  const u32 e1 = request(1), e2 = request(2), e4 = request(4), e6 = request(6), e7 = request(7);
  EXPECT_EQ(got, (std::vector<op>{{kParamWrite, 228, 0},
                                  {kStep, e1, 0},
                                  {kStart, e2, 0},
                                  {kChannelStop, 7, 0},
                                  {kStart, e4, 0},
                                  {kStep, e6, 0},
                                  {kStep, e7, 0},
                                  {kChannelStart, 16, 0},
                                  {kChannelStop, 20, 0}}));
  EXPECT_EQ(peek32(request(0) + RQ_DELAY), 0u);
  const s16 want[] = {1, 0, 2, 0, 2, 0, 3, 3};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(state_of(i), want[i]) << i;

  // Next frame: entry 0 starts (slot 40 gets 0xF0), 2 and 4 are commanded
  // (4 is on channel 1: no command); 6 is freed, its channel idle.
  got = music();
  EXPECT_EQ(got, (std::vector<op>{{kParamWrite, 228, 0},
                                  {kStart, request(0), 0},
                                  {kParamWrite, 40, 0xF0},
                                  {kChannelStop, 7, 0},
                                  {kStep, e2, 0},
                                  {kChannelStart, 7, 0x124},
                                  {kStep, e4, 0},
                                  {kStep, e6, 0},
                                  {kStep, e7, 0},
                                  {kChannelStop, 20, 0}}));
  EXPECT_EQ(state_of(2), 3);
  EXPECT_EQ(state_of(4), 3);
  // Idle channels free playing entries after their step.
  std::fill(std::begin(busy), std::end(busy), false);
  music();
  for (u32 i : {2u, 4u, 6u, 7u}) EXPECT_EQ(state_of(i), 0) << i;
  EXPECT_EQ(state_of(0), 3);
}

TEST_F(FrameServiceTest, ChannelsThirtyAndThirtyOne) {
  struct Case {
    s16 code;
    bool busy;
    s16 state;
  };
  for (const Case& c : {Case{0x60, true, 0}, Case{0x60, false, 2}, Case{0x100, true, 2}, Case{0xFE, true, 2},
                        Case{0x61, true, 0}, Case{0xFF, true, 2}, Case{0xFD, true, 2}, Case{0x61, false, 2}}) {
    SetUp();
    record(0x60, 31, 1, 0, 1);
    record(0x100, 31, 2, 0, 1);
    record(0xFE, 31, 3, 0, 1);
    record(0x61, 30, 4, 0, 1);
    record(0xFF, 30, 5, 0, 1);
    record(0xFD, 30, 6, 0, 1);
    busy[30] = busy[31] = c.busy;
    entry(0, 1, c.code);
    music();
    EXPECT_EQ(state_of(0), c.state) << c.code;
    TearDown();
  }
}

// A request of code 3 is dropped while an entry of code 13, or in a second
// scan of the table one of code 14, is active (state above 0, anywhere in
// the table); else it starts like any code.
TEST_F(FrameServiceTest, CodeThreeWaitsOutCodesThirteenAndFourteen) {
  struct Case {
    const char* what;
    u32 at;  // the other entry's index (the code-3 request takes the other of 0 and 1)
    s16 code, state;
    bool dropped;
  };
  const Case cases[] = {
      {"14 requested", 1, 0x0E, 1, true},  {"14 playing, earlier in the table", 0, 0x0E, 3, true},
      {"14 free", 1, 0x0E, 0, false},      {"14 at state -1", 1, 0x0E, -1, false},
      {"13 requested", 1, 0x0D, 1, true},  {"13 free", 1, 0x0D, 0, false},
      {"15 requested", 1, 0x0F, 1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    g::wr16(kSoundInit, 0);
    record(3, 8, 0x126, 0, 1);
    record(c.code, 2, 0x55, 0, 1);
    busy[2] = true;
    const u32 mine = 1 - c.at;
    entry(mine, 1, 3);
    entry(c.at, c.state, c.code, 2);
    poke32(request(c.at) + RQ_DELAY, 5);  // a requested one only counts down
    std::vector<op> want;
    if (c.state == 3 && c.at == 0) want.push_back({kStep, request(0), 0});
    if (!c.dropped) {
      want.push_back({kStart, request(mine), 0});
      want.push_back({kChannelStop, 8, 0});
    }
    if (c.state == 3 && c.at == 1) want.push_back({kStep, request(1), 0});
    EXPECT_EQ(music(), want) << c.what;
    EXPECT_EQ(state_of(mine), c.dropped ? 0 : 2) << c.what;
    EXPECT_EQ(state_of(c.at), c.state) << c.what;
    EXPECT_EQ(peek32(request(c.at) + RQ_DELAY), c.state == 1 ? 4u : 5u) << c.what;
    TearDown();
  }
}

TEST_F(FrameServiceTest, SoundOffCommandsOnlyTheCoinSound) {
  record(0x20, 9, 0x77, 0, 1);
  record(0xAF, 10, 0x78, 0, 1);
  g::wr16(kSoundEnable, 0);
  entry(0, 2, 0x20, 9);
  entry(1, 2, 0xAF, 10);
  poke16(request(1) + RQ_SOUND, 0x78);
  const auto got = music();
  EXPECT_EQ(got,
            (std::vector<op>{
                {kParamWrite, 228, 0}, {kStep, request(0), 0}, {kStep, request(1), 0}, {kChannelStart, 10, 0x78}}));
  EXPECT_EQ(state_of(0), 3);
  EXPECT_EQ(state_of(1), 3);
}

TEST_F(FrameServiceTest, UnknownKindRoutineTraps) {
  record(0x20, 9, 0x77, 0, 2);
  poke32(kind_entry(2), 0x80000002u);
  entry(0, 1, 0x20);
  EXPECT_EXIT(run(kService), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}

}  // namespace
