// The sound test screen: entry, the read-out of the shared RAM with its
// texts, and the controls for the sound code, the channel, the level and
// the sound CPU reset.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
// The tests run these two routines separately: kEntry sets the screen up and kFrame does one
// frame's read-out and controls, so a frame test pokes whatever state it needs itself.
constexpr u32 kEntry = 0x8008DFC0u, kFrame = 0x8008E000u;
class SoundTestScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The screen's sound calls are stubbed, so a test sees which of them were made and with what
    // arguments, and their own effects never reach the guest words it checks.
    for (u32 a : {kSoundStop, kSendLevels, kChannelStart, kChannelStop}) stub(a);
    // Channel idle by default: with 0 the sound code on row 22 prints in kValue, as the read-out
    // test expects.
    stub_ret(kChannelBusy, 0);
  }
  // Maps a physical address to its place in kSoundShared: 0x04402010 lands at kSoundShared +
  // 0x2010. Addresses below 0x04400000 would wrap.
  static void shared16(u32 physical, u16 v) { g::wr16(kSoundShared + (physical - 0x04400000u), v); }
  // Packs two characters into each halfword, first one high: "err" becomes 0x6572, 0x7200. An odd
  // length thus ends in a zero byte, while an even length writes no terminator.
  static void shared_text(u32 physical, const std::string& s) {
    for (size_t i = 0; i < s.size(); i += 2)
      shared16(physical + u32(i), u16((u8(s[i]) << 8) | (i + 1 < s.size() ? u8(s[i + 1]) : 0)));
  }
};
}  // namespace

TEST_F(SoundTestScreenTest, EntryClearsTheCodeKeepsTheLevelAndSelectsTheScreen) {
  stub(prog::kClearPage);
  // Nonzero, so that the clear to 0 shows.
  poke32(kSoundCode, 77);
  poke32(kSoundLevel, 0x09090909u);
  ASSERT_TRUE(run(kEntry));
  // Comparing the whole list also fails on any print besides the title.
  EXPECT_EQ(prints, (std::vector<printed>{str(15, 2, 0x802C3214u, kTitle)}));
  EXPECT_EQ(peek32(kSoundCode), 0u);
  EXPECT_EQ(peek32(kSoundLevel), 0x09090909u);
  EXPECT_EQ(peek32(kTopMode), 61u);
}

TEST_F(SoundTestScreenTest, ReadOutShowsTheSharedRamAndItsTexts) {
  shared_text(0x04400400u, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");  // 30 characters: 29 shown
  const std::string status(120, 's');
  shared_text(0x04402010u, status);
  shared_text(0x04402090u, "err");
  const u32 words[] = {0x04403000u, 0x0440300Eu, 0x0440300Au, 0x04403018u, 0x04402000u, 0x04402002u, 0x04402080u,
                       0x04402082u, 0x04403010u, 0x04403012u, 0x04403014u, 0x04403016u, 0x0440208Cu, 0x0440208Eu};
  // Each halfword holds the low 16 bits of its own address, so a read from the wrong place shows
  // in the printed value. This must follow the texts: the 120-character status runs through
  // 0x04402087 and would otherwise overwrite the words at 0x04402080 and 0x04402082.
  for (u32 w : words) shared16(w, u16(w & 0xFFFF));
  // 0x804, a value above 0x7FF, which row 22 must show whole in decimal and in hex.
  poke32(kSoundCode, 0x7FF + 5);
  poke8(kSoundLevel, 33);
  ASSERT_TRUE(run(kFrame));
  ASSERT_GE(texts.size(), 2u);
  // texts counts string prints only, not numbers: 0 and 1 are row 4, 2 to 5 the labels of rows 6
  // to 9, 6 and 7 rows 11 and 12, 8 and 9 rows 16 and 17.
  EXPECT_EQ(texts[1], "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
  EXPECT_EQ(at_row(4)[0], str(10, 4, 0x80134158u, kValue));
  EXPECT_EQ(at_row(4)[1].col, 10u);
  EXPECT_EQ(at_row(6), (std::vector<printed>{str(5, 6, 0x802C3224u, kValue), hex(13, 6, 0x3000, 4, kValue)}));
  EXPECT_EQ(at_row(7), (std::vector<printed>{str(5, 7, 0x802C322Cu, kValue), hex(13, 7, 0x300E, 4, kValue)}));
  EXPECT_EQ(at_row(8), (std::vector<printed>{str(3, 8, 0x802C3234u, kValue), hex(13, 8, 0x300A, 4, kValue)}));
  EXPECT_EQ(at_row(9), (std::vector<printed>{str(5, 9, 0x802C3240u, kValue), hex(13, 9, 0x3018, 4, kValue)}));
  EXPECT_EQ(at_row(11), (std::vector<printed>{str(3, 11, 0x802C3248u, kValue), hex(11, 11, 0x2000, 4, kValue),
                                              hex(16, 11, 0x2002, 4, kValue)}));
  EXPECT_EQ(at_row(16), (std::vector<printed>{str(3, 16, 0x802C3250u, kValue), hex(11, 16, 0x2080, 4, kValue),
                                              hex(16, 16, 0x2082, 4, kValue)}));
  // The status stops after 112 characters, since 0x04402010 + 112 is 0x04402080, where the next
  // words begin.
  EXPECT_EQ(texts[7], status.substr(0, 112));
  EXPECT_EQ(texts[9], "err");
  EXPECT_EQ(at_row(12)[0].col, 5u);
  EXPECT_EQ(at_row(17)[0].col, 5u);
  EXPECT_EQ(at_row(19), (std::vector<printed>{str(3, 19, 0x802C3258u, kValue), hex(8, 19, 0x3010, 4, kValue),
                                              hex(12, 19, 0x3012, 4, kValue), hex(16, 19, 0x3014, 4, kValue),
                                              hex(20, 19, 0x3016, 4, kValue)}));
  // The last two numbers are the halfwords at 0x04402090 and 0x04402092, the same bytes that row
  // 17 shows as "err".
  EXPECT_EQ(at_row(20), (std::vector<printed>{hex(8, 20, 0x208C, 4, kValue), hex(12, 20, 0x208E, 4, kValue),
                                              hex(16, 20, 0x6572, 4, kValue), hex(20, 20, 0x7200, 4, kValue)}));
  EXPECT_EQ(at_row(22), (std::vector<printed>{str(3, 22, 0x802C3260u, kValue), dec(9, 22, 0x804, 4, kValue),
                                              hex(14, 22, 0x804, 4, kValue)}));
  EXPECT_EQ(at_row(23), (std::vector<printed>{str(3, 23, 0x802C3274u, kValue), dec(10, 23, 33, 2, kValue)}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundTestScreenTest, CodeIsHighlightedWhileChannelZeroPlays) {
  // Busy for the first query and idle for the second, so the decimal print is highlighted and the
  // hex one is not; a single query shared by both would give them equal attributes.
  stub_seq(kChannelBusy, {1, 0});
  ASSERT_TRUE(run(kFrame));
  const auto row = at_row(22);
  EXPECT_EQ(row[1].attr, kHighlight);  // asked once for each number
  EXPECT_EQ(row[2].attr, kValue);
  EXPECT_EQ(count(kChannelBusy), 2);
  EXPECT_EQ(calls_of(kChannelBusy)[0].a[0], 0u);
}

TEST_F(SoundTestScreenTest, ControlsPlayStopStepAndSend) {
  // One frame per case: the input words, the code and level before and after, and the sound
  // routine expected. The code stops at 0 going down; the level stays within 0 to 63 and is sent
  // even when a limit leaves it unchanged.
  struct Case {
    u16 held, pressed, repeat;
    s32 code, code_after;
    u8 level, level_after;
    std::vector<u32> called;
  } cases[] = {
      {0x0004, 0, 0, 3, 3, 10, 10, {kSoundStop}},
      {0, 0x0800, 0, 0x900, 0x900, 10, 10, {kChannelStart}},
      {0, 0x0008, 0, 3, 3, 10, 10, {kChannelStop}},
      {0, 0, 0x00C0, 3, 4, 10, 10, {}},  // both: increase only
      {0, 0, 0x0040, 0, 0, 10, 10, {}},
      {0, 0, 0x0040, 5, 4, 10, 10, {}},
      {0, 0, 0x0003, 3, 3, 10, 9, {kSendLevels}},  // both: decrease only
      {0, 0, 0x0002, 3, 3, 0, 0, {kSendLevels}},
      {0, 0, 0x0001, 3, 3, 63, 63, {kSendLevels}},
      {0, 0, 0x0001, 3, 3, 62, 63, {kSendLevels}},
  };
  for (const auto& c : cases) {
    // gtest runs SetUp once for the whole body, so each case repeats it to clear the prints and
    // renew the stubs.
    SetUp();
    poke16(kP1Now, c.held);
    poke16(kP1New, c.pressed);
    poke16(kP1Repeat, c.repeat);
    poke32(kSoundCode, u32(c.code));
    // The level sits in the top byte above a filler, 10 giving 0x0AEEEEEE, so a rewritten word can
    // be told from an untouched one.
    poke32(kSoundLevel, (u32(c.level) << 24) | 0x00EEEEEEu);
    ASSERT_TRUE(run(kFrame));
    std::vector<u32> called;
    // Keeps only the four control routines, as the frame also calls the print and channel-busy
    // stubs.
    for (u32 a : called_addrs())
      if (a == kSoundStop || a == kChannelStart || a == kChannelStop || a == kSendLevels) called.push_back(a);
    EXPECT_EQ(called, c.called);
    if (count(kChannelStart)) {
      EXPECT_EQ(calls_of(kChannelStart)[0].a[0], 0u);
      EXPECT_EQ(calls_of(kChannelStart)[0].a[1], u32(c.code));
    }
    if (count(kChannelStop)) {
      EXPECT_EQ(calls_of(kChannelStop)[0].a[0], 0u);
    }
    EXPECT_EQ(s32(peek32(kSoundCode)), c.code_after);
    if (count(kSendLevels)) {
      EXPECT_EQ(calls_of(kSendLevels)[0].a[0], kSoundLevel);
      // The new level is copied into all four bytes, 9 giving 0x09090909; at level 0 the filler
      // must go too.
      EXPECT_EQ(peek32(kSoundLevel), c.level_after * 0x01010101u);
    } else {
      EXPECT_EQ(peek32(kSoundLevel), (u32(c.level) << 24) | 0x00EEEEEEu);
    }
    TearDown();
  }
}

TEST_F(SoundTestScreenTest, LeaveSelectsModeThree) {
  // Starts from the mode that entry sets, so the change to 3 is visible.
  poke32(kTopMode, 61);
  poke16(kP1New, kLeaveBit);
  ASSERT_TRUE(run(kFrame));
  EXPECT_EQ(peek32(kTopMode), 3u);
}
