// The player voice cues: sound 1 for a zero counter, the entry chosen by
// the character flags, the delayed cue for this cabinet's player at the
// player's position, negative codes, switches and the view-origin voice.
#include "guest/object_sounds/tests/sounds_test.h"

using namespace object_sounds;

namespace {

class VoiceCuesTest : public SoundsTest {
 protected:
  void SetUp() override {
    SoundsTest::SetUp();
    stub_ret(kRandomByte, 0x37);  // delay 43 + 7
    for (u32 i = 0; i < 4; ++i) {
      poke16(kVoices0 + 2 * i, u16(0x40 + i));
      poke16(kVoices1 + 2 * i, u16(0x50 + i));
    }
    position(kRec + PR_OFFSET_POINT, 0x111, 0x222, 0x333);
    fill(kStackTop - 64, 64, 0xEE);
  }
  void player(s16 counter, u32 flags, u8 char0, u8 char1, u32 local) {
    poke16(kRec + PR_SHOTS, u16(counter));
    poke32(kRec + PR_FLAGS, flags);
    poke8(kCharFlags0, char0);
    poke8(kCharFlags1, char1);
    poke32(player_record::kLocalIndex, local);
  }
  request main(u32 code) const { return {kSoundRequest, code, 0x111, 0x222, 0x333, 0, 0, 0}; }
};

}  // namespace

TEST_F(VoiceCuesTest, CueByCounterCharacterAndSide) {
  const request delayed{kSoundRequest, 3, 0x111, 0x222, 0x333, 50, 0, 0};
  struct Case {
    s16 counter;
    u32 flags;
    u8 char0, char1;
    u32 local;
    std::vector<request> want;
    int randoms;
  } cases[] = {
      {0, 0, 0x04, 0, 0, {main(1)}, 0},
      {1, 0, 0x0C, 0, 0, {delayed, main(0x42)}, 1},
      {1, 2, 0, 0x08, 0, {delayed, main(0x51)}, 1},
      {-1, 2, 0, 0x00, 1, {main(0x50)}, 1},           // side test fails: no delayed cue
      {1, 0x80000000u, 0x10, 0, 1, {main(0x40)}, 0},  // bit 0x10: no draw, no delayed cue
  };
  for (const auto& c : cases) {
    SetUp();
    player(c.counter, c.flags, c.char0, c.char1, c.local);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kVoiceCue));
    EXPECT_EQ(requests, c.want) << c.counter << " " << c.flags;
    EXPECT_EQ(count(kRandomByte), c.randoms);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The delay is 43 plus the low four bits of the draw: bits above them alone
// give 43, all four 58, bit 3 alone 51.
TEST_F(VoiceCuesTest, DelayTakesTheLowFourBitsOfTheDraw) {
  struct Case {
    u32 random, delay;
  } cases[] = {{0x1F0, 43}, {0x0F, 58}, {0xE8, 51}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kRandomByte, c.random);
    player(1, 0, 0x0C, 0, 0);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kVoiceCue));
    const request delayed{kSoundRequest, 3, 0x111, 0x222, 0x333, c.delay, 0, 0};
    EXPECT_EQ(requests, (std::vector<request>{delayed, main(0x42)})) << std::hex << c.random;
    TearDown();
  }
}

TEST_F(VoiceCuesTest, NegativeCodesStopEverySound) {
  poke16(kVoices0 + 4, 0x8001);
  for (s16 object : {1, 0}) {
    SetUp();
    poke16(kVoices0 + 4, 0x8001);
    switches(1, 1, object);
    player(1, 0, 0x14, 0, 0);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kVoiceCue));
    EXPECT_EQ(count(kStopAll), 1);
    if (object) {
      // The code goes on, sign-extended; the interface ignores it.
      EXPECT_EQ(choices, std::vector<u32>{0xFFFF8001u});
    } else {
      EXPECT_TRUE(calls_of(kSoundRequest).empty());
    }
    TearDown();
  }
}

TEST_F(VoiceCuesTest, SecondCueNeedsAPositiveCounter) {
  struct Case {
    s16 counter;
    u8 char0;
    std::vector<request> want;
  } cases[] = {{1, 0x04, {main(0x42)}}, {2, 0x08, {main(0x43)}}, {0, 0x04, {}}, {-3, 0x04, {}}};
  for (const auto& c : cases) {
    requests.clear();
    player(c.counter, 0, c.char0, 0, 0);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kVoiceCue2));
    EXPECT_EQ(requests, c.want) << c.counter;
  }
}

TEST_F(VoiceCuesTest, ViewVoiceAndEntryByIndex) {
  switches(0, 0, 0);  // not tested by the view voice
  position(kCameraOrigin, 7, 8, 9);
  poke8(kSideSetting, 1);
  ASSERT_TRUE(run(kViewVoice));
  EXPECT_EQ(requests, (std::vector<request>{{kSoundRequest, 0x51, 7, 8, 9, 0, 0, 0}}));
  EXPECT_TRUE(choices.empty());
  requests.clear();
  switches(1, 1, 1);
  position(kPos, 4, 5, 6);
  g::r(g::A0, 0);
  g::r(g::A1, 3);
  g::r(g::A2, kPos);
  ASSERT_TRUE(run(kVoiceEntry));
  EXPECT_EQ(requests, (std::vector<request>{{kSoundRequest, 0x43, 4, 5, 6, 0, 0, 0}}));
  EXPECT_EQ(choices, std::vector<u32>{0x43});
}

// The second voice cue with a cue counter of 0 or below runs its frame (5),
// the counter's test (3) and its exit (6), nothing else.
TEST_F(VoiceCuesTest, ACounterOfZeroOrBelowTakesTheFrameTheTestAndTheExit) {
  for (const s16 counter : {0, -1}) {
    SCOPED_TRACE(counter);
    SetUp();
    switches(1, 1, 1);
    player(counter, 0, 0x04, 0, 0);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(kVoiceCue2), cost(5 + 3 + 6, 0));
    TearDown();
  }
}
