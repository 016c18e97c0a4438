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

// Each path takes the words of its steps: the cue counter's and the
// character's steps, the draw, the side and switch tests with the delayed
// cue, the stop and the common request, the exit (stubbed callees).
TEST_F(VoiceCuesTest, APathTakesTheWordsOfItsSteps) {
  struct Case {
    u32 routine;
    s16 counter;
    u32 flags;
    u8 char0;
    u32 local;
    s16 object;        // the set's third switch
    u16 entry;         // the entries 2 and 3 of table 0
    int words, calls;  // instructions of the path, stub calls
    const char* path;
  } cases[] = {
      // Steps 1-2 (8); then 21: step 8 without the stop (2 + 1), step 9
      // (3 + 4 + 1 around the two calls' pairs), step 10 (6).
      {kVoiceCue, 0, 0, 0, 0, 1, 0x42, 8 + 21, 2, "counter 0: sound 1"},
      {kVoiceCue, 0, 0, 0, 0, 0, 0x42, 8 + 2 + 4 + 6, 0, "counter 0, switch off"},
      // Steps 3-5 (15 + 9 + 2), the draw (2 + 2), the tests (11).
      {kVoiceCue, 1, 0x80000000u, 0x0C, 0, 1, 0x42, 8 + 26 + 4 + 11 + 21, 3, "other side: no delayed cue"},
      {kVoiceCue, 1, 0x80000000u, 0x0C, 1, 1, 0x42, 8 + 26 + 4 + 11 + 3 + 21, 4, "the delayed cue"},
      {kVoiceCue, 1, 0x80000000u, 0x1C, 1, 1, 0x42, 8 + 26 + 21, 2, "bit 0x10: no draw"},
      {kVoiceCue, 1, 0x80000000u, 0x0C, 1, 1, 0x8001, 75, 5, "negative entry: every word"},
      {kVoiceCue2, 0, 0, 0x04, 0, 1, 0x42, 5 + 3 + 6, 0, "counter 0"},
      {kVoiceCue2, -1, 0, 0x04, 0, 1, 0x42, 5 + 3 + 6, 0, "negative counter"},
      // Steps 3-4 (15 + 7), step 5 without the stop (4 + 3 + 2 + 3 + 2).
      {kVoiceCue2, 1, 0, 0x00, 0, 1, 0x42, 8 + 22 + 14 + 6, 2, "entry 3"},
      {kVoiceCue2, 1, 0, 0x00, 0, 1, 0x8001, 52, 3, "negative entry 3: every word"},
      {kVoiceCue2, 1, 0, 0x00, 0, 0, 0x42, 8 + 22 + 4 + 3 + 6, 0, "switch off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SetUp();
    switches(1, 1, c.object);
    poke16(kVoices0 + 4, c.entry);
    poke16(kVoices0 + 6, c.entry);
    player(c.counter, c.flags, c.char0, 0, c.local);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(c.routine), cost(c.words, c.calls));
    TearDown();
  }
  // The view voice runs its whole range with its one call; the voice by
  // index its steps around the stop and the request.
  SetUp();
  EXPECT_EQ(spent(kViewVoice), cost(29, 1));
  TearDown();
  struct Entry {
    s16 object;
    u16 entry;
    int words, calls;
  } entries[] = {
      {1, 0x43, 6 + 11 + 2 + 5 + 2 + 2 + 2 + 1 + 6, 2},
      {1, 0x8003, 39, 3},
      {0, 0x43, 6 + 11 + 2 + 5 + 6, 0},
      {0, 0x8003, 6 + 11 + 2 + 2 + 5 + 6, 1},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    SetUp();
    switches(1, 1, e.object);
    poke16(kVoices0 + 6, e.entry);
    g::r(g::A0, 0);
    g::r(g::A1, 3);
    g::r(g::A2, kPos);
    EXPECT_EQ(spent(kVoiceEntry), cost(e.words, e.calls));
    TearDown();
  }
}
